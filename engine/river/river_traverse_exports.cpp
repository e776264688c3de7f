// The flat interface of the cross sections, and the creating functions behind the river's exports.
#include "SkEngine.h"

#include "draw_log.h"
#include "handles.h"
#include "river_traverse.h"
#include "river_traverse_create.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

namespace RiverOne
{

float ClampSectionParameter(float value)
{
    // Testing "greater than 0.001" first is what sends NaN to the lower bound, since a comparison
    // with NaN is false; std::clamp would let it through.
    return value > 0.001f ? (value < 10.0f ? value : 10.0f) : 0.001f;
}

std::unique_ptr<CRiverTraverse> CreatePolylineSection(double s, float roughness, const float *xz, int count,
                                                      float step)
{
    auto section = std::make_unique<CRiverTraverseArbitrary>();
    section->SetPosition(s);
    section->SetRoughness(ClampSectionParameter(roughness));
    section->SetTableStep(ClampSectionParameter(step));
    // count is in floats, so 9 floats make 4 points and the odd last one is ignored.
    section->SetPoints(xz, count / 2);
    return section;
}

std::unique_ptr<CRiverTraverse> CreateDistributedRoughnessSection(double s, const float *xz,
                                                                  const float *roughness, int count,
                                                                  int leftLevee, int rightLevee, float step)
{
    const int points = count / 2;
    // A null or empty roughness array gives 0 here, which the clamp in CreatePolylineSection
    // raises to 0.001.
    const float first = roughness != nullptr && points > 0 ? roughness[0] : 0.0f;
    auto section = CreatePolylineSection(s, first, xz, count, step);
    // The downcast holds because CreatePolylineSection makes nothing but CRiverTraverseArbitrary;
    // it has to change along with that function.
    auto &polyline = static_cast<CRiverTraverseArbitrary &>(*section);
    polyline.SetLeveeIndexes(leftLevee, rightLevee);
    polyline.SetSegmentRoughness(roughness, points);
    return section;
}

std::unique_ptr<CRiverTraverse> CreateCircleSection(double s, float roughness, float invertLevel, float d)
{
    auto section = std::make_unique<CRiverTraverseCircle>();
    section->SetPosition(s);
    section->SetRoughness(ClampSectionParameter(roughness));
    section->SetBedLevel(invertLevel);
    section->SetDiameter(d);
    return section;
}

// Taking the base pointer as parameter converts a derived section before its address becomes a
// handle, which is the address SectionFromHandle expects back.
SkRiverTraverseHandle SectionHandle(CRiverTraverse *section)
{
    return ToHandle<SkRiverTraverseHandle>(section);
}

CRiverTraverse *SectionFromHandle(SkRiverTraverseHandle handle)
{
    return FromHandle<CRiverTraverse>(handle);
}

namespace
{
// Heights sit at the odd indexes. Both ends are inclusive, and point first is read without a
// check, so the range must hold at least one point.
float LowestLevel(const float *xz, int first, int last)
{
    float zmin = xz[2 * first + 1];
    for (int k = first + 1; k <= last; ++k)
    {
        zmin = std::min(zmin, xz[2 * k + 1]);
    }
    return zmin;
}
} // namespace

} // namespace RiverOne

using RiverOne::CRiverTraverse;
using RiverOne::CRiverTraverseArbitrary;
using RiverOne::CutSection;
using RiverOne::LowestLevel;
using RiverOne::SectionFromHandle;
using RiverOne::TraverseCut;

// Collects one bit per failed test in two stages: the indexes, then the geometry between the
// levees. Index failures end the check early, while geometric ones add up. Returns true only if no
// bit is set.
SK_API bool SkRiverTraverse_IsValidShape(const float *xz, int count, int left_levee, int right_levee,
                                         int *flags, int *failing_level)
{
    int found = 0;
    int failing = -1;
    // Captures by reference, so each exit reports the bits found up to then. Either output pointer
    // may be null.
    auto report = [&]()
    {
        if (flags != nullptr)
        {
            *flags = found;
        }
        if (failing_level != nullptr)
        {
            *failing_level = failing;
        }
        return found == 0;
    };
    // A null array counts as zero points, which makes every index fail and keeps the geometry
    // stage from reading it. The 64-bit type keeps r - l from overflowing for extreme indexes.
    const std::int64_t n = xz != nullptr && count > 0 ? count / 2 : 0;
    const std::int64_t l = left_levee;
    const std::int64_t r = right_levee;
    if (n < 3)
    {
        found |= 0x4;
    }
    if (l < 0 || l >= n)
    {
        found |= 0x40;
    }
    if (r <= 0 || r >= n)
    {
        found |= 0x80;
    }
    if (l >= r)
    {
        found |= 0x100;
    }
    // At least one point must lie between the levees. With 5 points and both indexes 3, the bits
    // are 0x100, 0x8 and 0x2, so 0x10a; 0x2 marks that the geometry was not examined.
    if (r - l < 2 || found != 0)
    {
        if (r - l < 2)
        {
            found |= 0x8;
        }
        found |= 0x2;
        return report();
    }
    const int first = left_levee;
    const int last = right_levee;
    const float zmin = LowestLevel(xz, first, last);
    const float zl = xz[2 * first + 1];
    const float zr = xz[2 * last + 1];
    const float top = std::max(zl, zr);
    // The minimum includes the levee points themselves, so a difference of zero means that levee
    // is the lowest point.
    if (zl - zmin <= 0.0f || zr - zmin <= 0.0f)
    {
        found |= 0x20;
    }
    if (top - zmin < 0.01f)
    {
        found |= 0x200;
    }
    if (top - zmin > 200.0f)
    {
        found |= 0x400;
    }
    // Segments running towards smaller x count negative in CutSection, so the higher levee need
    // not give the larger area; both are cut.
    const float area = std::max(CutSection(zl, xz, first, last, nullptr).area,
                                CutSection(zr, xz, first, last, nullptr).area);
    if (area < 0.01f)
    {
        found |= 0x800;
    }
    if (area > 1000000.0f)
    {
        found |= 0x1000;
    }
    // A level that holds water but has no free surface to speak of: a closed or undercut shape.
    for (int k = 1; k <= 101; ++k)
    {
        // Steps of one percent of the height: with 2 m between zmin and top, k = 50 cuts 1 m above
        // zmin. k = 101 lies just above the higher levee.
        const TraverseCut cut =
            CutSection(zmin + static_cast<float>(k) * (top - zmin) * 0.01f, xz, first, last, nullptr);
        if (cut.area >= 0.01f && cut.width < 0.01f)
        {
            found |= 0x2000;
            if (failing == -1)
            {
                // The caller receives the step number k, not an elevation; -1 means no level
                // failed.
                failing = k;
            }
            break;
        }
    }
    return report();
}

SK_API void SkRiverTraverse_SetSideOverFlowCoef(SkRiverTraverseHandle section, float coefficient,
                                                float angle_deg)
{
    // The section takes radians: 90 degrees arrive as about 1.5708.
    SectionFromHandle(section)->SetSideOverflow(coefficient, angle_deg * 0.017453292f);
}

SK_API void SkRiverTraverse_SetHqTableCoef(SkRiverTraverseHandle section, float a, float b, float qmin,
                                           float qmax)
{
    SectionFromHandle(section)->SetHqCoef(a, b, qmin, qmax);
}

SK_API void SkRiverTraverse_RegisterHqTable(SkRiverTraverseHandle section, const float *levels,
                                            const float *discharges, int count)
{
    // Both arrays are checked before the section is touched, so a refused call leaves its relation
    // as it was.
    if (!SkEngine::ArrayGiven(levels, count, __func__) || !SkEngine::ArrayGiven(discharges, count, __func__))
        return;
    // Without a relation made first the table gets one with unit coefficients and no bounds.
    SectionFromHandle(section)->SetHqTable(levels, discharges, count);
}

SK_API int SkRiverTraverse_EnableBackwardCompatibleLeveeIndexes(SkRiverTraverseHandle section, int enable)
{
    CRiverTraverse *traverse = SectionFromHandle(section);
    const int kind = traverse->GetKind();
    // Other kinds ignore the switch; the returned kind tells the caller whether it had an effect.
    if (kind == 1)
    {
        static_cast<CRiverTraverseArbitrary *>(traverse)->SetWholeSectionLevees(enable != 0);
    }
    return kind;
}

SK_API void SkRiverTraverse_SetMode(SkRiverTraverseHandle section, int mode)
{
    SectionFromHandle(section)->SetMode(mode);
}

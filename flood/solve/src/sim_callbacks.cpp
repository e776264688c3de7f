// The functions the engine calls for data, each with the context as its user data: the ground of
// new plane units and terrain units, catchment precipitation, the precipitation source of a cached
// network's cell, log lines and debugging drawings.
#include <pvx/pvx_app.h>
#include <pvx/simulation.h>

#include <algorithm>
#include <cfloat>
#include <cstdarg>

namespace
{
// The cast is unchecked: the user pointer registered with the engine must be a CPvxSimulation that
// still exists.
CPvxSimulation &Context(void *user)
{
    return *static_cast<CPvxSimulation *>(user);
}

// A NaN passes through unchanged, since both comparisons with it are false.
double Clamp(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// A unit's first cell from the origin the engine hands: its (0, 0) element's lower-left corner.
int32_t FirstCell(double origin, double cellSize)
{
    // Rounding absorbs the error of the division: 31.9999999 gives 32, where a plain cast would
    // give 31.
    return int32_t(RoundHalfEven(origin / cellSize));
}
} // namespace

// Fills a unit of 32 by 32 cells, row by row from the lower left. The order matters, because a
// cell's permeabilities read the building ratios already stored for its left and lower neighbours.
bool PvxPlaneGroundData(void *user, double x0, double y0, SkPlaneGroundDataTable *table)
{
    CPvxSimulation &s = Context(user);
    const int32_t i0 = FirstCell(x0, s.cellSizeX);
    const int32_t j0 = FirstCell(y0, s.cellSizeY);
    CPvxLayerList *layers = s.planeLayers.data();
    float logValues[1024];
    std::bitset<1024> withoutGround;
    bool sink = false;
    ORVA::latlon centres[32];
    for (int r = 0; r < 32; ++r)
    {
        // The row's centres at once: the projection shares what depends on the row alone.
        s.PlaneRowCentres(i0, j0 + r, 32, centres);
        for (int c = 0; c < 32; ++c)
        {
            // Row 2, column 5 is entry 69; its left neighbour is 68 and the one below it is 37.
            const size_t k = size_t(r * 32 + c);
            const int32_t i = i0 + c, j = j0 + r;
            const ORVA::latlon &centre = centres[c];

            // An inactive cell is only marked; its other values are still filled in, and its
            // neighbours read its building ratio.
            const bool active = s.activeMask.IsActive(i, j);
            table->validS[k] = active ? 1 : 0;
            if (!active)
                table->groundAttr[k] = 8;

            const double elevation = s.PlaneCellSample(i, j, centre);
            if (elevation > kPvxDemNoData)
            {
                table->glev[k] = float(elevation);
                logValues[k] = float(elevation);
            }
            else
            {
                table->glev[k] = 0;
                logValues[k] = 0;
                // A sample equal to the marker becomes ground at level 0 unless waters are
                // excluded; one below the marker is without ground either way.
                if (s.excludeWaters || elevation < kPvxDemNoData)
                {
                    table->sourceRate[k] = -FLT_MAX;
                    // The engine was given level 0, so only the log value still tells this cell
                    // from real ground at 0.
                    logValues[k] = float(kPvxDemNoData);
                    withoutGround.set(k);
                    sink = true;
                }
            }

            const CLanduseParam *landuse = s.LanduseAt(layers[pvx_layer::landuse], i, j, centre, s.demLevelMesh);
            double roughness = landuse != nullptr ? landuse->roughness : 0.03;
            // Lookup takes the row before the column, the reverse of IsActive and PlaneCellSample.
            // A layer's value takes precedence over the land use class and the default.
            layers[pvx_layer::roughness].Lookup(j, i, roughness);
            table->manningN[k] = float(roughness);

            double porosity = landuse != nullptr ? 1 - landuse->buildingCoverage : 1;
            layers[pvx_layer::porosity].Lookup(j, i, porosity);
            // A building coverage of 0.3 gives porosity 0.7 and ratio 0.3. The upper limit keeps a
            // tenth of the cell open.
            table->buildingRatio[k] = float(Clamp(1 - porosity, 0, 0.9));

            // The face to the left neighbour gets the mean of both cells: ratios 0.2 and 0.4 give
            // 0.7. In column 0 that neighbour belongs to another unit, so the face starts fully
            // open.
            double gammaX = c == 0 ? 1 : 1 - (double(table->buildingRatio[k]) + table->buildingRatio[k - 1]) / 2;
            layers[pvx_layer::permeabilityX].Lookup(j, i, gammaX);
            table->gammaX[k] = float(Clamp(gammaX, 0.1, 1));
            double gammaY = r == 0 ? 1 : 1 - (double(table->buildingRatio[k - 32]) + table->buildingRatio[k]) / 2;
            layers[pvx_layer::permeabilityY].Lookup(j, i, gammaY);
            table->gammaY[k] = float(Clamp(gammaY, 0.1, 1));

            // Sewers drain the class's capacity in mm/h; the engine takes metres per second.
            if (landuse != nullptr && s.useLanduseDrainage && landuse->sewageAbility > 0)
            {
                // A capacity of 36 mm/h becomes -0.00001 m/s; the minus sign makes it a loss.
                table->sourceRate[k] = float(-landuse->sewageAbility / 3600000);
                table->lossCapacity[k] =
                    s.landuseInitialAbstractionEnabled && landuse->initialAbstraction > 0
                        ? float(landuse->initialAbstraction / 1000)
                        : 0.0f;
                // Drainage limited in time becomes a fixed depth instead of a rate: 2 hours at 50
                // mm/h give 0.1 m. A time of zero or less sets no limit. Initial abstraction, if
                // enabled, takes precedence, as both use lossCapacity.
                if (s.landuseDrainageTimeEnabled && !s.landuseInitialAbstractionEnabled)
                {
                    table->sourceRate[k] = 0;
                    table->lossCapacity[k] = landuse->effectiveTime > 0
                                                 ? float(landuse->effectiveTime * landuse->sewageAbility / 1000)
                                                 : FLT_MAX;
                }
            }
        }
    }
    // One such cell is enough, and this function never switches the setting off again.
    if (sink)
        SkPlane_EnableQaEnvMinus(s.plane, true);
    // A unit the water reaches during the run logs its ground after the static sections; one made
    // before them leaves its cells without ground for them.
    if (s.staticFrameWritten && !s.WriteGroundSection(i0, j0, logValues))
        s.writeFailed = true;
    else if (!s.staticFrameWritten && withoutGround.any())
        s.unitsWithoutGround[{i0, j0}] = withoutGround;
    // A failed log write does not refuse the unit; it is kept in writeFailed.
    return true;
}

bool PvxTerrainGroundData(void *user, double x0, double y0, void **dest)
{
    CPvxSimulation &s = Context(user);
    const int32_t i0 = FirstCell(x0, s.terrainCellX);
    const int32_t j0 = FirstCell(y0, s.terrainCellY);
    // The engine passes untyped arrays, so their order and element types here must match its own.
    float *glev = static_cast<float *>(dest[0]);
    float *ebot = static_cast<float *>(dest[1]);
    uint8_t *isSoil = static_cast<uint8_t *>(dest[2]);
    float *effPrecip = static_cast<float *>(dest[3]);
    uint8_t *valid = static_cast<uint8_t *>(dest[4]);
    int32_t *precipId = static_cast<int32_t *>(dest[5]);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
        {
            const size_t k = size_t(r * 32 + c);
            const int32_t i = i0 + c, j = j0 + r;
            const PvxPlanePoint point{(i + 0.5) * s.terrainCellX, (j + 0.5) * s.terrainCellY};
            const ORVA::latlon centre = s.projection->ToLatLon(point);

            double elevation = kPvxDemNoData;
            // Without analysis polygons the whole area counts as inside.
            const bool inside =
                s.analysisPolygons.empty() ||
                std::any_of(s.analysisPolygons.begin(), s.analysisPolygons.end(),
                            [&](const CPvxPlanePolygon &polygon) { return polygon.Contains(point); });
            // The terrain layer comes first and the DEM fills its gaps. A cell outside keeps the
            // no-data value and so ends up not valid.
            if (inside && !s.terrainLayers[pvx_layer::terrain].Lookup(j, i, elevation))
                elevation = s.DemSample(centre, s.demLevelTerrain, nullptr);
            glev[k] = elevation > kPvxDemNoData ? float(elevation) : 0.0f;
            valid[k] = elevation > kPvxDemNoData ? 1 : 0;

            const CLanduseParam *landuse =
                s.LanduseAt(s.terrainLayers[pvx_layer::landuse], i, j, centre, s.demLevelTerrain);
            ebot[k] = landuse != nullptr ? float(landuse->channelRoughness) : 0.7f;
            isSoil[k] = landuse != nullptr && landuse->isSoil ? 1 : 0;
            effPrecip[k] = 1.0f;
            precipId[k] = s.PrecipIndexAt({i, j}, centre);
        }
    return true;
}

// An index outside the selection, or an entry without a source, means no rain and is not an error.
// A value of 36 mm/h returns 0.00001.
double PvxCatchmentPrecip(void *user, int32_t index)
{
    const CPvxSimulation &s = Context(user);
    if (index < 0 || size_t(index) >= s.precipSelection.size())
        return 0;
    const CPvxPrecipSource &source = s.precipSelection[size_t(index)];
    if (source.first == nullptr)
        return 0;
    // mm/h to m/s.
    return double(source.first->ValueOf(source.second)) * 2.7777777777777776e-7;
}

// Reading clears the flag, so each change is reported once. During the initial state run the flag
// is left set, and the change is reported after it.
bool PvxIsUpdatedPrecip(void *user)
{
    CPvxSimulation &s = Context(user);
    if (s.initialStateRun)
        return false;
    const bool updated = s.precipUpdated;
    s.precipUpdated = false;
    return updated;
}

// Uses the same centre and lookup as PvxTerrainGroundData, so a cached cell and a newly made one
// agree.
int32_t PvxReconfigureCell(void *user, int32_t i, int32_t j)
{
    CPvxSimulation &s = Context(user);
    const ORVA::latlon centre = s.projection->ToLatLon({(i + 0.5) * s.terrainCellX, (j + 0.5) * s.terrainCellY});
    return s.PrecipIndexAt({i, j}, centre);
}

void PvxEnginePrintLog(int level, const char *format, ...)
{
    // Levels outside the enumeration's range are moved to its nearest end before the cast.
    const auto priority = ORVA::syslog_priority(std::clamp(level, int(ORVA::syslog_alert), int(ORVA::syslog_debug3)));
    va_list args;
    va_start(args, format);
    PvxSysLogV(priority, format, args);
    va_end(args);
}

// --- Draw handlers ---------------------------------------------------------------------------------

namespace
{
// The engine's 0xBBGGRR as an opaque 0xAABBGGRR.
int32_t EngineColour(int colour)
{
    // Bits above the colour are masked off first: 0x0000FF becomes 0xFF0000FF.
    return int32_t(0xFF000000u | (uint32_t(colour) & 0xFFFFFFu));
}

void DrawPoint(void *user, double x, double y, int colour)
{
    Context(user).drawList->AddPlanePoint(x, y, EngineColour(colour));
}

void DrawLine(void *user, double x0, double y0, double x1, double y1, int colour)
{
    Context(user).drawList->AddLine({x0, y0}, {x1, y1}, EngineColour(colour));
}

void DrawRect(void *user, double x0, double y0, double x1, double y1, int colour)
{
    Context(user).drawList->AddRect({x0, y0}, {x1, y1}, EngineColour(colour), false);
}

// Differs from DrawRect only in the last argument, which asks for the cross.
void DrawCrossedRect(void *user, double x0, double y0, double x1, double y1, int colour)
{
    Context(user).drawList->AddRect({x0, y0}, {x1, y1}, EngineColour(colour), true);
}

void Flush(void *user, bool force)
{
    Context(user).FlushDisplay(force);
}

void ClearAll(void *user)
{
    Context(user).drawList->ClearAll();
}

void ClearPoints(void *user)
{
    Context(user).drawList->ClearPoints();
}

void ClearLines(void *user)
{
    Context(user).drawList->ClearLines();
}

void SelectSet(void *user, bool second)
{
    Context(user).drawList->SelectSet(second);
}

// The pointer refers to the context's own string and holds only until that string changes.
const char *SimLogFolder(void *user)
{
    return Context(user).simLogFolder.c_str();
}
} // namespace

// The entries are matched by position. Handlers with equal signatures, such as the three that
// clear, could change places without a compile error. The context must outlive the table's use.
SkDrawHandlerTable PvxDrawHandlers(CPvxSimulation &context)
{
    return {&context, DrawPoint, DrawLine,    DrawRect,  DrawCrossedRect, Flush, ClearAll,
            ClearPoints, ClearLines, SelectSet, SimLogFolder};
}

// pvxpeak's netCDF input: "MAXALL.nc" (its "meshcode" and "depthMax" variables) updated in a
// scratch folder from a table of three interpolated cells, two of them in the seeds. Only
// classic-format inputs whose header fits them reach it (see classic_header_fits).
#include "support.h"

#include <pvx/pvxpeak_app.h>

namespace
{
class peak_app : public CPvxpeakApp
{
};

// libnetcdf sizes its header's names, lists and attribute values from the file before it reads
// them: a 100-byte file can make it ask for gigabytes, which the address sanitizer then fills for
// seconds; and it divides by the size of a variable's type while checking the header, which is 0
// for a type that classic files do not have (a string variable stops it with a division by zero).
// That is the library's, not pvxpeak's, so the target keeps to classic files (CDF-1 and CDF-2;
// HDF5 is another library again) whose header counts and lengths fit the input and whose
// variables have classic types, and the fuzzing stays on pvxpeak's own checks.
struct header_walk
{
    const uint8_t *p;
    size_t left;
    bool offsets64;

    bool take(size_t n)
    {
        if (n > left)
            return false;
        p += n;
        left -= n;
        return true;
    }
    bool u32(uint32_t &v)
    {
        if (left < 4)
            return false;
        v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        return take(4);
    }
    bool padded(uint64_t n) { return n <= left && take(size_t((n + 3) & ~uint64_t{3})); }
    bool name()
    {
        uint32_t n = 0;
        return u32(n) && padded(n);
    }
    // A list: its tag (or the absent list's zero) and a count no larger than the bytes left.
    bool list(uint32_t &count)
    {
        uint32_t tag = 0;
        return u32(tag) && u32(count) && count <= left;
    }
    bool attributes()
    {
        uint32_t count = 0;
        if (!list(count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t type = 0, n = 0;
            static const uint64_t sizes[] = {0, 1, 1, 2, 4, 4, 8};
            if (!name() || !u32(type) || !u32(n) || type == 0 || type > 6 || !padded(uint64_t{n} * sizes[type]))
                return false;
        }
        return true;
    }
    bool header()
    {
        uint32_t numrecs = 0, count = 0;
        if (!take(4) || !u32(numrecs) || !list(count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (uint32_t length = 0; !name() || !u32(length))
                return false;
        if (!attributes() || !list(count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t dims = 0, type = 0, size = 0;
            if (!name() || !u32(dims) || uint64_t{dims} * 4 > left || !take(size_t(dims) * 4) || !attributes() ||
                !u32(type) || type == 0 || type > 6 || !u32(size) || !take(offsets64 ? 8 : 4))
                return false;
        }
        return true;
    }
};

bool classic_header_fits(const uint8_t *data, size_t size)
{
    if (size < 4 || data[0] != 'C' || data[1] != 'D' || data[2] != 'F' || (data[3] != 1 && data[3] != 2))
        return false;
    header_walk walk{data, size, data[3] == 2};
    return walk.header();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static peak_app app;
    if (!classic_header_fits(data, size))
        return 0;
    const std::wstring folder = orva_fuzz::scratch_named("MAXALL.nc", data, size);
    PeakRecordTable table;
    table[MeshKey{53394577, 1}] = PeakRecord{12.5f, 10.0f, false};
    table[MeshKey{53394577, 2}] = PeakRecord{9.0f, 10.0f, false};
    table[MeshKey{53394578, 0}] = PeakRecord{3.0f, kNoGroundLevel, false};
    (void)app.UpdatePeakNc(ORVA::pathname((folder + L"MAXALL.nc").c_str()),
                           ORVA::pathname((folder + L"pvxpeak.log").c_str()), table, 2, 0.005);
    return 0;
}

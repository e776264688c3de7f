// The landmark text file: lines (split at 4095 bytes) into the two lists, each landmark's fields,
// and its opacity over distances and view times around its dates.
#include <orva/scene/landmarks.h>

#include <cstdio>
#include <limits>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> copy(data, data + size);
    std::FILE *file = size != 0 ? fmemopen(copy.data(), size, "r") : nullptr;
    if (file == nullptr)
        return 0;
    ORVA::landmark_list lists[2];
    ORVA::landmark_list::read(lists, file);
    std::fclose(file);
    for (const ORVA::landmark_list &list : lists)
        for (const ORVA::landmark &l : list.entries)
            for (int64_t t : {int64_t(l.date1), int64_t(l.date2), int64_t(l.date3), int64_t(0),
                              std::numeric_limits<int64_t>::max() - 1})
                for (double d : {0.0, l.radius * 0.7, 2500.0})
                    (void)ORVA::landmark_list::opacity(l, d, ORVA::systime(t));
    return 0;
}

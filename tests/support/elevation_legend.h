// A big colour legend pattern for the screen tests and benchmarks of the legend settings: the
// elevations 0, 0.05, 0.1, ... in order, one item a step, written as a legend file.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

namespace orva_test
{
inline void write_elevation_legend(const std::string &file, int count)
{
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<legendPattern name=\"many\" style=\"0\" "
           "valueType=\"10\" unit=\"m\" fieldName=\"elevation\" boundary=\"1\" interpolation=\"0\">\n";
    char line[256];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(line, sizeof line,
                      "<item value=\"%.2f\" displayText=\"step %d\" lineStyle=\"0,1,%d,0,0,255\" "
                      "fillStyle=\"0,40,%d,%d,0,255\" valueClass=\"0\"/>\n",
                      i * 0.05, i, i % 256, i % 256, (i * 7) % 256);
        out << line;
    }
    out << "</legendPattern>\n";
}
} // namespace orva_test

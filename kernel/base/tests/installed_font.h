// A font family that is installed, for the tests of font-face lookups.
#pragma once

#include <cstdio>
#include <string>

namespace font_test
{
// The first family fc-list reports that is short enough to be a face name and holds no list
// separator; empty when there is none.
inline std::wstring installed_family()
{
    std::string family;
    if (FILE *list = ::popen("fc-list : family 2>/dev/null", "r"))
    {
        char line[512];
        while (family.empty() && std::fgets(line, sizeof line, list) != nullptr)
        {
            std::string name(line);
            name = name.substr(0, name.find_first_of(",\n"));
            if (!name.empty() && name.size() < 32 && name.find(';') == std::string::npos)
                family = name;
        }
        ::pclose(list);
    }
    return std::wstring(family.begin(), family.end());
}
} // namespace font_test

// Test names for table rows: the row's description with every other character than a letter or
// a digit made an underscore.
#pragma once

#include <cctype>
#include <string>

inline std::string CaseName(const char *description)
{
    std::string s;
    for (const char *p = description; *p; ++p)
    {
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return s;
}

#pragma once

#include <string>

namespace terrain_test
{
// The kernel's English texts from the source tree; scratch is an empty folder for the settings.
bool load_english_kernel_strings(const std::string &scratch);
void release_kernel_strings();
} // namespace terrain_test

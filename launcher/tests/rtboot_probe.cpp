// The probe of the rtboot test: appends each of its arguments, one a line, to the file named by
// RTBOOT_PROBE_FILE.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const char *name = std::getenv("RTBOOT_PROBE_FILE");
    if (name == nullptr)
        return 1;
    std::FILE *file = std::fopen(name, "a");
    if (file == nullptr)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    std::fclose(file);
    return 0;
}

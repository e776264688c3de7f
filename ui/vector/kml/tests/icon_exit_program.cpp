// A program that asks for web icons and ends at once, while their fetches are starting or under
// way: the test runs it again and again and expects every run to end cleanly.
//   icon_exit_program <document.kml> <microseconds before the end> <icon address>...
#include <orva/ui/kml/kml_document.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    using namespace ORVA;
    if (argc < 3)
        return 2;
    const std::string document = argv[1];
    const pathname file(std::wstring(document.begin(), document.end()).c_str());
    KML::CImageCache cache;
    KML::CImageSource source(file, cache);
    for (int i = 3; i < argc; ++i)
    {
        const std::string address = argv[i];
        source.get_image(CStringW(std::wstring(address.begin(), address.end()).c_str()), true);
    }
    const long pause = std::strtol(argv[2], nullptr, 10);
    if (pause > 0)
        ::usleep(static_cast<useconds_t>(pause));
    return 0;
}

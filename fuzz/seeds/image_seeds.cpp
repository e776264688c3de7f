// Writes the JPEG seeds of the image target with the kernel's own JPEG encoder (libjpeg through
// bmp_io): image_seeds <fuzz folder>. A small gradient keeps the files a few hundred bytes long.
#include <orva/bmp_io.h>
#include <orva/pathname.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: image_seeds <fuzz folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "corpus" / "image";
    std::filesystem::create_directories(folder);
    // A 24-bit gradient for the RGB file and a 32-bit one (read as CMYK) for the other.
    ORVA::bmp_io rgb, cmyk;
    if (!rgb.create_rgb(16, 8) || !cmyk.create_rgba(16, 8))
        return 1;
    for (ORVA::bmp_io *bitmap : {&rgb, &cmyk})
    {
        const int pixel = bitmap == &rgb ? 3 : 4;
        const int stride = bitmap->scanline_bytes();
        for (int y = 0; y < bitmap->height(); ++y)
            for (int x = 0; x < bitmap->width(); ++x)
                for (int c = 0; c < pixel; ++c)
                    bitmap->bits()[y * stride + pixel * x + c] = static_cast<unsigned char>(x * 16 + y * 8 * c);
    }
    const auto path = [&](const char *name) {
        const std::string text = (folder / name).string();
        return ORVA::pathname(std::wstring(text.begin(), text.end()).c_str());
    };
    if (!rgb.save_jpeg(path("gradient.jpg"), 75) || !cmyk.save_jpegCMYK(path("gradient-cmyk.jpg"), 75))
    {
        std::fprintf(stderr, "image_seeds: cannot write the JPEG seeds\n");
        return 1;
    }
    return 0;
}

// Image transforms and writers: destination pixels per second of the bilinear scaling of a
// 1024 by 1024 24-bit image down to 256 by 256 and up to 2048 by 2048, and source pixels per
// second of writing that image as PNG and as JPEG at quality 95 (files in a temporary folder).
#include "bench_folder.h"

#include <orva/bmp_io.h>
#include <orva/image_buffer.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{
constexpr int kSide = 1024;

// Smooth colour ramps with some texture, so that the encoders see a photograph-like picture.
void paint(unsigned char *rows, int stride)
{
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            unsigned char *p = rows + y * stride + 3 * x;
            p[0] = static_cast<unsigned char>(x / 4);
            p[1] = static_cast<unsigned char>(y / 4);
            p[2] = static_cast<unsigned char>((x * y / 64 + ((x * 7) ^ (y * 13)) % 16) & 0xFF);
        }
}

const ORVA::image_buffer &source_image()
{
    static const ORVA::image_buffer image = [] {
        ORVA::image_buffer im;
        im.create24(ORVA::size2i{kSide, kSide});
        paint(im.pixels(), static_cast<int>(im.scanline_bytes()));
        return im;
    }();
    return image;
}

void BM_ResizeImage(benchmark::State &state)
{
    const ORVA::image_buffer &src = source_image();
    const uint32_t side = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        ORVA::image_buffer out = src.resize_image(side, side);
        benchmark::DoNotOptimize(out.buffer().cdata());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{side} * side);
    state.SetLabel("destination pixels");
}
BENCHMARK(BM_ResizeImage)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);


const ORVA::bmp_io &source_bitmap()
{
    static const ORVA::bmp_io bitmap = [] {
        ORVA::bmp_io b;
        b.create_rgb(kSide, kSide);
        paint(b.bits(), b.scanline_bytes());
        return b;
    }();
    return bitmap;
}

// Writes the bitmap once per iteration with save(bitmap, path).
template <class Save> void save_bitmap(benchmark::State &state, Save save)
{
    bench::bench_folder dir("picture");
    if (!dir.ok())
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::wstring path = dir.wide_file();
    for (auto _ : state)
        if (!save(source_bitmap(), path.c_str()))
        {
            state.SkipWithError("the bitmap could not be saved");
            break;
        }
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
    state.SetLabel("source pixels");
}

void BM_SavePng(benchmark::State &state)
{
    save_bitmap(state, [](const ORVA::bmp_io &b, const wchar_t *path) { return b.save_png(path); });
}
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond);

void BM_SaveJpeg95(benchmark::State &state)
{
    save_bitmap(state, [](const ORVA::bmp_io &b, const wchar_t *path) { return b.save_jpeg(path, 95); });
}
BENCHMARK(BM_SaveJpeg95)->Unit(benchmark::kMillisecond);
} // namespace

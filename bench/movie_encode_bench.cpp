// Encoding 300 frames of 1280 x 720 into an MPEG-4/H.264 file, as the movie export does after each
// frame is rendered: the BGRX-to-YUV conversion, the encoder at the high-quality preset and the
// muxer. Reports frames per second.
#include <orva/ui/make_movie.h>
#include <orva/ui/movie_encoder.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
void BM_EncodeH264_1280x720(benchmark::State &state)
{
    constexpr int kFrames = 300;
    const int32_t size = ORVA::CORVAMakeMovie::MovieSize1280x720;
    std::vector<uint32_t> pixels(1280 * 720);
    const std::string path = "/tmp/orva_movie_bench_" + std::to_string(getpid()) + ".mp4";
    const std::wstring wpath(path.begin(), path.end());
    for (auto _ : state)
    {
        ORVA::CORVAMFH264EncodeSession session(2, size, -1);
        session.InitializeSinkWriter(wpath.c_str(), 30, 1);
        for (int i = 0; i < kFrames; ++i)
        {
            // A moving gradient, so that the encoder has motion to follow.
            for (int y = 0; y < 720; ++y)
                for (int x = 0; x < 1280; ++x)
                    pixels[static_cast<size_t>(y) * 1280 + x] =
                        static_cast<uint32_t>(((x + 4 * i) & 0xFF) << 16 | ((y + 2 * i) & 0xFF) << 8 | (i & 0xFF));
            session.WriteFrame(reinterpret_cast<const uint8_t *>(pixels.data()), ORVA::milliseconds(int64_t{i} * 33),
                               ORVA::milliseconds(33));
        }
        session.Finalize();
    }
    std::remove(path.c_str());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeH264_1280x720)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace

// The video player over movies this library wrote, and video capture on a machine without
// devices: states, letter-boxing, the length, a still picture at a time, files that may not pull
// other files in, the capture's size table, format names and its failures without devices.
#include "movie_test_support.h"

#include <orva/ui/movie_encoder.h>
#include <orva/ui/video_capture.h>
#include <orva/ui/video_player.h>

#include <platform/ui/window_table.h>

#include "png_canvas.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace ORVA;
using namespace movie_test;

// Writes frames at the interval, each in the colour of its time; the path.
std::string write_movie(const std::string &path, int32_t size, int frames, int interval_ms)
{
    CORVAMFH264EncodeSession session(2, size, -1);
    session.InitializeSinkWriter(wide(path).c_str(), static_cast<unsigned>(1000 / interval_ms), 1);
    const platform::ui::CSize s = CORVAMakeMovie::GetSize(size);
    std::vector<uint32_t> pixels(static_cast<size_t>(s.cx) * s.cy);
    for (int i = 0; i < frames; ++i)
    {
        const std::array<int, 3> rgb = colour_at(int64_t{i} * interval_ms);
        std::fill(pixels.begin(), pixels.end(), static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
        session.WriteFrame(reinterpret_cast<const uint8_t *>(pixels.data()), milliseconds(int64_t{i} * interval_ms),
                           milliseconds(interval_ms));
    }
    session.Finalize();
    return path;
}

class VideoPlayerTest : public ::testing::Test
{
protected:
    VideoPlayerTest()
    {
        platform::ui::window_class owner_class;
        owner_class.name = L"ORVAVideoOwnerTest";
        table.register_class(owner_class);
        platform::ui::window_params params;
        params.class_name = L"ORVAVideoOwnerTest";
        params.style = platform::WS_VISIBLE | platform::WS_POPUP;
        params.rect = platform::RECT{0, 0, 800, 600};
        owner = table.create_window(params, [this](HWND w, unsigned message, WPARAM wparam, LPARAM lparam) {
            if (message == kNotify)
                ++notified;
            return table.default_handling(w, message, wparam, lparam);
        });
    }
    ~VideoPlayerTest() override
    {
        table.destroy_window(owner);
        CWnd::DeleteTempMap();
    }
    std::string path(const std::string &name) const { return scratch.path() + "/" + name; }

    static constexpr unsigned kNotify = 0x8123;
    platform::ui::window_table table;
    HWND owner = nullptr;
    int notified = 0;
    platform_test::scratch_folder scratch;
};

TEST_F(VideoPlayerTest, StatesFollowRenderPlayPauseAndStop)
{
    CORVADXShowSimplePlay player(kNotify);
    EXPECT_FALSE(player.play()) << "nothing rendered";
    EXPECT_FALSE(player.stop());
    EXPECT_FALSE(player.pause());
    EXPECT_EQ(player.get_total_time(), 0);
    EXPECT_FALSE(player.render_file(owner, platform::RECT{0, 0, 640, 480}, wide(path("missing.mp4")).c_str()));
    EXPECT_EQ(player.state(), 0);

    const std::string movie = write_movie(path("short.mp4"), CORVAMakeMovie::MovieSize360x270, 15, 33);
    ASSERT_TRUE(player.render_file(owner, platform::RECT{0, 0, 360, 270}, wide(movie).c_str()));
    EXPECT_EQ(player.state(), 1);
    EXPECT_FALSE(player.stop()) << "stopped already";
    EXPECT_FALSE(player.pause()) << "not running";
    EXPECT_TRUE(player.play());
    EXPECT_EQ(player.state(), 3);
    EXPECT_TRUE(player.wait_for_eventcode(CORVADXShowSimplePlay::kEventComplete, 5000)) << "the end is reported";
    table.run_waiting();
    EXPECT_GT(notified, 0) << "events come as the notify message";
    EXPECT_EQ(player.notify_handle(0, 0), 0);
    EXPECT_TRUE(player.pause());
    EXPECT_EQ(player.state(), 2);
    EXPECT_TRUE(player.wait_for_paused(100));
    EXPECT_FALSE(player.pause());
    EXPECT_TRUE(player.stop());
    EXPECT_EQ(player.state(), 1);
    EXPECT_TRUE(player.is_supported_time());
    EXPECT_TRUE(player.is_supported_frame());
    EXPECT_EQ(player.get_total_frame(), 15);
}

TEST_F(VideoPlayerTest, AWideVideoIsLetterBoxedIntoTheRectangle)
{
    const std::string movie = write_movie(path("wide.mp4"), CORVAMakeMovie::MovieSize1280x720, 3, 33);
    CORVADXShowSimplePlay player;
    ASSERT_TRUE(player.render_file(owner, platform::RECT{0, 0, 640, 480}, wide(movie).c_str()));
    platform::SIZE size{0, 0};
    ASSERT_TRUE(player.get_video_size(size));
    EXPECT_EQ(size.cx, 1280);
    EXPECT_EQ(size.cy, 720);
    const platform::RECT d = player.destination();
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(d.top, 60);
    EXPECT_EQ(d.right - d.left, 640);
    EXPECT_EQ(d.bottom - d.top, 360);
    // The window's picture: black bands above and below, the first frame's colour between them.
    table.run_waiting();
    const std::vector<HWND> children = table.children(owner);
    ASSERT_EQ(children.size(), 1u);
    platform::ui::CDC window_dc;
    ASSERT_TRUE(window_dc.CreateWindowDC(children[0]));
    ui_test::png_canvas canvas(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            canvas.dc.SetPixel(x, y, window_dc.GetPixel(x, y));
    EXPECT_FALSE(canvas.write().empty());
    EXPECT_EQ(canvas.at(320, 30), 0x000000u);
    EXPECT_EQ(canvas.at(320, 450), 0x000000u);
    const uint32_t middle = canvas.at(320, 240);
    const std::array<int, 3> first = colour_at(0);
    EXPECT_LE(std::abs(static_cast<int>(middle >> 16) - first[0]), 8);
    EXPECT_LE(std::abs(static_cast<int>((middle >> 8) & 0xFF) - first[1]), 8);
    ASSERT_TRUE(player.resize_window(360, 480));
    EXPECT_EQ(player.destination().top, (480 - 202) / 2);
    EXPECT_EQ(player.destination().right - player.destination().left, 360);
}

TEST_F(VideoPlayerTest, TheTenSecondMovieHasItsLengthAndPicturesAtTheirTimes)
{
    const std::string movie = write_movie(path("ten.mp4"), CORVAMakeMovie::MovieSize640x360, 304, 33);
    CORVADXShowSimplePlay player;
    ASSERT_TRUE(player.render_file(wide(movie).c_str()));
    EXPECT_NEAR(static_cast<double>(player.get_total_time()), 10032.0, 33.0);
    image_buffer still;
    EXPECT_FALSE(player.get_still_image(still)) << "still images are off";
    ASSERT_TRUE(player.enable_still_image(true));
    ASSERT_TRUE(player.seek_time(5000, 0));
    EXPECT_EQ(player.current_picture_time(), 4983);
    ASSERT_TRUE(player.get_still_image(still));
    ASSERT_EQ(still.bi()->biWidth, 640);
    // The centre pixel of the 24-bit bottom-up picture, B G R.
    const unsigned char *p = still.pixels() + 180 * still.scanline_bytes() + 320 * 3;
    const std::array<int, 3> want = colour_at(4983);
    EXPECT_LE(std::abs(p[2] - want[0]), 8);
    EXPECT_LE(std::abs(p[1] - want[1]), 8);
    EXPECT_LE(std::abs(p[0] - want[2]), 8);
    // Relative seeking moves from the current picture; frames count at the frame rate.
    ASSERT_TRUE(player.seek_time(990, 1));
    EXPECT_EQ(player.current_picture_time(), 5973);
    ASSERT_TRUE(player.seek_frame(30, 0));
    EXPECT_EQ(player.current_picture_time(), 990);
}

TEST_F(VideoPlayerTest, APlaylistMayNotPullOtherFilesIn)
{
    const std::string movie = write_movie(path("inner.mp4"), CORVAMakeMovie::MovieSize360x270, 3, 33);
    {
        std::ofstream(path("list.ffconcat")) << "ffconcat version 1.0\nfile inner.mp4\n";
        std::ofstream(path("list.m3u8")) << "#EXTM3U\n#EXTINF:1,\ninner.mp4\n#EXT-X-ENDLIST\n";
    }
    CORVADXShowSimplePlay player;
    EXPECT_TRUE(player.render_file(wide(movie).c_str()));
    for (const char *name : {"list.ffconcat", "list.m3u8"})
    {
        CORVADXShowSimplePlay refused;
        EXPECT_FALSE(refused.render_file(wide(path(name)).c_str())) << name;
        EXPECT_EQ(refused.state(), 0);
    }
}

TEST(VideoCapture, WithoutDevicesNothingIsActiveAndTheReasonSaysWhy)
{
    CORVADXShowCapture capture;
    EXPECT_TRUE(capture.initialize(nullptr, platform::RECT{0, 0, 320, 240}, false));
    if (!capture.input_video_devices().empty())
        GTEST_SKIP() << "this machine has a camera";
    EXPECT_EQ(capture.active_video_index(), CORVADXShowCapture::npos);
    EXPECT_EQ(capture.active_video_device(), L"");
    EXPECT_NE(capture.error_reason().find(L"\r\n・line(782) HRESULT "), std::wstring::npos);
    EXPECT_NE(capture.error_reason().find(L"VideoInputDeviceフィルタの作成に失敗"), std::wstring::npos);
    EXPECT_FALSE(capture.set_active_video_device(L""));
    EXPECT_FALSE(capture.set_active_video_device(L"no such camera"));
    EXPECT_EQ(capture.mode(), CORVADXShowCapture::mode_none);
    EXPECT_FALSE(capture.begin_capture(L"/tmp/never.wmv")) << "mode 0";
    EXPECT_FALSE(capture.end_capture());
    image_buffer still;
    EXPECT_FALSE(capture.get_still_image(still));
    EXPECT_FALSE(capture.initialize(nullptr, platform::RECT{0, 0, 320, 240}, true)) << "no preview without a camera";
    EXPECT_EQ(capture.active_video_format(), L"16:720:486:333667");
}

TEST(VideoCapture, TheSizeScaleTable)
{
    CORVADXShowCapture capture;
    EXPECT_EQ(capture.size_scale(), 2);
    EXPECT_EQ(CORVADXShowCapture::get_size_scale_count(), 90);
    const struct
    {
        int index;
        const wchar_t *name;
    } names[] = {{0, L"1920x1080 (16:9) 可変ビットレート"}, {2, L"1280x720 (16:9) 可変ビットレート"},
                 {9, L"1920x1080 (16:9) 5Mbps"},             {89, L"360x270 (SD) 400Kbps"},
                 {51, L"720x480 (SD) 2Mbps"},                {90, L""}};
    for (const auto &n : names)
        EXPECT_EQ(CORVADXShowCapture::get_size_scale_name(n.index), n.name) << n.index;
    for (int index : {-1, 200, 90})
    {
        capture.set_size_scale(index);
        EXPECT_EQ(capture.size_scale(), 89) << index;
    }
    capture.set_size_scale(40);
    EXPECT_EQ(capture.size_scale(), 40);
}

TEST(VideoCapture, FormatNamesAndKeys)
{
    const struct
    {
        int bits, width, height;
        int64_t frame_time;
        const wchar_t *name;
    } cases[] = {{16, 1920, 1080, 333667, L"HD 1080i 59.94 - 8 bit 4:2:2 YUV"},
                 {16, 1920, 1080, 400000, L"HD 1080i 50 - 8 bit 4:2:2 YUV"},
                 {16, 1920, 1080, 200000, L"HD 1080p 50 - 8 bit 4:2:2 YUV"},
                 {20, 1280, 720, 166833, L"HD 720p 59.94 - 10 bit 4:2:2 YUV"},
                 {16, 640, 480, 333667, L"W:640p x H:480p 16bit"},
                 {16, 720, 486, 417083, L"NTSC - 8 bit 4:2:2 YUV (3:2 pulldown removal)"},
                 {30, 720, 576, 400000, L"PAL - 10 bit 4:4:4 RGB"}};
    for (const auto &c : cases)
        EXPECT_EQ(CORVADXShowCapture::video_format_name(c.bits, c.width, c.height, c.frame_time), c.name);
    EXPECT_EQ(CORVADXShowCapture::video_format_key(16, 720, 486, 333667), L"16:720:486:333667");
    EXPECT_EQ(CORVADXShowCapture::audio_format_name(1, 44100, 16), L"1 channel, 44.1kHz, 16-bit");
    EXPECT_EQ(CORVADXShowCapture::audio_format_name(2, 48000, 24), L"2 channels, 48.0kHz, 24-bit");
    EXPECT_EQ(CORVADXShowCapture::audio_format_key(1, 2, 48000, 192000), L"1:2:48000:192000");
}
} // namespace

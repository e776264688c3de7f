// The video player over movies this library wrote, and video capture: states, letter-boxing, the
// length, a still picture at a time, files that may not pull other files in, the capture's size
// table, format names and its failures without devices; a camera played by a fake V4L2 layer (its
// inputs, formats and input switching) and sound inputs that ALSA's file and null plugins make of
// files (their formats, the preview's sound and its mute).
#include "capture_devices.h"
#include "ffmpeg_picture.h"
#include "movie_test_support.h"

#include <orva/ui/movie_encoder.h>
#include <orva/ui/video_capture.h>
#include <orva/ui/video_player.h>

#include <platform/ui/window_table.h>

#include "png_canvas.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <linux/videodev2.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
using namespace ORVA;
using namespace movie_test;

// Writes frames at the interval, each in the colour of its time; the path.
std::string write_movie(const std::string &path, int32_t size, int frames, int interval_ms)
{
    // The rate passed on is a whole number of frames a second, so an interval of 33 ms gives 1000
    // / 33 = 30. The exact spacing comes from the time stamps given to each frame below, not from
    // this rate.
    CORVAMFH264EncodeSession session(2, size, -1);
    session.InitializeSinkWriter(wide(path).c_str(), static_cast<unsigned>(1000 / interval_ms), 1);
    const platform::ui::CSize s = CORVAMakeMovie::GetSize(size);
    // One 32-bit value for each pixel of the size that GetSize names for this size index; the
    // buffer is reused for every frame.
    std::vector<uint32_t> pixels(static_cast<size_t>(s.cx) * s.cy);
    for (int i = 0; i < frames; ++i)
    {
        // The colour depends on the frame's time alone, so a test can tell from one decoded pixel
        // which frame it was given. The product is widened to 64 bits before multiplying.
        const std::array<int, 3> rgb = colour_at(int64_t{i} * interval_ms);
        // Packed as 0x00RRGGBB, which lies in memory as B, G, R, 0 on a little-endian machine. The
        // whole frame has one colour, so neither row order nor the sampled position matters to the
        // tests.
        std::fill(pixels.begin(), pixels.end(), static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]));
        // Time stamp and duration are both multiples of the interval: frame 2 at 33 ms starts at
        // 66 and ends at 99, where frame 3 begins.
        session.WriteFrame(reinterpret_cast<const uint8_t *>(pixels.data()), milliseconds(int64_t{i} * interval_ms),
                           milliseconds(interval_ms));
    }
    // The callers open the file as soon as they have its path, so the movie must be finished
    // before the function returns.
    session.Finalize();
    return path;
}

// Gives each player test a visible 800 x 600 owner window in a window table of its own, a counter
// of the notify messages that window received, and a scratch folder for the movies.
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
        // The window procedure counts the player's notify messages and still passes every message
        // on to the default handling. It captures the fixture, so the window must not outlive it.
        owner = table.create_window(params, [this](HWND w, unsigned message, WPARAM wparam, LPARAM lparam) {
            if (message == kNotify)
                ++notified;
            return table.default_handling(w, message, wparam, lparam);
        });
    }
    ~VideoPlayerTest() override
    {
        // The destructor's body runs before the members are destroyed, so the table and the
        // counter used by the window procedure still exist while the window goes away.
        table.destroy_window(owner);
        CWnd::DeleteTempMap();
    }
    std::string path(const std::string &name) const { return scratch.path() + "/" + name; }

    // Lies in the range from 0x8000 to 0xBFFF that Windows leaves to applications, so no system
    // message can be counted by mistake.
    static constexpr unsigned kNotify = 0x8123;
    platform::ui::window_table table;
    HWND owner = nullptr;
    int notified = 0;
    platform_test::scratch_folder scratch;
};

TEST_F(VideoPlayerTest, StatesFollowRenderPlayPauseAndStop)
{
    // Walks through the states in order: 0 with nothing rendered, 1 stopped, 3 running, 2 paused.
    // Each call that does not fit the current state must answer false and leave the state as it
    // is.
    CORVADXShowSimplePlay player(kNotify);
    EXPECT_FALSE(player.play()) << "nothing rendered";
    EXPECT_FALSE(player.stop());
    EXPECT_FALSE(player.pause());
    EXPECT_EQ(player.get_total_time(), 0);
    // A file that cannot be opened leaves the player in state 0, as if render_file had not been
    // called.
    EXPECT_FALSE(player.render_file(owner, platform::RECT{0, 0, 640, 480}, wide(path("missing.mp4")).c_str()));
    EXPECT_EQ(player.state(), 0);

    const std::string movie = write_movie(path("short.mp4"), CORVAMakeMovie::MovieSize360x270, 15, 33);
    ASSERT_TRUE(player.render_file(owner, platform::RECT{0, 0, 360, 270}, wide(movie).c_str()));
    EXPECT_EQ(player.state(), 1);
    EXPECT_FALSE(player.stop()) << "stopped already";
    EXPECT_FALSE(player.pause()) << "not running";
    EXPECT_TRUE(player.play());
    EXPECT_EQ(player.state(), 3);
    // The movie lasts 15 * 33 = 495 ms, so five seconds leave ample room on a slow machine while a
    // lost end event still fails the test instead of hanging it.
    EXPECT_TRUE(player.wait_for_eventcode(CORVADXShowSimplePlay::kEventComplete, 5000)) << "the end is reported";
    // The notify messages wait in the table's queue; the owner's counter moves only when they are
    // dispatched here.
    table.run_waiting();
    EXPECT_GT(notified, 0) << "events come as the notify message";
    EXPECT_EQ(player.notify_handle(0, 0), 0);
    // Reaching the end does not stop the player by itself: pause is still accepted after the
    // complete event, and only stop brings the state back to 1.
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
    // 1280 x 720 fits the width of 640 at half size, giving 640 x 360. The remaining 480 - 360 =
    // 120 rows are split evenly, so the picture starts at row 60.
    const platform::RECT d = player.destination();
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(d.top, 60);
    EXPECT_EQ(d.right - d.left, 640);
    EXPECT_EQ(d.bottom - d.top, 360);
    // The window's picture: black bands above and below, the first frame's colour between them.
    table.run_waiting();
    // The player shows its picture in one child window of the owner, so the pixels are read from
    // that child and not from the owner.
    const std::vector<HWND> children = table.children(owner);
    ASSERT_EQ(children.size(), 1u);
    platform::ui::CDC window_dc;
    ASSERT_TRUE(window_dc.CreateWindowDC(children[0]));
    ui_test::png_canvas canvas(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            canvas.dc.SetPixel(x, y, window_dc.GetPixel(x, y));
    EXPECT_FALSE(canvas.write().empty());
    // Row 30 lies in the upper band (0 to 59) and row 450 in the lower one (420 to 479); row 240
    // below is the middle of the picture.
    EXPECT_EQ(canvas.at(320, 30), 0x000000u);
    EXPECT_EQ(canvas.at(320, 450), 0x000000u);
    const uint32_t middle = canvas.at(320, 240);
    const std::array<int, 3> first = colour_at(0);
    // Encoding to YUV and back shifts the colours a little, so each channel may be off by up to 8.
    EXPECT_LE(std::abs(static_cast<int>(middle >> 16) - first[0]), 8);
    EXPECT_LE(std::abs(static_cast<int>((middle >> 8) & 0xFF) - first[1]), 8);
    ASSERT_TRUE(player.resize_window(360, 480));
    // At a width of 360 the height is 360 * 720 / 1280 = 202.5, taken as 202, which puts the top
    // at row 139. The rectangle follows resize_window without rendering the file again.
    EXPECT_EQ(player.destination().top, (480 - 202) / 2);
    EXPECT_EQ(player.destination().right - player.destination().left, 360);
}

TEST_F(VideoPlayerTest, TheTenSecondMovieHasItsLengthAndPicturesAtTheirTimes)
{
    // 304 frames of 33 ms end at 304 * 33 = 10032 ms, the last one starting at 9999. The length
    // may differ from that by one frame.
    const std::string movie = write_movie(path("ten.mp4"), CORVAMakeMovie::MovieSize640x360, 304, 33);
    CORVADXShowSimplePlay player;
    ASSERT_TRUE(player.render_file(wide(movie).c_str()));
    EXPECT_NEAR(static_cast<double>(player.get_total_time()), 10032.0, 33.0);
    image_buffer still;
    // A rendered file alone is not enough for a still picture; enable_still_image has to come
    // first.
    EXPECT_FALSE(player.get_still_image(still)) << "still images are off";
    ASSERT_TRUE(player.enable_still_image(true));
    ASSERT_TRUE(player.seek_time(5000, 0));
    // A seek lands on the frame being shown at that time, not on the nearest or next one: 5000 /
    // 33 gives frame 151, which starts at 4983, while frame 152 starts only at 5016.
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
    // The 990 ms are added to the 4983 of the picture shown, not to the 5000 asked for before:
    // 5973 = 181 * 33, again the exact start of a frame.
    EXPECT_EQ(player.current_picture_time(), 5973);
    ASSERT_TRUE(player.seek_frame(30, 0));
    // Counted from the beginning, frame 30 starts at 30 * 33 = 990 ms, wherever the player stood
    // before.
    EXPECT_EQ(player.current_picture_time(), 990);
}

TEST_F(VideoPlayerTest, APlaylistMayNotPullOtherFilesIn)
{
    const std::string movie = write_movie(path("inner.mp4"), CORVAMakeMovie::MovieSize360x270, 3, 33);
    {
        // Each stream is a temporary that closes at the end of its statement, so both playlists
        // are completely on disk before a player opens them. They name the movie by a path
        // relative to their own folder.
        std::ofstream(path("list.ffconcat")) << "ffconcat version 1.0\nfile inner.mp4\n";
        std::ofstream(path("list.m3u8")) << "#EXTM3U\n#EXTINF:1,\ninner.mp4\n#EXT-X-ENDLIST\n";
    }
    CORVADXShowSimplePlay player;
    // The movie plays when opened directly, so the refusals below come from the playlists and not
    // from a movie that cannot be read.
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
    // Without a preview, initialize succeeds even when no device is found; what is lacking is told
    // by error_reason. The device lists are read only after this call.
    EXPECT_TRUE(capture.initialize(nullptr, platform::RECT{0, 0, 320, 240}, false));
    if (!capture.input_video_devices().empty())
        GTEST_SKIP() << "this machine has a camera";
    EXPECT_EQ(capture.active_video_index(), CORVADXShowCapture::npos);
    EXPECT_EQ(capture.active_video_device(), L"");
    EXPECT_NE(capture.error_reason().find(L"\r\n・line(782) HRESULT "), std::wstring::npos);
    EXPECT_NE(capture.error_reason().find(L"VideoInputDeviceフィルタの作成に失敗"), std::wstring::npos);
    // A machine without a camera may still have a sound input, so the sound checks depend on what
    // was listed.
    if (capture.input_audio_devices().empty())
    {
        // ALSA lists its null device even here; it is no input.
        EXPECT_EQ(capture.active_audio_device(), L"");
        EXPECT_NE(capture.error_reason().find(L"\r\n・line(794) HRESULT "), std::wstring::npos);
        EXPECT_TRUE(capture.audio_formats().empty());
    }
    EXPECT_FALSE(capture.set_active_video_device(L""));
    EXPECT_FALSE(capture.set_active_video_device(L"no such camera"));
    EXPECT_EQ(capture.mode(), CORVADXShowCapture::mode_none);
    EXPECT_FALSE(capture.begin_capture(L"/tmp/never.wmv")) << "mode 0";
    EXPECT_FALSE(capture.end_capture());
    image_buffer still;
    EXPECT_FALSE(capture.get_still_image(still));
    EXPECT_FALSE(capture.repaint_preview_window(nullptr, nullptr)) << "no preview";
    EXPECT_FALSE(capture.set_mute(true));
    EXPECT_EQ(capture.get_crossbar_input_count(), 0);
    // The same call with a preview asked for fails, since there is no camera to show. The active
    // format afterwards is still the default key, in the order bits, width, height, frame time.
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
    // The valid indices run from 0 to 89. Any other index, negative ones included, selects the
    // last entry and not the default of 2; the count itself, 90, is already outside.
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
        // Frame times are in units of 100 ns: 400000 is 25 frames a second, which the interlaced
        // name gives as 50 fields, and 200000 is 50 full frames. A size without a standard name
        // falls back to the W and H form.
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
    // The key holds format tag, channels, samples a second and bytes a second; 2 channels * 48000
    // samples * 2 bytes = 192000. The sample width is therefore contained only in the byte rate.
    EXPECT_EQ(CORVADXShowCapture::audio_format_key(1, 2, 48000, 192000), L"1:2:48000:192000");
}

// The recording takes each camera picture stretched to its size, bottom-up as the encoder wants.
TEST(VideoCapture, PicturesAreStretchedToTheRecordingSizeBottomUp)
{
    // 4 x 2 top-down BGRX: the top row red, the bottom row blue.
    std::vector<uint8_t> picture;
    // In the byte order B, G, R, X the value 255 in third place is red; in the second loop it
    // stands first and is blue.
    for (int i = 0; i < 4; ++i)
        picture.insert(picture.end(), {0, 0, 255, 0});
    for (int i = 0; i < 4; ++i)
        picture.insert(picture.end(), {255, 0, 0, 0});
    // Starts as null, is handed to every scaling call and remains the caller's to free, which the
    // last statement of the test does.
    SwsContext *scaler = nullptr;
    std::vector<uint8_t> out;
    ASSERT_TRUE(ORVAScaleBGRXBottomUp(picture.data(), 4, 2, 16, 8, scaler, out));
    ASSERT_EQ(out.size(), 16u * 8 * 4);
    // Memory's first row is the picture's bottom.
    EXPECT_GE(out[0], 250);
    EXPECT_LE(out[2], 5);
    // The eighth and last output row starts at byte 7 * 16 * 4 = 448. It holds the picture's top,
    // so red is expected there; the slack of 5 allows for rounding in the scaler.
    const size_t last = 7 * 16 * 4;
    EXPECT_LE(out[last + 0], 5);
    EXPECT_GE(out[last + 2], 250);
    // A width of zero and a height of 9000 are refused with false.
    EXPECT_FALSE(ORVAScaleBGRXBottomUp(picture.data(), 4, 2, 0, 8, scaler, out));
    EXPECT_FALSE(ORVAScaleBGRXBottomUp(picture.data(), 4, 2, 16, 9000, scaler, out));
    sws_freeContext(scaler);
}

// A camera with a tuner, two sockets and a touch sensor as its inputs, one YUYV format in two sizes,
// and a metadata node of the same card that is no camera. Its device files lie where no real one is.
class fake_camera_io final : public capture_devices::video_io
{
public:
    static constexpr const char *kCamera = "/nonexistent/orva-camera0";
    static constexpr const char *kMetadata = "/nonexistent/orva-camera1";
    struct input
    {
        uint32_t type;
        const char *name;
    };
    // The position in this list is the device's own input number. With the touch panel left out,
    // S-Video is third among the offered inputs (index 2) but stays number 3 for the device.
    std::vector<input> inputs = {{V4L2_INPUT_TYPE_TUNER, "Television"},
                                 {V4L2_INPUT_TYPE_CAMERA, "Composite1"},
                                 {3, "Touch panel"}, // V4L2_INPUT_TYPE_TOUCH
                                 {V4L2_INPUT_TYPE_CAMERA, "S-Video"}};
    std::vector<int> selected; // the VIDIOC_S_INPUT calls
    int opened = 0, closed = 0;

    std::vector<std::string> device_paths() override { return {kCamera, kMetadata}; }
    int open(const char *path) override
    {
        if (std::strcmp(path, kCamera) != 0 && std::strcmp(path, kMetadata) != 0)
        {
            errno = ENOENT;
            return -1;
        }
        ++opened;
        // These numbers are no real descriptors; they only let ioctl tell the camera (100) from
        // the metadata node (101). Only successful opens are counted, to be compared with the
        // closes.
        return std::strcmp(path, kCamera) == 0 ? 100 : 101;
    }
    void close(int) override { ++closed; }
    int ioctl(int fd, unsigned long request, void *arg) override
    {
        switch (request)
        {
        case VIDIOC_QUERYCAP: {
            auto *caps = static_cast<v4l2_capability *>(arg);
            std::strcpy(reinterpret_cast<char *>(caps->card), "ORVA Test Grabber");
            // Under V4L2_CAP_DEVICE_CAPS, capabilities describes the whole card and device_caps
            // the single node. Both nodes claim video capture in the first field, so only a caller
            // that reads device_caps can tell that node 101 is no camera.
            caps->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS;
            caps->device_caps = fd == 100 ? V4L2_CAP_VIDEO_CAPTURE : V4L2_CAP_META_CAPTURE;
            return 0;
        }
        case VIDIOC_ENUMINPUT: {
            auto *in = static_cast<v4l2_input *>(arg);
            // V4L2 enumerations have no count: the caller raises the index until the call fails
            // with EINVAL. The format, size and interval requests below end the same way.
            if (in->index >= inputs.size())
                return fail();
            in->type = inputs[in->index].type;
            // A full-length name carries no closing zero.
            std::memset(in->name, 'x', sizeof in->name);
            // Copies the closing zero too and leaves the x bytes behind it, so a reader that ran
            // past the zero would show them in the name. Names here must stay under the field's 32
            // bytes.
            std::memcpy(in->name, inputs[in->index].name, std::strlen(inputs[in->index].name) + 1);
            return 0;
        }
        case VIDIOC_S_INPUT:
            selected.push_back(*static_cast<int *>(arg));
            return 0;
        case VIDIOC_ENUM_FMT: {
            auto *desc = static_cast<v4l2_fmtdesc *>(arg);
            if (desc->index > 0)
                return fail();
            desc->pixelformat = V4L2_PIX_FMT_YUYV;
            return 0;
        }
        case VIDIOC_ENUM_FRAMESIZES: {
            auto *size = static_cast<v4l2_frmsizeenum *>(arg);
            if (size->index > 1)
                return fail();
            size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
            size->discrete = size->index == 0 ? v4l2_frmsize_discrete{1920, 1080} : v4l2_frmsize_discrete{640, 480};
            return 0;
        }
        case VIDIOC_ENUM_FRAMEINTERVALS: {
            auto *interval = static_cast<v4l2_frmivalenum *>(arg);
            // The large size has two intervals and the small one a single interval, so the device
            // offers 2 + 1 = 3 formats in all.
            if (interval->index > (interval->width == 1920 ? 1u : 0u))
                return fail();
            interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
            // An interval is seconds per frame: 1001/30000 is 29.97 frames a second and 1/25 is
            // 25.
            interval->discrete = interval->index == 0 ? v4l2_fract{1001, 30000} : v4l2_fract{1, 25};
            return 0;
        }
        default:
            return fail();
        }
    }

private:
    static int fail()
    {
        errno = EINVAL;
        return -1;
    }
};

// Puts the fake camera layer in place for one test.
class installed_camera
{
public:
    // Takes effect on construction and puts the former layer back on destruction. The io object is
    // not owned and must outlive this one, so it is declared first in the test.
    explicit installed_camera(capture_devices::video_io &io) : m_previous(capture_devices::set_video_io(&io)) {}
    ~installed_camera() { capture_devices::set_video_io(m_previous); }

private:
    capture_devices::video_io *m_previous;
};

TEST(VideoCaptureCamera, InputsFormatsAndTheInputSwitch)
{
    fake_camera_io io;
    installed_camera installed(io);
    {
        CORVADXShowCapture capture;
        ASSERT_TRUE(capture.initialize(nullptr, platform::RECT{0, 0, 320, 240}, false));
        EXPECT_EQ(capture.input_video_devices(), std::vector<std::wstring>{L"ORVA Test Grabber"})
            << "the metadata node is no camera";
        EXPECT_EQ(capture.active_video_device(), L"ORVA Test Grabber");
        EXPECT_EQ(capture.error_reason().find(L"line(782)"), std::wstring::npos);

        // The video inputs stand for a crossbar's inputs; the touch sensor is none.
        ASSERT_EQ(capture.get_crossbar_input_count(), 3);
        const wchar_t *names[] = {L"Television", L"Composite1", L"S-Video"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(capture.get_crossbar_input_name(i), names[i]);
        EXPECT_EQ(capture.get_crossbar_input_name(3), L"");
        EXPECT_EQ(capture.get_crossbar_input_name(-1), L"");
        EXPECT_EQ(capture.active_crossbar_input(), 0);
        EXPECT_EQ(io.selected, std::vector<int>{0}) << "the chosen input is routed when the camera is added";
        EXPECT_FALSE(capture.set_active_crossbar_input(L"composite1")) << "names are compared exactly";
        EXPECT_FALSE(capture.set_active_crossbar_input(L"Touch panel"));
        EXPECT_FALSE(capture.set_active_crossbar_input(nullptr));
        EXPECT_EQ(capture.active_crossbar_input(), 0);
        EXPECT_TRUE(capture.set_active_crossbar_input(L"S-Video"));
        EXPECT_EQ(capture.active_crossbar_input(), 2);
        // The third offered name is translated back to the device's number, 3, which skips the
        // touch panel.
        EXPECT_EQ(io.selected.back(), 3) << "the device's own number of the input";

        // Every size and interval; the default format is not offered, so the first one is current.
        const std::vector<CORVADXShowCapture::media_format_info> &formats = capture.video_formats();
        ASSERT_EQ(formats.size(), 3u);
        const struct
        {
            const wchar_t *name, *key;
        } expected[] = {{L"HD 1080i 59.94 - 8 bit 4:2:2 YUV", L"16:1920:1080:333666"},
                        {L"HD 1080i 50 - 8 bit 4:2:2 YUV", L"16:1920:1080:400000"},
                        {L"W:640p x H:480p 16bit", L"16:640:480:333666"}};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(formats[i].name, expected[i].name);
            EXPECT_EQ(formats[i].key, expected[i].key);
        }
        EXPECT_EQ(capture.active_video_format(), L"16:1920:1080:333666");

        // A format change rebuilds the preview, which the fake's device file cannot give: the
        // format is taken, the preview fails with its line and the input is routed again.
        const size_t routed = io.selected.size();
        // Both calls answer false for different reasons: no format has the first key, while the
        // second is found and taken before the preview fails. The active format read afterwards
        // shows the difference.
        EXPECT_FALSE(capture.set_active_video_format(L"16:640:480:999"));
        EXPECT_FALSE(capture.set_active_video_format(L"16:640:480:333666"));
        EXPECT_EQ(capture.active_video_format(), L"16:640:480:333666");
        EXPECT_NE(capture.error_reason().find(L"line(1210)"), std::wstring::npos);
        EXPECT_EQ(capture.mode(), CORVADXShowCapture::mode_none);
        EXPECT_GT(io.selected.size(), routed);
        EXPECT_EQ(io.selected.back(), 3);
    }
    EXPECT_GT(io.opened, 0);
    EXPECT_EQ(io.opened, io.closed) << "every device file opened is closed";
}

// ALSA configured for one test: a microphone that plays a file of 16-bit samples (the file plugin
// over the null device) and a speaker that writes what it plays to a file.
class SoundCaptureTest : public ::testing::Test
{
protected:
    // The configuration must be in place before a test touches ALSA, so the files are written
    // first and the environment variable is set last. The checks in the test bodies rely on the
    // constant sample value.
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        // 8000 Hz mono, 16 bits, every sample 1000: two seconds.
        {
            std::ofstream tone(path("tone.raw"), std::ios::binary);
            // 1000 is 0x03E8, written low byte first as E8 03. 16000 samples at 8000 a second last
            // two seconds, longer than any test listens.
            for (int i = 0; i < 16000; ++i)
                tone.put(static_cast<char>(1000 & 0xFF)).put(static_cast<char>(1000 >> 8));
        }
        // The microphone takes its samples from infile, and the null sink behind it replaces real
        // hardware. Only entries with a hint appear in ALSA's device list, so the speaker can be
        // opened by name but is not offered as an input.
        std::ofstream(path("asound.conf"))
            << "pcm.orva_sink { type null }\n"
               "pcm.null { type null hint { show on description \"Discard all samples\" } }\n"
               "pcm.orva_mic { type file slave.pcm \"orva_sink\" file \"/dev/null\" infile \""
            << path("tone.raw")
            << "\" format \"raw\" hint { show on description \"ORVA test microphone\" } }\n"
               "pcm.orva_speaker { type file slave.pcm \"orva_sink\" file \""
            << path("played.raw")
            << "\" format \"raw\" }\n";
        if (const char *before = std::getenv("ALSA_CONFIG_PATH"))
            previous = before;
        setenv("ALSA_CONFIG_PATH", path("asound.conf").c_str(), 1);
    }
    void TearDown() override
    {
        // An empty string stands for a variable that was not set, so it is removed again and not
        // left behind empty.
        if (previous.empty())
            unsetenv("ALSA_CONFIG_PATH");
        else
            setenv("ALSA_CONFIG_PATH", previous.c_str(), 1);
    }
    std::string path(const std::string &name) const { return scratch.path() + "/" + name; }
    std::vector<int16_t> played() const
    {
        std::ifstream in(path("played.raw"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Two bytes make a sample in the machine's own byte order; an odd last byte is dropped. A
        // missing file reads as no bytes and gives an empty list.
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }
    static CORVADXShowCapture::media_format_info mono_8000()
    {
        CORVADXShowCapture::media_format_info f;
        f.format_tag = 1;
        f.channels = 1;
        f.samples_per_second = 8000;
        f.bits = 16;
        // Must agree with the other fields, as the format key contains it: 8000 samples * 1
        // channel * 2 bytes = 16000.
        f.bytes_per_second = 16000;
        return f;
    }

    platform_test::scratch_folder scratch;
    std::string previous;
};

TEST_F(SoundCaptureTest, TheInputsFormatsAreListedAndTheFirstBecomesCurrent)
{
    EXPECT_TRUE(capture_devices::sound_input_opens("orva_mic"));
    EXPECT_FALSE(capture_devices::sound_input_opens("orva_no_such_input"));
    EXPECT_TRUE(capture_devices::list_sound_formats("orva_no_such_input").empty());

    CORVADXShowCapture capture;
    ASSERT_TRUE(capture.initialize(nullptr, platform::RECT{0, 0, 320, 240}, false));
    EXPECT_EQ(capture.input_audio_devices(), std::vector<std::wstring>{L"ORVA test microphone"})
        << "devices without a hint and the null device are not listed";
    EXPECT_EQ(capture.active_audio_device(), L"ORVA test microphone");
    EXPECT_EQ(capture.error_reason().find(L"line(794)"), std::wstring::npos);
    // The null device takes every format: the whole list, in its order.
    const std::vector<CORVADXShowCapture::media_format_info> &formats = capture.audio_formats();
    ASSERT_EQ(formats.size(), 28u);
    EXPECT_EQ(formats.front().name, L"2 channels, 48.0kHz, 16-bit");
    EXPECT_EQ(formats.front().key, L"1:2:48000:192000");
    EXPECT_EQ(formats[3].name, L"1 channel, 48.0kHz, 8-bit");
    // One channel of 8 bits has one byte a sample, so the byte rate equals the 48000 samples a
    // second.
    EXPECT_EQ(formats[3].key, L"1:1:48000:48000");
    EXPECT_EQ(formats.back().key, L"1:1:8000:8000");
    EXPECT_EQ(capture.active_audio_format(), L"1:2:48000:192000") << "the default's byte rate 0 matches none";
    EXPECT_FALSE(capture.set_mute(true)) << "no preview, no sound to mute";
    // A format change rebuilds the preview, which fails without a camera; the format is taken.
    EXPECT_FALSE(capture.set_active_audio_format(L"1:1:8000:15999"));
    EXPECT_FALSE(capture.set_active_audio_format(L"1:1:8000:16000"));
    EXPECT_EQ(capture.active_audio_format(), L"1:1:8000:16000");
    EXPECT_FALSE(capture.set_active_audio_device(L"orva_speaker")) << "not listed";
    EXPECT_TRUE(capture.set_active_audio_device(L"orva TEST microphone")) << "names compare without case";
}

TEST_F(SoundCaptureTest, ThePreviewSoundPlaysTheInputAndMuteSilencesItButNotTheRecording)
{
    for (bool muted : {false, true})
    {
        SCOPED_TRACE(muted);
        // Both rounds use the same output file, so the first round's samples must not be left for
        // the second to read.
        std::remove(path("played.raw").c_str());
        capture_devices::sound_monitor monitor;
        // Atomic because the sink is called while the test's own thread sleeps. They are declared
        // after the monitor and so destroyed before it, which is why the monitor has to be stopped
        // before they go out of scope.
        std::atomic<int> handed{0}, wrong{0};
        monitor.set_sink(
            [&](const int16_t *samples, int frames)
            {
                for (int i = 0; i < frames; ++i)
                    wrong += samples[i] != 1000;
                handed += frames;
            });
        // Set before the start, so that not even the first samples are played aloud in the muted
        // round.
        monitor.set_muted(muted);
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(monitor.start("orva_mic", mono_8000(), "orva_speaker"));
        EXPECT_TRUE(monitor.running());
        EXPECT_TRUE(monitor.playing());
        // About 8000 * 0.3 = 2400 frames pass in this time, far from the end of the 16000 in the
        // tone file.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // After stopping, the counters no longer change and the played file can be read.
        monitor.stop();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_FALSE(monitor.running());
        EXPECT_GT(handed, 0);
        EXPECT_EQ(wrong, 0) << "the recording gets the input as it is, muted or not";
        // The null device delivers at once; the reader keeps to 8000 frames a second.
        EXPECT_LE(handed, static_cast<int>(8000 * seconds) + 160);
        const std::vector<int16_t> out = played();
        ASSERT_FALSE(out.empty());
        for (int16_t v : out)
            if (v != (muted ? 0 : 1000))
            {
                ADD_FAILURE() << "played " << v;
                break;
            }
    }
}

TEST_F(SoundCaptureTest, AnInputThatDoesNotOpenOrAnOutputThatDoesNot)
{
    capture_devices::sound_monitor monitor;
    EXPECT_FALSE(monitor.start("orva_no_such_input", mono_8000(), "orva_speaker"));
    EXPECT_FALSE(monitor.running());
    CORVADXShowCapture::media_format_info five = mono_8000();
    // Only the channel count differs from the format that is accepted below, so the refusal is due
    // to it.
    five.channels = 5;
    EXPECT_FALSE(monitor.start("orva_mic", five, "orva_speaker")) << "one or two channels";
    // Without an output the input is still read (a recording takes it), with nothing played.
    ASSERT_TRUE(monitor.start("orva_mic", mono_8000(), "orva_no_such_output"));
    EXPECT_TRUE(monitor.running());
    EXPECT_FALSE(monitor.playing());
    monitor.stop();
}
} // namespace

// The movie writers on the recording view, with the written files read back by FFmpeg's own
// tools: frame counts, sizes, codecs and rates of MPEG-4 and ASF, the colour of a frame in the
// middle, a cancel that keeps the frames so far, an encoder failure that leaves nothing behind,
// and the image sequence read back with the kernel's decoders.
#include "movie_test_support.h"
#include "scripted_dialog_fixture.h"

#include <orva/image_buffer.h>
#include <orva/ui/movie_encoder.h>
#include <orva/ui/video_player.h>

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
using namespace ORVA;
using namespace movie_test;

// Fixture for the writer tests: a folder, a sampler and a host made anew for each test. A test
// writes with a writer class over a sampler, then opens the result with tools or decoders that do
// not share the writer's state. Tests that run several writers make further sampler and host
// pairs, so that the recorded calls of one run do not count in the next.
class MovieWriterTest : public exchange_test::ScriptedDialogTest
{
protected:
    // The base is set up first. A skip here keeps the test body from running, and that holds for
    // each TEST_F below, also for the image tests that do not call the tools. The plain TEST at
    // the end does not use this fixture and runs regardless.
    void SetUp() override
    {
        ScriptedDialogTest::SetUp();
        ASSERT_FALSE(scratch.path().empty());
        if (!tools_present())
            GTEST_SKIP() << "ffprobe and ffmpeg (Debian package ffmpeg) are needed to read the movies back";
    }

    // Source and output spans get the same length in milliseconds. The interval is a whole
    // division, 1000 / 30 = 33 and 1000 / 1 = 1000, so fps must not be 0. The rate is a preset
    // from 1 to 3 or a bit rate as such.
    ORVAMakeMovieSettings settings(const std::string &name, int32_t size, int32_t rate, int fps, int64_t length)
    {
        ORVAMakeMovieSettings s;
        s.m_path = pathname(wide(scratch.path() + "/" + name).c_str());
        s.m_outputTotalTime = length;
        s.m_size = size;
        s.m_bitRate = rate;
        s.m_sourceBaseTime = test_sampler::base_time();
        s.m_sourceTotalTime = length;
        s.m_frameRate = fps;
        s.m_frameInterval = 1000 / fps;
        s.m_skipCount = 1;
        return s;
    }
    // The same file that settings() names, as a narrow string for the shell commands and streams.
    std::string path(const std::string &name) const { return scratch.path() + "/" + name; }

    // The pixel at the centre of the frame shown at the time, through ffmpeg.
    std::array<int, 3> centre_pixel(const std::string &file, int64_t ms, int width, int height)
    {
        // Placed before -i, -ss seeks in the input, and the first frame decoded for that time is
        // written as bare pixels to the pipe. Errors go to /dev/null, so a failure shows up as too
        // few bytes.
        std::ostringstream cmd;
        cmd << "ffmpeg -v error -ss " << ms / 1000.0 << " -i '" << file
            << "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
        const std::string raw = run_tool(cmd.str());
        // The rows of rgb24 output have no padding, three bytes a pixel. For 640 x 360 the offset
        // is (180 x 640 + 320) x 3 = 346560.
        const size_t at = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
        if (raw.size() < at + 3)
            return {-1, -1, -1};
        // The casts matter because char may be signed: a channel of 200 would otherwise come out
        // as -56.
        return {static_cast<unsigned char>(raw[at]), static_cast<unsigned char>(raw[at + 1]),
                static_cast<unsigned char>(raw[at + 2])};
    }

    platform_test::scratch_folder scratch;
    test_sampler sampler;
    // Must stay below the sampler: members are built in the order of declaration and destroyed in
    // reverse, and the host is built on the sampler.
    test_host host{sampler};
};

// The maximum bit rate of the ASF file properties object.
uint32_t asf_max_bitrate(const std::string &file)
{
    // The object is looked for in the first 4096 bytes. If the file cannot be opened or is
    // shorter, the rest of the string stays zero; if the GUID is not found, the answer is 0.
    std::ifstream in(file, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // {8CABDCA1-A947-11CF-8EE4-00C00C205365} as stored.
    const unsigned char guid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                    0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    const size_t at = head.find(std::string(reinterpret_cast<const char *>(guid), 16));
    // GUID, size, file id, file size, creation, packets, play, send, preroll, flags, min and max
    // packet size, then the rate.
    const size_t field = at + 16 + 8 + 16 + 8 + 8 + 8 + 8 + 8 + 8 + 4 + 4 + 4;
    // The rate starts 100 bytes after the start of the GUID. Without a match, at is npos and the
    // sum above wraps, which unsigned arithmetic allows; at is tested first, so the wrapped offset
    // is not used as an index.
    if (at == std::string::npos || field + 4 > head.size())
        return 0;
    uint32_t value = 0;
    // The field is little-endian, so the bytes are taken from the last to the first: E0 10 82 00
    // gives 0x008210E0 = 8524000. The unsigned char keeps a byte such as E0 from being
    // sign-extended into the upper bits.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(head[field + static_cast<size_t>(i)]);
    return value;
}

// The frames went through lossy coding and a colour conversion, so a channel may be off by up to 8
// of 255 levels.
void expect_colour_near(const std::array<int, 3> &got, const std::array<int, 3> &want)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(got[c] - want[c]), 8) << "channel " << c << ": " << got[c] << " for " << want[c];
}

TEST_F(MovieWriterTest, TenSecondsOfH264AtThirtyFramesASecondWithTheViewsColours)
{
    ORVAMakeMovieSettings s = settings("ten.mp4", CORVAMakeMovie::MovieSize640x360, 2, 30, 10000);
    CMFMakeMovieImpl writer(sampler);
    // Run answers 1 when a file was finished, which in the tests below includes a cancel and a
    // refused frame, and 2 for a failure. OnEndOutput comes last in both cases; the call before it
    // tells how the output ended.
    EXPECT_EQ(writer.Run(s), 1);
    EXPECT_EQ(sampler.calls, (std::vector<std::string>{"OnBeginOutput", "OnCompleteOutput", "OnEndOutput"}));
    EXPECT_EQ(writer.Context().m_sourceStep, 33) << "equal spans: the scene moves as the movie";
    const auto streams = probe_streams(path("ten.mp4"), true);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("codec_name"), "h264");
    EXPECT_EQ(streams[0].at("width"), "640");
    EXPECT_EQ(streams[0].at("height"), "360");
    // Both ends of the span get a frame: number 300 falls on 300 x 1000 / 30 = 10000 ms, which
    // makes 301 frames and a duration of 301 / 30 = 10.033 s.
    EXPECT_EQ(streams[0].at("nb_read_frames"), "301") << "frames at 0, 33, 66, 100, ... 10000 ms";
    EXPECT_EQ(streams[0].at("r_frame_rate"), "30/1");
    EXPECT_NEAR(std::stod(streams[0].at("duration")), 301.0 / 30.0, 0.002);
    EXPECT_EQ(probe_format(path("ten.mp4")), "mov,mp4,m4a,3gp,3g2,mj2");
    // The frame shown at 5000 ms is the one drawn for 5000 ms (the 150th), by ffmpeg and by the player.
    expect_colour_near(centre_pixel(path("ten.mp4"), 5000, 640, 360), colour_at(5000));
    CORVADXShowSimplePlay player;
    ASSERT_TRUE(player.render_file(wide(path("ten.mp4")).c_str()));
    // The player counts in milliseconds; one frame of 33 ms either way is accepted.
    EXPECT_NEAR(static_cast<double>(player.get_total_time()), 10033.0, 33.0);
    ASSERT_TRUE(player.enable_still_image(true));
    ASSERT_TRUE(player.seek_time(5000, 0));
    image_buffer still;
    ASSERT_TRUE(player.get_still_image(still));
    // The still has three bytes a pixel in the order blue, green, red, hence the swapped indexes
    // in the comparison. The row offset uses scanline_bytes() because rows of a bitmap may be
    // padded.
    const unsigned char *centre = still.pixels() + 180 * still.scanline_bytes() + 320 * 3;
    expect_colour_near({centre[2], centre[1], centre[0]}, colour_at(5000));
    // The view was asked for the active pane at the frame's scene and output times.
    ASSERT_EQ(host.view->renders.size(), 301u);
    EXPECT_EQ(host.view->renders[2].pane, -2);
    // The two clocks are told apart here. The output time follows the frame number, 2 x 1000 / 30
    // = 66 and 3 x 1000 / 30 = 100, so rounding does not pile up. The scene time moves in whole
    // steps of 33 ms, 66 and then 99, and is offset by the base time.
    EXPECT_EQ(host.view->renders[2].frame_time->value(), 66);
    EXPECT_EQ(host.view->renders[2].view_time->value(), test_sampler::base_time().value() + 66);
    EXPECT_EQ(host.view->renders[3].frame_time->value(), 100) << "a third of a second, not 99 ms";
    EXPECT_EQ(host.view->renders[3].view_time->value(), test_sampler::base_time().value() + 99);
}

TEST_F(MovieWriterTest, AsfHoldsWmv2VideoAndSilentWma2AtTheChosenRate)
{
    struct
    {
        // The first case gives the rate in bits a second and expects it unchanged; the second
        // gives preset 2, which is expected to become 8500000.
        int32_t rate;
        uint32_t bit_rate;
    } cases[] = {{4000000, 4000000}, {2, 8500000}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.rate);
        const std::string name = "clip" + std::to_string(c.rate) + ".wmv";
        ORVAMakeMovieSettings s = settings(name, CORVAMakeMovie::MovieSize640x360, c.rate, 30, 10000);
        test_sampler local;
        test_host local_host(local);
        CDXShowMakeMovieImpl writer(local);
        EXPECT_EQ(writer.Run(s), 1);
        EXPECT_TRUE(local.called("OnCompleteOutput"));
        const auto streams = probe_streams(path(name), true);
        // The video is stream 0 and the silent sound track stream 1; an MP4 from the other writer
        // has the video alone.
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].at("codec_name"), "wmv2");
        EXPECT_EQ(streams[0].at("width"), "640");
        EXPECT_EQ(streams[0].at("height"), "360");
        EXPECT_EQ(streams[0].at("nb_read_frames"), "301");
        EXPECT_EQ(streams[0].at("r_frame_rate"), "30/1");
        // The file header's rate field: the video's rate and the silent track's 24000.
        EXPECT_EQ(asf_max_bitrate(path(name)), c.bit_rate + 24000);
        EXPECT_EQ(streams[1].at("codec_type"), "audio");
        EXPECT_EQ(streams[1].at("codec_name"), "wmav2");
        EXPECT_EQ(probe_format(path(name)), "asf");
        expect_colour_near(centre_pixel(path(name), 5000, 640, 360), colour_at(5000));
    }
}

TEST_F(MovieWriterTest, ACancelKeepsTheFramesSoFarInAFinishedFile)
{
    for (const bool asf : {false, true})
    {
        SCOPED_TRACE(asf ? "asf" : "mp4");
        const std::string name = asf ? "cut.wmv" : "cut.mp4";
        test_sampler local;
        test_host local_host(local);
        std::unique_ptr<CMakeMovieImpl> writer;
        if (asf)
            writer = std::make_unique<CDXShowMakeMovieImpl>(local);
        else
            writer = std::make_unique<CMFMakeMovieImpl>(local);
        // A cursor other than the arrow, so that putting back the earlier one can be told from
        // setting a default.
        table.set_cursor(platform::IDC_IBEAM);
        bool waiting = false;
        // Runs inside Run() at the end of a frame, with the number of frames so far. The tenth
        // frame samples the cursor in the middle of the work, and the fiftieth presses cancel.
        // That frame is already complete, so the file holds 50 frames and not 49.
        local.on_end_frame = [&](int frames)
        {
            if (frames == 10)
                waiting = table.cursor() == platform::IDC_WAIT;
            if (frames == 50)
                writer->ProgressDialog().SetCanceled(true);
        };
        ORVAMakeMovieSettings s = settings(name, CORVAMakeMovie::MovieSize480x270, 1, 30, 10000);
        // A cancel is no failure: the answer is 1 as for a whole movie, and OnCancelOutput takes
        // the place of OnCompleteOutput.
        EXPECT_EQ(writer->Run(s), 1);
        EXPECT_TRUE(waiting) << "the hourglass while the movie is made";
        EXPECT_EQ(table.cursor(), platform::IDC_IBEAM) << "and the cursor before it afterwards";
        EXPECT_TRUE(local.called("OnCancelOutput"));
        EXPECT_FALSE(local.called("OnCompleteOutput"));
        const auto streams = probe_streams(path(name), true);
        ASSERT_FALSE(streams.empty());
        EXPECT_EQ(streams[0].at("nb_read_frames"), "50");
    }
}

TEST_F(MovieWriterTest, TheApplicationEndingIsACancelAndItsQuitMessageStays)
{
    for (const bool asf : {false, true})
    {
        SCOPED_TRACE(asf ? "asf" : "mp4");
        test_sampler local;
        test_host local_host(local);
        // The quit message is posted from within the fifth frame, as if the application were
        // closed while the movie is being made.
        local.on_end_frame = [&](int frames)
        {
            if (frames == 5)
                table.post_quit(3);
        };
        std::unique_ptr<CMakeMovieImpl> writer;
        if (asf)
            writer = std::make_unique<CDXShowMakeMovieImpl>(local);
        else
            writer = std::make_unique<CMFMakeMovieImpl>(local);
        ORVAMakeMovieSettings s = settings(asf ? "quit.wmv" : "quit.mp4", CORVAMakeMovie::MovieSize360x270, 1, 30, 10000);
        EXPECT_EQ(writer->Run(s), 1);
        EXPECT_TRUE(local.called("OnCancelOutput"));
        EXPECT_EQ(writer->Context().m_frameCount, 5);
        platform::ui::MSG message{};
        // The writer has to notice the quit message and still leave it in the queue with its exit
        // code 3. If it were swallowed, the application's own message loop would not learn that it
        // should end.
        ASSERT_TRUE(table.peek(message, nullptr, 0, 0, platform::PM_REMOVE));
        EXPECT_EQ(message.message, static_cast<unsigned>(platform::WM_QUIT));
        EXPECT_EQ(message.wParam, 3u);
    }
}

TEST_F(MovieWriterTest, AFailingEncoderReportsOnceAndLeavesTheTargetAlone)
{
    // An odd width is refused by the H.264 encoder after the temporary file was made.
    const std::string name = "odd.mp4";
    {
        // The unnamed stream is destroyed at the end of the statement, so the text is on disk
        // before the writer starts.
        std::ofstream(path(name)) << "kept";
    }
    // A size packs the width into the low 16 bits and the height into the high ones: this is 361 x
    // 240.
    ORVAMakeMovieSettings s = settings(name, 361 + 240 * 65536, 2, 30, 2000);
    CMFMakeMovieImpl writer(sampler);
    EXPECT_EQ(writer.Run(s), 2);
    EXPECT_EQ(sampler.calls, (std::vector<std::string>{"OnBeginOutput", "OnFailedOutput", "OnEndOutput"}));
    // The user sees a single message box, although the failure passes through several steps on its
    // way out of Run().
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, res(255));
    std::ifstream kept(path(name));
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
    // Nothing else was left in the folder.
    EXPECT_EQ(run_tool("ls '" + scratch.path() + "'"), "odd.mp4\n");

    // A folder that does not exist: no file anywhere.
    test_sampler other;
    test_host other_host(other);
    ORVAMakeMovieSettings missing = settings("none/x.wmv", CORVAMakeMovie::MovieSize640x360, 2, 30, 2000);
    CDXShowMakeMovieImpl asf(other);
    EXPECT_EQ(asf.Run(missing), 2);
    EXPECT_EQ(other.count("OnFailedOutput"), 1);
    // The file from the first half is still the sole entry, which also shows that the folder
    // "none" was not created for the movie.
    EXPECT_EQ(run_tool("ls '" + scratch.path() + "'"), "odd.mp4\n");
}

TEST_F(MovieWriterTest, LowFrameRatesAreWrittenAsTwoPerSecond)
{
    const struct
    {
        // A rate below two a second is raised through its numerator, to twice the denominator: 3/2
        // is 1.5 and becomes 4/2, and 0/1 becomes 2/1. 2/1 lies on the limit and stays, as does
        // 30/1.
        unsigned fps, denominator;
        int numerator;
    } cases[] = {{1, 1, 2}, {3, 2, 4}, {0, 1, 2}, {2, 1, 2}, {30, 1, 30}};
    for (const auto &c : cases)
    {
        CORVAMFH264EncodeSession session(2, CORVAMakeMovie::MovieSize360x270, -1);
        // The session is opened and then destroyed at the end of the pass without Finalize. The
        // folder listing at the end of the test relies on this leaving no rate.mp4.
        session.InitializeSinkWriter(wide(path("rate.mp4")).c_str(), c.fps, c.denominator);
        EXPECT_EQ(session.rate_numerator(), c.numerator) << c.fps << "/" << c.denominator;
        EXPECT_EQ(session.rate_denominator(), static_cast<int>(c.denominator));
    }
    // A movie at one frame a second keeps its frame interval of 1000 ms.
    ORVAMakeMovieSettings s = settings("slow.mp4", CORVAMakeMovie::MovieSize360x270, 3, 1, 4000);
    CMFMakeMovieImpl writer(sampler);
    EXPECT_EQ(writer.Run(s), 1);
    const auto streams = probe_streams(path("slow.mp4"), true);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("nb_read_frames"), "5") << "0, 1000, ... 4000 ms";
    EXPECT_EQ(run_tool("ls '" + scratch.path() + "'"), "slow.mp4\n") << "unfinished sessions leave no file";
}

TEST_F(MovieWriterTest, ImageSequencesReadBackAtTheMovieSize)
{
    const struct
    {
        int32_t type;
        const char *suffix;
    } cases[] = {{0, ".jpg"}, {1, ".png"}, {7, ".bmp"}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.suffix);
        test_sampler local;
        test_host local_host(local);
        local.file_type = c.type;
        std::vector<std::string> names;
        // Asked for the name of a picture by its output time; collecting the names also counts the
        // pictures. The path given in the settings plays no part.
        local.image_name = [&](const ORVAMovieRenderContext &context)
        {
            names.push_back(path("frame" + std::to_string(int64_t{context.m_outputTime}) + c.suffix));
            return pathname(wide(names.back()).c_str());
        };
        // Three pictures: the sampler ends the sequence after 2000 ms of output.
        ORVAMakeMovieSettings s = settings("unused", CORVAMakeMovie::MovieSize480x270, 2, 1, 2000);
        COutputImageImpl writer(local);
        EXPECT_EQ(writer.Run(s), 1);
        ASSERT_EQ(names.size(), 3u);
        for (size_t i = 0; i < names.size(); ++i)
        {
            image_buffer image;
            ASSERT_TRUE(image.load(pathname(wide(names[i]).c_str()), 0)) << names[i];
            EXPECT_EQ(image.bi()->biWidth, 480);
            // The height in a bitmap header is negative when the rows are stored from the top
            // down, so its size alone is compared.
            EXPECT_EQ(std::abs(image.bi()->biHeight), 270);
        }
        EXPECT_EQ(names[1], path(std::string("frame1000") + c.suffix));
    }

    // An empty name ends the output at the first frame with a failure.
    test_sampler empty;
    test_host empty_host(empty);
    ORVAMakeMovieSettings s = settings("unused", CORVAMakeMovie::MovieSize480x270, 2, 1, 2000);
    COutputImageImpl writer(empty);
    EXPECT_EQ(writer.Run(s), 2);
    // The count already includes the frame being made, so a failure in the first one leaves 1 and
    // not 0.
    EXPECT_EQ(writer.Context().m_frameCount, 1);
    EXPECT_TRUE(empty.called("OnFailedOutput"));
}

// Records the frame callbacks as well.
class frame_recording_sampler : public test_sampler
{
public:
    bool OnBeginFrame(ORVAMovieRenderContext &c) override
    {
        calls.push_back("OnBeginFrame");
        return test_sampler::OnBeginFrame(c);
    }
    bool IsOutputFinished(const ORVAMovieRenderContext &c) const override
    {
        // The call is const but the log is not. The cast is well defined because the object in the
        // test is not const itself.
        const_cast<frame_recording_sampler *>(this)->calls.push_back("IsOutputFinished");
        return test_sampler::IsOutputFinished(c);
    }
    bool OnRenderFrame(ORVAMovieRenderContext &c) override
    {
        calls.push_back("OnRenderFrame");
        return test_sampler::OnRenderFrame(c);
    }
    bool OnCustomRenderFrame(ORVAMovieRenderContext &c) override
    {
        calls.push_back("OnCustomRenderFrame");
        // The refusal is keyed to m_frameCount, which counts from 1 while a frame is being made: 3
        // refuses the third frame. Unlike the three calls above, this one and OnEndFrame do not go
        // on to the base class.
        return refuse_custom_at != c.m_frameCount;
    }
    void OnEndFrame() override { calls.push_back("OnEndFrame"); }
    // No frame has the number -1, so by default nothing is refused.
    int refuse_custom_at = -1;
};

TEST_F(MovieWriterTest, FramesCallTheSamplerInItsOrderAndARefusalEndsTheMovie)
{
    frame_recording_sampler local;
    test_host local_host(local);
    local.refuse_custom_at = 3;
    // 1000 ms at 30 frames a second would give 31 frames, so an end after two comes from the
    // refusal and not from the length.
    ORVAMakeMovieSettings s = settings("order.mp4", CORVAMakeMovie::MovieSize360x270, 2, 30, 1000);
    CMFMakeMovieImpl writer(local);
    EXPECT_EQ(writer.Run(s), 1);
    const std::vector<std::string> frame = {"OnBeginFrame", "IsOutputFinished", "OnRenderFrame",
                                            "OnCustomRenderFrame", "OnEndFrame"};
    std::vector<std::string> expected = {"OnBeginOutput"};
    for (int i = 0; i < 2; ++i)
        expected.insert(expected.end(), frame.begin(), frame.end());
    // The third frame's refusal: no OnEndFrame, and no frame after it.
    expected.insert(expected.end(), frame.begin(), frame.end() - 1);
    // A refused frame counts as the regular end of the movie: it is reported as complete and not
    // as cancelled or failed, and the two frames before it are kept.
    expected.insert(expected.end(), {"OnCompleteOutput", "OnEndOutput"});
    EXPECT_EQ(local.calls, expected);
    EXPECT_TRUE(writer.Context().m_finished);
    const auto streams = probe_streams(path("order.mp4"), true);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("nb_read_frames"), "2");
}

TEST_F(MovieWriterTest, ImageOutputWithoutLengthShowsNoProgress)
{
    // The image dialog leaves the output length 0: the fraction stays 0 instead of infinity.
    test_sampler local;
    test_host local_host(local);
    local.image_name = [&](const ORVAMovieRenderContext &) { return pathname(wide(path("only.png")).c_str()); };
    local.file_type = 1;
    ORVAMakeMovieSettings s = settings("unused", CORVAMakeMovie::MovieSize360x270, 2, 1, 0);
    // A source span of 1 over an output length of 0 would make the step between frames a division
    // by zero; the step must come out as 0, as must the progress.
    s.m_sourceTotalTime = 1;
    COutputImageImpl writer(local);
    EXPECT_EQ(writer.Run(s), 1);
    EXPECT_EQ(writer.Context().m_progress, 0.0);
    EXPECT_EQ(writer.Context().m_sourceStep, 0);
}

TEST_F(MovieWriterTest, RecordedSoundTakesThePlaceOfTheSilentTrack)
{
    CORVAMFEncodeSession session(CORVAMFEncodeSession::SubtypeWMV2, 2, CORVAMakeMovie::MovieSize360x270, -1);
    // The sound format has to be given before InitializeSinkWriter; the last line of this test
    // checks that a later call throws.
    session.SetAudioInput(44100, 2);
    session.InitializeSinkWriter(wide(path("sound.wmv")).c_str(), 30, 1);
    std::vector<uint32_t> pixels(360 * 270, 0x00336699u);
    // 441 pairs of left and right samples, 10 ms at 44100 a second.
    std::vector<int16_t> tone(2 * 441);
    // Runs on across the pieces so that the wave has no breaks. A period is 44100 / 441 = 100
    // samples and a piece holds 4.41 of them; starting each piece at 0 would add clicks and could
    // shift the measured peak.
    int64_t at = 0;
    for (int i = 0; i < 30; ++i)
    {
        session.WriteFrame(reinterpret_cast<const uint8_t *>(pixels.data()), milliseconds(i * 33), milliseconds(33));
        // A 441 Hz tone at half scale, in the pieces a device delivers.
        for (int piece = 0; piece < 3; ++piece)
        {
            for (size_t k = 0; k < 441; ++k, ++at)
                tone[2 * k] = tone[2 * k + 1] =
                    static_cast<int16_t>(16384 * std::sin(2 * 3.14159265358979 * 441.0 * static_cast<double>(at) / 44100.0));
            // The length is in pairs of samples, 441, and not in the 882 single values of the
            // buffer.
            session.WriteAudio(tone.data(), 441);
        }
    }
    // The file is completed here, so it can be probed afterwards although the session object still
    // exists.
    session.Finalize();
    const std::string info = run_tool("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels "
                                      "-of default=nw=1 '" + path("sound.wmv") + "'");
    EXPECT_NE(info.find("codec_name=wmav2"), std::string::npos) << info;
    EXPECT_NE(info.find("sample_rate=44100"), std::string::npos) << info;
    EXPECT_NE(info.find("channels=2"), std::string::npos) << info;
    // Half scale is -6 dB; the silent track would show -91 dB.
    const std::string volume = run_tool("ffmpeg -v info -i '" + path("sound.wmv") +
                                        "' -map 0:a -af volumedetect -f null - 2>&1 | grep max_volume");
    // volumedetect reports through the log, hence the info level and 2>&1 in the command.
    // "max_volume:" has 11 characters; stod skips the blank after it and stops before "dB".
    const size_t colon = volume.find("max_volume:");
    ASSERT_NE(colon, std::string::npos) << volume;
    EXPECT_NEAR(std::stod(volume.substr(colon + 11)), -6.0, 1.5) << volume;
    // Sound is for ASF only, and is set before the file opens.
    CORVAMFH264EncodeSession mp4(2, CORVAMakeMovie::MovieSize360x270, -1);
    EXPECT_THROW(mp4.SetAudioInput(44100, 2), CORVAMovieError);
    EXPECT_THROW(session.SetAudioInput(44100, 2), CORVAMovieError);
}

TEST(MovieEncoderRates, PresetsMapToQualityAndConstantRatesToTheirValue)
{
    const struct
    {
        int32_t rate;
        // Both scales run backwards: a lower number means better quality, so preset 3 is the
        // finest. A constant rate such as 4000000 gets the same two values as preset 3.
        int crf, qscale;
    } cases[] = {{1, 28, 8}, {2, 23, 5}, {3, 18, 2}, {4000000, 18, 2}};
    for (const auto &c : cases)
    {
        EXPECT_EQ(CORVAMFEncodeSession::H264Crf(c.rate), c.crf) << c.rate;
        EXPECT_EQ(CORVAMFEncodeSession::WMVQScale(c.rate), c.qscale) << c.rate;
    }
}
} // namespace

// Video capture: V4L2 cameras read through libavdevice, ALSA inputs through alsa-lib, recorded
// into ASF/WMV2.
#include <orva/ui/video_capture.h>

#include <orva/string_type.h>
#include <orva/syslog.h>
#include <orva/ui/movie_encoder.h>

#include "capture_devices.h"
#include "ffmpeg_picture.h"

#include <platform/ui/window_table.h>

#include <platform/os_path.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/version.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <exception>
#include <mutex>
#include <thread>

namespace ORVA
{
namespace
{
// The capture devices' demuxers (V4L2 and the rest) live in libavdevice, which brings some ninety
// libraries of its own (every device back end FFmpeg was built with). The view library loads it
// when a capture starts, so that the program and everything else that uses the library start
// without them. Without it the V4L2 demuxer is not found and the preview reports the failure.
void register_capture_devices()
{
    // The static initialiser runs once, even when several threads arrive together, and later calls
    // find it done. A failure is remembered as well: a library that could not be loaded is not
    // tried again while the program runs.
    static const bool registered = []
    {
        // The name carries the major version of the headers compiled against, so a library with
        // another ABI is not picked up. RTLD_LOCAL keeps its symbols out of the global scope,
        // which is why the entry point is fetched through the handle. The handle is not closed
        // after registration, because the registered demuxers are code inside that library.
        void *library = dlopen("libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            ORVASysLog(syslog_error, "libavdevice: %s\n", dlerror());
            return false;
        }
        auto *register_all = reinterpret_cast<void (*)()>(dlsym(library, "avdevice_register_all"));
        if (register_all == nullptr)
            return false;
        register_all();
        return true;
    }();
    (void)registered;
}

struct capture_size
{
    int width, height;
    const wchar_t *mark;
};
// One index from 0 to 89 picks both a size and a rate: index % 9 is the row here, index / 9 the
// row in kCaptureRates. Index 2 gives 1280x720 at the variable rate, index 89 gives 360x270 at
// 400Kbps. A change in the length of either table changes the meaning of stored indices and the
// limits 89 and 90 used below.
constexpr capture_size kCaptureSizes[9] = {{1920, 1080, L"(16:9)"}, {1440, 810, L"(16:9)"}, {1280, 720, L"(16:9)"},
                                           {960, 540, L"(16:9)"},   {640, 360, L"(16:9)"},  {480, 270, L"(16:9)"},
                                           {720, 480, L"(SD)"},     {640, 480, L"(SD)"},    {360, 270, L"(SD)"}};
struct capture_rate
{
    int32_t rate; // 0: the variable rate
    const wchar_t *text;
};
constexpr capture_rate kCaptureRates[10] = {{0, L"可変ビットレート"}, {5000000, L"5Mbps"}, {4000000, L"4Mbps"},
                                            {3000000, L"3Mbps"},     {2500000, L"2.5Mbps"}, {2000000, L"2Mbps"},
                                            {1000000, L"1Mbps"},     {800000, L"800Kbps"},  {600000, L"600Kbps"},
                                            {400000, L"400Kbps"}};

// Failure lines: their number and text.
constexpr int kLineVideoDevice = 782;
constexpr int kLineAudioDevice = 794;
constexpr int kLineConnect = 1177;
constexpr int kLineAudio = 1198;
constexpr int kLinePreview = 1210;
constexpr const wchar_t *kTextVideoDevice = L"VideoInputDeviceフィルタの作成に失敗";
constexpr const wchar_t *kTextAudioDevice = L"AudioInputDeviceフィルタの作成に失敗";
constexpr const wchar_t *kTextConnect = L"フィルタの接続に失敗";
constexpr const wchar_t *kTextAudio = L"audioフィルタの作成に失敗";
constexpr const wchar_t *kTextPreview = L"preview graphの作成に失敗";

// Compares character by character with towlower, so what counts as the same letter beyond ASCII
// depends on the C locale in force.
bool capture_equal_nocase(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}
} // namespace

// State shared by the calling thread, the reader thread and the sound sink. The lock guards
// recording, picture and the picture's size. The reader uses preview and current_video without
// having them guarded against change, so the calling thread replaces those only while no reader
// runs.
struct CORVADXShowCapture::impl
{
    // Names and paths are parallel lists: an active index found by name is used to look up the
    // path, so both must be filled and cleared together.
    std::vector<std::wstring> video_devices, audio_devices;
    // Device paths (/dev/video0) and ALSA names beside the names shown.
    std::vector<std::string> video_paths, audio_paths;
    // npos stands for no device and has to be tested before either list is indexed.
    size_t active_video = npos;
    size_t active_audio = npos;
    // The camera's video inputs and the one chosen (0 at construction).
    std::vector<capture_devices::video_input> inputs;
    // May lie beyond the end of inputs, since it is kept when the camera changes. Each use checks
    // it against the list, and a camera without that input is left as it is.
    size_t active_input = 0;
    std::vector<media_format_info> video_formats, audio_formats;
    media_format_info current_video, current_audio;
    platform::HWND window = nullptr;
    platform::RECT rect{0, 0, 0, 0};
    capture_mode mode = mode_none;
    int size_scale = 2;
    bool resize_flag = false;
    std::wstring error;

    // The device reader of the preview and the recording.
    std::thread reader;
    // Asks the reader to end. It is looked at between packets, so a read already under way
    // finishes first.
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<uint8_t> picture; // BGRX top-down
    int picture_width = 0, picture_height = 0;
    std::unique_ptr<CORVAMFEncodeSession> recording;
    // The sound of the preview, played on the default output, and of the recording.
    capture_devices::sound_monitor sound;
    // The live picture in the preview window, letter-boxed on black.
    std::unique_ptr<CORVAPictureWnd> preview;

    // The reader draws into the preview, so teardown has to join it before the window goes.
    ~impl()
    {
        teardown();
        drop_preview();
    }

    // Call only with the reader stopped. The window is destroyed before its object, and a handle
    // that is already null skips that step.
    void drop_preview()
    {
        if (preview && preview->m_hWnd != nullptr)
            preview->DestroyWindow();
        preview.reset();
    }

    // The preview window over the rectangle of the caller's window (none without a window).
    void make_preview()
    {
        // An existing preview is kept, so a restarted reader goes on drawing in the same window.
        // When the window cannot be created the pointer is reset, and the reader then runs without
        // showing anything.
        platform::ui::window_table *table = platform::ui::window_table::current();
        if (preview || window == nullptr || table == nullptr || !table->is_window(window))
            return;
        preview = std::make_unique<CORVAPictureWnd>();
        if (!preview->CreatePicture(window, rect))
            preview.reset();
    }

    void move_preview()
    {
        if (preview && preview->m_hWnd != nullptr)
            preview->MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
    }

    // Lines pile up in error until create_graph or teardown clears it, so a line meant to last
    // must be added after the teardown. The code is printed as unsigned hexadecimal:
    // AVERROR(ENODEV) is -19 on Linux and appears as ffffffed.
    void add_error(int line, int code, const wchar_t *text)
    {
        CStringW entry;
        entry.Format(L"\r\n・line(%d) HRESULT %x: %s", line, static_cast<unsigned>(code), text);
        error += entry.GetString();
    }

    void list_devices()
    {
        video_devices.clear();
        video_paths.clear();
        for (auto &c : capture_devices::list_cameras())
        {
            video_devices.push_back(std::move(c.name));
            video_paths.push_back(std::move(c.path));
        }
        audio_devices.clear();
        audio_paths.clear();
        for (auto &s : capture_devices::list_sound_inputs())
        {
            audio_devices.push_back(std::move(s.name));
            audio_paths.push_back(std::move(s.device));
        }
    }

    // Frame times are in units of 100 ns: 10000000 / 333667 is about 29.97 pictures a second.
    // These values are only the starting point, since enumeration replaces them with the first
    // format of the device when nothing listed matches.
    void default_formats()
    {
        current_video = media_format_info{};
        current_video.frame_time = 333667;
        current_video.width = 720;
        current_video.height = 486;
        current_video.bits = 16;
        current_audio = media_format_info{};
        current_audio.channels = 2;
    }

    // The camera's video inputs; the chosen one is switched to when the camera has it.
    void setup_inputs()
    {
        inputs.clear();
        if (active_video == npos)
            return;
        inputs = capture_devices::list_video_inputs(video_paths[active_video]);
        // This has to happen before the device is opened for streaming, so start_reader calls
        // setup_inputs ahead of avformat_open_input.
        if (active_input < inputs.size())
            capture_devices::select_video_input(video_paths[active_video], inputs[active_input].index);
    }

    // The camera's capture formats. The current format is kept when the camera offers it, else
    // the first one becomes current.
    void enumerate_video_formats()
    {
        video_formats.clear();
        if (active_video == npos)
            return;
        video_formats = capture_devices::list_video_formats(video_paths[active_video]);
        bool matched = false;
        for (const auto &f : video_formats)
            matched = matched || (f.frame_time == current_video.frame_time && f.width == current_video.width &&
                                  f.height == current_video.height && f.bits == current_video.bits);
        // With an empty list the current format stays, so it can name something the camera did not
        // offer. Callers that need a real format test video_formats first.
        if (!matched && !video_formats.empty())
            current_video = video_formats.front();
    }

    // The sound input's formats, matched on tag, channels, rate and byte rate like the video's.
    void enumerate_audio_formats()
    {
        audio_formats.clear();
        if (active_audio == npos)
            return;
        audio_formats = capture_devices::list_sound_formats(audio_paths[active_audio]);
        bool matched = false;
        for (const auto &f : audio_formats)
            matched = matched || (f.format_tag == current_audio.format_tag && f.channels == current_audio.channels &&
                                  f.samples_per_second == current_audio.samples_per_second &&
                                  f.bytes_per_second == current_audio.bytes_per_second);
        if (!matched && !audio_formats.empty())
            current_audio = audio_formats.front();
    }

    // The devices and their formats; a device that is missing or does not open leaves its line.
    void create_graph()
    {
        // Camera and sound are tried independently, so one missing device does not keep the other
        // from being listed and both lines can appear together. Nothing is returned: the outcome
        // is in error and in the format lists.
        error.clear();
        if (active_video == npos)
            add_error(kLineVideoDevice, AVERROR(ENODEV), kTextVideoDevice);
        else
        {
            setup_inputs();
            enumerate_video_formats();
        }
        if (active_audio == npos || !capture_devices::sound_input_opens(audio_paths[active_audio]))
            add_error(kLineAudioDevice, AVERROR(ENODEV), kTextAudioDevice);
        else
            enumerate_audio_formats();
    }

    // Harmless when no reader runs. It must not be called with the lock held, because the reader
    // takes the lock for each picture and the join would then wait for ever. The flag is lowered
    // again after the join, or the next reader would end at once. When this returns, the reader
    // has also closed the device.
    void halt_reader()
    {
        stop = true;
        if (reader.joinable())
            reader.join();
        stop = false;
    }

    // Stays true after the reader has ended by itself, for instance on a read error, until
    // halt_reader joins it.
    bool reading() const { return reader.joinable(); }

    void teardown()
    {
        // Sound and reader are the two writers of the recording, so both are shut down first and
        // Finalize can then run without the lock. A failure to finish the file is swallowed, as
        // the recording is being given up anyway. The preview window, device lists and formats
        // survive; the error text and the mode do not.
        sound.set_sink({});
        sound.stop();
        halt_reader();
        if (recording)
        {
            try
            {
                recording->Finalize();
            }
            catch (const CORVAMovieError &)
            {
            }
            recording.reset();
        }
        error.clear();
        mode = mode_none;
    }

    // Switches the camera to the chosen input. Drivers refuse that while they stream, so a
    // running reader stops for it and starts again in the same mode.
    void route_input()
    {
        if (active_video == npos || active_input >= inputs.size())
            return;
        if (!reading())
        {
            capture_devices::select_video_input(video_paths[active_video], inputs[active_input].index);
            return;
        }
        // Only the reader is stopped, not the whole session: teardown would finish the recording.
        // start_reader selects the new input itself, between the closing of the device and its
        // reopening.
        halt_reader();
        start_reader(true);
    }

    // Reads the camera, keeps its last picture and, while recording, encodes it; then the sound
    // of the preview. keepMode leaves the mode as it is (a restart during a recording).
    bool start_reader(bool keepMode = false)
    {
        // Requires that no reader is running, since assigning to a joinable std::thread ends the
        // program; callers go through teardown or halt_reader first. True means that the camera
        // opened. Missing sound only adds a line, and a decoder that fails later shows itself only
        // by the absence of pictures.
        if (active_video == npos)
        {
            add_error(kLineConnect, AVERROR(ENODEV), kTextConnect);
            add_error(kLinePreview, AVERROR(ENODEV), kTextPreview);
            return false;
        }
        setup_inputs();
        register_capture_devices();
        ORVARouteFFmpegLog();
        const AVInputFormat *v4l2 = av_find_input_format("video4linux2");
        AVFormatContext *input = nullptr;
        AVDictionary *options = nullptr;
        CStringW size;
        size.Format(L"%dx%d", current_video.width, current_video.height);
        std::string text;
        platform::to_os_name(size.GetString(), text);
        av_dict_set(&options, "video_size", text.c_str(), 0);
        if (current_video.frame_time > 0)
        {
            CStringW rate;
            // The rate is passed as a fraction, so nothing is rounded: a frame time of 333667
            // becomes 10000000/333667. A frame time of zero leaves the option out, and the
            // driver's own rate applies.
            rate.Format(L"10000000/%I64d", current_video.frame_time);
            std::string rate_text;
            platform::to_os_name(rate.GetString(), rate_text);
            av_dict_set(&options, "framerate", rate_text.c_str(), 0);
        }
        // A null demuxer means that libavdevice was not registered; it is reported as ENOSYS
        // through the same line as a camera that does not open.
        const int opened = v4l2 != nullptr
                               ? avformat_open_input(&input, video_paths[active_video].c_str(), v4l2, &options)
                               : AVERROR(ENOSYS);
        // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
        // on success and failure alike.
        av_dict_free(&options);
        if (opened < 0)
        {
            add_error(kLinePreview, opened, kTextPreview);
            return false;
        }
        resize_flag = true;
        make_preview();
        // The preview has to exist before the thread starts, because the thread tests that
        // pointer. The opened input now belongs to the thread, which closes it at the end of
        // read_device.
        reader = std::thread([this, input]() mutable { read_device(input); });
        start_sound();
        if (!keepMode)
            mode = mode_preview;
        return true;
    }

    // The sound input played on the default output. A preview without it has the 1198 line.
    void start_sound()
    {
        // A restart of the reader alone leaves the sound playing with its mute state and its
        // recording sink. A new sound device or format therefore takes effect only after teardown
        // has stopped the sound.
        if (sound.running())
            return;
        // Each preview's sound starts at full volume.
        sound.set_muted(false);
        // The npos test comes first so that audio_paths is not indexed without a device.
        if (active_audio == npos || !sound.start(audio_paths[active_audio], current_audio, "default") ||
            !sound.playing())
            add_error(kLineAudio, AVERROR(ENODEV), kTextAudio);
    }

    // Body of the reader thread and owner of input. It decodes the first stream until stop is
    // raised or a read fails. Each picture goes to the recording, then to the preview, then into
    // picture for stills; every way out passes through the clean-up at the end.
    void read_device(AVFormatContext *input)
    {
        AVCodecContext *decoder = nullptr;
        SwsContext *scaler = nullptr, *record_scaler = nullptr;
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        if (avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams > 0 && packet != nullptr &&
            frame != nullptr)
        {
            const AVCodecParameters *par = input->streams[0]->codecpar;
            const AVCodec *codec = avcodec_find_decoder(par->codec_id);
            decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
            if (decoder != nullptr && avcodec_parameters_to_context(decoder, par) >= 0 &&
                avcodec_open2(decoder, codec, nullptr) >= 0)
            {
                const auto began = av_gettime_relative();
                while (!stop && av_read_frame(input, packet) >= 0)
                {
                    // One packet can yield several pictures or none, so the decoder is drained
                    // before the next packet is read. A packet it refuses is dropped and reading
                    // goes on.
                    if (avcodec_send_packet(decoder, packet) >= 0)
                        while (avcodec_receive_frame(decoder, frame) == 0)
                        {
                            std::vector<uint8_t> bgrx;
                            // The conversion runs before the lock is taken, so a caller asking for
                            // a still does not wait for it. A picture that cannot be converted is
                            // skipped.
                            if (!ORVAFrameToBGRX(frame, scaler, bgrx))
                                continue;
                            std::lock_guard<std::mutex> hold(lock);
                            // The recording takes every picture at its own size, stretched as the
                            // Windows Media writer stretches to its profile's size.
                            std::vector<uint8_t> bottom_up;
                            if (recording && ORVAScaleBGRXBottomUp(bgrx.data(), frame->width, frame->height,
                                                                   recording->width(), recording->height(),
                                                                   record_scaler, bottom_up))
                            {
                                try
                                {
                                    // Both times become milliseconds: av_gettime_relative counts
                                    // microseconds, hence 1000, and frame_time counts 100 ns
                                    // units, hence 10000. A frame time of 333667 gives 33 ms.
                                    recording->WriteFrame(bottom_up.data(),
                                                          milliseconds((av_gettime_relative() - began) / 1000),
                                                          milliseconds(current_video.frame_time / 10000));
                                }
                                catch (const CORVAMovieError &)
                                {
                                    // A failed write ends the recording but not the preview. The
                                    // mode stays as it is, and end_capture later finds no session
                                    // and returns false.
                                    recording.reset();
                                }
                            }
                            // The preview must get the picture before the swap, after which bgrx
                            // holds the previous one. The size changes under the same lock as the
                            // pixels, since get_still_image computes its row offsets from it.
                            if (preview)
                                preview->SetPicture(bgrx, frame->width, frame->height);
                            picture.swap(bgrx);
                            picture_width = frame->width;
                            picture_height = frame->height;
                        }
                    av_packet_unref(packet);
                }
            }
        }
        // The free functions accept null, so this also serves a start that failed halfway, with no
        // decoder or scaler made.
        sws_freeContext(scaler);
        sws_freeContext(record_scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }
};

CORVADXShowCapture::CORVADXShowCapture() : m_impl(std::make_unique<impl>())
{
    m_impl->default_formats();
}

// Defined here, where impl is a complete type, as the unique_ptr needs for deleting it.
CORVADXShowCapture::~CORVADXShowCapture() = default;

bool CORVADXShowCapture::initialize(platform::HWND window, const platform::RECT &rect, bool startPreview)
{
    impl &p = *m_impl;
    try
    {
        // Can be called again: whatever ran before is ended first. The first camera and first
        // sound input become active, and the formats return to their defaults before being
        // matched. Without startPreview the result is true even when a device is missing, so
        // error_reason has to be read as well.
        p.teardown();
        p.window = window;
        p.rect = rect;
        p.list_devices();
        p.active_video = p.video_devices.empty() ? npos : 0;
        p.active_audio = p.audio_devices.empty() ? npos : 0;
        p.default_formats();
        p.create_graph();
        return !startPreview || p.start_reader();
    }
    catch (const std::exception &)
    {
        return false;
    }
}

const std::vector<std::wstring> &CORVADXShowCapture::input_video_devices() const { return m_impl->video_devices; }
const std::vector<std::wstring> &CORVADXShowCapture::input_audio_devices() const { return m_impl->audio_devices; }
size_t CORVADXShowCapture::active_video_index() const { return m_impl->active_video; }
size_t CORVADXShowCapture::active_audio_index() const { return m_impl->active_audio; }

std::wstring CORVADXShowCapture::active_video_device() const
{
    const impl &p = *m_impl;
    return p.active_video == npos ? std::wstring() : p.video_devices[p.active_video];
}

std::wstring CORVADXShowCapture::active_audio_device() const
{
    const impl &p = *m_impl;
    return p.active_audio == npos ? std::wstring() : p.audio_devices[p.active_audio];
}

namespace
{
// The first match wins, so of two devices with the same name only the first can be selected. On
// failure active keeps its value.
bool capture_select(const wchar_t *name, const std::vector<std::wstring> &list, size_t &active)
{
    if (name == nullptr || *name == 0)
        return false;
    for (size_t i = 0; i < list.size(); ++i)
        if (capture_equal_nocase(list[i], name))
        {
            active = i;
            return true;
        }
    return false;
}
} // namespace

bool CORVADXShowCapture::set_active_video_device(const wchar_t *name)
{
    impl &p = *m_impl;
    const size_t before = p.active_video;
    if (!capture_select(name, p.video_devices, p.active_video))
        return false;
    // Choosing the active camera again changes nothing and leaves a recording running; another
    // camera ends it through teardown. True says only that the name was found. If the camera has
    // no formats or does not open, the mode stays mode_none.
    if (before != p.active_video)
    {
        p.teardown();
        p.setup_inputs();
        p.enumerate_video_formats();
        if (!p.video_formats.empty())
            p.start_reader();
    }
    return true;
}

bool CORVADXShowCapture::set_active_audio_device(const wchar_t *name)
{
    impl &p = *m_impl;
    const size_t before = p.active_audio;
    if (!capture_select(name, p.audio_devices, p.active_audio))
        return false;
    if (before != p.active_audio)
    {
        // Teardown stops the camera too, so the whole preview is started again, and only when the
        // new input has formats. The error line comes after teardown because teardown clears the
        // text.
        p.teardown();
        if (!capture_devices::sound_input_opens(p.audio_paths[p.active_audio]))
            p.add_error(kLineAudioDevice, AVERROR(ENODEV), kTextAudioDevice);
        p.enumerate_audio_formats();
        if (!p.audio_formats.empty())
            p.start_reader();
    }
    return true;
}

const std::vector<CORVADXShowCapture::media_format_info> &CORVADXShowCapture::video_formats() const
{
    return m_impl->video_formats;
}

const std::vector<CORVADXShowCapture::media_format_info> &CORVADXShowCapture::audio_formats() const
{
    return m_impl->audio_formats;
}

std::wstring CORVADXShowCapture::active_video_format() const
{
    const media_format_info &f = m_impl->current_video;
    return video_format_key(f.bits, f.width, f.height, f.frame_time);
}

std::wstring CORVADXShowCapture::active_audio_format() const
{
    const media_format_info &f = m_impl->current_audio;
    return audio_format_key(f.format_tag, f.channels, f.samples_per_second, f.bytes_per_second);
}

bool CORVADXShowCapture::set_active_video_format(const wchar_t *key)
{
    impl &p = *m_impl;
    for (const auto &f : p.video_formats)
        if (key != nullptr && f.key == key)
        {
            const media_format_info chosen = f;
            // The reader has to be gone before current_video changes, since it reads the frame
            // time for each recorded picture. This also ends a recording. False means either an
            // unknown key or a camera that did not open; in the second case the chosen format
            // remains current.
            p.teardown();
            p.current_video = chosen;
            return p.start_reader();
        }
    return false;
}

bool CORVADXShowCapture::set_active_audio_format(const wchar_t *key)
{
    impl &p = *m_impl;
    for (const auto &f : p.audio_formats)
        if (key != nullptr && f.key == key)
        {
            const media_format_info chosen = f;
            // start_sound leaves running sound alone, so without this stop the new format would
            // not be used.
            p.teardown();
            p.current_audio = chosen;
            return p.start_reader();
        }
    return false;
}

bool CORVADXShowCapture::set_capture_preview_window(platform::HWND window, const platform::RECT &rect)
{
    impl &p = *m_impl;
    if (p.mode == mode_none)
        return false;
    // The reader stops while the picture moves to the new window.
    p.halt_reader();
    // The old window has to go first, because make_preview keeps an existing one and would ignore
    // the new rectangle. The sound plays on through the change.
    p.drop_preview();
    p.window = window;
    p.rect = rect;
    return p.start_reader();
}

bool CORVADXShowCapture::set_preview_window_pos(const platform::RECT &rect)
{
    // Stored even when there is no preview yet; the next one is created at this rectangle.
    m_impl->rect = rect;
    m_impl->move_preview();
    return true;
}

bool CORVADXShowCapture::set_preview_window_size(const platform::SIZE &size)
{
    platform::RECT &r = m_impl->rect;
    // The top left corner stays: with left at 10 and a width of 320, right becomes 330.
    r.right = r.left + size.cx;
    r.bottom = r.top + size.cy;
    m_impl->move_preview();
    return true;
}

bool CORVADXShowCapture::repaint_preview_window(platform::HWND window, platform::ui::HDC)
{
    impl &p = *m_impl;
    // Only the window that holds the preview is answered. The picture is a window of its own, so
    // the device context is not needed; it is repainted at once without erasing the background.
    if (!p.preview || p.preview->m_hWnd == nullptr || window == nullptr || window != p.window)
        return false;
    p.preview->Invalidate(false);
    p.preview->UpdateWindow();
    return true;
}

CORVADXShowCapture::capture_mode CORVADXShowCapture::mode() const
{
    return m_impl->mode;
}

bool CORVADXShowCapture::begin_capture(const wchar_t *path)
{
    impl &p = *m_impl;
    // The recording takes the sound the preview plays: without it there is nothing to record.
    if (p.mode != mode_preview || path == nullptr || !p.sound.running())
        return false;
    const int index = std::clamp(p.size_scale, 0, 89);
    const capture_size &size = kCaptureSizes[index % 9];
    const capture_rate &rate = kCaptureRates[index / 9];
    try
    {
        // The size travels in one number, width in the low 16 bits and height above: 1280x720 is
        // 1280 + 720 * 65536 = 47187200. The session is set up completely before it is put in
        // p.recording, so the reader does not meet a half-made one and waits only for the move. If
        // anything throws, the preview carries on unchanged.
        auto session = std::make_unique<CORVAMFEncodeSession>(CORVAMFEncodeSession::SubtypeWMV2,
                                                              rate.rate == 0 ? 2 : rate.rate,
                                                              size.width + size.height * 65536, -1);
        session->SetAudioInput(p.current_audio.samples_per_second, p.current_audio.channels);
        session->InitializeSinkWriter(path, 30, 1);
        std::lock_guard<std::mutex> hold(p.lock);
        p.recording = std::move(session);
    }
    catch (const CORVAMovieError &)
    {
        return false;
    }
    // Set after the lock is released, as the sink takes the same lock. It refers to the impl, so
    // teardown and end_capture remove it. It can find no recording when the reader has dropped it
    // after a failed write.
    p.sound.set_sink(
        [&p](const int16_t *samples, int frames)
        {
            std::lock_guard<std::mutex> hold(p.lock);
            if (!p.recording)
                return;
            try
            {
                p.recording->WriteAudio(samples, frames);
            }
            catch (const CORVAMovieError &)
            {
                p.recording.reset();
            }
        });
    p.mode = mode_capture;
    return true;
}

bool CORVADXShowCapture::end_capture()
{
    impl &p = *m_impl;
    if (p.mode != mode_capture)
        return false;
    // The sound is cut off first, then the session is taken out under the lock, so the reader sees
    // null and simply continues the preview. Finalize then runs outside the lock and does not hold
    // up pictures. The mode returns to mode_preview whether or not the file could be finished.
    p.sound.set_sink({});
    std::unique_ptr<CORVAMFEncodeSession> session;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        session = std::move(p.recording);
    }
    bool ok = session != nullptr;
    try
    {
        if (session)
            session->Finalize();
    }
    catch (const CORVAMovieError &)
    {
        ok = false;
    }
    p.mode = mode_preview;
    return ok;
}

int CORVADXShowCapture::size_scale() const
{
    return m_impl->size_scale;
}

void CORVADXShowCapture::set_size_scale(int index)
{
    // Anything out of range, negative values included, becomes 89, the smallest size at the lowest
    // rate.
    m_impl->size_scale = index >= 0 && index < 90 ? index : 89;
}

std::wstring CORVADXShowCapture::get_size_scale_name(int index)
{
    if (index < 0 || index >= 90)
        return std::wstring();
    // Index 11, for example, is row 2 of the sizes and row 1 of the rates: "1280x720 (16:9)
    // 5Mbps".
    const capture_size &size = kCaptureSizes[index % 9];
    CStringW name;
    name.Format(L"%dx%d %s %s", size.width, size.height, size.mark, kCaptureRates[index / 9].text);
    return name.GetString();
}

bool CORVADXShowCapture::get_still_image(image_buffer &image)
{
    impl &p = *m_impl;
    std::lock_guard<std::mutex> hold(p.lock);
    // Empty until the first picture has been decoded. The last picture outlives teardown, so a
    // still can be had after the preview has stopped.
    if (p.picture.empty())
        return false;
    const int w = p.picture_width, h = p.picture_height;
    if (!image.create24(size2i{w, h}))
        return false;
    for (int y = 0; y < h; ++y)
    {
        // The rows are turned over: with a height of 480, row 0 of the image is read from row 479.
        // The source is packed at four bytes a pixel, while the image has its own row length, so
        // the two offsets are computed separately.
        const uint8_t *from = p.picture.data() + static_cast<size_t>(h - 1 - y) * w * 4;
        uint8_t *to = image.pixels() + static_cast<size_t>(y) * image.scanline_bytes();
        // Copies blue, green and red and leaves out the fourth byte.
        for (int x = 0; x < w; ++x)
            std::memcpy(to + 3 * x, from + 4 * x, 3);
    }
    return true;
}

bool CORVADXShowCapture::installed_resize_filter() const
{
    return m_impl->resize_flag;
}

std::wstring CORVADXShowCapture::error_reason() const
{
    return m_impl->error;
}

// The preview's sound on the output: silent when muted, else at full volume. False while no
// sound plays; a preview built again starts at full volume.
bool CORVADXShowCapture::set_mute(bool mute)
{
    impl &p = *m_impl;
    if (!p.sound.playing())
        return false;
    p.sound.set_muted(mute);
    return true;
}

// The camera's video inputs (VIDIOC_ENUMINPUT) take the place of a crossbar's input pins.
int CORVADXShowCapture::get_crossbar_input_count() const
{
    return static_cast<int>(m_impl->inputs.size());
}

std::wstring CORVADXShowCapture::get_crossbar_input_name(int index) const
{
    const impl &p = *m_impl;
    return index >= 0 && static_cast<size_t>(index) < p.inputs.size() ? p.inputs[static_cast<size_t>(index)].name
                                                                        : std::wstring();
}

int CORVADXShowCapture::active_crossbar_input() const
{
    // The last choice, or 0 before any; it is not checked against the inputs, so compare it with
    // the count before using it.
    return static_cast<int>(m_impl->active_input);
}

bool CORVADXShowCapture::set_active_crossbar_input(const wchar_t *name)
{
    impl &p = *m_impl;
    if (name == nullptr)
        return false;
    for (size_t i = 0; i < p.inputs.size(); ++i)
        if (p.inputs[i].name == name)
        {
            p.active_input = i;
            p.route_input();
            return true;
        }
    return false;
}

std::wstring CORVADXShowCapture::video_format_name(int bits, int width, int height, int64_t frameTime)
{
    const wchar_t *depth = bits == 16 ? L"8 bit 4:2:2 YUV" : bits == 20 ? L"10 bit 4:2:2 YUV" : bits == 30 ? L"10 bit 4:4:4 RGB" : L"";
    CStringW name;
    // The height decides the family of names, and the width appears only in the last, general
    // form. A frame time of 417083 is about 23.98 pictures a second, which at this height is named
    // as pulldown removal.
    if (height == 486)
        name.Format(frameTime == 417083 ? L"NTSC - %s (3:2 pulldown removal)" : L"NTSC - %s", depth);
    else if (height == 576)
        name.Format(L"PAL - %s", depth);
    else if ((height == 720 || height == 1080 || height == 1556) && frameTime > 0)
    {
        const float r = 10000000.0f / static_cast<float>(frameTime);
        // Decimals are shown only when the rate is not nearly whole: 400000 gives 25 and no
        // decimals, 333667 gives 29.97. The tolerance of 0.01 absorbs frame times such as 333333,
        // which comes out slightly above 30.
        const bool decimals = r - static_cast<float>(static_cast<int>(r)) > 0.01f;
        if (height == 720)
            name.Format(decimals ? L"HD 720p %.2f - %s" : L"HD 720p %.0f - %s", static_cast<double>(r), depth);
        else if (height == 1556)
            name.Format(decimals ? L"2K 1556p %.2f - %s" : L"2K 1556p %.0f - %s", static_cast<double>(r), depth);
        else if (r < 25 || r >= 50)
            name.Format(decimals ? L"HD 1080p %.2f - %s" : L"HD 1080p %.0f - %s", static_cast<double>(r), depth);
        else
            name.Format(decimals ? L"HD 1080i %.2f - %s" : L"HD 1080i %.0f - %s", static_cast<double>(2 * r), depth);
    }
    else
        name.Format(L"W:%dp x H:%dp %dbit", width, height, bits);
    return name.GetString();
}

std::wstring CORVADXShowCapture::video_format_key(int bits, int width, int height, int64_t frameTime)
{
    CStringW key;
    // The default format gives "16:720:486:333667", made of the same four values that
    // enumerate_video_formats compares.
    key.Format(L"%d:%d:%d:%I64d", bits, width, height, frameTime);
    return key.GetString();
}

std::wstring CORVADXShowCapture::audio_format_name(int channels, int samplesPerSecond, int bits)
{
    CStringW name;
    // The rate is shown in kHz with one decimal: 2 channels at 44100 and 16 bits read "2 channels,
    // 44.1kHz, 16-bit".
    name.Format(channels == 1 ? L"%d channel, %2.1fkHz, %d-bit" : L"%d channels, %2.1fkHz, %d-bit", channels,
                samplesPerSecond / 1000.0, bits);
    return name.GetString();
}

std::wstring CORVADXShowCapture::audio_format_key(int formatTag, int channels, int samplesPerSecond, int bytesPerSecond)
{
    CStringW key;
    key.Format(L"%d:%d:%d:%d", formatTag, channels, samplesPerSecond, bytesPerSecond);
    return key.GetString();
}
} // namespace ORVA

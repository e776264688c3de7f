// V4L2 cameras through the capture's I/O layer and ALSA inputs through alsa-lib.
#include "capture_devices.h"

#include <platform/os_path.h>

#include <alsa/asoundlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace ORVA::capture_devices
{
namespace
{
// Lists V4L2 cameras and ALSA inputs with what they can deliver, and runs the thread that reads a
// chosen sound input. The camera functions go through current_video_io() with short-lived
// camera_file objects, so a layer installed by set_video_io receives their requests, while the
// sound functions call alsa-lib directly. sound_monitor::start opens the devices and launches
// read_loop, which passes blocks to the sink and the output. stop joins that thread before it
// closes the devices, and the sink is shared under m_sink_lock.
class system_video_io final : public video_io
{
public:
    std::vector<std::string> device_paths() override
    {
        // An unreadable /dev gives an empty list. readdir promises no order, hence the sort below;
        // it compares text, so /dev/video10 comes before /dev/video2.
        std::vector<std::string> paths;
        if (DIR *dir = ::opendir("/dev"))
        {
            while (const dirent *entry = ::readdir(dir))
                if (std::strncmp(entry->d_name, "video", 5) == 0)
                    paths.push_back(std::string("/dev/") + entry->d_name);
            ::closedir(dir);
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    // O_NOFOLLOW refuses a path whose last part is a symbolic link, so callers must pass the
    // device node itself. O_CLOEXEC keeps the descriptor out of programs started later.
    int open(const char *path) override { return ::open(path, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC); }
    int ioctl(int fd, unsigned long request, void *arg) override
    {
        // A signal can interrupt a request before it is done; such a call is repeated, so callers
        // see just real failures, with errno still set.
        int r;
        do
            r = ::ioctl(fd, request, arg);
        while (r < 0 && errno == EINTR);
        return r;
    }
    void close(int fd) override { ::close(fd); }
};

system_video_io &system_io()
{
    // Built on first use, so it is there even for a caller that runs during static initialisation.
    static system_video_io io;
    return io;
}

// Null stands for the system's layer. The pointer is borrowed: whoever installs a layer keeps it
// alive while it is in use.
std::atomic<video_io *> g_capture_video_io{nullptr};

// A device file opened through the layer, closed at the end of the scope.
class camera_file
{
public:
    explicit camera_file(const std::string &path) : m_io(current_video_io()), m_fd(m_io.open(path.c_str())) {}
    ~camera_file()
    {
        if (m_fd >= 0)
            m_io.close(m_fd);
    }
    camera_file(const camera_file &) = delete;
    camera_file &operator=(const camera_file &) = delete;
    explicit operator bool() const { return m_fd >= 0; }
    // Counts exactly 0 as success, so a request that reports something through a positive result
    // would read as failed here.
    bool request(unsigned long what, void *arg) { return m_io.ioctl(m_fd, what, arg) == 0; }

private:
    // Taken once, so open, requests and close reach the same layer even if another is installed
    // meanwhile. It must stay declared before m_fd, whose initialiser uses it.
    video_io &m_io;
    int m_fd;
};

// A fixed-size text field of a V4L2 record, which need not end in a zero.
std::wstring camera_text(const unsigned char *text, size_t size)
{
    // strnlen stops at the field's size when there is no zero, and the temporary string adds the
    // zero that c_str() promises.
    const char *chars = reinterpret_cast<const char *>(text);
    return platform::from_os_name(std::string(chars, strnlen(chars, size)).c_str());
}

// Bits per pixel for the format list. Formats not named here, YUYV and compressed MJPEG among
// them, are reported as 16.
int camera_bits(uint32_t pixel_format)
{
    switch (pixel_format)
    {
    case V4L2_PIX_FMT_RGB24:
    case V4L2_PIX_FMT_BGR24:
        return 24;
    case V4L2_PIX_FMT_RGB32:
    case V4L2_PIX_FMT_BGR32:
        return 32;
    default:
        return 16;
    }
}

struct sound_sample_kind
{
    snd_pcm_format_t format;
    int bits;
};
// The order of these three tables is the order of the resulting list: 48000 Hz stereo 16 bits
// first, 8000 Hz mono 8 bits last.
constexpr int kSoundRates[] = {48000, 44100, 32000, 22050, 16000, 11025, 8000};
constexpr int kSoundChannels[] = {2, 1};
constexpr sound_sample_kind kSoundKinds[] = {{SND_PCM_FORMAT_S16_LE, 16}, {SND_PCM_FORMAT_U8, 8}};

// Expects 8 or 16, which start checks beforehand; other values would come out as 16-bit
// little-endian.
snd_pcm_format_t sound_format_of(int bits)
{
    return bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
}

void sound_ignore_error(const char *, int, const char *, int, const char *, ...) {}

// alsa-lib reports what it cannot open on stderr; the capture reports it in its error reason.
void sound_quiet_errors()
{
    // The static's initialiser runs once, however many threads arrive here. The handler applies to
    // alsa-lib in the whole process.
    static const bool quiet = [] {
        snd_lib_error_set_handler(sound_ignore_error);
        return true;
    }();
    (void)quiet;
}
} // namespace

video_io &current_video_io()
{
    video_io *io = g_capture_video_io.load(std::memory_order_acquire);
    return io != nullptr ? *io : system_io();
}

video_io *set_video_io(video_io *io)
{
    // The result is null when the system's layer was in use, so handing it back to this function
    // restores the earlier state in either case.
    return g_capture_video_io.exchange(io, std::memory_order_acq_rel);
}

std::vector<camera> list_cameras()
{
    std::vector<camera> cameras;
    for (const std::string &path : current_video_io().device_paths())
    {
        camera_file file(path);
        v4l2_capability caps{};
        // A node that cannot be opened or does not answer is passed over, so one busy or forbidden
        // device does not end the listing.
        if (!file || !file.request(VIDIOC_QUERYCAP, &caps))
            continue;
        // capabilities describes the whole device, device_caps just this node. The flag tells
        // whether the driver fills in device_caps; without it the wider field is all there is.
        const uint32_t offered = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
        // Metadata and output nodes of the same camera are no cameras.
        if ((offered & V4L2_CAP_VIDEO_CAPTURE) == 0)
            continue;
        cameras.push_back({path, camera_text(caps.card, sizeof caps.card)});
    }
    return cameras;
}

std::vector<video_input> list_video_inputs(const std::string &path)
{
    std::vector<video_input> inputs;
    camera_file file(path);
    if (!file)
        return inputs;
    v4l2_input input{};
    // Numbers run from 0 until the driver refuses one, which is how V4L2 marks the end of a list.
    // A skipped entry still uses up its number, so the stored index remains valid for
    // VIDIOC_S_INPUT.
    for (input.index = 0; file.request(VIDIOC_ENUMINPUT, &input); ++input.index)
        // Touch sensors share the list; they carry no picture.
        if (input.type == V4L2_INPUT_TYPE_TUNER || input.type == V4L2_INPUT_TYPE_CAMERA)
            inputs.push_back({static_cast<int>(input.index), camera_text(input.name, sizeof input.name)});
    return inputs;
}

bool select_video_input(const std::string &path, int index)
{
    camera_file file(path);
    // VIDIOC_S_INPUT takes a pointer to an int, so the local copy of the parameter serves. A file
    // that did not open gives false without a request.
    return file && file.request(VIDIOC_S_INPUT, &index);
}

std::vector<CORVADXShowCapture::media_format_info> list_video_formats(const std::string &path)
{
    std::vector<CORVADXShowCapture::media_format_info> formats;
    camera_file file(path);
    if (!file)
        return formats;
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Three nested enumerations: pixel formats, the sizes of each format, the intervals of each
    // size. Every level ends at the first refused index, and the innermost adds one entry per
    // combination.
    for (desc.index = 0; file.request(VIDIOC_ENUM_FMT, &desc); ++desc.index)
    {
        const int bits = camera_bits(desc.pixelformat);
        v4l2_frmsizeenum size{};
        size.pixel_format = desc.pixelformat;
        // A driver that describes sizes as a range instead of a list ends this loop at once, so
        // that pixel format adds no entries.
        for (size.index = 0; file.request(VIDIOC_ENUM_FRAMESIZES, &size) && size.type == V4L2_FRMSIZE_TYPE_DISCRETE;
             ++size.index)
        {
            v4l2_frmivalenum interval{};
            interval.pixel_format = desc.pixelformat;
            interval.width = size.discrete.width;
            interval.height = size.discrete.height;
            // The denominator test guards the division below. An interval given as a range ends
            // the loop, as with sizes.
            for (interval.index = 0; file.request(VIDIOC_ENUM_FRAMEINTERVALS, &interval) &&
                                     interval.type == V4L2_FRMIVAL_TYPE_DISCRETE && interval.discrete.denominator != 0;
                 ++interval.index)
            {
                CORVADXShowCapture::media_format_info f;
                f.bits = bits;
                f.width = static_cast<int>(size.discrete.width);
                f.height = static_cast<int>(size.discrete.height);
                // Frame time in units of 100 ns, rounded down: 1/30 s gives 333333 and 1001/30000
                // s gives 333666. The 64-bit factor matters, as 10000000 * 1001 no longer fits 32
                // bits.
                f.frame_time = int64_t{10000000} * interval.discrete.numerator / interval.discrete.denominator;
                f.name = CORVADXShowCapture::video_format_name(f.bits, f.width, f.height, f.frame_time);
                f.key = CORVADXShowCapture::video_format_key(f.bits, f.width, f.height, f.frame_time);
                formats.push_back(f);
            }
        }
    }
    return formats;
}

std::vector<sound_input> list_sound_inputs()
{
    std::vector<sound_input> inputs;
    sound_quiet_errors();
    void **hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr)
        return inputs;
    for (void **hint = hints; *hint != nullptr; ++hint)
    {
        // These strings are allocated for the caller, hence the free calls at the end of the pass;
        // free accepts the null of an absent hint.
        char *name = snd_device_name_get_hint(*hint, "NAME");
        char *description = snd_device_name_get_hint(*hint, "DESC");
        char *direction = snd_device_name_get_hint(*hint, "IOID");
        // ALSA's null device makes silence out of nothing: no input to choose, though listed first.
        if (name != nullptr && std::strcmp(name, "null") != 0 &&
            (direction == nullptr || std::strcmp(direction, "Input") == 0))
        {
            // A missing IOID means the device works in both directions, so it counts as an input.
            // Without a description the ALSA name is shown.
            std::string text = description != nullptr ? description : name;
            // "Card\nFront" becomes "Card, Front". Searching on from the same position is enough,
            // because the inserted text holds no line break.
            for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
                text.replace(at, 1, ", ");
            inputs.push_back({name, platform::from_os_name(text.c_str())});
        }
        std::free(name);
        std::free(description);
        std::free(direction);
    }
    snd_device_name_free_hint(hints);
    return inputs;
}

bool sound_input_opens(const std::string &device)
{
    sound_quiet_errors();
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_close(pcm);
    return true;
}

std::vector<CORVADXShowCapture::media_format_info> list_sound_formats(const std::string &device)
{
    std::vector<CORVADXShowCapture::media_format_info> formats;
    sound_quiet_errors();
    snd_pcm_t *pcm = nullptr;
    // Without blocking: a device another program holds is refused at once.
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return formats;
    // any holds everything the device can do. Setting a parameter narrows the set, so each
    // combination is tried on a fresh copy in trial.
    snd_pcm_hw_params_t *any = nullptr, *trial = nullptr;
    if (snd_pcm_hw_params_malloc(&any) == 0 && snd_pcm_hw_params_malloc(&trial) == 0 &&
        snd_pcm_hw_params_any(pcm, any) >= 0)
        for (int rate : kSoundRates)
            for (int channels : kSoundChannels)
                for (const sound_sample_kind &kind : kSoundKinds)
                {
                    snd_pcm_hw_params_copy(trial, any);
                    if (snd_pcm_hw_params_set_access(pcm, trial, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
                        snd_pcm_hw_params_set_format(pcm, trial, kind.format) < 0 ||
                        snd_pcm_hw_params_set_channels(pcm, trial, static_cast<unsigned>(channels)) < 0 ||
                        snd_pcm_hw_params_test_rate(pcm, trial, static_cast<unsigned>(rate), 0) < 0)
                        continue;
                    CORVADXShowCapture::media_format_info f;
                    f.format_tag = 1;
                    f.channels = channels;
                    f.samples_per_second = rate;
                    f.bits = kind.bits;
                    // Bytes per second, for example 48000 * 2 * 16 / 8 = 192000.
                    f.bytes_per_second = rate * channels * kind.bits / 8;
                    f.name = CORVADXShowCapture::audio_format_name(channels, rate, kind.bits);
                    f.key = CORVADXShowCapture::audio_format_key(1, channels, rate, f.bytes_per_second);
                    formats.push_back(f);
                }
    snd_pcm_hw_params_free(trial);
    snd_pcm_hw_params_free(any);
    snd_pcm_close(pcm);
    return formats;
}

// ---- the sound reader ----

bool sound_monitor::start(const std::string &input, const CORVADXShowCapture::media_format_info &format,
                          const std::string &output)
{
    // Ends an earlier run first: assigning to a std::thread that is still joinable would terminate
    // the program, and the old handles would be lost.
    stop();
    sound_quiet_errors();
    const int channels = format.channels, rate = format.samples_per_second, bits = format.bits;
    // read_loop converts just 8-bit and 16-bit samples and divides by the rate, so other formats
    // are refused before a device is opened.
    if (channels < 1 || channels > 2 || rate <= 0 || (bits != 8 && bits != 16))
        return false;
    const snd_pcm_format_t sample = sound_format_of(bits);
    snd_pcm_t *in = nullptr;
    // Exact rate and format: what the format list offered, not a resampled stand-in.
    if (snd_pcm_open(&in, input.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return false;
    // The 0 forbids resampling and 200000 is the latency in microseconds. The output below allows
    // resampling, since it is merely listened to.
    if (snd_pcm_set_params(in, sample, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(channels),
                           static_cast<unsigned>(rate), 0, 200000) < 0 ||
        snd_pcm_start(in) < 0)
    {
        snd_pcm_close(in);
        return false;
    }
    snd_pcm_t *out = nullptr;
    if (snd_pcm_open(&out, output.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) >= 0 &&
        snd_pcm_set_params(out, sample, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(channels),
                           static_cast<unsigned>(rate), 1, 100000) < 0)
    {
        snd_pcm_close(out);
        out = nullptr;
    }
    // The handles and the flag must be set before the thread exists, because read_loop reads them
    // as soon as it runs.
    m_input = in;
    m_output = out;
    m_stop = false;
    m_thread = std::thread([this, channels, rate, bits] { read_loop(channels, rate, bits); });
    return true;
}

void sound_monitor::stop()
{
    // Flag, join, close, in this order: closing first would take the handles from under read_loop.
    // Nothing happens when no run was started. The sink must not call this, as the thread would
    // then wait for itself.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_input != nullptr)
        snd_pcm_close(static_cast<snd_pcm_t *>(m_input));
    if (m_output != nullptr)
        snd_pcm_close(static_cast<snd_pcm_t *>(m_output));
    m_input = m_output = nullptr;
    m_stop = false;
}

void sound_monitor::set_sink(sink to)
{
    // Waits for a sink call in progress, so once this returns the former sink is no longer called.
    // The sink itself must not call it, since the mutex is not recursive.
    std::lock_guard<std::mutex> hold(m_sink_lock);
    m_sink = std::move(to);
}

void sound_monitor::read_loop(int channels, int rate, int bits)
{
    auto *in = static_cast<snd_pcm_t *>(m_input);
    auto *out = static_cast<snd_pcm_t *>(m_output);
    // At 48000 Hz, stereo, 16 bits, a frame is 4 bytes, a block 960 frames and raw 3840 bytes.
    // Unsigned 8-bit sound rests at 0x80, so silence cannot be zeros there.
    const int bytes_per_frame = channels * bits / 8;
    const snd_pcm_uframes_t block = static_cast<snd_pcm_uframes_t>(std::max(rate / 50, 1)); // 20 ms
    std::vector<uint8_t> raw(block * bytes_per_frame), silence(raw.size(), bits == 8 ? 0x80 : 0);
    std::vector<int16_t> samples(block * channels);
    const auto began = std::chrono::steady_clock::now();
    uint64_t frames_read = 0;
    // An overrun or a suspend: start again; anything else ends the reading.
    auto recovered = [in](int error) { return snd_pcm_recover(in, error, 1) >= 0 && snd_pcm_start(in) >= 0; };
    while (!m_stop)
    {
        // The 100 ms limit lets the loop look at m_stop even when the input delivers nothing. A
        // timeout returns 0 and the read then yields -EAGAIN.
        if (const int waited = snd_pcm_wait(in, 100); waited < 0)
        {
            if (!recovered(waited))
                break;
            continue;
        }
        const snd_pcm_sframes_t got = snd_pcm_readi(in, raw.data(), block);
        if (got == -EAGAIN || got == 0)
            continue;
        if (got < 0)
        {
            if (!recovered(static_cast<int>(got)))
                break;
            continue;
        }
        // got counts frames, the conversion counts single samples. An 8-bit 0, 128 and 255 become
        // -32768, 0 and 32512; 16-bit bytes 0x34 0x12 become 0x1234.
        const size_t count = static_cast<size_t>(got) * channels;
        for (size_t i = 0; i < count; ++i)
            samples[i] = bits == 8 ? static_cast<int16_t>((raw[i] - 128) * 256)
                                   : static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
        {
            std::lock_guard<std::mutex> hold(m_sink_lock);
            if (m_sink)
                m_sink(samples.data(), static_cast<int>(got));
        }
        if (out != nullptr)
        {
            // Muting writes silence instead of skipping the write, so the output stays supplied
            // and sound returns without a restart.
            const uint8_t *played = m_muted ? silence.data() : raw.data();
            snd_pcm_sframes_t wrote = snd_pcm_writei(out, played, static_cast<snd_pcm_uframes_t>(got));
            // An underrun: once more after recovering; a full output drops the block.
            if (wrote < 0 && wrote != -EAGAIN && snd_pcm_recover(out, static_cast<int>(wrote), 1) >= 0)
                snd_pcm_writei(out, played, static_cast<snd_pcm_uframes_t>(got));
        }
        frames_read += static_cast<uint64_t>(got);
        // When the frames read so far should have ended: 960 frames at 48000 Hz are due 20000
        // microseconds after the start. Counting from the start keeps rounding from adding up. An
        // input that is already late is not delayed.
        const auto due = began + std::chrono::microseconds(frames_read * 1000000 / static_cast<uint64_t>(rate));
        if (due > std::chrono::steady_clock::now())
            std::this_thread::sleep_until(due);
    }
}
} // namespace ORVA::capture_devices

// The devices under the video capture: V4L2 cameras (their card names, video inputs and capture
// formats) reached through a small I/O layer that a test may replace, and ALSA inputs through
// alsa-lib (their formats, and a reader that plays the input on an output device and hands it to
// a recording).
#pragma once

#include <orva/ui/video_capture.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ORVA::capture_devices
{
// How the capture reaches V4L2 cameras: their device files and requests. The system's by default.
class video_io
{
public:
    virtual ~video_io() = default;
    // The device files that may be cameras (/dev/video*), sorted.
    virtual std::vector<std::string> device_paths() = 0;
    // A descriptor, or -1 with errno set.
    virtual int open(const char *path) = 0;
    // 0, or -1 with errno set, as ioctl.
    virtual int ioctl(int fd, unsigned long request, void *arg) = 0;
    virtual void close(int fd) = 0;
};

video_io &current_video_io();
// Installs io (null: the system's again); the one installed before.
video_io *set_video_io(video_io *io);

struct camera
{
    std::string path;
    std::wstring name; // the card name
};
// The devices that capture video, by their card names.
std::vector<camera> list_cameras();

// One video input of a camera (a tuner, a composite or S-Video socket, a sensor): its number for
// VIDIOC_S_INPUT and its name.
struct video_input
{
    int index = 0;
    std::wstring name;
};
std::vector<video_input> list_video_inputs(const std::string &path);
bool select_video_input(const std::string &path, int index);

// Every pixel format, discrete size and interval the camera offers.
std::vector<CORVADXShowCapture::media_format_info> list_video_formats(const std::string &path);

struct sound_input
{
    std::string device; // the ALSA name to open
    std::wstring name;  // its description, on one line
};
// The ALSA devices that capture (their hints: all but output-only ones and the null device).
std::vector<sound_input> list_sound_inputs();

// The formats an ALSA input accepts out of the usual ones (48000 down to 8000 Hz, two channels then
// one, 16 then 8 bits), PCM (format tag 1); empty when the input cannot be opened.
std::vector<CORVADXShowCapture::media_format_info> list_sound_formats(const std::string &device);
// Whether the ALSA input opens for capture.
bool sound_input_opens(const std::string &device);

// Reads an ALSA input in one format on a thread of its own, plays it on an output device unless
// muted (the preview's sound) and hands every block, as 16-bit samples, to the sink (a recording).
// An input that delivers faster than its rate (ALSA's null device) is held to its rate.
class sound_monitor
{
public:
    using sink = std::function<void(const int16_t *samples, int frames)>;

    sound_monitor() = default;
    ~sound_monitor() { stop(); }
    sound_monitor(const sound_monitor &) = delete;
    sound_monitor &operator=(const sound_monitor &) = delete;

    // Opens the input in the format and the output at the same format; false when the input
    // cannot be read so. An output that cannot be opened leaves the input read with no sound
    // (playing() false).
    bool start(const std::string &input, const CORVADXShowCapture::media_format_info &format,
               const std::string &output);
    void stop();
    bool running() const { return m_thread.joinable(); }
    bool playing() const { return m_output != nullptr; }
    // Silence on the output, the input still read.
    void set_muted(bool muted) { m_muted = muted; }
    bool muted() const { return m_muted; }
    void set_sink(sink to);

private:
    void read_loop(int channels, int rate, int bits);

    void *m_input = nullptr;  // snd_pcm_t
    void *m_output = nullptr; // snd_pcm_t
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_muted{false};
    std::mutex m_sink_lock;
    sink m_sink;
};
} // namespace ORVA::capture_devices

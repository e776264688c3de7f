// Preview and recording of a video capture device with FFmpeg's libavdevice: V4L2 cameras (named
// by their card names) and ALSA inputs (their ALSA names), their capture formats with readable
// names, the size and rate choices of a recording, still images of the live picture, and the
// recording into an ASF/WMV2 file. Failures are collected as text lines in an error reason the
// caller can show. User-interface thread only; the preview and the recording read the device on a
// thread of their own.
#pragma once

#include <orva/image_buffer.h>
#include <orva/pathname.h>

#include <platform/gdi_records.h>
#include <platform/ui/dc.h>
#include <platform/win32_codes.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ORVA
{
class CORVADXShowCapture
{
public:
    enum capture_mode : int
    {
        mode_none = 0,
        mode_preview = 1,
        mode_capture = 2,
    };

    // One capture format of a device: its name for a person and its key.
    struct media_format_info
    {
        std::wstring name;
        std::wstring key;
        int bits = 0;
        int width = 0;
        int height = 0;
        int64_t frame_time = 0; // 100-ns units
        int format_tag = 0;
        int channels = 0;
        int samples_per_second = 0;
        int bytes_per_second = 0;
    };

    static constexpr size_t npos = static_cast<size_t>(-1);

    CORVADXShowCapture();
    ~CORVADXShowCapture();
    CORVADXShowCapture(const CORVADXShowCapture &) = delete;
    CORVADXShowCapture &operator=(const CORVADXShowCapture &) = delete;

    bool initialize(platform::HWND window, const platform::RECT &rect, bool startPreview);
    const std::vector<std::wstring> &input_video_devices() const;
    const std::vector<std::wstring> &input_audio_devices() const;
    std::wstring active_video_device() const;
    std::wstring active_audio_device() const;
    size_t active_video_index() const;
    size_t active_audio_index() const;
    bool set_active_video_device(const wchar_t *name);
    bool set_active_audio_device(const wchar_t *name);
    const std::vector<media_format_info> &video_formats() const;
    const std::vector<media_format_info> &audio_formats() const;
    std::wstring active_video_format() const;
    std::wstring active_audio_format() const;
    bool set_active_video_format(const wchar_t *key);
    bool set_active_audio_format(const wchar_t *key);
    bool set_capture_preview_window(platform::HWND window, const platform::RECT &rect);
    bool set_preview_window_pos(const platform::RECT &rect);
    bool set_preview_window_size(const platform::SIZE &size);
    // Paints the live picture again when the window is the preview's (the picture window draws
    // itself; the context is not needed); false without a preview there.
    bool repaint_preview_window(platform::HWND window, platform::ui::HDC dc);
    capture_mode mode() const;
    bool begin_capture(const wchar_t *path);
    bool end_capture();
    int size_scale() const;
    // Outside 0..89, negative values included: 89.
    void set_size_scale(int index);
    static int get_size_scale_count() { return 90; }
    // Empty beyond the table.
    static std::wstring get_size_scale_name(int index);
    bool get_still_image(image_buffer &image);
    bool installed_resize_filter() const;
    std::wstring error_reason() const;
    bool set_mute(bool mute);
    int get_crossbar_input_count() const;
    std::wstring get_crossbar_input_name(int index) const;
    int active_crossbar_input() const;
    bool set_active_crossbar_input(const wchar_t *name);

    // The readable name and key of a video format (bits per pixel, size, frame time in 100 ns).
    static std::wstring video_format_name(int bits, int width, int height, int64_t frameTime);
    static std::wstring video_format_key(int bits, int width, int height, int64_t frameTime);
    static std::wstring audio_format_name(int channels, int samplesPerSecond, int bits);
    static std::wstring audio_format_key(int formatTag, int channels, int samplesPerSecond, int bytesPerSecond);

    struct impl;

private:
    std::unique_ptr<impl> m_impl;
};
} // namespace ORVA

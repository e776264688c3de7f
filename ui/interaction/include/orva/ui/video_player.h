// A video file played with FFmpeg, either in a child window of a caller's window (the picture
// letter-boxed into a rectangle) or without a window: play, stop, pause, seeking by time or frame,
// the total length, events posted to the owner window as the notify message, and still images of
// the current picture.
//
// States: 0 none, 1 stopped (rendered), 2 paused, 3 running. A decoding thread shows the frames
// while running; everything else is for the owner's user-interface thread.
//
// The file is opened through the "file" protocol alone and only by demuxers of self-contained
// containers, so that no playlist or reference pulls network addresses or other files; pictures
// over 8192 x 8192 are refused before any buffer is made for them.
#pragma once

#include <orva/image_buffer.h>

#include <platform/win32_codes.h>
#include <platform/gdi_records.h>

#include <cstdint>
#include <memory>

namespace ORVA
{
class CORVADXShowSimplePlay
{
public:
    // Graph events as the notify message carries them.
    static constexpr int32_t kEventComplete = 1; // the end of the file was shown
    static constexpr int32_t kEventPaused = 14;  // a pause took effect

    explicit CORVADXShowSimplePlay(unsigned notifyMessage);
    CORVADXShowSimplePlay();
    ~CORVADXShowSimplePlay();
    CORVADXShowSimplePlay(const CORVADXShowSimplePlay &) = delete;
    CORVADXShowSimplePlay &operator=(const CORVADXShowSimplePlay &) = delete;

    bool render_file(platform::HWND owner, const platform::RECT &rect, const wchar_t *path);
    bool render_file(const wchar_t *path);
    bool play();
    bool stop();
    bool pause();
    // seekType 0 positions absolutely, any other value relative to the current position.
    bool seek_time(int64_t milliseconds, int seekType);
    bool seek_frame(int64_t frame, int seekType);
    bool is_supported_time();
    bool is_supported_frame();
    int64_t get_total_time();
    int64_t get_total_frame();
    // Takes every waiting event; 0.
    platform::LRESULT notify_handle(platform::WPARAM wparam, platform::LPARAM lparam);
    bool wait_for_eventcode(int32_t eventCode, int32_t timeoutMs);
    bool wait_for_paused(int32_t timeoutMs) { return wait_for_eventcode(kEventPaused, timeoutMs); }
    bool move_window(int x, int y);
    bool resize_window(int width, int height);
    bool visible_window(bool show);
    bool get_video_size(platform::SIZE &size);
    bool enable_still_image(bool on);
    bool is_enable_still_image() const;
    bool get_still_image(image_buffer &image);

    int state() const;
    // Where the picture is drawn inside the rectangle (client pixels of the video window).
    platform::RECT destination() const;
    // The output time of the current picture, ms; -1 before any.
    int64_t current_picture_time() const;

    struct impl;

private:
    std::unique_ptr<impl> m_impl;
};
} // namespace ORVA

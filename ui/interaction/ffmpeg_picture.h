// A decoded FFmpeg frame as 32-bit BGRX pixels, shared by the video player and the capture.
#pragma once

#include <orva/ui/wnd.h>

#include <platform/gdi_records.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::ui
{
class window_table;
}

struct AVFrame;
struct SwsContext;

namespace ORVA
{
// Pictures larger than this on either side are refused before any buffer is made for them.
inline constexpr int kMaxVideoPictureSide = 8192;

// The frame's pixels as top-down BGRX rows of width x 4 bytes (out holds a little more, since
// swscale may write past the last row); scaler is kept for the next frame. False for an empty
// frame, one over kMaxVideoPictureSide, or one swscale cannot convert.
bool ORVAFrameToBGRX(const AVFrame *frame, SwsContext *&scaler, std::vector<uint8_t> &out);

// A top-down BGRX picture of w x h stretched to W x H, as bottom-up BGRX rows of exactly W x H x 4
// bytes (the encoders' form); scaler is kept for the next picture. False when swscale cannot.
bool ORVAScaleBGRXBottomUp(const uint8_t *pixels, int w, int h, int W, int H, SwsContext *&scaler,
                           std::vector<uint8_t> &out);

// A child window that shows a picture letter-boxed on black: the player's video window and the
// capture's preview. The picture may be set from any thread; the window repaints on its own.
class CORVAPictureWnd : public CWnd
{
public:
    // A visible child (WS_CHILD | WS_CLIPSIBLINGS) of the parent at the rectangle.
    bool CreatePicture(platform::HWND parent, const platform::RECT &rect);
    // Takes the top-down BGRX picture and asks for a repaint; any thread.
    void SetPicture(std::vector<uint8_t> pixels, int width, int height);
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

    // A picture of w x h in an area of W x H: scaled by the smaller ratio, truncated, centred.
    static platform::RECT Fit(int w, int h, int W, int H);

private:
    std::mutex m_lock;
    std::vector<uint8_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    platform::ui::window_table *m_table = nullptr;
};
} // namespace ORVA

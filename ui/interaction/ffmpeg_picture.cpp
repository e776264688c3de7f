// Decoded frames as BGRX pixels.
#include "ffmpeg_picture.h"

#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace ORVA
{
namespace
{
// Posted to the picture window from other threads: a new picture is there.
constexpr unsigned kNewPictureMessage = 0x8065;
} // namespace

bool ORVAFrameToBGRX(const AVFrame *frame, SwsContext *&scaler, std::vector<uint8_t> &out)
{
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxVideoPictureSide ||
        frame->height > kMaxVideoPictureSide)
        return false;
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                  frame->width, frame->height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr);
    if (scaler == nullptr)
        return false;
    // The frame's own matrix and range (BT.709 for what this library writes), not swscale's BT.601.
    if (frame->colorspace != AVCOL_SPC_UNSPECIFIED && frame->colorspace != AVCOL_SPC_RGB)
    {
        const int full = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        sws_setColorspaceDetails(scaler, sws_getCoefficients(frame->colorspace), full,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    out.assign(static_cast<size_t>(frame->width) * (frame->height + 1) * 4 + 64, 0);
    uint8_t *planes[1] = {out.data()};
    const int strides[1] = {frame->width * 4};
    return sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
}

bool ORVAScaleBGRXBottomUp(const uint8_t *pixels, int w, int h, int W, int H, SwsContext *&scaler,
                           std::vector<uint8_t> &out)
{
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0 || w > kMaxVideoPictureSide || h > kMaxVideoPictureSide ||
        W > kMaxVideoPictureSide || H > kMaxVideoPictureSide)
        return false;
    scaler = sws_getCachedContext(scaler, w, h, AV_PIX_FMT_BGR0, W, H, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr,
                                  nullptr, nullptr);
    if (scaler == nullptr)
        return false;
    // Top-down first, with room for what swscale writes past the last row; then the rows turned.
    const size_t row = static_cast<size_t>(W) * 4;
    std::vector<uint8_t> top_down(row * (H + 1) + 64, 0);
    const uint8_t *from[1] = {pixels};
    const int from_strides[1] = {w * 4};
    uint8_t *to[1] = {top_down.data()};
    const int to_strides[1] = {W * 4};
    if (sws_scale(scaler, from, from_strides, 0, h, to, to_strides) <= 0)
        return false;
    out.resize(row * H);
    for (int y = 0; y < H; ++y)
        std::copy_n(top_down.data() + static_cast<size_t>(y) * row, row, out.data() + static_cast<size_t>(H - 1 - y) * row);
    return true;
}

bool CORVAPictureWnd::CreatePicture(platform::HWND parent, const platform::RECT &rect)
{
    m_table = platform::ui::window_table::current();
    // Registered once per module (again for a new window system, as tests make them).
    ORVARegisterWndClass(L"ORVAVideoWindow", nullptr, nullptr, kORVAControlClassStyle);
    return CreateEx(0, L"ORVAVideoWindow", L"", platform::WS_CHILD | platform::WS_CLIPSIBLINGS | platform::WS_VISIBLE,
                    rect, CWnd::FromHandle(parent), 0);
}

void CORVAPictureWnd::SetPicture(std::vector<uint8_t> pixels, int width, int height)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_pixels = std::move(pixels);
        m_width = width;
        m_height = height;
    }
    if (m_table != nullptr && m_hWnd != nullptr)
        m_table->post(m_hWnd, kNewPictureMessage, 0, 0);
}

platform::RECT CORVAPictureWnd::Fit(int w, int h, int W, int H)
{
    if (w <= 0 || h <= 0)
        return platform::RECT{0, 0, 0, 0};
    const double scale = std::min(static_cast<double>(W) / w, static_cast<double>(H) / h);
    const int dw = static_cast<int>(w * scale), dh = static_cast<int>(h * scale);
    const int left = (W - dw) / 2, top = (H - dh) / 2;
    return platform::RECT{left, top, left + dw, top + dh};
}

bool CORVAPictureWnd::OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == kNewPictureMessage)
    {
        Invalidate(false);
        *result = 0;
        return true;
    }
    if (message != platform::WM_PAINT)
        return CWnd::OnWndMsg(message, wparam, lparam, result);
    CPaintDC dc(this);
    platform::RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    dc.FillSolidRect(&client, platform::ui::RGB(0, 0, 0));
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_pixels.empty())
    {
        platform::ui::dib_layout layout;
        layout.width = m_width;
        layout.height = m_height;
        layout.bottom_up = false;
        const platform::RECT d = Fit(m_width, m_height, client.right - client.left, client.bottom - client.top);
        platform::ui::StretchDIBits(dc.GetSafeHdc(), d.left, d.top, d.right - d.left, d.bottom - d.top, 0, 0, m_width,
                                    m_height, m_pixels.data(), layout, platform::ui::SRCCOPY);
    }
    *result = 0;
    return true;
}
} // namespace ORVA

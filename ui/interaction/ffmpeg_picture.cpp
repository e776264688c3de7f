// Decoded frames as BGRX pixels.
#include "ffmpeg_picture.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace ORVA
{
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
    out.assign(static_cast<size_t>(frame->width) * (frame->height + 1) * 4 + 64, 0);
    uint8_t *planes[1] = {out.data()};
    const int strides[1] = {frame->width * 4};
    return sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0;
}
} // namespace ORVA

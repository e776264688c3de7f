// A decoded FFmpeg frame as 32-bit BGRX pixels, shared by the video player and the capture.
#pragma once

#include <cstdint>
#include <vector>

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
} // namespace ORVA

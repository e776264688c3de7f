// Text ids of the movie export in the view library's text table ("orvaview.res.xml").
#pragma once

#include <cstdint>

namespace ORVA::movie_text
{
// Each value is a key into the text table, so an id and its table entry have to change together.
inline constexpr uint32_t kFolderNotSpecified = 49;
inline constexpr uint32_t kFileNotSpecified = 56;
inline constexpr uint32_t kPropFileName = 147;
inline constexpr uint32_t kOutputMovieFailed = 255;
inline constexpr uint32_t kFilterMovie = 256;
inline constexpr uint32_t kPropOutputMovieFileType = 257;
inline constexpr uint32_t kPropMovieOutputTotalTime = 258;
inline constexpr uint32_t kPropMovieOutputSize = 259;
inline constexpr uint32_t kPropMovieOutputBitrate = 260;
inline constexpr uint32_t kLabelMovieGroupOutput = 261;
inline constexpr uint32_t kLabelMovieGroupInput = 262;
inline constexpr uint32_t kLabelMovieGroupOption = 263;
inline constexpr uint32_t kPropMovieSourceFrameCount = 264;
inline constexpr uint32_t kPropMovieSourceBaseTime = 265;
inline constexpr uint32_t kPropMovieSourceTotalTime = 266;
// The thirteen bit-rate labels, in the order of the bit-rate table.
inline constexpr uint32_t kBitRateFirst = 267;
// The bit-rate labels fill 267 to 279: row 0 of the table uses 267 and row 12 uses 279. A new id
// must stay out of that range, and a longer bit-rate table must not run into 284.
inline constexpr uint32_t kCreatingMovie = 284;
// The two creating texts are the messages of the progress window, for movies and for image
// sequences.
inline constexpr uint32_t kCreatingImage = 285;
inline constexpr uint32_t kPropOutputFolder = 352;
inline constexpr uint32_t kPropOutputFileName = 353;
inline constexpr uint32_t kPropOutputSize = 354;
inline constexpr uint32_t kPropOutputImageFileType = 355;
inline constexpr uint32_t kPropOutputSkipCount = 356;
inline constexpr uint32_t kItemNotSpecified = 357;
inline constexpr uint32_t kCaptionOutputImage = 358;
} // namespace ORVA::movie_text

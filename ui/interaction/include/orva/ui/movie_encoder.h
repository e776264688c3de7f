// One output movie file written with FFmpeg: H.264 (libx264) in an MPEG-4 file, or WMV2 video
// with a silent WMA2 audio track in an ASF file. Frames come in as the renderer leaves them:
// 32-bit BGRX pixels in bottom-up rows of width x 4 bytes; swscale turns them into YUV 4:2:0 with
// the BT.709 matrix and transfer, and the packet times are the given output times in milliseconds
// (stream time base 1/1000).
//
// The file is written to a temporary file beside the target, made exclusively, and moved over the
// target by Finalize; a session destroyed without Finalize removes it, so a failure never leaves
// a half-written movie nor touches a file already at the target.
//
// Every failing FFmpeg call is logged as "%s: HRESULT=0x%08x\n" (the call's text, the FFmpeg error
// number) at priority 2 and raised as CORVAMovieError; nothing is retried. One thread at a time.
#pragma once

#include <orva/pathname.h>
#include <orva/systime.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace ORVA
{
// A failed encoder call: the FFmpeg error number and its text (av_strerror).
class CORVAMovieError : public std::runtime_error
{
public:
    CORVAMovieError(int code, const std::string &what) : std::runtime_error(what), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// Sends FFmpeg's own messages to the system log (errors as errors, the rest as debug lines)
// instead of the process's standard error; once per process.
void ORVARouteFFmpegLog();

// Logs a negative FFmpeg result with the call's text and raises it; other results pass.
void MFThrowError(int result, const wchar_t *what);

class CORVAMFEncodeSession
{
public:
    // Video codec and container of a session.
    enum Subtype : int
    {
        SubtypeH264 = 0, // MPEG-4 file
        SubtypeWMV2 = 1, // ASF file, with a silent mono 8000 Hz WMA2 track
    };

    // bitRate and movieSize are CORVAMakeMovie's BitRate and MovieSize values; a quality above 0
    // replaces the preset quality of H.264 (WMV keeps the preset's).
    CORVAMFEncodeSession(Subtype subtype, int32_t bitRate, int32_t movieSize, int quality);
    ~CORVAMFEncodeSession();
    CORVAMFEncodeSession(const CORVAMFEncodeSession &) = delete;
    CORVAMFEncodeSession &operator=(const CORVAMFEncodeSession &) = delete;

    // Opens the temporary file beside fileName, the encoder and the muxer. Rates below 2 frames
    // per second are written as 2.
    void InitializeSinkWriter(const wchar_t *fileName, unsigned fps, unsigned fpsDenominator);
    // One frame of width x height x 4 bytes at the output time; duration is its display length.
    void WriteFrame(const uint8_t *pixels, const milliseconds &sampleTime, const milliseconds &duration);
    // ASF only, before InitializeSinkWriter: the audio track records sound of the rate (8000 to
    // 48000) and channels (1 or 2) given to WriteAudio instead of silence.
    void SetAudioInput(int sampleRate, int channels);
    // Interleaved 16-bit samples, frames x channels of them, in recording order.
    void WriteAudio(const int16_t *samples, int frames);
    // Drains the encoder, writes the silent track up to the movie's end, the trailer, and moves
    // the file over the target.
    void Finalize();

    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }
    int frames_written() const noexcept { return m_frames; }
    // The frame rate the encoder was given, numerator over denominator.
    int rate_numerator() const noexcept { return m_rate; }
    int rate_denominator() const noexcept { return m_rateDenominator; }

    // How a rate becomes the encoder's: presets 1/2/3 give x264 CRF 28/23/18 and a WMV2 fixed
    // quantiser 8/5/2; a constant rate is the bit rate, the maximum rate and the buffer size.
    static int H264Crf(int32_t bitRate) noexcept;
    static int WMVQScale(int32_t bitRate) noexcept;

private:
    struct state;
    std::unique_ptr<state> m_state;
    Subtype m_subtype;
    int32_t m_bitRate;
    int m_width;
    int m_height;
    int m_quality;
    int m_frames = 0;
    int m_rate = 0;
    int m_rateDenominator = 1;
};

// The session the MPEG-4 writer uses: H.264.
class CORVAMFH264EncodeSession : public CORVAMFEncodeSession
{
public:
    CORVAMFH264EncodeSession(int32_t bitRate, int32_t movieSize, int quality)
        : CORVAMFEncodeSession(SubtypeH264, bitRate, movieSize, quality)
    {
    }
};
} // namespace ORVA

// The FFmpeg encode session of the movie writers.
#include <orva/ui/movie_encoder.h>

#include <orva/syslog.h>

#include <platform/os_path.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
// The preset qualities 70, 85 and 100 of the rates 1, 2 and 3; 100 for a constant rate.
int encoder_preset_quality(int32_t bitRate) noexcept
{
    // The default case takes 3 as well as plain bit rates, so a value other than 1 or 2 gives 100.
    switch (bitRate)
    {
    case 1:
        return 70;
    case 2:
        return 85;
    default:
        return 100;
    }
}

// The bit rate has two meanings: 1 to 3 choose a quality preset, and another value is a rate in
// bits per second that goes to the encoder as it stands.
bool encoder_is_preset(int32_t bitRate) noexcept
{
    return bitRate >= 1 && bitRate <= 3;
}

// Characters from 0x80 up become '?', which keeps the exception text plain ASCII. A null pointer
// gives an empty string.
std::string encoder_narrow(const wchar_t *text)
{
    std::string out;
    for (const wchar_t *p = text; p != nullptr && *p != 0; ++p)
        out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}

// The silent track: mono, 8000 samples per second.
constexpr int kSilentRate = 8000;

// FFmpeg's own messages go to the system log (errors as errors, the rest as debug lines), not to
// the process's standard error.
void encoder_log_line(void *object, int level, const char *format, va_list args)
{
    // FFmpeg's level numbers rise with detail, so this drops debug and trace messages before they
    // are formatted.
    if (level > AV_LOG_VERBOSE)
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(object, level, format, args, line, sizeof line, &prefix);
    ORVASysLog(level <= AV_LOG_ERROR ? syslog_error : syslog_debug, "%s", line);
}

} // namespace

void ORVARouteFFmpegLog()
{
    // C++ runs the initializer of a local static once, even when several threads arrive together,
    // so later sessions find the callback already set.
    static const bool routed = []
    {
        av_log_set_callback(&encoder_log_line);
        return true;
    }();
    (void)routed;
}

// Turns an FFmpeg result into an exception. Zero and positive results count as success, which
// matters for calls such as avformat_write_header that may return 1. Callers also pass a fixed
// AVERROR after a null result and rely on this not returning.
void MFThrowError(int result, const wchar_t *what)
{
    if (result >= 0)
        return;
    // The number is the FFmpeg error shown as unsigned hex: -22 appears as 0xffffffea.
    ORVASysLog(syslog_error, L"%s: HRESULT=0x%08x\n", what, static_cast<unsigned>(result));
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw CORVAMovieError(result, encoder_narrow(what) + ": " + text);
}

// Owns the FFmpeg objects of one session. The pointers start as null, so the destructor can run
// after InitializeSinkWriter has thrown at any step.
struct CORVAMFEncodeSession::state
{
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr;
    AVStream *video_stream = nullptr;
    AVCodecContext *audio = nullptr;
    AVStream *audio_stream = nullptr;
    SwsContext *scaler = nullptr;
    AVFrame *frame = nullptr;
    AVFrame *silence = nullptr;
    AVPacket *packet = nullptr;
    // Encoding goes into this file, and Finalize renames it to the target, so an export that
    // breaks off does not leave a half-written movie under the target name.
    pathname temporary;
    pathname target;
    // True from the opening of the output until Finalize has closed it. WriteFrame, WriteAudio and
    // Finalize throw while it is false.
    bool opened = false;
    bool finalized = false;
    // The latest end of a written frame in milliseconds, up to which the silent track is filled.
    int64_t end_ms = 0;
    // Samples per channel sent so far. The audio time base is one sample, so this is also the
    // timestamp of the next audio frame.
    int64_t audio_samples = 0;
    int64_t frame_duration = 0;
    // Recorded sound in place of the silent track: its rate, channels and the samples not yet in a
    // whole encoder frame (interleaved).
    int audio_rate = 0;
    int audio_channels = 0;
    std::vector<int16_t> pending_audio;

    ~state()
    {
        // avformat_free_context does not close the output, so that comes first. The pointer test
        // covers a Finalize that threw after avio_closep had already cleared it.
        if (opened && format != nullptr && format->pb != nullptr)
            avio_closep(&format->pb);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&silence);
        sws_freeContext(scaler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_free_context(format);
        // The file is closed by now. After a successful rename the temporary name no longer
        // belongs to this session, so nothing is deleted.
        if (!finalized && !temporary.empty())
            temporary.delete_file();
    }

    // Takes every packet the encoder has ready into the file.
    void drain(AVCodecContext *codec, AVStream *stream, int64_t duration)
    {
        for (;;)
        {
            // EAGAIN means the encoder wants more input, and EOF that a flush is complete. Both
            // end the loop normally; other negative results throw.
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            MFThrowError(got, L"avcodec_receive_packet (codec, packet)");
            if (duration > 0)
                packet->duration = duration;
            // The duration was set in encoder ticks, so it has to be in place before this call
            // converts it with the timestamps. The muxer may choose another stream time base when
            // the header is written.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, which lets one
            // packet serve the whole session.
            MFThrowError(av_interleaved_write_frame(format, packet), L"av_interleaved_write_frame (format, packet)");
        }
    }

    // The recorded samples in whole encoder frames; with pad also the last part frame.
    void write_recorded(bool pad)
    {
        const size_t channels = static_cast<size_t>(audio_channels);
        const size_t per_frame = static_cast<size_t>(audio->frame_size) * channels;
        // Take 2048-sample stereo frames, so 4096 values each: with 5000 values pending, one frame
        // is sent and 904 values wait for the next WriteAudio. With pad, those 904 go out too,
        // followed by zeros.
        while (pending_audio.size() >= per_frame || (pad && !pending_audio.empty()))
        {
            const size_t take = std::min(per_frame, pending_audio.size());
            // The encoder may still hold a reference to the buffer sent last time. This call then
            // switches to a fresh copy, so filling the planes does not alter queued sound.
            MFThrowError(av_frame_make_writable(silence), L"av_frame_make_writable (audio)");
            for (size_t c = 0; c < channels; ++c)
            {
                auto *plane = reinterpret_cast<float *>(silence->data[c]);
                for (size_t i = 0; i < static_cast<size_t>(audio->frame_size); ++i)
                {
                    // Splits interleaved samples into one plane per channel: in stereo, sample 10
                    // of channel 1 is value 21. The division maps -32768 to -1.0.
                    const size_t at = i * channels + c;
                    plane[i] = at < take ? static_cast<float>(pending_audio[at]) / 32768.0f : 0.0f;
                }
            }
            silence->pts = audio_samples;
            MFThrowError(avcodec_send_frame(audio, silence), L"avcodec_send_frame (audio, samples)");
            audio_samples += audio->frame_size;
            pending_audio.erase(pending_audio.begin(), pending_audio.begin() + static_cast<ptrdiff_t>(take));
            drain(audio, audio_stream, 0);
        }
    }

    // Silent audio up to the time; with pad also the last part frame.
    void write_silence(int64_t until_ms, bool pad)
    {
        // H.264 sessions have no audio encoder, and recorded sound replaces the silence. Testing
        // both here lets WriteFrame and Finalize call this without a check.
        if (audio == nullptr || audio_rate != 0)
            return;
        const int64_t until = until_ms * kSilentRate / 1000;
        // 500 ms are 4000 samples. With 512-sample frames, seven are sent (3584 samples) and the
        // eighth, ending at 4096, waits for a later call. With pad it is sent now and the track
        // runs slightly past the end.
        while (audio_samples < until && (pad || audio_samples + audio->frame_size <= until))
        {
            MFThrowError(av_frame_make_writable(silence), L"av_frame_make_writable (silence)");
            // The sample format is planar float: one plane per channel, linesize[0] bytes long,
            // where zero bytes read as 0.0.
            for (int c = 0; c < silence->ch_layout.nb_channels; ++c)
                std::memset(silence->data[c], 0, static_cast<size_t>(silence->linesize[0]));
            silence->pts = audio_samples;
            MFThrowError(avcodec_send_frame(audio, silence), L"avcodec_send_frame (audio, silence)");
            audio_samples += audio->frame_size;
            drain(audio, audio_stream, 0);
        }
    }
};

// Presets 1, 2 and 3 give 28, 23 and 18; a lower factor means better quality and a larger file.
int CORVAMFEncodeSession::H264Crf(int32_t bitRate) noexcept
{
    return 18 + (100 - encoder_preset_quality(bitRate)) / 3;
}

// Presets 1, 2 and 3 give 8, 5 and 2; here too the lower number is the better picture.
int CORVAMFEncodeSession::WMVQScale(int32_t bitRate) noexcept
{
    return 2 + (100 - encoder_preset_quality(bitRate)) / 5;
}

// The size packs the width into the low and the height into the high 16 bits: 0x02D00500 is 1280
// by 720.
CORVAMFEncodeSession::CORVAMFEncodeSession(Subtype subtype, int32_t bitRate, int32_t movieSize, int quality)
    : m_state(std::make_unique<state>()), m_subtype(subtype), m_bitRate(bitRate),
      m_width(movieSize & 0xFFFF), m_height((movieSize >> 16) & 0xFFFF), m_quality(quality)
{
    ORVARouteFFmpegLog();
    m_state->packet = av_packet_alloc();
    if (m_state->packet == nullptr)
        MFThrowError(AVERROR(ENOMEM), L"av_packet_alloc ()");
}

CORVAMFEncodeSession::~CORVAMFEncodeSession() = default;

// The order matters: an encoder is opened before its stream copies the parameters, and the header
// comes last because it describes the finished streams. Recorded sound has to be announced through
// SetAudioInput before this call.
void CORVAMFEncodeSession::InitializeSinkWriter(const wchar_t *fileName, unsigned fps, unsigned fpsDenominator)
{
    state &s = *m_state;
    if (fpsDenominator == 0)
        fpsDenominator = 1;
    // Raises rates below two frames a second to two: 1/1 becomes 2/1. The division is in whole
    // numbers, so 3/2 counts as 1 and becomes 4/2.
    const unsigned numerator = fps / fpsDenominator < 2 ? 2 * fpsDenominator : fps;
    const bool h264 = m_subtype == SubtypeH264;

    s.target = pathname(fileName);
    if (!s.temporary.temporary_file_name(fileName, h264 ? L"mp4" : L"wmv"))
        MFThrowError(AVERROR(EIO), L"pathname::temporary_file_name (file, suffix)");
    std::string os_name;
    if (!platform::to_os_name(s.temporary.c_str(), os_name))
        MFThrowError(AVERROR(EINVAL), L"to_os_name (temporary)");

    const AVOutputFormat *container = av_guess_format(h264 ? "mp4" : "asf", nullptr, nullptr);
    if (container == nullptr)
        MFThrowError(AVERROR_MUXER_NOT_FOUND, L"av_guess_format (container)");
    MFThrowError(avformat_alloc_output_context2(&s.format, container, nullptr, nullptr),
                 L"avformat_alloc_output_context2 (&format, container)");

    const AVCodec *encoder = avcodec_find_encoder(h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_WMV2);
    if (encoder == nullptr)
        MFThrowError(AVERROR_ENCODER_NOT_FOUND, L"FindEncoder (m_subType, &encoder)");
    s.video = avcodec_alloc_context3(encoder);
    if (s.video == nullptr)
        MFThrowError(AVERROR(ENOMEM), L"avcodec_alloc_context3 (encoder)");
    AVCodecContext &v = *s.video;
    v.width = m_width;
    v.height = m_height;
    v.pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is a millisecond, so WriteFrame can use the sample time directly as the timestamp.
    v.time_base = AVRational{1, 1000};
    v.framerate = AVRational{static_cast<int>(numerator), static_cast<int>(fpsDenominator)};
    v.sample_aspect_ratio = AVRational{1, 1};
    // These fields describe the colours and convert nothing. They have to agree with the
    // coefficients given to the scaler below.
    v.colorspace = AVCOL_SPC_BT709;
    v.color_trc = AVCOL_TRC_BT709;
    v.color_primaries = AVCOL_PRI_BT709;
    v.color_range = AVCOL_RANGE_MPEG;
    // Such containers keep the codec setup in the file header rather than in the key frames, and
    // the encoder must know this before it is opened.
    if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // An explicit quality counts for H.264 presets alone; zero or a negative value falls back to
    // the preset's own quality.
    const int preset_quality = m_quality > 0 && h264 ? m_quality : encoder_preset_quality(m_bitRate);
    if (encoder_is_preset(m_bitRate))
    {
        if (h264)
            av_opt_set_int(v.priv_data, "crf", 18 + (100 - std::clamp(preset_quality, 0, 100)) / 3, 0);
        else
        {
            v.flags |= AV_CODEC_FLAG_QSCALE;
            // FFmpeg expects this quality in lambda units, hence the factor.
            v.global_quality = FF_QP2LAMBDA * WMVQScale(m_bitRate);
        }
    }
    else
    {
        // Peak equals average and the buffer holds one second of data, which keeps the rate close
        // to constant.
        v.bit_rate = m_bitRate;
        v.rc_max_rate = m_bitRate;
        v.rc_buffer_size = m_bitRate;
    }
    MFThrowError(avcodec_open2(s.video, encoder, nullptr), L"avcodec_open2 (video, encoder)");
    s.video_stream = avformat_new_stream(s.format, nullptr);
    if (s.video_stream == nullptr)
        MFThrowError(AVERROR(ENOMEM), L"avformat_new_stream (format, video)");
    // Copied after opening, because avcodec_open2 fills in the codec setup data that the container
    // header needs.
    MFThrowError(avcodec_parameters_from_context(s.video_stream->codecpar, s.video),
                 L"avcodec_parameters_from_context (video)");
    s.video_stream->time_base = v.time_base;
    s.video_stream->avg_frame_rate = v.framerate;
    // The average rate the settings stand for, also for the quality presets.
    s.video_stream->codecpar->bit_rate =
        encoder_is_preset(m_bitRate) ? int64_t{encoder_preset_quality(m_bitRate)} * 100000 : int64_t{m_bitRate};
    // Used when WriteFrame gets no duration; 30/1 gives 33 ms.
    s.frame_duration = 1000 * int64_t{fpsDenominator} / numerator;
    m_rate = AVRational{static_cast<int>(numerator), static_cast<int>(fpsDenominator)}.num;
    m_rateDenominator = static_cast<int>(fpsDenominator);

    if (!h264)
    {
        const AVCodec *wma = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
        if (wma == nullptr)
            MFThrowError(AVERROR_ENCODER_NOT_FOUND, L"FindEncoder (WMAV2, &encoder)");
        s.audio = avcodec_alloc_context3(wma);
        if (s.audio == nullptr)
            MFThrowError(AVERROR(ENOMEM), L"avcodec_alloc_context3 (audio)");
        const int rate = s.audio_rate != 0 ? s.audio_rate : kSilentRate;
        const int channels = s.audio_rate != 0 ? s.audio_channels : 1;
        s.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        s.audio->sample_rate = rate;
        s.audio->time_base = AVRational{1, rate};
        // 24000 is the lowest rate WMA2 takes, enough for the silent track.
        s.audio->bit_rate = s.audio_rate != 0 ? 64000 * channels : 24000;
        av_channel_layout_default(&s.audio->ch_layout, channels);
        if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
            s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        MFThrowError(avcodec_open2(s.audio, wma, nullptr), L"avcodec_open2 (audio, encoder)");
        s.audio_stream = avformat_new_stream(s.format, nullptr);
        if (s.audio_stream == nullptr)
            MFThrowError(AVERROR(ENOMEM), L"avformat_new_stream (format, audio)");
        MFThrowError(avcodec_parameters_from_context(s.audio_stream->codecpar, s.audio),
                     L"avcodec_parameters_from_context (audio)");
        s.audio_stream->time_base = s.audio->time_base;
        s.silence = av_frame_alloc();
        if (s.silence == nullptr)
            MFThrowError(AVERROR(ENOMEM), L"av_frame_alloc ()");
        s.silence->format = s.audio->sample_fmt;
        // The encoder sets its frame size when it is opened, so this frame cannot be laid out
        // earlier.
        s.silence->nb_samples = s.audio->frame_size;
        s.silence->sample_rate = rate;
        MFThrowError(av_channel_layout_copy(&s.silence->ch_layout, &s.audio->ch_layout), L"av_channel_layout_copy");
        MFThrowError(av_frame_get_buffer(s.silence, 0), L"av_frame_get_buffer (silence)");
    }

    s.frame = av_frame_alloc();
    if (s.frame == nullptr)
        MFThrowError(AVERROR(ENOMEM), L"av_frame_alloc ()");
    s.frame->format = v.pix_fmt;
    s.frame->width = m_width;
    s.frame->height = m_height;
    MFThrowError(av_frame_get_buffer(s.frame, 0), L"av_frame_get_buffer (frame)");
    // Both sides have the same size, so the scaler converts only from 4-byte BGR pixels to planar
    // YUV.
    s.scaler = sws_getContext(m_width, m_height, AV_PIX_FMT_BGR0, m_width, m_height, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (s.scaler == nullptr)
        MFThrowError(AVERROR(EINVAL), L"sws_getContext (BGR0, YUV420P)");
    // The matrix of the YUV side is BT.709 in the limited range, as the stream declares it.
    sws_setColorspaceDetails(s.scaler, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709),
                             0, 0, 1 << 16, 1 << 16);

    // "file:" keeps a name with a colon from being taken for another protocol.
    MFThrowError(avio_open(&s.format->pb, ("file:" + os_name).c_str(), AVIO_FLAG_WRITE), L"avio_open (temporary)");
    // Set before the header is written, so that the destructor closes the file if the header
    // fails.
    s.opened = true;
    MFThrowError(avformat_write_header(s.format, nullptr), L"avformat_write_header (format)");
}

void CORVAMFEncodeSession::WriteFrame(const uint8_t *pixels, const milliseconds &sampleTime,
                                      const milliseconds &duration)
{
    state &s = *m_state;
    if (s.video == nullptr || !s.opened)
        MFThrowError(AVERROR(EINVAL), L"m_sinkWriter->WriteSample (m_streamIndex, sample)");
    // The encoder may still refer to earlier pictures for its prediction; this keeps the
    // conversion from overwriting them.
    MFThrowError(av_frame_make_writable(s.frame), L"av_frame_make_writable (frame)");
    // Bottom-up rows: the first image row is the last in memory.
    const int stride = m_width * 4;
    // Starting at the last row in memory with a negative stride turns the picture upright. At 1280
    // by 720 the start is 719 * 5120 bytes in.
    const uint8_t *top = pixels + static_cast<ptrdiff_t>(m_height - 1) * stride;
    const int strides[1] = {-stride};
    sws_scale(s.scaler, &top, strides, 0, m_height, s.frame->data, s.frame->linesize);
    s.frame->pts = sampleTime;
    MFThrowError(avcodec_send_frame(s.video, s.frame), L"m_sinkWriter->WriteSample (m_streamIndex, sample)");
    s.drain(s.video, s.video_stream, duration > 0 ? int64_t{duration} : s.frame_duration);
    // A negative duration counts as zero, and the maximum keeps the end from moving back.
    s.end_ms = std::max<int64_t>(s.end_ms, int64_t{sampleTime} + std::max<int64_t>(int64_t{duration}, 0));
    // Silence follows the picture in whole frames, so the muxer gets both streams at about the
    // same time and need not buffer one for long.
    s.write_silence(s.end_ms, false);
    ++m_frames;
}

void CORVAMFEncodeSession::SetAudioInput(int sampleRate, int channels)
{
    // A format context means InitializeSinkWriter has already chosen the audio settings, so a
    // later call is refused. H.264 sessions are refused too, as they carry no sound.
    if (m_subtype != SubtypeWMV2 || m_state->format != nullptr || sampleRate < 8000 || sampleRate > 48000 || channels < 1 ||
        channels > 2)
        MFThrowError(AVERROR(EINVAL), L"SetAudioInput (rate, channels)");
    m_state->audio_rate = sampleRate;
    m_state->audio_channels = channels;
}

void CORVAMFEncodeSession::WriteAudio(const int16_t *samples, int frames)
{
    state &s = *m_state;
    if (!s.opened || s.audio_rate == 0 || frames < 0)
        MFThrowError(AVERROR(EINVAL), L"WriteAudio (samples, frames)");
    // A frame here is one sample for each channel, so the count is multiplied by the channels.
    // What does not fill an encoder frame stays pending.
    s.pending_audio.insert(s.pending_audio.end(), samples,
                           samples + static_cast<ptrdiff_t>(frames) * s.audio_channels);
    s.write_recorded(false);
}

void CORVAMFEncodeSession::Finalize()
{
    state &s = *m_state;
    if (!s.opened)
        MFThrowError(AVERROR(EINVAL), L"m_sinkWriter->Finalize ()");
    // A null frame tells the encoder that input has ended; the drain then collects the pictures it
    // was holding back.
    MFThrowError(avcodec_send_frame(s.video, nullptr), L"m_sinkWriter->Finalize ()");
    s.drain(s.video, s.video_stream, s.frame_duration);
    if (s.audio != nullptr)
    {
        if (s.audio_rate != 0)
            s.write_recorded(true);
        // Does nothing after recorded sound, so one of the two calls completes the track.
        s.write_silence(s.end_ms, true);
        MFThrowError(avcodec_send_frame(s.audio, nullptr), L"m_sinkWriter->Finalize ()");
        s.drain(s.audio, s.audio_stream, 0);
    }
    // The trailer completes the file, so it follows both flushes and comes before the close. The
    // rename needs the closed file.
    MFThrowError(av_write_trailer(s.format), L"m_sinkWriter->Finalize ()");
    MFThrowError(avio_closep(&s.format->pb), L"avio_closep (&pb)");
    s.opened = false;
    if (!s.temporary.rename_file(s.target, true))
        MFThrowError(AVERROR(EIO), L"pathname::rename_file (target, true)");
    // Reached only after the rename; if an earlier step throws, the destructor deletes the
    // temporary file.
    s.finalized = true;
}
} // namespace ORVA

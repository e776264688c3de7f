// The movie writers: the common frame step and progress, MPEG-4/H.264 on the user-interface
// thread, ASF/WMV2 with its encoder thread, and the image sequence.
#include "movie_resources.h"

#include <orva/bmp_io.h>
#include <orva/syslog.h>
#include <orva/ui/movie_encoder.h>
#include <orva/ui/movie_writers.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/winapp.h>

#include <platform/ui/cursors.h>
#include <platform/ui/dc.h>

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ORVA
{
namespace
{
int64_t writer_interval(const ORVAMakeMovieSettings &settings)
{
    // A zero interval would never move the output time on.
    return std::max<int64_t>(settings.m_frameInterval, 1);
}

// The output time of the frame with the index: index / rate seconds, rounded down to the
// millisecond. The whole-millisecond interval (33 ms at 30 frames a second) added up frame by
// frame would play the movie at 30.3 frames a second; an interval that is not the rate's own
// is kept as it stands.
int64_t writer_frame_time(const ORVAMakeMovieSettings &settings, int64_t index)
{
    const int64_t rate = settings.m_frameRate;
    // At rate 30 and interval 33, frames 1, 2 and 3 fall at 33, 66 and 100 ms. With interval 40
    // the second formula gives 40, 80 and 120.
    if (rate > 0 && 1000 / rate == settings.m_frameInterval)
        return index * 1000 / rate;
    return index * writer_interval(settings);
}

void writer_log_failure(const CORVAMovieError &error)
{
    ORVASysLog(syslog_error, "%s\n", error.what());
}
} // namespace

// ---- the common base ----

bool CMakeMovieImpl::RenderFrame(int outputTime)
{
    ORVAMovieRenderContext &c = m_context;
    const ORVAMakeMovieSettings &s = *c.m_settings;
    // The frame shows the source time before the step; the time moves on only after the frame has
    // been drawn.
    c.m_frameTime = c.m_sourceTime;
    ++c.m_frameCount;
    c.m_outputTime = milliseconds(outputTime);
    // A movie without length shows no progress rather than an infinite fraction.
    c.m_progress = s.m_outputTotalTime > 0 ? static_cast<double>(outputTime) / static_cast<double>(s.m_outputTotalTime) : 0.0;
    if (m_sampler->OnBeginFrame(c) && !m_sampler->IsOutputFinished(c))
    {
        c.m_shownProgress = c.m_progress;
        // The bitmap is selected just for the drawing, and the previous one is put back even when
        // drawing fails.
        platform::ui::CBitmap *previous = c.SelectObject(&c.m_bitmap);
        const bool drawn = m_sampler->OnRenderFrame(c) && m_sampler->OnCustomRenderFrame(c);
        c.SelectObject(previous);
        if (drawn)
        {
            // GDI may batch its drawing calls, so they must be flushed before anyone reads the
            // bitmap's memory.
            platform::ui::GdiFlush();
            m_sampler->OnEndFrame();
            c.m_sourceTime += milliseconds(c.m_sourceStep);
            return true;
        }
    }
    // The end of the output and a refused or undrawn frame both arrive here. Both flags are set,
    // so the loops that test either one stop.
    c.m_finished = true;
    m_stop = true;
    return false;
}

bool CMakeMovieImpl::RenderImage(void *destination, int length, int outputTime)
{
    if (!RenderFrame(outputTime))
        return false;
    const platform::ui::CSize size = m_context.m_bitmap.size();
    const size_t bytes = static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * 4;
    // Copies no more than the smaller of picture and buffer; a negative length counts as zero. A
    // 640 by 480 picture takes 1228800 bytes.
    std::memcpy(destination, m_context.m_bitmap.bits(), std::min(bytes, static_cast<size_t>(std::max(length, 0))));
    // The cancel path of the ASF writer compares this count with the frames written.
    ++m_supplied;
    return true;
}

// Returns 1 for a completed or canceled output and 2 for a failed one. The sampler hears exactly
// one of complete, cancel or failed, and then the end call.
int CMakeMovieImpl::Run(ORVAMakeMovieSettings &settings)
{
    m_sampler->OnBeginOutput(settings);
    bool canceled = false;
    int result;
    if (Output(settings, canceled))
    {
        if (canceled)
            m_sampler->OnCancelOutput();
        else
            m_sampler->OnCompleteOutput();
        result = 1;
    }
    else
    {
        m_sampler->OnFailedOutput();
        result = 2;
    }
    m_sampler->OnEndOutput();
    return result;
}

// The bar counts in thousandths. The writers here ignore a false result and go on without a
// window, which is why the other progress methods test the handle.
bool CMakeMovieImpl::OpenProgress(unsigned textId)
{
    if (!m_progress.Create(AfxGetMainWnd()))
        return false;
    m_progress.SetRange(0, 1000, 1000);
    m_progress.SetMessage(view_resource_mgr().getString(textId).GetString());
    m_progress.Bar().SetPos(0);
    return true;
}

void CMakeMovieImpl::CloseProgress()
{
    if (m_progress.m_hWnd != nullptr)
        m_progress.DestroyWindow();
}

void CMakeMovieImpl::ShowProgress(double &lastShown)
{
    // The bar moves forward only, and an unchanged value costs no repaint. A progress of 0.25
    // becomes position 250.
    if (m_context.m_shownProgress <= lastShown)
        return;
    lastShown = m_context.m_shownProgress;
    if (m_progress.m_hWnd != nullptr)
        m_progress.Bar().SetPos(static_cast<int>(lastShown * 1000));
}

bool CMakeMovieImpl::PumpMessages()
{
    // A quit message stays queued for the loop that ends the application, and ends the output
    // as a cancel.
    return m_progress.DoEvents() && !m_progress.IsCanceled();
}

// ---- MPEG-4 / H.264 ----

bool CMFMakeMovieImpl::Output(ORVAMakeMovieSettings &settings, bool &canceled)
{
    canceled = false;
    if (!m_context.Init(&settings))
    {
        ORVASysLog(syslog_error, L"%s: init context failed.\n", L"ORVA::CMFMakeMovieImpl::Output");
        return false;
    }
    try
    {
        // The -1 leaves the quality to the preset in the bit rate.
        CORVAMFH264EncodeSession session(settings.m_bitRate, settings.m_size, -1);
        session.InitializeSinkWriter(settings.m_path.c_str(), static_cast<unsigned>(settings.m_frameRate), 1);
        OpenProgress(movie_text::kCreatingMovie);
        const platform::ui::wait_cursor waiting;
        double shown = 0;
        // Fetched once for the whole loop, so the bitmap must keep its memory while frames are
        // rendered into it.
        const auto *pixels = static_cast<const uint8_t *>(m_context.m_bitmap.bits());
        for (int64_t index = 0; !m_stop; ++index)
        {
            const int64_t t = writer_frame_time(settings, index);
            if (!RenderFrame(static_cast<int>(t)))
                break;
            // Each duration reaches to the next frame's start, so rounding leaves no gaps: at 30
            // frames a second they run 33, 33, 34 ms.
            session.WriteFrame(pixels, milliseconds(t), milliseconds(writer_frame_time(settings, index + 1) - t));
            ShowProgress(shown);
            if (!PumpMessages())
            {
                canceled = true;
                break;
            }
        }
        // Also reached after a cancel, so the frames written up to then become a complete movie.
        session.Finalize();
        CloseProgress();
        return true;
    }
    catch (const CORVAMovieError &error)
    {
        // The session was destroyed when the exception left the try block, and its temporary file
        // was deleted with it.
        CloseProgress();
        writer_log_failure(error);
        return false;
    }
}

// ---- ASF / WMV2 ----

bool CDXShowMakeMovieImpl::Output(ORVAMakeMovieSettings &settings, bool &canceled)
{
    canceled = false;
    if (!m_context.Init(&settings))
    {
        ORVASysLog(syslog_error, L"%s: init context failed.\n", L"ORVA::CDXShowMakeMovieImpl::Output");
        return false;
    }
    // Each failing step: its name, the FFmpeg error number and its text.
    const auto step_failed = [](const wchar_t *step, const CORVAMovieError &error)
    {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error.code(), text, sizeof text);
        ORVASysLog(syslog_error, "%S failed: HRESULT=0x%08x: %s\n", step, static_cast<unsigned>(error.code()), text);
    };
    // Declared outside the try block because the encoder thread and the final step use it too. A
    // return before Finalize succeeds destroys it and deletes its temporary file.
    std::unique_ptr<CORVAMFEncodeSession> session;
    try
    {
        session = std::make_unique<CORVAMFEncodeSession>(CORVAMFEncodeSession::SubtypeWMV2, settings.m_bitRate,
                                                         settings.m_size, -1);
        session->InitializeSinkWriter(settings.m_path.c_str(), static_cast<unsigned>(settings.m_frameRate), 1);
    }
    catch (const CORVAMovieError &error)
    {
        step_failed(L"create ASF writer", error);
        return false;
    }
    OpenProgress(movie_text::kCreatingMovie);
    CORVAMakeMovieThreadAdapter adapter(this);
    std::optional<platform::ui::wait_cursor> waiting(std::in_place);

    // The encoder thread asks for each frame and encodes it; the user-interface thread renders.
    std::atomic<bool> encoder_done{false};
    std::atomic<int> written{0};
    // Plain variables are enough here: the encoder thread writes them, and this thread reads them
    // after the join.
    bool encoder_failed = false;
    CORVAMovieError failure(0, "");
    const platform::ui::CSize size = m_context.m_bitmap.size();
    const int32_t frame_bytes = static_cast<int32_t>(size.cx) * static_cast<int32_t>(size.cy) * 4;
    std::thread encoder(
        [&]
        {
            std::vector<unsigned char> frame(static_cast<size_t>(frame_bytes));
            int64_t index = 0;
            try
            {
                // The loop ends when a request returns false: after an abort, when no further
                // frame is rendered, or when the wait runs out.
                for (int64_t stream_ms = 0;
                     adapter.RenderRequest(frame.data(), frame_bytes, static_cast<int32_t>(stream_ms));
                     stream_ms = writer_frame_time(settings, ++index))
                {
                    session->WriteFrame(frame.data(), milliseconds(stream_ms),
                                        milliseconds(writer_frame_time(settings, index + 1) - stream_ms));
                    // Counted after WriteFrame returns, so the cancel path can tell a frame that
                    // was handed over from one that was encoded.
                    written.fetch_add(1, std::memory_order_release);
                }
            }
            catch (const CORVAMovieError &error)
            {
                encoder_failed = true;
                failure = error;
            }
            // Set on both the normal and the failed way out, so the loop below does not wait for a
            // thread that asks for no more frames.
            encoder_done.store(true, std::memory_order_release);
        });

    double shown = 0;
    while (!m_context.m_finished && !encoder_done.load(std::memory_order_acquire))
    {
        // Read before Update, which clears the pending mark. Without a request in this round the
        // thread gives up its time slice.
        const bool served = adapter.IsPending();
        adapter.Update();
        ShowProgress(shown);
        if (!PumpMessages())
        {
            canceled = true;
            break;
        }
        if (!served)
            std::this_thread::yield();
    }
    // A frame handed over before the cancel is still written: the encoder thread takes it before
    // it hears of the abort.
    if (canceled)
    {
        // The wait is bounded, so a stalled encoder cannot hold up the cancel longer than a
        // request may take.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(adapter.m_waitMs);
        while (written.load(std::memory_order_acquire) < m_supplied && !encoder_done.load(std::memory_order_acquire) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
    }
    // The encoder may be asleep in a request, so the abort has to come before the join, which
    // would otherwise wait for the timeout.
    adapter.Abort();
    // From here on the session and the failure data belong to this thread alone.
    encoder.join();
    waiting.reset();
    CloseProgress();
    if (encoder_failed)
    {
        step_failed(L"encode frame", failure);
        return false;
    }
    try
    {
        // A canceled movie is finished as well and keeps the frames written so far.
        session->Finalize();
    }
    catch (const CORVAMovieError &error)
    {
        step_failed(L"Finalize", error);
        return false;
    }
    return true;
}

// ---- image sequence ----

bool COutputImageImpl::Output(ORVAMakeMovieSettings &settings, bool &canceled)
{
    canceled = false;
    bmp_io image;
    // The image and the bitmap must have the same size, since the copy below uses this width and
    // height for both.
    const platform::ui::CSize size = CORVAMakeMovie::GetSize(settings.m_size);
    if (!image.create_rgb(static_cast<int>(size.cx), static_cast<int>(size.cy)))
        return false;
    if (!m_context.Init(&settings))
    {
        ORVASysLog(syslog_error, L"%s: init context failed.\n", L"ORVA::COutputImageImpl::Output");
        return false;
    }
    OpenProgress(movie_text::kCreatingImage);
    std::optional<platform::ui::wait_cursor> waiting(std::in_place);
    bool result = true;
    double shown = 0;
    const int width = static_cast<int>(size.cx);
    const int height = static_cast<int>(size.cy);
    const int stride = image.scanline_bytes();
    // Each image counts as one second of output time, so the third is rendered at 2000 ms.
    for (int64_t t = 0;; t += 1000)
    {
        if (m_stop || !RenderFrame(static_cast<int>(t)))
            break;
        const pathname name = m_sampler->OutputImageFileName(m_context);
        // Without a name the sequence ends as failed; images saved earlier stay on disk.
        if (name.empty())
        {
            result = false;
            break;
        }
        // Both are bottom-up: row y of the bitmap is row y of the image.
        const auto *source = static_cast<const unsigned char *>(m_context.m_bitmap.bits());
        // The bitmap has 4 bytes a pixel and the image 3, so the fourth byte is dropped. Image
        // rows may be padded, so their start comes from the image's own stride: pixel 2 moves from
        // byte 8 to byte 6 of its row.
        for (int y = 0; y < height; ++y)
        {
            const unsigned char *from = source + static_cast<size_t>(y) * width * 4;
            unsigned char *to = image.bits() + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x)
                std::memcpy(to + 3 * x, from + 4 * x, 3);
        }
        bool saved;
        // Types other than JPEG and PNG go to the plain save.
        switch (m_sampler->OutputFileType())
        {
        case CORVAMakeMovie::FileTypeJPEG:
            saved = image.save_jpeg(name, 80);
            break;
        case CORVAMakeMovie::FileTypePNG:
            saved = image.save_png(name);
            break;
        default:
            saved = image.save(name);
            break;
        }
        if (!saved)
        {
            result = false;
            break;
        }
        ShowProgress(shown);
        if (!PumpMessages())
        {
            // Tested after the save, so the image just rendered is kept. The result stays true,
            // and Run reports a cancel rather than a failure.
            canceled = true;
            break;
        }
    }
    waiting.reset();
    CloseProgress();
    return result;
}
} // namespace ORVA

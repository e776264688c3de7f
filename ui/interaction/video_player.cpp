// The video player on libavformat and libavcodec.
#include <orva/ui/video_player.h>

#include <orva/ui/movie_encoder.h>

#include "ffmpeg_picture.h"

#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>
#include <orva/ui/wnd.h>

#include <platform/os_path.h>
#include <platform/ui/dc.h>
#include <platform/ui/window_table.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace ORVA
{
namespace
{
// Limit for either side of a video, checked by open() before any decoder is made and again by
// get_still_image(), whose 32-bit size arithmetic relies on it.
constexpr int kMaxPictureSide = kMaxVideoPictureSide;
// Demuxers of containers that hold their media themselves: no playlists or references.
constexpr const char *kPlayerFormats = "mov,mp4,m4a,3gp,3g2,mj2,asf,avi,matroska,webm,mpeg,mpegts,flv,ogg,"
                                       "wav,mjpeg,image2pipe";

} // namespace

// The player's state, shared between the calling thread and one decoding thread. While the worker
// runs, it alone reads packets and decodes, so the calling side must halt() it before touching
// format, codec, frame, packet or eof. Three mutexes guard separate things: lock the current
// picture, event_lock the event queue, run_lock the stop flag.
struct CORVADXShowSimplePlay::impl
{
    unsigned notify_message = 0;
    // Set as the last step of open(). The public methods test it before they use stream or codec,
    // so a half-opened file is never played.
    bool ready = false;
    platform::RECT rect{0, 0, 0, 0};
    // 0 no file, 1 opened or stopped, 2 paused, 3 playing.
    std::atomic<int> state{0};
    platform::HWND owner = nullptr;
    bool still_image = false;

    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    // Points into format and is never freed by itself; it is valid only as long as format is.
    AVStream *stream = nullptr;
    SwsContext *scaler = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    // The demuxer has nothing more to give and the decoder was told to drain. Only a seek or a
    // release clears it.
    bool eof = false;

    // The current picture, BGRX top-down, under the lock (the decoding thread writes it).
    mutable std::mutex lock;
    std::vector<uint8_t> picture;
    int width = 0;
    int height = 0;
    // Time of the current picture counted from the start of the stream, or -1 while there is none.
    int64_t picture_ms = -1;
    platform::RECT dest{0, 0, 0, 0};

    std::mutex event_lock;
    std::condition_variable event_wake;
    // Event codes in the order they were posted, waiting for wait_for_eventcode() to take them or
    // notify_handle() to drop them.
    std::deque<int32_t> events;

    std::thread worker;
    std::mutex run_lock;
    std::condition_variable run_wake;
    bool stop_worker = false;

    std::unique_ptr<CORVAPictureWnd> window;
    platform::ui::window_table *table = nullptr;

    // Joins the worker before the members go: destroying a std::thread that is still joinable
    // would end the program.
    ~impl() { release(); }

    void release()
    {
        // The worker uses the window and all the FFmpeg objects below, so it has to be gone before
        // the first of them is freed.
        halt();
        if (window && window->IsWindow())
            window->DestroyWindow();
        window.reset();
        // Takes the pointer by value, unlike the av_* calls below that null it themselves, hence
        // the assignment after it. All of them accept null, so release() may run on an empty or
        // half-opened player.
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = nullptr;
        ready = false;
        state = 0;
        eof = false;
        std::lock_guard<std::mutex> hold(lock);
        picture.clear();
        picture_ms = -1;
    }

    // Runs on the worker at the end of the file and on the calling thread for a pause. The window
    // message carries no code and needs a table, an owner and a message number; the code is queued
    // in any case, so waiting also works without a window.
    void post_event(int32_t code)
    {
        // The owner's message first: whoever waits for the event finds it queued.
        if (table != nullptr && owner != nullptr && notify_message != 0)
            table->post(owner, notify_message, 0, 0);
        {
            std::lock_guard<std::mutex> hold(event_lock);
            events.push_back(code);
        }
        event_wake.notify_all();
    }

    // Stream ticks to milliseconds from the stream's start. With a time base of 1/90000 and a
    // start of 9000, a pts of 99000 gives 90000 ticks, that is 1000 ms. A missing timestamp counts
    // as 0.
    int64_t to_ms(int64_t pts) const
    {
        if (pts == AV_NOPTS_VALUE)
            return 0;
        return av_rescale_q(pts - (stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time), stream->time_base,
                            AVRational{1, 1000});
    }

    // The next decoded picture into the frame; false at the end or on an error.
    bool decode_next()
    {
        // Asks the decoder first and feeds it only when it wants input, since one packet may yield
        // no picture or several.
        for (;;)
        {
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0)
                return true;
            // EAGAIN means more input is needed. Anything else is the end of the drained stream or
            // a decoding error, and both end the loop.
            if (got != AVERROR(EAGAIN))
                return false;
            if (eof)
                return false;
            const int read = av_read_frame(format, packet);
            if (read < 0)
            {
                eof = true;
                // A null packet starts draining: the decoder hands out the pictures it still holds
                // back, then reports the end. Without it the last pictures of a file with
                // reordered frames would be lost.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream->index)
                avcodec_send_packet(codec, packet);
            // Packets of other streams, such as sound, are dropped here too; each one read must be
            // unreferenced before the next read.
            av_packet_unref(packet);
        }
    }

    // The decoded frame becomes the current picture.
    void take_picture()
    {
        // Converted into a local buffer without the lock, so readers are held up only for the
        // swap. If the conversion fails, the previous picture stays current.
        std::vector<uint8_t> bgrx;
        if (!ORVAFrameToBGRX(frame, scaler, bgrx))
            return;
        // Must come before the swap, after which bgrx holds the old picture.
        if (window && window->m_hWnd != nullptr)
            window->SetPicture(bgrx, frame->width, frame->height);
        std::lock_guard<std::mutex> hold(lock);
        picture.swap(bgrx);
        width = frame->width;
        height = frame->height;
        picture_ms = to_ms(frame->best_effort_timestamp);
    }

    // Positions the decoder at the picture shown at the time.
    bool seek_to(int64_t ms)
    {
        ms = std::max<int64_t>(ms, 0);
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        const int64_t ts = start + av_rescale_q(ms, AVRational{1, 1000}, stream->time_base);
        // BACKWARD lands on a key picture at or before the target, from which decoding can start;
        // the loop below then works forward to the wanted one.
        if (av_seek_frame(format, stream->index, ts, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Drops pictures and references from the old position and ends draining, so the decoder
        // accepts packets again.
        avcodec_flush_buffers(codec);
        eof = false;
        bool any = false;
        while (decode_next())
        {
            // This picture is already past the target, so the one taken before it is kept. With
            // pictures at 0, 40 and 80 ms and a target of 50, the picture at 40 stays. The first
            // picture is taken whatever its time, so that there is something to show.
            if (any && to_ms(frame->best_effort_timestamp) > ms)
                break;
            take_picture();
            any = true;
            if (picture_ms >= ms)
                break;
        }
        return any;
    }

    // The old thread must be joined first: assigning to a joinable std::thread ends the program.
    // It also means nobody else reads stop_worker when it is reset.
    void start_worker()
    {
        halt();
        stop_worker = false;
        worker = std::thread([this] { run(); });
    }

    // Stops the worker and returns once it has ended; harmless when none runs. It must not be
    // called on the worker itself, as a thread cannot join itself.
    void halt()
    {
        {
            // The flag changes under the lock so that the worker cannot miss the wake-up between
            // testing it and going to sleep.
            std::lock_guard<std::mutex> hold(run_lock);
            stop_worker = true;
        }
        run_wake.notify_all();
        if (worker.joinable())
            worker.join();
    }

    // Shows the pictures at their times until told to stop or the file ends.
    void run()
    {
        // Times are measured from the first picture of this run, so playback can start anywhere:
        // with pictures at 2000 and 2040 ms, the second is due 40 ms after the first. Each
        // deadline is counted from the start, so small delays do not add up.
        const auto began = std::chrono::steady_clock::now();
        int64_t first = -1;
        while (decode_next())
        {
            const int64_t at = to_ms(frame->best_effort_timestamp);
            if (first < 0)
                first = at;
            std::unique_lock<std::mutex> hold(run_lock);
            // True only when told to stop, and then no completion event is posted. A late picture
            // has its deadline behind it and is shown at once, not skipped.
            if (run_wake.wait_until(hold, began + std::chrono::milliseconds(at - first), [this] { return stop_worker; }))
                return;
            // Released before the conversion, so halt() can set the flag meanwhile.
            hold.unlock();
            take_picture();
        }
        post_event(kEventComplete);
    }

    // Recomputes the destination after the rectangle changed. The lock is dropped before the
    // window is called.
    void fit()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            place();
        }
        if (window && window->m_hWnd != nullptr)
            window->Invalidate(false);
    }

    // The picture letter-boxed into the rectangle; under the lock.
    void place()
    {
        const int w = codec != nullptr ? codec->width : 0;
        const int h = codec != nullptr ? codec->height : 0;
        if (w > 0 && h > 0)
            dest = CORVAPictureWnd::Fit(w, h, rect.right - rect.left, rect.bottom - rect.top);
    }

    bool open(const wchar_t *path)
    {
        release();
        ORVARouteFFmpegLog();
        // A damaged or hostile file can make a demuxer ask for a gigabyte in one block from a
        // size field of a few bytes; no block the player needs comes near half a gigabyte (the
        // largest picture, 8192 x 8192 in four bytes a pixel, is 256 MB), so larger ones are
        // refused and the file fails to open instead.
        static const bool bounded = []
        {
            // The limit holds for libavutil in the whole process, not just this player. The static
            // initialiser sets it once, even if several players open files at the same time.
            av_max_alloc(size_t(512) << 20);
            return true;
        }();
        (void)bounded;
        std::string os_name;
        if (path == nullptr || !platform::to_os_name(path, os_name))
            return false;
        AVDictionary *options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        format = avformat_alloc_context();
        if (format == nullptr)
            return false;
        // The context frees both strings when it is closed, so they must be allocated copies and
        // not literals.
        format->format_whitelist = av_strdup(kPlayerFormats);
        format->protocol_whitelist = av_strdup("file");
        // The "file:" prefix keeps a colon in the name from being read as the end of a protocol
        // name.
        const int opened = avformat_open_input(&format, ("file:" + os_name).c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0)
        {
            // On failure avformat_open_input() has already freed the context. The later failures
            // return with their objects in place, and the next release() frees them.
            format = nullptr;
            return false;
        }
        if (avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index < 0)
            return false;
        stream = format->streams[index];
        const AVCodecParameters *par = stream->codecpar;
        if (par->width <= 0 || par->height <= 0 || par->width > kMaxPictureSide || par->height > kMaxPictureSide)
            return false;
        const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
        if (decoder == nullptr)
            return false;
        codec = avcodec_alloc_context3(decoder);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (codec == nullptr || frame == nullptr || packet == nullptr ||
            avcodec_parameters_to_context(codec, par) < 0 || avcodec_open2(codec, decoder, nullptr) < 0)
            return false;
        ready = true;
        return true;
    }
};

CORVADXShowSimplePlay::CORVADXShowSimplePlay(unsigned notifyMessage) : m_impl(std::make_unique<impl>())
{
    m_impl->notify_message = notifyMessage;
}

// Message number 0 means that no window message is posted.
CORVADXShowSimplePlay::CORVADXShowSimplePlay() : CORVADXShowSimplePlay(0u) {}

// Defined here, where impl is a complete type, as the unique_ptr needs to delete it.
CORVADXShowSimplePlay::~CORVADXShowSimplePlay() = default;

// The previous file is closed before the arguments are checked, so a refused call also leaves the
// player empty.
bool CORVADXShowSimplePlay::render_file(platform::HWND owner, const platform::RECT &rect, const wchar_t *path)
{
    impl &p = *m_impl;
    p.release();
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (owner == nullptr || table == nullptr || !table->is_window(owner))
        return false;
    if (!p.open(path))
        return false;
    p.table = table;
    p.owner = owner;
    p.rect = rect;
    p.state = 1;
    p.window = std::make_unique<CORVAPictureWnd>();
    if (!p.window->CreatePicture(owner, rect))
        return false;
    // Needs the window to exist already, since take_picture() hands it the first picture.
    p.seek_to(0);
    p.fit();
    return true;
}

// Plays without a window of its own; the pictures are reached through get_still_image().
bool CORVADXShowSimplePlay::render_file(const wchar_t *path)
{
    impl &p = *m_impl;
    p.release();
    if (!p.open(path))
        return false;
    p.table = platform::ui::window_table::current();
    p.state = 1;
    p.seek_to(0);
    return true;
}

// Goes on from wherever the decoder stands, after a pause as after a stop.
bool CORVADXShowSimplePlay::play()
{
    impl &p = *m_impl;
    if (!p.ready || (p.state != 1 && p.state != 2))
        return false;
    p.state = 3;
    p.start_worker();
    return true;
}

// Does not rewind: the position stays until the next seek.
bool CORVADXShowSimplePlay::stop()
{
    impl &p = *m_impl;
    if (!p.ready || (p.state != 2 && p.state != 3))
        return false;
    p.halt();
    p.state = 1;
    return true;
}

bool CORVADXShowSimplePlay::pause()
{
    impl &p = *m_impl;
    if (!p.ready || p.state != 3)
        return false;
    // The decoding thread stops at its next picture; it waits at most one frame interval.
    p.halt();
    p.state = 2;
    // Posted after the worker has been joined, so no event of that run can follow it.
    p.post_event(kEventPaused);
    return true;
}

// A seekType of 0 is an absolute time, any other an offset from the current picture: at 2000 ms,
// -500 goes to 1500. Targets below zero become 0 in seek_to(). A running player keeps state 3 and
// gets a new worker, whose clock starts at the new position.
bool CORVADXShowSimplePlay::seek_time(int64_t milliseconds, int seekType)
{
    impl &p = *m_impl;
    if (!p.ready)
        return false;
    const bool running = p.state == 3;
    p.halt();
    int64_t target = milliseconds;
    if (seekType != 0)
    {
        // The scope ends before seek_to(), because take_picture() locks the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> hold(p.lock);
        target += std::max<int64_t>(p.picture_ms, 0);
    }
    const bool done = p.seek_to(target);
    if (running)
        p.start_worker();
    return done;
}

bool CORVADXShowSimplePlay::seek_frame(int64_t frame, int seekType)
{
    impl &p = *m_impl;
    if (!p.ready || !is_supported_frame())
        return false;
    const AVRational rate = p.stream->avg_frame_rate;
    // Frame number to time at the average rate: at 30000/1001, frame 300 is 300 * 1001000 / 30000
    // = 10010 ms. is_supported_frame() has ruled out a zero divisor.
    return seek_time(av_rescale(frame, int64_t{1000} * rate.den, rate.num), seekType);
}

bool CORVADXShowSimplePlay::is_supported_time()
{
    return m_impl->ready;
}

bool CORVADXShowSimplePlay::is_supported_frame()
{
    impl &p = *m_impl;
    return p.ready && p.stream->avg_frame_rate.num > 0 && p.stream->avg_frame_rate.den > 0;
}

int64_t CORVADXShowSimplePlay::get_total_time()
{
    impl &p = *m_impl;
    if (!p.ready)
        return 0;
    if (p.stream->duration != AV_NOPTS_VALUE && p.stream->duration > 0)
        return av_rescale_q(p.stream->duration, p.stream->time_base, AVRational{1, 1000});
    // The container's own duration is in microseconds. An unknown one is negative and yields 0.
    return p.format->duration > 0 ? p.format->duration / 1000 : 0;
}

int64_t CORVADXShowSimplePlay::get_total_frame()
{
    impl &p = *m_impl;
    if (!p.ready)
        return 0;
    // The count is 0 when the container does not state it; the total is then estimated from
    // duration and average rate, 10010 ms at 30000/1001 giving 300.
    if (p.stream->nb_frames > 0)
        return p.stream->nb_frames;
    if (!is_supported_frame())
        return 0;
    const AVRational rate = p.stream->avg_frame_rate;
    return av_rescale(get_total_time(), rate.num, int64_t{1000} * rate.den);
}

// Empties the queue, so a later wait sees only events posted after this call.
platform::LRESULT CORVADXShowSimplePlay::notify_handle(platform::WPARAM, platform::LPARAM)
{
    impl &p = *m_impl;
    if (p.ready)
    {
        std::lock_guard<std::mutex> hold(p.event_lock);
        p.events.clear();
    }
    return 0;
}

bool CORVADXShowSimplePlay::wait_for_eventcode(int32_t eventCode, int32_t timeoutMs)
{
    impl &p = *m_impl;
    if (!p.ready)
        return false;
    std::unique_lock<std::mutex> hold(p.event_lock);
    for (;;)
    {
        // The wait gives up event_lock while it sleeps, which lets post_event() add a code. A
        // timeout of 0 or less only looks at what is already queued.
        if (!p.event_wake.wait_for(hold, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                   [&] { return !p.events.empty(); }))
            return false;
        const int32_t code = p.events.front();
        // Codes other than the wanted one are discarded, so waiting for one event loses those
        // queued before it.
        p.events.pop_front();
        if (code == eventCode)
            return true;
    }
}

bool CORVADXShowSimplePlay::move_window(int x, int y)
{
    impl &p = *m_impl;
    if (!p.ready)
        return false;
    // Size taken before the rectangle is overwritten: {10, 10, 330, 250} moved to 50, 60 becomes
    // {50, 60, 370, 300}.
    const int w = p.rect.right - p.rect.left, h = p.rect.bottom - p.rect.top;
    p.rect = platform::RECT{x, y, x + w, y + h};
    if (p.window && p.window->m_hWnd != nullptr)
        p.window->MoveWindow(x, y, w, h, true);
    p.fit();
    return true;
}

// The upper left corner stays; only the right and bottom edges move.
bool CORVADXShowSimplePlay::resize_window(int width, int height)
{
    impl &p = *m_impl;
    if (!p.ready)
        return false;
    p.rect.right = p.rect.left + width;
    p.rect.bottom = p.rect.top + height;
    if (p.window && p.window->m_hWnd != nullptr)
        p.window->MoveWindow(p.rect.left, p.rect.top, width, height, true);
    p.fit();
    return true;
}

bool CORVADXShowSimplePlay::visible_window(bool show)
{
    impl &p = *m_impl;
    if (!p.ready || !p.window || p.window->m_hWnd == nullptr)
        return false;
    p.window->ShowWindow(show ? platform::SW_SHOW : platform::SW_HIDE);
    return true;
}

// The size of the video itself, independent of the window's rectangle.
bool CORVADXShowSimplePlay::get_video_size(platform::SIZE &size)
{
    impl &p = *m_impl;
    if (!p.ready || p.state == 0)
        return false;
    size.cx = p.codec->width;
    size.cy = p.codec->height;
    return true;
}

bool CORVADXShowSimplePlay::enable_still_image(bool on)
{
    impl &p = *m_impl;
    if (p.still_image == on)
        return true;
    p.still_image = on;
    if (p.state == 3)
    {
        // As the graph did: stopped and run again around the switch.
        p.halt();
        p.state = 1;
        p.state = 3;
        p.start_worker();
    }
    return true;
}

bool CORVADXShowSimplePlay::is_enable_still_image() const
{
    return m_impl->still_image;
}

bool CORVADXShowSimplePlay::get_still_image(image_buffer &image)
{
    impl &p = *m_impl;
    if (!p.ready || p.state == 0 || !p.still_image)
        return false;
    // Held until the image is built, so the worker cannot swap the picture during the copy.
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.picture.empty() || p.width > kMaxPictureSide || p.height > kMaxPictureSide)
        return false;
    // A BMP file in memory: 24-bit bottom-up rows padded to 4 bytes.
    const int row = (p.width * 3 + 3) & ~3;
    // A width of 5 gives rows of 16 bytes (15 rounded up), so 3 rows take 48 and the file 102. At
    // the largest side the data is 24576 * 8192 = 201326592 bytes, which fits 32 bits.
    const uint32_t data = static_cast<uint32_t>(row) * static_cast<uint32_t>(p.height);
    // 14 bytes of file header and 40 of info header come before the pixels. Zero filling also
    // supplies the row padding and the fields not set below, among them compression, where 0 means
    // none.
    std::vector<uint8_t> bmp(54 + static_cast<size_t>(data), 0);
    // Writes byte by byte, low byte first as BMP requires, whatever the machine's byte order.
    auto put16 = [&](size_t at, uint32_t v)
    {
        bmp[at] = static_cast<uint8_t>(v);
        bmp[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v)
    {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, data + 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(p.width));
    put32(22, static_cast<uint32_t>(p.height));
    put16(26, 1);
    put16(28, 24);
    put32(34, data);
    for (int y = 0; y < p.height; ++y)
    {
        // The picture is stored top-down and the BMP bottom-up, so file row 0 is the picture's
        // last row. Both keep blue, green, red in that order; only the fourth byte is left out.
        const uint8_t *from = p.picture.data() + static_cast<size_t>(p.height - 1 - y) * p.width * 4;
        uint8_t *to = bmp.data() + 54 + static_cast<size_t>(y) * row;
        for (int x = 0; x < p.width; ++x)
            std::memcpy(to + 3 * x, from + 4 * x, 3);
    }
    return image.load(bmp.data(), bmp.size(), 0);
}

int CORVADXShowSimplePlay::state() const
{
    return m_impl->state;
}

platform::RECT CORVADXShowSimplePlay::destination() const
{
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->dest;
}

// Gives -1 until a first picture has been taken.
int64_t CORVADXShowSimplePlay::current_picture_time() const
{
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->picture_ms;
}
} // namespace ORVA

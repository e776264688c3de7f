// The start-up splash and its renderer.
#include <orva/ui/splash.h>

#include <orva/desktop_utils.h>
#include <orva/frame.h>
#include <orva/ui/app.h>
#include <orva/ui/module.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

namespace ORVA
{
namespace
{
using platform::LOGFONTW;
using platform::ui::RGB;
using platform::ui::table;

// Shows a start-up window whose picture is composed on a second thread while the window's own
// thread does the showing. The constructor makes window, image and thread; the thread advances
// fades by elapsed ticks, composes a frame and posts a message, and the window procedure copies
// that frame to the screen. The destructor switches the thread from start-up fades to last fades,
// then to a short wait and a posted close, and pumps messages until it ends. Both sides share one
// splash_state, whose mutex is not recursive, so calls that send window messages are made with it
// released.
constexpr BYTE channel(COLORREF c, int shift)
{
    return static_cast<BYTE>((c >> shift) & 0xFF);
}

// Each channel (a + k b) / (k + 1), integer division.
COLORREF mix(COLORREF a, COLORREF b, int k)
{
    COLORREF out = 0;
    for (int shift : {0, 8, 16})
        out |= static_cast<COLORREF>((channel(a, shift) + k * channel(b, shift)) / (k + 1)) << shift;
    return out;
}

// Moves each channel halfway to white: 61 becomes (61 + 255) / 2 = 158.
COLORREF lighten_half(COLORREF g)
{
    COLORREF out = 0;
    for (int shift : {0, 8, 16})
        out |= static_cast<COLORREF>((channel(g, shift) + 255) / 2) << shift;
    return out;
}

// Copies the bytes because bitmap header fields sit at offsets such as 10, 14 and 18, which are
// not aligned for a 32-bit read.
uint32_t read32(const unsigned char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t read16(const unsigned char *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// A picture of 8, 16, 24 or 32 bits as 32 bits with rows bottom-up; other depths give the empty
// image. Pictures without alpha become opaque. Only bytes inside the image's block are read.
image_buffer to_blendable(const image_buffer &source)
{
    if (source.empty() || source.buffer().size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return image_buffer();
    const BITMAPINFOHEADER &bi = *source.bi();
    const int32_t width = bi.biWidth;
    const int32_t height = bi.biHeight < 0 ? -bi.biHeight : bi.biHeight;
    const unsigned bits = bi.biBitCount;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || bi.biCompression != 0 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return image_buffer();
    const size_t stride = source.scanline_bytes();
    const size_t offset = source.bf()->bfOffBits;
    const size_t total = source.buffer().size();
    // offset is tested first, so total - offset cannot wrap below zero. The limits of 4096 on both
    // sides keep the product small.
    if (offset > total || stride * size_t(height) > total - offset)
        return image_buffer();
    const auto *base = reinterpret_cast<const unsigned char *>(source.buffer().cdata());
    const unsigned char *palette = base + sizeof(BITMAPFILEHEADER) + bi.biSize;
    // The palette fills the space between the headers and the pixels: an offset of 1078 with a
    // 40-byte header leaves 1024 bytes, or 256 entries.
    const size_t palette_entries = offset > sizeof(BITMAPFILEHEADER) + bi.biSize
                                       ? (offset - sizeof(BITMAPFILEHEADER) - bi.biSize) / 4
                                       : 0;
    image_buffer out;
    if (!out.create32(size2i{width, height}))
        return image_buffer();
    unsigned char *dst = out.pixels();
    for (int32_t row = 0; row < height; ++row)
    {
        // Memory row of the source for bottom-up row `row`.
        const int32_t from = bi.biHeight < 0 ? height - 1 - row : row;
        const unsigned char *s = base + offset + size_t(from) * stride;
        unsigned char *d = dst + size_t(row) * width * 4;
        for (int32_t x = 0; x < width; ++x, d += 4)
        {
            switch (bits)
            {
            case 32:
                std::memcpy(d, s + x * 4, 4);
                // Goes straight to the next pixel, past the line that sets alpha to 255, so a
                // 32-bit source keeps its own alpha.
                continue;
            case 24:
                d[0] = s[x * 3];
                d[1] = s[x * 3 + 1];
                d[2] = s[x * 3 + 2];
                break;
            case 16:
            {
                // Uncompressed 16-bit pixels hold 5 bits per channel, blue lowest. Scaling by 255
                // / 31 maps 31 to 255 and 16 to 131.
                const unsigned v = read16(s + x * 2);
                d[0] = static_cast<unsigned char>((v & 31) * 255 / 31);
                d[1] = static_cast<unsigned char>(((v >> 5) & 31) * 255 / 31);
                d[2] = static_cast<unsigned char>(((v >> 10) & 31) * 255 / 31);
                break;
            }
            default:
            {
                const unsigned index = s[x];
                // An index beyond the palette becomes a grey of that value, so nothing is read
                // past the palette.
                if (index < palette_entries)
                    std::memcpy(d, palette + index * 4, 3);
                else
                    d[0] = d[1] = d[2] = static_cast<unsigned char>(index);
                break;
            }
            }
            d[3] = 255;
        }
    }
    return out;
}

void make_font(platform::ui::CFont &font, const wchar_t *face, int height, int weight, BYTE charset)
{
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof lf);
    // A positive height is that of the character cell, a negative one that of the characters
    // themselves; the callers here use both kinds.
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charset;
    // Copies at most 31 characters; the memset above leaves the last one zero, so a long name is
    // still terminated.
    std::wcsncpy(lf.lfFaceName, face, 31);
    font.CreateFontIndirect(&lf);
}

// ---- the splash's process-wide state ----
constexpr unsigned kMsgShowFrame = platform::WM_APP + 0x5A1;
// How long the constructor gives the display to show the splash.
constexpr int kShowMs = 150;
constexpr LRESULT kNoActivateAndEat = 4; // MA_NOACTIVATEANDEAT

// Shared by the window's thread and the splash thread. The lock guards the image, the timers and
// the stop flag; the two atomics are read or cleared without it.
struct splash_state
{
    std::mutex lock;
    std::condition_variable wake;
    // Cleared in WM_NCDESTROY, so null means that the window is gone, whoever destroyed it.
    HWND window = nullptr;
    std::unique_ptr<CORVASplashImage> image;
    HWND foreground = nullptr;
    std::thread thread;
    std::atomic<bool> thread_done{false};
    // True while a frame message is queued, so that a slow window thread does not collect a
    // backlog of them.
    std::atomic<bool> frame_pending{false};
    bool stop = false;
    // The object that made the splash: only its destructor ends it.
    const CORVASplashWnd *owner = nullptr;
    // The splash thread's timers 3 (start-up fades), 2 (the last fades) and 4 (the wait).
    bool timer3 = false, timer2 = false, timer4 = false;
    // The ticks up to which timers 3 and 2 have been served, and the tick at which timer 4 is due.
    uint32_t last3 = 0, last2 = 0, due4 = 0;
    uint32_t close_at = 0, finish_at = 0;
};

splash_state &state()
{
    static splash_state s;
    return s;
}

uint32_t tick()
{
    return platform::get_tick_clock().tick_count();
}

// Gives the ticks since last and moves last up to now. The signed difference survives the
// counter's wrap: from 0xFFFFFFF0 to 0x10 is 32. The cap of 255 is the whole range of a fade, so
// more steps would change nothing.
int steps(uint32_t now, uint32_t &last)
{
    const int32_t elapsed = static_cast<int32_t>(now - last);
    if (elapsed <= 0)
        return 0;
    last = now;
    return std::min(elapsed, 255);
}

void splash_thread(std::promise<void> *started)
{
    splash_state &s = state();
    // The promise belongs to the constructor, which waits for this signal, so it is not used again
    // afterwards.
    started->set_value();
    // Held for the whole loop except during the wait at its end, which is when painting and notify
    // get their turn.
    std::unique_lock<std::mutex> hold(s.lock);
    while (!s.stop && s.image)
    {
        const uint32_t now = tick();
        bool composed = false;
        if (s.timer3)
            if (const int n = steps(now, s.last3); n > 0)
            {
                for (int i = 0; i < n; ++i)
                    s.image->AdvanceFade();
                s.image->Compose();
                composed = true;
            }
        if (s.timer2)
            if (const int n = steps(now, s.last2); n > 0)
            {
                // Timer 2 runs the remaining fades to their end, then hands over to timer 4, which
                // keeps the finished picture up for 500 ticks. With the fades done at tick 10,000,
                // the close is asked for at 10,500 or just after.
                if (s.image->IsFading())
                {
                    for (int i = 0; i < n; ++i)
                        s.image->AdvanceFade();
                    s.image->Compose();
                    composed = true;
                }
                else
                {
                    s.timer2 = false;
                    s.timer4 = true;
                    s.due4 = now + 500;
                }
            }
        if (s.timer4 && static_cast<int32_t>(now - s.due4) >= 0)
        {
            s.timer4 = false;
            s.close_at = now;
            // Posted, not sent: the window belongs to the other thread, and its handler for this
            // message takes the lock held here.
            table().post(s.window, platform::WM_CLOSE);
            break;
        }
        // exchange gives the old value, so a message is posted only when none is waiting; the one
        // in the queue will show the latest frame anyway.
        if (composed && !s.frame_pending.exchange(true))
            table().post(s.window, kMsgShowFrame);
        // Releases the lock for about a millisecond, or until stop is set and signalled.
        s.wake.wait_for(hold, std::chrono::milliseconds(1), [&] { return s.stop; });
    }
    s.thread_done = true;
}

void paint_frame(HWND window)
{
    splash_state &s = state();
    CDC dc;
    if (dc.CreateWindowDC(window))
    {
        // Keeps the splash thread from composing into the frame while it is being copied.
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.image)
            dc.BitBlt(0, 0, CORVASplashWnd::kWidth, CORVASplashWnd::kHeight, &s.image->frame(), 0, 0,
                      platform::ui::SRCCOPY);
        // GDI may batch the copy; flushing under the lock completes it before the frame can change
        // again.
        platform::ui::GdiFlush();
    }
    // The paint used a window context and not BeginPaint, so the area has to be validated here or
    // WM_PAINT would keep coming.
    table().validate(window);
}

// Asks for a paint and carries it out now, so a display's backend shows the new frame.
void show_frame(HWND window)
{
    table().invalidate(window);
    table().update_window(window);
}

LRESULT splash_procedure(HWND window, unsigned message, WPARAM wparam, LPARAM lparam)
{
    splash_state &s = state();
    switch (message)
    {
    case platform::WM_PAINT:
        paint_frame(window);
        return 0;
    case platform::WM_ERASEBKGND:
        // Reports the background as erased; the frame covers the whole window, so erasing would
        // just flicker.
        return 1;
    case platform::WM_MOUSEACTIVATE:
        // A click neither activates the splash nor is passed on as a mouse message.
        return kNoActivateAndEat;
    case kMsgShowFrame:
        // Cleared before painting, so a frame composed from here on posts a message of its own.
        s.frame_pending = false;
        show_frame(window);
        return 0;
    case platform::WM_CLOSE:
    {
        HWND foreground = nullptr;
        {
            // Copied under the lock and used after its release, because destroy_window leads to
            // WM_NCDESTROY, which locks again.
            std::lock_guard<std::mutex> hold(s.lock);
            foreground = s.foreground;
        }
        // Done while the splash still exists, before its destruction can make the system choose
        // another window to activate.
        if (foreground != nullptr)
            ForceSetForegroundWindow(foreground);
        table().destroy_window(window);
        return 0;
    }
    case platform::WM_NCDESTROY:
    {
        platform::ui::release_window_picture(window);
        std::lock_guard<std::mutex> hold(s.lock);
        s.window = nullptr;
        // Ends the splash thread when the window goes by another way than its own close request.
        s.stop = true;
        s.wake.notify_all();
        break;
    }
    default:
        break;
    }
    return table().default_handling(window, message, wparam, lparam);
}
} // namespace

// ---- CORVASplashImage ----

CORVASplashImage::CORVASplashImage() = default;
CORVASplashImage::~CORVASplashImage() = default;

bool CORVASplashImage::Create(HWND window, const CSize &size)
{
    return Create(window, size, view_module_handle());
}

// A background that is missing or of another format is no failure: m_bits stays null and the texts
// are drawn without it. False means that one of the two pictures could not be made.
bool CORVASplashImage::Create(HWND, const CSize &size, HMODULE resources)
{
    scoped_resource_module resource_module(resources);
    m_size = size;
    m_bits = nullptr;
    xbuffer packed;
    if (packed.load(resources, 107, L"GZ") && packed.inflate(m_bitmap))
    {
        const auto *b = reinterpret_cast<const unsigned char *>(m_bitmap.cdata());
        const size_t n = m_bitmap.size();
        // Accepts only an uncompressed 24-bit bitmap with the 40-byte info header; 54 bytes are
        // both headers together.
        if (n >= 54 && b[0] == 'B' && b[1] == 'M' && read32(b + 14) == 40 && read16(b + 26) == 1 &&
            read16(b + 28) == 24 && read32(b + 30) == 0)
        {
            const int32_t w = static_cast<int32_t>(read32(b + 18));
            const int32_t h = static_cast<int32_t>(read32(b + 22));
            const uint32_t offset = read32(b + 10);
            const int32_t rows = h < 0 ? -h : h;
            // Rows are padded to 4 bytes: a width of 481 takes 1443 bytes and is stored as 1444.
            // 64-bit arithmetic keeps the size test below from overflowing.
            const uint64_t stride = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
            // The pixels must lie inside the inflated file.
            if (w > 0 && rows > 0 && w <= 32767 && rows <= 32767 && offset <= n &&
                stride * rows <= n - offset)
            {
                // Points into m_bitmap, so that buffer has to stay unchanged for as long as m_bits
                // is used.
                m_bits = b + offset;
                m_bitmap_width = w;
                m_bitmap_height = h;
            }
        }
    }
    if (!m_frame.create(size) || !m_background.create(size))
        return false;
    m_frame.SetBkMode(platform::ui::TRANSPARENT);
    m_background.SetBkMode(platform::ui::TRANSPARENT);
    make_font(m_status_font, ORVAGetUIFontFaceName(), -11, platform::ui::FW_BOLD, ORVAGetUIFontCharSet());
    // Drawn here because Compose redraws the background only during a fade, and no module picture
    // exists yet.
    RenderBackground();
    Compose();
    return true;
}

void CORVASplashImage::DrawGlowText(CDC &dc, int x, int y, const wchar_t *text, COLORREF text_colour,
                                    COLORREF glow)
{
    const int length = static_cast<int>(std::wcslen(text));
    const int left = x - dc.GetTextExtent(text, length).cx;
    const COLORREF light = lighten_half(glow);
    struct pass
    {
        int dx, dy, k;
    };
    // Each pass is an offset and a weight for mix. A glow channel of 128 has 191 as its light
    // form; weight 3 gives (191 + 384) / 4 = 143 and weight 7 gives 135, so the later passes come
    // closer to the plain glow colour.
    static constexpr pass passes[] = {{-1, -1, 3}, {1, -1, 3}, {-1, 1, 3}, {1, 1, 3},
                                      {-2, 0, 4},  {0, -1, 5}, {2, 0, 6},  {0, 1, 7}};
    for (const pass &p : passes)
    {
        dc.SetTextColor(mix(light, glow, p.k));
        dc.TextOut(left + p.dx, y + p.dy, text, length);
    }
    // The text itself goes last, over its glow.
    dc.SetTextColor(text_colour);
    dc.TextOut(left, y, text, length);
}

void CORVASplashImage::RenderBackground()
{
    const int W = m_size.cx, H = m_size.cy;
    if (m_bits != nullptr)
    {
        platform::ui::dib_layout layout;
        layout.width = m_bitmap_width;
        // The layout takes a positive height and has the row order in bottom_up, where the file
        // uses the sign of the height.
        layout.height = m_bitmap_height < 0 ? -m_bitmap_height : m_bitmap_height;
        layout.bits_per_pixel = 24;
        layout.bottom_up = m_bitmap_height > 0;
        platform::ui::StretchDIBits(m_background.GetSafeHdc(), 0, 0, W, H, 0, 0, layout.width, layout.height,
                                    m_bits, layout, platform::ui::SRCCOPY);
    }
    const COLORREF notice = platform::ui::RGB(240, 240, 240), notice_glow = platform::ui::RGB(2, 61, 128);
    platform::ui::CFont font16, font20, font11;
    make_font(font16, L"Times New Roman", 16, platform::ui::FW_NORMAL, 0);
    make_font(font20, L"Times New Roman", 20, platform::ui::FW_NORMAL, platform::ui::ANSI_CHARSET);
    make_font(font11, L"Times New Roman", -11, platform::ui::FW_NORMAL, platform::ui::ANSI_CHARSET);
    platform::ui::CFont *old = m_background.SelectObject(&font16);
    DrawGlowText(m_background, W - 6, H - 37, L"Rivora is free software under the terms of its licence.",
                 notice, notice_glow);
    DrawGlowText(m_background, W - 6, H - 21, L"Copyright (C) 2026 the Rivora developers", notice,
                 notice_glow);
    DrawGlowText(m_background, 411, 96, L"Geographic information system", platform::ui::RGB(226, 154, 60),
                 platform::ui::RGB(136, 87, 47));
    m_background.SelectObject(&font20);
    // Stays empty, and draws nothing, when there is no application object.
    CStringW version;
    if (CORVAApp *app = ORVAGetApp())
        version = app->VersionString();
    DrawGlowText(m_background, W - 6, H - 73, version.GetString(), notice, notice_glow);
    m_background.SelectObject(&font11);
    CStringW build;
    build.Format(L"Build %s (%s)", GetGitCommitDate(), GetGitCommitID());
    DrawGlowText(m_background, W - 6, H - 55, build.GetString(), notice, notice_glow);
    // The three fonts are locals, and a font must not be selected in a context when it is deleted.
    m_background.SelectObject(old);
}

void CORVASplashImage::BlendModuleImage(const module_image &record)
{
    if (!record.has_image || !record.image || record.image->empty() || m_background.bits() == nullptr)
        return;
    const image_buffer &picture = *record.image;
    const BITMAPINFOHEADER &bi = *picture.bi();
    if (bi.biBitCount != 32 || bi.biWidth <= 0 || bi.biHeight <= 0)
        return;
    // Earlier GDI drawing may still be batched; it has to be in the bits before they are read and
    // written directly.
    platform::ui::GdiFlush();
    const int w = bi.biWidth, h = bi.biHeight;
    const int W = m_background.width(), H = m_background.height();
    const unsigned char *src = picture.pixels();
    auto *dst = reinterpret_cast<unsigned char *>(m_background.bits());
    const double f = record.fade;
    for (int i = 0; i < h; ++i)
    {
        // Rows that the offset puts outside the background are skipped; columns start 3 pixels in
        // and are cut at its right edge.
        const int row = i + record.row_offset;
        if (row < 0 || row >= H)
            continue;
        for (int j = 0; j < w && j + 3 < W; ++j)
        {
            const unsigned char *s = src + (size_t(i) * w + j) * 4;
            unsigned char *d = dst + (size_t(row) * W + j + 3) * 4;
            // Reveals the picture from right to left. At level 64 the left half is hidden and the
            // right edge is at about one half; at 128 the opacity rises from 0 at the left to full
            // at the right; at 192 the left edge is at one half and the right half is complete.
            const double t = std::clamp(f / 128.0 - (1.0 - double(j) / w), 0.0, 1.0);
            const int o = std::clamp(static_cast<int>(s[3] * t), 0, 255);
            // An integer blend by the pixel's own alpha times the reveal: a source of 200 over 100
            // with o = 51 gives (10200 + 20400) / 255 = 120.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<unsigned char>((s[c] * o + d[c] * (255 - o)) / 255);
            d[3] = s[3];
        }
    }
}

void CORVASplashImage::Compose()
{
    const bool fading = IsFading();
    if (fading)
    {
        // The blend mixes into the background, so it starts from a fresh one; otherwise each step
        // would add to the last. When nothing fades, the background stays as last blended and only
        // the copy and the status text are redone.
        RenderBackground();
        for (const auto &[module, record] : m_images)
            if (record.has_image)
                BlendModuleImage(record);
    }
    m_frame.BitBlt(0, 0, m_size.cx, m_size.cy, &m_background, 0, 0, platform::ui::SRCCOPY);
    platform::ui::CFont *old = m_frame.SelectObject(&m_status_font);
    m_frame.SetTextColor(platform::ui::RGB(255, 255, 255));
    m_frame.TextOut(32, m_size.cy - 102, m_status1.GetString(), m_status1.GetLength());
    m_frame.TextOut(32, m_size.cy - 90, m_status2.GetString(), m_status2.GetLength());
    m_frame.SelectObject(old);
    // Completes the drawing before the caller releases the lock and the window's thread copies the
    // frame.
    platform::ui::GdiFlush();
}

void CORVASplashImage::CollectModuleImages()
{
    if (CORVAApp *app = ORVAGetApp())
        CollectModuleImages(app->module_mgr().modules());
}

void CORVASplashImage::CollectModuleImages(const std::list<CORVAModule *> &modules)
{
    for (CORVAModule *module : modules)
    {
        // A known module is skipped, so collecting again does not restart its fade.
        if (m_images.count(module) != 0)
            continue;
        module_image record;
        image_buffer picture;
        // When reached from notify this call runs under the splash's lock, so get_splash_image
        // must not call back into functions that take it.
        record.has_image = module->get_splash_image(picture);
        // Pictures of any depth blend as 32 bits; one that cannot be read counts as none.
        if (record.has_image)
        {
            picture = to_blendable(picture);
            record.has_image = !picture.empty();
        }
        record.image = std::make_unique<image_buffer>(std::move(picture));
        // Modules without a picture are recorded too, which keeps them from being asked again.
        m_images.emplace(module, std::move(record));
    }
}

// Records without a picture do not count, so an empty or pictureless map is not fading.
bool CORVASplashImage::IsFading() const
{
    return std::any_of(m_images.begin(), m_images.end(),
                       [](const auto &entry) { return entry.second.has_image && entry.second.fade < 255; });
}

// One step per call, stopping at 255; the splash thread calls it once for each elapsed tick.
void CORVASplashImage::AdvanceFade()
{
    for (auto &[module, record] : m_images)
        record.fade = std::min(record.fade + 1, 255);
}

// A null line keeps the old text and an empty one clears it. The text is just stored here and
// enters the frame at the next Compose.
void CORVASplashImage::set_status(const wchar_t *line1, const wchar_t *line2)
{
    if (line1 != nullptr)
        m_status1 = line1;
    if (line2 != nullptr)
        m_status2 = line2;
}

// ---- CORVASplashWnd ----

CORVASplashWnd::CORVASplashWnd()
{
    splash_state &s = state();
    // One splash at a time: a second object leaves the state alone, and since owner is not set to
    // it, its destructor does nothing either.
    if (s.window != nullptr || s.thread.joinable())
        return;
    platform::ui::window_class cls;
    cls.name = kClassName;
    cls.module = view_module_handle();
    if (!table().register_class(cls))
        return;
    const platform::RECT area = table().work_area();
    platform::ui::window_params params;
    params.class_name = kClassName;
    params.style = platform::WS_POPUP;
    params.ex_style = platform::WS_EX_NOACTIVATE | platform::WS_EX_TOOLWINDOW | platform::WS_EX_TOPMOST;
    // Centres on the work area: a width from 0 to 1920 gives 960 - 240 = 720.
    const int x = (area.left + area.right) / 2 - kWidth / 2;
    const int y = (area.top + area.bottom) / 2 - kHeight / 2;
    params.rect = platform::RECT{x, y, x + kWidth, y + kHeight};
    params.module = view_module_handle();
    HWND window = table().create_window(params, splash_procedure);
    if (window == nullptr)
    {
        table().unregister_class(kClassName);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.window = window;
        s.image = std::make_unique<CORVASplashImage>();
        // The image is ready before the window is shown, because WM_PAINT copies from it.
        s.image->Create(window, CSize(kWidth, kHeight));
        s.image->set_status(L"initializing Rivora", L"");
        s.image->Compose();
        s.stop = false;
        s.thread_done = false;
        s.frame_pending = false;
        s.timer3 = true;
        s.timer2 = s.timer4 = false;
        // Fades count from here, so the ticks before this moment add no steps.
        s.last3 = tick();
        s.close_at = s.finish_at = 0;
        s.foreground = nullptr;
        s.owner = this;
    }
    // Shown without activation, and outside the lock, since painting takes it.
    table().show_window(window, platform::SW_SHOWNA);
    show_frame(window);
    // On the screen before the constructor returns: the start-up runs a while before its loop
    // does, so the native form is made and drawn now.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShowMs);
         std::chrono::steady_clock::now() < until;)
        table().update_native(10);
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    try
    {
        s.thread = std::thread(splash_thread, &started);
    }
    catch (const std::system_error &)
    {
        // No thread: no splash.
        table().destroy_window(window);
        // Taken after destroy_window, whose WM_NCDESTROY handler locks the same mutex. With owner
        // null the destructor has nothing to end.
        std::lock_guard<std::mutex> hold(s.lock);
        s.image.reset();
        s.owner = nullptr;
        return;
    }
    ready.wait();
}

CORVASplashWnd::~CORVASplashWnd()
{
    splash_state &s = state();
    {
        // A second splash object made while one shows has nothing of its own to end.
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.owner != this)
            return;
    }
    if (s.thread.joinable())
    {
        {
            std::lock_guard<std::mutex> hold(s.lock);
            // Swaps the start-up timer for the closing one: the fades still run to their end,
            // followed by the wait and the close. Without a window there is nothing to finish, so
            // the thread is told to stop.
            s.timer3 = false;
            if (s.window != nullptr)
            {
                s.timer2 = true;
                s.last2 = tick();
                s.finish_at = s.last2;
            }
            else
                s.stop = true;
            s.wake.notify_all();
        }
        // The splash thread asks this thread, the window's, for frames and for the close.
        while (!s.thread_done)
        {
            // Runs with the lock free, since the handlers called from here take it. Without this
            // pumping the last frames would not be shown.
            table().run_waiting();
            table().update_native(0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        s.thread.join();
        // The thread ends right after posting its close request, so that message can still be in
        // the queue.
        table().run_waiting();
    }
    // Read under the lock but destroyed after it, for the same reason as in the constructor's
    // failure path.
    HWND leftover = nullptr;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        leftover = s.window;
    }
    if (leftover != nullptr)
        table().destroy_window(leftover);
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.image.reset();
        s.owner = nullptr;
    }
    table().unregister_class(kClassName);
}

// Does nothing once the image is gone. The handle is copied so that the window is painted after
// the lock is released.
void CORVASplashWnd::notify(const wchar_t *text1, const wchar_t *text2, bool collect)
{
    splash_state &s = state();
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (!s.image)
            return;
        s.image->set_status(text1, text2);
        if (collect)
            s.image->CollectModuleImages();
        window = s.window;
    }
    if (window != nullptr)
    {
        show_frame(window);
        // The notices come from steps that keep the loop waiting: the new text reaches the
        // screen now.
        table().update_native(0);
    }
}

// The window is brought forward when the splash closes, not now.
void CORVASplashWnd::set_foreground(HWND window)
{
    std::lock_guard<std::mutex> hold(state().lock);
    state().foreground = window;
}

void CORVASplashWnd::ToForeground()
{
    // window() has released the lock by the time it returns, so none is held during the switch.
    HWND window = CORVASplashWnd::window();
    if (window != nullptr)
        ForceSetForegroundWindow(window);
}

HWND CORVASplashWnd::window() noexcept
{
    std::lock_guard<std::mutex> hold(state().lock);
    return state().window;
}

uint32_t CORVASplashWnd::close_requested_at() noexcept
{
    std::lock_guard<std::mutex> hold(state().lock);
    return state().close_at;
}

uint32_t CORVASplashWnd::finish_requested_at() noexcept
{
    std::lock_guard<std::mutex> hold(state().lock);
    return state().finish_at;
}

// f runs with the lock held: it must not call the functions here that take it, and a long run
// holds up the fades and the painting.
void CORVASplashWnd::with_image(const std::function<void(CORVASplashImage &)> &f)
{
    std::lock_guard<std::mutex> hold(state().lock);
    if (state().image)
        f(*state().image);
}
} // namespace ORVA

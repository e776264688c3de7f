// The view busy overlay: the snapshot of the main frame's view, the fade steps on the window
// timer, and the Stack Blur of the picture.
//
// Stack Blur (Mario Klingemann, 2004) approximates a Gaussian by a tent kernel of radius r whose
// weights rise 1, 2, ..., r + 1 and fall again; the running sums of the stack's rising and falling
// halves make each pass cost the same for every radius. The weights add up to (r + 1)^2, and the
// division by it is a multiplication and a shift from the algorithm's two standard tables: the
// shift is the largest that keeps the multiplier, 2^shift / (r + 1)^2 rounded up, at most 512.
#include <orva/ui/view_disabler.h>

#include <orva/scene/view3d.h>
#include <orva/ui/frame_wnd.h>

#include <platform/gdi_records.h>
#include <platform/ui/window_table.h>

#include <orva/ui/shell_draw.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ORVA
{
namespace
{
struct stack_blur_tables
{
    uint16_t mul[255];
    uint8_t shr[255];
};

constexpr stack_blur_tables make_stack_blur_tables()
{
    stack_blur_tables t{};
    for (uint64_t r = 0; r < 255; ++r)
    {
        const uint64_t div = (r + 1) * (r + 1);
        uint64_t shift = 0;
        while (((uint64_t{1} << (shift + 1)) + div - 1) / div <= 512)
            ++shift;
        t.mul[r] = static_cast<uint16_t>(((uint64_t{1} << shift) + div - 1) / div);
        t.shr[r] = static_cast<uint8_t>(shift);
    }
    return t;
}

constexpr stack_blur_tables kStackBlur = make_stack_blur_tables();
static_assert(kStackBlur.mul[0] == 512 && kStackBlur.shr[0] == 9);
static_assert(kStackBlur.mul[2] == 456 && kStackBlur.shr[2] == 12);
static_assert(kStackBlur.mul[22] == 496 && kStackBlur.shr[22] == 18);
static_assert(kStackBlur.mul[64] == 497 && kStackBlur.shr[64] == 21);

// One pass over count pixels from first, step bytes apart, in place, for lanes neighbouring
// lines at once (lane_step bytes apart): the vertical pass walks each row once for a block of
// columns instead of once a column. stack holds (2 radius + 1) x lanes x 3 values, sums 9 x lanes.
void stack_blur_lines(uint8_t *first, int count, ptrdiff_t step, int lanes, ptrdiff_t lane_step, int radius,
                      std::vector<uint32_t> &stack, std::vector<uint32_t> &sums)
{
    const uint32_t mul = kStackBlur.mul[radius];
    const uint32_t shr = kStackBlur.shr[radius];
    const int div = 2 * radius + 1;
    const int last = count - 1;
    const int width = lanes * 3;
    // The sums and the stack never alias the picture's bytes: told so, the compiler keeps them
    // out of memory round trips after every byte written.
    uint32_t *__restrict sum = sums.data();
    uint32_t *__restrict sum_in = sum + width;
    uint32_t *__restrict sum_out = sum_in + width;
    std::fill(sums.begin(), sums.begin() + 3 * width, 0u);
    const auto pixel = [&](const uint8_t *line, int lane, int c) { return uint32_t(line[lane * lane_step + c]); };
    for (int i = 0; i <= radius; ++i)
    {
        uint32_t *s = stack.data() + static_cast<size_t>(i) * width;
        for (int k = 0; k < lanes; ++k)
            for (int c = 0; c < 3; ++c)
            {
                const uint32_t v = pixel(first, k, c);
                s[k * 3 + c] = v;
                sum[k * 3 + c] += v * static_cast<uint32_t>(i + 1);
                sum_out[k * 3 + c] += v;
            }
    }
    const uint8_t *src = first;
    for (int i = 1; i <= radius; ++i)
    {
        if (i <= last)
            src += step;
        uint32_t *s = stack.data() + static_cast<size_t>(i + radius) * width;
        for (int k = 0; k < lanes; ++k)
            for (int c = 0; c < 3; ++c)
            {
                const uint32_t v = pixel(src, k, c);
                s[k * 3 + c] = v;
                sum[k * 3 + c] += v * static_cast<uint32_t>(radius + 1 - i);
                sum_in[k * 3 + c] += v;
            }
    }
    int stack_at = radius;
    int xp = radius < last ? radius : last;
    src = first + xp * step;
    uint8_t *dst = first;
    for (int x = 0; x < count; ++x, dst += step)
    {
        int start = stack_at + div - radius;
        if (start >= div)
            start -= div;
        uint32_t *__restrict leaving = stack.data() + static_cast<size_t>(start) * width;
        if (xp < last)
        {
            src += step;
            ++xp;
        }
        if (++stack_at >= div)
            stack_at = 0;
        const uint32_t *__restrict middle = stack.data() + static_cast<size_t>(stack_at) * width;
        for (int k = 0; k < lanes; ++k)
        {
            uint8_t *d = dst + k * lane_step;
            const uint8_t *in = src + k * lane_step;
            for (int c = 0; c < 3; ++c)
            {
                const int j = k * 3 + c;
                d[c] = static_cast<uint8_t>((sum[j] * mul) >> shr);
                sum[j] -= sum_out[j];
                sum_out[j] -= leaving[j];
                leaving[j] = in[c];
                sum_in[j] += in[c];
                sum[j] += sum_in[j];
                sum_out[j] += middle[j];
                sum_in[j] -= middle[j];
            }
        }
    }
}

view3d *view_disabler_main_view()
{
    CORVAFrameWnd *frame = CORVAFrameWnd::main_frame();
    return frame != nullptr ? frame->active_view3d() : nullptr;
}
} // namespace

void CORVAViewDisablerWnd::Blur(uint8_t *destination, const uint8_t *source, int width, int height, int radius)
{
    if (destination == nullptr || source == nullptr || width <= 0 || height <= 0)
        return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (destination != source)
        std::memcpy(destination, source, bytes);
    if (radius < 1)
        return;
    if (radius > 254)
        radius = 254;
    // The stack of 2 radius + 1 entries (for a block of lanes) lives for this call only.
    constexpr int kLanes = 16;
    std::vector<uint32_t> stack(static_cast<size_t>(2 * radius + 1) * kLanes * 3), sums(static_cast<size_t>(9) * kLanes);
    const ptrdiff_t row = static_cast<ptrdiff_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        stack_blur_lines(destination + y * row, width, 4, 1, 0, radius, stack, sums);
    for (int x = 0; x < width; x += kLanes)
        stack_blur_lines(destination + x * 4, height, row, std::min(kLanes, width - x), 4, radius, stack, sums);
}

void CORVAViewDisablerWnd::Blur(CORVADIBSection &destination, const CORVADIBSection &source, int radius)
{
    if (destination.bits() == nullptr || source.bits() == nullptr || destination.size() != source.size() ||
        destination.bih().biBitCount != 32 || source.bih().biBitCount != 32)
        return;
    const CSize size = source.size();
    Blur(static_cast<uint8_t *>(destination.bits()), static_cast<const uint8_t *>(source.bits()), size.cx,
         size.cy < 0 ? -size.cy : size.cy, radius);
}

BEGIN_MESSAGE_MAP(CORVAViewDisablerWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CORVAViewDisablerWnd::CORVAViewDisablerWnd() = default;

CORVAViewDisablerWnd::~CORVAViewDisablerWnd()
{
    if (m_hWnd != nullptr && IsWindow())
    {
        BlurOut();
        DestroyWindow();
    }
    m_shown.DeleteObject();
    m_snapshot.DeleteObject();
}

bool CORVAViewDisablerWnd::Create(CWnd *parent)
{
    if (parent == nullptr)
        return false;
    CRect client;
    parent->GetClientRect(&client);
    if (!CreateEx(0, nullptr, L"", platform::WS_CHILD, client, parent, kControlId))
        return false;
    m_size = CSize(client.Width(), client.Height());
    if (!m_snapshot.create32(m_size) || !m_shown.create32(m_size))
        return false;
    // The renderer draws into the snapshot's rows; what it answers does not matter, a failed
    // render leaves the picture as made.
    if (view3d *view = view_disabler_main_view())
    {
        platform::bitmap_context target = m_snapshot.render_target(96);
        view->render_offscreen(&target, size2i{m_size.cx, m_size.cy}, 96, nullptr, nullptr, nullptr, -3);
    }
    std::memcpy(m_shown.bits(), m_snapshot.bits(), static_cast<size_t>(m_size.cx) * m_size.cy * 4);
    return true;
}

void CORVAViewDisablerWnd::repaint()
{
    Invalidate(false);
    UpdateWindow();
}

void CORVAViewDisablerWnd::OnPaint()
{
    shell_draw::paint_window(*this, [&](platform::ui::CDC &dc) {
        if (m_shown.bits() != nullptr)
            StretchDIBits(dc.GetSafeHdc(), 0, 0, m_size.cx, m_size.cy, 0, 0, m_size.cx, m_size.cy, m_shown.bits(),
                          &m_shown.bi(), platform::ui::DIB_RGB_COLORS, platform::ui::SRCCOPY);
    });
}

void CORVAViewDisablerWnd::OnTimer(platform::UINT_PTR id)
{
    Default();
    if (id != kTimerId)
        return;
    if (m_blurring_in && m_radius < 50)
    {
        Blur(m_shown, m_snapshot, m_radius);
        repaint();
        m_radius *= 2;
        return;
    }
    if (!m_blurring_in && m_radius > 1)
    {
        Blur(m_shown, m_snapshot, m_radius);
        repaint();
        m_radius /= 2;
        return;
    }
    KillTimer(kTimerId);
    m_done = true;
}

void CORVAViewDisablerWnd::WaitEffect()
{
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr)
        return;
    // Every message is handled meanwhile (the operation's progress too); the loop waits for
    // the next one when none is there, so the timer's steps come as they are due.
    while (!m_done)
    {
        if (!table->pump_message())
        {
            table->post_quit(0);
            break;
        }
    }
}

void CORVAViewDisablerWnd::BlurIn()
{
    if (m_hWnd == nullptr)
        return;
    m_blurring_in = true;
    m_done = false;
    SetTimer(kTimerId, kStepMs);
    ShowWindow(platform::SW_SHOW);
    repaint();
    WaitEffect();
}

void CORVAViewDisablerWnd::BlurOut()
{
    if (m_hWnd == nullptr || !IsWindowVisible())
        return;
    m_blurring_in = false;
    m_done = false;
    SetTimer(kTimerId, kStepMs);
    WaitEffect();
    ShowWindow(platform::SW_HIDE);
}
} // namespace ORVA

// The view busy overlay: a child window that covers a window with a still picture of the 3-D
// view, taken once when it is created, and blurs it in steps while a long operation runs; at the
// end it sharpens and hides again. The fades run on a 10 ms window timer, and BlurIn and BlurOut
// pump messages until their fade has ended, so callers must allow for re-entrance meanwhile.
#pragma once

#include <orva/ui/dib_section.h>
#include <orva/ui/wnd.h>

namespace ORVA
{
class CORVAViewDisablerWnd : public CWnd
{
public:
    CORVAViewDisablerWnd();
    // Fades a visible overlay out first, then destroys the window.
    ~CORVAViewDisablerWnd() override;
    CORVAViewDisablerWnd(const CORVAViewDisablerWnd &) = delete;
    CORVAViewDisablerWnd &operator=(const CORVAViewDisablerWnd &) = delete;

    // A hidden overlay over the parent's client area with the snapshot of the main frame's view
    // (whatever the parent); false when the window or a picture cannot be made.
    bool Create(CWnd *parent);
    // Shows the overlay and blurs it in; returns when the fade has ended.
    void BlurIn();
    // Sharpens and hides a visible overlay; returns at once when it is not visible.
    void BlurOut();

    int radius() const noexcept { return m_radius; }
    const CSize &size() const noexcept { return m_size; }
    const CORVADIBSection &snapshot() const noexcept { return m_snapshot; }
    const CORVADIBSection &shown() const noexcept { return m_shown; }

    // The destination becomes the source (both 32-bit pictures of one size) blurred with the
    // radius by Stack Blur: a horizontal then a vertical pass, edge pixels repeated, the three
    // colour bytes blurred and the fourth kept from the source. Radii from 1 to 254.
    static void Blur(CORVADIBSection &destination, const CORVADIBSection &source, int radius);
    // The same on bare pixel rows (width x height 32-bit pixels, no row padding).
    static void Blur(uint8_t *destination, const uint8_t *source, int width, int height, int radius);

    static constexpr unsigned kControlId = 1000;
    static constexpr unsigned kTimerId = 1;
    static constexpr unsigned kStepMs = 10;

protected:
    void OnPaint();
    void OnTimer(platform::UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void WaitEffect();
    void repaint();

    CSize m_size;
    CORVADIBSection m_snapshot;
    CORVADIBSection m_shown;
    int m_radius = 1;
    bool m_blurring_in = true;
    bool m_done = false;
};
} // namespace ORVA

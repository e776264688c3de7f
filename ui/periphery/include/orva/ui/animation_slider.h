// The time slider of animations: a flat groove with a thumb drawn from a small sprite, the
// position in one colour and, in a second, how far the animation is available (the limit, which
// the thumb cannot pass). The parent gets WM_NOTIFY -1000 with the reason (4 dragged or clicked
// below the limit, 7 clicked at the limit) and the new position.
#pragma once

#include <orva/ui/dib_section.h>
#include <orva/ui/wnd.h>

#include <cstdint>

namespace ORVA
{
class CORVAAnimationSlider : public CWnd
{
public:
    static constexpr const wchar_t *kClassName = L"ORVAAnimationSlider";
    static constexpr int kPosChanged = -1000;
    static constexpr int kReasonTrack = 4;
    static constexpr int kReasonLimit = 7;

    struct notify_info
    {
        NMHDR hdr;
        int reason;
        uint32_t position;
    };

    CORVAAnimationSlider();
    ~CORVAAnimationSlider() override;

    bool Create(const CRect &rect, CWnd *parent, unsigned id);
    void SetMax(uint32_t maximum);
    void SetLimit(uint32_t limit);
    void SetPos(uint32_t position);
    uint32_t GetPos() const noexcept { return m_pos; }
    uint32_t GetMax() const noexcept { return m_max; }
    uint32_t GetLimit() const noexcept { return m_limit; }
    void EnableDrawBackgroundSelf(bool on) noexcept { m_draw_background_self = on; }

    bool is_tracking() const noexcept { return m_tracking; }
    bool sprite_loaded() const noexcept { return m_sprite_ok; }
    // For tests: replaces the sprite with another module's resource 2014 of type "GZ".
    bool reload_sprite(HMODULE module);

    void PreSubclassWindow() override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    int scaled(int v) const noexcept { return (v * m_dpi + 48) / 96; }
    void attach();
    void paint();
    void draw(CDC *dc, const CRect &rect) const;
    void draw_background(CDC *dc, const CRect &rect) const;
    int calc_inner_width() const;
    int calc_inner_width(const CRect &rect) const;
    CRect calc_bar_rect(const CRect &rect) const;
    CRect calc_track_rect(int x) const;
    CRect calc_track_rect(int x, const CRect &rect) const;
    uint32_t tracking2pos(int x) const;
    int pos2tracking(uint32_t position) const;
    int pos2tracking(uint32_t position, const CRect &rect) const;
    void notify_poschanged(int reason);
    void repaint_now();

    COLORREF m_limit_band;
    COLORREF m_limit_stripe;
    COLORREF m_pos_band;
    COLORREF m_pos_stripe;
    COLORREF m_thumb_tint;
    COLORREF m_background;
    uint32_t m_pos = 0;
    uint32_t m_max = 0;
    uint32_t m_limit = 0;
    int m_dpi = 96;
    int m_left_margin = 12;
    int m_right_margin = 12;
    mutable CORVADIBSection m_buffer;
    mutable CORVAImageDraw m_sprite;
    bool m_sprite_ok = false;
    bool m_tracking = false;
    bool m_draw_background_self = false;
    bool m_attached = false;
};
} // namespace ORVA

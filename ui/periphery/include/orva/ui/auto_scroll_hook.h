// Scrolls the map while a tool drags past the edge of the view: while the pointer is outside the
// active pane, a 1-ms timer moves the camera one step towards it on every tick.
#pragma once

#include <orva/ui/handler_mgr.h>

namespace ORVA
{
class CORVAAutoScrollHook : public CORVAControllerHook
{
public:
    static constexpr UINT_PTR kTimerId = 1000;
    static constexpr unsigned kTimerPeriodMs = 1;

    CORVAAutoScrollHook(CORVAModule &module, CORVAController *controller, bool enabled);
    ~CORVAAutoScrollHook() override;
    CORVAAutoScrollHook(const CORVAAutoScrollHook &) = delete;
    CORVAAutoScrollHook &operator=(const CORVAAutoScrollHook &) = delete;

    void enable(bool enabled) override;
    // Never takes the move: the controller still handles it.
    bool OnMouseMove(unsigned key_flags, point2i point) override;
    bool OnTimer(UINT_PTR id) override;

    bool is_scrolling() const noexcept { return m_scrolling; }
    // The unit direction towards the pointer, y upwards; that of the last move outside.
    double direction_x() const noexcept { return m_direction[0]; }
    double direction_y() const noexcept { return m_direction[1]; }

private:
    void start_timer();
    void stop_timer();

    double m_direction[2] = {0, 0};
    bool m_scrolling = false;
};
} // namespace ORVA

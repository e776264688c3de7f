// Progress of long operations that run on the user-interface thread: a modeless dialog whose bar
// the operation moves with SetPos (StepIt, IncPos); each move of the bar pumps the waiting
// messages, so the windows stay alive and the user can cancel. The single dialog has one bar, a
// message, Cancel and a wait icon; the dual one a second bar and message for a sub-task; the mini
// one only a message and a bar. The bar shows a new position at once instead of animating to it.
//
// In batch mode no window is made and every call works on the values alone. The parent stays
// disabled while the dialog exists. User-interface thread only.
#pragma once

#include <orva/color_conversion.h>
#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>

#include <platform/icons.h>

#include <cstdint>

namespace ORVA
{
// A progress bar that jumps to a new position (no animation towards it).
class CORVAProgressCtrl : public CProgressCtrl
{
public:
    void SetRange(int minimum, int maximum) { SetRange32(minimum, maximum); }
    void SetRange32(int minimum, int maximum);
    void GetRange(int &minimum, int &maximum) const noexcept
    {
        minimum = m_minimum;
        maximum = m_maximum;
    }
    int GetPos() const noexcept { return m_position; }
    int GetStep() const noexcept { return m_step; }
    // Clamped to the range; the previous position.
    int SetPos(int position);
    int OffsetPos(int delta) { return SetPos(m_position + delta); }
    int StepIt() { return SetPos(m_position + m_step); }
    // Taken only when greater than 0; the previous step.
    int SetStep(int step);

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    int m_step = 10;
};

class CORVAProgressDialog_Base : public CORVADialog
{
public:
    // Where the dialog is placed against the reference window's client area: bit 0x1 top edge
    // (clear: bottom), bit 0x4 left edge (clear: right); 0 no placement.
    enum Align : unsigned
    {
        kAlignNone = 0,
        kAlignTop = 0x1,
        kAlignLeft = 0x4,
        // Neither edge bit: bottom right; any other bit makes it a placement.
        kAlignBottomRight = 0x2,
        kAlignTopRight = kAlignTop,
        kAlignBottomLeft = kAlignLeft,
        kAlignTopLeft = kAlignTop | kAlignLeft,
    };

    ~CORVAProgressDialog_Base() override;

    bool DestroyWindow() override;
    bool Create(unsigned id, CWnd *parent) override;
    bool Create(unsigned id, const resource_mgr *res, CWnd *parent) override;
    bool Create(unsigned id, CWnd *parent, CWnd *alignTo, Align align);
    // Batch mode: no window, success. Else the parent is disabled, the modeless dialog made
    // (failure: the parent enabled again), placed, shown and painted at once.
    bool Create(unsigned id, const resource_mgr *res, CWnd *parent, CWnd *alignTo, Align align);
    using CORVADialog::Create;

    void SetMessage(const wchar_t *message);
    // Long paths are shortened in their middle.
    void SetPathEllipsis(bool on);
    // The bar's span is the range shifted right by the smallest shift that brings it within
    // steps; the position becomes min.
    void SetRange(int64_t min, int64_t max, int steps);
    // Moves the bar and pumps the waiting messages; false when the operation is to stop (the user
    // cancelled, or the application is ending).
    bool SetPos(int64_t position);
    bool StepIt() { return SetPos(m_position + 1); }
    bool IncPos(int64_t delta) { return SetPos(m_position + delta); }
    // While a message waits, one is pumped; false on the quit message (left queued) or once the
    // canceled flag is set.
    bool DoEvents();
    // Repaints the dialog at once (and the bar unless in no-progress mode).
    void Update();

    bool IsCanceled() const noexcept { return m_canceled; }
    void SetCanceled(bool canceled) noexcept { m_canceled = canceled; }
    void SetNoProgress(bool on) noexcept { m_noProgress = on; }
    bool IsNoProgress() const noexcept { return m_noProgress; }
    void SetSurplusProcessEvents(bool on) noexcept { m_surplusProcessEvents = on; }
    bool IsSurplusProcessEvents() const noexcept { return m_surplusProcessEvents; }
    void DisableProcessEvents(bool on) noexcept { m_processEventsDisabled = on; }
    bool IsProcessEventsDisabled() const noexcept { return m_processEventsDisabled; }
    int64_t GetPos() const noexcept { return m_position; }
    const CORVAScaledRangeValue &GetRange() const noexcept { return m_range; }
    CORVAProgressCtrl &Bar() noexcept { return m_bar; }

    void DoDataExchange(CDataExchange *dx) override;
    bool OnInitDialog() override;
    // Enter does nothing.
    void OnOK() override {}
    // Asks whether to stop (text 218); Yes sets the canceled flag. The dialog stays open.
    void OnCancel() override;
    // The icon for the icon control: 102, or 103 in no-progress mode, 32 x 32.
    virtual platform::HICON LoadIconW();

    static constexpr unsigned kNoControl = 0xFFFFFFFF;

protected:
    CORVAProgressDialog_Base() : CORVAProgressDialog_Base(kNoControl, kNoControl, kNoControl) {}
    CORVAProgressDialog_Base(unsigned barId, unsigned messageId, unsigned iconId);
    void EnableParent();
    void DisableParent(CWnd *parent);
    // Moves a bar for a position; false when nothing needs pumping.
    static bool MoveBar(CORVAProgressCtrl &bar, const CORVAScaledRangeValue &range, int64_t position);
    // One bar's step: moved (unless told not to), then the pumping as the flags say.
    bool Advance(CORVAProgressCtrl &bar, const CORVAScaledRangeValue &range, int64_t position, bool moveBar);
    static void SetMessageOf(CStatic &control, const wchar_t *message);
    static void SetPathEllipsisOf(CStatic &control, bool on);
    // The bar's span from the range; the new position (the range's minimum).
    static int64_t SetRangeOf(CORVAProgressCtrl &bar, CORVAScaledRangeValue &range, int64_t min, int64_t max,
                              int steps);
    // Makes the dialog from one of the library's templates with the library's texts.
    bool CreateWithViewResources(unsigned id, CWnd *parent, CWnd *alignTo, Align align);

    CORVAProgressCtrl m_bar;
    CStatic m_message;
    CStatic m_icon;
    unsigned m_barId;
    unsigned m_messageId;
    unsigned m_iconId;
    HWND m_disabledParent = nullptr;
    platform::HICON m_iconHandle = nullptr;
    CORVAScaledRangeValue m_range;
    int64_t m_position = 0;
    bool m_canceled = false;
    bool m_noProgress = false;
    bool m_surplusProcessEvents = false;
    bool m_processEventsDisabled = false;
};

class CORVAProgressDialog : public CORVAProgressDialog_Base
{
public:
    static constexpr unsigned kTemplateId = 2010;
    CORVAProgressDialog() : CORVAProgressDialog_Base(3039, 3007, 3040) {}
    bool Create(CWnd *parent) { return Create(parent, nullptr, kAlignNone); }
    bool Create(CWnd *parent, CWnd *alignTo, Align align);
    using CORVAProgressDialog_Base::Create;
};

class CORVADualProgressDialog : public CORVAProgressDialog_Base
{
public:
    static constexpr unsigned kTemplateId = 2024;
    CORVADualProgressDialog() : CORVAProgressDialog_Base(3039, 3007, 3040) {}
    bool Create(CWnd *parent) { return Create(parent, nullptr, kAlignNone); }
    bool Create(CWnd *parent, CWnd *alignTo, Align align);
    using CORVAProgressDialog_Base::Create;

    void SetMessage2(const wchar_t *message);
    void SetPathEllipsis2(bool on);
    void SetRange2(int64_t min, int64_t max, int steps);
    // As SetPos on the second bar, with the first bar's pumping flags and no no-progress mode.
    bool SetPos2(int64_t position);
    bool StepIt2() { return SetPos2(m_position2 + 1); }
    bool IncPos2(int64_t delta) { return SetPos2(m_position2 + delta); }
    int64_t GetPos2() const noexcept { return m_position2; }
    CORVAProgressCtrl &Bar2() noexcept { return m_bar2; }

    void DoDataExchange(CDataExchange *dx) override;

private:
    CORVAProgressCtrl m_bar2;
    CStatic m_message2;
    CORVAScaledRangeValue m_range2;
    int64_t m_position2 = 0;
};

class CORVAMiniProgressDialog : public CORVAProgressDialog_Base
{
public:
    static constexpr unsigned kTemplateId = 2017;
    CORVAMiniProgressDialog() : CORVAProgressDialog_Base(3039, 3007, kNoControl) {}
    bool Create(CWnd *parent) { return Create(parent, nullptr, kAlignNone); }
    bool Create(CWnd *parent, CWnd *alignTo, Align align);
    using CORVAProgressDialog_Base::Create;
};
} // namespace ORVA

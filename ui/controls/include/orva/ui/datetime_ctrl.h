// A compact date-and-time field with a label in front of it, made to sit in a toolbar: the
// picker shows year, month, day, hour and minute, the value is a kernel time, and user changes
// go to the parent as -3100.
#pragma once

#include <orva/ui/color_controls.h>
#include <orva/ui/controls.h>

#include <orva/systime.h>

namespace ORVA
{
// The record of -3100: the new value and a flag (false for a user change).
struct NMORVADATETIME
{
    NMHDR hdr;
    int64_t time = 0;
    bool flag = false;
};

class CORVADateTimeCtrl : public CDateTimeCtrl
{
public:
    static constexpr int kChanged = -3100;
    static constexpr unsigned kLabelId = 0xFFFF;
    static constexpr const wchar_t *kFormat = L"yyy/MM/dd HH:mm";
    // The widest text of the format.
    static constexpr const wchar_t *kWidestText = L"9999/99/99 99:99";

    // Display formats; only the one above exists in behaviour.
    enum class format
    {
        year_to_minute
    };

    CORVADateTimeCtrl() = default;

    // The label at the left, vertically centred on the text height, and the picker in the rest.
    bool create(const CRect &rect, CWnd *parent, unsigned id);
    // Within the same whole minute only the value changes; otherwise the picker shows the local
    // time too: whether it took it.
    bool set_datetime(const systime &time);
    const systime &get_datetime() const noexcept { return m_value; }
    void set_label(const CString &label);
    // The label with the picker; the picker's previous state.
    bool EnableWindow(bool enable = true);
    static int calc_width(const format &fmt, bool with_label, bool unit, const CString &label);
    bool set_format(const format &) { return true; }
    void set_bk_color(bool) {}
    void set_display_label(bool) {}
    void set_display_unit(bool) {}
    CORVAColorStatic &label() noexcept { return m_label; }

    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    bool OnWndMsg(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

protected:
    LRESULT notify_parent(int code, const systime &time, bool flag) const;

private:
    CORVAColorStatic m_label;
    systime m_value{0};
};
} // namespace ORVA

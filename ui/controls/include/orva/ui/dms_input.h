// Degree-minute-second input of a latitude or a longitude: degrees, minutes, seconds, thousandths
// of a second and a hemisphere letter, typed field by field. It is a picker of callback fields of
// our own: a format of quoted literals and runs of 1 to 5 letters X (one run per field), fields
// sized and written on request (the DTN_FORMATQUERY and DTN_FORMAT answers) and keys handed over
// per field (DTN_WMKEYDOWN); it draws itself with the window's font. The longitude form is chosen
// by DTS_LONGDATEFORMAT (4). User-interface thread only.
#pragma once

#include <orva/geometry/values.h>
#include <orva/ui/controls.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/wnd.h>

#include <platform/ui/dc.h>

#include <memory>
#include <utility>

namespace ORVA
{
class CORVADmsInputCtrl : public CWnd
{
public:
    enum FieldIndex
    {
        kDegrees,
        kMinutes,
        kSeconds,
        kThousandths,
        kHemisphere,
        kNone
    };
    struct CompInfo
    {
        int max;
        int width;
        int zeroPad;
    };
    // Latitude and longitude rows.
    static const CompInfo m_latlonInfo[2][5];
    // "N", "S", "E", "W".
    static const CStringW m_defaultSignChars[4];
    static constexpr unsigned kLongitudeStyle = 0x4;
    static constexpr unsigned kUpDownId = 1000;
    // DTS_UPDOWN: the arrows that step the selected field.
    static constexpr unsigned kUpDownStyle = 0x1;
    // The notification code of a change (NMHDR.code).
    static constexpr int kChanged = -1000;

    CORVADmsInputCtrl();
    ~CORVADmsInputCtrl() override;

    bool Create(uint32_t style, const RECT &rect, CWnd *parent, unsigned id);

    void SetValue(const angle_2<double> &angle);
    angle_2<double> GetValue() const;
    bool IsValid() const noexcept { return m_valid; }
    void SetValid(bool valid);
    bool IsLatitude() const noexcept;
    int MaxDegrees() const noexcept { return m_info[kDegrees].max; }
    void EnableNotification(bool on) noexcept { m_notify = on; }
    int GetFieldValue(FieldIndex field) const noexcept { return field < kNone ? m_values[field] : 0; }
    const CStringW &GetSignText(FieldIndex) const;
    // The hemisphere letter shown (of the letters in use).
    const CStringW &GetHemisphereText() const { return m_signs[m_values[kHemisphere] != 0 ? 1 : 0]; }

    // The picker's callbacks: the size of a field, its text, a key pressed on it (true when
    // handled).
    CSize OnFormatQuery(const wchar_t *callbackField);
    CStringW OnFormat(const wchar_t *callbackField);
    bool OnWmKeyDown(const wchar_t *callbackField, unsigned key);
    // The field a callback names: its number of X minus one, kNone for another length.
    static FieldIndex GetField(const wchar_t *callbackField);
    // The picker format built from a format text with the font of dc.
    static CStringW BuildFormat(platform::ui::CDC &dc, const wchar_t *format);
    const CStringW &GetPickerFormat() const noexcept { return m_pickerFormat; }
    const CStringW &GetFormatText() const noexcept { return m_format; }
    int GetFormatCount() const noexcept { return m_formatCount; }
    FieldIndex GetActiveField() const noexcept { return static_cast<FieldIndex>(m_active); }
    // The field the picker has selected (the one keys go to).
    FieldIndex GetCurrentField() const noexcept { return static_cast<FieldIndex>(m_current); }
    // Left and right (client x) of a field as last painted; equal before any painting.
    std::pair<int, int> GetFieldSpan(FieldIndex field) const noexcept
    {
        return field < kNone ? std::pair<int, int>(m_fieldLeft[field], m_fieldRight[field]) : std::pair<int, int>(0, 0);
    }
    // The four sign texts from a ';'-separated text: its first four parts, trimmed, or the
    // defaults when it has fewer.
    static void SplitSignChars(const CStringW &text, CStringW (&signs)[4]);

    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

protected:
    void PreSubclassWindow() override;
    bool OnChildNotify(unsigned message, WPARAM wparam, LPARAM lparam, LRESULT *result) override;

private:
    void InitFormatString();
    void InitSignChars();
    void InitFormat(platform::ui::CDC &dc, const wchar_t *format);
    void Attached();
    int ProcessKey(int value, unsigned key, int field, int previous);
    void UpdateInputChars(int value);
    void NotifyChanged();
    void EndInput();
    void Repaint();
    void Paint();
    void MoveField(int step);

    int m_values[5] = {0, 0, 0, 0, 0};
    const CompInfo *m_info;
    const CStringW *m_signs;
    int m_active = kNone;
    int m_typed = 0;
    int m_formatCount = 0;
    CStringW m_signTexts[4];
    CStringW m_format;
    bool m_valid = true;
    bool m_notify = false;
    // The picker's own state: its format and the selected field.
    CStringW m_pickerFormat;
    int m_current = kDegrees;
    // Where the last painting put each field (client x), for clicks.
    int m_fieldLeft[5] = {0, 0, 0, 0, 0};
    int m_fieldRight[5] = {0, 0, 0, 0, 0};
    bool m_attached = false;
    std::unique_ptr<CSpinButtonCtrl> m_arrows;
};

// Binds the control to the dialog item; loading sets the angle, saving reads it. No validation.
void DDX_DMSInput(CDataExchange *dx, unsigned id, CORVADmsInputCtrl &control, angle_2<double> &angle);
} // namespace ORVA

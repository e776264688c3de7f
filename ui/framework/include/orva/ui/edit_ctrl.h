// The filtering edit control behind every typed input, the init-once control base it rests on,
// and the combo box whose edit field is a filtering edit.
//
// CORVAEditCtrl checks every typed or pasted character, and the text that would result, against
// its flags: in the generic kind by character classes, in the number kind as a number with
// optional sign, decimal point, exponent, percent sign and digit grouping, within digit limits.
// Refused input never changes the text and beeps (MessageBeep, MB_OK), except in the quiet first
// attempt of a paste. User-interface thread only.
#pragma once

#include <orva/ui/controls.h>

namespace ORVA
{
using platform::ui::HIMC;

// A control with one initialisation call, OnInitOnce, made once its window exists, whether the
// program creates the window (after WM_CREATE) or attaches a dialog's existing one (when it is
// subclassed).
template <class T> class CORVACtrl_Base : public T
{
public:
    bool PreCreateWindow(CREATESTRUCTW &cs) override
    {
        if (!T::PreCreateWindow(cs))
            return false;
        m_bCreatedByProgram = true;
        return true;
    }
    virtual void OnInitOnce() {}

protected:
    void PreSubclassWindow() override
    {
        T::PreSubclassWindow();
        if (!m_bCreatedByProgram)
            OnInitOnce();
    }
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message != platform::WM_CREATE)
            return T::WindowProc(message, wparam, lparam);
        if (T::WindowProc(message, wparam, lparam) == -1)
            return -1;
        OnInitOnce();
        return 0;
    }

    bool m_bCreatedByProgram = false;
};

class CORVAEditCtrl : public CORVACtrl_Base<CEdit>
{
public:
    enum : int
    {
        kFilterGeneric = 0,
        kFilterNumber = 1
    };
    // Character classes of characters below 128.
    static constexpr int kUpper = 0x01;
    static constexpr int kLower = 0x02;
    static constexpr int kDigit = 0x04;
    static constexpr int kSpace = 0x08;
    static constexpr int kPunct = 0x10;
    static constexpr int kControl = 0x20;
    static constexpr int kBlank = 0x40;
    static constexpr int kHex = 0x80;
    // The input method is off for the window.
    static constexpr int kNoInputMethod = 0x100;
    // Half-width katakana and symbols U+FF61 to U+FF9F.
    static constexpr int kHalfWidthKana = 0x200;
    // Characters from 128 up of the wide classes upper, lower, digit, punctuation, blank,
    // alphabetic and defined.
    static constexpr int kWideChars = 0x400;
    static constexpr int kToUpper = 0x1000;
    static constexpr int kToLower = 0x2000;
    // The number kind's parts.
    static constexpr int kSign = 0x10000;
    static constexpr int kPoint = 0x20000;
    static constexpr int kExponent = 0x40000;
    static constexpr int kPercent = 0x80000;
    static constexpr int kGrouping = 0x100000;
    // The top four bits equal to 1 select the number kind.
    static constexpr int kNumberKind = 0x10000000;

    CORVAEditCtrl() noexcept = default;
    explicit CORVAEditCtrl(int flags);
    CORVAEditCtrl(int flags, int digits, int fraction_digits);

    // The kind is chosen again from the top four bits and its set operation runs.
    void SetFlags(int flags);
    // Flags become add plus the old flags without remove, set as SetFlags does.
    void ModifyFlags(int remove, int add);
    int GetFlags() const noexcept { return m_nFlags; }
    int GetFilterKind() const noexcept { return m_nFilterKind; }
    // Digit limits of the number kind (0: none); negative values become 0.
    void SetDigitLength(int digits, int fraction_digits);
    int GetDigits() const noexcept { return m_nDigits; }
    int GetFractionDigits() const noexcept { return m_nFractionDigits; }
    // Generic kind, flags 0 (the input method comes back), no digit limits, no text limit.
    void ClearSettings();
    bool IsReadOnly() const;

    // Applies the input-method rule to the window: with 0x100 its context is detached (the one
    // it had is kept the first time), without it a kept context comes back.
    void OnInitOnce() override;
    void UpdateIMC();
    // Store the flags of a kind (the number kind adds 0x104) and apply them to the window.
    void SetFlags_Generic(int flags);
    void SetFlags_Number(int flags);

    bool IsAcceptedChar(wchar_t c) const;
    // The complete text the edit would contain.
    bool IsAcceptedText(const wchar_t *text) const;
    // Removes every character that IsAcceptedChar refuses.
    void RejectChars(CStringW &text) const;
    static void ToLower(wchar_t *text, int count);
    static void ToUpper(wchar_t *text, int count);
    // Inserts count characters at the selection, as far as the text limit leaves room, when the
    // resulting text is accepted; the caret goes after them. False (with a beep unless quiet)
    // when nothing went in.
    bool UpdateText(const wchar_t *characters, int count, bool quiet);

    void OnChar(unsigned character, unsigned repeat, unsigned flags);
    LRESULT OnPaste(WPARAM wparam, LPARAM lparam);

    DECLARE_MESSAGE_MAP()

private:
    bool IsDefault() const noexcept { return (m_nFlags & ~kNoInputMethod) == 0; }
    bool IsAcceptedChar_Generic(wchar_t c) const;
    bool IsAcceptedText_Generic(const wchar_t *text) const;
    bool IsAcceptedChar_Number(wchar_t c) const;
    bool IsAcceptedText_Number(const wchar_t *text) const;
    void apply_input_method();

    // One row per filter kind: set the flags, accept a character, accept a text.
    struct filter_operations
    {
        void (CORVAEditCtrl::*set_flags)(int);
        bool (CORVAEditCtrl::*accept_char)(wchar_t) const;
        bool (CORVAEditCtrl::*accept_text)(const wchar_t *) const;
    };
    static const filter_operations s_filters[2];

    int m_nFilterKind = kFilterGeneric;
    int m_nFlags = 0;
    HIMC m_hSavedIMC = nullptr;
    int m_nDigits = 0;
    int m_nFractionDigits = 0;
};

// A combo box whose edit field (of a drop-down box) is a filtering edit, generic with flags 0
// until its owner sets it.
class CORVAComboBox : public CORVACtrl_Base<CComboBox>
{
public:
    CORVAEditCtrl &GetEditCtrl() noexcept { return m_edit; }
    // Subclasses the box's first child, the edit field, when it has one (a drop-down list has
    // none).
    void OnInitOnce() override;

private:
    CORVAEditCtrl m_edit;
};
} // namespace ORVA

// The choosers that the browsing functions run: the folder picker, the file dialog and the
// numeric input dialog, with the operations browsing uses.
//
// The folder picker and the file dialog run the platform's common dialogs through the core's
// service (platform/ui/common_dialogs.h; tests install its scripted stand-in). The numeric input
// dialog is a small modal dialog of one labelled edit per field, OK and Cancel, made from a
// template built in memory, whose modal run a test scripts like any other dialog's.
// User-interface thread only; every chooser is modal.
#pragma once

#include <orva/pathname.h>
#include <orva/ui/dialog.h>
#include <orva/ui/edit_ctrl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ORVA
{
// Asked by the folder picker before it accepts a folder.
class IORVACheckFolderSelectable
{
public:
    virtual ~IORVACheckFolderSelectable() = default;
    virtual bool ok(const pathname &folder) = 0;
};

class CORVAFolderPickerDialog
{
public:
    // flags are OFN_ flags of the dialog; check may be null.
    CORVAFolderPickerDialog(const pathname &initial_folder, uint32_t flags, CWnd *parent,
                            IORVACheckFolderSelectable *check, bool new_folder_button);
    // Whether the item-based picker is there; it always is.
    static bool IsModern() noexcept { return true; }
    void SetTitle(const wchar_t *title) { m_title = title != nullptr ? title : L""; }
    // A push button the picker handles (the New Folder button).
    void AddPushButton(unsigned id, const wchar_t *caption);
    // IDOK with a folder the check accepted, else IDCANCEL. A refused folder keeps the picker
    // open at that folder.
    intptr_t DoModal();
    pathname GetFolderPath() const { return m_chosen; }
    // A folder the picker's own handling recorded (such as a new folder); empty when none.
    const pathname &GetRecordedFolder() const noexcept { return m_recorded; }

private:
    pathname m_initial;
    uint32_t m_flags;
    CWnd *m_parent;
    IORVACheckFolderSelectable *m_check;
    bool m_new_folder_button;
    CStringW m_title;
    std::vector<std::pair<unsigned, CStringW>> m_buttons;
    pathname m_chosen;
    pathname m_recorded;
};

class CORVAFileDialog
{
public:
    // filter: pairs of description and patterns separated by '|', ended by "||".
    CORVAFileDialog(bool open, const wchar_t *default_extension, const wchar_t *file_name, uint32_t flags,
                    const wchar_t *filter, CWnd *parent);
    void SetInitialFolder(const pathname &folder) { m_initial_folder = folder; }
    const pathname &GetInitialFolder() const noexcept { return m_initial_folder; }
    intptr_t DoModal();
    // The chosen file's full path.
    pathname GetPathName() const { return m_chosen; }
    uint32_t GetFlags() const noexcept { return m_flags; }

private:
    bool m_open;
    CStringW m_default_extension;
    CStringW m_file_name;
    uint32_t m_flags;
    CStringW m_filter;
    CWnd *m_parent;
    pathname m_initial_folder;
    pathname m_chosen;
};

class CORVANumericInputDialog : public CORVADialog
{
public:
    // What is asked: the caption and, per field, its label, unit, initial text, kind and checks.
    class IInputInfo
    {
    public:
        virtual ~IInputInfo() = default;
        virtual CStringW Caption() = 0;
        virtual unsigned ItemCount() const = 0;
        virtual bool IsPreviewEnabled() const = 0;
        virtual bool InitialPreview() const = 0;
        virtual CStringW ItemLabel(unsigned index) = 0;
        virtual CStringW UnitLabel(unsigned index) = 0;
        virtual int MaxLength(unsigned index) const = 0;
        virtual int Precision(unsigned index) const = 0;
        virtual CStringW InitialValue(unsigned index) = 0;
        virtual bool IsInteger(unsigned index) const = 0;
        virtual bool IsSigned(unsigned index) const = 0;
        virtual void OnValueChanged() = 0;
        // All fields together; final when OK is pressed.
        virtual bool OnValidate(const CStringW *values, unsigned count, bool final) const = 0;
        virtual int GetEditFlags(unsigned index) const = 0;
        virtual bool OnValidate(unsigned index, const CStringW &value, bool final) const = 0;
    };
    // A caller's own template; not used by the library's own callers yet.
    class ICustomTemplateInfo;

    CORVANumericInputDialog(IInputInfo &info, ICustomTemplateInfo *custom, CWnd *parent);
    ~CORVANumericInputDialog() override;
    // Runs with the view library as the current resource module; IDOK when every field passed.
    intptr_t DoModal() override;
    // The field's text after OK (its initial text before); empty for an index out of range.
    CStringW GetValue(unsigned index) const;
    // The edit control of a field while the dialog is open.
    CORVAEditCtrl *GetEditCtrl(unsigned index);

    bool OnInitDialog() override;
    void OnOK() override;

    // Template ids of field 0 and the base of further fields (label, edit, unit: 3114 + 3i...).
    static constexpr unsigned kLabelId = 3113;
    static constexpr unsigned kEditId = 3060;
    static constexpr unsigned kUnitId = 3076;
    static unsigned LabelId(unsigned index) noexcept { return index == 0 ? kLabelId : 3114 + 3 * index; }
    static unsigned EditId(unsigned index) noexcept { return index == 0 ? kEditId : 3115 + 3 * index; }
    static unsigned UnitId(unsigned index) noexcept { return index == 0 ? kUnitId : 3116 + 3 * index; }

private:
    IInputInfo &m_info;
    ICustomTemplateInfo *m_custom;
    unsigned m_count;
    std::vector<std::unique_ptr<CORVAEditCtrl>> m_edits;
    std::vector<CStringW> m_values;
    std::vector<unsigned char> m_template;
};

// A description that the caller fills: one item per field.
class CInputInfoAdapter : public CORVANumericInputDialog::IInputInfo
{
public:
    struct item
    {
        CStringW label;
        CStringW unit;
        CStringW value;
        int maxLength = 0;
        int precision = 0;
        // -1: derived from the kind (number filter, with sign and point as the kind asks).
        int editFlags = -1;
        bool isInteger = true;
        bool isSigned = true;
    };

    explicit CInputInfoAdapter(unsigned count = 1) : m_items(count), m_count(count) {}

    CStringW Caption() override { return m_caption; }
    unsigned ItemCount() const override { return m_count; }
    bool IsPreviewEnabled() const override { return m_enablePreview; }
    bool InitialPreview() const override { return m_initialPreview; }
    CStringW ItemLabel(unsigned index) override
    {
        return index < m_count ? m_items[index].label : CStringW();
    }
    CStringW UnitLabel(unsigned index) override { return index < m_count ? m_items[index].unit : CStringW(); }
    int MaxLength(unsigned index) const override { return index < m_count ? m_items[index].maxLength : 0; }
    int Precision(unsigned index) const override { return index < m_count ? m_items[index].precision : 0; }
    CStringW InitialValue(unsigned index) override
    {
        return index < m_count ? m_items[index].value : CStringW();
    }
    bool IsInteger(unsigned index) const override { return index >= m_count || m_items[index].isInteger; }
    bool IsSigned(unsigned index) const override { return index >= m_count || m_items[index].isSigned; }
    void OnValueChanged() override {}
    bool OnValidate(const CStringW *, unsigned, bool) const override { return true; }
    int GetEditFlags(unsigned index) const override;
    bool OnValidate(unsigned, const CStringW &, bool) const override { return true; }

    CStringW m_caption;
    bool m_enablePreview = false;
    bool m_initialPreview = false;
    std::vector<item> m_items;
    unsigned m_count;
};

// One field of type T in a range; a minimum above the maximum is no range.
template <class T> class CInputRangeInfo : public CInputInfoAdapter
{
public:
    CInputRangeInfo() : CInputInfoAdapter(1) {}
    CInputRangeInfo(T min, T max) : CInputInfoAdapter(1), m_min(min), m_max(max) {}
    using CInputInfoAdapter::OnValidate;
    // The field's text must be one number of T inside the range.
    bool OnValidate(unsigned index, const CStringW &value, bool final) const override;

    T m_min = 1;
    T m_max = 0;
};

// One unsigned integer field with an initial value and a range.
class CInputUIntInfo : public CInputRangeInfo<unsigned>
{
public:
    CInputUIntInfo(const wchar_t *caption, const wchar_t *label, unsigned value, unsigned min, unsigned max);
};
} // namespace ORVA

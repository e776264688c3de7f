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
#include <orva/ui/controls.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/dialog.h>
#include <orva/ui/edit_ctrl.h>

#include <platform/ui/common_dialogs.h>

#include <cstdint>
#include <functional>
#include <list>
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

// The folder picker: a folder that the check interface accepts, and with the new-folder button a
// command that makes the folder selected, or the one named in the name field, with its parents.
class CORVAFolderPickerDialog
{
public:
    // flags 0xFFFFFFFF: OFN_NOCHANGEDIR | OFN_ENABLESIZING; check may be null.
    CORVAFolderPickerDialog(const wchar_t *folder, uint32_t flags = 0xFFFFFFFF, CWnd *parent = nullptr,
                            IORVACheckFolderSelectable *check = nullptr, bool newFolderButton = false);
    virtual ~CORVAFolderPickerDialog() = default;
    CORVAFolderPickerDialog(const CORVAFolderPickerDialog &) = delete;
    CORVAFolderPickerDialog &operator=(const CORVAFolderPickerDialog &) = delete;

    void SetTitle(const wchar_t *title) { m_title = title != nullptr ? title : L""; }
    // IDOK with a folder the check accepted (or the one the new-folder command made), else
    // IDCANCEL. A refused folder opens the picker again at once at the same place.
    virtual intptr_t DoModal();
    // The folder made by the new-folder command when there is one, else the chosen folder.
    pathname GetPathName() const { return !m_created.empty() ? m_created : m_chosen; }
    // The item-based picker is the only one here.
    static bool IsEnabled() noexcept { return true; }
    // Closes the running picker with success or not.
    void Close(bool ok);
    uint32_t GetFlags() const noexcept { return m_flags; }

protected:
    virtual void OnButtonClicked(uint32_t id);
    // True refuses the folder (the framework's sense of the answer).
    virtual bool OnFileNameOK(const pathname &folder);
    void NewFolder();

private:
    IORVACheckFolderSelectable *m_check;
    pathname m_created;
    bool m_newFolderButton;
    pathname m_initial;
    uint32_t m_flags;
    CWnd *m_parent;
    CStringW m_title;
    pathname m_chosen;
    // The run while the picker is open, for its button's command.
    platform::ui::folder_dialog_run *m_run = nullptr;
};

// The file dialog for open or save, with an optional text-encoding choice and the list of all
// files of a multiple selection.
class CORVAFileDialog
{
public:
    // filter: pairs of description and patterns separated by '|', ended by "||". flags
    // 0xFFFFFFFF: the defaults of open (0x80180C) or save (0x80080E).
    CORVAFileDialog(int openDialog, const wchar_t *defaultExtension = nullptr,
                    const wchar_t *fileName = nullptr, const wchar_t *filter = nullptr,
                    uint32_t flags = 0xFFFFFFFF, CWnd *parent = nullptr, uint32_t structSize = 0);
    virtual ~CORVAFileDialog() = default;
    CORVAFileDialog(const CORVAFileDialog &) = delete;
    CORVAFileDialog &operator=(const CORVAFileDialog &) = delete;

    void SetInitialFolder(const pathname &folder) { m_initial_folder = folder; }
    const pathname &GetInitialFolder() const noexcept { return m_initial_folder; }
    void SetTitle(const wchar_t *title) { m_title = title != nullptr ? title : L""; }
    // Adds the encoding choice when m_codePage asks for it, runs the dialog and reads the choice
    // back; IDOK or IDCANCEL.
    virtual intptr_t DoModal();
    // An existing folder becomes the initial one; on OK the folder of the (first) chosen file is
    // written back.
    intptr_t DoModal(pathname &folder);
    // The chosen file's full path (the first of a multiple selection).
    virtual pathname GetPathName() const;
    // Every chosen file in the dialog's order.
    bool GetFiles(std::list<pathname> &files) const;
    unsigned GenerateControlId() noexcept { return ++m_controlId; }
    // Closes the running dialog with success or not.
    void Close(bool ok);
    uint32_t GetFlags() const noexcept { return m_flags; }
    bool IsOpenDialog() const noexcept { return m_open; }

    // Controls a caller adds before DoModal: a visual group around the controls added until
    // EndVisualGroup, a combo box and its items, a push button.
    void StartVisualGroup(unsigned id, const wchar_t *label);
    void EndVisualGroup() noexcept { m_group = -1; }
    void AddComboBox(unsigned id);
    void AddControlItem(unsigned id, unsigned item, const wchar_t *label);
    void SetSelectedControlItem(unsigned id, unsigned item);
    // The selected item of a combo box; false without one.
    bool GetSelectedControlItem(unsigned id, unsigned &item) const;
    void AddPushButton(unsigned id, const wchar_t *label);

    // -1: no encoding choice; 0 (ANSI) or 65001 (UTF-8) before the run: the choice with that
    // value selected; afterwards the chosen value.
    int m_codePage = -1;
    std::function<void(uint32_t id)> m_onButtonClicked;

protected:
    // True refuses the name (the framework's sense of the answer); asked with the chosen files
    // in place, after the chooser's own checks (paths and files that must exist).
    virtual bool OnFileNameOK();
    virtual void OnButtonClicked(uint32_t id);

    CStringW m_defaultExtension;
    uint32_t m_flags;

protected:
    // The filter text as given, and the filter the user chose (1-based) in the last run.
    const CStringW &FilterText() const noexcept { return m_filter; }
    int ChosenFilter() const noexcept { return m_chosenFilter; }

private:
    platform::ui::file_dialog_control *Control(unsigned id);
    void AddControl(platform::ui::file_dialog_control::kind kind, unsigned id, const wchar_t *label);

    bool m_open;
    CStringW m_file_name;
    CStringW m_filter;
    CWnd *m_parent;
    CStringW m_title;
    pathname m_initial_folder;
    std::vector<platform::ui::file_dialog_control> m_controls;
    int m_group = -1;
    unsigned m_controlId = 1;
    std::vector<pathname> m_files;
    platform::ui::file_dialog_run *m_run = nullptr;
    int m_chosenFilter = 1;
};

// The file dialog that gives the chosen name the default extension and asks about overwriting
// under that final name.
class CORVAFileDialogEx : public CORVAFileDialog
{
public:
    // Extra flags: append the default extension; asked in OnFileNameOK (set by the dialog).
    static constexpr uint32_t kAppendExtension = 0x1;
    static constexpr uint32_t kAskOverwrite = 0x2;

    CORVAFileDialogEx(int openDialog, const wchar_t *defaultExtension = nullptr,
                      const wchar_t *fileName = nullptr, const wchar_t *filter = nullptr,
                      uint32_t extraFlags = kAppendExtension, uint32_t flags = 0xFFFFFFFF,
                      CWnd *parent = nullptr, uint32_t structSize = 0);
    intptr_t DoModal() override;
    using CORVAFileDialog::DoModal;
    pathname GetPathName() const override;
    uint32_t GetExtraFlags() const noexcept { return m_extraFlags; }

protected:
    bool OnFileNameOK() override;

private:
    uint32_t m_extraFlags;
};

// A dialog template in a module: the module (null: the current resource module) and the id.
struct CResourceId
{
    HINSTANCE m_module = nullptr;
    unsigned m_id = 0;
};

// Asks for one or more numbers as an input description says: the template's label, edit and
// unit row is repeated for every further field, OK is enabled only while every field passes, and
// a check box can ask for a live preview.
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
        // Characters at most (0: no limit).
        virtual int MaxLength(unsigned index) const = 0;
        // Decimals at most.
        virtual int Precision(unsigned index) const = 0;
        virtual CStringW InitialValue(unsigned index) = 0;
        virtual bool IsInteger(unsigned index) const = 0;
        virtual bool IsSigned(unsigned index) const = 0;
        // A valid change while the preview is checked.
        virtual void OnValueChanged() = 0;
        // All fields together; final when OK is pressed, false while the user types.
        virtual bool OnValidate(const CStringW *values, unsigned count, bool final) const = 0;
        // The filter flags of the field's edit (CORVAEditCtrl).
        virtual int GetEditFlags(unsigned index) const = 0;
        virtual bool OnValidate(unsigned index, const CStringW &value, bool final) const = 0;
    };
    // A caller's own template in place of the library's.
    class ICustomTemplateInfo
    {
    public:
        virtual ~ICustomTemplateInfo() = default;
        virtual CResourceId DialogTemplate() = 0;
        // Rewrites the template from its module's resource XML; may be null.
        virtual const resource_mgr *ResourceMgr() const = 0;
        virtual unsigned EditCtrlId(unsigned index) const = 0;
        // 0: no preview check box.
        virtual unsigned PreviewCtrlId() const = 0;
        virtual bool OverrideCaption() const = 0;
        // The template's own start (labels, layout).
        virtual void OnInitDialog(CORVANumericInputDialog *dialog) = 0;
        // True when it handled the command.
        virtual bool OnCommand(CORVANumericInputDialog *dialog, WPARAM wparam, LPARAM lparam) = 0;
    };

    static constexpr unsigned kTemplateId = 2021;
    // Template ids of field 0 and of further fields (label, edit, unit: 3114 + 3i...).
    static constexpr unsigned kLabelId = 3113;
    static constexpr unsigned kEditId = 3060;
    static constexpr unsigned kUnitId = 3076;
    static constexpr unsigned kPreviewId = 3080;
    static unsigned LabelId(unsigned index) noexcept { return index == 0 ? kLabelId : 3114 + 3 * index; }
    static unsigned EditId(unsigned index) noexcept { return index == 0 ? kEditId : 3115 + 3 * index; }
    static unsigned UnitId(unsigned index) noexcept { return index == 0 ? kUnitId : 3116 + 3 * index; }

    CORVANumericInputDialog(IInputInfo &info, ICustomTemplateInfo *custom = nullptr, CWnd *parent = nullptr);
    ~CORVANumericInputDialog() override;
    // The library's template with its texts, or the custom one with its resource manager; the
    // current resource module comes back afterwards, also on an exception.
    intptr_t DoModal() override;
    using CORVADialog::DoModal;
    // The field's text (its initial text before OK); empty for an index out of range.
    CStringW GetValue(unsigned index) const;
    // The field's text as a whole number of base 10; false when it is not one or the index is
    // out of range (the output is left alone).
    bool GetInt(unsigned index, int &value) const;
    bool GetUInt(unsigned index, unsigned &value) const;
    bool GetDouble(unsigned index, double &value) const;
    // The edit control of a field.
    CORVAEditCtrl *GetEditCtrl(unsigned index);
    unsigned GetItemCount() const noexcept { return m_count; }

    bool OnInitDialog() override;
    bool OnCommand(WPARAM wparam, LPARAM lparam) override;
    void UpdateUIState() override;
    void DoDataExchange(CDataExchange *dx) override;

private:
    // A control of the same class, style and font as the source, empty and of no size.
    void CloneControl(unsigned source, unsigned id);
    void Layout();

    IInputInfo &m_info;
    ICustomTemplateInfo *m_custom;
    unsigned m_count;
    std::vector<std::unique_ptr<CORVAEditCtrl>> m_edits;
    std::vector<CStringW> m_values;
    CButton m_preview;
    std::vector<unsigned> m_labelIds;
    std::vector<unsigned> m_editIds;
    std::vector<unsigned> m_unitIds;
    unsigned m_previewId = kPreviewId;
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
        return index < m_items.size() ? m_items[index].label : CStringW();
    }
    CStringW UnitLabel(unsigned index) override
    {
        return index < m_items.size() ? m_items[index].unit : CStringW();
    }
    int MaxLength(unsigned index) const override
    {
        return index < m_items.size() ? m_items[index].maxLength : 0;
    }
    int Precision(unsigned index) const override
    {
        return index < m_items.size() ? m_items[index].precision : 0;
    }
    CStringW InitialValue(unsigned index) override
    {
        return index < m_items.size() ? m_items[index].value : CStringW();
    }
    bool IsInteger(unsigned index) const override
    {
        return index >= m_items.size() || m_items[index].isInteger;
    }
    bool IsSigned(unsigned index) const override
    {
        return index >= m_items.size() || m_items[index].isSigned;
    }
    void OnValueChanged() override {}
    // Every field passes (true for none).
    bool OnValidate(const CStringW *values, unsigned count, bool final) const override;
    int GetEditFlags(unsigned index) const override;
    // Integers parse as int or unsigned int as signed says; reals as double, not negative when
    // unsigned.
    bool OnValidate(unsigned index, const CStringW &value, bool final) const override;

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

// One field with an initial value and a range.
class CInputIntInfo : public CInputRangeInfo<int>
{
public:
    explicit CInputIntInfo(int value = 0, int min = 1, int max = 0);
};

class CInputUIntInfo : public CInputRangeInfo<unsigned>
{
public:
    explicit CInputUIntInfo(unsigned value = 0, unsigned min = 1, unsigned max = 0);
};

// precision 0: the value in the general form with 15 significant digits, else that many decimals.
class CInputDoubleInfo : public CInputRangeInfo<double>
{
public:
    explicit CInputDoubleInfo(double value = 0, double min = 1, double max = 0, int precision = 0);
};

class CCustomTemplateInfoAdapter : public CORVANumericInputDialog::ICustomTemplateInfo
{
public:
    CResourceId DialogTemplate() override { return m_template; }
    const resource_mgr *ResourceMgr() const override { return m_resourceMgr; }
    unsigned EditCtrlId(unsigned index) const override { return m_editIds != nullptr ? m_editIds[index] : 0; }
    unsigned PreviewCtrlId() const override { return m_previewId; }
    bool OverrideCaption() const override { return m_overrideCaption; }
    void OnInitDialog(CORVANumericInputDialog *) override {}
    bool OnCommand(CORVANumericInputDialog *, WPARAM, LPARAM) override { return false; }

    CResourceId m_template;
    const resource_mgr *m_resourceMgr = nullptr;
    const unsigned *m_editIds = nullptr;
    unsigned m_previewId = 0;
    bool m_overrideCaption = false;
};
} // namespace ORVA

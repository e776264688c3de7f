// The folder picker and the file dialog over the core's common-dialog service, and the numeric
// input dialog from the library's template 2021.
#include <orva/ui/chooser_dialogs.h>

#include <orva/frame.h>
#include <orva/text_scan.h>
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/common_dialogs.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
HWND owner_of(CWnd *parent)
{
    return parent != nullptr ? parent->GetSafeHwnd() : nullptr;
}

// "description|patterns|...||" as filters; an odd last part is dropped.
std::vector<platform::ui::file_filter> split_filter(const CStringW &filter)
{
    std::vector<platform::ui::file_filter> filters;
    std::vector<std::wstring> parts;
    std::wstring part;
    for (int i = 0; i < filter.GetLength(); ++i)
    {
        if (filter[i] == L'|')
        {
            parts.push_back(part);
            part.clear();
        }
        else
            part += filter[i];
    }
    if (!part.empty())
        parts.push_back(part);
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty() || !parts[i + 1].empty())
            filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

// The plain extensions of a filter's patterns ("*.kml;*.kmz" gives kml and kmz); patterns with
// other wildcards give none.
std::vector<CStringW> filter_extensions(const platform::ui::file_filter &filter)
{
    std::vector<CStringW> out;
    size_t at = 0;
    const std::wstring &patterns = filter.patterns;
    while (at <= patterns.size())
    {
        const size_t end = std::min(patterns.find(L';', at), patterns.size());
        const std::wstring pattern = patterns.substr(at, end - at);
        if (pattern.size() > 2 && pattern.compare(0, 2, L"*.") == 0 &&
            pattern.find_first_of(L"*?", 2) == std::wstring::npos)
            out.emplace_back(pattern.c_str() + 2);
        at = end + 1;
    }
    return out;
}
} // namespace

// ---- folder picker ----

namespace
{
constexpr unsigned kChooserOverwritePrompt = 48;
constexpr unsigned kChooserCreateFolderFailed = 51;
constexpr unsigned kChooserNotADirectory = 52;
constexpr unsigned kChooserLabelEncoding = 342;
constexpr unsigned kChooserNewFolder = 364;
constexpr unsigned kChooserNoNewFolderName = 365;

constexpr uint32_t kChooserOpenDefaults = platform::OFN_HIDEREADONLY | platform::OFN_NOCHANGEDIR |
                                          platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST |
                                          platform::OFN_ENABLESIZING;
constexpr uint32_t kChooserSaveDefaults = platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY |
                                          platform::OFN_NOCHANGEDIR | platform::OFN_PATHMUSTEXIST |
                                          platform::OFN_ENABLESIZING;
constexpr uint32_t kChooserFolderDefaults = platform::OFN_NOCHANGEDIR | platform::OFN_ENABLESIZING;
constexpr unsigned kChooserNewFolderButton = 1;
constexpr unsigned kChooserEncodingCombo = 1;

void assign_files(std::vector<pathname> &to, const std::vector<std::wstring> &from)
{
    to.clear();
    for (const std::wstring &file : from)
        to.emplace_back(file.c_str());
}

int chooser_message(unsigned text, const pathname *argument, unsigned type)
{
    const CStringW message = argument != nullptr ? view_resource_mgr().formatString(text, argument->c_str())
                                                 : view_resource_mgr().getString(text);
    return ORVAMessageBox(message.GetString(), type);
}
} // namespace

CORVAFolderPickerDialog::CORVAFolderPickerDialog(const wchar_t *folder, uint32_t flags, CWnd *parent,
                                                 IORVACheckFolderSelectable *check, bool newFolderButton)
    : m_check(check), m_newFolderButton(newFolderButton), m_initial(folder != nullptr ? folder : L""),
      m_flags(flags == 0xFFFFFFFF ? kChooserFolderDefaults : flags), m_parent(parent)
{
}

intptr_t CORVAFolderPickerDialog::DoModal()
{
    platform::ui::folder_dialog_run run;
    run.owner = owner_of(m_parent);
    run.title = m_title.GetString();
    run.initial_folder = m_initial.c_str();
    run.flags = m_flags;
    if (m_newFolderButton)
    {
        platform::ui::file_dialog_control button;
        button.type = platform::ui::file_dialog_control::kind::push_button;
        button.id = kChooserNewFolderButton;
        button.label = view_resource_mgr().getString(kChooserNewFolder).GetString();
        run.controls.push_back(std::move(button));
    }
    run.button_pressed = [this](unsigned id) { OnButtonClicked(id); };
    m_created.clear();
    m_chosen.clear();
    // The chooser cannot refuse a folder in place: a refused one opens it again at once at the
    // same folder, so the user sees it stay.
    for (;;)
    {
        m_run = &run;
        const int answer = platform::ui::run_folder_dialog(run);
        m_run = nullptr;
        if (answer != platform::IDOK)
        {
            m_created.clear();
            return platform::IDCANCEL;
        }
        if (!m_created.empty())
            return platform::IDOK;
        const pathname folder(run.folder.c_str());
        if (!folder.empty() && !OnFileNameOK(folder))
        {
            m_chosen = folder;
            return platform::IDOK;
        }
        if (!run.folder.empty())
            run.initial_folder = run.folder;
        run.folder.clear();
    }
}

void CORVAFolderPickerDialog::Close(bool ok)
{
    if (m_run != nullptr)
        platform::ui::close_common_dialog(ok);
}

void CORVAFolderPickerDialog::OnButtonClicked(uint32_t id)
{
    if (id == kChooserNewFolderButton)
        NewFolder();
}

bool CORVAFolderPickerDialog::OnFileNameOK(const pathname &folder)
{
    return m_check != nullptr && !m_check->ok(folder);
}

void CORVAFolderPickerDialog::NewFolder()
{
    m_created.clear();
    if (m_run == nullptr)
        return;
    pathname path(m_run->selection.c_str());
    if (path.empty())
    {
        const pathname folder(m_run->current_folder.c_str());
        if (folder.empty())
            return;
        if (m_run->typed_name.empty())
        {
            chooser_message(kChooserNoNewFolderName, nullptr, platform::MB_ICONEXCLAMATION);
            return;
        }
        path = folder;
        path.append_sepchar_gracefully(L'\\');
        path += m_run->typed_name.c_str();
    }
    if (!path.mkdirheir())
    {
        chooser_message(path.exists() ? kChooserNotADirectory : kChooserCreateFolderFailed, &path,
                        platform::MB_ICONEXCLAMATION);
        return;
    }
    // A folder the check refuses stays made; the picker stays open for another choice.
    if (m_check == nullptr || m_check->ok(path))
    {
        m_created = path;
        Close(true);
    }
}

// ---- file dialog ----

CORVAFileDialog::CORVAFileDialog(int openDialog, const wchar_t *defaultExtension, const wchar_t *fileName,
                                 const wchar_t *filter, uint32_t flags, CWnd *parent, uint32_t)
    : m_defaultExtension(defaultExtension != nullptr ? defaultExtension : L""),
      m_flags(flags != 0xFFFFFFFF ? flags
              : openDialog != 0   ? kChooserOpenDefaults
                                  : kChooserSaveDefaults),
      m_open(openDialog != 0), m_file_name(fileName != nullptr ? fileName : L""),
      m_filter(filter != nullptr ? filter : L""), m_parent(parent)
{
}

platform::ui::file_dialog_control *CORVAFileDialog::Control(unsigned id)
{
    std::vector<platform::ui::file_dialog_control> &controls =
        m_run != nullptr ? m_run->controls : m_controls;
    for (platform::ui::file_dialog_control &c : controls)
        if (c.id == id && c.type != platform::ui::file_dialog_control::kind::group)
            return &c;
    return nullptr;
}

void CORVAFileDialog::StartVisualGroup(unsigned id, const wchar_t *label)
{
    platform::ui::file_dialog_control group;
    group.type = platform::ui::file_dialog_control::kind::group;
    group.id = id;
    group.label = label != nullptr ? label : L"";
    m_controls.push_back(std::move(group));
    m_group = static_cast<int>(m_controls.size()) - 1;
}

void CORVAFileDialog::AddControl(platform::ui::file_dialog_control::kind kind, unsigned id,
                                 const wchar_t *label)
{
    platform::ui::file_dialog_control control;
    control.type = kind;
    control.id = id;
    control.label = label != nullptr ? label : L"";
    m_controls.push_back(std::move(control));
    if (m_group >= 0)
        m_controls[static_cast<size_t>(m_group)].members.push_back(id);
}

void CORVAFileDialog::AddComboBox(unsigned id)
{
    AddControl(platform::ui::file_dialog_control::kind::combo_box, id, nullptr);
}

void CORVAFileDialog::AddControlItem(unsigned id, unsigned item, const wchar_t *label)
{
    if (platform::ui::file_dialog_control *c = Control(id))
        c->items.emplace_back(item, label != nullptr ? label : L"");
}

void CORVAFileDialog::SetSelectedControlItem(unsigned id, unsigned item)
{
    if (platform::ui::file_dialog_control *c = Control(id))
        c->selected = item;
}

bool CORVAFileDialog::GetSelectedControlItem(unsigned id, unsigned &item) const
{
    const std::vector<platform::ui::file_dialog_control> &controls =
        m_run != nullptr ? m_run->controls : m_controls;
    for (const platform::ui::file_dialog_control &c : controls)
        if (c.id == id && c.type == platform::ui::file_dialog_control::kind::combo_box)
            for (const auto &[value, label] : c.items)
                if (value == c.selected)
                {
                    item = value;
                    return true;
                }
    return false;
}

void CORVAFileDialog::AddPushButton(unsigned id, const wchar_t *label)
{
    AddControl(platform::ui::file_dialog_control::kind::push_button, id, label);
}

intptr_t CORVAFileDialog::DoModal()
{
    const bool encoding = m_codePage == 0 || m_codePage == 65001;
    if (encoding)
    {
        StartVisualGroup(GenerateControlId(),
                         view_resource_mgr().getString(kChooserLabelEncoding).GetString());
        AddComboBox(kChooserEncodingCombo);
        EndVisualGroup();
        AddControlItem(kChooserEncodingCombo, 0, L"ANSI");
        AddControlItem(kChooserEncodingCombo, 65001, L"UTF-8");
        SetSelectedControlItem(kChooserEncodingCombo, static_cast<unsigned>(m_codePage));
    }
    else
        m_codePage = -1;

    platform::ui::file_dialog_run run;
    run.save = !m_open;
    // The process folder is never changed here, whatever the caller asked.
    run.flags = m_flags | platform::OFN_NOCHANGEDIR;
    run.owner = owner_of(m_parent);
    run.title = m_title.GetString();
    run.filters = split_filter(m_filter);
    run.default_extension = m_defaultExtension.GetString();
    run.initial_folder = m_initial_folder.c_str();
    run.file_name = m_file_name.GetString();
    run.controls = m_controls;
    run.button_pressed = [this](unsigned id) { OnButtonClicked(id); };
    run.file_name_ok = [this](const platform::ui::file_dialog_run &proposed)
    {
        assign_files(m_files, proposed.files);
        m_chosenFilter = proposed.filter_index;
        return !OnFileNameOK();
    };
    m_files.clear();
    m_run = &run;
    const int answer = platform::ui::run_file_dialog(run);
    m_run = nullptr;
    m_controls = run.controls;
    if (answer != platform::IDOK)
    {
        m_files.clear();
        return platform::IDCANCEL;
    }
    assign_files(m_files, run.files);
    m_chosenFilter = run.filter_index;
    unsigned chosen = 0;
    if (m_codePage != -1 && GetSelectedControlItem(kChooserEncodingCombo, chosen) &&
        (chosen == 0 || chosen == 65001))
        m_codePage = static_cast<int>(chosen);
    return platform::IDOK;
}

intptr_t CORVAFileDialog::DoModal(pathname &folder)
{
    if (!folder.empty() && folder.is_directory())
        m_initial_folder = folder;
    const intptr_t result = DoModal();
    if (result == platform::IDOK && !m_files.empty())
    {
        pathname at, name;
        m_files.front().split(at, name);
        folder = at;
    }
    return result;
}

pathname CORVAFileDialog::GetPathName() const
{
    return m_files.empty() ? pathname() : m_files.front();
}

bool CORVAFileDialog::GetFiles(std::list<pathname> &files) const
{
    files.clear();
    for (const pathname &file : m_files)
        if (!file.empty())
            files.push_back(file);
    return true;
}

void CORVAFileDialog::Close(bool ok)
{
    if (m_run != nullptr)
        platform::ui::close_common_dialog(ok);
}

bool CORVAFileDialog::OnFileNameOK()
{
    // The chooser itself has checked that paths and files which must exist do.
    return false;
}

void CORVAFileDialog::OnButtonClicked(uint32_t id)
{
    if (m_onButtonClicked)
        m_onButtonClicked(id);
}

CORVAFileDialogEx::CORVAFileDialogEx(int openDialog, const wchar_t *defaultExtension, const wchar_t *fileName,
                                     const wchar_t *filter, uint32_t extraFlags, uint32_t flags, CWnd *parent,
                                     uint32_t structSize)
    : CORVAFileDialog(openDialog, defaultExtension, fileName, filter, flags, parent, structSize),
      m_extraFlags(extraFlags)
{
}

intptr_t CORVAFileDialogEx::DoModal()
{
    // The common dialog would ask about the name without the extension: the question moves to
    // OnFileNameOK, under the final name.
    if ((m_flags & platform::OFN_OVERWRITEPROMPT) != 0)
        m_extraFlags |= kAskOverwrite;
    if ((m_extraFlags & kAppendExtension) != 0 && !m_defaultExtension.IsEmpty())
        m_flags &= ~platform::OFN_OVERWRITEPROMPT;
    return CORVAFileDialog::DoModal();
}

pathname CORVAFileDialogEx::GetPathName() const
{
    pathname path = CORVAFileDialog::GetPathName();
    if ((m_extraFlags & kAppendExtension) == 0 || m_defaultExtension.IsEmpty() || path.empty())
        return path;
    // The extension typed with the name, if any (a dot in a folder's name is none).
    const wchar_t *text = path.c_str();
    const wchar_t *name = text;
    for (const wchar_t *p = text; *p != 0; ++p)
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    const wchar_t *dot = std::wcsrchr(name, L'.');
    const CStringW typed = dot != nullptr ? CStringW(dot + 1) : CStringW();
    if (!typed.IsEmpty() && typed.CompareNoCase(m_defaultExtension.GetString()) == 0)
        return path;
    // A typed extension that the filter list offers chooses that type; otherwise the chosen
    // filter's extension (or the default one) is added.
    const std::vector<platform::ui::file_filter> filters = split_filter(FilterText());
    CStringW added = m_defaultExtension;
    for (size_t i = 0; i < filters.size(); ++i)
        for (const CStringW &offered : filter_extensions(filters[i]))
        {
            if (!typed.IsEmpty() && typed.CompareNoCase(offered.GetString()) == 0)
                return path;
            if (static_cast<int>(i) + 1 == ChosenFilter() && added == m_defaultExtension &&
                !offered.IsEmpty())
                added = offered;
        }
    CStringW suffix;
    suffix.Format(L".%s", added.GetString());
    path += suffix.GetString();
    return path;
}

bool CORVAFileDialogEx::OnFileNameOK()
{
    if (CORVAFileDialog::OnFileNameOK())
        return true;
    if ((m_flags & platform::OFN_OVERWRITEPROMPT) != 0 || (m_extraFlags & kAskOverwrite) == 0)
        return false;
    const pathname path = GetPathName();
    if (!path.exists())
        return false;
    return chooser_message(kChooserOverwritePrompt, &path,
                           platform::MB_YESNO | platform::MB_ICONEXCLAMATION) != platform::IDYES;
}

// ---- numeric input ----

bool CInputInfoAdapter::OnValidate(const CStringW *values, unsigned count, bool final) const
{
    for (unsigned i = 0; i < count; ++i)
        if (!OnValidate(i, values[i], final))
            return false;
    return true;
}

bool CInputInfoAdapter::OnValidate(unsigned index, const CStringW &value, bool) const
{
    if (IsInteger(index))
    {
        if (IsSigned(index))
        {
            int read = 0;
            return parse_number(value.GetString(), read);
        }
        unsigned read = 0;
        return parse_number(value.GetString(), read);
    }
    double read = 0;
    return parse_number(value.GetString(), read) && (IsSigned(index) || read >= 0);
}

int CInputInfoAdapter::GetEditFlags(unsigned index) const
{
    if (index < m_items.size() && m_items[index].editFlags != -1)
        return m_items[index].editFlags;
    int flags = CORVAEditCtrl::kNumberKind;
    if (!IsInteger(index) && Precision(index) >= 1)
        flags |= CORVAEditCtrl::kPoint | CORVAEditCtrl::kExponent;
    if (IsSigned(index))
        flags |= CORVAEditCtrl::kSign;
    return flags;
}

template <class T> bool CInputRangeInfo<T>::OnValidate(unsigned, const CStringW &value, bool) const
{
    T read{};
    if (!parse_number(value.GetString(), read))
        return false;
    return m_min > m_max || (read >= m_min && read <= m_max);
}

template class CInputRangeInfo<int>;
template class CInputRangeInfo<unsigned>;
template class CInputRangeInfo<double>;

CInputIntInfo::CInputIntInfo(int value, int min, int max) : CInputRangeInfo<int>(min, max)
{
    m_items[0].value.Format(L"%d", value);
}

CInputUIntInfo::CInputUIntInfo(unsigned value, unsigned min, unsigned max)
    : CInputRangeInfo<unsigned>(min, max)
{
    m_items[0].value.Format(L"%u", value);
    m_items[0].isSigned = false;
}

CInputDoubleInfo::CInputDoubleInfo(double value, double min, double max, int precision)
    : CInputRangeInfo<double>(min, max)
{
    if (precision != 0)
        m_items[0].value.Format(L"%.*f", precision, value);
    else
        m_items[0].value.Format(L"%.*g", 15, value);
    m_items[0].isInteger = false;
    m_items[0].precision = precision;
}

CORVANumericInputDialog::CORVANumericInputDialog(IInputInfo &info, ICustomTemplateInfo *custom, CWnd *parent)
    : CORVADialog(kTemplateId, parent, false), m_info(info), m_custom(custom), m_count(info.ItemCount())
{
    if (m_custom != nullptr)
        m_previewId = m_custom->PreviewCtrlId();
    for (unsigned i = 0; i < m_count; ++i)
    {
        auto edit = std::make_unique<CORVAEditCtrl>();
        edit->SetFlags(info.GetEditFlags(i));
        edit->SetDigitLength(0, info.Precision(i));
        m_edits.push_back(std::move(edit));
        m_values.push_back(info.InitialValue(i));
        m_labelIds.push_back(LabelId(i));
        m_editIds.push_back(m_custom != nullptr ? m_custom->EditCtrlId(i) : EditId(i));
        m_unitIds.push_back(UnitId(i));
    }
}

CORVANumericInputDialog::~CORVANumericInputDialog() = default;

intptr_t CORVANumericInputDialog::DoModal()
{
    if (m_custom == nullptr)
        return DoModalWithViewResources();
    const CResourceId id = m_custom->DialogTemplate();
    scoped_resource_module module(id.m_module != nullptr ? id.m_module : AfxGetResourceHandle());
    m_lpszTemplateName = MakeIntTemplateName(id.m_id);
    const resource_mgr *res = m_custom->ResourceMgr();
    return res != nullptr ? CORVADialog::DoModal(res) : CORVADialog::DoModal();
}

CStringW CORVANumericInputDialog::GetValue(unsigned index) const
{
    return index < m_values.size() ? m_values[index] : CStringW();
}

bool CORVANumericInputDialog::GetInt(unsigned index, int &value) const
{
    return index < m_values.size() && parse_number(m_values[index].GetString(), value);
}

bool CORVANumericInputDialog::GetUInt(unsigned index, unsigned &value) const
{
    return index < m_values.size() && parse_number(m_values[index].GetString(), value);
}

bool CORVANumericInputDialog::GetDouble(unsigned index, double &value) const
{
    return index < m_values.size() && parse_number(m_values[index].GetString(), value);
}

CORVAEditCtrl *CORVANumericInputDialog::GetEditCtrl(unsigned index)
{
    return index < m_edits.size() ? m_edits[index].get() : nullptr;
}

void CORVANumericInputDialog::CloneControl(unsigned source, unsigned id)
{
    CWnd *from = GetDlgItem(static_cast<int>(source));
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (from == nullptr || table == nullptr)
        AfxThrowResourceException();
    // A plain window of the control's class, as the template would have made it; the edits are
    // subclassed by the data exchange afterwards.
    const CStringW class_name = from->GetClassName();
    platform::ui::window_params params;
    params.class_name = class_name.GetString();
    params.style = from->GetStyle();
    params.ex_style = from->GetExStyle();
    params.parent = m_hWnd;
    params.id = static_cast<int>(id);
    params.module = AfxGetResourceHandle();
    HWND clone = table->create_window(params);
    if (clone == nullptr)
        AfxThrowResourceException();
    table->send(clone, platform::WM_SETFONT, reinterpret_cast<WPARAM>(from->GetFontHandle()), 0);
}

bool CORVANumericInputDialog::OnInitDialog()
{
    if (m_custom == nullptr)
        for (unsigned i = 1; i < m_count; ++i)
        {
            CloneControl(kLabelId, m_labelIds[i]);
            CloneControl(kEditId, m_editIds[i]);
            CloneControl(kUnitId, m_unitIds[i]);
        }
    CORVADialog::OnInitDialog();
    for (unsigned i = 0; i < m_count; ++i)
        m_edits[i]->SetLimitText(static_cast<unsigned>(std::max(m_info.MaxLength(i), 0)));
    if (m_custom == nullptr || m_custom->OverrideCaption())
        SetWindowText(m_info.Caption().GetString());
    if (m_custom != nullptr)
        m_custom->OnInitDialog(this);
    else
    {
        for (unsigned i = 0; i < m_count; ++i)
        {
            if (CWnd *label = GetDlgItem(static_cast<int>(m_labelIds[i])))
                label->SetWindowText(m_info.ItemLabel(i).GetString());
            if (CWnd *unit = GetDlgItem(static_cast<int>(m_unitIds[i])))
                unit->SetWindowText(m_info.UnitLabel(i).GetString());
        }
        Layout();
    }
    if (m_preview.m_hWnd != nullptr)
    {
        m_preview.ShowWindow(m_info.IsPreviewEnabled() ? platform::SW_SHOW : platform::SW_HIDE);
        m_preview.SetCheck(m_info.IsPreviewEnabled() && m_info.InitialPreview() ? platform::BST_CHECKED
                                                                                : platform::BST_UNCHECKED);
    }
    UpdateUIState();
    return true;
}

void CORVANumericInputDialog::Layout()
{
    auto client_rect = [this](unsigned id)
    {
        RECT r{};
        if (CWnd *control = GetDlgItem(static_cast<int>(id)))
        {
            control->GetWindowRect(&r);
            ScreenToClient(&r);
        }
        return r;
    };
    const RECT label = client_rect(kLabelId);
    const RECT edit = client_rect(kEditId);
    const RECT unit = client_rect(kUnitId);
    const int gap = label.top;
    const int pitch = edit.bottom;
    auto place = [this](unsigned id, const CWnd *after, RECT r, int dy)
    {
        CWnd *control = GetDlgItem(static_cast<int>(id));
        if (control != nullptr)
            control->SetWindowPos(after, r.left, r.top + dy, r.right - r.left, r.bottom - r.top,
                                  platform::SWP_NOACTIVATE);
        return control;
    };
    // Each row goes after the one above in the window order, so Tab walks the rows in turn.
    CWnd *previous = GetDlgItem(static_cast<int>(kUnitId));
    for (unsigned i = 1; i < m_count; ++i)
    {
        const int dy = static_cast<int>(i) * pitch;
        previous = place(m_labelIds[i], previous, label, dy);
        previous = place(m_editIds[i], previous, edit, dy);
        previous = place(m_unitIds[i], previous, unit, dy);
    }
    int next = edit.bottom + static_cast<int>(m_count > 0 ? m_count - 1 : 0) * pitch + gap;
    if (m_info.IsPreviewEnabled() && m_preview.m_hWnd != nullptr)
    {
        RECT r = client_rect(m_previewId);
        m_preview.SetWindowPos(nullptr, r.left, next, 0, 0,
                               platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
        next += r.bottom - r.top + gap;
    }
    const RECT ok = client_rect(platform::IDOK);
    const int moved = next - ok.top;
    for (unsigned id : {static_cast<unsigned>(platform::IDOK), static_cast<unsigned>(platform::IDCANCEL)})
        if (CWnd *button = GetDlgItem(static_cast<int>(id)))
        {
            RECT r = client_rect(id);
            button->SetWindowPos(nullptr, r.left, next, 0, 0,
                                 platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
        }
    RECT outer{};
    GetWindowRect(&outer);
    SetWindowPos(nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + moved,
                 platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

bool CORVANumericInputDialog::OnCommand(WPARAM wparam, LPARAM lparam)
{
    const unsigned id = platform::LOWORD(wparam);
    const unsigned code = platform::HIWORD(wparam);
    bool changed = code == platform::BN_CLICKED && m_previewId != 0 && id == m_previewId;
    if (code == platform::EN_CHANGE)
        for (unsigned i = 0; i < m_count; ++i)
            if (m_editIds[i] == id && m_edits[i]->m_hWnd != nullptr)
            {
                m_edits[i]->GetWindowText(m_values[i]);
                changed = true;
            }
    if (changed)
        DelayUpdateUIState();
    if (m_custom != nullptr && m_custom->OnCommand(this, wparam, lparam))
        return true;
    return CORVADialog::OnCommand(wparam, lparam);
}

void CORVANumericInputDialog::UpdateUIState()
{
    const bool valid = m_info.OnValidate(m_values.data(), m_count, false);
    if (CWnd *ok = GetDlgItem(platform::IDOK))
        ok->EnableWindow(valid);
    if (valid && m_preview.m_hWnd != nullptr && m_preview.GetCheck() == platform::BST_CHECKED)
        m_info.OnValueChanged();
}

void CORVANumericInputDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    if (m_previewId != 0 && GetDlgItemHandle(static_cast<int>(m_previewId)) != nullptr)
        DDX_Control(dx, static_cast<int>(m_previewId), m_preview);
    for (unsigned i = 0; i < m_count; ++i)
    {
        DDX_Control(dx, static_cast<int>(m_editIds[i]), *m_edits[i]);
        DDX_Text(dx, static_cast<int>(m_editIds[i]), m_values[i]);
    }
    // A field that does not pass keeps the dialog open; OK was disabled meanwhile anyway.
    if (dx->m_bSaveAndValidate && !m_info.OnValidate(m_values.data(), m_count, true))
        dx->Fail();
}
} // namespace ORVA

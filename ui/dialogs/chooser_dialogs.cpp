// The folder picker and the file dialog over the core's common-dialog service, and the numeric
// input dialog built from a template made in memory.
#include <orva/ui/chooser_dialogs.h>

#include <orva/desktop_utils.h>
#include <orva/frame.h>
#include <orva/ui/view_resources.h>

#include <platform/text_format.h>
#include <platform/ui/common_dialogs.h>
#include <platform/ui/dialog_template.h>
#include <platform/ui/window_table.h>

#include <cwchar>
#include <limits>
#include <string>
#include <type_traits>

namespace ORVA
{
namespace
{
using platform::ui::dialog_item_template;
using platform::ui::dialog_template;
using platform::ui::name_or_ordinal;

HWND owner_of(CWnd *parent)
{
    return parent != nullptr ? parent->GetSafeHwnd() : nullptr;
}

std::u16string utf16(const wchar_t *text)
{
    std::u16string out;
    for (; text != nullptr && *text != L'\0'; ++text)
    {
        const auto c = static_cast<uint32_t>(*text);
        if (c < 0x10000)
            out += static_cast<char16_t>(c);
        else if (c <= 0x10FFFF)
        {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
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

dialog_item_template template_item(uint16_t class_ordinal, unsigned id, int16_t x, int16_t y, int16_t cx,
                                   int16_t cy, const wchar_t *title, uint32_t style)
{
    dialog_item_template i;
    i.style = platform::WS_CHILD | platform::WS_VISIBLE | style;
    i.id = id;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.window_class = name_or_ordinal::of(class_ordinal);
    i.title = name_or_ordinal::of(utf16(title));
    return i;
}

// Rows of 26 dialog units: label, edit and unit of each field, then OK and Cancel.
constexpr int16_t kRowHeight = 26;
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
      m_flags(flags != 0xFFFFFFFF ? flags : openDialog != 0 ? kChooserOpenDefaults : kChooserSaveDefaults),
      m_open(openDialog != 0), m_file_name(fileName != nullptr ? fileName : L""),
      m_filter(filter != nullptr ? filter : L""), m_parent(parent)
{
}

platform::ui::file_dialog_control *CORVAFileDialog::Control(unsigned id)
{
    std::vector<platform::ui::file_dialog_control> &controls = m_run != nullptr ? m_run->controls : m_controls;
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

void CORVAFileDialog::AddControl(platform::ui::file_dialog_control::kind kind, unsigned id, const wchar_t *label)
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
    const std::vector<platform::ui::file_dialog_control> &controls = m_run != nullptr ? m_run->controls : m_controls;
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
        StartVisualGroup(GenerateControlId(), view_resource_mgr().getString(kChooserLabelEncoding).GetString());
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
    unsigned chosen = 0;
    if (m_codePage != -1 && GetSelectedControlItem(kChooserEncodingCombo, chosen) && (chosen == 0 || chosen == 65001))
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
    const wchar_t *text = path.c_str();
    const wchar_t *dot = std::wcsrchr(text, L'.');
    if (dot != nullptr && CStringW(dot + 1).CompareNoCase(m_defaultExtension.GetString()) == 0)
        return path;
    CStringW suffix;
    suffix.Format(L".%s", m_defaultExtension.GetString());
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
    return chooser_message(kChooserOverwritePrompt, &path, platform::MB_YESNO | platform::MB_ICONEXCLAMATION) !=
           platform::IDYES;
}

// ---- numeric input ----

int CInputInfoAdapter::GetEditFlags(unsigned index) const
{
    if (index < m_count && m_items[index].editFlags != -1)
        return m_items[index].editFlags;
    int flags = CORVAEditCtrl::kNumberKind;
    if (IsSigned(index))
        flags |= CORVAEditCtrl::kSign;
    if (!IsInteger(index))
        flags |= CORVAEditCtrl::kPoint | CORVAEditCtrl::kExponent;
    return flags;
}

template <class T> bool CInputRangeInfo<T>::OnValidate(unsigned, const CStringW &value, bool) const
{
    T read{};
    wchar_t rest[2] = {L'\0', L'\0'};
    const wchar_t *format = std::is_same_v<T, double> ? L"%lf %1s"
                            : std::is_signed_v<T>     ? L"%d %1s"
                                                      : L"%u %1s";
    if (platform::scan_text(value.GetString(), format, &read, rest) != 1)
        return false;
    if constexpr (std::is_unsigned_v<T>)
        if (value.Find(L'-') >= 0)
            return false;
    return m_min > m_max || (read >= m_min && read <= m_max);
}

template class CInputRangeInfo<int>;
template class CInputRangeInfo<unsigned>;
template class CInputRangeInfo<double>;

CInputUIntInfo::CInputUIntInfo(const wchar_t *caption, const wchar_t *label, unsigned value, unsigned min,
                               unsigned max)
    : CInputRangeInfo<unsigned>(min, max)
{
    m_caption = caption;
    m_items[0].label = label;
    m_items[0].value.Format(L"%u", value);
    m_items[0].isSigned = false;
}

CORVANumericInputDialog::CORVANumericInputDialog(IInputInfo &info, ICustomTemplateInfo *custom, CWnd *parent)
    : CORVADialog(false), m_info(info), m_custom(custom), m_count(info.ItemCount())
{
    m_pParentWnd = parent;
    for (unsigned i = 0; i < m_count; ++i)
    {
        auto edit = std::make_unique<CORVAEditCtrl>();
        edit->SetFlags(info.GetEditFlags(i));
        edit->SetDigitLength(0, std::max(info.Precision(i), 0));
        m_edits.push_back(std::move(edit));
        m_values.push_back(info.InitialValue(i));
    }

    dialog_template t;
    t.extended = true;
    t.style = platform::WS_POPUP | platform::WS_CAPTION | platform::WS_SYSMENU | platform::DS_MODALFRAME |
              platform::DS_SETFONT;
    t.cx = 151;
    t.cy = static_cast<int16_t>(71 + kRowHeight * static_cast<int>(m_count > 0 ? m_count - 1 : 0));
    t.title = utf16(info.Caption().GetString());
    t.point_size = 9;
    t.weight = 400;
    t.charset = ORVAGetUIFontCharSet();
    t.face = utf16(ORVAGetUIFontFaceName());
    for (unsigned i = 0; i < m_count; ++i)
    {
        const auto dy = static_cast<int16_t>(kRowHeight * static_cast<int>(i));
        t.items.push_back(template_item(platform::ui::kStaticOrdinal, LabelId(i), 18,
                                        static_cast<int16_t>(7 + dy), 126, 8, info.ItemLabel(i).GetString(),
                                        0));
        t.items.push_back(template_item(
            platform::ui::kEditOrdinal, EditId(i), 18, static_cast<int16_t>(15 + dy), 56, 14, L"",
            platform::WS_TABSTOP | platform::WS_BORDER | platform::ES_RIGHT | platform::ES_AUTOHSCROLL));
        t.items.push_back(template_item(platform::ui::kStaticOrdinal, UnitId(i), 78,
                                        static_cast<int16_t>(18 + dy), 66, 8, info.UnitLabel(i).GetString(),
                                        0));
    }
    const auto buttons = static_cast<int16_t>(t.cy - 21);
    t.items.push_back(template_item(platform::ui::kButtonOrdinal, platform::IDOK, 41, buttons, 50, 14,
                                    view_resource_mgr().getString(362u).GetString(),
                                    platform::WS_TABSTOP | platform::BS_DEFPUSHBUTTON));
    t.items.push_back(template_item(platform::ui::kButtonOrdinal, platform::IDCANCEL, 94, buttons, 50, 14,
                                    L"Cancel", platform::WS_TABSTOP));
    m_template = platform::ui::write_dialog_template(t);
    InitModalIndirect(m_template.data(), m_template.size(), parent);
}

CORVANumericInputDialog::~CORVANumericInputDialog() = default;

intptr_t CORVANumericInputDialog::DoModal()
{
    scoped_resource_module view(view_module_handle());
    return CORVADialog::DoModal();
}

CStringW CORVANumericInputDialog::GetValue(unsigned index) const
{
    return index < m_values.size() ? m_values[index] : CStringW();
}

CORVAEditCtrl *CORVANumericInputDialog::GetEditCtrl(unsigned index)
{
    return index < m_edits.size() ? m_edits[index].get() : nullptr;
}

bool CORVANumericInputDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    for (unsigned i = 0; i < m_count; ++i)
    {
        CORVAEditCtrl &edit = *m_edits[i];
        if (edit.m_hWnd == nullptr)
            edit.SubclassDlgItem(EditId(i), this);
        edit.SetLimitText(static_cast<unsigned>(std::max(m_info.MaxLength(i), 0)));
        edit.SetWindowText(m_values[i].GetString());
    }
    if (m_count > 0)
    {
        GotoDlgCtrl(m_edits[0].get());
        m_edits[0]->SetSel(0, -1);
        return false;
    }
    return true;
}

void CORVANumericInputDialog::OnOK()
{
    std::vector<CStringW> texts(m_count);
    for (unsigned i = 0; i < m_count; ++i)
    {
        m_edits[i]->GetWindowText(texts[i]);
        // A field that does not pass keeps the dialog open with the focus on it.
        if (!m_info.OnValidate(i, texts[i], true))
        {
            GotoDlgCtrl(m_edits[i].get());
            m_edits[i]->SetSel(0, -1);
            if (platform::ui::window_table *table = platform::ui::window_table::current())
                table->message_beep(platform::MB_OK);
            return;
        }
    }
    if (!m_info.OnValidate(texts.data(), m_count, true))
        return;
    m_values = std::move(texts);
    CORVADialog::OnOK();
}
} // namespace ORVA

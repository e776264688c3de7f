// The folder picker and the file dialog over the core's common-dialog service, and the numeric
// input dialog built from a template made in memory.
#include <orva/ui/chooser_dialogs.h>

#include <orva/desktop_utils.h>
#include <orva/ui/view_resources.h>

#include <platform/text_format.h>
#include <platform/ui/common_dialogs.h>
#include <platform/ui/dialog_template.h>
#include <platform/ui/window_table.h>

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

CORVAFolderPickerDialog::CORVAFolderPickerDialog(const pathname &initial_folder, uint32_t flags, CWnd *parent,
                                                 IORVACheckFolderSelectable *check, bool new_folder_button)
    : m_initial(initial_folder), m_flags(flags), m_parent(parent), m_check(check),
      m_new_folder_button(new_folder_button)
{
}

void CORVAFolderPickerDialog::AddPushButton(unsigned id, const wchar_t *caption)
{
    m_buttons.emplace_back(id, caption != nullptr ? caption : L"");
}

intptr_t CORVAFolderPickerDialog::DoModal()
{
    platform::ui::folder_dialog_run run;
    run.owner = owner_of(m_parent);
    run.title = m_title.GetString();
    run.initial_folder = m_initial.c_str();
    run.flags = m_flags;
    // A folder the check refuses keeps the picker open there for another choice.
    for (;;)
    {
        if (platform::ui::run_folder_dialog(run) != platform::IDOK || run.folder.empty())
            return platform::IDCANCEL;
        const pathname folder(run.folder.c_str());
        if (m_check == nullptr || m_check->ok(folder))
        {
            m_chosen = folder;
            return platform::IDOK;
        }
        run.initial_folder = run.folder;
        run.folder.clear();
        run.result = platform::IDCANCEL;
    }
}

// ---- file dialog ----

CORVAFileDialog::CORVAFileDialog(bool open, const wchar_t *default_extension, const wchar_t *file_name,
                                 uint32_t flags, const wchar_t *filter, CWnd *parent)
    : m_open(open), m_default_extension(default_extension != nullptr ? default_extension : L""),
      m_file_name(file_name != nullptr ? file_name : L""), m_flags(flags),
      m_filter(filter != nullptr ? filter : L""), m_parent(parent)
{
}

intptr_t CORVAFileDialog::DoModal()
{
    platform::ui::file_dialog_run run;
    run.save = !m_open;
    run.flags = m_flags;
    run.owner = owner_of(m_parent);
    run.filters = split_filter(m_filter);
    run.default_extension = m_default_extension.GetString();
    run.initial_folder = m_initial_folder.c_str();
    run.file_name = m_file_name.GetString();
    if (platform::ui::run_file_dialog(run) != platform::IDOK || run.files.empty())
        return platform::IDCANCEL;
    m_chosen = run.files.front().c_str();
    return platform::IDOK;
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

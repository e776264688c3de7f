// The address search dialog: four levels filled from the address database, filters over the
// levels already read, and the keys of the prefecture field.
#include "std_address.h"

#include <orva/encoding.h>
#include <orva/frame.h>
#include <orva/ui/window_utils.h>

#include <iterator>

#include <platform/ui/window_table.h>

using ORVA::CStringW;

const wchar_t *const CSearchAddressDialog::kPrefectureQuery = L"SELECT CODE0, NAME, READ\n"
                                                              L"  FROM ADDR0\n"
                                                              L" ORDER BY CODE0";
const wchar_t *const CSearchAddressDialog::kCityQuery = L"SELECT A.CODE1, A.NAME, A.READ, J.LEVEL, J.LAT, J.LON\n"
                                                        L"  FROM ADDR1 A, ADDR J\n"
                                                        L" WHERE A.CODE1 LIKE ? || '%'\n"
                                                        L"   AND A.CODE1 = J.CODE1\n"
                                                        L"   AND J.LEVEL = 0\n"
                                                        L" ORDER BY A.READ";
const wchar_t *const CSearchAddressDialog::kTownQuery =
    L"SELECT A.CODE1, A.CODE2, A.NAME, A.READ, J.LEVEL, J.LAT, J.LON\n"
    L"  FROM ADDR2 A, ADDR J\n"
    L" WHERE A.CODE1 = ?\n"
    L"   AND A.CODE1 = J.CODE1\n"
    L"   AND A.CODE2 = J.CODE2\n"
    L"   AND J.LEVEL = 1\n"
    L" ORDER BY A.READ, A.CODE2";
const wchar_t *const CSearchAddressDialog::kBlockQuery =
    L"SELECT A.CODE1, A.CODE2, A.CODE3, A.NAME, A.READ, J.LEVEL, J.LAT, J.LON\n"
    L"  FROM ADDR3 A, ADDR J\n"
    L" WHERE A.CODE1 = ?\n"
    L"   AND A.CODE2 = ?\n"
    L"   AND A.CODE1 = J.CODE1\n"
    L"   AND A.CODE2 = J.CODE2\n"
    L"   AND A.CODE3 = J.CODE3\n"
    L"   AND J.LEVEL = 2\n"
    L" ORDER BY A.CODE3";

namespace
{
// Typed text is compared with the readings as half-width upper-case katakana.
constexpr uint32_t kReadingMapFlags = 0x600200;
constexpr int kExclamationIcon = 48;
// The plug-in's text "addressPositionRefused".
constexpr unsigned kStrAddressPositionRefused = 139;

bool std_address_begins(const CStringW &text, const CStringW &prefix)
{
    return !prefix.IsEmpty() && text.GetLength() >= prefix.GetLength() &&
           text.Left(prefix.GetLength()) == prefix;
}

bool std_address_contains(const CStringW &text, const CStringW &part)
{
    return text.Find(part.GetString()) >= 0;
}
} // namespace

BEGIN_MESSAGE_MAP(CSearchAddressDialog, ORVA::CORVADialog)
ON_CBN_SELCHANGE(kPrefectureCombo, OnPrefectureChanged)
ON_LBN_SELCHANGE(kCityList, OnCityChanged)
ON_LBN_SELCHANGE(kTownList, OnTownChanged)
ON_LBN_SELCHANGE(kBlockList, OnBlockChanged)
ON_LBN_DBLCLK(kCityList, OnListDoubleClick)
ON_LBN_DBLCLK(kTownList, OnListDoubleClick)
ON_LBN_DBLCLK(kBlockList, OnListDoubleClick)
ON_EN_CHANGE(kCityFilter, OnCityFilter)
ON_EN_CHANGE(kTownFilter, OnTownFilter)
ON_EN_CHANGE(kBlockFilter, OnBlockFilter)
END_MESSAGE_MAP()

CSearchAddressDialog::CSearchAddressDialog(ORVA::SQLiteDatabase &database)
    : CORVADialog(kTemplateId, nullptr), m_database(database)
{
    const unsigned ids[3][2] = {{kCityFilter, kCityList}, {kTownFilter, kTownList}, {kBlockFilter, kBlockList}};
    for (size_t i = 0; i < std::size(m_levels); ++i)
    {
        m_levels[i].edit_id = ids[i][0];
        m_levels[i].list_id = ids[i][1];
    }
}

CSearchAddressDialog::~CSearchAddressDialog() = default;

void CSearchAddressDialog::DoDataExchange(ORVA::CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    ORVA::DDX_Control(dx, kPrefectureCombo, m_prefecture_box);
    for (level &l : m_levels)
        ORVA::DDX_Control(dx, static_cast<int>(l.list_id), l.list);
}

CStringW CSearchAddressDialog::edit_text(unsigned id) const
{
    CStringW text;
    if (ORVA::CWnd *edit = GetDlgItem(id))
        edit->GetWindowText(text);
    return text;
}

void CSearchAddressDialog::clear_result()
{
    m_result = AddressEntry();
    ORVA::enable_control(this, platform::IDOK, false);
}

void CSearchAddressDialog::clear_level(size_t index)
{
    if (index + 1 < std::size(m_levels))
        clear_level(index + 1);
    level &l = m_levels[index];
    if (ORVA::CWnd *edit = GetDlgItem(l.edit_id))
    {
        m_writing_filter = true;
        edit->SetWindowText(L"");
        m_writing_filter = false;
    }
    if (l.list.m_hWnd != nullptr)
        l.list.ResetContent();
    l.records.clear();
}

void CSearchAddressDialog::clear_prefectures()
{
    clear_level(0);
    if (m_prefecture_box.m_hWnd != nullptr)
    {
        m_prefecture_box.ResetContent();
        m_prefecture_box.SetWindowText(L"");
    }
    m_prefectures.clear();
}

bool CSearchAddressDialog::fill_prefectures()
{
    m_prefecture_box.SendMessage(platform::WM_SETREDRAW, 0);
    clear_prefectures();
    bool complete = false;
    try
    {
        ORVA::SQLiteQuery query(m_database, kPrefectureQuery);
        for (; !query.IsEOF(); query.MoveNext())
        {
            auto entry = std::make_unique<PrefectureEntry>();
            entry->code0 = std_address_column(query, 0);
            entry->name = std_address_column(query, 1);
            entry->reading = std_address_column(query, 2);
            const int item = m_prefecture_box.AddString(entry->name.GetString());
            m_prefecture_box.SetItemData(item, reinterpret_cast<uintptr_t>(entry.get()));
            m_prefectures.push_back(std::move(entry));
        }
        complete = true;
    }
    catch (const ORVA::SQLiteException &error)
    {
        ORVA::ORVAMessageBox(error.GetErrorText().GetString(), kExclamationIcon);
    }
    clear_result();
    m_prefecture_box.Invalidate();
    m_prefecture_box.SendMessage(platform::WM_SETREDRAW, 1);
    return complete;
}

bool CSearchAddressDialog::fill_level(size_t index, const wchar_t *sql, const std::vector<CStringW> &parameters)
{
    level &l = m_levels[index];
    l.list.SendMessage(platform::WM_SETREDRAW, 0);
    clear_level(index);
    AddressRefusals refused;
    bool complete = false;
    CStringW error_text;
    try
    {
        std_read_address_rows(m_database, index, sql, parameters, l.records, refused);
        complete = true;
    }
    catch (const ORVA::SQLiteException &error)
    {
        error_text = error.GetErrorText();
    }
    for (const auto &entry : l.records)
    {
        const int item = l.list.AddString(entry->name.GetString());
        l.list.SetItemData(item, reinterpret_cast<uintptr_t>(entry.get()));
    }
    clear_result();
    l.list.Invalidate();
    l.list.SendMessage(platform::WM_SETREDRAW, 1);
    // The messages come over the list as it was read.
    if (!complete)
        ORVA::ORVAMessageBox(error_text.GetString(), kExclamationIcon);
    if (refused.count > 0)
        report_refused(index, refused);
    return complete;
}

void CSearchAddressDialog::report_refused(size_t index, const AddressRefusals &refused)
{
    const CStringW row = std_address_row_name(refused.first, index);
    CStringW latitude, longitude, count;
    latitude.Format(L"%.10g", refused.first.latitude);
    longitude.Format(L"%.10g", refused.first.longitude);
    count.Format(L"%zu", refused.count);
    const wchar_t *args[] = {refused.first.name.GetString(), row.GetString(), latitude.GetString(),
                             longitude.GetString(), count.GetString()};
    CStringW text;
    if (m_texts != nullptr)
        text = m_texts->formatString(kStrAddressPositionRefused, args, static_cast<unsigned>(std::size(args)));
    // A dialog run without the plug-in's texts still names the row.
    if (text.IsEmpty())
        text = L"\"" + refused.first.name + L"\" (" + row + L"): " + latitude + L", " + longitude;
    ORVA::ORVAMessageBox(text.GetString(), kExclamationIcon);
}

intptr_t CSearchAddressDialog::DoModal(const ORVA::resource_mgr *res)
{
    m_texts = res;
    return CORVADialog::DoModal(res);
}

void CSearchAddressDialog::choose_prefecture()
{
    const int selected = m_prefecture_box.GetCurSel();
    if (selected >= 0)
    {
        const auto *entry = reinterpret_cast<const PrefectureEntry *>(m_prefecture_box.GetItemData(selected));
        m_remembered = *entry;
        fill_level(0, kCityQuery, {entry->code0});
    }
    // A prefecture alone is no place to go to.
    clear_result();
}

void CSearchAddressDialog::OnPrefectureChanged()
{
    choose_prefecture();
}

void CSearchAddressDialog::on_item_chosen(size_t index)
{
    level &l = m_levels[index];
    const int selected = l.list.GetCurSel();
    if (selected < 0)
    {
        clear_result();
        return;
    }
    const auto *entry = reinterpret_cast<const AddressEntry *>(l.list.GetItemData(selected));
    if (index == 0)
        fill_level(1, kTownQuery, {entry->code1});
    else if (index == 1)
        fill_level(2, kBlockQuery, {entry->code1, entry->code2});
    // A row without a position opens the next level but is never the result.
    if (entry->latitude != 0 && entry->longitude != 0)
    {
        m_result = *entry;
        ORVA::enable_control(this, platform::IDOK, true);
    }
    else
        clear_result();
}

void CSearchAddressDialog::OnListDoubleClick()
{
    if (m_result.latitude != 0 && m_result.longitude != 0)
        OnOK();
}

void CSearchAddressDialog::on_filter(size_t index)
{
    if (m_writing_filter)
        return;
    level &l = m_levels[index];
    const CStringW typed = edit_text(l.edit_id);
    const CStringW mapped = ORVA::LCMapStringW(kReadingMapFlags, typed.GetString(), -1);
    if (index + 1 < std::size(m_levels))
        clear_level(index + 1);
    l.list.SendMessage(platform::WM_SETREDRAW, 0);
    l.list.ResetContent();
    for (const auto &entry : l.records)
    {
        if (!typed.IsEmpty() && !std_address_contains(entry->name, typed) &&
            (mapped.IsEmpty() || !std_address_contains(entry->reading, mapped)))
            continue;
        const int item = l.list.AddString(entry->name.GetString());
        l.list.SetItemData(item, reinterpret_cast<uintptr_t>(entry.get()));
    }
    l.list.SendMessage(platform::WM_SETREDRAW, 1);
    l.list.Invalidate();
    if (l.list.GetCount() == 1)
    {
        l.list.SetCurSel(0);
        on_item_chosen(index);
    }
}

void CSearchAddressDialog::match_prefecture()
{
    CStringW typed;
    m_prefecture_box.GetWindowText(typed);
    const CStringW mapped = ORVA::LCMapStringW(kReadingMapFlags, typed.GetString(), -1);
    const int count = m_prefecture_box.GetCount();
    for (int item = 0; item < count; ++item)
    {
        const auto *entry = reinterpret_cast<const PrefectureEntry *>(m_prefecture_box.GetItemData(item));
        if (std_address_begins(entry->name, typed) || std_address_begins(entry->reading, mapped))
        {
            m_prefecture_box.SetCurSel(item);
            choose_prefecture();
            return;
        }
    }
}

void CSearchAddressDialog::select_remembered_prefecture()
{
    if (m_remembered.code0.IsEmpty())
        return;
    const int count = m_prefecture_box.GetCount();
    for (int item = 0; item < count; ++item)
        if (reinterpret_cast<const PrefectureEntry *>(m_prefecture_box.GetItemData(item))->code0 ==
            m_remembered.code0)
        {
            m_prefecture_box.SetCurSel(item);
            return;
        }
}

bool CSearchAddressDialog::PreTranslateMessage(ORVA::MSG *message)
{
    if (message->message == platform::WM_KEYDOWN)
    {
        const ORVA::HWND combo_edit = m_prefecture_box.GetEditCtrl().m_hWnd;
        if (combo_edit != nullptr && message->hwnd == combo_edit && !m_prefecture_box.GetDroppedState())
        {
            if (message->wParam == platform::VK_RETURN)
            {
                // Enter chooses; it never closes the dialog, matched or not.
                match_prefecture();
                return true;
            }
            if (message->wParam == platform::VK_ESCAPE && m_prefecture_box.GetCurSel() < 0)
            {
                select_remembered_prefecture();
                return true;
            }
        }
        if (message->wParam == platform::VK_DOWN)
            for (const level &l : m_levels)
                if (ORVA::CWnd *edit = GetDlgItem(l.edit_id); edit != nullptr && message->hwnd == edit->m_hWnd)
                {
                    ORVA::SetNextFocus(message->hwnd, nullptr, false);
                    break;
                }
    }
    return CORVADialog::PreTranslateMessage(message);
}

bool CSearchAddressDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    ORVA::enable_control(this, platform::IDOK, false);
    m_remembered.code0.Empty();
    fill_prefectures();
    if (initial_code.GetLength() >= 2)
    {
        const CStringW code0 = initial_code.Left(2);
        bool found = false;
        for (int item = 0; item < m_prefecture_box.GetCount(); ++item)
            if (reinterpret_cast<const PrefectureEntry *>(m_prefecture_box.GetItemData(item))->code0 == code0)
            {
                m_prefecture_box.SetCurSel(item);
                choose_prefecture();
                found = true;
                break;
            }
        level &cities = m_levels[0];
        for (int item = 0; found && item < cities.list.GetCount(); ++item)
            if (reinterpret_cast<const AddressEntry *>(cities.list.GetItemData(item))->code1 == initial_code)
            {
                cities.list.SetCurSel(item);
                on_item_chosen(0);
                break;
            }
    }
    // Names are chosen, not typed, in the box and the lists: no input method there.
    m_prefecture_box.GetEditCtrl().ModifyFlags(0, ORVA::CORVAEditCtrl::kNoInputMethod);
    if (platform::ui::window_table *table = platform::ui::window_table::current())
        for (const level &l : m_levels)
            if (l.list.m_hWnd != nullptr)
                table->associate_input_context(l.list.m_hWnd, nullptr);
    return true;
}

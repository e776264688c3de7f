// The mark import: the CSV file's preview and records, the import dialog with its field choice
// and coordinate system, and the command that adds the marks to a KML container.
#include "std_command_ids.h"
#include "std_kml_dialogs.h"
#include "std_module.h"
#include "std_object_tree.h"
#include "std_settings.h"

#include <orva/frame.h>
#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/coordinate_system_dialog.h>
#include <orva/ui/frame_wnd.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

using namespace ORVA;

namespace
{
constexpr unsigned kStrFilterCSV = 96;
constexpr unsigned kStrNoOutputCoordinateSystem = 98;
constexpr unsigned kStrNoFieldsSelected = 99;
constexpr unsigned kStrLabelLatitude = 100;
constexpr unsigned kStrLabelLongitude = 101;
constexpr unsigned kStrLabelX = 102;
constexpr unsigned kStrLabelY = 103;
constexpr unsigned kStrFieldN = 104;
constexpr unsigned kStrEmpty = 105;
constexpr unsigned kStrInvalidCSV = 108;
constexpr unsigned kStrImporting = 109;
constexpr unsigned kStrReplacedCharacters = 138;

// Field numbers start at 0 in the code and at 1 in the dialog: index 0 gives the text for "1". The
// combo entries and the preview's column headings both use this text, so a choice in a box can be
// matched to its column by eye.
CStringW std_import_field_text(int index)
{
    CStringW number;
    number.Format(L"%d", index + 1);
    return std_format_key(kStrFieldN, number.GetString());
}
} // namespace

// --- The dialog ------------------------------------------------------------------------------------

CKmlImportDialog::CKmlImportDialog(const intrusive_ptr<KML::Kml> &document, const pathname &icon_folder)
    : CKmlIconButtonDialog(document, icon_folder, kTemplate)
{
}

// Wraps std_import_valid_fields so that OnInitDialog can test the four stored indices against the
// number of fields before it preselects them.
bool CKmlImportDialog::valid_fields(const int (&indices)[4], int count)
{
    return std_import_valid_fields(indices, count);
}

// Gets the field index from the item data of the selected entry, not from its position, because
// the fourth box has an extra entry in front. With field 2 chosen there, the position is 3 but the
// value is 2. A box that was not attached, or one without a selection, gives false and leaves
// value as it was.
bool CKmlImportDialog::SelectedField(int n, int &value) const
{
    const CComboBox &list = m_fields[n];
    if (list.m_hWnd == nullptr)
        return false;
    const int selected = list.GetCurSel();
    if (selected < 0)
        return false;
    // The way through intptr_t undoes the cast made when the list was filled, so the stored -1 of
    // the empty entry comes back as -1 and not as a large number.
    value = static_cast<int>(static_cast<intptr_t>(list.GetItemData(selected)));
    return true;
}

// The conditions for an enabled OK button: a coordinate system, an entry chosen in all four boxes,
// and a combination that std_import_distinct accepts. The fourth box may hold -1 for "no field",
// but it still needs a selection.
bool CKmlImportDialog::CanOK() const
{
    if (!system)
        return false;
    int chosen[4];
    for (int n = 0; n < 4; ++n)
        if (!SelectedField(n, chosen[n]))
            return false;
    // Covers the first three boxes, which name required fields. The fourth is left out because its
    // value may be -1.
    for (int n = 0; n < 3; ++n)
        if (chosen[n] >= field_count)
            return false;
    return std_import_distinct(chosen);
}

// Has to run after each change to the system or to a combo box, since the button keeps its last
// state otherwise. OnInitDialog and both branches of OnCommand do so.
void CKmlImportDialog::UpdateOk()
{
    if (CWnd *ok = GetDlgItem(platform::IDOK))
        ok->EnableWindow(CanOK());
}

// Brings the name and two labels in line with the system. The second and third field labels read
// latitude and longitude for a geographic system, X and Y for another one, so the second box
// supplies the latitude or X.
void CKmlImportDialog::ShowSystem()
{
    // Without a chosen system the name of a default-constructed one is shown, and the edit is
    // filled in either case.
    const CoordinateSystem shown = system ? system : CoordinateSystem();
    if (CWnd *edit = GetDlgItem(kEdtCoordinateSystem))
        edit->SetWindowText(shown.name().GetString());
    unsigned x_label = 0, y_label = 0;
    if (std_import_is_geographic(system))
        x_label = kStrLabelLatitude, y_label = kStrLabelLongitude;
    else if (system)
        x_label = kStrLabelX, y_label = kStrLabelY;
    // Zero means that neither kind of system applied, and the two labels then keep the text they
    // have.
    if (x_label != 0)
    {
        if (CWnd *label = GetDlgItem(kStcField1 + 1))
            label->SetWindowText(std_resource_mgr().getString(x_label).GetString());
        if (CWnd *label = GetDlgItem(kStcField1 + 2))
            label->SetWindowText(std_resource_mgr().getString(y_label).GetString());
    }
}

// Prepares the dialog in a fixed order: attach the controls, settle the field choice, fill the
// boxes, then build the preview table. ImportMarks must have set field_count, preview, fields and
// system before, as all four are read here.
bool CKmlImportDialog::OnInitDialog()
{
    // A control that the template lacks is skipped and its window handle stays null. The later
    // code tests that handle, and SelectedField reports such a box as having no choice.
    for (int n = 0; n < 4; ++n)
        if (GetDlgItem(static_cast<int>(kCmbField1) + n) != nullptr)
            m_fields[n].SubclassDlgItem(kCmbField1 + static_cast<unsigned>(n), this);
    if (GetDlgItem(kList) != nullptr)
        m_list.SubclassDlgItem(kList, this);
    CKmlIconButtonDialog::OnInitDialog();
    // A stored choice may not fit this file, for example when an earlier file had more fields. It
    // is then replaced by the fields in their order: three fields give 0, 1, 2 and -1, five fields
    // give 0, 1, 2 and 3.
    if (!valid_fields(fields, field_count))
        for (int n = 0; n < 4; ++n)
            fields[n] = n < field_count ? n : -1;
    ShowSystem();
    for (int n = 0; n < 4; ++n)
    {
        CComboBox &list = m_fields[n];
        if (list.m_hWnd == nullptr)
            continue;
        // The fourth field is optional, so its box alone gets an entry for "none", stored as -1.
        if (n == 3)
        {
            const int at = list.AddString(std_resource_mgr().getString(kStrEmpty).GetString());
            // Widening to the signed pointer size first keeps the sign, which SelectedField relies
            // on when it casts back.
            list.SetItemData(at, static_cast<uintptr_t>(static_cast<intptr_t>(-1)));
        }
        for (int field = 0; field < field_count; ++field)
        {
            const int at = list.AddString(std_import_field_text(field).GetString());
            list.SetItemData(at, static_cast<uintptr_t>(field));
        }
        // Finds the entry by its item data, because the extra entry shifts positions in the fourth
        // box: field 3 is at position 4 there.
        for (int i = 0; i < list.GetCount(); ++i)
            if (static_cast<int>(static_cast<intptr_t>(list.GetItemData(i))) == fields[n])
                list.SetCurSel(i);
    }
    if (m_list.m_hWnd != nullptr)
    {
        m_list.ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0);
        m_list.ModifyStyle(0, platform::WS_BORDER);
        m_list.SetExtendedStyle(platform::LVS_EX_INFOTIP);
        // A list view keeps its first column left-aligned, so a column of width 0 takes that
        // place. Field n is therefore in column n + 1, both for the headings and for the item
        // texts.
        m_list.InsertColumn(0, L"", platform::LVCFMT_LEFT, 0);
        for (int field = 0; field < field_count; ++field)
        {
            // Right-aligned when every text the field has is a number.
            bool any = false, numbers = true;
            for (const auto &record : preview)
                if (static_cast<size_t>(field) < record.size() && !record[static_cast<size_t>(field)].IsEmpty())
                {
                    any = true;
                    double value = 0;
                    numbers = numbers && std_import_number(record[static_cast<size_t>(field)], value);
                }
            // A field that is empty in the whole preview has no text to judge by and stays
            // left-aligned. One text that is not a number, such as a heading in the first record,
            // also makes the column left-aligned.
            m_list.InsertColumn(field + 1, std_import_field_text(field).GetString(),
                                any && numbers ? platform::LVCFMT_RIGHT : platform::LVCFMT_LEFT, 80);
        }
        // Rows are counted apart from the records because empty records are skipped. Numbering by
        // record would leave the item texts one row off after each gap.
        int row = 0;
        for (const auto &record : preview)
        {
            if (record.empty())
                continue;
            m_list.InsertItem(row, L"");
            // Records may be shorter than field_count. The loop ends at the shorter of the two,
            // and the remaining cells stay blank.
            for (int field = 0; field < field_count && static_cast<size_t>(field) < record.size(); ++field)
                m_list.SetItemText(row, field + 1, record[static_cast<size_t>(field)].GetString());
            ++row;
        }
    }
    // Selecting an entry by code sends no CBN_SELCHANGE, so the button's state has to be set here.
    UpdateOk();
    return true;
}

// Handles the coordinate system button and changes in the four field boxes, and leaves other
// commands to the base class.
bool CKmlImportDialog::OnCommand(WPARAM wparam, LPARAM lparam)
{
    const unsigned id = platform::LOWORD(wparam);
    const unsigned code = platform::HIWORD(wparam);
    if (code == platform::BN_CLICKED && id == kBtnCoordinateSystem)
    {
        CORVACoordinateSystemDialog dialog(this);
        dialog.init(system);
        // The chosen system is taken over on OK only. A cancelled dialog leaves the system, the
        // labels and the button as they were.
        if (dialog.DoModal() == platform::IDOK)
        {
            system = dialog.result();
            ShowSystem();
            UpdateOk();
        }
        return true;
    }
    // The four boxes have consecutive identifiers starting at kCmbField1, so one range test covers
    // them.
    if (code == platform::CBN_SELCHANGE && id >= kCmbField1 && id < kCmbField1 + 4)
    {
        UpdateOk();
        return true;
    }
    return CKmlIconButtonDialog::OnCommand(wparam, lparam);
}

// Each failed check returns without calling the base class, which keeps the dialog open, and the
// checks for system and fields put the focus on the control concerned.
void CKmlImportDialog::OnOK()
{
    if (!ReadHotspot())
        return;
    if (!system)
    {
        ORVAMessageBox(std_resource_mgr().getString(kStrNoOutputCoordinateSystem).GetString(),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(kEdtCoordinateSystem));
        return;
    }
    int chosen[4];
    for (int n = 0; n < 4; ++n)
        if (!SelectedField(n, chosen[n]))
        {
            ORVAMessageBox(std_resource_mgr().getString(kStrNoFieldsSelected).GetString(),
                           platform::MB_OK | platform::MB_ICONEXCLAMATION);
            GotoDlgCtrl(&m_fields[n]);
            return;
        }
    // The member is written after all four boxes have been read, so a refused OK leaves the
    // earlier choice whole. ImportMarks reads fields once DoModal has returned.
    std::copy(std::begin(chosen), std::end(chosen), std::begin(fields));
    CKmlIconButtonDialog::OnOK();
}

// --- The command ---------------------------------------------------------------------------------------

void CStdShapeMgr::OnKmlImportMark()
{
    auto *container = dynamic_cast<KML::Container *>(SelectedObject());
    const KmlPtr kml = FindKmlOf(container);
    if (kml == nullptr)
        return;
    const CStringW filter = std_resource_mgr().getString(kStrFilterCSV);
    CORVAFileDialog chooser(1, L"csv", nullptr, filter.GetString());
    if (chooser.DoModal() != platform::IDOK)
        return;
    ImportMarks(container, chooser.GetPathName());
}

// Reads the preview, asks the user, reads the records and then adds the marks. The container stays
// untouched until at least one record has given a mark, so cancelling or an unusable file does not
// alter the document. Returns true when marks were added.
bool CStdShapeMgr::ImportMarks(KML::Container *container, const pathname &file)
{
    const KmlPtr kml = FindKmlOf(container);
    if (kml == nullptr)
        return false;
    // The mark file is read in the program's ANSI code page.
    csv_file_reader reader;
    if (!reader.open(0, file))
        return false;
    const KmlImportPreview preview = std_read_import_preview(reader);
    // A mark needs three fields, matching the three required boxes of the dialog. A file with
    // fewer is refused before the dialog opens.
    if (preview.fields < 3)
    {
        ORVAMessageBox(std_format_key(kStrInvalidCSV, file.c_str()).GetString(),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    CKmlImportDialog dialog(kml, m_module.settings ? m_module.settings->kml_icon_folder : pathname());
    dialog.field_count = preview.fields;
    dialog.preview = preview.records;
    // Settings may be absent. The dialog then starts with its own defaults, and the later choice
    // is not stored.
    if (m_module.settings)
    {
        // The indices come from an earlier import and may not suit this file. The dialog checks
        // them when it opens.
        std::copy(std::begin(m_module.settings->import_fields), std::end(m_module.settings->import_fields),
                  std::begin(dialog.fields));
        dialog.system.type = m_module.settings->import_coordinate_system[0];
        dialog.system.zone = static_cast<uint32_t>(m_module.settings->import_coordinate_system[1]);
    }
    dialog.icon_href.Empty();
    KML::IconStyle::init_hotspot(dialog.hotspot);
    if (dialog.DoModal() != platform::IDOK)
        return false;
    // The choice is stored as soon as the dialog closes with OK, so it is kept even when no record
    // turns out to give a mark.
    if (m_module.settings)
    {
        std::copy(std::begin(dialog.fields), std::end(dialog.fields), std::begin(m_module.settings->import_fields));
        m_module.settings->import_coordinate_system[0] = dialog.system.type;
        m_module.settings->import_coordinate_system[1] = static_cast<int32_t>(dialog.system.zone);
    }
    // Marks are gathered here first and not added to the container one by one, which allows giving
    // up below without undoing anything.
    std::vector<KmlImportedMark> marks;
    int64_t replaced = 0;
    {
        // The inner block ends the progress object's life before a message box can open.
        CORVAFrameProgress progress(std_resource_mgr().getString(kStrImporting), reader.file_size(), 500, true);
        std::vector<CStringW> record;
        KmlImportedMark mark;
        while (reader.get_fields(record))
        {
            // Records that cannot be turned into a mark are skipped without a message. The mark
            // object is reused, so the vector gets a copy of it.
            if (std_import_record(record, dialog.fields, dialog.system, mark))
            {
                marks.push_back(mark);
                // Counts replacements in accepted records only, as the closing message speaks
                // about the imported marks.
                replaced += mark.replaced;
            }
            record.clear();
            progress.SetPos(static_cast<int64_t>(reader.approximate_bytes()));
        }
        progress.End();
    }
    if (marks.empty())
    {
        ORVAMessageBox(std_format_key(kStrInvalidCSV, file.c_str()).GetString(),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    // Builds one placemark per mark, each with its own point and style object. The icon address
    // and hotspot are the same for all, but a later change to one mark's style does not touch its
    // neighbours.
    for (const KmlImportedMark &mark : marks)
    {
        intrusive_ptr<KML::Placemark> placemark(new KML::Placemark);
        placemark->name = mark.name;
        placemark->description = mark.description;
        intrusive_ptr<KML::Point> point(new KML::Point);
        // The file supplies no height, so each point is placed at height 0.
        point->coordinates.push_back(latlonalt(mark.position, 0));
        placemark->geometry = point;
        intrusive_ptr<KML::Style> style(new KML::Style);
        // The style is attached before its icon part exists. This works because the placemark and
        // the local pointer share one object, so what is set afterwards is seen through both.
        placemark->style_selectors.push_back(style);
        style->icon_style = new KML::IconStyle;
        style->icon_style->href = dialog.icon_href;
        style->icon_style->hotspot = dialog.hotspot;
        // Marks the hotspot as present even when the user kept the value from init_hotspot.
        style->icon_style->hotspot_given = true;
        container->features.push_back(placemark);
        container->open = true;
    }
    // The tree is refreshed before the container is looked up, so the search sees the items as
    // they are after the import. Without a root item the marks are still added, and this step is
    // left out.
    if (m_pane.kml_root)
        if (CORVATreeItem item = kml->refresh_tree(m_pane.kml_root))
        {
            tree().UpdateState(item);
            if (CORVATreeItem target = m_pane.kml_root.FindItem(container))
                tree().SelectItem(target.m_hTreeItem);
        }
    // The document is marked as modified and its shape built once, after all marks are in, and not
    // once per mark.
    kml->modify(true);
    kml->create_shape(m_module.active_view3d());
    if (replaced > 0)
    {
        // The number's text needs a named variable, because args holds a bare pointer into it that
        // must stay valid until formatString has run.
        const std::wstring count = std::to_wstring(replaced);
        const wchar_t *args[] = {file.c_str(), count.c_str()};
        ORVAMessageBox(std_resource_mgr().formatString(kStrReplacedCharacters, args, 2).GetString(),
                       platform::MB_OK | platform::MB_ICONINFORMATION);
    }
    return true;
}

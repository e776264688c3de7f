// The LP data import dialog: column assignment with its defaults and checks, the coordinate
// system line with "...", the preview, and the buttons for one file or the whole batch.
#include <orva/ui/import_dialogs.h>

#include <orva/frame.h>
#include <orva/ui/coordinate_system_dialog.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>

#include <algorithm>

namespace ORVA
{
namespace
{
constexpr unsigned kCsEdit = 3021;
constexpr unsigned kCsButton = 3022;
constexpr unsigned kXLabel = 3023;
constexpr unsigned kYLabel = 3024;
// Field f has the control id 3029 + f; the range 3029 to 3034 in the message map depends on this.
constexpr unsigned kFirstField = 3029;
constexpr unsigned kPreviewList = 3035;
constexpr unsigned kOkAll = 3036;
constexpr unsigned kCancelAllButton = 3037;
constexpr unsigned kNoOutputCoordinateSystem = 178;
constexpr unsigned kNoFieldsSelected = 179;
// The text for coordinate system type t is string 181 + t; a type value above 5 would run into the
// label texts, which start at 187.
constexpr unsigned kCsLineFirst = 180;
constexpr unsigned kLabelLatitude = 187;
constexpr unsigned kLabelLongitude = 188;
constexpr unsigned kLabelX = 189;
constexpr unsigned kLabelY = 190;
constexpr unsigned kFieldN = 191;
constexpr unsigned kEmptyField = 192;

CStringW column_name(int column)
{
    CStringW number;
    number.Format(L"%d", column + 1);
    return view_resource_mgr().formatString(kFieldN, number.GetString());
}
} // namespace

BEGIN_MESSAGE_MAP(CORVAImportLPDataDialog, CORVADialog)
ON_CONTROL_RANGE(platform::CBN_SELCHANGE, 3029, 3034, OnFieldChange)
ON_BN_CLICKED(3022, OnCoordinateSystem)
ON_BN_CLICKED(3036, OnOkAll)
ON_BN_CLICKED(3037, OnCancelAll)
END_MESSAGE_MAP()

CORVAImportLPDataDialog::CORVAImportLPDataDialog() : CORVADialog(kTemplateId, nullptr, false) {}

intptr_t CORVAImportLPDataDialog::DoModal()
{
    return DoModalWithViewResources();
}

// Accepts an assignment when X, Y and elevation each have a column, red, green and blue are either
// all set or all empty, and no column is used twice. A negative index means empty. With X, Y and
// elevation at 0, 1, 2 in a six-column file, the colours 3, 4, 5 pass, while 3, 4, -1 fail.
bool CORVAImportLPDataDialog::IsValidAssignment(const int (&indices)[kFieldCount], int columnCount)
{
    for (int i = 0; i < kFieldCount; ++i)
        if (indices[i] >= columnCount)
            return false;
    if (indices[kX] < 0 || indices[kY] < 0 || indices[kElevation] < 0)
        return false;
    const int colours = (indices[kRed] >= 0) + (indices[kGreen] >= 0) + (indices[kBlue] >= 0);
    if (colours != 0 && colours != 3)
        return false;
    // Negative entries are left out of the comparison; otherwise three empty colours would count
    // as duplicates.
    for (int i = 0; i < kFieldCount; ++i)
        for (int j = i + 1; j < kFieldCount; ++j)
            if (indices[i] >= 0 && indices[i] == indices[j])
                return false;
    return true;
}

bool CORVAImportLPDataDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    // An assignment already in m_indices is kept when it fits this column count; defaults are put
    // in only when it fails the check.
    if (!IsValidAssignment(m_indices, m_columnCount))
    {
        if (m_columnCount == 6)
            for (int i = 0; i < kFieldCount; ++i)
                m_indices[i] = i;
        else
        {
            m_indices[kX] = m_columnCount == 4 ? 1 : 0;
            m_indices[kY] = m_indices[kX] + 1;
            m_indices[kRed] = m_indices[kGreen] = m_indices[kBlue] = -1;
        }
    }
    ShowCoordinateSystem();
    for (int f = 0; f < kFieldCount; ++f)
    {
        CComboBox &box = m_fields[f];
        box.ResetContent();
        // Only the colours may stay empty, so just their boxes get the empty entry; the test
        // relies on the colour fields coming last.
        if (f >= kRed)
        {
            const int at = box.AddString(view_resource_mgr().getString(kEmptyField).GetString());
            box.SetItemData(at, static_cast<uintptr_t>(-1));
            if (m_indices[f] == -1)
                box.SetCurSel(at);
        }
        for (int c = 0; c < m_columnCount; ++c)
        {
            const int at = box.AddString(column_name(c).GetString());
            // The column is stored as item data because the list position can differ from it in
            // the colour boxes, where the empty entry is added first.
            box.SetItemData(at, static_cast<uintptr_t>(c));
            if (m_indices[f] == c)
                box.SetCurSel(at);
        }
    }
    // The preview: a plain border in place of the sunken edge; column 0 is an empty one of no
    // width so that the data columns can be right aligned.
    m_preview.ModifyStyleEx(platform::WS_EX_CLIENTEDGE, 0);
    m_preview.ModifyStyle(0, platform::WS_BORDER);
    m_preview.InsertColumn(0, L"", platform::LVCFMT_LEFT, 0);
    for (int c = 0; c < m_columnCount; ++c)
        m_preview.InsertColumn(c + 1, column_name(c).GetString(), platform::LVCFMT_RIGHT, 80);
    int row = 0;
    for (const std::vector<CStringW> &texts : m_previewRows)
    {
        // A row with no text at all is passed over before row is raised, so the shown items stay
        // numbered without gaps.
        if (std::none_of(texts.begin(), texts.end(), [](const CStringW &t) { return !t.IsEmpty(); }))
            continue;
        const int item = m_preview.InsertItem(row++, L"");
        // Short rows leave their last cells blank and long rows are cut: five texts in a
        // three-column file show three. Text c goes to list column c + 1 because of the empty
        // column 0.
        const int shown = std::min(static_cast<int>(texts.size()), m_columnCount);
        for (int c = 0; c < shown; ++c)
            m_preview.SetItemText(item, c + 1, texts[static_cast<size_t>(c)].GetString());
    }
    UpdateButtons();
    if (!m_enableAll)
        enable_window(GetDlgItem(static_cast<int>(kCancelAllButton)), false);
    if (!m_showAll)
        for (unsigned id : {kOkAll, kCancelAllButton})
            if (CWnd *button = GetDlgItem(static_cast<int>(id)))
                button->ShowWindow(platform::SW_HIDE);
    return true;
}

void CORVAImportLPDataDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(kCsEdit), m_csEdit);
    for (int f = 0; f < kFieldCount; ++f)
        DDX_Control(dx, static_cast<int>(kFirstField) + f, m_fields[f]);
    DDX_Control(dx, static_cast<int>(kPreviewList), m_preview);
    DDX_PathName(dx, 3009, m_filename, pathname(), false);
    // When the dialog is being filled, binding the controls is enough; the checks below belong to
    // reading it back.
    if (!dx->m_bSaveAndValidate)
        return;
    if (!m_cs)
    {
        dx->PrepareEditCtrl(static_cast<int>(kCsEdit));
        ORVAMessageBox(view_resource_mgr().getString(kNoOutputCoordinateSystem).GetString(),
                       platform::MB_ICONEXCLAMATION);
        dx->Fail();
    }
    // Collected aside first: Fail leaves the function by an exception, as in MFC, so a box without
    // a selection leaves m_indices unchanged.
    int chosen[kFieldCount];
    for (int f = 0; f < kFieldCount; ++f)
    {
        const int at = m_fields[f].GetCurSel();
        if (at < 0)
        {
            dx->PrepareCtrl(static_cast<int>(kFirstField) + f);
            ORVAMessageBox(view_resource_mgr().getString(kNoFieldsSelected).GetString(), platform::MB_ICONEXCLAMATION);
            dx->Fail();
        }
        chosen[f] = static_cast<int>(static_cast<intptr_t>(m_fields[f].GetItemData(at)));
    }
    std::copy(std::begin(chosen), std::end(chosen), std::begin(m_indices));
}

void CORVAImportLPDataDialog::ShowCoordinateSystem()
{
    if (!m_cs)
        m_cs.type = CoordinateSystemUndefined;
    CStringW zone;
    zone.Format(L"%u", m_cs.zone);
    m_csEdit.SetWindowText(
        view_resource_mgr().formatString(kCsLineFirst + 1 + static_cast<unsigned>(m_cs.type), zone.GetString()).GetString());
    const bool geographic = m_cs.is_geog();
    if (CWnd *x = GetDlgItem(static_cast<int>(kXLabel)))
        x->SetWindowText(view_resource_mgr().getString(geographic ? kLabelLatitude : kLabelX).GetString());
    if (CWnd *y = GetDlgItem(static_cast<int>(kYLabel)))
        y->SetWindowText(view_resource_mgr().getString(geographic ? kLabelLongitude : kLabelY).GetString());
}

// False when a box has no window yet or no selection; indices may then be partly filled. A chosen
// empty entry is not a failure: its position is 0 or more, and its item data gives -1.
bool CORVAImportLPDataDialog::SelectedIndices(int (&indices)[kFieldCount])
{
    for (int f = 0; f < kFieldCount; ++f)
    {
        const int at = m_fields[f].m_hWnd != nullptr ? m_fields[f].GetCurSel() : -1;
        if (at < 0)
            return false;
        indices[f] = static_cast<int>(static_cast<intptr_t>(m_fields[f].GetItemData(at)));
    }
    return true;
}

void CORVAImportLPDataDialog::UpdateButtons()
{
    int indices[kFieldCount];
    // The order matters: indices starts out uninitialised and is read by IsValidAssignment only
    // after SelectedIndices has filled every entry.
    const bool ok = static_cast<bool>(m_cs) && SelectedIndices(indices) && IsValidAssignment(indices, m_columnCount);
    enable_window(GetDlgItem(platform::IDOK), ok);
    enable_window(GetDlgItem(static_cast<int>(kOkAll)), ok && m_enableAll);
}

void CORVAImportLPDataDialog::OnFieldChange(unsigned)
{
    UpdateButtons();
}

void CORVAImportLPDataDialog::OnCoordinateSystem()
{
    CORVACoordinateSystemDialog dialog(nullptr);
    CoordinateSystem start = m_cs;
    // Types beyond CoordinateSystemProjUtmS are not handed to the dialog, which starts from
    // undefined instead. This changes the copy alone, so cancelling keeps m_cs.
    if (start.type > CoordinateSystemProjUtmS)
        start.type = CoordinateSystemUndefined;
    dialog.init(start);
    if (dialog.DoModal() != platform::IDOK)
        return;
    m_cs = dialog.result();
    ShowCoordinateSystem();
    UpdateButtons();
}

void CORVAImportLPDataDialog::OnOkAll()
{
    // UpdateData runs the checks in DoDataExchange; when one fails, the dialog stays open and the
    // batch result is not given.
    if (m_enableAll && UpdateData(true))
        EndDialog(kImportAll);
}

void CORVAImportLPDataDialog::OnCancelAll()
{
    if (m_enableAll)
        EndDialog(kCancelAll);
}
} // namespace ORVA

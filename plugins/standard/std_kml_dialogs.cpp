// The KML mark dialogs: the icon button base and the attribute dialog.
#include "std_kml_dialogs.h"

#include "std_module.h"

#include <orva/frame.h>
#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/list_columns.h>
#include <orva/ui/view_resources.h>

#include <cwchar>

using namespace ORVA;

namespace
{
// Lets the user edit a KML feature's icon, hot spot, texts, label and icon style and attached
// files in modal dialogs. The public fields carry the data: they are set before the dialog runs,
// copied into the controls at initialisation and read back on OK once the input passes its checks.
// The base class handles the icon button and the hot spot, and the attribute dialog passes on to
// it the commands and messages it does not handle itself. The image size found by RefreshIcon is
// shared state, the upper limit for the hot spot edits, their spin controls and the checks.
constexpr unsigned kStrNoName = 94;
constexpr unsigned kStrFilterAllFiles = 95;
// Private to the dialog: posted by OnNotify and handled in WindowProc.
constexpr unsigned kDialogSelectionChanged = platform::WM_APP + 1;

void std_dialog_range_message(int low, int high)
{
    // The platform's standard message of a number outside its range.
    CStringW text;
    text.Format(L"Please enter an integer between %d and %d.", low, high);
    ORVAMessageBox(text.GetString(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void std_dialog_real_range_message(double low, double high)
{
    CStringW text;
    text.Format(L"Please enter a number between %g and %g.", low, high);
    ORVAMessageBox(text.GetString(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Leaves value unchanged when it returns false, which happens for a missing control or a text that
// does not start with a number. Conversion stops at the first character that does not fit, so
// "12abc" reads as 12.
bool std_dialog_read_int(const CWnd &dialog, unsigned id, int &value)
{
    const CWnd *control = dialog.GetDlgItem(static_cast<int>(id));
    if (control == nullptr)
        return false;
    CStringW text;
    control->GetWindowText(text);
    wchar_t *end = nullptr;
    const long read = std::wcstol(text.GetString(), &end, 10);
    if (end == text.GetString())
        return false;
    value = static_cast<int>(read);
    return true;
}

void std_dialog_set_text(CWnd &dialog, unsigned id, const wchar_t *text)
{
    if (CWnd *control = dialog.GetDlgItem(static_cast<int>(id)))
        control->SetWindowText(text);
}

void std_dialog_enable(CWnd &dialog, unsigned id, bool on)
{
    if (CWnd *control = dialog.GetDlgItem(static_cast<int>(id)))
        control->EnableWindow(on);
}
} // namespace

// --- The icon button base ----------------------------------------------------------------------------

CKmlIconButtonDialog::CKmlIconButtonDialog(const intrusive_ptr<KML::Kml> &document, const pathname &icon_folder,
                                           unsigned template_id)
    : CORVADialog(template_id, nullptr), m_document(document), m_icon_folder(icon_folder)
{
    // The folder is kept with forward slashes and a slash appended. An empty path stays empty,
    // since a lone slash would name the root.
    if (!m_icon_folder.empty())
    {
        m_icon_folder.backsl_to_slash();
        m_icon_folder.append(L'/');
    }
}

intptr_t CKmlIconButtonDialog::DoModal()
{
    // Must remain a named local: a temporary would be gone before the modal loop below starts.
    const scoped_resource_module resources(std_module_handle());
    return CORVADialog::DoModal(&std_resource_mgr());
}

void CKmlIconButtonDialog::RefreshIcon()
{
    // Starting from zero means that an icon that is missing, cannot be loaded or is not editable
    // leaves a size of 0 by 0, and the hot spot range then shrinks to 0 alone.
    image_width = image_height = 0;
    if (IsIconEditable() && m_document != nullptr)
    {
        const image_buffer image = m_document->load_image(icon_href);
        const BITMAPINFOHEADER *header = image.empty() ? nullptr : image.bi();
        if (header != nullptr && header->biWidth > 0 && header->biHeight != 0)
        {
            image_width = header->biWidth;
            // A bitmap stored top-down has a negative height, so a header of 32 by -32 means an
            // image 32 high.
            image_height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        }
    }
    if (m_btnIcon.m_hWnd != nullptr)
    {
        image_buffer shown;
        // The width is above zero only when the load above succeeded; otherwise the button is
        // given a null icon.
        if (image_width > 0 && m_document != nullptr)
            shown = m_document->load_image(icon_href);
        m_btnIcon.SetIcon(shown.empty() ? nullptr : shown.create_icon(32), 32);
    }
    // The hot spot may be held in other units, but the edits, the spin controls and the button
    // work in pixels. The field itself is not changed here; ReadHotspot later stores it in pixels.
    const int x = KML::IconStyle::calc_pixel_hotspot(hotspot.x, hotspot.xunits, image_width);
    const int y = KML::IconStyle::calc_pixel_hotspot(hotspot.y, hotspot.yunits, image_height);
    if (m_btnIcon.m_hWnd != nullptr)
        m_btnIcon.SetHotSpot(CSize(image_width, image_height), CPoint(x, y));
    CStringW text;
    text.Format(L"%d", x);
    // Changing an edit's text can send EN_CHANGE, which returns through OnCommand and checks the
    // value against the image size. The size therefore has to be set before this point.
    std_dialog_set_text(*this, kEdtHotspotX, text.GetString());
    text.Format(L"%d", y);
    std_dialog_set_text(*this, kEdtHotspotY, text.GetString());
    // The upper end is the full width or height, not one less, to agree with the range that
    // ReadHotspot accepts.
    for (const auto &[id, high] : {std::pair{kSpnHotspotX, image_width}, std::pair{kSpnHotspotY, image_height}})
        if (CWnd *spin = GetDlgItem(static_cast<int>(id)))
            spin->SendMessage(platform::UDM_SETRANGE32, 0, static_cast<LPARAM>(high));
}

bool CKmlIconButtonDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    // The button is attached before RefreshIcon runs, because RefreshIcon skips a button without a
    // window.
    if (GetDlgItem(kBtnIcon) != nullptr)
        m_btnIcon.SubclassDlgItem(kBtnIcon, this);
    if (IsIconEditable())
        RefreshIcon();
    return true;
}

bool CKmlIconButtonDialog::OnCommand(WPARAM wparam, LPARAM lparam)
{
    const unsigned id = platform::LOWORD(wparam);
    const unsigned code = platform::HIWORD(wparam);
    if (code == platform::BN_CLICKED && id == kBtnIcon)
    {
        CKmlIconDialog chooser(m_document, m_icon_folder, icon_href);
        // Choosing the same icon again changes nothing, so a hot spot set by hand survives.
        if (chooser.DoModal() == platform::IDOK && chooser.result != icon_href)
        {
            icon_href = chooser.result;
            // The old hot spot belonged to the old image. The new icon either brings its own or
            // falls back to the default value.
            if (!KML::IconStyle::init_hotspot(icon_href, hotspot))
                hotspot = KML::vec2{};
            RefreshIcon();
        }
        return true;
    }
    if (code == platform::EN_CHANGE && (id == kEdtHotspotX || id == kEdtHotspotY) && m_btnIcon.m_hWnd != nullptr)
    {
        int value = 0;
        const int high = id == kEdtHotspotX ? image_width : image_height;
        // Text that is empty or out of range while the user is typing is ignored without a
        // message; ReadHotspot reports it on OK.
        if (std_dialog_read_int(*this, id, value) && value >= 0 && value <= high)
        {
            if (id == kEdtHotspotX)
                m_btnIcon.SetHotSpotX(image_width, value);
            else
                m_btnIcon.SetHotSpotY(image_height, value);
        }
        return true;
    }
    return CORVADialog::OnCommand(wparam, lparam);
}

bool CKmlIconButtonDialog::ReadHotspot()
{
    // The hot spot then keeps both its values and its units.
    if (!IsIconEditable())
        return true;
    int x = 0, y = 0;
    // Both ends are allowed: for an icon 32 wide, 0 and 32 pass and 33 brings up the message.
    if (!std_dialog_read_int(*this, kEdtHotspotX, x) || x < 0 || x > image_width)
    {
        std_dialog_range_message(0, image_width);
        GotoDlgCtrl(GetDlgItem(kEdtHotspotX));
        return false;
    }
    if (!std_dialog_read_int(*this, kEdtHotspotY, y) || y < 0 || y > image_height)
    {
        std_dialog_range_message(0, image_height);
        GotoDlgCtrl(GetDlgItem(kEdtHotspotY));
        return false;
    }
    // Stored only after both numbers have passed, so a bad Y does not leave a new X behind. The
    // units must change along with the values: a fraction of 0.5 on an icon 32 wide is shown as 16
    // and comes back as 16 pixels.
    hotspot.x = x;
    hotspot.y = y;
    hotspot.xunits = KML::units_pixels;
    hotspot.yunits = KML::units_pixels;
    return true;
}

// --- The attribute dialog ------------------------------------------------------------------------------

const unsigned CKmlAttributeDialog::kIconControls[18] = {3085, 3099, 3072, 3100, 3083, 3084, 3097, 3071, 3098,
                                                         3081, 3070, 3079, 3080, 3088, 3089, 3094, 3095, 3096};

CKmlAttributeDialog::CKmlAttributeDialog(const intrusive_ptr<KML::Kml> &document, const pathname &icon_folder)
    : CKmlIconButtonDialog(document, icon_folder, kTemplate)
{
}

bool CKmlAttributeDialog::OnInitDialog()
{
    // A control that the template lacks is not attached and keeps a null window handle, which is
    // why later code tests m_hWnd before using these members.
    for (const auto &[id, control] : {std::pair<unsigned, CWnd *>{kBtnTextColor, &m_btnTextColor},
                                      {kBtnIconColor, &m_btnIconColor},
                                      {kEdtTextScale, &m_edtTextScale},
                                      {kEdtIconScale, &m_edtIconScale},
                                      {kLstEmbed, &m_lstEmbed}})
        if (GetDlgItem(static_cast<int>(id)) != nullptr)
            control->SubclassDlgItem(id, this);
    // Attaches the icon button and, when the icon is editable, fills in the hot spot. It has to
    // run after icon_editable is set by the caller, since IsIconEditable answers from that field.
    CKmlIconButtonDialog::OnInitDialog();
    std_dialog_set_text(*this, kEdtName, name.GetString());
    std_dialog_set_text(*this, kEdtDescription, description.GetString());
    // Unsigned decimals of one digit before and one after the point.
    for (CORVAEditCtrl *edit : {&m_edtTextScale, &m_edtIconScale})
        if (edit->m_hWnd != nullptr)
        {
            edit->SetFlags(0x10020000);
            edit->SetDigitLength(3, 1);
        }
    CStringW text;
    // OnOK parses this text again, so an editable scale is kept to one decimal: 1.04 comes back as
    // 1.0.
    text.Format(L"%.1f", label_scale);
    std_dialog_set_text(*this, kEdtTextScale, text.GetString());
    text.Format(L"%.1f", icon_scale);
    std_dialog_set_text(*this, kEdtIconScale, text.GetString());
    if (m_btnTextColor.m_hWnd != nullptr)
        m_btnTextColor.set_color(label_color);
    if (m_btnIconColor.m_hWnd != nullptr)
        m_btnIconColor.set_color(icon_color);
    // The label's controls are in this table too, so a feature without an editable icon also has
    // its label style locked.
    if (!icon_editable)
        for (const unsigned id : kIconControls)
            std_dialog_enable(*this, id, false);
    if (m_lstEmbed.m_hWnd != nullptr)
    {
        m_lstEmbed.SetExtendedStyle(platform::LVS_EX_INFOTIP | platform::LVS_EX_FULLROWSELECT);
        // The column comes from the resource file's "columns" of the list, else it spans the list.
        CInitListColumnsHelper(m_lstEmbed, true, 0).run(&std_resource_mgr(), kTemplate, nullptr, 1, 0);
        // Rows follow the order of the files, and OnOK rebuilds the files in row order.
        int row = 0;
        for (const CStringW &file : files)
            m_lstEmbed.InsertItem(row++, file.GetString());
    }
    std_dialog_enable(*this, kBtnDelete, false);
    // Settles the OK button for the starting name without relying on a change notification from
    // the edit.
    UpdateOk();
    return true;
}

void CKmlAttributeDialog::UpdateOk()
{
    // Only the length counts, so a name of blanks enables OK. A missing name edit disables it.
    const CWnd *edit = GetDlgItem(kEdtName);
    std_dialog_enable(*this, platform::IDOK, edit != nullptr && edit->GetWindowTextLength() > 0);
}

bool CKmlAttributeDialog::OnCommand(WPARAM wparam, LPARAM lparam)
{
    const unsigned id = platform::LOWORD(wparam);
    const unsigned code = platform::HIWORD(wparam);
    if (id == kEdtName && code == platform::EN_CHANGE)
    {
        UpdateOk();
        return true;
    }
    if (code == platform::BN_CLICKED && id == kBtnAdd)
    {
        OnAdd();
        return true;
    }
    if (code == platform::BN_CLICKED && id == kBtnDelete)
    {
        OnDelete();
        return true;
    }
    // The icon button and the hot spot edits are handled in the base, so commands not taken above
    // must go on to it.
    return CKmlIconButtonDialog::OnCommand(wparam, lparam);
}

bool CKmlAttributeDialog::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    const auto *header = reinterpret_cast<const platform::ui::NMHDR *>(lparam);
    if (header != nullptr && header->idFrom == kLstEmbed && header->code == platform::LVN_ITEMCHANGED)
    {
        // Selection changes come in bursts; one posted message settles the Delete button.
        if (!m_selection_pending)
        {
            // While the flag is set, further changes post nothing. The posted message is handled
            // after the current notification has returned, so the selection is counted once for
            // the whole burst.
            m_selection_pending = true;
            PostMessage(kDialogSelectionChanged, 0, 0);
        }
        return true;
    }
    return CKmlIconButtonDialog::OnNotify(wparam, lparam, result);
}

LRESULT CKmlAttributeDialog::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    if (message == kDialogSelectionChanged)
    {
        // Cleared before the selection is counted, so that a change arriving from here on posts a
        // new message.
        m_selection_pending = false;
        std_dialog_enable(*this, kBtnDelete, m_lstEmbed.m_hWnd != nullptr && m_lstEmbed.GetSelectedCount() > 0);
        return 0;
    }
    return CKmlIconButtonDialog::WindowProc(message, wparam, lparam);
}

void CKmlAttributeDialog::OnAdd()
{
    const CStringW filter = std_resource_mgr().getString(kStrFilterAllFiles);
    CORVAFileDialog dialog(1, nullptr, nullptr, filter.GetString(),
                           0x80180C | platform::OFN_ALLOWMULTISELECT | platform::OFN_NODEREFERENCELINKS, this);
    if (dialog.DoModal() != platform::IDOK)
        return;
    std::list<pathname> chosen;
    dialog.GetFiles(chosen);
    for (const pathname &file : chosen)
    {
        bool present = false;
        // The rows are read afresh for each file, so the check also covers files added earlier in
        // this loop. Case is ignored: "C:/a.png" and "C:/A.PNG" make one row.
        for (int row = 0; row < m_lstEmbed.GetItemCount() && !present; ++row)
            present = m_lstEmbed.GetItemText(row, 0).CompareNoCase(file.c_str()) == 0;
        if (!present)
            m_lstEmbed.InsertItem(m_lstEmbed.GetItemCount(), file.c_str());
    }
}

void CKmlAttributeDialog::OnDelete()
{
    // Runs from the bottom up because deleting a row moves the later ones up. Going downwards with
    // rows 1 and 2 selected, deleting 1 would move the other into its place and the loop would
    // pass over it.
    for (int row = m_lstEmbed.GetItemCount() - 1; row >= 0; --row)
        if ((m_lstEmbed.GetItemState(row, platform::LVIS_SELECTED) & platform::LVIS_SELECTED) != 0)
            m_lstEmbed.DeleteItem(row);
    std_dialog_enable(*this, kBtnDelete, m_lstEmbed.GetSelectedCount() > 0);
}

void CKmlAttributeDialog::OnOK()
{
    // Each failed check returns before the base's OnOK, which keeps the dialog open with the focus
    // on the edit concerned. Fields taken over by earlier checks already hold their new values, so
    // the fields are settled only once DoModal answers IDOK.
    if (!ReadHotspot())
        return;
    const struct
    {
        unsigned id;
        double *target;
    } scales[] = {{kEdtTextScale, &label_scale}, {kEdtIconScale, &icon_scale}};
    for (const auto &scale : scales)
    {
        // The scale edits are disabled in this case, so they are not parsed and both scales keep
        // the values they came in with.
        if (!icon_editable)
            break;
        const CWnd *edit = GetDlgItem(static_cast<int>(scale.id));
        CStringW text;
        if (edit != nullptr)
            edit->GetWindowText(text);
        wchar_t *end = nullptr;
        const double value = std::wcstod(text.GetString(), &end);
        // Text without a leading number is refused, and so is an empty or missing edit. Both 0 and
        // 100 are accepted.
        if (end == text.GetString() || value < 0 || value > 100)
        {
            std_dialog_real_range_message(0, 100);
            GotoDlgCtrl(GetDlgItem(static_cast<int>(scale.id)));
            return;
        }
        *scale.target = value;
    }
    const CWnd *name_edit = GetDlgItem(kEdtName);
    CStringW text;
    if (name_edit != nullptr)
        name_edit->GetWindowText(text);
    // UpdateOk disables the button for an empty name; this check holds whichever way OnOK is
    // reached. The name field is assigned only after it.
    if (text.IsEmpty())
    {
        ORVAMessageBox(std_resource_mgr().getString(kStrNoName).GetString(),
                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(kEdtName));
        return;
    }
    name = text;
    if (const CWnd *edit = GetDlgItem(kEdtDescription))
        edit->GetWindowText(description);
    if (m_btnTextColor.m_hWnd != nullptr)
        label_color = m_btnTextColor.get_color4ub();
    if (m_btnIconColor.m_hWnd != nullptr)
        icon_color = m_btnIconColor.get_color4ub();
    // The list control holds the current state after additions and deletions, so the files are
    // rebuilt from its rows and not patched.
    files.clear();
    for (int row = 0; m_lstEmbed.m_hWnd != nullptr && row < m_lstEmbed.GetItemCount(); ++row)
        files.push_back(m_lstEmbed.GetItemText(row, 0));
    // Comes last because it may end the dialog, and the controls above have to be read before
    // that.
    CKmlIconButtonDialog::OnOK();
}

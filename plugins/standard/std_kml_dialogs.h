// The dialogs of the KML marks: the common base with the icon button and the icon's hot spot, and
// the attribute dialog of a feature (name, description, label and icon style, attached files).
#pragma once

#include <orva/geometry/coordinate_system.h>
#include <orva/pathname.h>
#include "std_mark_import.h"
#include <orva/ui/buttons.h>
#include <orva/ui/dialog.h>
#include <orva/ui/edit_ctrl.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/style_pickers.h>

#include <functional>
#include <memory>
#include <vector>

class CKmlIconButtonDialog : public ORVA::CORVADialog
{
public:
    enum : unsigned
    {
        kBtnIcon = 3070,
        kEdtHotspotX = 3079,
        kEdtHotspotY = 3080,
        kSpnHotspotX = 3088,
        kSpnHotspotY = 3089,
    };

    CKmlIconButtonDialog(const ORVA::intrusive_ptr<ORVA::KML::Kml> &document, const ORVA::pathname &icon_folder,
                         unsigned template_id);

    virtual bool IsIconEditable() const { return true; }
    // Runs with the plug-in's templates and texts.
    intptr_t DoModal() override;

    ORVA::CStringW icon_href;
    ORVA::KML::vec2 hotspot;
    int image_width = 0;
    int image_height = 0;

protected:
    bool OnInitDialog() override;
    bool OnCommand(ORVA::WPARAM wparam, ORVA::LPARAM lparam) override;
    // The hot spot from the edits (in pixels); false after the range message.
    bool ReadHotspot();
    void RefreshIcon();

    ORVA::intrusive_ptr<ORVA::KML::Kml> m_document;
    ORVA::pathname m_icon_folder;
    ORVA::CORVAIconButton m_btnIcon;
};

class CKmlAttributeDialog : public CKmlIconButtonDialog
{
public:
    static constexpr unsigned kTemplate = 3005;
    enum : unsigned
    {
        kEdtName = 3000,
        kBtnDelete = 3033,
        kBtnAdd = 3067,
        kBtnIconColor = 3071,
        kBtnTextColor = 3072,
        kEdtDescription = 3078,
        kEdtIconScale = 3081,
        kEdtTextScale = 3083,
        kLstEmbed = 3087,
    };
    // The controls of the label and the icon, disabled while the icon cannot be edited.
    static const unsigned kIconControls[18];

    CKmlAttributeDialog(const ORVA::intrusive_ptr<ORVA::KML::Kml> &document, const ORVA::pathname &icon_folder);

    bool IsIconEditable() const override { return icon_editable; }

    ORVA::CStringW name;
    ORVA::CStringW description;
    double label_scale = 1.0;
    double icon_scale = 1.0;
    ORVA::KML::kml_color label_color = ORVA::KML::kOpaqueWhite;
    ORVA::KML::kml_color icon_color = ORVA::KML::kOpaqueWhite;
    bool icon_editable = true;
    std::vector<ORVA::CStringW> files;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(ORVA::WPARAM wparam, ORVA::LPARAM lparam) override;
    bool OnNotify(ORVA::WPARAM wparam, ORVA::LPARAM lparam, ORVA::LRESULT *result) override;
    ORVA::LRESULT WindowProc(unsigned message, ORVA::WPARAM wparam, ORVA::LPARAM lparam) override;

private:
    void UpdateOk();
    void OnAdd();
    void OnDelete();

    ORVA::CORVAColorPicker m_btnTextColor;
    ORVA::CORVAColorPicker m_btnIconColor;
    ORVA::CORVAEditCtrl m_edtTextScale;
    ORVA::CORVAEditCtrl m_edtIconScale;
    ORVA::CListCtrl m_lstEmbed;
    bool m_selection_pending = false;
};

// One icon the chooser lists: its reference (empty for the default icon), its image in the
// chooser's image list and its sort key.
struct KmlIconEntry
{
    ORVA::CStringW href;
    int image = -1;
    int key = 0;
};

// The icons of an icon folder: local images by their path relative to the folder, copies of web
// icons under "http/" by their address, the standard icons below the standard host with their
// place in the standard table as key. Symbolic links are not followed; the scan stops after 10000
// entries and goes 8 levels below the folder's own entries. add_image takes each decoded 32 x 32
// image and answers its index (below 0 skips the file).
void std_scan_icon_folder(const ORVA::pathname &folder, const ORVA::CStringW &standard_host,
                          const std::function<int(const ORVA::image_buffer &)> &add_image,
                          std::vector<KmlIconEntry> &entries);
// By key, then by reference without regard to case.
void std_sort_icon_entries(std::vector<KmlIconEntry> &entries);
// The host of the standard icon copies (the default setting "std.standardIconHost").
ORVA::CStringW std_standard_icon_host();

class CKmlIconDialog : public ORVA::CORVADialog
{
public:
    static constexpr unsigned kTemplate = 3006;
    static constexpr unsigned kList = 3001;

    CKmlIconDialog(const ORVA::intrusive_ptr<ORVA::KML::Kml> &document, const ORVA::pathname &icon_folder,
                   const ORVA::CStringW &current);
    ~CKmlIconDialog() override;
    intptr_t DoModal() override;

    ORVA::CStringW result;
    ORVA::CStringW standard_host;
    const std::vector<KmlIconEntry> &entries() const noexcept { return m_entries; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnNotify(ORVA::WPARAM wparam, ORVA::LPARAM lparam, ORVA::LRESULT *result) override;
    ORVA::LRESULT WindowProc(unsigned message, ORVA::WPARAM wparam, ORVA::LPARAM lparam) override;

private:
    int add_image(const ORVA::image_buffer &image);

    ORVA::intrusive_ptr<ORVA::KML::Kml> m_document;
    ORVA::pathname m_icon_folder;
    ORVA::CListCtrl m_list;
    platform::ui::CImageList m_images;
    std::vector<KmlIconEntry> m_entries;
    bool m_selection_pending = false;
};

class CKmlImportDialog : public CKmlIconButtonDialog
{
public:
    static constexpr unsigned kTemplate = 3007;
    enum : unsigned
    {
        kList = 3001,
        kBtnCoordinateSystem = 3068,
        kCmbField1 = 3073,
        kEdtCoordinateSystem = 3077,
        kStcField1 = 3090,
    };

    CKmlImportDialog(const ORVA::intrusive_ptr<ORVA::KML::Kml> &document, const ORVA::pathname &icon_folder);

    ORVA::CoordinateSystem system;
    int field_count = 0;
    int fields[4] = {-1, -1, -1, -1};
    std::vector<std::vector<ORVA::CStringW>> preview;

    // The remembered choice is usable: name, X and Y below the field count, the description
    // below it or -1, all four different.
    static bool valid_fields(const int (&indices)[4], int count);
    bool CanOK() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(ORVA::WPARAM wparam, ORVA::LPARAM lparam) override;

private:
    void ShowSystem();
    void UpdateOk();
    // The value of the selected entry of field list n, or false without a selection.
    bool SelectedField(int n, int &value) const;

    ORVA::CComboBox m_fields[4];
    ORVA::CListCtrl m_list;
};

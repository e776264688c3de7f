// The favourites' dialogs: the name of a new favourite, the choice of one by name, and the tabbed
// editor of the whole list.
#pragma once

#include "std_favorites.h"

#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>
#include <orva/ui/dms_input.h>
#include <orva/ui/themed_tab.h>

#include <vector>

class CSelectFavoriteDialog : public ORVA::CORVADialog
{
public:
    static constexpr unsigned kTemplate = 3001;
    static constexpr unsigned kList = 3001;

    explicit CSelectFavoriteDialog(const std::vector<StdFavorite> &favorites, ORVA::CWnd *parent = nullptr);
    intptr_t DoModal() override;
    bool OnInitDialog() override;

    // The name chosen; empty until an item is selected.
    ORVA::CStringW selected;

protected:
    void OnSelChange();
    void OnDblClk();
    DECLARE_MESSAGE_MAP()

private:
    void update_ok();
    const std::vector<StdFavorite> &m_favorites;
    ORVA::CListBox m_list;
};

class CFavoriteNameDialog : public ORVA::CORVADialog
{
public:
    static constexpr unsigned kTemplate = 3000;
    static constexpr unsigned kName = 3034;

    explicit CFavoriteNameDialog(const std::vector<StdFavorite> &favorites, ORVA::CWnd *parent = nullptr);
    intptr_t DoModal() override;
    bool OnInitDialog() override;
    void OnOK() override;

    // The trimmed name after OK.
    ORVA::CStringW name;

protected:
    void OnNameChange();
    DECLARE_MESSAGE_MAP()

private:
    const std::vector<StdFavorite> &m_favorites;
    ORVA::CComboBox m_combo;
};

class CFavoriteEditDialog : public ORVA::CORVAThemedTabDialog
{
public:
    static constexpr unsigned kTemplate = 3002;
    // The terrain entries after "none": DEM levels 0 to 4.
    static constexpr int kDemLevels = 5;
    static constexpr double kAltitudeBase = 6370000;

    // Works on copies; the caller takes them back after OK.
    CFavoriteEditDialog(const StdFavorites &favorites, bool initial_enabled,
                        ORVA::dataset_manager_interface *datasets, ORVA::CWnd *parent = nullptr);
    intptr_t DoModal() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ORVA::CDataExchange *dx) override;

    StdFavorites favorites;
    ORVA::CORVAThemedTabCtrl &tab() noexcept { return m_tab; }
    // The favourite whose fields are shown, -1 for none.
    int current() const noexcept { return m_current; }

    // The fields of one favourite as the dialog shows them.
    struct fields
    {
        ORVA::CStringW name;
        ORVA::angle_2<double> latitude{0};
        ORVA::angle_2<double> longitude{0};
        unsigned altitude = 0;
        unsigned heading = 0;
        unsigned tilt = 0;
        int texture = -1;
        int vector = -1;
        int dem = -1;
        int initial = 0;
    };
    static fields fields_of(const StdFavorite &favorite, int texture, int vector);

protected:
    void OnTabChanging(platform::ui::NMHDR *header, platform::LRESULT *result);
    void OnTabChange(platform::ui::NMHDR *header, platform::LRESULT *result);
    void OnTabSwap(platform::ui::NMHDR *header, platform::LRESULT *result);
    void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    ORVA::CStringW tab_text(int index);
    void refresh_tab(int index);
    // One tip per tab with the favourite's whole name.
    void refresh_tips();
    void fill_lists();
    void load(int index);
    bool save();
    void enable_controls();
    int category_index(const ORVA::CStringW &name, bool texture) const;
    ORVA::CStringW category_name(int index, bool texture) const;

    ORVA::CORVAThemedTabCtrl m_tab;
    ORVA::CToolTipCtrl m_tips;
    int m_tip_count = 0;
    ORVA::CORVADmsInputCtrl m_latitude;
    ORVA::CORVADmsInputCtrl m_longitude;
    ORVA::CComboBox m_texture;
    ORVA::CComboBox m_vector;
    ORVA::CComboBox m_dem;
    ORVA::CSpinButtonCtrl m_altitude_spin;
    ORVA::CSpinButtonCtrl m_heading_spin;
    ORVA::CSpinButtonCtrl m_tilt_spin;
    fields m_fields;
    int m_current = -1;
    bool m_initial_enabled;
    ORVA::dataset_manager_interface *m_datasets;
};

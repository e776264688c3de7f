// The standard plug-in's pages of the settings sheet, under its "environment" branch: the display
// page (the view's display options, the measuring tools' lines, the wide pane's colours, the
// printed pages' copyright and legend font, the user-interface language), the folder page (every
// folder setting the modules registered with the UI manager) and one page per layer.
#pragma once

#include <orva/geodata/layer.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/layer_list.h>
#include <orva/ui/profile_data.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/property_pages.h>
#include <orva/ui/shape_style_values.h>
#include <orva/ui/ui_manager.h>

#include <memory>
#include <vector>

class StdSettings;

namespace std_pages
{
// Every page's template ("listPropertyPage") and its one control ("list"), which fills the page.
inline constexpr unsigned kPageTemplate = 3004;
inline constexpr unsigned kPageList = 3001;
// Texts of the plug-in's table.
inline constexpr uint32_t kEnvironment = 19, kLayer = 20, kPageDisplay = 21, kPageFolder = 26,
                          kHeaderName = 27, kHeaderFolder = 28, kLanguageRestart = 137;
// Images of the module's list on the tree.
inline constexpr int kDisplayImage = 10, kFolderImage = 28, kLayerImage = 17;
// The show-flag bits the display page does not manage; applying keeps them as they are.
inline constexpr uint32_t kUnmanagedShowBits = 0xEF82BCC1u;
inline constexpr uint32_t kCompassBit = 0x100;
inline constexpr uint32_t kClockEnableBit = 0x1;
} // namespace std_pages

// What the pages edit besides the view: the plug-in's settings (made by the module's create
// event, so read when a page opens) and the module's texts.
struct StdPageContext
{
    ORVA::CORVAModule &module;
    const std::unique_ptr<StdSettings> &settings;
    const ORVA::resource_mgr &texts;
};

// A page of the plug-in: the shared template, whose list control fills the page.
class StdPropertyPage : public ORVA::CORVAPropertyPage
{
public:
    explicit StdPropertyPage(const StdPageContext &context);
    unsigned GetTemplateId() const override { return std_pages::kPageTemplate; }
    const ORVA::resource_mgr *GetResourceMgr() const override { return &m_context.texts; }
    const LayoutInfo &GetLayoutInfo() const override;

protected:
    StdPageContext m_context;
};

// The display page's rows: each row's value, and the state its enabling rules need.
class CDisplayPropertyItemImpl : public ORVA::CORVAPropertyItemImpl
{
public:
    CDisplayPropertyItemImpl(const ORVA::resource_mgr &texts, ORVA::CORVAPropertyPage *page,
                             ORVA::CORVAPropertyCtrl *grid);
    ~CDisplayPropertyItemImpl() override;

    // From the view's options, the settings (null: their rows keep their defaults), the wide
    // pane's colours and the running program's language.
    void Fill(const ORVA::view_options &options, const StdSettings *settings, const ORVA::WidePanePrefs &prefs);
    // Into a copy of the current options, the settings and the colours; tells about a language
    // that takes effect only at the next start.
    void Write(ORVA::view_options &options, StdSettings *settings, ORVA::WidePanePrefs &prefs);

    void OnPropAfterEdit(ORVA::CORVAPropertyExchange &px) override;
    bool OnPropValidate(ORVA::CORVAPropertyExchange &px) override;
    const wchar_t *TagName() const override { return L"DisplayProperty"; }
    bool OnPropIsVisible(ORVA::CORVAPropertyExchange &px) override;
    bool OnPropIsEnabled(ORVA::CORVAPropertyExchange &px) override;
    const ORVA::ORVA_PROPERTY_MAP &GetPropertyMap() const override;

    ORVA::CORVAPropertyBool showCelestialGrid, showStars, showSol, showConstellations, showConstellationNames,
        showAtmosphere, showSunsetEffect, showClouds, showUndergroundGrid;
    ORVA::CORVAPropertyBool cloudSettingShowLarge, cloudSettingShowDetail;
    ORVA::CORVAPropertyUint cloudSettingQuantity;
    ORVA::CORVAPropertyBool showLocationPanel;
    ORVA::CORVAPropertySelectableInt showCompassPanel;
    ORVA::CORVAPropertyBool showOperationPanel, showScalePanel, showClockPanel;
    ORVA::CORVAShapePropertyColor bowelColor, viewPointColor;
    ORVA::CORVAShapePropertyLineStyle measureDistanceLineStyle, measureAreaLineStyle;
    ORVA::CORVAPropertyBool showAnimation, syncMode, mouseUpDownMode;
    ORVA::CORVAPropertySelectableInt lightSetting;
    ORVA::CORVAPropertyDouble lightYaw, lightPitch;
    ORVA::CORVAPropertyUint buildingInvisibleLevel, buildingVisibleLevel, buildingHeight;
    ORVA::CORVAShapePropertyColor wideViewPointColor, eyePointColor;
    ORVA::CORVAShapePropertyLineStyle viewRangeLineStyle;
    ORVA::CORVAPropertyString userCopyright;
    ORVA::CORVAPropertySelectableInt legendFontSize;
    ORVA::CORVAPropertyList uiLanguage;

    // The offered languages ("lang" + code, or the code), ended by an empty item.
    std::vector<ORVA::CORVAPropertyListItem> languages;
    // The view's enable flags when the page was filled (only the clock row's enabling reads them).
    uint32_t enable_flags = 0;
    // The language the row showed after the fill or the last write.
    ORVA::CStringW shown_language;

private:
    void build_map();

    const ORVA::resource_mgr &m_texts;
    ORVA::CORVAPropertyPage *m_page;
    ORVA::CORVAPropertyCtrl *m_grid;
    std::vector<ORVA::ORVA_PROPERTY_MAP_ENTRY> m_entries;
    ORVA::ORVA_PROPERTY_MAP m_map{nullptr};
};

// A page whose list control is a property grid showing one item of the page's own.
template <class Item> class StdGridPropertyPage : public StdPropertyPage
{
public:
    explicit StdGridPropertyPage(const StdPageContext &context) : StdPropertyPage(context) {}
    ~StdGridPropertyPage() override
    {
        if (m_grid.m_hWnd != nullptr)
            m_grid.SetProperty(nullptr);
    }
    ORVA::CORVAPropertyCtrl &grid() noexcept { return m_grid; }
    const ORVA::intrusive_ptr<Item> &item() const noexcept { return m_item; }

protected:
    void DoDataExchange(ORVA::CDataExchange *dx) override
    {
        StdPropertyPage::DoDataExchange(dx);
        ORVA::DDX_Control(dx, static_cast<int>(std_pages::kPageList), m_grid);
    }
    // The item the grid shows from now on.
    void show(Item *item)
    {
        m_item = ORVA::intrusive_ptr<Item>(item);
        m_grid.SetProperty(ORVA::intrusive_ptr<ORVA::CORVAPropertyItemImpl>(item));
    }

    ORVA::intrusive_ptr<Item> m_item;
    ORVA::CORVAPropertyCtrl m_grid;
};

class StdDisplayPropertyPage : public StdGridPropertyPage<CDisplayPropertyItemImpl>
{
public:
    using StdGridPropertyPage::StdGridPropertyPage;
    ORVA::CStringW GetTitle() const override;
    bool OnApply() override;

protected:
    bool OnInitDialog() override;
};

// A grid value that edits one folder setting: its text is the setting's edited path, its button
// the setting's own browsing.
class CORVAPropertyProfileData : public ORVA::CORVAPropertyEditValue
{
public:
    explicit CORVAPropertyProfileData(ORVA::CORVAProfileData *setting) noexcept : m_setting(setting) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, ORVA::CStringW &buf) const override;
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, ORVA::CStringW &buf,
                                  const ORVA::EllipsisInfo *ellipsis = nullptr) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    ~CORVAPropertyProfileData() override = default;
    using ORVA::CORVAPropertyEditValue::OnButtonClicked;
    void OnButtonClicked(ORVA::IORVAPropertyGridSite &grid) override;
    ORVA::CORVAProfileData *setting() const noexcept { return m_setting; }

private:
    ORVA::CORVAProfileData *m_setting;
};

class CFolderItemImpl : public ORVA::CORVAPropertyItemImpl
{
public:
    // Each setting starts its edit from its current value.
    CFolderItemImpl(ORVA::CORVAPropertyPage *page, const std::vector<ORVA::CORVAProfileData *> &settings);
    ~CFolderItemImpl() override;
    void OnPropAfterEdit(ORVA::CORVAPropertyExchange &px) override;
    const wchar_t *TagName() const override { return L"Folder"; }
    const ORVA::ORVA_PROPERTY_MAP &GetPropertyMap() const override { return m_map; }
    const std::vector<std::unique_ptr<CORVAPropertyProfileData>> &values() const noexcept { return m_values; }

private:
    ORVA::CORVAPropertyPage *m_page;
    std::vector<std::unique_ptr<CORVAPropertyProfileData>> m_values;
    std::vector<ORVA::ORVA_PROPERTY_MAP_ENTRY> m_entries;
    ORVA::ORVA_PROPERTY_MAP m_map{nullptr};
};

class StdFolderPropertyPage : public StdGridPropertyPage<CFolderItemImpl>
{
public:
    using StdGridPropertyPage::StdGridPropertyPage;
    ORVA::CStringW GetTitle() const override;
    bool OnApply() override;

protected:
    void DoDataExchange(ORVA::CDataExchange *dx) override;
    bool OnInitDialog() override;

private:
    // The UI manager's list; empty without a UI manager.
    std::vector<ORVA::CORVAProfileData *> &settings() const;
};

class StdLayerPropertyPage : public StdPropertyPage, public ORVA::IORVALayerListCtrlEvent
{
public:
    StdLayerPropertyPage(const StdPageContext &context, ORVA::layer_manager_impl *layers, unsigned index,
                         const wchar_t *caption);
    ~StdLayerPropertyPage() override;
    ORVA::CStringW GetTitle() const override { return m_caption; }
    bool OnApply() override;
    void OnSetActive() override;

    void OnItemsChanged(unsigned control_id, bool modified) override;
    void OnSelectionChanged(unsigned control_id) override;

    unsigned index() const noexcept { return m_index; }
    ORVA::CORVALayerListCtrl &list() noexcept { return m_list; }
    std::vector<ORVA::layer_entry> &entries() noexcept { return m_entries; }

protected:
    void DoDataExchange(ORVA::CDataExchange *dx) override;
    bool OnInitDialog() override;

private:
    ORVA::layer_manager_impl *m_layers;
    std::vector<ORVA::layer_entry> m_entries;
    unsigned m_index;
    ORVA::CStringW m_caption;
    ORVA::CORVALayerListCtrl m_list;
};

// The module's branch of the sheet: "environment" with the display and folder pages, then the
// "layer" folder with one new page per layer of the layer manager (the pages of an earlier call
// are deleted first). The root item, or no item without a sheet.
ORVA::CTreeItem StdAddConfigPages(ORVA::CORVAPropertySheet *sheet, const ORVA::CTreeItem &parent,
                                  const StdPageContext &context, StdDisplayPropertyPage &display,
                                  StdFolderPropertyPage &folder, std::vector<std::unique_ptr<StdLayerPropertyPage>> &layers,
                                  ORVA::layer_manager_impl *layer_mgr);

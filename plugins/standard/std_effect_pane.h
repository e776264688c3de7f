// The effect settings pane: a small sheet of its own (a page list, a title strip and the page
// area, and Apply) with the weather page and the transport page of the demonstration vehicles.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/string_type.h>
#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>
#include <orva/ui/drawing_contexts.h>
#include <orva/ui/panes.h>

#include <cstdint>
#include <memory>

namespace ORVA
{
class CMenu;
class CORVAModule;
class transport_mgr;
class transport_vehicle;
class view3d;
class weather;
} // namespace ORVA

class CEffectSettingPane;
class CEffectSettingSheet;

// What the module keeps of the transport animation: the switches as applied and the view's manager.
struct StdTransportSettings
{
    ORVA::CORVAModule *module = nullptr;
    CEffectSettingPane *pane = nullptr;
    uint8_t show = 1;
    uint8_t move = 0;
    ORVA::intrusive_ptr<ORVA::transport_mgr> transport;
    // The module timer that moves the vehicles; 0 when there is none.
    unsigned timer = 0;
};

// One tick of the animation timer: while the vehicles move, advances them by 0.05 s of animation
// time and redraws the view. True when they moved.
bool StdAdvanceTransport(const StdTransportSettings &settings, ORVA::view3d *view);

class CEffectSettingPage : public ORVA::CORVADialog
{
public:
    CEffectSettingPage(ORVA::CORVAModule &module, unsigned template_id, CEffectSettingSheet &sheet,
                       const ORVA::CStringW &caption);
    virtual bool CanApply() { return true; }
    virtual void Apply() {}
    virtual void Refresh() {}
    bool OnInitDialog() override;

    unsigned template_id() const noexcept { return m_template; }
    const ORVA::CStringW &caption() const noexcept { return m_caption; }
    int image() const noexcept { return m_image; }

protected:
    // Any change on the page makes Apply available again.
    void Changed();
    ORVA::view3d *view() const;

    ORVA::CORVAModule &m_module;
    unsigned m_template;
    CEffectSettingSheet &m_sheet;
    ORVA::CStringW m_caption;
    int m_image = 1;
};

class CEffectSettingTransportPage : public CEffectSettingPage
{
public:
    static constexpr unsigned kTemplate = 3009;
    static constexpr unsigned kVehicles = 3144;
    static constexpr unsigned kShow = 3151;
    static constexpr unsigned kMove = 3148;
    // Ride views 1 to 5 have a command each.
    static constexpr int kRideCommands = 5;

    CEffectSettingTransportPage(ORVA::CORVAModule &module, CEffectSettingSheet &sheet);
    ~CEffectSettingTransportPage() override;
    bool OnInitDialog() override;
    void DoDataExchange(ORVA::CDataExchange *dx) override;
    void Apply() override;
    void Refresh() override;
    bool OnCmdMsg(unsigned id, int code, void *extra, ORVA::AFX_CMDHANDLERINFO *info) override;
    const LayoutInfo &GetLayoutInfo() const override;

    // Takes the module's record and fills the list with a new vehicle on every route.
    void Prepare(StdTransportSettings &settings);
    // One row for the vehicle: its route's name and its own.
    void InsertVehicle(const ORVA::intrusive_ptr<ORVA::transport_vehicle> &vehicle);
    // The ride entries of a popup menu, at the position of the first ride command.
    void BuildRideMenu(ORVA::CMenu &menu, unsigned position);
    // The selected vehicle; empty for none.
    ORVA::intrusive_ptr<ORVA::transport_vehicle> selected() const;

    ORVA::CListCtrl &vehicles() noexcept { return m_list; }
    int show = 1;
    int move = 0;

protected:
    void OnShowClicked();
    void OnMoveClicked();
    void OnListRightClick(platform::ui::NMHDR *header, platform::LRESULT *result);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void release_rows();
    StdTransportSettings *m_settings = nullptr;
    ORVA::CListCtrl m_list;
};

class CEffectSettingWeatherPage : public CEffectSettingPage
{
public:
    static constexpr unsigned kTemplate = 3011;
    static constexpr unsigned kPreset = 3155;
    static constexpr unsigned kRain = 3149;
    static constexpr unsigned kSnow = 3150;
    static constexpr unsigned kAnimate = 3147;

    CEffectSettingWeatherPage(ORVA::CORVAModule &module, CEffectSettingSheet &sheet);
    ~CEffectSettingWeatherPage() override;
    bool OnInitDialog() override;
    void DoDataExchange(ORVA::CDataExchange *dx) override;
    void Apply() override;
    void Refresh() override;
    const LayoutInfo &GetLayoutInfo() const override;

    int rain = 0;
    int snow = 0;
    int animate = 0;
    ORVA::CComboBox &presets() noexcept { return m_presets; }

protected:
    void OnPresetChosen();
    void OnFlagClicked();
    DECLARE_MESSAGE_MAP()

private:
    ORVA::intrusive_ptr<ORVA::weather> m_weather;
    ORVA::CComboBox m_presets;
};

class CEffectSettingSheet : public ORVA::CORVADialog
{
public:
    static constexpr unsigned kTemplate = 3010;
    static constexpr unsigned kPages = 3001;
    static constexpr unsigned kApply = 3152;
    static constexpr unsigned kTitle = 3153;
    static constexpr unsigned kPageArea = 3154;

    explicit CEffectSettingSheet(ORVA::CORVAModule &module);
    bool OnInitDialog() override;
    const LayoutInfo &GetLayoutInfo() const override;

    // Adds a page made as a child of the sheet; the first becomes the page shown.
    void AddPage(CEffectSettingPage &page);
    int page_count() const;
    CEffectSettingPage *page(int index) const;
    int shown() const noexcept { return m_shown; }
    void Show(int index);
    // Every page's CanApply, then every page's Apply; Apply is then disabled.
    void ApplyAll();
    void EnableApply(bool enable);
    // Draws the strip of the page shown into the memory context and repaints it.
    void DrawTitle();
    ORVA::CORVAMemDC &title_dc() noexcept { return m_title; }
    ORVA::CRect title_rect() const;
    ORVA::CRect page_rect() const;
    ORVA::CListCtrl &page_list() noexcept { return m_list; }

protected:
    void OnApply();
    void OnPageChanged(platform::ui::NMHDR *header, platform::LRESULT *result);
    void OnPaint();
    void OnSize(unsigned type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void place_pages();
    ORVA::CORVAModule &m_module;
    ORVA::CListCtrl m_list;
    ORVA::CORVAMemDC m_title;
    int m_shown = -1;
};

class CEffectSettingPane : public ORVA::CORVADockablePane
{
public:
    explicit CEffectSettingPane(ORVA::CORVAModule &module);
    ~CEffectSettingPane() override;
    bool OnCreate() override;
    void OnSize(const ORVA::CSize &size) override;

    CEffectSettingSheet &sheet() noexcept { return m_sheet; }
    CEffectSettingTransportPage &transport_page() noexcept { return m_transport; }
    CEffectSettingWeatherPage &weather_page() noexcept { return m_weather; }
    bool created() const noexcept { return m_created; }

private:
    CEffectSettingSheet m_sheet;
    CEffectSettingTransportPage m_transport;
    CEffectSettingWeatherPage m_weather;
    bool m_created = false;
};

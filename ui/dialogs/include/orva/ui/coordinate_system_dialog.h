// The coordinate system of a file's coordinates: geographic on the world or the Tokyo datum, a
// Japanese plane rectangular zone on either, or a UTM zone north or south. With the data's
// extent known, only zones whose extent touches the data are offered, the nearest is proposed and
// a zone that does not fit is refused. A tooltip names the plane zone being typed. Modal, with the
// library's texts; user-interface thread only.
#pragma once

#include <orva/geometry/coordinate_system.h>
#include <orva/geometry/values.h>
#include <orva/pathname.h>
#include <orva/ui/control_base.h>
#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>

#include <memory>
#include <set>
#include <vector>

namespace ORVA
{
class CORVACoordinateSystemDialog : public CORVADialog
{
public:
    static constexpr unsigned kTemplateId = 2005;
    static constexpr platform::UINT_PTR kTooltipTimer = 100;

    // What the dialog asks of the zone tooltip: show a description at a point, hide, visibility
    // and the show delay. The shell's rich tooltip serves it; tests record it.
    class IZoneToolTip
    {
    public:
        virtual ~IZoneToolTip() = default;
        virtual bool create(CWnd *owner) = 0;
        virtual void set_tooltip_info(const CORVAToolTipCtrl::tooltip_info &info, bool below) = 0;
        virtual void hide() = 0;
        virtual bool is_visible() const = 0;
        virtual void set_delay_show_interval(int milliseconds) = 0;
    };
    // The program's tooltip maker; null (the default) leaves the dialog without a tooltip.
    using tooltip_factory = std::unique_ptr<IZoneToolTip> (*)();
    static tooltip_factory SetToolTipFactory(tooltip_factory factory) noexcept;

    struct zone_candidate
    {
        int zone;
        // The zone's origin minus the centre of the data extent, radians.
        latlon offset;
    };

    explicit CORVACoordinateSystemDialog(CWnd *parent = nullptr);
    ~CORVACoordinateSystemDialog() override;

    // The selected type and zone of cs (an unknown type: no choice); its zone is allowed.
    void init(const CoordinateSystem &cs);
    void init(const CoordinateSystem &cs, const latlon_range &extent);
    void set_range(const latlon_range &extent) { m_range = extent; }
    // False for a system that is not valid; else its zone is offered whatever the data extent.
    bool add_validate(const CoordinateSystem &cs);
    void clear_validate();
    CoordinateSystem result() const;
    intptr_t DoModal() override;
    using CORVADialog::DoModal;

    int GetSelectedType() const noexcept { return m_selectedType; }
    int GetJprZone() const noexcept { return m_jprZone; }
    int GetUtmZone() const noexcept { return m_utmZone; }
    const std::vector<zone_candidate> &GetJprCandidates() const noexcept { return m_jprCandidates; }
    const std::vector<zone_candidate> &GetUtmCandidates() const noexcept { return m_utmCandidates; }
    IZoneToolTip *GetToolTip() noexcept { return m_tooltip.get(); }

    // The plane (UTM) candidates from the data extent; whether those choices are enabled.
    bool set_valid_jpr_zone();
    bool set_valid_utm_zone();

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange *dx) override;

    int save_projection = 1;
    bool enable_save_projection = false;
    bool enable_geographic = true;
    pathname filename;

protected:
    // The tooltip the dialog uses; the factory's by default.
    virtual std::unique_ptr<IZoneToolTip> CreateZoneToolTip();

    void OnJprZoneSetFocus();
    void OnJprZoneKillFocus();
    void OnJprZoneChange();
    void OnUtmZoneChange();
    void OnTypeClicked(unsigned id);
    void OnTimer(platform::UINT_PTR id);
    void OnMove(int x, int y);
    void OnMouseMove(unsigned flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    bool IsChecked(unsigned id) const;
    // Checks one type's radio and clears the others.
    void CheckType(unsigned id);
    void UpdateOkState();
    void show_tooltip();
    void hide_tooltip();
    // The zone edit's rectangle grown by 40 pixels left and right and 20 up and down holds the
    // pointer.
    bool CursorNearZoneEdit() const;
    RECT ZoneEditRect() const;

    latlon_range m_range;
    int m_selectedType = 0;
    int m_jprZone = 1;
    int m_utmZone = 1;
    CSpinButtonCtrl m_jprSpin;
    CSpinButtonCtrl m_utmSpin;
    std::unique_ptr<IZoneToolTip> m_tooltip;
    platform::UINT_PTR m_tooltipTimer = kTooltipTimer;
    std::vector<zone_candidate> m_jprCandidates;
    std::vector<zone_candidate> m_utmCandidates;
    std::set<int> m_allowedJpr;
    std::set<int> m_allowedUtm;
    bool m_loading = false;
};
} // namespace ORVA

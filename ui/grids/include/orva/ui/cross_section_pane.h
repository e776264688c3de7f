// The terrain cross-section pane: the ground elevation along a line the user drew on the map,
// sampled from an elevation provider at a chosen pitch and shown as a profile over a tinted ground
// fill. A click on the chart puts a vertical marker at that distance and marks the place on the
// globe, where the line itself is drawn while the pane is shown. Its settings live in the
// cross-section property item, which applies every edit to the pane at once; a plug-in may derive
// from the item to add series of its own along the profile (OnSamplePoint, append_graph).
//
// A pane is made on the heap, created with Create and registered with the main frame as an output
// pane (CORVAFrameWnd::RegisterOutputPane), which then owns it; it deletes itself after its window.
#pragma once

#include <orva/geodata/dem_manager.h>
#include <orva/geometry/lines.h>
#include <orva/geometry/sphere.h>
#include <orva/scene/gls_point.h>
#include <orva/scene/gls_polyline.h>
#include <orva/ui/generic_graph_pane.h>
#include <orva/ui/shape_style_values.h>

#include <vector>

namespace ORVA
{
class CORVACrossSectionPane;

// A choice of a list whose leading entries only the grid offers (-1: all of them).
class CORVAPropertyGGPCombo : public CORVAPropertySelectableInt
{
public:
    explicit CORVAPropertyGGPCombo(int value = 0) noexcept : CORVAPropertySelectableInt(value) {}
    CORVAPropertyGGPCombo(const CORVAPropertyGGPCombo &) = default;
    CORVAPropertyGGPCombo &operator=(const CORVAPropertyGGPCombo &) = default;

    void SetLimitCount(int count) noexcept { m_limit_count = count; }
    int GetLimitCount() const override { return m_limit_count; }

private:
    int32_t m_limit_count = -1;
};

// The settings of a cross-section pane: sampling pitch, how both axes are ranged, the elevation
// tint of the ground, the ground colour and the profile's line.
class CORVACrossSectionPropertyImpl : public CORVAGenericGraphPropertyImpl
{
public:
    CORVACrossSectionPropertyImpl();
    ~CORVACrossSectionPropertyImpl() override;

    static const wchar_t *XmlTagName() noexcept { return L"CrossSection"; }
    const wchar_t *TagName() const override { return XmlTagName(); }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override;
    void OnInit() override {}
    void OnPropAfterEdit(CORVAPropertyExchange &px) override;
    // Every sample of the profile, in order: its displayed distance, elevation and place.
    virtual void OnSamplePoint(double distance, double elevation, const latlon &position);

    // The owning pane as the cross-section pane (null before one took the item).
    CORVACrossSectionPane *pane() const noexcept;

    CORVAPropertyGGPCombo &data_pitch() noexcept { return m_dataPitch; }
    CORVAPropertyGGPCombo &elevation_range() noexcept { return m_elevationRange; }
    CORVAPropertyBool &use_gradation() noexcept { return m_useGradation; }
    CORVAShapePropertyColor &fill_color() noexcept { return m_fillColor; }
    CORVAShapePropertyLineStyle &line_style() noexcept { return m_lineStyle; }
    CORVAPropertyGGPCombo &distance_range() noexcept { return m_distanceRange; }

protected:
    // A series on the pane's axes among the pane's other graphs, which the pane clears before each
    // sampling and feeds again through OnSamplePoint.
    gobject_graph append_graph();
    // A fill between two series.
    gobject_fill append_fill(gobject_graph &upper, gobject_graph &lower);

private:
    CORVAPropertyGGPCombo m_dataPitch{6};
    CORVAPropertyGGPCombo m_elevationRange{0};
    CORVAPropertyBool m_useGradation{true};
    CORVAShapePropertyColor m_fillColor;
    CORVAShapePropertyLineStyle m_lineStyle;
    CORVAPropertyGGPCombo m_distanceRange{0};
};

class CORVACrossSectionPane : public CORVAGenericGraphPane
{
public:
    // Posted with a pitch row: sample the line (again).
    static constexpr unsigned kDisplayMessage = 0x8000 + 1000;
    static constexpr int kPitchCount = 11;
    // The rows of "dataPitch": metres between samples and the elevation data asked for.
    struct pitch_info
    {
        double pitch;
        int level;
        category_id category;
    };
    static const pitch_info kPitches[kPitchCount];
    static constexpr double kSphereRadius = 6370000.0;
    // The automatic pitch limit keeps a line below this many samples.
    static constexpr double kMaxSamples = 10000.0;

    // Takes the provider (the standard one over the application's terrain when null) and the item
    // (a new cross-section item when empty); the pane owns the provider.
    CORVACrossSectionPane(CORVAModule &module, const latlon_line_t &line, IORVADemMgr *dem,
                          const intrusive_ptr<CORVAPropertyItemImpl> &item);
    ~CORVACrossSectionPane() override;

    IORVADemMgr *dem_mgr() const noexcept { return m_dem_mgr; }

    bool OnInitDialog() override;
    CStringW CustomButtonCaption() override { return CStringW(); }
    void OnGraphClicked(unsigned flags, CPoint point) override;
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override;

    // Samples the line at a pitch row; the number of points of the profile (0: nothing sampled).
    int display(int pitch_index);
    // The distance axis in mode 0 (the whole line) or 1 (one pitch across the pane, scrolled).
    void setup_x_axis(int mode);
    // The elevation axis over the profile, down to sea level unless "elevationRange" hugs the data.
    void update_elevation_axis(CORVAPropertyItemImpl *item);
    // Feeds every sample to the item again after its series were cleared.
    void update_other_graph();
    // The finest pitch row that keeps the line below the sample limit.
    int calc_limit_pitch_index() const;
    // Metres to the displayed distance unit.
    double m2dis(double metres) const noexcept { return metres * m_distance_scale; }

    gobject_axis &x_axis() noexcept { return m_x_axis; }
    gobject_axis &y_axis() noexcept { return m_y_axis; }
    gobject_graph &elevation_graph() noexcept { return m_elevation_graph; }
    std::vector<gobject_graph> &other_graphs() noexcept { return m_other_graphs; }
    gobject_fill &ground_fill() noexcept { return m_ground_fill; }
    gobject_graph &marker_graph() noexcept { return m_marker_graph; }
    double distance_scale() const noexcept { return m_distance_scale; }
    const latlon_line_t &line() const noexcept { return m_line; }
    const latlon_line_t &samples() const noexcept { return m_samples; }
    const std::vector<point_3<double>> &arc_points() const noexcept { return m_arc_points; }
    gls_polyline &line_shape() noexcept { return m_line_shape; }
    gls_point &marker_point() noexcept { return m_marker_point; }

protected:
    LRESULT on_display(WPARAM pitch_index, LPARAM);
    void OnShowWindow(bool show, unsigned status);
    void sample_point(const sphere_3 &sphere, const point_3<double> &point, double metres, CORVAPropertyItemImpl *item);

private:
    gobject_axis m_x_axis;
    gobject_axis m_y_axis;
    gobject_graph m_elevation_graph;
    std::vector<gobject_graph> m_other_graphs;
    gobject_fill m_ground_fill;
    gobject_graph m_marker_graph;
    double m_distance_scale = 1.0;
    latlon_line_t m_line;
    latlon_line_t m_samples;
    std::vector<point_3<double>> m_arc_points;
    // For derived panes; this pane neither creates nor uses it.
    CButton m_derived_button;
    gls_polyline m_line_shape;
    gls_point m_marker_point;
    IORVADemMgr *m_dem_mgr = nullptr;
};
} // namespace ORVA

// The rows of the 3-D view's location panel that the shell supplies: where the eye of the active
// pane is, and the ground point under the cursor with its distance from the eye and the map scale
// there. The built-in UI manager owns the manager, hands the values to the view when it is made
// and updates them from its idle processing; a value reports whether it changed, so the panel
// rebuilds its texts only then.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/glpanel.h>

#include <vector>

namespace ORVA
{
class CORVAUIManager;
class view3d;

// A location row source: the panel's value with an update from the cursor's ground point.
class CORVALocationValue : public glpanel_value
{
public:
    CORVALocationValue() noexcept = default;
    CORVALocationValue(const CORVALocationValue &) noexcept = default;
    CORVALocationValue &operator=(const CORVALocationValue &) noexcept = default;
    ~CORVALocationValue() override;

    // Row 0 is the caption row.
    bool is_caption(unsigned row) const override { return row == 0; }
    // The ground point under the cursor (when hit) in the pane; true when the value changed.
    virtual bool update(CORVAUIManager &ui_mgr, const latlonalt &point, bool hit, int pane) = 0;

protected:
    // The view the values read: the UI manager's active 3-D view.
    static view3d *view_of(CORVAUIManager &ui_mgr) noexcept;
};

// Where the camera of the pane is; the third value is its distance from the earth's centre.
class CEyeLocationValue : public CORVALocationValue
{
public:
    int32_t value_count() const override { return 4; }
    bool caption(unsigned row, CStringW &text) const override;
    bool value(unsigned row, CStringW &text) const override;
    size2i caption_extent(const intrusive_ptr<glfont_impl> &font) const override;
    size2i value_extent(const intrusive_ptr<glfont_impl> &font, unsigned row) const override;
    bool update(CORVAUIManager &ui_mgr, const latlonalt &point, bool hit, int pane) override;
    // Answered from a view directly (the UI manager's form reads its active view).
    bool update(view3d *view, int pane);

    const latlonalt &position() const noexcept { return m_position; }

private:
    latlonalt m_position{0, 0, -1};
};

// The ground point under the cursor: its position (third value the altitude plus the earth's
// radius), the distance from the eye, the scale denominator there and the pane's z-scale; -1
// where there is none.
class CMouseLocationValue : public CORVALocationValue
{
public:
    int32_t value_count() const override { return 6; }
    bool caption(unsigned row, CStringW &text) const override;
    bool value(unsigned row, CStringW &text) const override;
    size2i caption_extent(const intrusive_ptr<glfont_impl> &font) const override;
    size2i value_extent(const intrusive_ptr<glfont_impl> &font, unsigned row) const override;
    size2i extra_value_extent(const intrusive_ptr<glfont_impl> &font, unsigned row) const override;
    bool update(CORVAUIManager &ui_mgr, const latlonalt &point, bool hit, int pane) override;
    bool update(view3d *view, const latlonalt &point, bool hit, int pane);

    const latlonalt &position() const noexcept { return m_position; }
    double distance() const noexcept { return m_distance; }
    int32_t scale() const noexcept { return m_scale; }
    int32_t zscale() const noexcept { return m_zscale; }

private:
    latlonalt m_position{0, 0, -1};
    double m_distance = -1;
    int32_t m_scale = -1;
    int32_t m_zscale = -1;
};

// The values of the location panel in panel order: the eye and the mouse first, then what
// modules add (not owned).
class CLocationValueMgr
{
public:
    CLocationValueMgr();
    virtual ~CLocationValueMgr();
    CLocationValueMgr(const CLocationValueMgr &) = delete;
    CLocationValueMgr &operator=(const CLocationValueMgr &) = delete;

    const std::vector<glpanel_value *> &values() const noexcept { return m_values; }
    void add(glpanel_value *value) { m_values.push_back(value); }
    CEyeLocationValue &eye() noexcept { return m_eye; }
    CMouseLocationValue &mouse() noexcept { return m_mouse; }

private:
    std::vector<glpanel_value *> m_values;
    CEyeLocationValue m_eye;
    CMouseLocationValue m_mouse;
};
} // namespace ORVA

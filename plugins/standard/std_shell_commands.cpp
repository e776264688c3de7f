// The commands that hand over to the desktop: the about box, the help files and the online maps.
#include "std_command_ids.h"
#include "std_module.h"
#include "std_settings.h"
#include "std_shell.h"

#include <orva/frame.h>
#include <orva/geometry/earth_frame.h>
#include <orva/scene/view3d.h>
#include <orva/ui/about_box.h>
#include <orva/ui/frame_wnd.h>

#include <platform/win32_codes.h>

#include <numbers>

namespace
{
// Passed as the second argument of ORVAMessageBox in both failure messages here.
constexpr unsigned kExclamation = 0x30;
constexpr int kStdActivePane = -2;
// Radians to degrees, about 57.2958: a latitude of 0.6 radians becomes about 34.38 degrees in the
// address.
constexpr double kStdDegrees = 180.0 / std::numbers::pi;
} // namespace

// The credits go in before DoModal, which returns only after the box has been closed.
void CStdModule::OnAbout()
{
    ORVA::CORVAAboutBox box;
    StdAddLicenseCredits(box);
    box.DoModal();
}

void CStdModule::OnShowHelp(unsigned id)
{
    // The subtraction is unsigned, so an id below showHelp1 wraps to a huge index and the single
    // upper bound rejects it too.
    const unsigned index = id - StdCmd::showHelp1;
    if (!settings || index >= StdSettings::kHelpFiles || settings->help_files[index].empty())
        return;
    // Text 18 "showHelpFailed" names the file in {0}.
    if (!StdOpenHelpFile(settings->help_files[index]))
        ORVA::ORVAMessageBox(
            std_resource_mgr().formatString(18, settings->help_files[index].c_str()).GetString(),
            kExclamation);
}

void CStdModule::OnUpdateShowHelp(ORVA::CCmdUI *ui)
{
    const unsigned index = ui->m_nID - StdCmd::showHelp1;
    ui->Enable(settings && index < StdSettings::kHelpFiles && !settings->help_files[index].empty());
}

// The onlineMap button stands for the last map used, the numbered commands for their own offset.
// Without settings the result is ~0u, which fails the callers' size check.
unsigned CStdModule::online_map_index(unsigned id) const noexcept
{
    if (id == StdCmd::onlineMap)
        return settings ? settings->current_online_map : ~0u;
    return id - StdCmd::onlineMap1;
}

void CStdModule::OnOnlineMap(unsigned id)
{
    const unsigned k = online_map_index(id);
    ORVA::view3d *v = view();
    if (!settings || k >= settings->online_maps.size() || v == nullptr)
        return;
    // Remembered before the camera is read, so the choice stays even if one of the later steps
    // fails.
    settings->current_online_map = k;
    ORVA::camera_location_ex camera;
    camera.location.pose.fov = 60;
    platform::RECT rect{};
    if (!v->get_camera_location_ex(&camera, kStdActivePane) || !v->get_pane_rect(&rect, kStdActivePane))
        return;
    const platform::POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The ground under the pane's centre; looking into the sky, the camera's target instead.
    ORVA::latlonalt ground{0, 0, 0};
    ORVA::point_3<double> point = camera.location.target;
    // Both branches leave ground and point describing the same place: a hit derives the point from
    // the ground, a miss derives the ground from the target.
    if (v->window_to_latlonalt(centre, &ground, kStdActivePane))
    {
        ORVA::vector_3<double> unit;
        ORVA::bl2g(ORVA::latlon(ground.latitude, ground.longitude), unit);
        // The unit vector is stretched to the distance from the earth's centre, so ground at
        // altitude 500 lies 500 beyond earth_radius.
        const double r = ground.altitude + ORVA::earth_radius;
        point = {unit.x * r, unit.y * r, unit.z * r};
    }
    else
        ORVA::g2bl(point, ground);
    const double dx = point.x - camera.eye.x, dy = point.y - camera.eye.y, dz = point.z - camera.eye.z;
    // The straight distance from the eye to that point; with the field of view and the pane's
    // height it determines the zoom.
    const double e = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int zoom = StdOnlineMapZoom(camera.location.pose.fov, e, rect.bottom - rect.top);
    const ORVA::CStringW url = settings->FormatOnlineMapUrl(
        settings->online_maps[k], ground.latitude * kStdDegrees, ground.longitude * kStdDegrees, zoom);
    ORVA::CStringW error;
    if (!StdOpenOnlineMapUrl(url, error))
    {
        ORVA::CStringW text;
        text.Format(L"%s\n%s", url.GetString(), error.GetString());
        ORVA::ORVAMessageBox(text.GetString(), kExclamation);
    }
}

void CStdModule::OnUpdateOnlineMap(ORVA::CCmdUI *ui)
{
    // The result also picks the toolbar picture below, so it may be used there only after the size
    // check.
    const unsigned index = online_map_index(ui->m_nID);
    const bool present = settings && index < settings->online_maps.size();
    ui->Enable(present);
    // The onlineMap button shows the last map used.
    if (present && ui->m_nID == StdCmd::onlineMap && frame() != nullptr)
        frame()->update_toolbar_image(ui, static_cast<int>(StdCmd::onlineMap1 + index));
}

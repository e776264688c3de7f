// The module's address search command: the dialog on the application's database, then the
// camera of the active pane over the chosen place.
#include "std_address.h"
#include "std_module.h"
#include "std_settings.h"

#include <orva/scene/view3d.h>
#include <orva/ui/app.h>
#include <orva/ui/view_resources.h>

void CStdModule::OnSearchAddress()
{
    ORVA::CORVAApp *app = ORVA::ORVAGetApp();
    ORVA::view3d *v = active_view3d().get();
    if (app == nullptr || !app->database() || v == nullptr)
        return;
    ORVA::camera_location camera;
    if (!v->get_camera_location(&camera, -2))
        return;
    CSearchAddressDialog dialog(app->database());
    if (settings)
        dialog.initial_code = settings->initial_address;
    intptr_t answer = 0;
    {
        const ORVA::scoped_resource_module resources(std_module_handle());
        answer = dialog.DoModal(std_resource_mgr());
    }
    if (answer != platform::IDOK)
        return;
    const AddressEntry &place = dialog.result();
    if (settings)
        settings->initial_address = place.code1;
    constexpr double kRadiansPerDegree = 0.017453292519943295;
    camera.pose.position = ORVA::latlon(place.latitude * kRadiansPerDegree, place.longitude * kRadiansPerDegree);
    // Distances from the earth's centre: 4000, 2500 and 2000 m above the view's sphere.
    camera.pose.radius = place.level == 1 ? 6372500.0 : place.level == 2 ? 6372000.0 : 6374000.0;
    camera.pose.tilt = 1.5707963267948966;
    camera.pose.heading = 0;
    v->set_camera_location(camera.pose, true, false, 1000, -2, true);
}

void CStdModule::OnUpdateSearchAddress(ORVA::CCmdUI *ui)
{
    ORVA::CORVAApp *app = ORVA::ORVAGetApp();
    ui->Enable(app != nullptr && static_cast<bool>(app->database()));
}

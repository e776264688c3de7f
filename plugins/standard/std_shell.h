// What the standard plug-in hands to the desktop: help files and online maps through the desktop's
// opener, the about box's credits, and the zoom level of a web map for the view's scale.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>

namespace ORVA
{
class CORVAAboutBox;
}

// Opens a help file entry: an http or https address, or an existing regular file that is no
// program. False when the entry may not be opened or the opener did not start.
bool StdOpenHelpFile(const ORVA::pathname &entry);

// Opens an online map address; only http and https addresses go to the opener. On failure error
// holds the reason ("not an http or https address" or the system's text).
bool StdOpenOnlineMapUrl(const ORVA::CStringW &url, ORVA::CStringW &error);

// The web map zoom level at which one pixel at the pane's centre shows the same ground length:
// fov the vertical field of view in degrees, eye_distance the metres from the eye to the ground
// point, height the pane height in pixels; -1 for a pane without height.
int StdOnlineMapZoom(double fov, double eye_distance, int height);

// The acknowledgements of the kernel and of every component that added its own, in order.
void StdAddLicenseCredits(ORVA::CORVAAboutBox &box);

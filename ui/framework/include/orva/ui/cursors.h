// The map tools' cursors and the default push-pin picture, resources of the view library. Each
// loader reads its picture once, on its first call (concurrent first calls load once), and hands
// out the same shared handle ever after; nobody frees them. A cursor is set with
// platform::ui::set_module_cursor.
#pragma once

#include <orva/image_buffer.h>
#include <platform/win32_codes.h>

namespace ORVA
{
using platform::HCURSOR;

HCURSOR LoadArrowMinusCursor();
HCURSOR LoadArrowNormalCursor();
HCURSOR LoadArrowPlusCursor();
HCURSOR LoadArrowCrossCursor();
HCURSOR LoadBlackArrowCursor();
HCURSOR LoadCrossCursor();
HCURSOR LoadMoverCursor();
HCURSOR LoadMoverArrowCursor();
HCURSOR LoadMoverBlackArrowCursor();
HCURSOR LoadPointMoverOffCursor();
HCURSOR LoadPointMoverOnCursor();
HCURSOR LoadPointSelectorCursor();
HCURSOR LoadPlusCursor();
HCURSOR LoadSPlusCursor();
HCURSOR LoadThickPlusCursor();
HCURSOR LoadSplitHorz();
HCURSOR LoadFingerCursor();
HCURSOR LoadGripOnCursor();
HCURSOR LoadGripOffCursor();
HCURSOR LoadLPlusCursor();
HCURSOR LoadSizeWECursor();
HCURSOR LoadArrowNormalMoveCursor();
HCURSOR LoadArrowNormalCopyCursor();
HCURSOR LoadArrowNormalLinkCursor();
HCURSOR LoadArrowNormalRemoveCursor();
HCURSOR LoadArrowNormalCrossCursor();
HCURSOR LoadSizeNSCursor();
HCURSOR LoadSizeNESWCursor();
HCURSOR LoadSizeNWSECursor();

// A picture with two values that go with it (25 and 2 for the push pin).
struct ImageResourceInfo
{
    image_buffer image;
    int value1 = 0;
    int value2 = 0;
};

// The push pin "PNG" 100 scaled to 32 by 32. Tried once: a missing or undecodable picture leaves
// the image empty for good.
ImageResourceInfo &LoadDefaultPushPinImage();

namespace detail
{
// The push pin's loading from a module, for tests that hand in a module without the picture.
void load_push_pin(ImageResourceInfo &info, platform::HMODULE module);
} // namespace detail
} // namespace ORVA

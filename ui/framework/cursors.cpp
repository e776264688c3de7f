// The cursor and push-pin loaders over the view library's resources.
#include <orva/ui/cursors.h>
#include <orva/ui/view_resources.h>
#include <orva/xbuffer.h>

#include <platform/ui/cursors.h>

#include <cstdlib>
#include <mutex>

namespace ORVA
{
namespace
{
// Function-local statics: the first call loads under the language's thread-safe initialisation.
#define ORVA_CURSOR_LOADER(name, id)                                                                               \
    HCURSOR name()                                                                                                 \
    {                                                                                                              \
        static const HCURSOR cursor = platform::ui::load_module_cursor(view_module_handle(), id);                 \
        return cursor;                                                                                             \
    }
} // namespace

// Each line defines one loader that fetches its cursor from the view library on first use and
// returns the same handle from then on. A null handle from a failed load is kept as well, so the
// load is not repeated. The handles are shared by all callers, who must not destroy them.
ORVA_CURSOR_LOADER(LoadArrowMinusCursor, 100)
ORVA_CURSOR_LOADER(LoadArrowNormalCursor, 101)
ORVA_CURSOR_LOADER(LoadArrowPlusCursor, 102)
ORVA_CURSOR_LOADER(LoadArrowCrossCursor, 103)
ORVA_CURSOR_LOADER(LoadBlackArrowCursor, 104)
ORVA_CURSOR_LOADER(LoadCrossCursor, 105)
ORVA_CURSOR_LOADER(LoadMoverCursor, 106)
ORVA_CURSOR_LOADER(LoadMoverArrowCursor, 107)
ORVA_CURSOR_LOADER(LoadMoverBlackArrowCursor, 108)
ORVA_CURSOR_LOADER(LoadPointMoverOffCursor, 109)
ORVA_CURSOR_LOADER(LoadPointMoverOnCursor, 110)
ORVA_CURSOR_LOADER(LoadPointSelectorCursor, 111)
ORVA_CURSOR_LOADER(LoadPlusCursor, 112)
ORVA_CURSOR_LOADER(LoadSPlusCursor, 113)
ORVA_CURSOR_LOADER(LoadThickPlusCursor, 114)
ORVA_CURSOR_LOADER(LoadSplitHorz, 115)
ORVA_CURSOR_LOADER(LoadFingerCursor, 116)
ORVA_CURSOR_LOADER(LoadGripOnCursor, 117)
ORVA_CURSOR_LOADER(LoadGripOffCursor, 118)
ORVA_CURSOR_LOADER(LoadLPlusCursor, 119)
ORVA_CURSOR_LOADER(LoadSizeWECursor, 120)
ORVA_CURSOR_LOADER(LoadArrowNormalMoveCursor, 121)
ORVA_CURSOR_LOADER(LoadArrowNormalCopyCursor, 122)
ORVA_CURSOR_LOADER(LoadArrowNormalLinkCursor, 123)
ORVA_CURSOR_LOADER(LoadArrowNormalRemoveCursor, 124)
ORVA_CURSOR_LOADER(LoadArrowNormalCrossCursor, 125)
ORVA_CURSOR_LOADER(LoadSizeNSCursor, 2024)
ORVA_CURSOR_LOADER(LoadSizeNESWCursor, 2025)
ORVA_CURSOR_LOADER(LoadSizeNWSECursor, 2026)
#undef ORVA_CURSOR_LOADER

namespace detail
{
// A non-zero value1 marks the record as already processed, whether or not an image came out of it.
// On every failure the function returns quietly with value1 and value2 set, so a caller has to
// test the image itself for being empty.
void load_push_pin(ImageResourceInfo &info, platform::HMODULE module)
{
    if (info.value1 != 0)
        return;
    // Set first, so that a failure below is not retried.
    info.value1 = 25;
    info.value2 = 2;
    try
    {
        xbuffer bytes;
        if (!bytes.load(module, 100, L"PNG"))
            return;
        image_buffer image;
        if (!image.load(bytes, size2i{32, 32}, 0) || image.empty())
            return;
        // Decoding may yield another size than the one asked for, so the picture is brought to 32
        // by 32. The height is compared without its sign, since a negative one only marks rows
        // stored from the top.
        if (image.bi()->biWidth != 32 || std::abs(image.bi()->biHeight) != 32)
            image = image.resize_image(32, 32);
        info.image = image;
    }
    catch (...)
    {
        // An exception must not leave a half-made picture behind, nor escape into call_once, which
        // would then run the loading again on the next call.
        info.image = image_buffer();
    }
}
} // namespace detail

ImageResourceInfo &LoadDefaultPushPinImage()
{
    // One record serves the whole process and is returned by a mutable reference, so a change made
    // by one caller is seen by the others. The once flag makes concurrent first calls wait until
    // loading has finished.
    static ImageResourceInfo info;
    static std::once_flag once;
    std::call_once(once, [] { detail::load_push_pin(info, view_module_handle()); });
    return info;
}
} // namespace ORVA

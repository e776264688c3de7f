// Video files as the player opens them (only self-contained containers, through the "file"
// protocol): the length, a seek into the middle, and a still picture of what was decoded.
#include "support.h"

#include <orva/ui/video_player.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = orva_fuzz::scratch_file_wide(data, size, ".mp4");
    ORVA::CORVADXShowSimplePlay player;
    if (!player.render_file(path.c_str()))
        return 0;
    const int64_t total = player.get_total_time();
    player.enable_still_image(true);
    player.seek_time(total / 2, 0);
    ORVA::image_buffer still;
    (void)player.get_still_image(still);
    (void)player.get_total_frame();
    return 0;
}

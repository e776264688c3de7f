// Marks as a KML document of many placemarks draws them, on the headless context at 1024 x 700
// with two rasteriser threads: one frame of N pictures with a label each (a 32 x 32 icon drawn as
// pixels, "Mark n" in a 16-pixel font over its halo), in time per frame and per mark. The time
// per mark should not grow with N.
#include "gl_test_kit.h"
#include "packaged_fonts.h"

#include <orva/scene/draw_context.h>
#include <orva/scene/primitives.h>
#include <orva/scene/view_resources.h>

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <cwchar>
#include <vector>

using namespace ORVA;
using namespace ORVA::detail;

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 700;

image_buffer icon_picture()
{
    image_buffer img;
    if (!img.create32(size2i{32, 32}))
        return img;
    unsigned char *p = img.pixels();
    for (int i = 0; i < 32 * 32; ++i)
    {
        p[4 * i] = static_cast<unsigned char>(i);
        p[4 * i + 1] = 120;
        p[4 * i + 2] = 200;
        p[4 * i + 3] = (i % 32 + i / 32) % 5 == 0 ? 0 : 255;
    }
    return img;
}

void BM_MarksFrame(benchmark::State &state)
{
    // Two rasteriser threads, as the desktop has on a machine of two processors.
    scene_test::gl_window window(kWidth, kHeight, 2);
    if (!window.ready())
    {
        state.SkipWithError("no GL context");
        return;
    }
    scene_test::use_packaged_fonts();
    // KML labels have a black halo: the label's fat font drawn under the text.
    intrusive_ptr<glfont_impl> font(new glfont_impl, true);
    intrusive_ptr<glfont_impl> halo(new glfont_impl, true);
    if (!font->load(L"Lucida Sans Unicode", 16, 0, 400, false, false) ||
        !halo->load(L"Lucida Sans Unicode", 16, 0, 400, false, true))
    {
        state.SkipWithError("no font");
        return;
    }
    const float black[4] = {0, 0, 0, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const int count = static_cast<int>(state.range(0));
    std::vector<static_image_primitive> icons(static_cast<size_t>(count));
    std::vector<static_fixed_text_primitive<16>> labels(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // A grid of 200 columns, rows closer than the icons, as the placemarks of the screen test.
        const double x = 40 + (i % 200) * 4.7;
        const double y = 40 + (i / 200) % 600;
        static_image_primitive &icon = icons[static_cast<size_t>(i)];
        // Each placemark's own picture, as each KML style makes one.
        icon.picture = icon_picture();
        icon.position = point_3<double>{x, y, 0};
        icon.offset_x = -16;
        icon.offset_y = -16;
        icon.no_occlusion_test = true;
        icon.channel_scale[3] = 200;
        static_fixed_text_primitive<16> &label = labels[static_cast<size_t>(i)];
        label.font = font;
        label.halo_font = halo;
        std::memcpy(label.halo_color, black, sizeof black);
        wchar_t text[16];
        const int length = std::swprintf(text, 16, L"Mark %d", i);
        label.set_text(text, static_cast<size_t>(length));
        label.anchor = point_3<double>{x + 18, y, 0};
    }
    view_resources resources;
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        draw_context c(&resources, point_3<double>{0, 0, 0}, false);
        for (int i = 0; i < count; ++i)
        {
            icons[static_cast<size_t>(i)].draw(c);
            labels[static_cast<size_t>(i)].draw(c);
        }
        glFinish();
    }
    state.counters["time_per_mark"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MarksFrame)->Arg(1000)->Arg(10000)->Arg(40000)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

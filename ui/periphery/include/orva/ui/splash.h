// The start-up splash: a 480 x 360 picture centred on the work area, with progress texts from the
// world's load notifications and the modules' pictures fading in. CORVASplashImage composes the
// picture (the about box draws its background with it too); CORVASplashWnd shows it.
//
// The fades and the composition run on a thread of the splash; the window belongs to the thread
// that made the splash object (the user-interface thread), which shows the latest frame whenever
// notify runs and from its message loop, and which carries out the close the splash thread asks
// for through the queue. The splash thread reads its time from the installed tick clock.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/image_buffer.h>
#include <orva/ui/drawing_contexts.h>
#include <orva/xbuffer.h>

#include <platform/ui/dc.h>

#include <functional>
#include <list>
#include <map>
#include <memory>

namespace ORVA
{
class CORVAModule;

class CORVASplashImage
{
public:
    struct module_image
    {
        bool has_image = false;
        int row_offset = 128;
        int fade = 0;
        std::unique_ptr<image_buffer> image;
    };

    CORVASplashImage();
    ~CORVASplashImage();
    CORVASplashImage(const CORVASplashImage &) = delete;
    CORVASplashImage &operator=(const CORVASplashImage &) = delete;

    // Reads the background, makes both pictures and composes the first frame. The background
    // resource is looked up in the module given (the view library by default).
    bool Create(HWND window, const CSize &size);
    bool Create(HWND window, const CSize &size, HMODULE resources);

    void RenderBackground();
    void Compose();
    // The modules not collected yet; each adds its picture at level 0.
    void CollectModuleImages();
    void CollectModuleImages(const std::list<CORVAModule *> &modules);
    bool IsFading() const;
    void AdvanceFade();
    void BlendModuleImage(const module_image &image);

    // Text right-aligned at x with a glow of the colour around it.
    static void DrawGlowText(CDC &dc, int x, int y, const wchar_t *text, COLORREF text_colour, COLORREF glow);

    void set_status(const wchar_t *line1, const wchar_t *line2);
    const CStringW &status1() const noexcept { return m_status1; }
    const CStringW &status2() const noexcept { return m_status2; }
    CORVAAlphaDC &frame() noexcept { return m_frame; }
    CORVAAlphaDC &background() noexcept { return m_background; }
    bool has_background_bits() const noexcept { return m_bits != nullptr; }
    const std::map<CORVAModule *, module_image> &module_images() const noexcept { return m_images; }

private:
    CStringW m_status1;
    CStringW m_status2;
    CORVAAlphaDC m_frame;
    CORVAAlphaDC m_background;
    platform::ui::CFont m_status_font;
    CSize m_size;
    xbuffer m_bitmap;
    const unsigned char *m_bits = nullptr;
    int32_t m_bitmap_width = 0;
    int32_t m_bitmap_height = 0;
    std::map<CORVAModule *, module_image> m_images;
};

class CORVASplashWnd : public world_notify_handler
{
public:
    static constexpr const wchar_t *kClassName = L"ORVASplash";
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 360;

    CORVASplashWnd();
    ~CORVASplashWnd();
    CORVASplashWnd(const CORVASplashWnd &) = delete;
    CORVASplashWnd &operator=(const CORVASplashWnd &) = delete;

    void notify(const wchar_t *text1, const wchar_t *text2, bool collect) override;
    void set_foreground(HWND window);
    static void ToForeground();

    // The splash window (null when there is none) and, for tests, what the splash thread did:
    // the clock's tick when it asked for the close (0 before), the tick when the destructor
    // asked it to finish.
    static HWND window() noexcept;
    static uint32_t close_requested_at() noexcept;
    static uint32_t finish_requested_at() noexcept;
    // Runs f with the renderer under the splash's lock (not when there is none).
    static void with_image(const std::function<void(CORVASplashImage &)> &f);
};
} // namespace ORVA

// The movie export's tables, the sampler's defaults, the render context, the thread hand-over,
// the host of an export and the two entry points.
#include "movie_resources.h"

#include <orva/frame.h>
#include <orva/syslog.h>
#include <orva/ui/app.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/make_movie.h>
#include <orva/ui/movie_writers.h>
#include <orva/ui/view_disabler.h>
#include <orva/ui/view_resources.h>

#include <orva/scene/view3d.h>

#include <platform/ui/ui_backend.h>
#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

// Supplies the choices and checks of a movie or image export, the default answers of a sampler,
// the context each frame is drawn in, and the host that covers the map view meanwhile. Both entry
// points go through run_movie_export: it covers the view, shows the settings dialog, runs the
// writer on the dialog's settings and uncovers the view. The render context takes its view and
// renderer from the current host, so a host installed with SetCurrent must be in place before an
// export starts.
extern "C"
{
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <iterator>
#include <memory>

namespace ORVA
{
namespace
{
// Each value packs the height in the upper 16 bits and the width in the lower 16: 1920x1080 is
// 1080 * 65536 + 1920 = 70780800. The entry with the null text ends the table.
constexpr ORVAPropertyTextLabel kMovieSizeLabels[] = {
    {70780800, L"1920x1080 (16:9)"}, {53085600, L"1440x810 (16:9)"},
    {47187200, L"1280x720 (16:9)"},  {35390400, L"960x540 (16:9)"},
    {23593600, L"640x360 (16:9)"},   {17695200, L"480x270 (16:9)"},
    {31458000, L"720x480 (4:3)"},    {31457920, L"640x480 (4:3)"},
    {17695080, L"360x270 (4:3)"},    {0, nullptr}};

// The small values 1 to 3 are quality choices that VBRQuality translates; the others are plain bit
// rates. The label pairs below list the same values in the same order, so a change here needs one
// there too.
constexpr int32_t kMovieBitRates[] = {3,       2,       1,       10000000, 8000000, 5000000, 4000000,
                                      3000000, 2500000, 1000000, 800000,   600000,  400000};

// The text ids must follow one another from kBitRateFirst on, in the order of these rows.
constexpr ORVAPropertyIdLabel kMovieBitrateLabelPairs[] = {
    {3, movie_text::kBitRateFirst + 0},       {2, movie_text::kBitRateFirst + 1},
    {1, movie_text::kBitRateFirst + 2},       {10000000, movie_text::kBitRateFirst + 3},
    {8000000, movie_text::kBitRateFirst + 4}, {5000000, movie_text::kBitRateFirst + 5},
    {4000000, movie_text::kBitRateFirst + 6}, {3000000, movie_text::kBitRateFirst + 7},
    {2500000, movie_text::kBitRateFirst + 8}, {1000000, movie_text::kBitRateFirst + 9},
    {800000, movie_text::kBitRateFirst + 10}, {600000, movie_text::kBitRateFirst + 11},
    {400000, movie_text::kBitRateFirst + 12}, {0, -1}};

// JPEG has the value 0 just like the closing entry, so only the null text tells the end.
constexpr ORVAPropertyTextLabel kImageFileTypeLabels[] = {{0, L"JPEG"}, {1, L"PNG"}, {0, nullptr}};

// Whether an H.264 encoder is there; asked once.
bool movie_h264_available() noexcept
{
    // The answer depends on the FFmpeg build in use and holds for the rest of the process.
    static const bool available = avcodec_find_encoder(AV_CODEC_ID_H264) != nullptr;
    return available;
}

// Not owned. Null stands for the built-in host that Current supplies.
CORVAMovieHost *g_movie_host = nullptr;
} // namespace

// ---- tables ----

bool CORVAMakeMovie::IsValidSize(int32_t size) noexcept
{
    // The test for a text keeps the closing entry from making 0 a valid size.
    for (const auto &label : kMovieSizeLabels)
        if (label.text != nullptr && label.value == size)
            return true;
    return false;
}

bool CORVAMakeMovie::IsValidBitRate(int32_t bitRate) noexcept
{
    for (int32_t rate : kMovieBitRates)
        if (rate == bitRate)
            return true;
    return false;
}

// WMV is accepted without a condition, MPEG-4 only when an H.264 encoder was found; the image
// types are refused here.
bool CORVAMakeMovie::IsValidMovieFileType(int32_t type) noexcept
{
    return type == FileTypeWMV || (type == FileTypeMPEG4 && movie_h264_available());
}

const wchar_t *CORVAMakeMovie::FileTypeSuffix(int32_t type) noexcept
{
    switch (type)
    {
    case FileTypeJPEG:
        return L".jpg";
    case FileTypePNG:
        return L".png";
    case FileTypeWMV:
        return L".wmv";
    case FileTypeMPEG4:
        return L".mp4";
    default:
        return L"";
    }
}

const ORVAPropertyLabelTable &CORVAMakeMovie::MovieSizeLabels()
{
    // The tables here pair 2 with literal texts and 1 with resource ids, so the number has to
    // change along with the kind of array.
    static const ORVAPropertyLabelTable table{2, &view_resource_mgr(), kMovieSizeLabels};
    return table;
}

const ORVAPropertyLabelTable &CORVAMakeMovie::MovieBitrateLabels()
{
    static const ORVAPropertyLabelTable table{1, &view_resource_mgr(), kMovieBitrateLabelPairs};
    return table;
}

const ORVAPropertyLabelTable &CORVAMakeMovie::ImageFileTypeLabels()
{
    static const ORVAPropertyLabelTable table{2, &view_resource_mgr(), kImageFileTypeLabels};
    return table;
}

const ORVAPropertyLabelTable &CORVAMakeMovie::MovieFileTypeLabels()
{
    static const ORVAPropertyTextLabel with_mp4[] = {{2, L"WMV"}, {3, L"MPEG-4"}, {0, nullptr}};
    static const ORVAPropertyTextLabel wmv_only[] = {{2, L"WMV"}, {0, nullptr}};
    // Uses the same test as IsValidMovieFileType, so MPEG-4 is not offered where that function
    // would refuse it. The choice is made on the first call and then kept.
    static const ORVAPropertyLabelTable table{2, &view_resource_mgr(),
                                              movie_h264_available() ? with_mp4 : wmv_only};
    return table;
}

// Choice 3 gets 100 through the default branch, as does any value that is not a quality choice.
int CORVAMakeMovie::VBRQuality(int32_t bitRate) noexcept
{
    switch (bitRate)
    {
    case 1:
        return 70;
    case 2:
        return 85;
    default:
        return 100;
    }
}

int32_t CORVAMakeMovie::AverageBitRate(int32_t bitRate, int32_t /*size*/) noexcept
{
    // A quality choice is turned into a nominal rate: 2 gives 85 * 100000 = 8500000, while 5000000
    // is returned unchanged. The size has no influence.
    return IsVBR(bitRate) ? VBRQuality(bitRate) * 100000 : bitRate;
}

// ---- the sampler's defaults ----

int CORVAMakeMovieSampler::SourceFrameCountPropertyStyle() const
{
    return 0;
}
int CORVAMakeMovieSampler::SourceFrameCount() const
{
    return 30;
}
int CORVAMakeMovieSampler::SourceBaseTimePropertyStyle() const
{
    return 0;
}
systime CORVAMakeMovieSampler::SourceBaseTime()
{
    // Read anew on each call, so two calls give different times.
    return systime::current_time();
}
int CORVAMakeMovieSampler::SourceTotalTimePropertyStyle() const
{
    return 0;
}
milliseconds CORVAMakeMovieSampler::SourceTotalTime()
{
    // One day. With the default output of ten seconds, each millisecond of the movie covers 8640
    // ms of the scene.
    return milliseconds(86400000);
}
int CORVAMakeMovieSampler::OutputTotalTimePropertyStyle() const
{
    return 0;
}
milliseconds CORVAMakeMovieSampler::OutputTotalTime()
{
    return milliseconds(10000);
}

pathname CORVAMakeMovieSampler::OutputInitialPath()
{
    // An application object of another class, or none, gives an empty path.
    if (auto *app = dynamic_cast<CORVAAppBase *>(AfxGetApp()))
        return app->DocumentPath();
    return pathname();
}

CStringW CORVAMakeMovieSampler::OutputInitialFilename()
{
    return CStringW(L"Rivora.wmv");
}
int32_t CORVAMakeMovieSampler::OutputSize()
{
    return CORVAMakeMovie::MovieSize720x480;
}
int32_t CORVAMakeMovieSampler::OutputBitRate()
{
    // A quality choice, not a rate: VBRQuality makes it 85.
    return 2;
}
int32_t CORVAMakeMovieSampler::OutputFileType()
{
    // The one movie type that is valid without an H.264 encoder, so the default works with any
    // FFmpeg build.
    return CORVAMakeMovie::FileTypeWMV;
}
int CORVAMakeMovieSampler::OutputSkipCount() const
{
    return 1;
}
bool CORVAMakeMovieSampler::IsSkipCountEnabled() const
{
    return true;
}
bool CORVAMakeMovieSampler::HasOptionSettings() const
{
    return false;
}
void CORVAMakeMovieSampler::OnSetOptionProps(CORVAMakeMovieOptions &) {}
bool CORVAMakeMovieSampler::OnOptionPropValidate(const CORVAPropertyExchange &)
{
    return true;
}
void CORVAMakeMovieSampler::OnBeginSetting() {}
bool CORVAMakeMovieSampler::OnEndSetting(ORVAMakeMovieSettings &)
{
    return true;
}
void CORVAMakeMovieSampler::OnBeginOutput(const ORVAMakeMovieSettings &) {}
void CORVAMakeMovieSampler::OnCompleteOutput() {}
void CORVAMakeMovieSampler::OnCancelOutput() {}

// Also called by run_movie_export itself when the view cannot be covered, before any dialog has
// appeared.
void CORVAMakeMovieSampler::OnFailedOutput()
{
    ORVAMessageBox(view_resource_mgr().getString(movie_text::kOutputMovieFailed).GetString(),
                   platform::MB_ICONEXCLAMATION);
}

void CORVAMakeMovieSampler::OnEndOutput() {}
bool CORVAMakeMovieSampler::OnBeginFrame(ORVAMovieRenderContext &)
{
    return true;
}

bool CORVAMakeMovieSampler::IsOutputFinished(const ORVAMovieRenderContext &context) const
{
    const ORVAMakeMovieSettings &s = *context.m_settings;
    systime end = s.m_sourceBaseTime;
    end += milliseconds(s.m_sourceTotalTime);
    // Whichever limit is passed first ends the export. Both comparisons are strict, so a frame
    // exactly on the limit still belongs to the movie: with a total of 10000, an output time of
    // 10000 goes on and 10001 stops.
    return int64_t{context.m_sourceTime} > int64_t{end} ||
           int64_t{context.m_outputTime} > s.m_outputTotalTime;
}

bool CORVAMakeMovieSampler::OnRenderFrame(ORVAMovieRenderContext &context)
{
    // Without a view the frame counts as done and the bitmap keeps what it had.
    if (!context.m_view)
        return true;
    const platform::ui::CSize size = context.m_bitmap.size();
    offscreen_result info;
    const systime output(int64_t{context.m_outputTime});
    // The picture goes into the renderer's store, which Init set up over the pixels of m_bitmap;
    // the size must therefore be that of the bitmap.
    context.m_view->render_to(size2i{size.cx, size.cy}, context.m_renderer.store(), &info,
                              &context.m_frameTime, &output, -2);
    return true;
}

bool CORVAMakeMovieSampler::OnCustomRenderFrame(ORVAMovieRenderContext &)
{
    return true;
}
void CORVAMakeMovieSampler::OnEndFrame() {}
pathname CORVAMakeMovieSampler::OutputImageFileName(ORVAMovieRenderContext &)
{
    return pathname();
}

// ---- the render context ----

ORVAMovieRenderContext::ORVAMovieRenderContext() : m_frameTime(int64_t{0}), m_sourceTime(int64_t{0}) {}

ORVAMovieRenderContext::~ORVAMovieRenderContext()
{
    // The renderer goes first because its target points into the pixels of the bitmap deleted
    // next.
    m_renderer = render_bitmap_context();
    m_bitmap.DeleteObject();
    DeleteDC();
}

// Prepares bitmap, renderer and time step for an export. False when the settings are null, the
// size is not usable, a drawing object cannot be made or the host has no view. Only the pointer to
// the settings is kept, so they must outlive the context.
bool ORVAMovieRenderContext::Init(ORVAMakeMovieSettings *settings)
{
    m_settings = settings;
    if (settings == nullptr || !CreateCompatibleDC(nullptr))
        return false;
    const platform::ui::CSize size = CORVAMakeMovie::GetSize(settings->m_size);
    if (size.cx <= 0 || size.cy <= 0 || !m_bitmap.create32(size))
        return false;
    platform::ui::CBitmap *previous = SelectObject(&m_bitmap);
    // Describes the bitmap's own memory, without a copy: four bytes a pixel, so a row of 720
    // pixels takes 2880 bytes. It is valid only as long as m_bitmap exists.
    m_target =
        platform::bitmap_context{static_cast<int32_t>(size.cx),           static_cast<int32_t>(size.cy),
                                 static_cast<int32_t>(size.cx) * 4,       true,
                                 static_cast<uint8_t *>(m_bitmap.bits()), m_dpi};
    CORVAMovieHost &host = CORVAMovieHost::Current();
    m_view = host.MainView();
    // The view is tested first, so the host is not asked for a renderer without one.
    const bool renderer = m_view && host.InitRenderer(m_renderer, &m_target, m_dpi, m_view);
    // Comes before the check of the result, so the previous bitmap is back in the context on
    // failure too.
    SelectObject(previous);
    if (!renderer)
        return false;
    // The scene covers its whole span while the movie covers its length.
    const double ratio = settings->m_outputTotalTime > 0
                             ? static_cast<double>(settings->m_sourceTotalTime) /
                                   static_cast<double>(settings->m_outputTotalTime)
                             : 0.0;
    // With 86400000 ms of scene in a movie of 10000 ms the ratio is 8640, and a frame interval of
    // 33 advances the scene by 285120. Fractions are cut off. An output length of zero gives step
    // 0 instead of a division by zero.
    m_sourceStep = static_cast<int64_t>(static_cast<double>(settings->m_frameInterval) * ratio);
    m_sourceTime = settings->m_sourceBaseTime;
    m_frameCount = 0;
    return true;
}

// ---- the host ----

intrusive_ptr<view3d> CORVAMovieHost::MainView()
{
    CORVAFrameWnd *frame = CORVAFrameWnd::main_frame();
    // Null without a main frame or an active view, which makes ORVAMovieRenderContext::Init fail.
    return intrusive_ptr<view3d>(frame != nullptr ? frame->active_view3d() : nullptr);
}

bool CORVAMovieHost::InitRenderer(render_bitmap_context &renderer, platform::bitmap_context *bitmap, int dpi,
                                  const intrusive_ptr<view3d> &view)
{
    return renderer.init(bitmap, dpi, view);
}

CORVAMovieHost::CORVAMovieHost() = default;
CORVAMovieHost::~CORVAMovieHost() = default;

bool CORVAMovieHost::CreateViewDisabler()
{
    CORVAFrameWnd *frame = CORVAFrameWnd::main_frame();
    CWnd *view = frame != nullptr ? frame->view_host() : nullptr;
    auto overlay = std::make_unique<CORVAViewDisablerWnd>();
    // The overlay needs a view with a real window. On failure the local pointer destroys it and
    // m_disabler is left untouched.
    if (view == nullptr || view->m_hWnd == nullptr || !overlay->Create(view))
        return false;
    m_disabler = std::move(overlay);
    return true;
}

namespace
{
// Paints the window and its descendants now. The map view, once the movie's rendering holds it,
// draws no frames of its own: what the closed settings dialog covered must be drawn again before
// that, or its pixels stay on the screen around the progress dialog until the export ends.
void movie_repaint_now(platform::ui::window_table &table, HWND window)
{
    table.invalidate(window);
    table.update_window(window);
    // Parents are painted before their children; a hidden window is skipped together with
    // everything inside it.
    for (HWND child : table.children(window))
        if (table.is_visible(child))
            movie_repaint_now(table, child);
}
} // namespace

// Called between the closing of the dialog and the start of the writer. Without a main window or
// window table only the repaint is skipped; the overlay still blurs in.
void CORVAMovieHost::BlurInViewDisabler()
{
    CORVAFrameWnd *frame = CORVAFrameWnd::main_frame();
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (frame != nullptr && frame->m_hWnd != nullptr && table != nullptr)
    {
        if (platform::ui::ui_backend *native = table->backend())
            native->wait(0);
        movie_repaint_now(*table, frame->m_hWnd);
        if (platform::ui::ui_backend *native = table->backend())
            native->wait(0);
    }
    if (m_disabler && m_disabler->m_hWnd != nullptr)
        m_disabler->BlurIn();
}

void CORVAMovieHost::DestroyViewDisabler()
{
    // Only while the window still exists: it fades out, then goes.
    if (m_disabler && m_disabler->m_hWnd != nullptr)
    {
        m_disabler->BlurOut();
        m_disabler->DestroyWindow();
    }
    // Done even when the window has already gone, so a second call finds nothing to do.
    m_disabler.reset();
}

// An installed host takes precedence; otherwise one shared default host is made on first use and
// kept.
CORVAMovieHost &CORVAMovieHost::Current()
{
    static CORVAMovieHost main_frame_host;
    return g_movie_host != nullptr ? *g_movie_host : main_frame_host;
}

// Returns the host installed before, so that a caller can put it back; null brings the default
// host back. The pointer is not owned, and the host must live as long as it is installed.
CORVAMovieHost *CORVAMovieHost::SetCurrent(CORVAMovieHost *host)
{
    return std::exchange(g_movie_host, host);
}

// ---- the entry points ----

namespace
{
// Shared course of both exports; Dialog and make_writer are all that differs. The result is 2 when
// the view cannot be covered or the dialog is not confirmed, otherwise what the writer's Run
// returns.
template <class Dialog, class MakeWriter>
int64_t run_movie_export(CORVAMakeMovieSampler &sampler, CWnd *parent, const wchar_t *name,
                         MakeWriter make_writer)
{
    scoped_resource_module library(view_module_handle());
    CORVAMovieHost &host = CORVAMovieHost::Current();
    if (!host.CreateViewDisabler())
    {
        ORVASysLog(syslog_error, L"%s: create view disabler failed.\n", name);
        sampler.OnFailedOutput();
        return 2;
    }
    int64_t result = 2;
    {
        // The dialog stays alive until the writer has finished, because Run works on its
        // m_settings. The block ends both before the view is uncovered.
        Dialog dialog(parent, sampler);
        if (dialog.DoModal(&view_resource_mgr()) == platform::IDOK)
        {
            host.BlurInViewDisabler();
            std::unique_ptr<CMakeMovieImpl> writer = make_writer(sampler.OutputFileType());
            result = writer->Run(dialog.m_settings);
        }
    }
    host.DestroyViewDisabler();
    return result;
}
} // namespace

int64_t CORVAMakeMovie::CreateMovie(CORVAMakeMovieSampler &sampler, CWnd *parent)
{
    return run_movie_export<CORVAMakeMovieDialog>(sampler, parent, L"ORVA::CORVAMakeMovie::CreateMovie",
                                                  [&sampler](int32_t type) -> std::unique_ptr<CMakeMovieImpl>
                                                  {
                                                      // The sampler's answer chooses the writer, whatever the
                                                      // dialog's type was.
                                                      if (type == FileTypeMPEG4)
                                                          return std::make_unique<CMFMakeMovieImpl>(sampler);
                                                      return std::make_unique<CDXShowMakeMovieImpl>(sampler);
                                                  });
}

int64_t CORVAMakeMovie::CreateImage(CORVAMakeMovieSampler &sampler, CWnd *parent)
{
    // The file type is ignored here: whatever the sampler answers, COutputImageImpl does the
    // writing.
    return run_movie_export<COutputImageDialog>(sampler, parent, L"ORVA::CORVAMakeMovie::CreateImage",
                                                [&sampler](int32_t) -> std::unique_ptr<CMakeMovieImpl>
                                                { return std::make_unique<COutputImageImpl>(sampler); });
}
} // namespace ORVA

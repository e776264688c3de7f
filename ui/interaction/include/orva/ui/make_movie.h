// Movie export of the 3-D map view. A caller derives a frame sampler from CORVAMakeMovieSampler
// (the timing of the movie, and changes of the scene before each frame) and calls
// CORVAMakeMovie::CreateMovie with it: the settings dialog (template 2015) asks for the file, its
// type, length, size, rate and the scene's time span, then a writer renders every frame off-screen
// on the user-interface thread and encodes it (MPEG-4/H.264 or ASF/WMV2 through FFmpeg) while the
// progress dialog (template 2016) offers Cancel. CreateImage writes one picture a second instead.
//
// The order of the sampler's virtual operations is part of the interface: plug-ins derive it.
// Everything here runs on the user-interface thread, except RenderRequest of the thread adapter,
// which the ASF writer's encoder thread calls.
#pragma once

#include <orva/pathname.h>
#include <orva/systime.h>
#include <orva/ui/dialog.h>
#include <orva/ui/dib_section.h>
#include <orva/ui/movie_thread_adapter.h>
#include <orva/ui/progress_dialog.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/property_item.h>

#include <orva/geodata/intrusive_ptr.h>
#include <orva/scene/render_bitmap.h>

#include <platform/gdi_records.h>
#include <platform/ui/dc.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ORVA
{
class view3d;
class CORVAMakeMovieSampler;
class CMakeMoviePropertyItemImpl;

class CORVAMakeMovie
{
public:
    // Width plus height times 65536.
    enum MovieSize : int32_t
    {
        MovieSize1920x1080 = 70780800,
        MovieSize1440x810 = 53085600,
        MovieSize1280x720 = 47187200,
        MovieSize960x540 = 35390400,
        MovieSize640x360 = 23593600,
        MovieSize480x270 = 17695200,
        MovieSize720x480 = 31458000,
        MovieSize640x480 = 31457920,
        MovieSize360x270 = 17695080,
    };
    // 1..3 variable rates of rising quality; any other value a constant rate in bits per second.
    enum BitRate : int32_t
    {
        BitRateVBRFair = 1,
        BitRateVBRHigh = 2,
        BitRateVBRBest = 3,
    };
    enum FileType : int32_t
    {
        FileTypeJPEG = 0,
        FileTypePNG = 1,
        FileTypeWMV = 2,
        FileTypeMPEG4 = 3,
    };

    // 1 when the output was written or the user cancelled while it was written; 2 when the
    // dialog was cancelled or anything failed.
    static int64_t CreateMovie(CORVAMakeMovieSampler &sampler, CWnd *parent);
    static int64_t CreateImage(CORVAMakeMovieSampler &sampler, CWnd *parent);

    static platform::ui::CSize GetSize(int32_t size) noexcept
    {
        return platform::ui::CSize(size & 0xFFFF, (size >> 16) & 0xFFFF);
    }
    static bool IsValidSize(int32_t size) noexcept;
    static bool IsValidBitRate(int32_t bitRate) noexcept;
    static bool IsValidImageFileType(int32_t type) noexcept { return type == FileTypeJPEG || type == FileTypePNG; }
    // MPEG-4 only when an H.264 encoder is present (looked up once).
    static bool IsValidMovieFileType(int32_t type) noexcept;
    static const wchar_t *FileTypeSuffix(int32_t type) noexcept;
    static const ORVAPropertyLabelTable &MovieSizeLabels();
    static const ORVAPropertyLabelTable &MovieBitrateLabels();
    static const ORVAPropertyLabelTable &ImageFileTypeLabels();
    static const ORVAPropertyLabelTable &MovieFileTypeLabels();
    static bool IsVBR(int32_t bitRate) noexcept { return bitRate >= 1 && bitRate <= 3; }
    static int VBRQuality(int32_t bitRate) noexcept;
    static int32_t AverageBitRate(int32_t bitRate, int32_t size) noexcept;
};

struct ORVAMakeMovieSettings
{
    pathname m_path;                // the output file, with backslashes
    int64_t m_outputTotalTime = 0;  // ms, the movie's length
    int32_t m_size = 0;             // MovieSize
    int32_t m_bitRate = 0;          // BitRate
    systime m_sourceBaseTime;       // scene time of the first frame
    int64_t m_sourceTotalTime = 0;  // ms of scene time the whole movie covers
    int64_t m_frameInterval = 0;    // ms of output time between frames: 1000 / frame rate
    int32_t m_frameRate = 0;        // frames per second, 1..30
    int32_t m_fileType = 0;         // FileType picked in the dialog
    int32_t m_skipCount = 0;        // 1 for movies

    ORVAMakeMovieSettings() : m_sourceBaseTime(int64_t{0}) {}
};

// The off-screen target of one export: a memory context with a 32-bit bottom-up DIB of the movie
// size, the timing of the frame being drawn and the renderer's handle on the bitmap.
class ORVAMovieRenderContext : public platform::ui::CDC
{
public:
    ORVAMovieRenderContext();
    ~ORVAMovieRenderContext() override;
    ORVAMovieRenderContext(const ORVAMovieRenderContext &) = delete;
    ORVAMovieRenderContext &operator=(const ORVAMovieRenderContext &) = delete;

    // Makes the bitmap and the renderer for the settings (kept, not owned) and the main view;
    // false on any failure.
    bool Init(ORVAMakeMovieSettings *settings);

    CORVADIBSection m_bitmap;
    systime m_frameTime;
    systime m_sourceTime;
    int64_t m_sourceStep = 0;
    milliseconds m_outputTime{0};
    double m_progress = 0;
    double m_shownProgress = 0;
    ORVAMakeMovieSettings *m_settings = nullptr;
    render_bitmap_context m_renderer;
    int32_t m_frameCount = 0;
    bool m_finished = false;
    int32_t m_dpi = 96;
    // The bitmap as the renderer addresses it.
    platform::bitmap_context m_target;
    // The view the frames show (the main frame's when Init ran).
    intrusive_ptr<view3d> m_view;
};

class CORVAPropertyExchange;
class CORVAMakeMovieOptions;

class CORVAMakeMovieSampler
{
public:
    CORVAMakeMovieSampler() = default;
    CORVAMakeMovieSampler(const CORVAMakeMovieSampler &) = default;
    CORVAMakeMovieSampler(CORVAMakeMovieSampler &&) = default;
    CORVAMakeMovieSampler &operator=(const CORVAMakeMovieSampler &) = default;
    virtual ~CORVAMakeMovieSampler() = default;

    virtual int SourceFrameCountPropertyStyle() const;                          // 0
    virtual int SourceFrameCount() const;                                       // 1
    virtual int SourceBaseTimePropertyStyle() const;                            // 2
    virtual systime SourceBaseTime();                                           // 3
    virtual int SourceTotalTimePropertyStyle() const;                           // 4
    virtual milliseconds SourceTotalTime();                                     // 5
    virtual int OutputTotalTimePropertyStyle() const;                           // 6
    virtual milliseconds OutputTotalTime();                                     // 7
    virtual pathname OutputInitialPath();                                       // 8
    virtual CStringW OutputInitialFilename();                                   // 9
    virtual int32_t OutputSize();                                               // 10
    virtual int32_t OutputBitRate();                                            // 11
    virtual int32_t OutputFileType();                                           // 12
    virtual int OutputSkipCount() const;                                        // 13
    virtual bool IsSkipCountEnabled() const;                                    // 14
    virtual bool HasOptionSettings() const;                                     // 15
    virtual void OnSetOptionProps(CORVAMakeMovieOptions &options);              // 16
    virtual bool OnOptionPropValidate(const CORVAPropertyExchange &px);         // 17
    virtual void OnBeginSetting();                                              // 18
    virtual bool OnEndSetting(ORVAMakeMovieSettings &settings);                 // 19
    virtual void OnBeginOutput(const ORVAMakeMovieSettings &settings);          // 20
    virtual void OnCompleteOutput();                                            // 21
    virtual void OnCancelOutput();                                              // 22
    virtual void OnFailedOutput();                                              // 23
    virtual void OnEndOutput();                                                 // 24
    virtual bool OnBeginFrame(ORVAMovieRenderContext &context);                 // 25
    virtual bool IsOutputFinished(const ORVAMovieRenderContext &context) const; // 26
    virtual bool OnRenderFrame(ORVAMovieRenderContext &context);                // 27
    virtual bool OnCustomRenderFrame(ORVAMovieRenderContext &context);          // 28
    virtual void OnEndFrame();                                                  // 29
    virtual pathname OutputImageFileName(ORVAMovieRenderContext &context);      // 30
};

// Lets a sampler add rows of its own to the settings dialog.
class CORVAMakeMovieOptions
{
public:
    CORVAMakeMovieOptions(CORVAPropertyItemImpl *item, std::vector<ORVA_PROPERTY_MAP_ENTRY> *entries) noexcept
        : m_item(item), m_entries(entries)
    {
    }
    void AddPropertyMapEntry(const CORVAPropertyValue &value, const wchar_t *name, uint32_t caption_id,
                             uint32_t flags, int64_t extra, const resource_mgr *resources);

private:
    CORVAPropertyItemImpl *m_item;
    std::vector<ORVA_PROPERTY_MAP_ENTRY> *m_entries;
};

class CMakeMoviePropertyItemImpl : public CORVAPropertyItemImpl
{
public:
    // Reads the sampler's initial values and puts them in range.
    CMakeMoviePropertyItemImpl(CORVAMakeMovieSampler &sampler, CORVAPropertyCtrl *grid);

    void OnPropBeforeEdit(CORVAPropertyExchange &px) override;
    void OnPropAfterEdit(CORVAPropertyExchange &px) override;
    bool OnPropValidate(CORVAPropertyExchange &px) override;
    void OnPropClicked(CORVAPropertyExchange &px) override;
    const wchar_t *TagName() const override { return L"MakeMovieProperty"; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override;

    // Builds the rows once the dialog opens.
    void BuildPropertyMap();
    // Joins the folder and a typed name, and splits the full path into the two rows again.
    void SetFullPath(const pathname &path);

    CORVAPropertyString m_fileName;
    CORVAPropertyDateTime m_outputTotalTime;
    CORVAPropertySelectableInt m_size;
    CORVAPropertySelectableInt m_bitRate;
    CORVAPropertyDateTime m_sourceBaseTime;
    CORVAPropertyDateTime m_sourceTotalTime;
    CORVAPropertyInt m_frameRate;
    CORVAPropertyPathname m_folder;
    CORVAPropertySelectableInt m_fileType;
    CORVAMakeMovieSampler *m_sampler;
    CORVAPropertyCtrl *m_grid;
    std::vector<ORVA_PROPERTY_MAP_ENTRY> m_entries;

private:
    ORVA_PROPERTY_MAP m_map{nullptr};
    void Redraw(const CORVAPropertyValue &value);
};

class CORVAMakeMovieDialog : public CORVADialog
{
public:
    static constexpr unsigned kTemplateId = 2015;
    static constexpr unsigned kGrid = 3035;

    CORVAMakeMovieDialog(CWnd *parent, CORVAMakeMovieSampler &sampler);
    ~CORVAMakeMovieDialog() override;

    void DoDataExchange(CDataExchange *dx) override;
    bool OnInitDialog() override;
    const LayoutInfo &GetLayoutInfo() const override;

    ORVAMakeMovieSettings m_settings;
    CORVAMakeMovieSampler *m_sampler;
    CORVAPropertyCtrl m_grid;
    intrusive_ptr<CMakeMoviePropertyItemImpl> m_item;
};

class CORVAMakeMovieProgressDialog : public CORVAProgressDialog_Base
{
public:
    static constexpr unsigned kTemplateId = 2016;
    CORVAMakeMovieProgressDialog() : CORVAProgressDialog_Base(3039, 3007, 3040) {}
    bool Create(CWnd *parent) { return Create(parent, nullptr, kAlignNone); }
    bool Create(CWnd *parent, CWnd *alignTo, Align align);
    using CORVAProgressDialog_Base::Create;
};

// Where an export finds the view it records, the window the busy overlay covers and the
// renderer it draws with: the application's main frame unless a test puts another in place.
class CORVAViewDisablerWnd;

class CORVAMovieHost
{
public:
    CORVAMovieHost();
    virtual ~CORVAMovieHost();
    CORVAMovieHost(const CORVAMovieHost &) = delete;
    CORVAMovieHost &operator=(const CORVAMovieHost &) = delete;
    virtual intrusive_ptr<view3d> MainView();
    virtual bool InitRenderer(render_bitmap_context &renderer, platform::bitmap_context *bitmap, int dpi,
                              const intrusive_ptr<view3d> &view);
    // The busy overlay (CORVAViewDisablerWnd) over the main frame's map view: made before the
    // dialog, faded in while writing, faded out and destroyed at the end. False when it cannot be
    // made (no main frame with a map view).
    virtual bool CreateViewDisabler();
    virtual void BlurInViewDisabler();
    virtual void DestroyViewDisabler();
    // The overlay while it exists.
    CORVAViewDisablerWnd *ViewDisabler() const noexcept { return m_disabler.get(); }

    static CORVAMovieHost &Current();
    // Puts a host in place (null: the main frame's); the previous one.
    static CORVAMovieHost *SetCurrent(CORVAMovieHost *host);

private:
    std::unique_ptr<CORVAViewDisablerWnd> m_disabler;
};
} // namespace ORVA

// The writers of a movie export: their common frame step, the MPEG-4/H.264 writer that encodes
// on the user-interface thread, the ASF/WMV2 writer whose encoder thread asks for each frame
// through the thread adapter, and the image-sequence writer with its settings dialog. One writer
// is made for one export, run once and deleted.
#pragma once

#include <orva/ui/make_movie.h>

#include <atomic>

namespace ORVA
{
class CMakeMovieImpl : public IORVAMovieImageSupplier
{
public:
    explicit CMakeMovieImpl(CORVAMakeMovieSampler &sampler) : m_sampler(&sampler) {}
    virtual ~CMakeMovieImpl() = default;

    // RenderFrame (outputTime), then the bitmap's first length bytes into destination.
    bool RenderImage(void *destination, int length, int outputTime) override;
    // OnBeginOutput, Output, then OnCancelOutput / OnCompleteOutput (1) or OnFailedOutput (2),
    // and OnEndOutput last.
    virtual int Run(ORVAMakeMovieSettings &settings);
    virtual bool Output(ORVAMakeMovieSettings &settings, bool &canceled) = 0;

    // One frame at the output time; false ends the output.
    bool RenderFrame(int outputTime);

    ORVAMovieRenderContext &Context() noexcept { return m_context; }
    CORVAMakeMovieProgressDialog &ProgressDialog() noexcept { return m_progress; }

protected:
    // Moves the bar when the shown progress grew.
    void ShowProgress(double &lastShown);
    // Pumps the waiting messages; false when the user cancelled or the application is ending.
    bool PumpMessages();
    bool OpenProgress(unsigned textId);
    void CloseProgress();

    CORVAMakeMovieSampler *m_sampler;
    ORVAMovieRenderContext m_context;
    bool m_stop = false;
    CORVAMakeMovieProgressDialog m_progress;
    // Frames handed out by RenderImage.
    int m_supplied = 0;
};

class CMFMakeMovieImpl : public CMakeMovieImpl
{
public:
    using CMakeMovieImpl::CMakeMovieImpl;
    bool Output(ORVAMakeMovieSettings &settings, bool &canceled) override;
};

class CDXShowMakeMovieImpl : public CMakeMovieImpl
{
public:
    using CMakeMovieImpl::CMakeMovieImpl;
    bool Output(ORVAMakeMovieSettings &settings, bool &canceled) override;
};

class COutputImageImpl : public CMakeMovieImpl
{
public:
    using CMakeMovieImpl::CMakeMovieImpl;
    bool Output(ORVAMakeMovieSettings &settings, bool &canceled) override;
};

class COutputImagePropertyItemImpl : public CORVAPropertyItemImpl
{
public:
    COutputImagePropertyItemImpl(CORVAMakeMovieSampler &sampler, CORVAPropertyCtrl *grid);

    void OnPropBeforeEdit(CORVAPropertyExchange &px) override;
    void OnPropAfterEdit(CORVAPropertyExchange &px) override;
    bool OnPropValidate(CORVAPropertyExchange &px) override;
    bool OnPropIsEnabled(CORVAPropertyExchange &px) override;
    const wchar_t *TagName() const override { return L"outputImage"; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override;
    void BuildPropertyMap();

    CORVAPropertyFolder m_folder;
    CORVAPropertyString m_fileName;
    CORVAPropertySelectableInt m_fileType;
    CORVAPropertySelectableInt m_size;
    CORVAPropertyInt m_skipCount;
    CORVAMakeMovieSampler *m_sampler;
    CORVAPropertyCtrl *m_grid;
    std::vector<ORVA_PROPERTY_MAP_ENTRY> m_entries;

private:
    ORVA_PROPERTY_MAP m_map{nullptr};
};

class COutputImageDialog : public CORVADialog
{
public:
    static constexpr unsigned kTemplateId = 2015;
    static constexpr unsigned kGrid = 3035;

    COutputImageDialog(CWnd *parent, CORVAMakeMovieSampler &sampler);
    ~COutputImageDialog() override;

    void DoDataExchange(CDataExchange *dx) override;
    bool OnInitDialog() override;
    const LayoutInfo &GetLayoutInfo() const override;

    intrusive_ptr<COutputImagePropertyItemImpl> m_item;
    pathname m_path;
    ORVAMakeMovieSettings m_settings;
    CORVAMakeMovieSampler *m_sampler;
    CORVAPropertyCtrl m_grid;
};
} // namespace ORVA

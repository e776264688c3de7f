// The movie settings dialog with its property item, the sampler's option rows and the movie
// progress dialog.
#include "movie_resources.h"

#include <orva/format.h>
#include <orva/frame.h>
#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/make_movie.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>

#include <platform/win32_codes.h>

#include <cwchar>
#include <cwctype>

namespace ORVA
{
namespace
{
const CORVALayoutMgr::LayoutData kMakeMovieLayout[] = {{CORVAMakeMovieDialog::kGrid, 15},
                                                       {platform::IDOK, 10},
                                                       {platform::IDCANCEL, 10},
                                                       {CORVALayoutMgr::kLayoutEnd, 0}};
const CORVALayoutMgr::LayoutInfo kMakeMovieLayoutInfo = {kMakeMovieLayout, &CORVADialog::m_layoutInfo};

constexpr uint32_t kMovieGroupFlags = 0xC6400000u;
constexpr uint32_t kMovieFolderFlags = 0x20000000u;
constexpr uint32_t kMovieFileNameFlags = 0x08000000u;
constexpr uint32_t kMovieDurationFormat = 6;
constexpr uint32_t kMovieSaveFlags = 0x0080080Cu;

CStringW movie_trimmed(const CStringW &text)
{
    CStringW out(text);
    out.Trim();
    return out;
}

// A folder as the dialog shows it: absolute, ending in one separator, with backslashes.
pathname movie_folder_form(const pathname &folder)
{
    if (folder.empty())
        return folder;
    pathname full = folder.get_full_pathname();
    if (full.empty())
        full = folder;
    full.append_sepchar_gracefully(L'/');
    full.slash_to_backsl();
    return full;
}

void movie_warn(uint32_t text_id, uint32_t argument_id)
{
    const CStringW argument = view_resource_mgr().getString(argument_id);
    const wchar_t *args[] = {argument.GetString()};
    const CStringW text = FormatString(view_resource_mgr().getString(text_id).GetString(), args, 1);
    ORVAMessageBox(text.GetString(), platform::MB_ICONEXCLAMATION);
}

// The suffix without its dot, compared without regard to case.
bool movie_suffix_matches(const pathname &path, const wchar_t *suffix)
{
    const pathname own = path.suffix();
    const wchar_t *a = own.c_str();
    const wchar_t *b = suffix;
    if (*a == L'.')
        ++a;
    if (*b == L'.')
        ++b;
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    return *a == *b;
}

bool movie_parse_rate(const wchar_t *text, int &rate)
{
    if (text == nullptr)
        return false;
    CStringW t(text);
    t.Trim();
    if (t.IsEmpty())
        return false;
    wchar_t *end = nullptr;
    const long value = std::wcstol(t.GetString(), &end, 10);
    if (end == nullptr || *end != 0)
        return false;
    rate = static_cast<int>(value);
    return value >= 1 && value <= 30;
}
} // namespace

// ---- option rows ----

void CORVAMakeMovieOptions::AddPropertyMapEntry(const CORVAPropertyValue &value, const wchar_t *name,
                                                uint32_t caption_id, uint32_t flags, int64_t extra,
                                                const resource_mgr *resources)
{
    CORVAPropertyItemImpl::_AddPropertyMapEntry(m_item, *m_entries, value, name, caption_id, flags, extra,
                                                resources);
}

// ---- the property item ----

CMakeMoviePropertyItemImpl::CMakeMoviePropertyItemImpl(CORVAMakeMovieSampler &sampler,
                                                       CORVAPropertyCtrl *grid)
    : m_sampler(&sampler), m_grid(grid)
{
    *m_fileName = sampler.OutputInitialFilename();
    int64_t total = sampler.OutputTotalTime();
    int32_t size = sampler.OutputSize();
    int32_t rate = sampler.OutputBitRate();
    const systime base = sampler.SourceBaseTime();
    const int64_t span = sampler.SourceTotalTime();
    int fps = sampler.SourceFrameCount();
    const pathname folder = sampler.OutputInitialPath();
    int32_t type = sampler.OutputFileType();

    *m_folder = movie_folder_form(folder);
    if (total < 1000)
        total = 10000;
    else if (total > 86399999)
        total = 86399000;
    if (fps < 2)
        fps = 1;
    else if (fps > 30)
        fps = 30;
    if (!CORVAMakeMovie::IsValidSize(size))
        size = CORVAMakeMovie::MovieSize720x480;
    if (!CORVAMakeMovie::IsValidBitRate(rate))
        rate = 2;
    if (!CORVAMakeMovie::IsValidMovieFileType(type))
        type = CORVAMakeMovie::FileTypeWMV;
    *m_outputTotalTime = systime(total);
    *m_size = size;
    *m_bitRate = rate;
    *m_sourceBaseTime = base;
    *m_sourceTotalTime = systime(span);
    *m_frameRate = fps;
    *m_fileType = type;
}

void CMakeMoviePropertyItemImpl::BuildPropertyMap()
{
    const resource_mgr *res = &view_resource_mgr();
    CORVAMakeMovieSampler &s = *m_sampler;
    m_entries.clear();
    auto add = [&](const CORVAPropertyValue &value, const wchar_t *name, uint32_t caption, uint32_t flags,
                   int64_t data)
    { _AddPropertyMapEntry(this, m_entries, value, name, caption, flags, data, res); };
    auto group = [&](uint32_t caption) {
        m_entries.push_back({0, nullptr, caption, kMovieGroupFlags, 0, res});
    };
    auto labels = [](const ORVAPropertyLabelTable &table) { return reinterpret_cast<int64_t>(&table); };

    group(movie_text::kLabelMovieGroupOutput);
    add(m_folder, L"folder", movie_text::kPropOutputFolder, kMovieFolderFlags, 0);
    add(m_fileName, L"fileName", movie_text::kPropOutputFileName, kMovieFileNameFlags, 0);
    add(m_fileType, L"fileType", movie_text::kPropOutputMovieFileType, 0,
        labels(CORVAMakeMovie::MovieFileTypeLabels()));
    add(m_outputTotalTime, L"outputTotalTime", movie_text::kPropMovieOutputTotalTime,
        static_cast<uint32_t>(s.OutputTotalTimePropertyStyle()) | kMovieDurationFormat, 0);
    add(m_size, L"size", movie_text::kPropMovieOutputSize, 0, labels(CORVAMakeMovie::MovieSizeLabels()));
    add(m_bitRate, L"bitRate", movie_text::kPropMovieOutputBitrate, 0,
        labels(CORVAMakeMovie::MovieBitrateLabels()));
    group(movie_text::kLabelMovieGroupInput);
    add(m_frameRate, L"frameRate", movie_text::kPropMovieSourceFrameCount,
        static_cast<uint32_t>(s.SourceFrameCountPropertyStyle()), 0);
    add(m_sourceBaseTime, L"sourceBaseTime", movie_text::kPropMovieSourceBaseTime,
        static_cast<uint32_t>(s.SourceBaseTimePropertyStyle()), 0);
    add(m_sourceTotalTime, L"sourceTotalTime", movie_text::kPropMovieSourceTotalTime,
        static_cast<uint32_t>(s.SourceTotalTimePropertyStyle()) | kMovieDurationFormat, 0);
    if (s.HasOptionSettings())
    {
        group(movie_text::kLabelMovieGroupOption);
        CORVAMakeMovieOptions options(this, &m_entries);
        s.OnSetOptionProps(options);
    }
    _FinishPropertyMapEntry(m_map, m_entries);
}

const ORVA_PROPERTY_MAP &CMakeMoviePropertyItemImpl::GetPropertyMap() const
{
    return m_map;
}

void CMakeMoviePropertyItemImpl::Redraw(const CORVAPropertyValue &value)
{
    if (m_grid != nullptr && m_grid->m_hWnd != nullptr)
        m_grid->refresh_item(this, &value);
}

void CMakeMoviePropertyItemImpl::SetFullPath(const pathname &path)
{
    pathname full = path.get_full_pathname();
    if (full.empty())
        full = path;
    full.slash_to_backsl();
    pathname folder, name;
    full.split(folder, name);
    *m_folder = movie_folder_form(folder);
    *m_fileName = name.c_str();
    Redraw(m_folder);
    Redraw(m_fileName);
    // A name ending in the suffix of a type on offer chooses that type, as choosing a type
    // changes the name's suffix.
    for (const int32_t type : {CORVAMakeMovie::FileTypeWMV, CORVAMakeMovie::FileTypeMPEG4})
        if (type != *m_fileType && CORVAMakeMovie::IsValidMovieFileType(type) &&
            movie_suffix_matches(name, CORVAMakeMovie::FileTypeSuffix(type)))
        {
            *m_fileType = type;
            Redraw(m_fileType);
        }
}

void CMakeMoviePropertyItemImpl::OnPropBeforeEdit(CORVAPropertyExchange &px)
{
    if (px(m_outputTotalTime))
        CORVAPropertyDateTime::SetMaxHours(px, 23);
    else if (px(m_frameRate))
    {
        if (CORVAPropertyEditCtrl *edit = PX_GetEdit(px))
            edit->LimitText(2);
    }
}

void CMakeMoviePropertyItemImpl::OnPropAfterEdit(CORVAPropertyExchange &px)
{
    if (px(m_fileName))
    {
        const CStringW typed = movie_trimmed(*m_fileName);
        if (!typed.IsEmpty())
            SetFullPath(pathname(typed).combine(*m_folder));
    }
    else if (px(m_fileType))
    {
        if (!m_fileName->IsEmpty())
        {
            pathname name(*m_fileName);
            name.append_suffix(CORVAMakeMovie::FileTypeSuffix(*m_fileType), true);
            if (CStringW(name.c_str()) != *m_fileName)
            {
                *m_fileName = name.c_str();
                Redraw(m_fileName);
            }
        }
    }
}

bool CMakeMoviePropertyItemImpl::OnPropValidate(CORVAPropertyExchange &px)
{
    if (m_sampler->HasOptionSettings() && !m_sampler->OnOptionPropValidate(px))
        return false;
    if (px(m_fileName))
    {
        CORVAPropertyString proposed;
        return !PX_GetValue(px, proposed) || !movie_trimmed(*proposed).IsEmpty();
    }
    if (px(m_frameRate))
    {
        const auto *edit = dynamic_cast<const CORVAPropertyExchangeEdit *>(&px);
        int rate = 0;
        return edit == nullptr || edit->m_text == nullptr || movie_parse_rate(edit->m_text, rate);
    }
    if (px(m_outputTotalTime))
    {
        CORVAPropertyDateTime proposed;
        return !PX_GetValue(px, proposed) || int64_t{*proposed} > 0;
    }
    return true;
}

void CMakeMoviePropertyItemImpl::OnPropClicked(CORVAPropertyExchange &px)
{
    if (!px(m_fileName))
        return;
    pathname current(*m_fileName);
    current = current.combine(*m_folder);
    // The rows keep backslashes; the desktop's chooser takes the path in its own form.
    current.backsl_to_slash();
    const wchar_t *suffix = CORVAMakeMovie::FileTypeSuffix(*m_fileType);
    const CStringW filter = view_resource_mgr().getString(movie_text::kFilterMovie);
    CORVAFileDialog chooser(0, *suffix == L'.' ? suffix + 1 : suffix, current.c_str(), filter.GetString(),
                            kMovieSaveFlags, m_grid);
    if (chooser.DoModal() == platform::IDOK)
        SetFullPath(chooser.GetPathName());
}

// ---- the dialog ----

CORVAMakeMovieDialog::CORVAMakeMovieDialog(CWnd *parent, CORVAMakeMovieSampler &sampler)
    : CORVADialog(kTemplateId, parent, true), m_sampler(&sampler)
{
}

CORVAMakeMovieDialog::~CORVAMakeMovieDialog()
{
    if (m_grid.m_hWnd != nullptr)
        m_grid.SetProperty(nullptr);
    m_item = nullptr;
}

const CORVADialog::LayoutInfo &CORVAMakeMovieDialog::GetLayoutInfo() const
{
    return kMakeMovieLayoutInfo;
}

bool CORVAMakeMovieDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    m_sampler->OnBeginSetting();
    m_item = intrusive_ptr<CMakeMoviePropertyItemImpl>(new CMakeMoviePropertyItemImpl(*m_sampler, &m_grid));
    m_item->BuildPropertyMap();
    m_grid.SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(m_item.get()));
    return false;
}

void CORVAMakeMovieDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(kGrid), m_grid);
    if (!dx->m_bSaveAndValidate || !m_item)
        return;
    CMakeMoviePropertyItemImpl &item = *m_item;
    const CStringW name = movie_trimmed(*item.m_fileName);
    if (name.IsEmpty())
    {
        movie_warn(movie_text::kFileNotSpecified, movie_text::kPropFileName);
        dx->Fail();
    }
    pathname path(*item.m_folder);
    path.append_component(name.GetString(), L'\\');
    path.slash_to_backsl();
    m_settings.m_fileType = *item.m_fileType;
    const wchar_t *suffix = CORVAMakeMovie::FileTypeSuffix(m_settings.m_fileType);
    // Another suffix stays: the type's own is added after it.
    if (!movie_suffix_matches(path, suffix))
        path.append_suffix(suffix, false);
    m_settings.m_path = path;
    if (!m_settings.m_path.query_write_file(true, nullptr))
        dx->Fail();
    if (int64_t{*item.m_outputTotalTime} < 1)
        dx->Fail();
    m_settings.m_outputTotalTime = int64_t{*item.m_outputTotalTime};
    m_settings.m_size = *item.m_size;
    m_settings.m_bitRate = *item.m_bitRate;
    m_settings.m_sourceBaseTime = *item.m_sourceBaseTime;
    m_settings.m_sourceTotalTime = int64_t{*item.m_sourceTotalTime};
    m_settings.m_frameRate = *item.m_frameRate;
    m_settings.m_skipCount = 1;
    if (!m_sampler->OnEndSetting(m_settings))
        dx->Fail();
    m_settings.m_frameRate = std::clamp(m_settings.m_frameRate, 1, 30);
    m_settings.m_frameInterval = 1000 / m_settings.m_frameRate;
}

// ---- the progress dialog ----

bool CORVAMakeMovieProgressDialog::Create(CWnd *parent, CWnd *alignTo, Align align)
{
    return CreateWithViewResources(kTemplateId, parent, alignTo, align);
}
} // namespace ORVA

// The settings dialog of the image-sequence export and its property item.
#include "movie_resources.h"

#include <orva/format.h>
#include <orva/frame.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/movie_writers.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>

#include <platform/win32_codes.h>

#include <algorithm>
#include <cwchar>

namespace ORVA
{
namespace
{
// The kLayoutEnd entry closes the table, so an entry for a new control has to go in front of it.
const CORVALayoutMgr::LayoutData kOutputImageLayout[] = {{COutputImageDialog::kGrid, 15},
                                                         {platform::IDOK, 10},
                                                         {platform::IDCANCEL, 10},
                                                         {CORVALayoutMgr::kLayoutEnd, 0}};
// Chains this dialog's table to the base dialog's layout info, so the base's entries stay
// reachable through the one object GetLayoutInfo returns.
const CORVALayoutMgr::LayoutInfo kOutputImageLayoutInfo = {kOutputImageLayout, &CORVADialog::m_layoutInfo};

constexpr uint32_t kImageFolderFlags = 0x8000000u;

// Trims a copy and leaves the caller's text as it was. Validation, the tidying after an edit and
// the final save share it, so they agree on what counts as blank.
CStringW image_trimmed(const CStringW &text)
{
    CStringW out(text);
    out.Trim();
    return out;
}

// Absolute, ending in one "\".
pathname image_folder_form(const pathname &folder)
{
    // An empty folder stays empty, because DoDataExchange recognises a missing folder by its empty
    // text.
    if (folder.empty())
        return folder;
    // If no full path comes back, the folder is kept as given instead of being lost.
    pathname full = folder.get_full_pathname();
    if (full.empty())
        full = folder;
    // Stripping before appending leaves one separator whether the text had none or several:
    // "C:/out" and "C:/out/" both become "C:\out\".
    full.remove_trail_sepchars();
    full.append_sepchar(L'\\');
    full.slash_to_backsl();
    return full;
}

void image_warn(uint32_t text_id, uint32_t argument_id)
{
    // args holds a raw pointer into argument, so argument has to stay alive until FormatString has
    // returned.
    const CStringW argument = view_resource_mgr().getString(argument_id);
    const wchar_t *args[] = {argument.GetString()};
    const CStringW text = FormatString(view_resource_mgr().getString(text_id).GetString(), args, 1);
    ORVAMessageBox(text.GetString(), platform::MB_ICONEXCLAMATION);
}
} // namespace

COutputImagePropertyItemImpl::COutputImagePropertyItemImpl(CORVAMakeMovieSampler &sampler, CORVAPropertyCtrl *grid)
    : m_sampler(&sampler), m_grid(grid)
{
    *m_folder = image_folder_form(sampler.OutputInitialPath());
    *m_fileName = sampler.OutputInitialFilename();
    // A type or size the movie code does not accept is replaced here, so the label rows start on a
    // valid choice.
    const int32_t type = sampler.OutputFileType();
    *m_fileType = CORVAMakeMovie::IsValidImageFileType(type) ? type : CORVAMakeMovie::FileTypeJPEG;
    // The skip count is forced into 1 to 99999: a stored 0 becomes 1 and 100000 becomes 99999, the
    // largest number that fits the five characters OnPropBeforeEdit allows.
    const int32_t size = sampler.OutputSize();
    *m_size = CORVAMakeMovie::IsValidSize(size) ? size : CORVAMakeMovie::MovieSize720x480;
    *m_skipCount = std::clamp(sampler.OutputSkipCount(), 1, 99999);
}

// Collects the rows in m_entries, in the order they are added, and turns them into m_map at the
// end. GetPropertyMap has nothing built to return until this has run, so OnInitDialog calls it
// before giving the item to the grid.
void COutputImagePropertyItemImpl::BuildPropertyMap()
{
    const resource_mgr *res = &view_resource_mgr();
    m_entries.clear();
    auto add = [&](const CORVAPropertyValue &value, const wchar_t *name, uint32_t caption, uint32_t flags, int64_t data)
    { _AddPropertyMapEntry(this, m_entries, value, name, caption, flags, data, res); };
    // The entry carries the table's address as an integer, not a copy, so the table has to outlive
    // the map.
    auto labels = [](const ORVAPropertyLabelTable &table) { return reinterpret_cast<int64_t>(&table); };
    _AddGroupMapEntry(this, m_entries, movie_text::kLabelMovieGroupOutput, res);
    add(m_folder, L"folder", movie_text::kPropOutputFolder, kImageFolderFlags, 0);
    add(m_fileName, L"fileName", movie_text::kPropOutputFileName, 0, 0);
    add(m_fileType, L"fileType", movie_text::kPropOutputImageFileType, 0, labels(CORVAMakeMovie::ImageFileTypeLabels()));
    add(m_size, L"size", movie_text::kPropOutputSize, 0, labels(CORVAMakeMovie::MovieSizeLabels()));
    add(m_skipCount, L"skipCount", movie_text::kPropOutputSkipCount, 0, 0);
    // The sampler appends its own rows to the same m_entries, which is why this happens before the
    // map is finished.
    if (m_sampler->HasOptionSettings())
    {
        _AddGroupMapEntry(this, m_entries, movie_text::kLabelMovieGroupOption, res);
        CORVAMakeMovieOptions options(this, &m_entries);
        m_sampler->OnSetOptionProps(options);
    }
    _FinishPropertyMapEntry(m_map, m_entries);
}

const ORVA_PROPERTY_MAP &COutputImagePropertyItemImpl::GetPropertyMap() const
{
    return m_map;
}

void COutputImagePropertyItemImpl::OnPropBeforeEdit(CORVAPropertyExchange &px)
{
    if (px(m_skipCount))
        if (CORVAPropertyEditCtrl *edit = PX_GetEdit(px))
            edit->LimitText(5);
}

bool COutputImagePropertyItemImpl::OnPropIsEnabled(CORVAPropertyExchange &px)
{
    if (px(m_skipCount))
        return m_sampler->IsSkipCountEnabled();
    return true;
}

// Brings folder and name into one standard form after either was edited. Both rows may change,
// whichever of them the user typed in.
void COutputImagePropertyItemImpl::OnPropAfterEdit(CORVAPropertyExchange &px)
{
    if (!px(m_folder) && !px(m_fileName))
        return;
    // The old texts are kept so that the end of the method can tell which rows need redrawing.
    const CStringW oldFolder = m_folder->c_str();
    const CStringW oldName = *m_fileName;
    pathname folder(image_trimmed(CStringW(m_folder->c_str())));
    const CStringW name = image_trimmed(*m_fileName);
    CStringW newName = name;
    // With folder "C:\out\" and name "day1\img.jpg", the full path is "C:\out\day1\img.jpg", which
    // splits into folder "C:\out\day1\" and name "img.jpg". A blank name skips this, as there
    // would be nothing to split off.
    if (!name.IsEmpty())
    {
        // A relative folder typed in front of the name moves into the folder row.
        pathname full = pathname(name).combine(folder).get_full_pathname();
        full.slash_to_backsl();
        pathname part, last;
        full.split(part, last);
        folder = part;
        newName = last.c_str();
    }
    folder = image_folder_form(folder);
    *m_folder = folder;
    *m_fileName = newName;
    // The values are already stored at this point; without a grid window there is just nothing to
    // redraw.
    if (m_grid != nullptr && m_grid->m_hWnd != nullptr)
    {
        if (oldFolder != CStringW(m_folder->c_str()))
            m_grid->refresh_item(this, &m_folder);
        if (oldName != *m_fileName)
            m_grid->refresh_item(this, &m_fileName);
    }
}

// The sampler's option rows are asked first and can refuse the exchange before the dialog's own
// rows are looked at.
bool COutputImagePropertyItemImpl::OnPropValidate(CORVAPropertyExchange &px)
{
    if (m_sampler->HasOptionSettings() && !m_sampler->OnOptionPropValidate(px))
        return false;
    // Only an edit exchange that carries text proposes a new value. Without one, the rows below
    // have nothing to judge and pass.
    const auto *edit = dynamic_cast<const CORVAPropertyExchangeEdit *>(&px);
    const bool proposal = edit != nullptr && edit->m_text != nullptr;
    if (px(m_folder) || px(m_fileName))
        return !proposal || !image_trimmed(CStringW(edit->m_text)).IsEmpty();
    if (px(m_skipCount))
    {
        if (!proposal)
            return true;
        // The whole trimmed text has to be a positive number: "12" passes, while "12a", "0" and
        // "-3" fail. end points into t, so t must stay alive until the test is done.
        CStringW t = image_trimmed(CStringW(edit->m_text));
        wchar_t *end = nullptr;
        const long value = std::wcstol(t.GetString(), &end, 10);
        return !t.IsEmpty() && end != nullptr && *end == 0 && value > 0;
    }
    return true;
}

COutputImageDialog::COutputImageDialog(CWnd *parent, CORVAMakeMovieSampler &sampler)
    : CORVADialog(kTemplateId, parent, true), m_sampler(&sampler)
{
}

// The item holds a raw pointer to m_grid, so the grid lets go of it before the dialog drops its
// own reference.
COutputImageDialog::~COutputImageDialog()
{
    if (m_grid.m_hWnd != nullptr)
        m_grid.SetProperty(nullptr);
    m_item = nullptr;
}

const CORVADialog::LayoutInfo &COutputImageDialog::GetLayoutInfo() const
{
    return kOutputImageLayoutInfo;
}

bool COutputImageDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    SetWindowText(view_resource_mgr().getString(movie_text::kCaptionOutputImage).GetString());
    // The sampler is told first, because the item's constructor reads its starting values from the
    // sampler.
    m_sampler->OnBeginSetting();
    m_item = intrusive_ptr<COutputImagePropertyItemImpl>(new COutputImagePropertyItemImpl(*m_sampler, &m_grid));
    m_item->BuildPropertyMap();
    m_grid.SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(m_item.get()));
    return false;
}

void COutputImageDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(kGrid), m_grid);
    // The exchange can run before OnInitDialog has created m_item; then only the grid control is
    // attached.
    if (!dx->m_bSaveAndValidate || !m_item)
        return;
    COutputImagePropertyItemImpl &item = *m_item;
    const CStringW folder = image_trimmed(CStringW(item.m_folder->c_str()));
    const CStringW name = image_trimmed(*item.m_fileName);
    if (folder.IsEmpty())
    {
        image_warn(movie_text::kFolderNotSpecified, movie_text::kPropOutputFolder);
        // In MFC, Fail throws, which is why no return follows it and the settings below are filled
        // only with a folder and a name present.
        dx->Fail();
    }
    if (name.IsEmpty())
    {
        image_warn(movie_text::kItemNotSpecified, movie_text::kPropOutputFileName);
        dx->Fail();
    }
    // Name "img.jpg" and folder "C:\out\" give "C:\out\img.jpg".
    m_path = pathname(name).combine(pathname(folder));
    m_path.slash_to_backsl();
    m_settings.m_path = m_path;
    m_settings.m_size = *item.m_size;
    m_settings.m_fileType = *item.m_fileType;
    m_settings.m_skipCount = *item.m_skipCount;
    // From here to the frame rate the values are fixed; no row of this dialog edits them.
    m_settings.m_bitRate = 2;
    m_settings.m_sourceBaseTime = systime(int64_t{1});
    m_settings.m_sourceTotalTime = 1;
    m_settings.m_frameInterval = 1000;
    m_settings.m_frameRate = 1;
    // The sampler has the last word: if it refuses the settings, the exchange fails like a missing
    // name does.
    if (!m_sampler->OnEndSetting(m_settings))
        dx->Fail();
}
} // namespace ORVA

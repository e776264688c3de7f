// The icon chooser of the KML marks and the scan of the icon folder behind it.
#include "std_kml_dialogs.h"

#include "std_module.h"

#include <orva/find_file.h>
#include <orva/ui/app.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/cursors.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <iterator>

using namespace ORVA;

namespace
{
// The standard KML icons in their fixed order; an icon's sort key is its position.
const wchar_t *const kStdStandardIcons[] = {
    L"pushpin/ylw-pushpin.png", L"pushpin/blue-pushpin.png", L"pushpin/grn-pushpin.png",
    L"pushpin/ltblu-pushpin.png", L"pushpin/pink-pushpin.png", L"pushpin/purple-pushpin.png",
    L"pushpin/red-pushpin.png", L"pushpin/wht-pushpin.png", L"paddle/A.png", L"paddle/B.png", L"paddle/C.png",
    L"paddle/D.png", L"paddle/E.png", L"paddle/F.png", L"paddle/G.png", L"paddle/H.png", L"paddle/I.png",
    L"paddle/J.png", L"paddle/K.png", L"paddle/L.png", L"paddle/M.png", L"paddle/N.png", L"paddle/O.png",
    L"paddle/P.png", L"paddle/Q.png", L"paddle/R.png", L"paddle/S.png", L"paddle/T.png", L"paddle/U.png",
    L"paddle/V.png", L"paddle/W.png", L"paddle/X.png", L"paddle/Y.png", L"paddle/Z.png", L"paddle/1.png",
    L"paddle/2.png", L"paddle/3.png", L"paddle/4.png", L"paddle/5.png", L"paddle/6.png", L"paddle/7.png",
    L"paddle/8.png", L"paddle/9.png", L"paddle/10.png", L"paddle/blu-blank.png", L"paddle/blu-diamond.png",
    L"paddle/blu-circle.png", L"paddle/blu-square.png", L"paddle/blu-stars.png", L"paddle/grn-blank.png",
    L"paddle/grn-diamond.png", L"paddle/grn-circle.png", L"paddle/grn-square.png", L"paddle/grn-stars.png",
    L"paddle/ltblu-blank.png", L"paddle/ltblu-diamond.png", L"paddle/ltblu-circle.png", L"paddle/ltblu-square.png",
    L"paddle/ltblu-stars.png", L"paddle/pink-blank.png", L"paddle/pink-diamond.png", L"paddle/pink-circle.png",
    L"paddle/pink-square.png", L"paddle/pink-stars.png", L"paddle/ylw-blank.png", L"paddle/ylw-diamond.png",
    L"paddle/ylw-circle.png", L"paddle/ylw-square.png", L"paddle/ylw-stars.png", L"paddle/wht-blank.png",
    L"paddle/wht-diamond.png", L"paddle/wht-circle.png", L"paddle/wht-square.png", L"paddle/wht-stars.png",
    L"paddle/red-diamond.png", L"paddle/red-circle.png", L"paddle/red-square.png", L"paddle/red-stars.png",
    L"paddle/purple-diamond.png", L"paddle/purple-circle.png", L"paddle/purple-square.png",
    L"paddle/purple-stars.png", L"paddle/go.png", L"paddle/pause.png", L"paddle/stop.png",
    L"shapes/arrow-reverse.png", L"shapes/arrow.png", L"shapes/donut.png", L"shapes/forbidden.png",
    L"shapes/info-i.png", L"shapes/polygon.png", L"shapes/open-diamond.png", L"shapes/square.png",
    L"shapes/star.png", L"shapes/target.png", L"shapes/triangle.png", L"shapes/cross-hairs.png",
    L"shapes/placemark_square.png", L"shapes/placemark_circle.png", L"shapes/shaded_dot.png", L"shapes/dining.png",
    L"shapes/coffee.png", L"shapes/bars.png", L"shapes/snack_bar.png", L"shapes/man.png", L"shapes/woman.png",
    L"shapes/wheel_chair_accessible.png", L"shapes/parking_lot.png", L"shapes/cabs.png", L"shapes/bus.png",
    L"shapes/truck.png", L"shapes/rail.png", L"shapes/airports.png", L"shapes/ferry.png", L"shapes/heliport.png",
    L"shapes/subway.png", L"shapes/tram.png", L"shapes/info.png", L"shapes/info_circle.png", L"shapes/flag.png",
    L"shapes/rainy.png", L"shapes/water.png", L"shapes/snowflake_simple.png", L"shapes/marina.png",
    L"shapes/fishing.png", L"shapes/sailing.png", L"shapes/swimming.png", L"shapes/ski.png", L"shapes/parks.png",
    L"shapes/campfire.png", L"shapes/picnic.png", L"shapes/campground.png", L"shapes/ranger_station.png",
    L"shapes/toilets.png", L"shapes/poi.png", L"shapes/hiker.png", L"shapes/cycling.png", L"shapes/motorcycling.png",
    L"shapes/horsebackriding.png", L"shapes/play.png", L"shapes/golf.png", L"shapes/trail.png",
    L"shapes/shopping.png", L"shapes/movies.png", L"shapes/convenience.png", L"shapes/grocery.png",
    L"shapes/arts.png", L"shapes/homegardenbusiness.png", L"shapes/electronics.png", L"shapes/mechanic.png",
    L"shapes/gas_stations.png", L"shapes/realestate.png", L"shapes/salon.png", L"shapes/dollar.png",
    L"shapes/euro.png", L"shapes/yen.png", L"shapes/firedept.png", L"shapes/hospitals.png", L"shapes/lodging.png",
    L"shapes/phone.png", L"shapes/caution.png", L"shapes/earthquake.png", L"shapes/falling_rocks.png",
    L"shapes/post_office.png", L"shapes/police.png", L"shapes/sunny.png", L"shapes/partly_cloudy.png",
    L"shapes/volcano.png", L"shapes/camera.png", L"shapes/webcam.png", L"shapes/church.png", L"shapes/mountains.png",
    L"shapes/pharmacy_rx.png", L"shapes/schools.png", L"shapes/thunderstorm.png", L"shapes/track.png",
};
static_assert(std::size(kStdStandardIcons) == 176);

constexpr unsigned kIconSelectionChanged = platform::WM_APP + 1;
constexpr int kIconScanLimit = 10000;
constexpr int kIconScanDepth = 8;
constexpr int kIconSize = 32;
const wchar_t *const kIconPatterns[] = {L"*.png", L"*.jpg", L"*.jpeg", L"*.gif", L"*.tif", L"*.tiff", L"*.ico"};

bool std_icon_starts_with_nocase(const CStringW &text, const CStringW &prefix)
{
    return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

bool std_icon_is_image_name(const wchar_t *name)
{
    // The first pattern that matches decides; a name is taken once however many would match.
    for (const wchar_t *pattern : kIconPatterns)
        if (pathname::match(pattern, name))
            return true;
    return false;
}

int std_icon_standard_key(const CStringW &rest)
{
    for (size_t i = 0; i < std::size(kStdStandardIcons); ++i)
        if (rest.CompareNoCase(kStdStandardIcons[i]) == 0)
            return static_cast<int>(i);
    return INT_MAX;
}

struct std_icon_scan
{
    pathname root;
    CStringW host;
    const std::function<int(const image_buffer &)> &add_image;
    std::vector<KmlIconEntry> &entries;
    int count = 0;

    // False once the entry limit is passed.
    bool scan(const pathname &folder, int depth)
    {
        find_dir entry;
        for (bool more = entry.find_first(folder.c_str(), L"*"); more; more = entry.find_next())
        {
            if (++count > kIconScanLimit)
                return false;
            if (entry.is_dots() || entry.is_link())
                continue;
            const pathname path = entry.get_pathname();
            if (entry.is_directory())
            {
                if (depth < kIconScanDepth && !scan(path, depth + 1))
                    return false;
                continue;
            }
            if (!std_icon_is_image_name(entry.get_filename()) || path.length() <= root.length())
                continue;
            take(path);
        }
        return true;
    }

    void take(const pathname &path)
    {
        image_buffer image;
        if (!image.load(path, size2i{kIconSize, kIconSize}, 0))
            return;
        const BITMAPINFOHEADER *header = image.bi();
        if (header->biWidth != kIconSize || std::abs(header->biHeight) != kIconSize)
            image = image.resize_image(kIconSize, kIconSize);
        const int index = add_image(image);
        if (index < 0)
            return;
        pathname relative = path.substr(root.length());
        relative.backsl_to_slash();
        KmlIconEntry made;
        made.image = index;
        made.key = INT_MAX;
        const CStringW text(relative.c_str());
        if (!std_icon_starts_with_nocase(text, L"http/"))
            made.href = text;
        else
        {
            const CStringW rest = text.Mid(5);
            made.href = L"http://" + rest;
            const CStringW standard = host + L"/mapfiles/kml/";
            if (!host.IsEmpty() && std_icon_starts_with_nocase(rest, standard))
                made.key = std_icon_standard_key(rest.Mid(standard.GetLength()));
        }
        entries.push_back(made);
    }
};

// A 32-bit top-down copy of a 24- or 32-bit picture, for the image list.
bool std_icon_bitmap(const image_buffer &image, platform::ui::CBitmap &bitmap)
{
    const BITMAPINFOHEADER *header = image.bi();
    const int bits = header->biBitCount;
    if (bits != 24 && bits != 32)
        return false;
    const int width = header->biWidth;
    const int height = std::abs(header->biHeight);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    const unsigned char *source = image.pixels();
    const uint32_t stride = image.scanline_bytes();
    for (int y = 0; y < height; ++y)
    {
        const unsigned char *row = source + static_cast<size_t>(header->biHeight > 0 ? height - 1 - y : y) * stride;
        for (int x = 0; x < width; ++x)
        {
            const unsigned char *p = row + x * (bits / 8);
            const uint32_t alpha = bits == 32 ? p[3] : 255u;
            pixels[static_cast<size_t>(y) * width + x] = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | alpha << 24;
        }
    }
    return bitmap.CreateBitmap(width, height, 1, 32, pixels.data());
}
} // namespace

void std_scan_icon_folder(const pathname &folder, const CStringW &standard_host,
                          const std::function<int(const image_buffer &)> &add_image,
                          std::vector<KmlIconEntry> &entries)
{
    if (folder.empty())
        return;
    pathname root = folder;
    root.backsl_to_slash();
    root.append_sepchar(L'/');
    std_icon_scan scan{root, standard_host, add_image, entries};
    scan.scan(root, 0);
}

void std_sort_icon_entries(std::vector<KmlIconEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const KmlIconEntry &a, const KmlIconEntry &b)
                     {
                         if (a.key != b.key)
                             return a.key < b.key;
                         return a.href.CompareNoCase(b.href) < 0;
                     });
}

CStringW std_standard_icon_host()
{
    CORVAApp *app = ORVAGetApp();
    return app != nullptr ? app->DefaultConfig().getString(L"settings", L"std.standardIconHost", L"") : CStringW();
}

CKmlIconDialog::CKmlIconDialog(const intrusive_ptr<KML::Kml> &document, const pathname &icon_folder,
                               const CStringW &current)
    : CORVADialog(kTemplate, nullptr), result(current), standard_host(std_standard_icon_host()),
      m_document(document), m_icon_folder(icon_folder)
{
}

CKmlIconDialog::~CKmlIconDialog() = default;

intptr_t CKmlIconDialog::DoModal()
{
    const scoped_resource_module resources(std_module_handle());
    return CORVADialog::DoModal(&std_resource_mgr());
}

int CKmlIconDialog::add_image(const image_buffer &image)
{
    platform::ui::CBitmap bitmap;
    if (!m_images || !std_icon_bitmap(image, bitmap))
        return -1;
    return m_images.Add(&bitmap, static_cast<platform::ui::CBitmap *>(nullptr));
}

bool CKmlIconDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    if (GetDlgItem(kList) != nullptr)
        m_list.SubclassDlgItem(kList, this);
    m_images.Create(kIconSize, kIconSize, platform::ui::ILC_COLOR32 | platform::ui::ILC_MASK, 0, 16);
    m_entries.clear();
    if (m_document != nullptr)
    {
        const image_buffer standard = m_document->load_image(CStringW());
        if (!standard.empty())
        {
            image_buffer icon = standard.resize_image(kIconSize, kIconSize);
            const int index = add_image(icon);
            if (index >= 0)
                m_entries.push_back({CStringW(), index, -1});
        }
    }
    if (!m_icon_folder.empty())
    {
        const platform::ui::wait_cursor wait;
        std_scan_icon_folder(m_icon_folder, standard_host, [this](const image_buffer &image) { return add_image(image); },
                             m_entries);
    }
    std_sort_icon_entries(m_entries);
    if (m_list.m_hWnd != nullptr)
    {
        m_list.SetImageList(&m_images, platform::LVSIL_NORMAL);
        int selected = -1;
        for (size_t i = 0; i < m_entries.size(); ++i)
        {
            const KmlIconEntry &entry = m_entries[i];
            CStringW text = L"(default)";
            if (!entry.href.IsEmpty())
            {
                const int slash = entry.href.ReverseFind(L'/');
                text = slash >= 0 ? entry.href.Mid(slash + 1) : entry.href;
            }
            LVITEMW item;
            item.mask = platform::LVIF_TEXT | platform::LVIF_IMAGE | platform::LVIF_PARAM;
            item.iItem = static_cast<int>(i);
            item.pszText = const_cast<wchar_t *>(text.GetString());
            item.iImage = entry.image;
            item.lParam = static_cast<LPARAM>(i);
            m_list.InsertItem(&item);
            if (selected < 0 && entry.href == result)
                selected = static_cast<int>(i);
        }
        if (selected >= 0)
        {
            m_list.SetItemState(selected, platform::LVIS_SELECTED | platform::LVIS_FOCUSED,
                                platform::LVIS_SELECTED | platform::LVIS_FOCUSED);
            m_list.SendMessage(platform::LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected), 0);
        }
    }
    if (CWnd *ok = GetDlgItem(platform::IDOK))
        ok->EnableWindow(m_list.m_hWnd != nullptr && m_list.GetSelectedCount() > 0);
    return true;
}

bool CKmlIconDialog::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result_out)
{
    const auto *header = reinterpret_cast<const platform::ui::NMHDR *>(lparam);
    if (header != nullptr && header->idFrom == kList)
    {
        if (header->code == platform::LVN_ITEMCHANGED)
        {
            if (!m_selection_pending)
            {
                m_selection_pending = true;
                PostMessage(kIconSelectionChanged, 0, 0);
            }
            return true;
        }
        if (header->code == platform::NM_DBLCLK)
        {
            PostMessage(platform::WM_COMMAND, platform::IDOK, 0);
            return true;
        }
    }
    return CORVADialog::OnNotify(wparam, lparam, result_out);
}

LRESULT CKmlIconDialog::WindowProc(unsigned message, WPARAM wparam, LPARAM lparam)
{
    if (message == kIconSelectionChanged)
    {
        m_selection_pending = false;
        if (CWnd *ok = GetDlgItem(platform::IDOK))
            ok->EnableWindow(m_list.m_hWnd != nullptr && m_list.GetSelectedCount() > 0);
        return 0;
    }
    return CORVADialog::WindowProc(message, wparam, lparam);
}

void CKmlIconDialog::OnOK()
{
    const int selected = m_list.m_hWnd != nullptr ? m_list.GetNextItem(-1, platform::LVNI_SELECTED) : -1;
    if (selected < 0)
        return;
    const auto index = static_cast<size_t>(m_list.GetItemData(selected));
    if (index < m_entries.size())
        result = m_entries[index].href;
    CORVADialog::OnOK();
}

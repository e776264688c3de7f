// Opening a feature's balloon: the request from a click or the object tree, the page written
// around the balloon text into the document's private temporary folder, and the document's one
// balloon object.
#include <orva/ui/kml/kml_balloon.h>
#include <orva/ui/kml/kml_document.h>

#include "kml_paths.h"

#include <orva/encoding.h>
#include <orva/frame.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/wnd.h>
#include <orva/xbuffer.h>

#include <platform/codepage.h>
#include <platform/win32_codes.h>

namespace ORVA::KML
{
namespace
{
// Text 144 "createTempFileFailedNoArgs".
constexpr uint32_t kCreateTempFileFailed = 144;

std::unique_ptr<CBalloonDialog> make_core_balloon()
{
    return std::make_unique<CBalloonDialog>();
}

Kml::balloon_factory g_balloon_factory = make_core_balloon;

uint32_t to_colorref(const kml_color &color)
{
    return uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16;
}

bool write_page(const pathname &path, const CStringA &head, const CStringW &text)
{
    const CStringA body = UnicodeToUTF8(text.GetString(), text.GetLength());
    xbuffer bytes;
    static const char bom[] = "\xEF\xBB\xBF";
    bytes.append(bom, 3);
    bytes.append(head.GetString(), static_cast<size_t>(head.GetLength()));
    bytes.append(body.GetString(), static_cast<size_t>(body.GetLength()));
    static const char tail[] = "\n</html>\n";
    bytes.append(tail, sizeof tail - 1);
    return bytes.save_direct(path);
}

// An entry of an archive larger than this is not extracted for a balloon, nor entries beyond
// this many bytes in all.
constexpr uint64_t kMaxBalloonEntryBytes = uint64_t(64) << 20;
constexpr uint64_t kMaxBalloonArchiveBytes = uint64_t(512) << 20;

// The entries of a ".kmz" file other than its documents, extracted below the folder as they lie in
// the archive, so that a balloon's relative pictures find them: only names that stay below the
// folder, and only regular entries of a bounded size. False when the archive cannot be read.
bool extract_archive_pictures(const pathname &archive_path, const pathname &folder)
{
    CUnzip archive;
    if (!archive.open(archive_path) || !folder.mkdir())
        return false;
    uint64_t total = 0;
    UnzipEntry entry{};
    for (bool more = archive.get_first_item(entry); more; more = archive.get_next_item(entry))
    {
        if ((entry.attributes & 0x10) != 0 ||
            !CUnzip::is_safe_entry_name(entry.name, entry.utf8_name ? platform::CP_UTF8 : platform::CP_ACP) ||
            entry.uncompressed_size > kMaxBalloonEntryBytes ||
            total + entry.uncompressed_size > kMaxBalloonArchiveBytes)
            continue;
        CStringW name = entry_name_of(entry);
        name.Replace(L'\\', L'/');
        const pathname relative(name.GetString());
        if (!is_normal_relative_name(name) || has_suffix_nocase(relative, L"kml"))
            continue;
        // The folders of the name one by one, each below the last.
        pathname target = folder;
        bool made = true;
        for (int start = 0, slash; made && (slash = name.Find(L'/', start)) >= 0; start = slash + 1)
        {
            target.append_sepchar_gracefully(L'/');
            target += name.Mid(start, slash - start);
            made = target.mkdir();
        }
        if (!made)
            continue;
        pathname file = folder;
        file.append_sepchar_gracefully(L'/');
        file += name;
        if (archive.extract(entry, file))
            total += entry.uncompressed_size;
        else
            file.delete_file();
    }
    archive.close();
    return true;
}
} // namespace

CStringA balloon_page_head(uint32_t text_color, uint32_t background, const std::wstring &base_url)
{
    const auto rgb = [](uint32_t c)
    {
        CStringA out;
        out.Format("#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        return out;
    };
    CStringA head;
    // Standards mode, so that the body measures its content, not the view. (What the page may
    // load is the browser view's business: images only.)
    head += "<!DOCTYPE html>\n<html>\n<head>\n";
    // Relative addresses of the text (its pictures) are the document's: the page itself lies in a
    // temporary folder. The URL is percent-encoded, so it holds no quote.
    if (!base_url.empty())
    {
        head += "<base href=\"";
        head += UnicodeToUTF8(base_url.c_str(), static_cast<int>(base_url.size()));
        head += "\">\n";
    }
    head += "<style>\nbody {\n  border: none;\n  overflow: auto;\n"
            "  font-family: Arial,Verdana,Helvetica,sans-serif;\n";
    head += "  color: " + rgb(text_color) + ";\n";
    head += "  background-color: " + rgb(background) + ";\n";
    head += "}\ntable {\n  border: 1px solid;\n  border-left-color: gray;\n  border-top-color: gray;\n"
            "  border-right-color: black;\n  border-bottom-color: black;\n}\nth, td {\n  border: 1px solid;\n"
            "  border-left-color: black;\n  border-top-color: black;\n  border-right-color: gray;\n"
            "  border-bottom-color: gray;\n}\n</style>\n</head>\n";
    return head;
}

// --- The balloon object -------------------------------------------------------------------------

void CBalloonDialog::delete_page()
{
    if (!m_page.empty())
        m_page.delete_file();
    m_page.clear();
}

void CBalloonDialog::prepare(const pathname &page, KMLFileHandler *handler, const point2i &anchor,
                             bool show_foot, uint32_t background)
{
    delete_page();
    m_laid_out = m_placed = m_page_allowed = false;
    m_waiting_seconds = 0;
    m_page = page;
    m_handler = handler;
    m_anchor = anchor;
    m_show_foot = show_foot;
    m_background = background;
    m_foot_visible = false;
    for (platform::POINT &p : m_foot)
        p = {0, 0};
}

// --- The document's entry points ----------------------------------------------------------------

Kml::balloon_factory Kml::set_balloon_factory(balloon_factory factory) noexcept
{
    const balloon_factory previous = g_balloon_factory;
    g_balloon_factory = factory != nullptr ? factory : make_core_balloon;
    return previous;
}

bool Kml::show_balloon(CWnd *view, const point2i &point, const vector_shape_sink::ident_set &hits,
                       KMLFileHandler *handler)
{
    const Feature *feature = select_feature(view, point, hits);
    return feature != nullptr && show_balloon(view, point, true, feature, handler);
}

bool Kml::show_balloon(CWnd *view, const point2i &point, bool use_point, const Feature *feature,
                       KMLFileHandler *handler)
{
    if (feature == nullptr || !m_feature)
        return false;
    platform::POINT anchor{point.x, point.y};
    if (view != nullptr)
    {
        if (!use_point)
        {
            platform::RECT client{};
            view->GetClientRect(&client);
            anchor = {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        }
        view->ClientToScreen(&anchor);
    }
    CBalloonInfo info;
    info.kml = this;
    info.view = view;
    info.feature = feature;
    info.screen_point = {anchor.x, anchor.y};
    info.handler = handler;
    info.at_point = use_point;
    return m_feature->show_balloon(info, nullptr);
}

bool Kml::show_balloon(const CBalloonInfo &info, const intrusive_ptr<BalloonStyle> &style,
                       const CStringW &text)
{
    const uint32_t background = to_colorref(style ? style->bg_color : kOpaqueWhite);
    const uint32_t text_color = to_colorref(style ? style->text_color : kOpaqueBlack);
    pathname page;
    if (m_temp_folder.empty())
    {
        pathname folder;
        if (folder.create_temporary_directory(L"Kml", nullptr, true))
            m_temp_folder = folder;
    }
    // Where the text's pictures come from: the document's own folder, or for a ".kmz" file its
    // entries, extracted into the private folder at the first balloon; the pictures of a
    // document from the web stay out. The base is the folder of the document itself (a ".kmz"
    // may keep it in a folder of its own).
    pathname pictures, base;
    const bool local = !m_filename.empty() && IsHttpScheme(m_filename.c_str()) == 0;
    if (local && !m_kmz_entry.IsEmpty() && !m_temp_folder.empty())
    {
        pathname extracted = m_temp_folder;
        extracted.append_sepchar_gracefully(L'/');
        extracted += L"kmz";
        if (extracted.is_directory() || extract_archive_pictures(m_filename, extracted))
        {
            pictures = extracted;
            CStringW entry = m_kmz_entry;
            entry.Replace(L'\\', L'/');
            const int slash = entry.ReverseFind(L'/');
            base = extracted;
            if (slash > 0 && is_normal_relative_name(entry.Left(slash)))
            {
                base.append_sepchar_gracefully(L'/');
                base += entry.Left(slash);
            }
        }
    }
    else if (local && m_kmz_entry.IsEmpty())
        pictures = base = m_filename.dirname();
    std::wstring base_url = base.empty() ? std::wstring() : CBalloonDialog::page_url(base);
    if (!base_url.empty() && base_url.back() != L'/')
        base_url += L'/';
    if (m_temp_folder.empty() || !page.temporary_file_name(m_temp_folder.c_str(), L".tmp") ||
        !write_page(page, balloon_page_head(text_color, background, base_url), text))
    {
        if (!page.empty())
            page.delete_file();
        ORVAMessageBox(view_resource_mgr().getString(kCreateTempFileFailed).GetString(),
                       platform::MB_ICONWARNING);
        return false;
    }
    if (m_balloon && m_balloon->has_window())
        m_balloon->destroy_window();
    if (!m_balloon)
        m_balloon = g_balloon_factory();
    m_balloon->prepare(page, info.handler, info.screen_point, info.at_point, background);
    // Files of that folder may show as images; no other file ever loads.
    m_balloon->set_image_folder(pictures);
    return m_balloon->open(info.view);
}

void Kml::hide_balloon()
{
    if (m_balloon && m_balloon->has_window())
        m_balloon->destroy_window();
}
} // namespace ORVA::KML

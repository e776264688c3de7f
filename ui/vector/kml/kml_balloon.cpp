// Opening a feature's balloon: the request from a click or the object tree, the page written
// around the balloon text into the document's private temporary folder, and the document's one
// balloon object.
#include <orva/ui/kml/kml_balloon.h>
#include <orva/ui/kml/kml_document.h>

#include <orva/encoding.h>
#include <orva/frame.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/wnd.h>
#include <orva/xbuffer.h>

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
} // namespace

CStringA balloon_page_head(uint32_t text_color, uint32_t background)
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
    head += "<!DOCTYPE html>\n<html>\n<head>\n<style>\nbody {\n  border: none;\n  overflow: auto;\n"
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
    m_laid_out = m_placed = false;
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
    if (m_temp_folder.empty() || !page.temporary_file_name(m_temp_folder.c_str(), L".tmp") ||
        !write_page(page, balloon_page_head(text_color, background), text))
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
    // Files of the document's own folder may show as images; no other file ever loads.
    m_balloon->set_image_folder(
        !m_filename.empty() && IsHttpScheme(m_filename.c_str()) == 0 ? m_filename.dirname() : pathname());
    return m_balloon->open(info.view);
}

void Kml::hide_balloon()
{
    if (m_balloon && m_balloon->has_window())
        m_balloon->destroy_window();
}
} // namespace ORVA::KML

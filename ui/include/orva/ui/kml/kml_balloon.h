// The balloon of a KML feature: the request that travels down the feature tree, the plug-in's
// handler of linked KML, KMZ and shapefiles, and the document's balloon window with its page.
//
// Balloon texts come from documents (also downloaded ones) and are written into the page as they
// are. The page is shown with page scripts off; once the page is measured every navigation it
// starts is vetoed and goes to the handler, or else to the link opener's fixed rules.
#pragma once

#include <orva/geometry/values.h>
#include <orva/pathname.h>
#include <orva/string_type.h>

#include <cstdint>

namespace ORVA
{
class CWnd;
}

namespace ORVA::KML
{
class Kml;
class Feature;

// Implemented by the plug-in's object-tree manager.
class KMLFileHandler
{
public:
    virtual ~KMLFileHandler() = default;
    // True when the handler opened the link itself (".kml", ".kmz" and ".shp"; a part after "#"
    // is an anchor).
    virtual bool OpenLinkedFile(const wchar_t *address) = 0;
};

// A balloon request; only the feature named answers it.
class CBalloonInfo
{
public:
    Kml *kml = nullptr;
    CWnd *view = nullptr;
    const Feature *feature = nullptr;
    point2i screen_point{0, 0};
    KMLFileHandler *handler = nullptr;
    // The balloon points at screen_point; false when it is merely placed at the view's centre.
    bool at_point = false;
};

// The balloon window of one document and the page it shows. The object lives with the document;
// hiding destroys only the window, and the page file goes with the window or the object.
class CBalloonDialog
{
public:
    CBalloonDialog() = default;
    CBalloonDialog(const CBalloonDialog &) = delete;
    CBalloonDialog &operator=(const CBalloonDialog &) = delete;
    virtual ~CBalloonDialog();

    // Deletes the previous page and starts over with this one.
    void prepare(const pathname &page, KMLFileHandler *handler, const point2i &anchor, bool show_foot,
                 uint32_t background);
    // Creates the window on the page, owned by the view's window; the core's object has none.
    virtual bool open(CWnd *) { return true; }
    virtual bool has_window() const { return false; }
    // Destroys the window, when there is one, and deletes the page.
    virtual void destroy_window();

    const pathname &page() const noexcept { return m_page; }
    KMLFileHandler *handler() const noexcept { return m_handler; }
    const point2i &anchor() const noexcept { return m_anchor; }
    bool show_foot() const noexcept { return m_show_foot; }
    uint32_t background() const noexcept { return m_background; }
    bool laid_out() const noexcept { return m_laid_out; }
    bool placed() const noexcept { return m_placed; }
    int waiting_seconds() const noexcept { return m_waiting_seconds; }

protected:
    void delete_page();

    pathname m_page;
    KMLFileHandler *m_handler = nullptr;
    point2i m_anchor{0, 0};
    bool m_show_foot = false;
    uint32_t m_background = 0x00FFFFFF;
    bool m_laid_out = false;
    bool m_placed = false;
    int m_waiting_seconds = 0;
};

// The page head of a balloon with the colours (0x00BBGGRR values) written red first.
CStringA balloon_page_head(uint32_t text_color, uint32_t background);
} // namespace ORVA::KML

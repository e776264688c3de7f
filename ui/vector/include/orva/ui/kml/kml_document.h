// A KML document: the root feature of a ".kml" file or ".kmz" archive, read from a file or an
// "http://"/"https://" address and written back as UTF-8, with the images its icon styles name.
//
// Loading and saving report failure by false and keep the reason in the document
// (get_error_message): a library text naming the file, the XML parser's reason, or the system's
// text of an error code. A failed load or save changes nothing but that message. A save is built
// whole in memory and then replaces the target in one step, so a failure never leaves a part of
// a file where the previous one was.
//
// Icon names (hrefs) come from the document and are data: a name that is absolute or climbs out
// of its folder with ".." is never looked for on disk or in the archive and gets the default icon.
// Used on the user-interface thread only; web icons alone are fetched on worker threads, which
// reach a document through its icon_arrivals and nothing else.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/image_buffer.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/ui/kml/kml_balloon.h>
#include <orva/ui/kml/kml_objects.h>
#include <orva/ui/vector/vector_shape_sink.h>
#include <orva/xbuffer.h>
#include <orva/zip_archive.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace ORVA::KML
{
// Why a file was not read.
enum class read_failure
{
    none,
    unreadable,  // missing, no permission, a read error
    not_regular, // a FIFO, a device, a socket or a folder: never opened for reading
    too_large,   // more bytes than the limit
};

// The images of one document by icon name (compared case-sensitively). Copies share the bytes.
class CImageCache
{
public:
    struct entry
    {
        xbuffer raw;        // the bytes as read from a file or the archive; empty otherwise
        image_buffer image; // empty when decoding failed
    };

    // The decoded image, empty when the name is not cached.
    image_buffer get_image(const CStringW &name) const;
    const entry *find(const CStringW &name) const;
    void add_image(const CStringW &name, const xbuffer &raw, const image_buffer &image);
    // Writes every entry with raw bytes, in key order, under its key (UTF-8, into an archive of
    // CP_UTF8). Keys that are no safe relative entry name are left out. False at the first entry
    // that cannot be added.
    bool save(CZip &zip) const;
    size_t size() const noexcept { return m_entries.size(); }
    const std::map<CStringW, entry> &entries() const noexcept { return m_entries; }

private:
    std::map<CStringW, entry> m_entries;
};

// What a document's web icons report to when they arrive. The document and the fetches it waits
// for share it; disconnecting waits for a notifier that is running, so once a document has
// disconnected (it does at its end) a fetch that ends later reports to no one.
class icon_arrivals
{
public:
    // Called on a fetching thread: it may only post to the user-interface thread, never draw.
    using notify_function = std::function<void()>;
    void connect(notify_function notify);
    void disconnect() { connect(nullptr); }
    // From a fetching thread: an icon arrived. The notifier runs for the first arrival after the
    // last take, so a burst of icons asks for one redraw.
    void report();
    // True once after arrivals: the document's shapes are to be built again.
    bool take();

private:
    std::mutex m_lock;
    notify_function m_notify;
    bool m_arrived = false;
};

// Where the icons of one drawing pass come from: the document's cache, its archive (open only
// for a ".kmz" read from a file) or its folder, the icon folder and the web. Web icons are fetched
// on worker threads (one fetch per address at a time): until one has arrived its name gives no
// image, so the drawing puts the default pin in its place, and the arrival is reported to
// arrivals when given. An address that failed is not asked for again while the program runs.
class CImageSource
{
public:
    CImageSource(const pathname &document_file, CImageCache &cache,
                 std::shared_ptr<icon_arrivals> arrivals = nullptr);
    CImageSource(const CImageSource &) = delete;
    CImageSource &operator=(const CImageSource &) = delete;

    // The image of an icon name; with add the result (also an empty one) enters the cache. A web
    // icon still being fetched gives an empty image and enters nothing.
    image_buffer get_image(const CStringW &name, bool add);

    // Icon bytes larger than this are not taken, from a file, the archive or the web.
    static constexpr uint64_t kMaxIconBytes = uint64_t(4) << 20;

private:
    // The bytes of the name; keep says whether they belong into a saved archive, pending that a
    // web icon is being fetched.
    xbuffer load_bytes(const CStringW &name, bool &keep, bool &pending);

    CImageCache &m_cache;
    std::shared_ptr<icon_arrivals> m_arrivals;
    CUnzip m_archive;
    bool m_archive_open = false;
    // The archive's entries by their names (entry_name_of) and as stored.
    std::map<CStringW, std::string> m_entry_names;
    pathname m_base_folder;
    bool m_is_kmz = false;
};

class Kml : public reference_counter_impl<Kml>
{
public:
    Kml();
    virtual ~Kml();
    Kml(const Kml &) = delete;
    Kml &operator=(const Kml &) = delete;

    // Reads a ".kml" or ".kmz" (suffix in any case) file or address; on success the root feature
    // is replaced, filename set and modified cleared. The progress, when given and started, runs
    // over the bytes read.
    bool load(const pathname &path, CORVAFrameProgress *progress);
    // Writes the document as ".kml", or as ".kmz" with the document entry (entry_name trimmed, or
    // the target's name with ".kml") followed by the cached images. On success filename becomes
    // the target and modified is cleared. The progress advances once per element written.
    bool save(const pathname &path, CORVAFrameProgress *progress, const wchar_t *entry_name) const;

    const pathname &filename() const noexcept { return m_filename; }
    const intrusive_ptr<Feature> &feature() const noexcept { return m_feature; }
    intrusive_ptr<Feature> &feature() noexcept { return m_feature; }
    CStringW get_error_message() const { return m_error_message; }
    void set_error_message(const CStringW &text) const { m_error_message = text; }
    void modify(bool modified) noexcept { m_modified = modified; }
    bool is_modified() const noexcept { return m_modified; }
    CImageCache &image_cache() noexcept { return m_image_cache; }
    const CImageCache &image_cache() const noexcept { return m_image_cache; }

    // An icon for a preview, not entered into the cache.
    image_buffer load_image(const CStringW &name);
    // Whom a web icon's arrival tells, on the fetching thread (icon_arrivals): the owner posts
    // itself a message and, back on the user-interface thread, builds the shapes again when
    // take_arrived_icons says so. Never called once the document is destroyed.
    void set_icon_arrival(icon_arrivals::notify_function notify)
    {
        m_icon_arrivals->connect(std::move(notify));
    }
    bool take_arrived_icons() { return m_icon_arrivals->take(); }

    // --- On the globe and in the object tree ---------------------------------------------------
    // Rebuilds every shape of the document on the view into a new compound shape.
    vector_shape_sink &create_shape(const intrusive_ptr<view3d> &view);
    // Draws one geometry again in place (its earlier items replaced).
    vector_shape_sink &create_shape(const intrusive_ptr<view3d> &view, const Geometry *geometry);
    // The icon and label style in force for the geometry; the reset values when no placemark
    // holds it directly.
    void get_icon_attributes(const Geometry *geometry, KmlIconAttributes &attributes) const;
    // Inserts or finds the items of the features under parent and settles the radio folders;
    // returns the root's item.
    CORVATreeItem refresh_tree(const CORVATreeItem &parent);
    void set_visible(bool visible);
    // Switches one feature of this document; true when the tree's check boxes need refreshing
    // (a container with two or more radio children). False for anything else.
    bool set_visible(const intrusive_ptr<CORVAShapeItemImpl> &item, bool visible);
    bool is_descendant(const Feature *feature) const;
    bool hittest(const gls_hittest_info &info, vector_shape_sink::ident_set &hits) const;
    // The placemark under a point of the view's client area among the hits: none, the one hit, or
    // the one the user picks from a menu of their names.
    Feature *select_feature(CWnd *view, const point2i &point, const vector_shape_sink::ident_set &hits) const;
    void set_point_location(Feature *feature, Point *point, const latlon &position);
    bool WalkGeometries(geometry_walk walk) const;
    // The root's name, or the file name when it has none.
    CStringW root_name() const;
    bool lookat(const intrusive_ptr<view3d> &view, bool animate) const;

    // --- Balloons -------------------------------------------------------------------------------
    // The feature under a point of the view's client area (select_feature) gets its balloon,
    // pointing at the point.
    bool show_balloon(CWnd *view, const point2i &point, const vector_shape_sink::ident_set &hits,
                      KMLFileHandler *handler);
    // The feature's balloon at the point when use_point is set, else at the view's centre.
    bool show_balloon(CWnd *view, const point2i &point, bool use_point, const Feature *feature,
                      KMLFileHandler *handler);
    // Writes the page of the text into the document's temporary folder and opens the balloon
    // window on it; false (after message 144) when the page cannot be made.
    bool show_balloon(const CBalloonInfo &info, const intrusive_ptr<BalloonStyle> &style,
                      const CStringW &text);
    void hide_balloon();
    CBalloonDialog *balloon() const noexcept { return m_balloon.get(); }
    // The folder of the document's balloon pages; empty until the first balloon.
    const pathname &temp_folder() const noexcept { return m_temp_folder; }
    // Makes the balloon objects of the documents (the native window, or the core's in tests).
    using balloon_factory = std::unique_ptr<CBalloonDialog> (*)();
    static balloon_factory set_balloon_factory(balloon_factory factory) noexcept;

    // Where the document draws: a real compound shape unless a test gives a sink of its own.
    vector_shape_sink &shape() noexcept { return *m_shape; }
    void set_shape_sink(std::unique_ptr<vector_shape_sink> sink) { m_shape = std::move(sink); }

    // The folder of locally installed icons; a path that is not empty ends in one '\'.
    static const pathname &icon_folder() noexcept { return m_icon_folder; }
    static void set_icon_folder(const pathname &folder);

    // A document or entry larger than this is refused.
    static constexpr uint64_t kMaxDocumentBytes = uint64_t(256) << 20;

private:
    bool load_from_kml(const pathname &path, const xml::document_ptr &dom, CORVAFrameProgress *progress);
    bool load_from_kmz(const pathname &path, const xml::document_ptr &dom, CORVAFrameProgress *progress);
    bool parse(const xbuffer &bytes, const xml::document_ptr &dom, CORVAFrameProgress *progress);
    bool parse(const xml::element_ptr &root);
    // Adds the entries of the archive the document was read from that the save has not written
    // (photos, overlay images, icons not drawn yet); false when one cannot be carried over.
    bool carry_entries(CZip &zip, const std::vector<CStringW> &written) const;
    void set_message(uint32_t id, const pathname &path, read_failure why = read_failure::unreadable) const;
    // The walk over the tree into the document's shape: every geometry, or only the target.
    vector_shape_sink &build_shapes(const intrusive_ptr<view3d> &view, const Geometry *target);

    mutable pathname m_filename;
    pathname m_temp_folder;
    intrusive_ptr<Feature> m_feature;
    // What the file's root held besides its feature: its namespace declarations ("xmlns:gx") and
    // the elements no class reads, written back on save.
    std::vector<std::pair<std::wstring, std::wstring>> m_root_namespaces;
    std::vector<Object::kept_element> m_root_kept;
    // The document entry of the archive the document was read from (empty for a ".kml").
    mutable CStringW m_kmz_entry;
    CStringW m_loading_entry;
    CImageCache m_image_cache;
    std::shared_ptr<icon_arrivals> m_icon_arrivals = std::make_shared<icon_arrivals>();
    mutable CStringW m_error_message;
    mutable bool m_modified = false;
    std::unique_ptr<vector_shape_sink> m_shape = std::make_unique<compound_shape_sink>();
    std::unique_ptr<CBalloonDialog> m_balloon;

    static pathname m_icon_folder;
};
} // namespace ORVA::KML

// Laser point text data: files of lines of numbers (a position, an elevation and optionally a
// colour per line), read with the column definition kept beside them in a ".def" file, or asked of
// the user through the import dialog, into one coloured point cloud on the globe.
//
// The definition file is an INI file, section "Settings": "csType", "zone" and "indices0" to
// "indices5", decimal integers (-1 for an unused colour column). It is written only after a
// successful load. Several files imported at once share a CLoadState, which carries a choice
// applied to all and a cancel of the rest. Used on the user-interface thread only.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/coordinate_system.h>
#include <orva/geometry/values.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/ui/property_item.h>
#include <orva/ui/shape_item_tree.h>
#include <orva/ui/vector/vector_shape_sink.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ORVA
{
class view3d;
class CORVAFrameProgress;

struct LPPoint
{
    latlonalt position;
    color_4<unsigned char> colour;
};

class LPData : public CORVAShapeItemImpl
{
public:
    static constexpr const wchar_t *XmlTagName = L"LPData";

    // Which column holds what: 0 latitude or X, 1 longitude or Y, 2 elevation, 3 to 5 red, green
    // and blue (all negative: coloured by elevation).
    struct Conf
    {
        CoordinateSystem system;
        int32_t indices[6] = {-1, -1, -1, -1, -1, -1};

        explicit operator bool() const noexcept;
        bool operator==(const Conf &other) const noexcept;
        // The largest column number used.
        int32_t largest_index() const noexcept;
    };

    class CLoadState
    {
    public:
        enum : uint32_t
        {
            flag_first = 1,
            flag_last = 2,
            flag_canceled = 4
        };
        void set(const Conf &conf) noexcept { m_conf = conf; }
        bool get(Conf &conf) const noexcept
        {
            if (!m_conf)
                return false;
            conf = m_conf;
            return true;
        }
        bool is_first() const noexcept { return (m_flags & flag_first) != 0; }
        void clear_first() noexcept { m_flags &= ~uint32_t(flag_first); }
        void set_last() noexcept { m_flags |= flag_last; }
        bool is_last() const noexcept { return (m_flags & flag_last) != 0; }
        void canceled() noexcept { m_flags |= flag_canceled; }
        bool is_canceled() const noexcept { return (m_flags & flag_canceled) != 0; }

    private:
        uint32_t m_flags = flag_first;
        Conf m_conf;
    };

    // What the import dialog is shown and answers: 1 (OK) uses conf, 100 uses it for all the
    // files that follow as well, 101 cancels the rest, anything else cancels this file.
    struct import_request
    {
        pathname path;
        const std::vector<std::vector<CStringW>> *preview = nullptr;
        unsigned columns = 0;
        Conf conf;            // in: as read from the definition file; out: the user's choice
        bool several = false; // more than one file is being loaded
        bool more = false;    // files follow this one
    };
    using import_dialog = std::function<int(import_request &request)>;
    // The dialog the loads ask; without one every question is answered as cancelled. Returns the
    // previous one. The library binds run_import_dialog when it loads.
    static import_dialog set_import_dialog(import_dialog dialog);
    // The library's point-file import dialog, modal, for one question; its answer.
    static int run_import_dialog(import_request &request);

    LPData();
    ~LPData() override;
    LPData(const LPData &) = delete;
    LPData &operator=(const LPData &) = delete;

    const wchar_t *TagName() const override { return XmlTagName; }
    bool IconImageIndex(bool expanded, const IconIndices *indices, int &index) const override;
    bool IsVisible() const override { return m_visible; }

    bool load(const pathname &path, CLoadState &state, CORVAFrameProgress *progress);
    bool load_defs(const pathname &path, Conf &conf) const;
    void save_defs(const pathname &path, const Conf &conf) const;
    // Up to 5 rows of the first 10 lines with at least 3 numbers, each number as "%.*g" with 15
    // digits; the largest number count of a row, 0 when none.
    static unsigned init_preview_data(std::FILE *stream, std::vector<std::vector<CStringW>> &rows);

    void create_shape(const intrusive_ptr<view3d> &view);
    bool lookat(const intrusive_ptr<view3d> &view, bool animation) const;
    void set_visible(bool visible);
    void set_visible(const intrusive_ptr<CORVAShapeItemImpl> &item, bool visible);
    // Inserts the item of the file as the last child of parent; its data is this object, which
    // the caller keeps alive while the tree shows it. It must be held through intrusive_ptr, since
    // it holds itself during the insertion.
    CORVATreeItem refresh_tree(const CORVATreeItem &parent) const;

    const std::vector<LPPoint> &points() const noexcept { return m_points; }
    const latlon_range &bounds() const noexcept { return m_bounds; }
    const pathname &filename() const noexcept { return *m_filename; }
    const CStringW &get_error_message() const noexcept { return m_error_message; }
    // Where the points are drawn: the real coloured points unless a test gives a sink of its own.
    point_cloud_sink &get_shape() noexcept { return *m_shape; }
    void set_shape_sink(std::unique_ptr<point_cloud_sink> sink) { m_shape = std::move(sink); }

    // The elevation colour of a height in metres.
    static color_4<unsigned char> ramp_colour(double height) noexcept;
    // The numbers of one line (at most 32); empty when a number is out of range.
    static size_t parse_numbers(const char *line, double (&values)[32]);

private:
    bool load(std::FILE *stream, CORVAFrameProgress *progress, const Conf &conf);
    void calc_bounds();
    void set_message(uint32_t id, const pathname &path);

    CORVAPropertyPathname m_filename;
    CStringW m_error_message;
    std::vector<LPPoint> m_points;
    std::unique_ptr<point_cloud_sink> m_shape = std::make_unique<point3d_shape_sink>();
    latlon_range m_bounds{0, 0, -1, -1};
    bool m_visible = true;
};
} // namespace ORVA

// Laser point text data: the definition file, the preview for the import dialog, reading the
// points with their colours and the point cloud on the globe.
#include <orva/ui/pointdata/lp_data.h>

#include <orva/geometry/cs_converter.h>
#include <orva/profile.h>
#include <orva/scene/view3d.h>
#include <orva/stdio_file_ex.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/import_dialogs.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/cursors.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace ORVA
{
namespace
{
constexpr uint32_t kLpNotAValidLPData = 193;
constexpr const wchar_t *kLpSettings = L"Settings";
constexpr int kLpProgressSteps = 500;
// 15 seconds of arc, around the bounds of a single point.
constexpr double kLpSinglePointMargin = 7.27220521664304e-5;
// Both the size of the pieces handed out and the most one fgets call reads; the buffer is one byte
// larger for the terminator.
constexpr size_t kLpPieceBytes = 1023;
// A line longer than this is no data line; its bytes are never held.
constexpr size_t kLpLongestLine = size_t(64) << 10;
// The largest 32-bit unsigned count. The reading loop stops at this many points.
constexpr uint64_t kLpMostPoints = 4294967295u;

// A height and its colour. ramp_colour interpolates between neighbouring rows, so heights must
// strictly ascend (equal ones would divide by zero), and the first and last must match its
// clamping limits, -44 and 8500.
struct lp_ramp_row
{
    int height;
    int r, g, b;
};
constexpr lp_ramp_row kLpRamp[] = {
    {-44, 221, 252, 142}, {127, 124, 249, 48}, {474, 255, 191, 79},   {1096, 255, 158, 17},
    {1270, 239, 145, 0},  {1892, 224, 124, 0}, {2514, 229, 117, 2},   {2966, 216, 107, 0},
    {5525, 137, 51, 0},   {6182, 132, 56, 10}, {6665, 114, 40, 0},    {7151, 73, 0, 0},
    {7703, 63, 0, 0},     {8000, 79, 22, 0},   {8500, 255, 255, 255},
};

// A static inside a function is built on first use, so the installer below, which runs during
// static initialisation, finds it ready. The reference lets set_import_dialog replace the value.
LPData::import_dialog &lp_the_import_dialog()
{
    static LPData::import_dialog dialog;
    return dialog;
}

// The lines of a text file in pieces of at most 1023 bytes, each taken as a line of its own; a
// line longer than 64 KiB comes as one empty piece.
class lp_lines
{
public:
    // The stream is borrowed: reading starts at its current position and it is not closed here.
    explicit lp_lines(std::FILE *stream) : m_stream(stream) {}

    bool next(std::string &piece)
    {
        // A new line is read only when the current one is used up. A line of 2500 bytes comes as
        // pieces of 1023, 1023 and 454.
        if (m_pos >= m_line.size() && !read_line())
            return false;
        piece.assign(m_line, m_pos, kLpPieceBytes);
        m_pos += std::max<size_t>(piece.size(), 1);
        return true;
    }
    uint64_t bytes_read() const noexcept { return m_bytes; }

private:
    bool read_line()
    {
        m_line.clear();
        m_pos = 0;
        bool any = false, too_long = false;
        char buffer[kLpPieceBytes + 1];
        // Each pass takes at most 1023 bytes, and the loop goes on until the newline or the end of
        // the file. An overlong line is also read to its end, so the next call starts at a real
        // line.
        while (std::fgets(buffer, sizeof buffer, m_stream) != nullptr)
        {
            any = true;
            const size_t n = std::strlen(buffer);
            // Counted for discarded text too, so the progress shown by load moves on through an
            // overlong line.
            m_bytes += n;
            if (!too_long)
            {
                m_line.append(buffer, n);
                if (m_line.size() > kLpLongestLine)
                {
                    too_long = true;
                    m_line.clear();
                }
            }
            if (n > 0 && buffer[n - 1] == '\n')
                break;
        }
        if (too_long)
            m_line.clear();
        // False only when nothing could be read. An overlong line returns true with empty text,
        // which keeps it apart from the end of the file.
        return any;
    }

    std::FILE *m_stream;
    std::string m_line;
    size_t m_pos = 0;
    uint64_t m_bytes = 0;
};

// A fixed set that does not depend on the locale and, unlike std::isspace, may be given a negative
// char.
bool lp_space(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

unsigned char lp_colour_byte(double v) noexcept
{
    // Written as a negation so that NaN also gives 0. Fractions are cut off, 127.9 becoming 127,
    // and 300 becomes 255.
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : static_cast<unsigned char>(static_cast<int>(v));
}

// A laser point file without a usable definition asks the user through the library's dialog.
struct lp_import_dialog_installer
{
    lp_import_dialog_installer() { LPData::set_import_dialog(&LPData::run_import_dialog); }
} g_lp_import_dialog_installer;
} // namespace

// --- Definition
// ----------------------------------------------------------------------------------------------

LPData::Conf::operator bool() const noexcept
{
    // A definition is usable when it has a coordinate system, three position columns, and either
    // all three colour columns or none. Columns 0, 1, 2 with -1 for the rest pass; 0, 1, 2, 3, 4,
    // -1 do not.
    if (!system || indices[0] < 0 || indices[1] < 0 || indices[2] < 0)
        return false;
    const bool colours = indices[3] >= 0;
    for (int i = 3; i < 6; ++i)
        if ((indices[i] >= 0) != colours)
            return false;
    for (int i = 0; i < 6; ++i)
    {
        // parse_numbers fills an array of 32, and load uses these indices on it unchecked.
        if (indices[i] > 31)
            return false;
        // Two columns may share a value only when it is negative, that is, not set.
        for (int j = i + 1; j < 6; ++j)
            if (indices[i] >= 0 && indices[i] == indices[j])
                return false;
    }
    return true;
}

bool LPData::Conf::operator==(const Conf &other) const noexcept
{
    return system.type == other.system.type && system.zone == other.system.zone &&
           std::equal(std::begin(indices), std::end(indices), std::begin(other.indices));
}

// A line needs more numbers than this to be used by load. For a usable definition it is at least
// 2, since three different columns are set.
int32_t LPData::Conf::largest_index() const noexcept
{
    return *std::max_element(std::begin(indices), std::end(indices));
}

// A missing entry becomes -1, which makes the definition unusable. conf is filled even when the
// result is false, and load then offers those values to the dialog as a starting point.
bool LPData::load_defs(const pathname &path, Conf &conf) const
{
    const wchar_t *file = path.c_str();
    conf.system.type = static_cast<int32_t>(GetLocalProfileInt(file, kLpSettings, L"csType", -1));
    conf.system.zone = GetLocalProfileInt(file, kLpSettings, L"zone", -1);
    for (int i = 0; i < 6; ++i)
    {
        CStringW key;
        key.Format(L"indices%d", i);
        conf.indices[i] = static_cast<int32_t>(GetLocalProfileInt(file, kLpSettings, key, -1));
    }
    return static_cast<bool>(conf);
}

// The section and key names must stay the same as in load_defs, or a saved definition would not be
// found again.
void LPData::save_defs(const pathname &path, const Conf &conf) const
{
    const wchar_t *file = path.c_str();
    WriteLocalProfileInt(file, kLpSettings, L"csType", conf.system.type);
    WriteLocalProfileInt(file, kLpSettings, L"zone", static_cast<int>(conf.system.zone));
    for (int i = 0; i < 6; ++i)
    {
        CStringW key;
        key.Format(L"indices%d", i);
        WriteLocalProfileInt(file, kLpSettings, key, conf.indices[i]);
    }
}

// Returns the dialog that was set before, so a caller can put it back afterwards. An empty one
// makes load give up on a file whose settings it would have to ask for.
LPData::import_dialog LPData::set_import_dialog(import_dialog dialog)
{
    import_dialog previous = std::move(lp_the_import_dialog());
    lp_the_import_dialog() = std::move(dialog);
    return previous;
}

int LPData::run_import_dialog(import_request &request)
{
    CORVAImportLPDataDialog dialog;
    dialog.m_filename = request.path;
    dialog.m_cs = request.conf.system;
    dialog.m_columnCount = static_cast<int>(request.columns);
    std::copy(std::begin(request.conf.indices), std::end(request.conf.indices), std::begin(dialog.m_indices));
    if (request.preview != nullptr)
        dialog.m_previewRows = *request.preview;
    dialog.m_enableAll = request.several;
    dialog.m_showAll = request.more;
    const int result = static_cast<int>(dialog.DoModal());
    // The user's choices go back into the request only on these two results; after any other,
    // request.conf is as it came. The result itself is passed on for load to interpret.
    if (result == platform::IDOK || result == CORVAImportLPDataDialog::kImportAll)
    {
        request.conf.system = dialog.m_cs;
        std::copy(std::begin(dialog.m_indices), std::end(dialog.m_indices), std::begin(request.conf.indices));
    }
    return result;
}

// --- Lines
// ------------------------------------------------------------------------------------------------------

size_t LPData::parse_numbers(const char *line, double (&values)[32])
{
    // Takes numbers from the start of the line until something is not one, so "1,2 3 abc" gives 3.
    // Numbers past the 32nd are ignored, and entries of values beyond the returned count are not
    // set.
    size_t n = 0;
    const char *p = line;
    while (n < 32)
    {
        while (lp_space(*p))
            ++p;
        char *end = nullptr;
        // strtod sets errno on a range error but does not reset it on success.
        errno = 0;
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        // An infinite, NaN or overflowing number voids the whole line. ERANGE alone is not enough
        // to refuse, because underflow may set it too: 1e-400 is kept as a value at or near 0.
        if (!std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1))
            return 0;
        values[n++] = v;
        p = end;
        while (lp_space(*p))
            ++p;
        // One comma at most is passed over, so "1,,2" stops at the second comma and gives a single
        // number.
        if (*p == ',')
            ++p;
    }
    return n;
}

unsigned LPData::init_preview_data(std::FILE *stream, std::vector<std::vector<CStringW>> &rows)
{
    rows.clear();
    lp_lines lines(stream);
    std::string piece;
    unsigned columns = 0;
    // Looks at no more than ten pieces and keeps up to five rows. Pieces with fewer than three
    // numbers, such as a heading, use up a try but give no row.
    for (int read = 0; read < 10 && rows.size() < 5 && lines.next(piece); ++read)
    {
        double values[32];
        const size_t n = parse_numbers(piece.c_str(), values);
        if (n < 3)
            continue;
        std::vector<CStringW> row(n);
        for (size_t i = 0; i < n; ++i)
            row[i].Format(L"%.*g", 15, values[i]);
        rows.push_back(std::move(row));
        columns = std::max(columns, static_cast<unsigned>(n));
    }
    // The width of the widest row; 0 means that no data was found, which load reports as an error.
    return columns;
}

color_4<unsigned char> LPData::ramp_colour(double height) noexcept
{
    // NaN counts as height 0, and clamping happens before the conversion because a double outside
    // int's range must not be cast.
    const double clamped = std::clamp(std::isnan(height) ? 0.0 : std::trunc(height), -44.0, 8500.0);
    const int h = static_cast<int>(clamped);
    // Finds the first row at or above h. Starting at 1 guarantees a row below it.
    size_t k = 1;
    while (k + 1 < std::size(kLpRamp) && kLpRamp[k].height < h)
        ++k;
    const lp_ramp_row &a = kLpRamp[k - 1], &b = kLpRamp[k];
    const int span = b.height - a.height;
    const auto channel = [&](int c0, int c1)
    { return static_cast<unsigned char>(c0 + (c1 - c0) * (h - a.height) / span); };
    // Height 300 lies between the rows at 127 and 474: red is 124 + 131 * 173 / 347 = 189, green
    // 249 - 28 = 221, blue 48 + 15 = 63. Integer division cuts towards zero, and a height equal to
    // a row's gives that row's colour exactly.
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

// --- Loading
// ------------------------------------------------------------------------------------------------------

LPData::LPData() = default;
LPData::~LPData() = default;

void LPData::set_message(uint32_t id, const pathname &path)
{
    const scoped_resource_module module(view_module_handle());
    m_error_message = view_resource_mgr().formatString(id, path.c_str());
}

bool LPData::load(const pathname &path, CLoadState &state, CORVAFrameProgress *progress)
{
    if (state.is_canceled())
        return false;
    stdio_file_ex file;
    if (!file.open(path, L"rb", true, 0x80))
    {
        m_error_message = file.get_error_message();
        return false;
    }
    pathname definition(path);
    definition.append_suffix(L".def", true);

    Conf conf;
    const bool from_file = load_defs(definition, conf);
    // Settings are sought in a fixed order: the definition file, then those carried in state from
    // an earlier file, then the user.
    if (!from_file && !state.get(conf))
    {
        std::vector<std::vector<CStringW>> rows;
        const unsigned columns = init_preview_data(file, rows);
        if (columns == 0)
        {
            set_message(kLpNotAValidLPData, path);
            return false;
        }
        // The preview has consumed the first lines; without going back their points would be
        // missing from the cloud.
        file.rewind();
        import_request request;
        request.path = path;
        request.preview = &rows;
        request.columns = columns;
        request.conf = conf;
        request.several = !(state.is_first() && state.is_last());
        request.more = !state.is_last();
        // Without a dialog the result is 2, which ends below as a plain refusal: this file fails,
        // but the state is not marked as cancelled.
        const int result = lp_the_import_dialog() ? lp_the_import_dialog()(request) : 2;
        // Ends the whole import: the mark set here is what load checks first for the next file.
        if (result == 101)
        {
            state.canceled();
            return false;
        }
        if (result != 1 && result != 100)
            return false;
        conf = request.conf;
        // Keeps the settings for the following files, which then load without asking unless they
        // have a usable definition of their own.
        if (result == 100)
            state.set(conf);
    }
    // Reached only once the settings are settled, so a file refused earlier does not use up the
    // state's first mark.
    state.clear_first();
    if (!load(file, progress, conf))
    {
        set_message(kLpNotAValidLPData, path);
        return false;
    }
    // Saved only after points were read, so settings that yield nothing are not stored. The next
    // load of this file then finds its definition and does not ask.
    if (!from_file)
        save_defs(definition, conf);
    *m_filename = path;
    calc_bounds();
    return true;
}

bool LPData::load(std::FILE *stream, CORVAFrameProgress *progress, const Conf &conf)
{
    // Cleared before anything can fail, so a failed load leaves no points of the previous data.
    m_points.clear();
    // This check also keeps the column indices used below inside v.
    if (!conf)
        return false;
    const platform::ui::wait_cursor wait;
    const CCSToGRSConverter converter(conf.system, true);
    if (progress != nullptr)
    {
        // The range comes from the file's size, found by seeking to its end; the position is then
        // restored so that reading starts where the caller left it.
        const long here = std::ftell(stream);
        std::fseek(stream, 0, SEEK_END);
        progress->SetRange(std::ftell(stream), kLpProgressSteps);
        std::fseek(stream, here, SEEK_SET);
    }
    const int32_t largest = conf.largest_index();
    const bool geographic = conf.system.is_geog();
    lp_lines lines(stream);
    std::string piece;
    while (m_points.size() < kLpMostPoints && lines.next(piece))
    {
        if (progress != nullptr)
            progress->SetPos(static_cast<int64_t>(lines.bytes_read()));
        double v[32];
        const size_t n = parse_numbers(piece.c_str(), v);
        // Headings and short lines are skipped here, not treated as errors. With a largest index
        // of 5, a line of five numbers is dropped, since v[5] was never filled.
        if (static_cast<int64_t>(n) <= largest)
            continue;
        const double a = v[conf.indices[0]], b = v[conf.indices[1]];
        // For a geographic system the first two columns are latitude and longitude; otherwise they
        // are plane coordinates in the order given. Either way the converter returns the position
        // stored.
        const latlon position = geographic ? converter(latlon(a, b)) : converter(point_2<double>{a, b});
        LPPoint point;
        point.position = latlonalt(position, v[conf.indices[2]]);
        // Testing one colour index is enough, as a usable definition has all three or none.
        // Without colours, the altitude picks one from the ramp.
        if (conf.indices[3] >= 0)
            point.colour = {lp_colour_byte(v[conf.indices[3]]), lp_colour_byte(v[conf.indices[4]]),
                            lp_colour_byte(v[conf.indices[5]]), 255};
        else
            point.colour = ramp_colour(point.position.altitude);
        m_points.push_back(point);
    }
    return !m_points.empty();
}

void LPData::calc_bounds()
{
    // South above north marks empty bounds. The first point replaces them, since merging with the
    // placeholder would pull in 0, 0; lookat uses the same test to tell that there is nothing to
    // show.
    m_bounds = latlon_range(0, 0, -1, -1);
    for (const LPPoint &p : m_points)
    {
        if (m_bounds.south > m_bounds.north)
            m_bounds = latlon_range(p.position.latitude, p.position.longitude, p.position.latitude,
                                    p.position.longitude);
        else
            m_bounds |= static_cast<const latlon &>(p.position);
    }
    // One point, or several at the same place, would give a range without extent, so it is widened
    // on each side.
    if (!m_points.empty() && m_bounds.south == m_bounds.north && m_bounds.west == m_bounds.east)
        m_bounds.inflate(kLpSinglePointMargin, kLpSinglePointMargin);
}

// --- On the globe
// ------------------------------------------------------------------------------------------------

void LPData::create_shape(const intrusive_ptr<view3d> &view)
{
    // The sink starts afresh: the previous cloud goes.
    m_shape->create();
    m_shape->set_level(6, std::numeric_limits<unsigned>::max());
    // The count is limited before the cast, which would otherwise wrap for a size beyond unsigned.
    m_shape->reserve(
        static_cast<unsigned>(std::min<size_t>(m_points.size(), std::numeric_limits<unsigned>::max())));
    for (const LPPoint &p : m_points)
        m_shape->add_point(p.position, p.colour);
    m_shape->finish(view);
}

bool LPData::lookat(const intrusive_ptr<view3d> &view, bool animation) const
{
    if (!view || m_bounds.south > m_bounds.north)
        return false;
    return view->look_at_range(m_bounds, 1.0, animation, true, -2);
}

void LPData::set_visible(bool visible)
{
    m_visible = visible;
    m_shape->set_visible(visible);
}

void LPData::set_visible(const intrusive_ptr<CORVAShapeItemImpl> &item, bool visible)
{
    // A call meant for another item is ignored.
    if (item.get() == this)
        set_visible(visible);
}

CORVATreeItem LPData::refresh_tree(const CORVATreeItem &parent) const
{
    // The tree's handlers may ask the item while it is inserted: the data stays alive meanwhile.
    const intrusive_ptr<LPData> hold(const_cast<LPData *>(this));
    const pathname name = m_filename->filename().basename();
    return parent.InsertItem(name.c_str(), hold.get());
}

bool LPData::IconImageIndex(bool, const IconIndices *indices, int &index) const
{
    // Without an index table the index is -1, yet the method still returns true.
    index = indices != nullptr ? indices->entry(10) : -1;
    return true;
}
} // namespace ORVA

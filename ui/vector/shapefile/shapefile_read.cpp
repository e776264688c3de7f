// Reading a shapefile set: the main file's header and records (through the index when it has a
// sound header, else one record after the other), the dBASE table row by row beside them, and the
// projection. Counts and lengths read from the files are checked against the bytes present before
// anything is allocated.
#include <orva/ui/shapefile/shapefile.h>

#include <orva/encoding.h>
#include <orva/geometry/wkt.h>
#include <orva/http_stdio_file.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/view_resources.h>

#include <platform/codepage.h>
#include <platform/system_messages.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace ORVA::SHP
{
namespace
{
constexpr uint32_t kShpOpenShapeFailed = 152;
constexpr uint32_t kShpNotAValidShape = 153;
constexpr uint32_t kShpNotAValidDBF = 154;
constexpr uint32_t kShpRecordsSkipped = 398;
constexpr uint32_t kShpSkippedType = 399;
constexpr uint32_t kShpSkippedRepeated = 400;
constexpr uint32_t kShpSkippedFaulty = 401;
// The record numbers a message lists before it ends with an ellipsis.
constexpr size_t kShpListedRecords = 10;
constexpr int kShpShapeProgressSteps = 500;
constexpr int64_t kShpMaxMainPosition = std::numeric_limits<int32_t>::max();

int32_t shp_be32(const unsigned char *p) noexcept
{
    return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
                                uint32_t(p[3]));
}

int32_t shp_le32(const unsigned char *p) noexcept
{
    return static_cast<int32_t>(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 |
                                uint32_t(p[0]));
}

uint16_t shp_le16(const unsigned char *p) noexcept
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

double shp_double(const unsigned char *p) noexcept
{
    double value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

bool shp_read(std::FILE *stream, void *buffer, size_t count)
{
    return count == 0 || std::fread(buffer, 1, count, stream) == count;
}

bool shp_is_shape_header(const unsigned char *header) noexcept
{
    return shp_be32(header) == 9994 && shp_le32(header + 28) == 1000;
}

// The parts of a PolyLine or Polygon record (with Z: its Z form). A count that is negative, or
// whose arrays would not fit in the bytes the record may take, fails before allocating.
template <class Point>
bool shp_read_parts(std::FILE *stream, int64_t available, std::list<std::vector<Point>> &out)
{
    constexpr bool with_z = sizeof(Point) == sizeof(point_3<double>);
    unsigned char head[40];
    if (available < 40 || !shp_read(stream, head, sizeof head))
        return false;
    const int32_t part_count = shp_le32(head + 32);
    const int32_t point_count = shp_le32(head + 36);
    if (part_count < 0 || point_count < 0)
        return false;
    const int64_t need = 40 + 4 * int64_t(part_count) + 16 * int64_t(point_count) +
                         (with_z ? 16 + 8 * int64_t(point_count) : 0);
    if (need > available)
        return false;

    std::vector<int32_t> starts(static_cast<size_t>(part_count));
    std::vector<unsigned char> bytes(static_cast<size_t>(4 * int64_t(part_count)));
    if (!shp_read(stream, bytes.data(), bytes.size()))
        return false;
    for (size_t i = 0; i < starts.size(); ++i)
        starts[i] = shp_le32(bytes.data() + 4 * i);
    for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i] < 0 || starts[i] > point_count || (i > 0 && starts[i] < starts[i - 1]))
            return false;

    bytes.resize(static_cast<size_t>(16 * int64_t(point_count)));
    if (!shp_read(stream, bytes.data(), bytes.size()))
        return false;
    std::vector<Point> points(static_cast<size_t>(point_count));
    for (size_t i = 0; i < points.size(); ++i)
    {
        points[i].x = shp_double(bytes.data() + 16 * i);
        points[i].y = shp_double(bytes.data() + 16 * i + 8);
    }
    if constexpr (with_z)
    {
        bytes.resize(static_cast<size_t>(16 + 8 * int64_t(point_count)));
        if (!shp_read(stream, bytes.data(), bytes.size()))
            return false;
        for (size_t i = 0; i < points.size(); ++i)
            points[i].z = shp_double(bytes.data() + 16 + 8 * i);
    }

    out.clear();
    for (size_t j = 0; j < starts.size(); ++j)
    {
        const size_t first = static_cast<size_t>(starts[j]);
        const size_t last = j + 1 < starts.size() ? static_cast<size_t>(starts[j + 1]) : points.size();
        out.emplace_back(points.begin() + static_cast<std::ptrdiff_t>(first),
                         points.begin() + static_cast<std::ptrdiff_t>(last));
    }
    return true;
}

bool shp_is_ascii_space(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The class that holds a record of the shape type: the Z and M forms of a point and the M forms
// of lines and polygons are read as their base type (a PointZ keeps its height); null.
intrusive_ptr<Object> shp_make_object(int32_t type)
{
    switch (type)
    {
    case 1:
    case 11:
    case 21:
        return intrusive_ptr<Object>(new CPoint(type == 11));
    case 3:
    case 23:
        return intrusive_ptr<Object>(new CPolyLine);
    case 5:
    case 25:
        return intrusive_ptr<Object>(new CPolygon);
    case 13:
        return intrusive_ptr<Object>(new CPolyLineZ);
    case 15:
        return intrusive_ptr<Object>(new CPolygonZ);
    default:
        return intrusive_ptr<Object>();
    }
}

// The shape type whose bit the objects of a record set: the base type of the class that holds it.
int32_t shp_held_type(int32_t type) noexcept
{
    switch (type)
    {
    case 8:
    case 11:
    case 18:
    case 21:
    case 28:
        return 1;
    case 23:
        return 3;
    case 25:
        return 5;
    default:
        return type;
    }
}

const wchar_t *shp_type_name(int32_t type) noexcept
{
    switch (type)
    {
    case 0:
        return L"Null";
    case 1:
        return L"Point";
    case 3:
        return L"PolyLine";
    case 5:
        return L"Polygon";
    case 8:
        return L"MultiPoint";
    case 11:
        return L"PointZ";
    case 13:
        return L"PolyLineZ";
    case 15:
        return L"PolygonZ";
    case 18:
        return L"MultiPointZ";
    case 21:
        return L"PointM";
    case 23:
        return L"PolyLineM";
    case 25:
        return L"PolygonM";
    case 28:
        return L"MultiPointM";
    case 31:
        return L"MultiPatch";
    default:
        return nullptr;
    }
}

// A MultiPoint record (any of its three forms) as one point per member, each with the heights of
// the Z form. False when the counts do not fit the bytes the record may take.
bool shp_read_multipoint(std::FILE *stream, int64_t available, int32_t type,
                         std::vector<point_3<double>> &out)
{
    unsigned char head[36];
    if (available < 36 || !shp_read(stream, head, sizeof head))
        return false;
    const int32_t count = shp_le32(head + 32);
    if (count < 0 || 36 + 16 * int64_t(count) > available)
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(16 * int64_t(count)));
    if (!shp_read(stream, bytes.data(), bytes.size()))
        return false;
    out.assign(static_cast<size_t>(count), point_3<double>{0, 0, 0});
    for (size_t i = 0; i < out.size(); ++i)
    {
        out[i].x = shp_double(bytes.data() + 16 * i);
        out[i].y = shp_double(bytes.data() + 16 * i + 8);
    }
    if (type == 18 && 36 + 16 * int64_t(count) + 16 + 8 * int64_t(count) <= available)
    {
        bytes.resize(static_cast<size_t>(16 + 8 * int64_t(count)));
        if (shp_read(stream, bytes.data(), bytes.size()))
            for (size_t i = 0; i < out.size(); ++i)
                out[i].z = shp_double(bytes.data() + 16 + 8 * i);
    }
    return true;
}

// The code page a ".cpg" names: UTF-8, a Windows or DOS code page by number ("1252", "CP1252",
// "ANSI 1252", "windows-1252"), ISO 8859 by its part, or Shift_JIS; 0 for none or an unknown one.
uint32_t shp_code_page_of(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
               text.end());
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto number_after = [&](const char *prefix) -> uint32_t
    {
        const size_t n = std::strlen(prefix);
        if (text.compare(0, n, prefix) != 0 || text.size() == n || text.size() > n + 5)
            return 0;
        uint32_t value = 0;
        for (size_t i = n; i < text.size(); ++i)
        {
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                return 0;
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        }
        return value;
    };
    if (text == "UTF-8" || text == "UTF8" || text == "65001")
        return platform::CP_UTF8;
    if (text == "LATIN1" || text == "LATIN-1")
        return 28591;
    if (text == "SHIFT_JIS" || text == "SHIFT-JIS" || text == "SJIS" || text == "MS932")
        return 932;
    for (const char *prefix :
         {"ISO-8859-", "ISO8859-", "ISO_8859-", "ISO8859_", "ISO88591", "8859-", "8859_", "8859"})
    {
        // "ISO88591" is a whole name: part 1 only.
        if (std::strcmp(prefix, "ISO88591") == 0)
        {
            if (text == prefix)
                return 28591;
            continue;
        }
        const uint32_t part = number_after(prefix);
        if (part >= 1 && part <= 15)
            return 28590 + part;
    }
    for (const char *prefix : {"CP", "WINDOWS-", "ANSI", "OEM", ""})
        if (const uint32_t number = number_after(prefix); number >= 37 && number <= 65000)
            return number;
    return 0;
}

// The code page of the ".cpg" beside the main file; 0 when there is none or it names none that can
// be converted.
uint32_t shp_read_code_page(const pathname &path)
{
    http_stdio_file file;
    if (!file.open(path, L"rb"))
        return 0;
    char text[64] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    const uint32_t code_page = shp_code_page_of(std::string(text, n));
    return code_page != 0 && platform::is_code_page_known(code_page) ? code_page : 0;
}

CStringW shp_record_list(const std::vector<long> &records)
{
    CStringW list;
    for (size_t i = 0; i < records.size() && i < kShpListedRecords; ++i)
    {
        if (i > 0)
            list += L", ";
        CStringW number;
        number.Format(L"%ld", records[i]);
        list += number;
    }
    if (records.size() > kShpListedRecords)
    {
        CStringW more;
        more.Format(L", \u2026 (%zu)", records.size());
        list += more;
    }
    return list;
}

// The header and field descriptors of a dBASE table; false for any fault.
bool shp_read_dbf_header(http_stdio_file &file, std::vector<FieldDesc> &fields, uint32_t &record_length)
{
    unsigned char header[32];
    if (!shp_read(file, header, sizeof header))
        return false;
    const uint32_t header_length = shp_le16(header + 8);
    record_length = shp_le16(header + 10);
    // 32 bytes of header, 32 per field and the terminator, nothing else.
    if (header_length < 33 || (header_length - 32) % 32 != 1)
        return false;
    const uint32_t count = (header_length - 32) / 32;
    const int64_t length = file.file_length();
    if (length >= 0 && int64_t(header_length) > length)
        return false;

    std::vector<unsigned char> descriptors(size_t(count) * 32 + 1);
    if (!shp_read(file, descriptors.data(), descriptors.size()) || descriptors.back() != 0x0D)
        return false;
    fields.resize(count);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned char *d = descriptors.data() + size_t(i) * 32;
        FieldDesc &field = fields[i];
        std::memcpy(field.name, d, 11);
        field.name[11] = 0;
        size_t n = std::strlen(field.name);
        while (n > 0 && field.name[n - 1] == ' ')
            field.name[--n] = 0;
        field.type = static_cast<char>(d[11]);
        field.length = d[16];
        field.decimals = d[17];
        if (field.length == 0)
            return false;
        field.text_offset = static_cast<int32_t>(1 + sum + i);
        sum += field.length;
    }
    return 1 + sum == record_length;
}
} // namespace

// --- Objects --------------------------------------------------------------------------------------

void Object::set_recdata(const std::vector<FieldDesc> &fields, const char *record, size_t record_length,
                         uint32_t code_page)
{
    m_record.assign(record_length + fields.size(), 0);
    size_t source = 1;
    for (const FieldDesc &field : fields)
    {
        if (source + field.length > record_length)
            break;
        const char *from = record + source;
        const char *end = from + field.length;
        source += field.length;
        if (const void *nul = std::memchr(from, 0, field.length))
            end = static_cast<const char *>(nul);
        while (from < end && shp_is_ascii_space(*from))
            ++from;
        char *to = m_record.data() + field.text_offset;
        size_t n = static_cast<size_t>(end - from);
        std::memcpy(to, from, n);
        // A blank that is the second byte of a double-byte character belongs to it.
        while (n > 0 && shp_is_ascii_space(to[n - 1]) && !IsDBCSTrailPtr(code_page, to, to + n - 1))
            --n;
        // An empty date is stored as eight zeros (or blanks): it shows empty.
        if (field.type == 'D' && n > 0 && std::all_of(to, to + n, [](char c) { return c == '0'; }))
            n = 0;
        // A number without a value is stored as asterisks across the field (GDAL writes them so):
        // it shows, and is exported, empty, as GDAL reads it.
        if ((field.type == 'N' || field.type == 'F') && n > 0 &&
            std::all_of(to, to + n, [](char c) { return c == '*'; }))
            n = 0;
        to[n] = 0;
    }
}

const char *Object::text_at(int32_t offset) const noexcept
{
    if (offset < 0 || static_cast<size_t>(offset) >= m_record.size())
        return "";
    return m_record.data() + offset;
}

const char *Object::text(const FieldDesc &field) const noexcept
{
    return text_at(field.text_offset);
}

bool CPoint::load(std::FILE *stream, int64_t available)
{
    unsigned char bytes[16];
    if (available < 16 || !shp_read(stream, bytes, sizeof bytes))
        return false;
    m_point.x = shp_double(bytes);
    m_point.y = shp_double(bytes + 8);
    m_marker_size = 8;
    // A PointZ's height follows; a record without it is read as a point on the ground.
    if (m_has_height && (available < 24 || !shp_read(stream, bytes, 8)))
        m_has_height = false;
    if (m_has_height)
        m_height = shp_double(bytes);
    return true;
}

bool CPolyLine::load(std::FILE *stream, int64_t available)
{
    return shp_read_parts(stream, available, m_parts);
}

bool CPolyLineZ::load(std::FILE *stream, int64_t available)
{
    return shp_read_parts(stream, available, m_parts);
}

bool CPolygon::load(std::FILE *stream, int64_t available)
{
    m_filled = true;
    return shp_read_parts(stream, available, m_rings);
}

bool CPolygonZ::load(std::FILE *stream, int64_t available)
{
    return shp_read_parts(stream, available, m_rings);
}

// --- The file set ------------------------------------------------------------------------------------

void Shape::set_message(uint32_t id, const pathname &path)
{
    const scoped_resource_module module(view_module_handle());
    m_error_message = view_resource_mgr().formatString(id, path.c_str());
}

void Shape::clear()
{
    detach();
    m_fields.clear();
    m_objects.clear();
    m_highlights.clear();
    *m_filename = pathname();
    m_particular_attribute_name.Empty();
    m_value_styles.clear();
    m_error_message.Empty();
    m_projection_modified = false;
    m_attributes_modified = false;
    m_type_bits = 0;
    m_source_scheme = 0;
    m_code_page = 0;
    m_skipped.clear();
    m_projection_file_present = false;
}

bool Shape::load(const pathname &path, CORVAFrameProgress *progress)
{
    clear();
    pathname index_path(path), table_path(path), projection_path(path), style_path(path);
    index_path.append_suffix(L".shx", true);
    table_path.append_suffix(L".dbf", true);
    projection_path.append_suffix(L".prj", true);
    style_path.append_suffix(L".atr", true);

    http_stdio_file main;
    if (!main.open(path, L"rb"))
    {
        // A download code: its own text, or for a Win32 code in HRESULT form the system's.
        const uint32_t code = static_cast<uint32_t>(main.hr());
        const wchar_t *text = code == 0 ? nullptr : platform::system_message_text(code);
        if (text == nullptr && (code & 0xFFFF0000u) == 0x80070000u)
            text = platform::system_message_text(code & 0xFFFFu);
        if (text != nullptr)
        {
            m_error_message = text;
            m_error_message.TrimRight(L"\r\n");
        }
        else
            set_message(kShpOpenShapeFailed, path);
        return false;
    }
    unsigned char header[100];
    if (!shp_read(main, header, sizeof header) || !shp_is_shape_header(header))
    {
        set_message(kShpNotAValidShape, path);
        return false;
    }
    const int64_t file_size = main.file_length();

    http_stdio_file index;
    bool use_index = index.open(index_path, L"rb");
    if (use_index && (!shp_read(index, header, sizeof header) || !shp_is_shape_header(header)))
    {
        index.close();
        use_index = false;
    }

    http_stdio_file table;
    const bool use_table = table.open(table_path, L"rb");
    uint32_t record_length = 0;
    if (use_table && !shp_read_dbf_header(table, m_fields, record_length))
    {
        set_message(kShpNotAValidDBF, table_path);
        return false;
    }
    std::vector<char> record(record_length);

    pathname code_page_path(path);
    code_page_path.append_suffix(L".cpg", true);
    m_code_page = use_table ? shp_read_code_page(code_page_path) : 0;

    if (progress != nullptr)
        progress->SetRange(file_size, kShpShapeProgressSteps);

    // The byte ranges of the records read so far (start to end): an index that names a record
    // again, or a range that overlaps one read, gets no object, so that the objects never take more
    // than the bytes of the main file.
    std::map<int64_t, int64_t> read_ranges;
    std::map<int32_t, std::vector<long>> skipped_types;
    std::vector<long> repeated, faulty;
    std::vector<point_3<double>> members;
    long record_number = 0;
    int64_t record_start = 100;
    for (;;)
    {
        if (use_index)
        {
            unsigned char entry[8];
            if (!shp_read(index, entry, sizeof entry))
                break;
            record_start = 2 * int64_t(shp_be32(entry));
            if (record_start < 0 || record_start > kShpMaxMainPosition ||
                !main.seek(static_cast<int32_t>(record_start), SEEK_SET))
                break;
        }
        unsigned char start[12];
        if (!shp_read(main, start, sizeof start))
            break;
        if (use_table && !shp_read(table, record.data(), record.size()))
            break;
        ++record_number;
        const int64_t noted = record_start + 12;
        if (progress != nullptr)
            progress->SetPos(noted);

        const int32_t content_words = shp_be32(start + 4);
        const int32_t type = shp_le32(start + 8);
        int64_t available = 2 * int64_t(content_words) - 4;
        if (file_size >= 0)
            available = std::min(available, file_size - noted);
        const int64_t record_end = noted + std::max<int64_t>(available, 0);
        bool overlaps = false;
        if (use_index)
        {
            const auto after = read_ranges.upper_bound(record_start);
            overlaps = (after != read_ranges.end() && after->first < record_end) ||
                       (after != read_ranges.begin() && std::prev(after)->second > record_start);
        }
        if (overlaps)
            repeated.push_back(record_number);
        else
        {
            if (use_index)
                read_ranges.emplace(record_start, record_end);
            const auto add = [&](intrusive_ptr<Object> object)
            {
                if (use_table)
                    object->set_recdata(m_fields, record.data(), record.size(), m_code_page);
                m_objects.push_back(std::move(object));
            };
            if (type == 8 || type == 18 || type == 28)
            {
                if (available >= 0 && shp_read_multipoint(main, available, type, members) && !members.empty())
                {
                    for (const point_3<double> &member : members)
                        add(intrusive_ptr<Object>(new CPoint(member, type == 18)));
                    m_type_bits |= 1u << shp_held_type(type);
                }
                else
                    faulty.push_back(record_number);
            }
            else if (intrusive_ptr<Object> object = shp_make_object(type))
            {
                if (available >= 0 && object->load(main, available))
                {
                    add(std::move(object));
                    m_type_bits |= 1u << shp_held_type(type);
                }
                else
                    faulty.push_back(record_number);
            }
            else
                skipped_types[type].push_back(record_number);
        }

        if (!use_index)
        {
            // A length that would not move past this record (or beyond the 2 GiB the positions can
            // address) ends the reading like the end of the file.
            const int64_t next = record_start + 8 + 2 * int64_t(content_words);
            if (content_words < 2 || next <= record_start || next > kShpMaxMainPosition ||
                !main.seek(static_cast<int32_t>(next), SEEK_SET))
                break;
            record_start = next;
        }
    }
    for (auto &[type, records] : skipped_types)
    {
        CStringW name;
        if (const wchar_t *known = shp_type_name(type))
            name = known;
        else
            name.Format(L"%d", type);
        m_skipped.push_back({name, std::move(records)});
    }
    {
        const scoped_resource_module module(view_module_handle());
        if (!faulty.empty())
            m_skipped.push_back({view_resource_mgr().getString(kShpSkippedFaulty), std::move(faulty)});
        if (!repeated.empty())
            m_skipped.push_back({view_resource_mgr().getString(kShpSkippedRepeated), std::move(repeated)});
    }

    {
        http_stdio_file projection_file;
        m_projection_file_present = projection_file.open(projection_path, L"rb");
    }
    OGC::WKT::CoordinateSystem projection;
    m_cs = projection.load(projection_path) ? projection.detect_type() : CoordinateSystem();

    m_source_scheme = main.scheme();
    if (m_source_scheme != http_stdio_file::SCHEME_HTTP)
        load_attributes(style_path);
    *m_filename = path;
    return true;
}

CStringW Shape::skipped_message() const
{
    if (m_skipped.empty())
        return CStringW();
    const scoped_resource_module module(view_module_handle());
    const resource_mgr &texts = view_resource_mgr();
    CStringW message = texts.formatString(kShpRecordsSkipped, m_filename->c_str());
    for (const skipped_records &skipped : m_skipped)
    {
        const CStringW list = shp_record_list(skipped.records);
        message += L"\n";
        message += texts.formatString(kShpSkippedType, skipped.reason.GetString(), list.GetString());
    }
    return message;
}

int Shape::find_field_desc(const char *name) const
{
    // ASCII letters only fold, as the field names of dBASE tables are compared.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        const char *a = m_fields[i].name;
        const char *b = name;
        while (*a != 0 && lower(*a) == lower(*b))
            ++a, ++b;
        if (*a == 0 && *b == 0)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace ORVA::SHP

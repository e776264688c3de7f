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

#include <platform/system_messages.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ORVA::SHP
{
namespace
{
constexpr uint32_t kShpOpenShapeFailed = 152;
constexpr uint32_t kShpNotAValidShape = 153;
constexpr uint32_t kShpNotAValidDBF = 154;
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

intrusive_ptr<Object> shp_make_object(int32_t type)
{
    switch (type)
    {
    case 1:
        return intrusive_ptr<Object>(new CPoint);
    case 3:
        return intrusive_ptr<Object>(new CPolyLine);
    case 5:
        return intrusive_ptr<Object>(new CPolygon);
    case 13:
        return intrusive_ptr<Object>(new CPolyLineZ);
    case 15:
        return intrusive_ptr<Object>(new CPolygonZ);
    default:
        return intrusive_ptr<Object>();
    }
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

void Object::set_recdata(const std::vector<FieldDesc> &fields, const char *record, size_t record_length)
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
        while (n > 0 && shp_is_ascii_space(to[n - 1]) && !IsDBCSTrailPtr(0, to, to + n - 1))
            --n;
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

    if (progress != nullptr)
        progress->SetRange(file_size, kShpShapeProgressSteps);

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
        const int64_t noted = record_start + 12;
        if (progress != nullptr)
            progress->SetPos(noted);

        const int32_t content_words = shp_be32(start + 4);
        const int32_t type = shp_le32(start + 8);
        int64_t available = 2 * int64_t(content_words) - 4;
        if (file_size >= 0)
            available = std::min(available, file_size - noted);
        if (intrusive_ptr<Object> object = shp_make_object(type);
            object && available >= 0 && object->load(main, available))
        {
            if (use_table)
                object->set_recdata(m_fields, record.data(), record.size());
            m_objects.push_back(object);
            m_type_bits |= 1u << type;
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

    OGC::WKT::CoordinateSystem projection;
    m_cs = projection.load(projection_path) ? projection.detect_type() : CoordinateSystem();

    m_source_scheme = main.scheme();
    if (m_source_scheme != http_stdio_file::SCHEME_HTTP)
        load_attributes(style_path);
    *m_filename = path;
    return true;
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

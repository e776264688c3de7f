// A small writer of shapefile sets for the tests: main file and index from a list of records, a
// dBASE table from fields and rows, with ways to break each of them on purpose.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace shp_test
{
// Builds the bytes of a shapefile set in memory and puts them on disk only through write. The put
// helpers append to a growing string; contents makes one record body from them, and build strings
// the bodies together, filling the index in the same pass so that its offsets match the main file.
// The table comes separately from dbf, and nothing checks its row count against the records.
// Override values replace a written number only, never the data behind it, so a file can
// contradict itself.
struct xyz
{
    double x, y, z;
};

struct record
{
    int32_t type = 0;           // 1, 3, 5, 8, 13, 15
    std::vector<int32_t> parts; // start indices
    std::vector<xyz> points;
    int32_t content_words = -1;      // written instead of the true content length when not -1
    // INT32_MIN is the unset mark here, so that 0 and -1 can themselves be written as counts.
    int32_t point_count = INT32_MIN; // written instead of the true count when set
};

inline void put_be32(std::string &out, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    out += char(u >> 24), out += char(u >> 16), out += char(u >> 8), out += char(u);
}
inline int32_t be32_at(const std::string &bytes, size_t at)
{
    // The step through unsigned char keeps a byte such as 0xFF at 255; a signed char would widen
    // to 0xFFFFFFFF and flood the other three bytes. Nothing checks the range: four bytes must
    // exist from the given position.
    const auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return static_cast<int32_t>(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
}
inline void put_le32(std::string &out, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    out += char(u), out += char(u >> 8), out += char(u >> 16), out += char(u >> 24);
}
inline void put_le16(std::string &out, uint16_t v)
{
    out += char(v), out += char(v >> 8);
}
inline void put_double(std::string &out, double v)
{
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    out.append(bytes, 8);
}

inline void put_box(std::string &out, const std::vector<xyz> &points)
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const xyz &p = points[i];
        // The first point seeds all four bounds, so the zeros above survive only for an empty
        // list. Without this, points around 135, 35 would get a box reaching back to 0, 0.
        if (i == 0 || p.x < x0)
            x0 = p.x;
        if (i == 0 || p.y < y0)
            y0 = p.y;
        if (i == 0 || p.x > x1)
            x1 = p.x;
        if (i == 0 || p.y > y1)
            y1 = p.y;
    }
    put_double(out, x0), put_double(out, y0), put_double(out, x1), put_double(out, y1);
}

inline std::string contents(const record &r)
{
    std::string out;
    put_le32(out, r.type);
    // Only the written number changes: with point_count 5 and two points, the record says 5 and
    // still holds two.
    const int32_t count = r.point_count != INT32_MIN ? r.point_count : int32_t(r.points.size());
    switch (r.type)
    {
    case 1:
        // A point record has no box or counts, so parts and point_count are ignored; at throws
        // when the record has no point.
        put_double(out, r.points.at(0).x), put_double(out, r.points.at(0).y);
        break;
    case 8:
        put_box(out, r.points);
        put_le32(out, count);
        for (const xyz &p : r.points)
            put_double(out, p.x), put_double(out, p.y);
        break;
    case 3:
    case 5:
    case 13:
    case 15:
        put_box(out, r.points);
        put_le32(out, int32_t(r.parts.size()));
        put_le32(out, count);
        for (int32_t s : r.parts)
            put_le32(out, s);
        for (const xyz &p : r.points)
            put_double(out, p.x), put_double(out, p.y);
        if (r.type == 13 || r.type == 15)
        {
            double z0 = 0, z1 = 0;
            for (const xyz &p : r.points)
                z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
            put_double(out, z0), put_double(out, z1);
            for (const xyz &p : r.points)
                put_double(out, p.z);
            // The measures, which the reader never takes.
            put_double(out, 0), put_double(out, 0);
            for (size_t i = 0; i < r.points.size(); ++i)
                put_double(out, 1e9 + double(i));
        }
        break;
    // Any other type gives just its four type bytes, a content of 2 words.
    default:
        break;
    }
    return out;
}

inline std::string header(int32_t type, int32_t file_words, int32_t code = 9994, int32_t version = 1000)
{
    std::string out;
    put_be32(out, code);
    out.append(20, '\0');
    put_be32(out, file_words);
    put_le32(out, version);
    put_le32(out, type);
    // The box stays zero whatever the records hold. With these 64 bytes the header is 100 long,
    // the figure build adds to its offsets.
    for (int i = 0; i < 8; ++i)
        put_double(out, 0);
    return out;
}

struct file_set
{
    std::string shp, shx;
};

inline file_set build(const std::vector<record> &records, int32_t type = 3)
{
    std::string body, index;
    int32_t number = 1;
    for (const record &r : records)
    {
        const std::string c = contents(r);
        // Taken before the body grows, so it is the start of this record's own header, in 16-bit
        // words. The first is 100 / 2 = 50; after one point record of 8 + 20 bytes the next is 128
        // / 2 = 64.
        put_be32(index, int32_t((100 + body.size()) / 2));
        put_be32(index, int32_t(c.size() / 2));
        put_be32(body, number++);
        // The override goes into the main file only; the index keeps the true length, and the
        // following offsets still count the real bytes.
        put_be32(body, r.content_words != -1 ? r.content_words : int32_t(c.size() / 2));
        body += c;
    }
    return {header(type, int32_t((100 + body.size()) / 2)) + body,
            header(type, int32_t((100 + index.size()) / 2)) + index};
}

struct field
{
    std::string name;
    char type;
    uint8_t length;
};

struct dbf_options
{
    int header_length = -1; // the written header length when not -1
    int record_length = -1;
    char terminator = 0x0D;
    std::vector<char> flags; // deletion flag per row (default ' ')
};

inline std::string dbf(const std::vector<field> &fields, const std::vector<std::vector<std::string>> &rows,
                       const dbf_options &options = {})
{
    std::string out;
    out += char(3), out += char(126), out += char(12), out += char(19);
    put_le32(out, int32_t(rows.size()));
    // Starts at 1 for the deletion flag before each row: fields of 24, 8 and 1 give 34.
    int record_length = 1;
    for (const field &f : fields)
        record_length += f.length;
    // 32 fixed bytes, 32 per field and the terminator: three fields give 129.
    put_le16(out, uint16_t(options.header_length != -1 ? options.header_length
                                                       : 32 + 32 * int(fields.size()) + 1));
    put_le16(out, uint16_t(options.record_length != -1 ? options.record_length : record_length));
    out.append(20, '\0');
    for (const field &f : fields)
    {
        std::string d(32, '\0');
        // At most 11 bytes are copied, so a longer name is cut before the type at byte 11; a
        // shorter one keeps its zero padding.
        std::memcpy(d.data(), f.name.data(), std::min<size_t>(11, f.name.size()));
        d[11] = f.type;
        d[16] = char(f.length);
        out += d;
    }
    out += options.terminator;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        out += r < options.flags.size() ? options.flags[r] : ' ';
        for (size_t i = 0; i < fields.size(); ++i)
        {
            std::string v = i < rows[r].size() ? rows[r][i] : std::string();
            // Pads with blanks or cuts to the field's exact width, since rows have no separators.
            // A cell missing from a short row becomes all blanks.
            v.resize(fields[i].length, ' ');
            out += v;
        }
    }
    out += char(0x1A);
    return out;
}

inline void write(const std::string &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so a load right after it finds the
    // whole file. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace shp_test

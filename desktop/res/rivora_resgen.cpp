// Makes the desktop program's resources at build time from the texts of this folder:
//
//   rivora_resgen menu <menu.txt> <output>         the menu as an RT_MENU resource holds it
//   rivora_resgen icons <output folder>            icon_<n>.ico (RT_ICON images) and group_100.ico
//                                                  (the RT_GROUP_ICON directory over them)
//   rivora_resgen strings <output.cpp> <LANG>=<strings.txt> ...
//                                                  the string tables of the languages as C++
//
// The icon is drawn from simple shapes (a globe crossed by a river), so it carries no outside
// artwork. Errors name the file and line and leave no output; an existing output with the same
// bytes is left alone, so the program is not relinked for nothing.
#include <platform/utf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using bytes = std::vector<unsigned char>;

void put16(bytes &b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(bytes &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

bool write_if_changed(const std::string &path, const bytes &data)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in && bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) == data)
            return true;
    }
    const std::string temporary = path + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
        return false;
    }
    return true;
}

bool read_text(const std::string &path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot open the file\n", path.c_str());
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// The lines of a text without comments ("#" first on the line) and blank lines, with their numbers.
std::vector<std::pair<int, std::string>> content_lines(const std::string &text)
{
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);)
    {
        ++number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        lines.emplace_back(number, line.substr(first));
    }
    return lines;
}

// --- The menu ---------------------------------------------------------------------------------

struct menu_item
{
    bool popup = false;
    unsigned id = 0;
    std::wstring text;
    std::vector<menu_item> items;
};

// A quoted text at the start of rest (\" and \\ inside); false when there is none.
bool quoted(const std::string &rest, std::wstring &out)
{
    if (rest.empty() || rest[0] != '"')
        return false;
    std::string text;
    for (size_t i = 1; i < rest.size(); ++i)
    {
        if (rest[i] == '\\' && i + 1 < rest.size())
            text += rest[++i];
        else if (rest[i] == '"')
        {
            if (rest.find_first_not_of(" \t", i + 1) != std::string::npos)
                return false;
            out = platform::from_utf8(text);
            return true;
        }
        else
            text += rest[i];
    }
    return false;
}

bool parse_menu(const std::string &text, std::vector<menu_item> &top, std::string &error)
{
    const auto fail = [&error](const std::string &what) {
        error = what;
        return false;
    };
    std::vector<std::vector<menu_item> *> levels{&top};
    for (const auto &[number, line] : content_lines(text))
    {
        const std::string where = "line " + std::to_string(number) + ": ";
        const size_t blank = line.find_first_of(" \t");
        const std::string word = line.substr(0, blank);
        const std::string rest =
            blank == std::string::npos ? std::string() : line.substr(line.find_first_not_of(" \t", blank));
        menu_item item;
        if (word == "END" && rest.empty())
        {
            if (levels.size() == 1)
                return fail(where + "END without POPUP");
            if (levels.back()->empty())
                return fail(where + "a sub-menu needs an item");
            levels.pop_back();
            continue;
        }
        if (word == "POPUP" && quoted(rest, item.text))
        {
            item.popup = true;
            levels.back()->push_back(std::move(item));
            levels.push_back(&levels.back()->back().items);
            continue;
        }
        if (word == "MENUITEM" && rest == "SEPARATOR")
        {
            levels.back()->push_back(std::move(item));
            continue;
        }
        if (word == "MENUITEM")
        {
            const size_t digits = rest.find_first_not_of("0123456789");
            if (digits == 0 || digits == std::string::npos || rest.size() - digits < 2)
                return fail(where + "MENUITEM needs an id and a text");
            item.id = static_cast<unsigned>(std::stoul(rest.substr(0, digits)));
            const std::string after = rest.substr(rest.find_first_not_of(" \t", digits));
            if (item.id == 0 || item.id > 0xFFFF || !quoted(after, item.text))
                return fail(where + "MENUITEM needs an id from 1 to 65535 and a quoted text");
            levels.back()->push_back(std::move(item));
            continue;
        }
        return fail(where + "unknown line");
    }
    if (levels.size() != 1)
        return fail("a POPUP is not closed by END");
    if (top.empty())
        return fail("the menu has no item");
    return true;
}

void write_menu_level(bytes &out, const std::vector<menu_item> &items)
{
    constexpr unsigned kPopup = 0x10, kEnd = 0x80;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const menu_item &item = items[i];
        put16(out, (item.popup ? kPopup : 0) | (i + 1 == items.size() ? kEnd : 0));
        if (!item.popup)
            put16(out, item.id);
        for (char16_t unit : platform::to_utf16(item.text))
            put16(out, unit);
        put16(out, 0);
        if (item.popup)
            write_menu_level(out, item.items);
    }
}

int make_menu(const std::string &input, const std::string &output)
{
    std::string text, error;
    std::vector<menu_item> top;
    if (!read_text(input, text))
        return 1;
    if (!parse_menu(text, top, error))
    {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    bytes out;
    put16(out, 0); // version
    put16(out, 0); // offset of the items after the header
    write_menu_level(out, top);
    return write_if_changed(output, out) ? 0 : 1;
}

// --- The icon ---------------------------------------------------------------------------------

// Straight ARGB of the icon at side n: a blue globe with a lighter rim of light, green land and a
// river winding across it, transparent outside; the edge is smoothed over one pixel.
std::vector<uint32_t> draw_icon(int n)
{
    std::vector<uint32_t> px(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
    const double c = n / 2.0, radius = n / 2.0 - std::max(0.5, n / 32.0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Coordinates on the unit disc.
            const double u = (x + 0.5 - c) / radius, v = (y + 0.5 - c) / radius;
            const double r = std::sqrt(u * u + v * v);
            const double cover = std::clamp((1.0 - r) * radius + 0.5, 0.0, 1.0);
            if (cover <= 0)
                continue;
            // Sea, darker towards the edge, lit from the upper left.
            const double light = std::clamp(1.0 - 0.55 * r + 0.25 * (-u - v) / 1.4, 0.2, 1.0);
            double red = 30 * light, green = 90 * light, blue = 200 * light;
            // Land: two blobs.
            const double land = std::max(1.0 - std::hypot(u + 0.25, v + 0.2) / 0.45, 1.0 - std::hypot(u - 0.35, v - 0.35) / 0.35);
            if (land > 0)
            {
                red = 70 * light;
                green = 160 * light;
                blue = 70 * light;
            }
            // The river: a sine across the globe, a fixed share of its width.
            const double river = v - 0.22 * std::sin(u * 3.4) + 0.05;
            if (std::abs(river) < std::max(0.07, 1.5 / radius) && land > -0.2)
            {
                red = 120;
                green = 200;
                blue = 255;
            }
            const auto channel = [](double value) { return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 255.0))); };
            px[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] =
                channel(cover * 255) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
        }
    return px;
}

// One icon image as an RT_ICON resource holds it: the info header with the height of the colour
// and the mask rows together, the colour rows bottom up, then the AND mask.
bytes icon_image(int n)
{
    const std::vector<uint32_t> px = draw_icon(n);
    const uint32_t mask_stride = ((static_cast<uint32_t>(n) + 31) / 32) * 4;
    bytes dib;
    put32(dib, 40);
    put32(dib, static_cast<uint32_t>(n));
    put32(dib, static_cast<uint32_t>(2 * n));
    put16(dib, 1);
    put16(dib, 32);
    put32(dib, 0);
    put32(dib, static_cast<uint32_t>(n * n * 4) + mask_stride * static_cast<uint32_t>(n));
    for (int i = 0; i < 4; ++i)
        put32(dib, 0);
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x)
            put32(dib, px[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)]);
    for (int y = n - 1; y >= 0; --y)
    {
        bytes row(mask_stride, 0);
        for (int x = 0; x < n; ++x)
            if ((px[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] >> 24) == 0)
                row[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

int make_icons(const std::string &folder)
{
    const int sides[] = {16, 32, 48, 256};
    bytes group;
    put16(group, 0);
    put16(group, 1);
    put16(group, static_cast<unsigned>(std::size(sides)));
    bool ok = true;
    for (size_t i = 0; i < std::size(sides); ++i)
    {
        const int n = sides[i];
        const bytes image = icon_image(n);
        const unsigned id = static_cast<unsigned>(i + 1);
        ok = write_if_changed(folder + "/icon_" + std::to_string(id) + ".ico", image) && ok;
        group.push_back(static_cast<unsigned char>(n == 256 ? 0 : n));
        group.push_back(static_cast<unsigned char>(n == 256 ? 0 : n));
        group.push_back(0); // colour count: none below 8 bits
        group.push_back(0);
        put16(group, 1);
        put16(group, 32);
        put32(group, static_cast<uint32_t>(image.size()));
        put16(group, id);
    }
    return write_if_changed(folder + "/group_100.ico", group) && ok ? 0 : 1;
}

// --- The string tables ------------------------------------------------------------------------

// A C++ wide literal of the text: ASCII as it is (quotes and backslashes escaped), anything else
// as a universal character name.
std::string wide_literal(const std::wstring &text)
{
    std::string out = "L\"";
    for (wchar_t ch : text)
    {
        const auto code = static_cast<uint32_t>(ch);
        if (ch == L'"' || ch == L'\\')
            out += '\\', out += static_cast<char>(ch);
        else if (code >= 0x20 && code < 0x7F)
            out += static_cast<char>(ch);
        else
        {
            char name[16];
            std::snprintf(name, sizeof name, "\\U%08X", static_cast<unsigned>(code));
            out += name;
        }
    }
    return out + "\"";
}

int make_strings(const std::string &output, int count, char **languages)
{
    std::string tables, entries;
    for (int i = 0; i < count; ++i)
    {
        const std::string argument = languages[i];
        const size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0)
        {
            std::fprintf(stderr, "rivora_resgen: \"%s\" is no <LANG>=<file>\n", argument.c_str());
            return 2;
        }
        const std::string language = argument.substr(0, equals), file = argument.substr(equals + 1);
        std::string text;
        if (!read_text(file, text))
            return 1;
        tables += "const platform::string_resource kStrings" + std::to_string(i) + "[] = {\n";
        size_t rows = 0;
        for (const auto &[number, line] : content_lines(text))
        {
            const size_t tab = line.find('\t');
            const std::string id = line.substr(0, tab);
            if (tab == std::string::npos || id.empty() || id.size() > 5 ||
                id.find_first_not_of("0123456789") != std::string::npos || std::stoul(id) > 0xFFFF)
            {
                std::fprintf(stderr, "%s: line %d: expected an id from 0 to 65535, a tab and the text\n",
                             file.c_str(), number);
                return 1;
            }
            tables += "    {" + id + ", " + wide_literal(platform::from_utf8(line.substr(tab + 1))) + "},\n";
            ++rows;
        }
        if (rows == 0)
        {
            std::fprintf(stderr, "%s: no strings\n", file.c_str());
            return 1;
        }
        tables += "};\n";
        entries += "    {" + wide_literal(platform::from_utf8(language)) + ", kStrings" + std::to_string(i) + ", " +
                   std::to_string(rows) + "},\n";
    }
    const std::string source = "// Generated by rivora_resgen from the program's string tables.\n"
                               "#include \"program_strings.h\"\n\n"
                               "namespace rivora\n{\nnamespace\n{\n" +
                               tables + "} // namespace\n\nconst program_string_table kProgramStringTables[] = {\n" +
                               entries + "};\nconst size_t kProgramStringTableCount = " + std::to_string(count) +
                               ";\n} // namespace rivora\n";
    return write_if_changed(output, bytes(source.begin(), source.end())) ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "menu" && argc == 4)
        return make_menu(argv[2], argv[3]);
    if (mode == "icons" && argc == 3)
        return make_icons(argv[2]);
    if (mode == "strings" && argc >= 4)
        return make_strings(argv[2], argc - 3, argv + 3);
    std::fprintf(stderr, "usage: rivora_resgen menu <menu.txt> <output> | icons <folder> | "
                         "strings <output.cpp> <LANG>=<strings.txt>...\n");
    return 2;
}

// INI texts in memory and INI files on disk.
//
// ORVA::profile parses a wide INI text into sections and entries whose names and values point
// into its own copy of the text, and answers typed questions about it. The GetLocalProfile*,
// WriteLocalProfile* and DeleteLocalProfile* functions read and write INI files on disk with the
// kernel's text forms for numbers, colours and paths.
#pragma once

#include <orva/geometry/values.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/xbuffer.h>

#include <platform/gdi_records.h>

#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

namespace ORVA
{
using platform::COLORREF;

class profile
{
public:
    // Names compared without regard to case.
    struct less_nocase
    {
        bool operator()(const wchar_t *a, const wchar_t *b) const noexcept;
    };

    struct section_data
    {
        const wchar_t *name = nullptr;
        std::vector<std::pair<const wchar_t *, const wchar_t *>> entries; // in text order
        std::map<const wchar_t *, const wchar_t *, less_nocase> index;    // the last value of a key
    };
    using const_iterator = std::list<section_data>::const_iterator;

    profile() = default;
    profile(const profile &other);
    profile(profile &&other) noexcept;
    profile &operator=(const profile &other);
    profile &operator=(profile &&other) noexcept;
    ~profile() = default;

    // Replaces the content by the parse of the wide text in buffer (UTF-16 units as the kernel's
    // wchar_t, no byte-order mark); the caller's buffer is never written.
    void load(const xbuffer &buffer);

    const section_data *find_section(const wchar_t *name) const;
    const_iterator section_begin() const { return m_sections.begin(); }
    const_iterator section_end() const { return m_sections.end(); }

    const wchar_t *get_string(const section_data *section, const wchar_t *key, const wchar_t *def) const;
    int get_int(const section_data *section, const wchar_t *key, int def) const;
    double get_double(const section_data *section, const wchar_t *key, double def) const;
    COLORREF get_color(const section_data *section, const wchar_t *key, COLORREF def) const;
    rect2i get_rect(const section_data *section, const wchar_t *key, const rect2i &def) const;
    size2i get_size(const section_data *section, const wchar_t *key, const size2i &def) const;
    bool get_bool(const section_data *section, const wchar_t *key, bool def, bool *found = nullptr) const;

    const wchar_t *get_string(const wchar_t *section, const wchar_t *key, const wchar_t *def) const
    {
        return get_string(find_section(section), key, def);
    }
    int get_int(const wchar_t *section, const wchar_t *key, int def) const
    {
        return get_int(find_section(section), key, def);
    }
    double get_double(const wchar_t *section, const wchar_t *key, double def) const
    {
        return get_double(find_section(section), key, def);
    }
    COLORREF get_color(const wchar_t *section, const wchar_t *key, COLORREF def) const
    {
        return get_color(find_section(section), key, def);
    }
    rect2i get_rect(const wchar_t *section, const wchar_t *key, const rect2i &def) const
    {
        return get_rect(find_section(section), key, def);
    }
    size2i get_size(const wchar_t *section, const wchar_t *key, const size2i &def) const
    {
        return get_size(find_section(section), key, def);
    }
    bool get_bool(const wchar_t *section, const wchar_t *key, bool def, bool *found = nullptr) const
    {
        return get_bool(find_section(section), key, def, found);
    }

private:
    void rebuild_index();

    std::list<section_data> m_sections;
    std::map<const wchar_t *, section_data *, less_nocase> m_index;
    xbuffer m_text;
};

// --- INI files on disk (file, section, key first) ---------------------------------------------
unsigned GetLocalProfileInt(const wchar_t *file, const wchar_t *section, const wchar_t *key, int def);
int WriteLocalProfileInt(const wchar_t *file, const wchar_t *section, const wchar_t *key, int value);
int64_t GetLocalProfileInt64(const wchar_t *file, const wchar_t *section, const wchar_t *key, int64_t def);
int WriteLocalProfileInt64(const wchar_t *file, const wchar_t *section, const wchar_t *key, int64_t value);
// Values longer than 4,095 characters are cut; a null default counts as empty.
CStringW GetLocalProfileString(const wchar_t *file, const wchar_t *section, const wchar_t *key, const wchar_t *def);
int WriteLocalProfileString(const wchar_t *file, const wchar_t *section, const wchar_t *key, const wchar_t *value);
bool GetLocalProfileBool(const wchar_t *file, const wchar_t *section, const wchar_t *key, bool def);
int WriteLocalProfileBool(const wchar_t *file, const wchar_t *section, const wchar_t *key, bool value);
// Every '/' of the text becomes '\'.
pathname GetLocalProfilePathName(const wchar_t *file, const wchar_t *section, const wchar_t *key,
                                 const pathname &def);
int WriteLocalProfilePathName(const wchar_t *file, const wchar_t *section, const wchar_t *key, const pathname &value);
double GetLocalProfileDouble(const wchar_t *file, const wchar_t *section, const wchar_t *key, double def);
int WriteLocalProfileDouble(const wchar_t *file, const wchar_t *section, const wchar_t *key, double value);
int WriteLocalProfileDouble(const wchar_t *file, const wchar_t *section, const wchar_t *key, const wchar_t *format,
                            double value);
float GetLocalProfileFloat(const wchar_t *file, const wchar_t *section, const wchar_t *key, float def);
int WriteLocalProfileFloat(const wchar_t *file, const wchar_t *section, const wchar_t *key, float value);
COLORREF GetLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key, COLORREF def);
int WriteLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key, COLORREF value);
color_3<unsigned char> GetLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key,
                                            color_3<unsigned char> def);
int WriteLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key,
                           color_3<unsigned char> value);
color_4<unsigned char> GetLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key,
                                            color_4<unsigned char> def);
int WriteLocalProfileColor(const wchar_t *file, const wchar_t *section, const wchar_t *key,
                           color_4<unsigned char> value);
int DeleteLocalProfileSection(const wchar_t *file, const wchar_t *section);
int DeleteLocalProfileEntry(const wchar_t *file, const wchar_t *section, const wchar_t *key);
// NUL-terminated items; the string's length covers them all (the closing NUL left out).
CStringW GetLocalProfileSection(const wchar_t *file, const wchar_t *section);
CStringW GetLocalProfileKeyNames(const wchar_t *file, const wchar_t *section);
CStringW GetLocalProfileSectionNames(const wchar_t *file);
} // namespace ORVA

// What the KML tests share: a private folder per test (with a loopback HTTP server and a private
// URL cache from the kernel's HTTP test surroundings), files written into it, small pictures, the
// library's English texts and KMZ archives built in memory.
#pragma once

#include "http_test_util.h"

#include <orva/path_conf.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/ui/view_resources.h>
#include <orva/xbuffer.h>
#include <orva/zip_archive.h>

#include "orva_test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace kml_test
{
inline ORVA::pathname wide(const std::string &text)
{
    return ORVA::pathname(std::wstring(text.begin(), text.end()).c_str());
}

inline std::string bytes_of(const ORVA::xbuffer &buffer)
{
    return std::string(buffer.cdata(), buffer.size());
}

inline void write_file(const std::string &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string read_file(const std::string &path)
{
    return http_test::read_file(path);
}

// A 2 x 2 24-bit BMP file of one colour.
inline std::string bmp(unsigned char r, unsigned char g, unsigned char b)
{
    std::string out;
    const auto put16 = [&](uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    out += "BM";
    put32(70), put32(0), put32(54);
    put32(40), put32(2), put32(2), put16(1), put16(24), put32(0), put32(16), put32(2835), put32(2835),
        put32(0), put32(0);
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < 2; ++column)
            out += char(b), out += char(g), out += char(r);
        out += std::string(2, '\0');
    }
    return out;
}

// The default icon's bytes, from the library's resources.
inline std::string default_icon_bytes()
{
    ORVA::xbuffer bytes;
    EXPECT_TRUE(bytes.load(ORVA::view_module_handle(), 100, "PNG"));
    return bytes_of(bytes);
}

// A KMZ archive of (entry name, bytes) pairs; a name ending in '/' is a folder.
// Names are written as given; with code page 65001 (UTF-8) those beyond ASCII carry the flag 0x800.
inline std::string kmz(const std::vector<std::pair<std::string, std::string>> &entries, int32_t code_page = 0)
{
    ORVA::xbuffer archive;
    ORVA::CZip zip(code_page);
    EXPECT_TRUE(zip.create(archive));
    for (const auto &[name, bytes] : entries)
    {
        if (!name.empty() && name.back() == '/')
            EXPECT_TRUE(zip.add_folder(name.c_str()));
        else
            EXPECT_TRUE(zip.add(name.c_str(), bytes.data(), bytes.size()));
    }
    EXPECT_TRUE(zip.close());
    return bytes_of(archive);
}

// The library's English texts, loaded once.
inline void load_view_texts()
{
    static const bool loaded = []
    {
        const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
        const ORVA::pathname folder = wide(dir);
        ORVA::CPathConf::InitLangSpecificConfigPath(folder, folder);
        return ORVA::view_resource_mgr().initialize(nullptr);
    }();
    ASSERT_TRUE(loaded);
}

// A private folder, the loopback server and the URL cache; the icon folder is reset afterwards.
class fixture : public http_test::environment
{
protected:
    void SetUp() override
    {
        environment::SetUp();
        load_view_texts();
        ASSERT_FALSE(folder.path().empty());
    }
    void TearDown() override
    {
        ORVA::KML::Kml::set_icon_folder(ORVA::pathname());
        environment::TearDown();
    }
    std::string at(const std::string &name) const { return folder.path() + "/" + name; }

    http_test::temp_dir folder;
};
} // namespace kml_test

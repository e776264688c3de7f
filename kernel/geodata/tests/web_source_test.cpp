// The web tile sources against a loopback HTTP server: the factory chain, the HTTP source, a
// dataset definition served over HTTP, the web-map location and template forms, and tiles
// composed from PNG web tiles whose solid colours code their zoom, column and row.
#include "dem_tile_writer.h"
#include "http_test_util.h"

#include <orva/bmp_io.h>
#include <orva/geodata/dem_data.h>
#include <orva/geodata/metadata.h>
#include <orva/geodata/texture_data.h>
#include <orva/geodata/web_source.h>
#include <orva/geodata/world.h>
#include <orva/http_download.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

namespace
{
using namespace ORVA;
using http_test::kNow;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
// Expiry times count ten million units to the second. An hour is 36,000,000,000 units, which does
// not fit in 32 bits, hence the 64-bit type.
constexpr uint64_t kSecond = 10000000;

// Widens byte by byte, which is right only for ASCII text such as the paths and addresses used
// here.
std::wstring wide(const std::string &s) { return std::wstring(s.begin(), s.end()); }

struct rgb
{
    int r, g, b;
    bool operator==(const rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

// Lets a failed comparison print both colours. It has to live in the namespace of rgb so that the
// test library finds it by argument lookup.
std::ostream &operator<<(std::ostream &out, const rgb &c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The colour of web tile (z, x, y).
rgb colour_of(int z, int x, int y) { return rgb{200 - 40 * z, 10 + 25 * x, 10 + 25 * y}; }

// A 256 x 256 PNG whose pixel (px, py from the top) is colour(px, py).
template <class F> std::string png_of(const std::string &folder, F colour)
{
    bmp_io bitmap;
    EXPECT_TRUE(bitmap.create_rgb(256, 256));
    const int stride = bitmap.scanline_bytes();
    for (int py = 0; py < 256; ++py)
        for (int px = 0; px < 256; ++px)
        {
            const rgb c = colour(px, py);
            // Bitmap rows are stored from the bottom up, so the top row, py 0, goes to stored row
            // 255. Each pixel takes three bytes in the order blue, green, red.
            unsigned char *p = bitmap.bits() + (255 - py) * stride + px * 3;
            p[0] = static_cast<unsigned char>(c.b);
            p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.r);
        }
    // Each call with the same folder overwrites the same file, so the bytes are read back before
    // returning.
    const std::string path = folder + "/tile.png";
    EXPECT_TRUE(bitmap.save_png(pathname(wide(path).c_str())));
    return http_test::read_file(path);
}

std::string solid_png(const std::string &folder, rgb c)
{
    return png_of(folder, [c](int, int) { return c; });
}

// Pixel (i, j from the bottom) of an image decoded from file bytes.
struct picture
{
    image_buffer image;
    explicit picture(const xbuffer &bytes) { EXPECT_TRUE(image.load(bytes, 0)); }
    bool square() const
    {
        return !image.empty() && image.bi()->biWidth == 256 && image.bi()->biHeight == 256 &&
               image.bi()->biBitCount == 24;
    }
    rgb at(int i, int j) const
    {
        // No flip is needed here, since j already counts from the bottom like the stored rows. The
        // bytes are turned from blue-green-red order into the order of rgb.
        const unsigned char *p = image.pixels() + j * image.scanline_bytes() + i * 3;
        return rgb{p[2], p[1], p[0]};
    }
};

using positions = std::initializer_list<std::pair<int, int>>;

std::string text_of(const xbuffer &b) { return std::string(b.cdata(), b.size()); }

// Describes a texture set covering the whole globe. Level 0 has 10 by 5 tiles of 36 degrees, and
// each level halves the tile side, so level 3 has 80 by 40 tiles of 4.5 degrees.
intrusive_ptr<metadata_impl> tile_set(uint32_t level, const wchar_t *extension, uint32_t dirdiv = 1)
{
    const int32_t columns = int32_t(10) << level, rows = int32_t(5) << level;
    const METADATA_DATA values{L"web",        data_type_texture, 0, L"", dirdiv, level, {0, 0, columns, rows},
                               {columns, rows}, {256, 256},      compress_none, extension};
    return metadata_impl::create(values);
}

class WebSources : public http_test::environment
{
protected:
    intrusive_ptr<data_source_interface> http(const std::string &path)
    {
        return data_source_factory::create(pathname(server.wurl(path).c_str()), nullptr);
    }
    // Creates the source under a parent at the server's root, because a web-map location is
    // refused when there is no parent.
    intrusive_ptr<data_source_interface> web_map(const std::wstring &location, metadata_impl *set)
    {
        const intrusive_ptr<data_source_interface> parent = http("/");
        return data_source_factory::create(parent.get(), pathname(location.c_str()), set);
    }
    // The parts are the prefix, a name used in the cache key, the zoom, the inner location and the
    // path template. The template has to produce the same paths as tile_path, or the server will
    // not find the tiles.
    std::wstring tiles_location(int zoom) const
    {
        return L"gmt:test:" + std::to_wstring(zoom) + L":" + server.wurl("/tiles/") + L":%z/%x/%y.png";
    }
    std::string tile_path(int z, int x, int y) const
    {
        return "/tiles/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
    }
    // The colour depends on the tile's address, so a composed pixel tells which web tile it was
    // taken from.
    void serve_solid(int z, int x, int y, std::vector<std::string> headers = {})
    {
        server.set(tile_path(z, x, y), {200, std::move(headers), solid_png(cache_home.path(), colour_of(z, x, y))});
    }
    bool cached(const std::wstring &key)
    {
        url_cache_entry entry(key.c_str());
        return entry.entry() != nullptr;
    }
};

// --- the chain ----------------------------------------------------------------------------------

TEST(WebSourceChain, LocalThenHttpThenWebMap)
{
    // Each factory is one link, and the cast identifies its kind. The assertions below both step
    // to the next link and check that there is one.
    data_source_factory *f = data_source_factory::root();
    ASSERT_NE(f, nullptr);
    EXPECT_NE(dynamic_cast<local_data_source_factory *>(f), nullptr);
    ASSERT_NE(f = f->next(), nullptr);
    EXPECT_NE(dynamic_cast<http_data_source_factory *>(f), nullptr);
    ASSERT_NE(f = f->next(), nullptr);
    EXPECT_NE(dynamic_cast<gmt_data_source_factory *>(f), nullptr);

    // A relative folder whose name begins with "gm" is a local one.
    const intrusive_ptr<data_source_interface> local = data_source_factory::create(L"gmaps/", nullptr);
    EXPECT_NE(dynamic_cast<local_data_source_impl *>(local.get()), nullptr);
}

TEST(WebSourceChain, BlankTileIsTheGreyPicture)
{
    const image_buffer &blank = web_blank_tile();
    ASSERT_FALSE(blank.empty());
    EXPECT_EQ(blank.bi()->biWidth, 256);
    EXPECT_EQ(blank.bi()->biHeight, 256);
    EXPECT_EQ(blank.bi()->biBitCount, 24);
    const unsigned char *corner = blank.pixels();
    // The first pixel in memory is the bottom left corner, which shows the plain ground colour.
    EXPECT_EQ(corner[0], 0xD3);
    EXPECT_EQ(corner[2], 0xD3);
    // Counts the pixels of the middle row whose blue byte is 0x80, to show that something is drawn
    // on the ground.
    int ink = 0;
    const unsigned char *middle = blank.pixels() + 128 * blank.scanline_bytes();
    for (int i = 0; i < 256; ++i)
        ink += middle[3 * i] == 0x80;
    EXPECT_GT(ink, 10);
}

// --- the HTTP source ----------------------------------------------------------------------------

TEST(HttpSourceFactory, AcceptsAndBaseAddresses)
{
    http_data_source_factory factory;
    // Two slashes or two backslashes must follow the colon, the scheme must be in lower case, and
    // it must stand at the very start. That rules out the last row, where the scheme appears later
    // in the text.
    struct
    {
        const wchar_t *location;
        bool accepted;
    } accepts[] = {{L"http://h/", true},  {L"https://h/", true}, {L"http:\\\\h\\", true}, {L"https:\\\\h", true},
                   {L"HTTP://h/", false}, {L"http:/h", false},   {L"http:\\h", false},     {L"ftp://h/", false},
                   {L"", false},          {L"h/http://", false}};
    for (const auto &c : accepts)
    {
        EXPECT_EQ(factory.accepts(c.location), c.accepted) << pathname(c.location).string().GetString();
        EXPECT_EQ(factory.is_absolute(c.location), c.accepted);
        // Existence is not checked over the network: the answer is true even for the locations
        // that are not accepted.
        EXPECT_TRUE(factory.exists(c.location));
    }

    // Backslashes become slashes and the end is brought to exactly one slash, whether there was
    // none or a run of them, so that a relative path can simply be appended.
    struct
    {
        const wchar_t *location, *base;
    } bases[] = {{L"http:\\\\host\\a\\b\\", L"http://host/a/b/"},
                 {L"http://host/a", L"http://host/a/"},
                 {L"http://host/a///", L"http://host/a/"},
                 {L"https://host/a\\\\", L"https://host/a/"},
                 {L"https://host/a/", L"https://host/a/"}};
    for (const auto &c : bases)
    {
        intrusive_ptr<data_source_interface> source;
        factory.create(source, nullptr, c.location, nullptr);
        ASSERT_TRUE(source);
        EXPECT_STREQ(source->location().c_str(), c.base);
        xbuffer bytes;
        // Writing through an HTTP source is refused.
        EXPECT_FALSE(source->write(L"x", bytes));
    }
}

TEST_F(WebSources, HttpReadJoinsBaseAndPathAndPassesFlags)
{
    server.set("/data/a/1_2.dem", {200, {}, "tile bytes"});
    // The base is given without its final slash, and the request must still go to /data/a/1_2.dem.
    const intrusive_ptr<data_source_interface> source = http("/data");
    ASSERT_NE(dynamic_cast<http_data_source_impl *>(source.get()), nullptr);
    xbuffer bytes;
    EXPECT_TRUE(source->read(L"a/1_2.dem", bytes, 0, nullptr));
    EXPECT_EQ(text_of(bytes), "tile bytes");

    // A 404 remembered for an hour: one request, then the empty entry of the cache.
    xbuffer none;
    // The read reports failure for the 404 itself, and the buffer has to stay empty across both
    // reads.
    EXPECT_FALSE(source->read(L"missing", none, 3, nullptr));
    (void)source->read(L"missing", none, 3, nullptr);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(server.count("/data/missing"), 1);

    // A server error is tried five times.
    server.set("/data/busy", {503, {}, ""});
    EXPECT_FALSE(source->read(L"busy", none, 0, nullptr));
    // The count includes the first attempt, so five requests in all reach the server for one read.
    EXPECT_EQ(server.count("/data/busy"), 5);
}

TEST_F(WebSources, HttpReadsShareDownloadsAndServeTheCacheWithItsExpiry)
{
    server.set("/data/slow", {200, {}, "slow", 300});
    const intrusive_ptr<data_source_interface> source = http("/data/");
    xbuffer a, b;
    bool ra = false, rb = false;
    // Each thread writes only its own buffer and flag, and both are joined before these are
    // examined, so the test needs no lock.
    std::thread first([&] { ra = source->read(L"slow", a, 0, nullptr); });
    std::thread second([&] { rb = source->read(L"slow", b, 0, nullptr); });
    first.join();
    second.join();
    EXPECT_TRUE(ra && rb);
    EXPECT_EQ(text_of(a), "slow");
    EXPECT_EQ(text_of(b), "slow");
    // Both reads succeeded, yet the server saw one request, so one of them was served by the
    // other's download.
    EXPECT_EQ(server.count("/data/slow"), 1);

    server.set("/data/kept", {200, {"Cache-Control: max-age=600"}, "kept"});
    for (int k = 0; k < 2; ++k)
    {
        xbuffer bytes;
        // The slot starts empty in each round, so the second round's expiry has to be delivered by
        // the cached read itself and cannot be left over from the first.
        void *slot = nullptr;
        EXPECT_TRUE(source->read(L"kept", bytes, 1, &slot));
        EXPECT_EQ(text_of(bytes), "kept");
        // The max-age of 600 seconds is 6,000,000,000 units after the test's clock, and the cached
        // read must report the same moment as the download.
        EXPECT_EQ(expiry_of(slot), kNow + 600 * kSecond);
    }
    EXPECT_EQ(server.count("/data/kept"), 1);
}

// --- definitions over HTTP ----------------------------------------------------------------------

TEST_F(WebSources, DatasetServedOverHttpLoadsThroughTheWorld)
{
    dem_test::dem_layout layout;
    const xbuffer tile = dem_test::write_dem(layout);
    server.set("/data/dem/100_200.dem", {200, {}, text_of(tile)});
    // The text stops after the location key so that each of the two definitions below can append
    // its own value: a relative folder in one and a rooted local path in the other.
    const std::string definition = "[metadata]\r\nname=served\r\ndataType=DEM\r\nlevel=12\r\n"
                                   "bounds=whole\r\nextension=dem\r\nlocation=";
    server.set("/data/dataset.ini", {200, {}, definition + "dem/\r\n"});
    server.set("/evil/dataset.ini", {200, {}, definition + "/etc/\r\n"});

    world w;
    ASSERT_TRUE(w.initialize());
    const intrusive_ptr<dataset_manager_interface> manager =
        w.load_dataset(pathname(server.wurl("/data/dataset.ini").c_str()), nullptr);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->find_dataset(L"landuse"), 5);
    // The level, column and row of the id lead to the file 100_200.dem in the folder dem/, which
    // is taken relative to the address of the definition.
    const intrusive_ptr<dem_data> loaded = manager->dem_dataset()->get_datum(0, datum_id(12, 100, 200));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(text_of(loaded->buffer()), text_of(tile));
    EXPECT_EQ(server.count("/data/dem/100_200.dem"), 1);

    // One refused location makes the whole load fail, and the log has to name that location.
    EXPECT_FALSE(w.load_dataset(pathname(server.wurl("/evil/dataset.ini").c_str()), nullptr));
    const std::vector<std::string> lines = log_lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find("/etc/: local location refused under a web source") != std::string::npos;
    }));
}

TEST_F(WebSources, LocalLocationsAreRefusedUnderWebParentsOnly)
{
    const intrusive_ptr<data_source_interface> web = http("/data/");
    const intrusive_ptr<data_source_interface> local = data_source_factory::create(pathname(wide(cache_home.path()).c_str()), nullptr);
    ASSERT_TRUE(local);
    const intrusive_ptr<metadata_impl> set = tile_set(0, L".png");
    // A web map counts as a web parent too, although its location is a template and not an
    // address. It is built here over a relative inner folder of the web source.
    const intrusive_ptr<data_source_interface> map =
        data_source_factory::create(web.get(), pathname(L"gmt:m:1:tiles/:%x"), set.get());
    ASSERT_TRUE(map);
    // The list covers a leading slash, a leading backslash and a drive letter, so that no way of
    // writing a rooted local path gets through.
    for (const wchar_t *location : {L"/etc/", L"\\etc\\", L"C:/x/", L"/dev/"})
    {
        EXPECT_FALSE(data_source_factory::create(web.get(), location, nullptr)) << location;
        EXPECT_FALSE(data_source_factory::create(map.get(), location, nullptr)) << location;
        EXPECT_FALSE(data_source_factory::exists(web.get(), location));
    }
    // The same path is accepted under a local parent, so it is the parent that decides and not the
    // path alone.
    EXPECT_TRUE(data_source_factory::create(local.get(), L"/etc/", nullptr));
    const intrusive_ptr<data_source_interface> relative = data_source_factory::create(web.get(), L"sub", nullptr);
    ASSERT_TRUE(relative);
    EXPECT_STREQ(relative->location().c_str(), server.wurl("/data/sub/").c_str());
    // An absolute web address stays allowed under a web parent, even outside the parent's folder.
    EXPECT_TRUE(data_source_factory::create(web.get(), pathname(server.wurl("/other/").c_str()), nullptr));
}

// --- web-map locations and templates ------------------------------------------------------------

TEST_F(WebSources, WebMapLocationForms)
{
    const intrusive_ptr<metadata_impl> set = tile_set(0, L".png");
    // This address has colons of its own, after the scheme and before the port. They must not be
    // taken for the separators of the location, so the accepted form below checks that the address
    // comes back whole.
    const std::wstring inner = L"http://127.0.0.1:8080/tiles/";
    for (const std::wstring &location : {
             L"gmt:test:3:" + inner + L":",          // empty template
             L"gmt:test:x3:" + inner + L":%x",       // zoom not a number
             L"gmt:test:3x:" + inner + L":%x",       // zoom not followed by ':'
             L"gmt:test:-3:" + inner + L":%x",       // not unsigned
             L"gmt:test:31:" + inner + L":%x",       // more tiles than 32 bits count
             std::wstring(L"gmt:test:3:%x"),         // no inner location
             std::wstring(L"gmt:test"),              // no name
             L"gmap:test:3:" + inner + L":%x",       // "gm" without "gmt:"
         })
        EXPECT_FALSE(web_map(location, set.get())) << std::string(location.begin(), location.end());

    // Without a parent and without a tile set.
    const std::wstring good = L"gmt:test:3:" + inner + L":%z/%x/%y.png";
    // A correct location still needs both a parent and a tile set, and each is left out once.
    EXPECT_FALSE(data_source_factory::create(pathname(good.c_str()), set.get()));
    EXPECT_FALSE(web_map(good, nullptr));

    const intrusive_ptr<data_source_interface> source = web_map(good, set.get());
    const auto *map = dynamic_cast<gmt_data_source_impl *>(source.get());
    ASSERT_NE(map, nullptr);
    // The location of a web map is its template alone; the address belongs to the inner source.
    EXPECT_STREQ(map->location().c_str(), L"%z/%x/%y.png");
    EXPECT_STREQ(map->inner()->location().c_str(), inner.c_str());
    EXPECT_EQ(map->zoom(), 3u);
    EXPECT_STREQ(map->cache_key_base().c_str(), L"Rivora://test/");
    EXPECT_TRUE(map->stores_png());
    xbuffer bytes;
    EXPECT_FALSE(source->write(L"0_0.png", bytes));

    const intrusive_ptr<metadata_impl> jpeg = tile_set(0, L".JPG");
    const intrusive_ptr<data_source_interface> other =
        web_map(L"gmt:a\\b\\:0:" + inner + L":%x", jpeg.get());
    ASSERT_TRUE(other);
    // In the key the backslashes of the name become slashes, and the one at its end does not lead
    // to a doubled slash.
    EXPECT_STREQ(static_cast<gmt_data_source_impl *>(other.get())->cache_key_base().c_str(), L"Rivora://a/b/");
    // The format for storing follows the extension of the tile set: .png selects PNG, while .JPG
    // does not.
    EXPECT_FALSE(static_cast<gmt_data_source_impl *>(other.get())->stores_png());
}

TEST(WebMapTemplate, Escapes)
{
    // For %q each digit joins one bit of x with twice the bit of y, highest first: x 5 is 101 and
    // y 3 is 011, giving 1, 2, 3. At zoom 0 there are no bits, so nothing is written. The rows for
    // %s fit the last 3x + y letters of Galileo: 3 gives leo, 0 gives nothing and 7 gives the
    // whole word.
    struct
    {
        const wchar_t *text;
        // The inputs are unsigned but results may be negative, so the arithmetic has to be signed.
        // %j counts rows from the other end, 7 - 3 = 4 at zoom 3, and row 9 gives 7 - 9 = -2. %Y
        // counts from the equator, 4 - 1 - 3 = 0.
        uint32_t x, y, zoom;
        // %l pads x and y to seven digits and pairs their first six digits as folders: 1234567 and
        // 7654321 give 17, 26, 35 and so on, followed by both numbers in full.
        const wchar_t *expanded;
    } cases[] = {
        {L"%z/%x/%y.png", 5, 3, 3, L"3/5/3.png"},
        {L"%q", 5, 3, 3, L"123"},
        {L"t%q.", 5, 3, 0, L"t."},
        {L"%s", 1, 0, 3, L"leo"},
        {L"%s", 0, 0, 3, L""},
        {L"%s", 2, 1, 3, L"Galileo"},
        {L"%j", 5, 3, 3, L"4"},
        {L"%j", 0, 9, 3, L"-2"},
        {L"%Y", 5, 3, 3, L"0"},
        {L"%Y", 0, 0, 0, L"-1"},
        {L"%Z", 0, 0, 3, L"4"},
        {L"%r%r", 5, 0, 3, L"11"},
        {L"%r", 4, 0, 3, L"0"},
        {L"%l", 1234567, 7654321, 20, L"17/26/35/44/53/62/12345677654321"},
        {L"%l", 5, 3, 3, L"00/00/00/00/00/00/00000050000003"},
        {L"100%%", 0, 0, 0, L"100%"},
        {L"end%", 0, 0, 0, L"end%"},
        {L"%k%/", 0, 0, 0, L"k/"},
    };
    // The last rows cover plain text: a doubled percent sign gives one, a single one at the end is
    // kept, and an unknown escape loses only its percent sign.
    for (const auto &c : cases)
        EXPECT_STREQ(gmt_data_source_impl::expand(c.text, c.x, c.y, c.zoom).c_str(), c.expanded) << c.x << " "
                                                                                                  << c.y;
}

// --- composition --------------------------------------------------------------------------------

// The web tile of a position at a zoom, by the usual slippy-map formulas.
int web_column(double longitude, int zoom) { return int(std::floor((longitude + kPi) / (2 * kPi) * (1 << zoom))); }
int web_row(double latitude, int zoom)
{
    // Rows count down from the north. At zoom 3, 18 degrees gives about 3.59 and so row 3, and 54
    // degrees gives about 2.57 and so row 2.
    return int(std::floor((1 - std::asinh(std::tan(latitude)) / kPi) / 2 * (1 << zoom)));
}

// Dataset tile 5_1 of level 0 covers 0 to 36 degrees east and 18 to 54 degrees north: at zoom 3
// web column 4 and rows 2 and 3, which meet at about 41.0 degrees (pixel row 163.7).
constexpr double kWest = 0, kSouth = 18 * kDegree, kSide = 36 * kDegree;
// A pixel stands for its lower left corner and not its centre, as no half pixel is added. One
// pixel is 36 / 256, or about 0.14 degrees.
double longitude_of(int i) { return kWest + i * kSide / 256; }
// Here j counts from the south. Row 163 lies at about 40.92 degrees and row 164 at about 41.06, on
// either side of the seam between the two web tiles.
double latitude_of(int j) { return kSouth + j * kSide / 256; }

TEST_F(WebSources, ComposedPixelsComeFromThePredictedWebTiles)
{
    // Only this tile states a lifetime. The other gets the longer default of an hour, so the 600
    // seconds must win for the composed tile.
    serve_solid(3, 4, 2, {"Cache-Control: max-age=600"});
    serve_solid(3, 4, 3);
    const intrusive_ptr<metadata_impl> set = tile_set(0, L".png");
    const intrusive_ptr<data_source_interface> source = web_map(tiles_location(3), set.get());
    ASSERT_TRUE(source);

    xbuffer bytes;
    void *slot = nullptr;
    ASSERT_TRUE(source->read(L"5_1.png", bytes, 1, &slot));
    // The first read hands back the freshly composed bitmap, although the path asks for a PNG; the
    // encoded form is only what gets stored.
    ASSERT_EQ(text_of(bytes).substr(0, 2), "BM");
    EXPECT_EQ(expiry_of(slot), kNow + 600 * kSecond); // the earlier of the two web tiles'
    const picture composed(bytes);
    ASSERT_TRUE(composed.square());
    for (auto [i, j] : positions{{0, 0}, {255, 255}, {128, 163}, {128, 164}, {10, 100}, {200, 250}, {77, 1}})
    {
        // All the sampled positions fall in column 4, while the row changes with j.
        const int x = web_column(longitude_of(i), 3), y = web_row(latitude_of(j), 3);
        EXPECT_EQ(composed.at(i, j), colour_of(3, x, y)) << i << ", " << j;
    }
    // These two checks name the rows outright, so an error in the helper formulas could not hide a
    // wrong seam. The expected colours differ only in blue: 85 for row 3 and 60 for row 2.
    EXPECT_EQ(composed.at(128, 163), colour_of(3, 4, 3));
    EXPECT_EQ(composed.at(128, 164), colour_of(3, 4, 2));

    // A texture tile takes the composed bytes.
    texture_data texture(datum_id(0, 5, 1), set, nullptr);
    // The set declares PNG tiles, and a texture must nevertheless accept the bitmap bytes.
    EXPECT_TRUE(texture.load(bytes));

    // Within the expiry the stored PNG comes back, with the same pixels and the stored expiry.
    EXPECT_TRUE(cached(L"Rivora://test/0_5_1"));
    xbuffer again;
    // Emptied again, so that the expiry checked below comes from the stored entry.
    slot = nullptr;
    ASSERT_TRUE(source->read(L"5_1.png", again, 1, &slot));
    EXPECT_EQ(text_of(again).substr(0, 4), "\x89PNG");
    EXPECT_EQ(expiry_of(slot), kNow + 600 * kSecond);
    // PNG loses nothing, so the stored pixels can be compared for exact equality.
    const picture stored(again);
    for (int j = 0; j < 256; j += 51)
        for (int i = 0; i < 256; i += 51)
            EXPECT_EQ(stored.at(i, j), composed.at(i, j));
    // Still one request after two reads: the stored tile was returned without asking for the web
    // tiles again.
    EXPECT_EQ(server.count(tile_path(3, 4, 2)), 1);
}

TEST_F(WebSources, StoredAsJpegUnlessTheSetIsPng)
{
    serve_solid(3, 4, 2);
    serve_solid(3, 4, 3);
    // With a directory division of 4, a tile path starts with two folders, row / 4 and then column
    // / 4. Tile 5_1 is therefore 0/1/5_1, from 1 / 4 = 0 and 5 / 4 = 1.
    const intrusive_ptr<metadata_impl> set = tile_set(0, L".jpg", 4);
    const intrusive_ptr<data_source_interface> source = web_map(tiles_location(3), set.get());
    xbuffer bytes, again;
    ASSERT_TRUE(source->read(L"0/1/5_1.jpg", bytes, 1, nullptr));
    EXPECT_EQ(text_of(bytes).substr(0, 2), "BM");
    void *slot = nullptr;
    ASSERT_TRUE(source->read(L"0/1/5_1.jpg", again, 1, &slot));
    // These are the opening bytes of a JPEG file. Pixels are not compared here, because JPEG does
    // not keep them exactly.
    EXPECT_EQ(text_of(again).substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(expiry_of(slot), kNow + 3600 * kSecond); // the HTTP layer's hour
    // With a directory division the short form is not a tile path.
    EXPECT_FALSE(source->read(L"5_1.jpg", again, 1, nullptr));
}

// Accepts the ground and the ink of the blank tile, as a sampled pixel may fall on either. No
// served colour can pass by mistake, since red is 80 at zoom 3 and neither 0x80 nor 0xD3.
bool grey(const rgb &c) { return c.r == c.g && c.g == c.b && (c.r == 0xD3 || c.r == 0x80); }

TEST_F(WebSources, MissingWebTilesGiveBlankPixels)
{
    serve_solid(3, 4, 2); // 4/3 is not there
    const intrusive_ptr<metadata_impl> set = tile_set(0, L".png");
    const intrusive_ptr<data_source_interface> source = web_map(tiles_location(3), set.get());
    xbuffer bytes;
    // One usable web tile out of two is enough for the read to succeed.
    ASSERT_TRUE(source->read(L"5_1.png", bytes, 1, nullptr));
    const picture composed(bytes);
    for (int i : {0, 100, 255})
    {
        // Rows 0 and 163 are the ends of the part that belongs to the missing web tile, and row
        // 164 is the first that belongs to the served one.
        EXPECT_TRUE(grey(composed.at(i, 0)));
        EXPECT_TRUE(grey(composed.at(i, 163)));
        EXPECT_EQ(composed.at(i, 164), colour_of(3, 4, 2));
    }
}

TEST_F(WebSources, NoWebTileGivesTheBlankTileUnstored)
{
    // The two tiles fail in different ways: one is a server error, the other arrives but cannot be
    // decoded. Both must count as absent.
    server.set(tile_path(3, 4, 2), {500, {}, ""});
    server.set(tile_path(3, 4, 3), {200, {}, "not an image"});
    const intrusive_ptr<metadata_impl> set = tile_set(0, L".png");
    const intrusive_ptr<data_source_interface> source = web_map(tiles_location(3), set.get());
    const std::string blank = text_of(web_blank_tile().buffer());
    xbuffer bytes;
    // Starts as a value other than null, so the zero expiry below must have been written by the
    // read.
    void *slot = reinterpret_cast<void *>(1);
    ASSERT_TRUE(source->read(L"5_1.png", bytes, 1, &slot));
    EXPECT_EQ(text_of(bytes), blank);
    EXPECT_EQ(expiry_of(slot), 0u);
    // A tile's key is the base followed by its level, column and row. Nothing may be stored under
    // it here, or the blank tile would keep being served after the web tiles came back.
    EXPECT_FALSE(cached(L"Rivora://test/0_5_1"));
    EXPECT_EQ(server.count(tile_path(3, 4, 2)), 5);

    ASSERT_TRUE(source->read(L"5_1.png", bytes, 1, nullptr));
    EXPECT_EQ(text_of(bytes), blank);
    // The second read tries another five times, which confirms that the failure was not
    // remembered.
    EXPECT_EQ(server.count(tile_path(3, 4, 2)), 10);

    // A tile wholly north of the Mercator map (85.5 to 90 degrees) asks for nothing.
    const intrusive_ptr<metadata_impl> polar = tile_set(3, L".png");
    // Level 3 has rows of 4.5 degrees, so row 0 starts at 85.5 degrees, while the web map ends
    // near 85.05. No web row exists for any of its pixels.
    const intrusive_ptr<data_source_interface> north = web_map(tiles_location(3), polar.get());
    ASSERT_TRUE(north->read(L"0_0.png", bytes, 1, nullptr));
    EXPECT_EQ(text_of(bytes), blank);
    EXPECT_EQ(server.count(tile_path(3, 0, 0)), 0);

    // A name that is no tile path must fail without clearing or changing the caller's buffer.
    xbuffer untouched;
    untouched.append("keep", 4);
    EXPECT_FALSE(source->read(L"tile.png", untouched, 1, nullptr));
    EXPECT_EQ(text_of(untouched), "keep");
}

// A local inner source reports no expiry, so the stored tile keeps a day.
class LocalWebMap : public WebSources
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, before its folders and the data source factories are used.
        WebSources::SetUp();
        folder = log_folder.path() + "/tiles/";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        parent = data_source_factory::create(pathname(wide(log_folder.path() + "/").c_str()), nullptr);
        ASSERT_TRUE(parent);
        set = tile_set(0, L".png");
        // The inner location is relative and resolves against the local parent. The template uses
        // underscores, so the tiles lie in one folder, and at zoom 0 the only name it can give is
        // 0_0_0.png.
        source = data_source_factory::create(parent.get(), L"gmt:world:0:tiles/:%z_%x_%y.png", set.get());
        ASSERT_TRUE(source);
    }
    void write_world(const std::string &png)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a read follows. Writing again replaces the earlier picture.
        std::ofstream(folder + "0_0_0.png", std::ios::binary) << png;
    }
    std::string folder;
    intrusive_ptr<data_source_interface> parent, source;
    intrusive_ptr<metadata_impl> set;
};

TEST_F(LocalWebMap, ZoomZeroSamplesTheWorldTile)
{
    // Red holds the pixel's column and green its row from the top, so a composed colour reveals
    // which source pixel was sampled.
    write_world(png_of(cache_home.path(), [](int px, int py) { return rgb{px, py, 77}; }));
    xbuffer bytes;
    void *slot = nullptr;
    ASSERT_TRUE(source->read(L"5_1.png", bytes, 1, &slot));
    EXPECT_EQ(expiry_of(slot), kNow + 86400 * kSecond);
    const picture composed(bytes);
    for (auto [i, j] : positions{{0, 0}, {255, 255}, {128, 100}, {30, 220}})
    {
        // The world tile's pixel of the position, within one pixel for rounding at pixel edges.
        const double px = (longitude_of(i) + kPi) / (2 * kPi) * 256;
        // For i 0, longitude 0 gives px 128. For j 0, latitude 18 degrees gives a py just under
        // 115, so green should be 114, give or take one.
        const double py = (1 - std::asinh(std::tan(latitude_of(j))) / kPi) / 2 * 256;
        const rgb c = composed.at(i, j);
        EXPECT_NEAR(c.r, std::floor(px), 1) << i << ", " << j;
        EXPECT_NEAR(c.g, std::floor(py), 1) << i << ", " << j;
        EXPECT_EQ(c.b, 77);
    }
}

TEST_F(LocalWebMap, HeldMutexMakesTheReadComposeWithoutTheCache)
{
    write_world(solid_png(cache_home.path(), rgb{1, 2, 3}));
    xbuffer bytes;
    // This read stores the tile in its first colour. The file is then replaced, so the old colour
    // would betray an answer from the cache and the new one proves a fresh composition.
    ASSERT_TRUE(source->read(L"5_1.png", bytes, 1, nullptr));
    write_world(solid_png(cache_home.path(), rgb{4, 5, 6}));

    std::timed_mutex &mutex = url_cache_mutex();
    std::atomic<bool> held{false};
    // The lock is taken in another thread because a thread may not try to lock a timed mutex it
    // already holds. It is kept for half a second longer than the cache's waiting time, so the
    // read has to give up waiting.
    std::thread holder([&] {
        mutex.lock();
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kUrlCacheWaitMs + 500));
        mutex.unlock();
    });
    // Without this wait the read could get the mutex before the holder does, and would then be
    // answered from the cache.
    while (!held)
        std::this_thread::yield();
    xbuffer fresh;
    const bool read = source->read(L"5_1.png", fresh, 1, nullptr);
    // Joining comes before the assertions because a failed one returns at once, and destroying a
    // thread that is still joinable ends the program.
    holder.join();
    ASSERT_TRUE(read);
    ASSERT_EQ(text_of(fresh).substr(0, 2), "BM");
    // The parentheses around the colour keep its commas from being read as separators of the
    // macro's arguments.
    EXPECT_EQ(picture(fresh).at(100, 100), (rgb{4, 5, 6}));
}
} // namespace

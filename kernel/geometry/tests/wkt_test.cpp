// Well-known text: the written presets, reading by the grammar, recognition, and PROJ's reading
// of every file written for a kernel system (projinfo of Debian's proj-bin).
#include "orva/geometry/wkt.h"

#include "http_test_server.h"
#include "scratch_folder.h"

#include <orva/pathname.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace ORVA::OGC::WKT
{
namespace
{

using KernelCS = ::ORVA::CoordinateSystem;

// Doubles as expected output and as raw material for the grammar cases, which cut it at fixed
// offsets: 6 is just after the keyword, 20 is the closing quote of the name and 22 is the D of
// DATUM. A change to the start of this text shifts those cuts, and the cases would then fail to
// load for some other reason than the one they name.
const std::string kGeogJgd = "GEOGCS[\"GCS_JGD_2000\",DATUM[\"D_JGD_2000\",SPHEROID[\"GRS_1980\",6378137.0,"
                             "298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// Returns the file byte for byte, as binary mode leaves line ends alone. A file that can't be
// opened gives an empty string and no error, so callers notice it through the comparison that
// follows.
std::string read_all(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const std::string &name, const std::string &text)
{
    // Binary mode keeps the bytes as given, which matters for the cases with \r\n and \f in them.
    std::ofstream out(name, std::ios::binary);
    out << text;
}

std::wstring wide(const std::string &s)
{
    // Widens one char at a time, which is right for ASCII only; the file names built in these
    // tests are plain ASCII.
    return std::wstring(s.begin(), s.end());
}

// The text written for the kernel system.
std::string written(const KernelCS &cs)
{
    // CoordinateSystem is the well-known-text class of this namespace, built here from the
    // kernel's KernelCS. The expectation doesn't stop the test, so after a failed save the
    // function still returns whatever out.prj holds.
    EXPECT_TRUE(CoordinateSystem(cs).save(pathname(L"out.prj")));
    return read_all("out.prj");
}

// Loads the text through a file; the kind stays 0 on failure.
bool load_text(const std::string &text, CoordinateSystem &cs)
{
    // The same file is overwritten on each call, so a caller has to finish with one text before
    // loading the next.
    write_all("in.prj", text);
    return cs.load(pathname(L"in.prj"));
}

// Lists 160 systems: 2 geographic ones, 19 Japanese zones on each of two datums, and 60 UTM zones
// in each hemisphere. The geographic ones carry zone 0.
std::vector<KernelCS> all_kernel_systems()
{
    std::vector<KernelCS> all = {KernelCS(CoordinateSystemGeogGrs, 0), KernelCS(CoordinateSystemGeogBsl, 0)};
    for (unsigned zone = 1; zone <= 19; ++zone)
    {
        all.emplace_back(CoordinateSystemProjJprJgd, zone);
        all.emplace_back(CoordinateSystemProjJprTky, zone);
    }
    for (unsigned zone = 1; zone <= 60; ++zone)
    {
        all.emplace_back(CoordinateSystemProjUtmN, zone);
        all.emplace_back(CoordinateSystemProjUtmS, zone);
    }
    return all;
}

class WKT : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to write its
    // files when the folder has no path.
    void SetUp() override { ASSERT_FALSE(m_folder.path().empty()); }
    platform_test::scratch_folder m_folder;
};

TEST_F(WKT, WritesThePresets)
{
    EXPECT_EQ(written(KernelCS(CoordinateSystemGeogGrs, 0)), kGeogJgd);
    EXPECT_EQ(written(KernelCS(CoordinateSystemGeogBsl, 0)),
              "GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]],"
              "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
    // The central meridian of a UTM zone is 6 * zone - 183, so zone 54 gives 324 - 183 = 141.
    // Whole numbers are written with a trailing .0.
    EXPECT_EQ(
        written(KernelCS(CoordinateSystemProjUtmN, 54)),
        "PROJCS[\"JGD_2000_UTM_Zone_54N\"," + kGeogJgd +
            ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
            "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",141.0],"
            "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]");
    // The meridian is 139 degrees 50 minutes, written with 16 significant digits. The whole text
    // is compared, so the order of the parameters and the form of the numbers count as well as the
    // values.
    EXPECT_EQ(
        written(KernelCS(CoordinateSystemProjJprJgd, 9)),
        "PROJCS[\"JGD_2000_Japan_Zone_9\"," + kGeogJgd +
            ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",0.0],"
            "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",139.8333333333333],"
            "PARAMETER[\"Scale_Factor\",0.9999],PARAMETER[\"Latitude_Of_Origin\",36.0],UNIT[\"Meter\",1.0]]");

    // rfind with position 0 can match at the start alone, which makes it a test for a prefix. The
    // meridian of zone 3 is 132 degrees 10 minutes, and its last digit is rounded up to 7.
    const std::string tokyo3 = written(KernelCS(CoordinateSystemProjJprTky, 3));
    EXPECT_EQ(tokyo3.rfind("PROJCS[\"Japan_Zone_3\",GEOGCS[\"GCS_Tokyo\"", 0), 0u) << tokyo3;
    EXPECT_NE(tokyo3.find("PARAMETER[\"Central_Meridian\",132.1666666666667]"), std::string::npos) << tokyo3;

    // The datum words by hemisphere and zone, first match; the long word names the geographic
    // system and the datum.
    struct
    {
        // The short word goes into the projected name and the long one into the other two: zone
        // 10N has NAD_1983 in the first and North_American_1983 in the rest. The hemisphere
        // matters as well: 54S falls to GRS_1980, while 54N is JGD_2000.
        KernelCS cs;
        const char *projcs, *geogcs, *datum;
    } const words[] = {
        {KernelCS(CoordinateSystemProjUtmS, 60), "NZGD_2000_UTM_Zone_60S", "GCS_NZGD_2000", "D_NZGD_2000"},
        {KernelCS(CoordinateSystemProjUtmN, 24), "GRS_1980_UTM_Zone_24N", "GCS_GRS_1980", "D_GRS_1980"},
        {KernelCS(CoordinateSystemProjUtmN, 10), "NAD_1983_UTM_Zone_10N", "GCS_North_American_1983",
         "D_North_American_1983"},
        {KernelCS(CoordinateSystemProjUtmS, 2), "NAD_1983_HARN_UTM_Zone_2S", "GCS_North_American_1983_HARN",
         "D_North_American_1983_HARN"},
        {KernelCS(CoordinateSystemProjUtmN, 33), "ETRS_1989_UTM_Zone_33N", "GCS_ETRS_1989", "D_ETRS_1989"},
        {KernelCS(CoordinateSystemProjUtmS, 40), "RGR_1992_UTM_Zone_40S", "GCS_RGR_1992", "D_RGR_1992"},
        {KernelCS(CoordinateSystemProjUtmS, 21), "SIRGAS_UTM_Zone_21S", "GCS_SIRGAS", "D_SIRGAS"},
        {KernelCS(CoordinateSystemProjUtmS, 54), "GRS_1980_UTM_Zone_54S", "GCS_GRS_1980", "D_GRS_1980"},
    };
    for (const auto &w : words)
    {
        const CoordinateSystem cs(w.cs);
        // Wrapping the names in std::string makes EXPECT_EQ compare their text; two char pointers
        // would be compared by address.
        EXPECT_EQ(std::string(cs.projcs.name), w.projcs);
        EXPECT_EQ(std::string(cs.projcs.geogcs.name), w.geogcs);
        EXPECT_EQ(std::string(cs.projcs.geogcs.datum.name), w.datum);
        EXPECT_EQ(std::string(cs.projcs.geogcs.datum.spheroid.name), "GRS_1980");
    }

    // Nothing for systems that are not valid.
    for (const KernelCS &bad :
         {KernelCS(), KernelCS(CoordinateSystemProjJprJgd, 20), KernelCS(CoordinateSystemProjUtmS, 0),
          KernelCS(static_cast<CoordinateSystemType>(6), 1)})
    {
        // The bad systems are a default one, a Japanese zone above 19, a UTM zone below 1, and a
        // type number past the known ones. Each gives kind 0, the empty state, which save refuses
        // by returning false.
        const CoordinateSystem cs(bad);
        EXPECT_EQ(cs.kind, 0);
        EXPECT_FALSE(cs.save(pathname(L"none.prj")));
    }
    // A valid system still fails to save when the folder is missing: save reports the failure and
    // doesn't create the path.
    EXPECT_FALSE(
        CoordinateSystem(KernelCS(CoordinateSystemGeogGrs, 0)).save(pathname(L"no/such/folder/a.prj")));
}

TEST_F(WKT, EveryKernelSystemComesBack)
{
    for (const KernelCS &k : all_kernel_systems())
    {
        ASSERT_TRUE(CoordinateSystem(k).save(pathname(L"round.prj")));
        CoordinateSystem loaded;
        ASSERT_TRUE(loaded.load(pathname(L"round.prj"))) << k.type << "," << k.zone;
        // kind tells which member was filled: 1 for a geographic system, 2 for a projected one. 0
        // means that nothing is loaded.
        EXPECT_EQ(loaded.kind, k.is_geog() ? 1 : 2);
        const KernelCS back = loaded.detect_type();
        // The kernel system is recognised again from the loaded text, so this also shows that the
        // digits written are enough for detect_type to tell neighbouring zones apart.
        EXPECT_EQ(back.type, k.type) << k.type << "," << k.zone;
        EXPECT_EQ(back.zone, k.is_geog() ? 0u : k.zone) << k.type << "," << k.zone;
    }
}

// The value of "+name=" in a PROJ string, NaN when it is missing.
double proj_value(const std::string &def, const std::string &name)
{
    // The blank before the plus sign makes the key match a whole word. The text gets a blank in
    // front as well, so that its first word can match too.
    const std::string key = " +" + name + "=";
    const size_t at = (" " + def).find(key);
    if (at == std::string::npos)
        return NAN;
    // at counts the added blank, which def lacks, hence the - 1. In "+proj=utm +zone=54" the key
    // is 7 long and found at 10, so the number starts at 10 + 7 - 1 = 16. strtod stops at the next
    // blank.
    return std::strtod(def.c_str() + at + key.size() - 1, nullptr);
}

TEST_F(WKT, ProjReadsEveryWrittenFile)
{
    // The shell returns a non-zero status if it finds no such program; the test is then skipped,
    // not failed.
    if (std::system("command -v projinfo > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "projinfo (proj-bin) is not installed";
    const std::vector<KernelCS> all = all_kernel_systems();
    // Type and zone together name each system uniquely, as in p4_54 for UTM zone 54 north. The
    // same name later finds the result files.
    const auto file_name = [](const KernelCS &k)
    { return "p" + std::to_string(k.type) + "_" + std::to_string(k.zone); };
    // All files have to exist before the shell command runs, since that lists *.prj once and
    // starts one projinfo for each name found.
    for (const KernelCS &k : all)
        ASSERT_TRUE(CoordinateSystem(k).save(pathname(wide(file_name(k) + ".prj").c_str())));
    // Three at a time; each run opens PROJ's database anew.
    ASSERT_EQ(std::system("ls *.prj | sed 's/\\.prj$//' | xargs -P 3 -I{} sh -c "
                          "'projinfo -q -o PROJ @{}.prj > {}.txt 2> {}.err; echo $? > {}.rc'"),
              0);
    // Each run leaves its output in .txt, its messages in .err and its exit status in .rc. The
    // closing echo makes the inner shell succeed even if projinfo fails, so a failure is seen
    // here, next to the name of its system, and not in the status of the whole command.
    for (const KernelCS &k : all)
    {
        const std::string name = file_name(k);
        ASSERT_EQ(read_all(name + ".rc"), "0\n") << name << ": " << read_all(name + ".err");
        std::string def = read_all(name + ".txt");
        // Keeps the first line, the PROJ string. Without a line end find returns npos and the
        // whole text stays.
        def = def.substr(0, def.find('\n'));
        const std::string where = name + ": " + def;
        // PROJ names the datum where it knows the name; NAD83 lies on GRS80.
        const bool bessel = k.type == CoordinateSystemGeogBsl || k.type == CoordinateSystemProjJprTky;
        const bool ellipsoid = bessel ? def.find("+ellps=bessel") != std::string::npos
                                      : def.find("+ellps=GRS80") != std::string::npos ||
                                            def.find("+datum=NAD83") != std::string::npos;
        EXPECT_TRUE(ellipsoid) << where;
        if (k.is_geog())
        {
            // A geographic system has no zone or projection parameters to compare, so the
            // ellipsoid and the kind of coordinates are all that is checked.
            EXPECT_EQ(def.rfind("+proj=longlat ", 0), 0u) << where;
            continue;
        }
        double lat0, lon0, k0, x0, y0;
        if (def.rfind("+proj=utm ", 0) == 0)
        {
            // PROJ names a UTM zone instead of its parameters.
            EXPECT_EQ(proj_value(def, "zone"), static_cast<double>(k.zone)) << where;
            // The string carries just the zone and the hemisphere, so the five parameters are
            // filled in from the definition of UTM: zone 54 gives the meridian 6 * 54 - 183 = 141,
            // and the south has a false northing of 10000000.
            const bool south = def.find("+south") != std::string::npos;
            lat0 = 0;
            lon0 = 6.0 * proj_value(def, "zone") - 183.0;
            k0 = 0.9996;
            x0 = 500000;
            y0 = south ? 10000000 : 0;
        }
        else
        {
            // Anything that isn't named as UTM has to be a plain transverse Mercator, or the
            // parameter names below wouldn't apply. A missing parameter comes back as NaN, which
            // fails both EXPECT_NEAR and EXPECT_EQ.
            ASSERT_EQ(def.rfind("+proj=tmerc ", 0), 0u) << where;
            lat0 = proj_value(def, "lat_0");
            lon0 = proj_value(def, "lon_0");
            k0 = proj_value(def, "k");
            x0 = proj_value(def, "x_0");
            y0 = proj_value(def, "y_0");
        }
        // The expected values come from the system's own parameter list, so this compares what
        // PROJ understood with what the class reads from the same preset.
        const CoordinateSystem written_cs(k);
        PROJCS::Parameters p;
        written_cs.projcs.parse_parameters(p);
        // The angles get a tolerance, since a meridian such as 139 degrees 50 minutes has no
        // finite decimal form. Scale and offsets must match exactly.
        EXPECT_NEAR(lat0, p.latitude_of_origin, 1e-9) << where;
        EXPECT_NEAR(lon0, p.central_meridian, 1e-9) << where;
        EXPECT_EQ(k0, p.scale_factor) << where;
        EXPECT_EQ(x0, p.false_easting) << where;
        EXPECT_EQ(y0, p.false_northing) << where;
    }
}

TEST_F(WKT, NumbersAndTokens)
{
    // head stops where the longitude of the prime meridian belongs and tail goes on after it, so
    // each case is a complete text that differs in one number.
    const std::string head = "GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257222101]],PRIMEM[\"p\",";
    const std::string tail = "],UNIT[\"Degree\",0.0174532925199433]]";
    // Blanks may stand between a sign and its digits. A number without point or exponent is capped
    // at 4294967295, and the sign is applied to the capped value: -4294967296 gives -4294967295.
    // With a point the number is read as a double, so 4294967296.0 keeps its value. An exponent
    // needs digits, and hexadecimal isn't accepted.
    struct
    {
        const char *number;
        bool loads;
        double value;
    } const cases[] = {
        {"- 12", true, -12},
        {"-\t12", true, -12},
        {"+7", true, 7},
        {"1e5", true, 1e5},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"-2.5E-1", true, -0.25},
        {"4294967296", true, 4294967295.0},
        {"99999999999999999999", true, 4294967295.0},
        {"-4294967296", true, -4294967295.0},
        {"4294967296.0", true, 4294967296.0},
        {"1e", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"1e+", false, 0},
        {"- x", false, 0},
        {"1.5.5", false, 0},
        {"0x10", false, 0},
        {"", false, 0},
    };
    for (const auto &c : cases)
    {
        // A new object for each case, so that a longitude or kind from the case before can't pass
        // for this one's result.
        CoordinateSystem cs;
        EXPECT_EQ(load_text(head + c.number + tail, cs), c.loads) << c.number;
        if (c.loads)
            EXPECT_EQ(cs.geogcs.primem.longitude, c.value) << c.number;
        else
            EXPECT_EQ(cs.kind, 0) << c.number;
    }
}

TEST_F(WKT, Grammar)
{
    // Round and square brackets may be mixed as long as each clause closes with its own kind.
    // Optional clauses have a fixed order and size: TOWGS84 takes seven values and comes before
    // AUTHORITY, and axes come in pairs. The axis cases remove the final bracket from kGeogJgd,
    // add their clause and close it again.
    struct
    {
        const char *name;
        std::string text;
        bool loads;
    } const cases[] = {
        {"parentheses",
         "GEOGCS(\"GCS_JGD_2000\",DATUM(\"D_JGD_2000\",SPHEROID(\"GRS_1980\",6378137.0,298.257222101)),"
         "PRIMEM(\"Greenwich\",0.0),UNIT(\"Degree\",0.0174532925199433))",
         true},
        {"mixed brackets",
         "GEOGCS[\"a\",DATUM(\"b\",SPHEROID[\"c\",6378137,298.257222101)],PRIMEM[\"G\",0],UNIT[\"D\",0.01745]"
         "]",
         true},
        {"blanks and line ends", " \t\r\n" + kGeogJgd + "\r\n\f ", true},
        {"lower-case keyword", "geogcs" + kGeogJgd.substr(6), false},
        {"geocentric",
         "GEOCCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.3]],PRIMEM[\"p\",0],UNIT[\"m\",1]]", false},
        {"compound", "COMPD_CS[\"c\"," + kGeogJgd + "]", false},
        {"a token after the clause", kGeogJgd + ",", false},
        {"a second clause", kGeogJgd + kGeogJgd, false},
        {"unclosed", kGeogJgd.substr(0, kGeogJgd.size() - 1), false},
        {"line end in a string", "GEOGCS[\"GCS_\nJGD_2000" + kGeogJgd.substr(20), false},
        {"string at the end", "GEOGCS[\"GCS", false},
        {"stray character", "GEOGCS[\"a\";" + kGeogJgd.substr(22), false},
        {"empty", "", false},
        {"authorities everywhere",
         "GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257222101,AUTHORITY[\"EPSG\",\"7019\"]],"
         "AUTHORITY[\"EPSG\",\"6612\"]],PRIMEM[\"G\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
         "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AUTHORITY[\"EPSG\",\"6668\"]]",
         true},
        {"towgs84 and authority",
         "GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257222101],TOWGS84[0,0,0,0,0,0,0],"
         "AUTHORITY[\"EPSG\",\"6612\"]],PRIMEM[\"G\",0],UNIT[\"D\",0.0174532925199433]]",
         true},
        {"six towgs84 values",
         "GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257222101],TOWGS84[0,0,0,0,0,0]],"
         "PRIMEM[\"G\",0],UNIT[\"D\",0.0174532925199433]]",
         false},
        {"authority before towgs84",
         "GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257222101],AUTHORITY[\"E\",\"1\"],"
         "TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"G\",0],UNIT[\"D\",0.0174532925199433]]",
         false},
        {"one axis", kGeogJgd.substr(0, kGeogJgd.size() - 1) + ",AXIS[\"Lon\",EAST]]", false},
        {"axis with a keyword",
         kGeogJgd.substr(0, kGeogJgd.size() - 1) + ",AXIS[\"Lon\",UNIT],AXIS[\"Lat\",NORTH]]", false},
        {"quoted orientation",
         kGeogJgd.substr(0, kGeogJgd.size() - 1) + ",AXIS[\"Lon\",\"EAST\"],AXIS[\"Lat\",NORTH]]", false},
    };
    for (const auto &c : cases)
    {
        CoordinateSystem cs;
        EXPECT_EQ(load_text(c.text, cs), c.loads) << c.name;
        // The cases that load are all geographic, hence kind 1. A failed load has to leave kind 0,
        // even where the fault comes at the very end of the text.
        EXPECT_EQ(cs.kind, c.loads ? 1 : 0) << c.name;
    }
    EXPECT_FALSE(CoordinateSystem().load(pathname(L"missing.prj")));
}

// Builds a projected system around the given pieces. The commas belong to the arguments:
// parameters has to end with one, while after_unit and towgs start with one if they aren't empty.
// Otherwise the text breaks the grammar and the case fails on loading, not on recognition.
std::string utm_text(const std::string &parameters, const std::string &after_unit = "",
                     const std::string &spheroid = "6378137.0,298.257222101", const std::string &towgs = "")
{
    return "PROJCS[\"x\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\"," + spheroid + "]" + towgs +
           "],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_"
           "Mercator\"]," +
           parameters + "UNIT[\"Meter\",1.0]" + after_unit + "]";
}

// The five parameters of UTM zone 54 north. It ends with a comma, so a case can append another
// parameter directly.
const std::string kUtm54 = "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
                           "PARAMETER[\"Central_Meridian\",141.0],PARAMETER[\"Scale_Factor\",0.9996],"
                           "PARAMETER[\"Latitude_Of_Origin\",0.0],";

TEST_F(WKT, Recognition)
{
    // Parameter names match in either case, in any order, and unknown ones are passed over. A
    // false northing of 10000000 turns zone 54 into type 5, the southern one. A later meridian of
    // 135 replaces 141, and (135 + 183) / 6 = 53. The meridian and the false easting are held
    // tightly, while a scale of 0.99961 still passes for 0.9996. Axes are accepted as X east and Y
    // north, in either order and letter case.
    struct
    {
        const char *name;
        std::string text;
        int type;
        unsigned zone;
    } const cases[] = {
        {"UTM 54N", utm_text(kUtm54), 4, 54},
        {"parameters in another order with others between",
         utm_text(
             "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"Foo\",1.5],PARAMETER[\"scale_factor\",0.99961],"
             "PARAMETER[\"central_meridian\",141],PARAMETER[\"false_northing\",10000000],"
             "PARAMETER[\"false_easting\",500000],"),
         5, 54},
        {"a later duplicate wins", utm_text(kUtm54 + "PARAMETER[\"Central_Meridian\",135.0],"), 4, 53},
        {"central meridian off by 1e-7",
         utm_text("PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"Central_Meridian\","
                  "141.0000001],PARAMETER[\"Scale_Factor\",0.9996],"),
         -1, 0},
        {"false easting off",
         utm_text("PARAMETER[\"False_Easting\",500000.001],PARAMETER[\"Central_Meridian\",141],"
                  "PARAMETER[\"Scale_Factor\",0.9996],"),
         -1, 0},
        {"zone 0's meridian",
         utm_text("PARAMETER[\"False_Easting\",500000],PARAMETER[\"Central_Meridian\",-183],"
                  "PARAMETER[\"Scale_Factor\",0.9996],"),
         -1, 0},
        {"authority after the unit", utm_text(kUtm54, ",AUTHORITY[\"EPSG\",\"3100\"]"), 4, 54},
        {"axes and authority after the unit",
         utm_text(kUtm54, ",AXIS[\"X\",EAST],AXIS[\"Y\",NORTH],AUTHORITY[\"EPSG\",\"3100\"]"), 4, 54},
        {"other axes", utm_text(kUtm54, ",AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH]"), -1, 0},
        {"default axes swapped", utm_text(kUtm54, ",AXIS[\"y\",north],AXIS[\"X\",EAST]"), 4, 54},
        {"WGS 84 numbers", utm_text(kUtm54, "", "6378137,298.257223563"), 4, 54},
        {"WGS 84 with a datum shift",
         utm_text(kUtm54, "", "6378137,298.257223563", ",TOWGS84[0,0,0,0,0,0,1e-9]"), -1, 0},
        {"Bessel is no UTM", utm_text(kUtm54, "", "6377397.155,299.1528128"), -1, 0},
        {"Tokyo zone 9",
         utm_text(
             "PARAMETER[\"False_Easting\",0],PARAMETER[\"False_Northing\",0],PARAMETER[\"Central_Meridian\","
             "139.8333334],PARAMETER[\"Latitude_Of_Origin\",36],PARAMETER[\"Scale_Factor\",0.9999],",
             "", "6377397.155,299.1528128"),
         3, 9},
        {"Japan zone 9 off by 2e-6",
         utm_text("PARAMETER[\"Central_Meridian\",139.833335],PARAMETER[\"Latitude_Of_Origin\",36],"
                  "PARAMETER[\"Scale_Factor\",0.9999],"),
         -1, 0},
    };
    for (const auto &c : cases)
    {
        CoordinateSystem cs;
        // Each of these texts is well-formed and has to load. A type of -1 therefore means that
        // the system was read but matches no kernel system, and its zone is then 0.
        ASSERT_TRUE(load_text(c.text, cs)) << c.name;
        const KernelCS k = cs.detect_type();
        EXPECT_EQ(k.type, c.type) << c.name;
        EXPECT_EQ(k.zone, c.zone) << c.name;
    }

    // Geographic systems: the WGS 84 numbers pass as GRS80 without a datum shift only.
    const std::string wgs84 =
        "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
        "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
    CoordinateSystem cs;
    ASSERT_TRUE(load_text(wgs84, cs));
    EXPECT_EQ(cs.detect_type().type, 0);
    // The same numbers as above with a shift of 1 in the first TOWGS84 value, which is enough to
    // lose the match.
    const std::string shifted =
        "GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137.0,298.257223563],TOWGS84[1,0,0,"
        "0,0,0,0]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
    CoordinateSystem cs2;
    ASSERT_TRUE(load_text(shifted, cs2));
    EXPECT_EQ(cs2.detect_type().type, -1);
    EXPECT_EQ(cs2.detect_type().zone, 0u);
    // The spheroid is Bessel's and would match, but the unit is a grad, 0.0157 radians, where a
    // degree is 0.01745.
    CoordinateSystem cs3;
    ASSERT_TRUE(load_text("GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6377397.155,299.1528128]],PRIMEM[\"G\",0],"
                          "UNIT[\"grad\",0.015707963267949]]",
                          cs3));
    EXPECT_EQ(cs3.detect_type().type, -1) << "grads are not degrees";
    EXPECT_EQ(CoordinateSystem().detect_type().type, -1);
}

// The spellings of WGS 84 and JGD2000 that GDAL writes: its ESRI form for shapefiles (the
// three-dimensional WGS 84 with its height unit) and its OGC form with authorities and axes.
TEST_F(WKT, RecognisesTheSpellingsGdalWrites)
{
    const struct
    {
        const char *name;
        std::string text;
        // The expected type from detect_type, or -2 for a text that load itself has to refuse. A
        // height unit of one metre is accepted, one of 0.3048 is not.
        int type;
    } cases[] = {
        {"ESRI WGS 84",
         "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
         "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
         0},
        {"ESRI WGS 84 3D",
         "GEOGCS[\"WGS_1984_3D\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
         "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433],"
         "LINUNIT[\"Meter\",1.0]]",
         0},
        {"ESRI JGD2000", kGeogJgd, 0},
        {"OGC WGS 84",
         "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\","
         "\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
         "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],"
         "AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4326\"]]",
         0},
        {"OGC JGD2000",
         "GEOGCS[\"JGD2000\",DATUM[\"Japanese_Geodetic_Datum_2000\",SPHEROID[\"GRS 1980\",6378137,"
         "298.257222101,AUTHORITY[\"EPSG\",\"7019\"]],TOWGS84[0,0,0,0,0,0,0],AUTHORITY[\"EPSG\",\"6612\"]],"
         "PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\",0.0174532925199433,"
         "AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],AXIS[\"Longitude\",EAST],"
         "AUTHORITY[\"EPSG\",\"4612\"]]",
         0},
        {"height in feet",
         "GEOGCS[\"WGS_1984_3D\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
         "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433],"
         "LINUNIT[\"Foot\",0.3048]]",
         -2},
    };
    for (const auto &c : cases)
    {
        CoordinateSystem cs;
        const bool loaded = load_text(c.text, cs);
        if (c.type == -2)
        {
            EXPECT_FALSE(loaded) << c.name;
            continue;
        }
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(cs.detect_type().type, c.type) << c.name;
    }

    // And the files GDAL itself writes beside a shapefile, where ogr2ogr is installed.
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ogr2ogr is not installed";
    // ogr2ogr takes the geometry from the column headed WKT. One point is enough, since the test
    // reads the .prj file and not the shapes.
    write_all("p.csv", "WKT,name\n\"POINT (139 35)\",a\n");
    // The EPSG codes of WGS 84, of its three-dimensional form and of JGD2000. All three have to be
    // recognised as type 0.
    for (const char *code : {"4326", "4979", "4612"})
    {
        const std::string shp = std::string("s") + code + ".shp";
        // -a_srs labels the output with the system and leaves the coordinates as they are.
        const std::string command =
            "ogr2ogr -q -f \"ESRI Shapefile\" -a_srs EPSG:" + std::string(code) + " '" + shp + "' p.csv";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Replaces the four characters of .shp, so s4326.shp leads to s4326.prj, which is written
        // beside it.
        const std::string prj = shp.substr(0, shp.size() - 4) + ".prj";
        CoordinateSystem cs;
        ASSERT_TRUE(cs.load(pathname(wide(prj).c_str()))) << code << ": " << read_all(prj);
        EXPECT_EQ(cs.detect_type().type, 0) << code << ": " << read_all(prj);
    }
}

TEST_F(WKT, UnknownParametersAreWrittenBackInPlace)
{
    // Foo stands between two known parameters, so a writer that moved unknown ones to the end
    // would be caught. The numbers are spelt as save spells them, 500000.0 and not 500000, because
    // the result is compared with this text character by character.
    const std::string text = utm_text(
        "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"Foo\",1.5],PARAMETER[\"False_Northing\",0.0],"
        "PARAMETER[\"Central_Meridian\",141.0],PARAMETER[\"Scale_Factor\",0.9996],"
        "PARAMETER[\"Latitude_Of_Origin\",0.0],",
        ",AXIS[\"X\",EAST],AXIS[\"Y\",NORTH],AUTHORITY[\"EPSG\",\"3100\"]");
    CoordinateSystem cs;
    ASSERT_TRUE(load_text(text, cs));
    // Five known parameters and Foo: the list keeps each one in the order read, with Foo in second
    // place.
    ASSERT_EQ(cs.projcs.parameters.size(), 6u);
    EXPECT_EQ(std::string(cs.projcs.parameters[1].name), "Foo");
    ASSERT_TRUE(cs.save(pathname(L"again.prj")));
    EXPECT_EQ(read_all("again.prj"), text);
}

TEST_F(WKT, LoadsFromAWebAddress)
{
    http_test::server server;
    ASSERT_TRUE(server.ok());
    http_test::route r;
    // The body comes from the writer itself, so the test needs no expected text of its own and
    // compares the kernel system at the end.
    r.body = written(KernelCS(CoordinateSystemProjUtmS, 60));
    server.set("/nz.prj", r);
    CoordinateSystem cs;
    ASSERT_TRUE(cs.load(pathname(server.wurl("/nz.prj").c_str())));
    EXPECT_EQ(cs.detect_type(), KernelCS(CoordinateSystemProjUtmS, 60));
    CoordinateSystem missing;
    // No route was set for this name, and a load that gets no file has to return false.
    EXPECT_FALSE(missing.load(pathname(server.wurl("/none.prj").c_str())));
}

} // namespace
} // namespace ORVA::OGC::WKT

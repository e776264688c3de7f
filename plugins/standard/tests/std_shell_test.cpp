// The plug-in's hand-overs to the desktop, with the opener replaced by a recorder: which help
// entries and online map addresses may reach it, the web map zoom of the view's scale and the
// about box's credits.
#include "std_shell.h"

#include <orva/license_data.h>
#include <orva/ui/about_box.h>

#include <platform/link_opener.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
std::vector<std::vector<std::string>> g_std_spawned;
int g_std_spawn_result = 0;

int std_test_spawn(const std::string &program, const std::vector<std::string> &arguments)
{
    std::vector<std::string> call{program};
    call.insert(call.end(), arguments.begin(), arguments.end());
    g_std_spawned.push_back(call);
    return g_std_spawn_result;
}

class StdShellTest : public ::testing::Test
{
protected:
    // One folder per test: ctest runs the tests of this program side by side.
    fs::path folder =
        fs::path(::testing::TempDir()) /
        ("std_shell_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    platform::spawn_function previous = nullptr;
    void SetUp() override
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        g_std_spawned.clear();
        g_std_spawn_result = 0;
        previous = platform::set_spawn_function(&std_test_spawn);
    }
    void TearDown() override { platform::set_spawn_function(previous); }
    ORVA::pathname file(const char *name, const char *content, bool executable)
    {
        const fs::path path = folder / name;
        std::ofstream(path) << content;
        if (executable)
            fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
        return ORVA::pathname(ORVA::CStringW(path.wstring().c_str()));
    }
};

TEST_F(StdShellTest, HelpEntriesReachTheOpenerOnlyAsAddressesOrPlainFiles)
{
    EXPECT_TRUE(StdOpenHelpFile(ORVA::pathname(L"https://example.org/help")));
    EXPECT_TRUE(StdOpenHelpFile(file("guide.pdf", "%PDF-1.4", false)));
    EXPECT_FALSE(StdOpenHelpFile(file("run.sh", "#!/bin/sh\n", false)));
    EXPECT_FALSE(StdOpenHelpFile(file("tool", "text", true)));
    EXPECT_FALSE(StdOpenHelpFile(ORVA::pathname(ORVA::CStringW((folder / "missing.pdf").wstring().c_str()))));
    EXPECT_FALSE(StdOpenHelpFile(ORVA::pathname()));
    ASSERT_EQ(g_std_spawned.size(), 2u);
    EXPECT_EQ(g_std_spawned[0], (std::vector<std::string>{"xdg-open", "https://example.org/help"}));
    EXPECT_EQ(g_std_spawned[1], (std::vector<std::string>{"xdg-open", (folder / "guide.pdf").string()}));

    // An opener that does not start is a failure the caller reports.
    g_std_spawn_result = 2;
    EXPECT_FALSE(StdOpenHelpFile(ORVA::pathname(L"http://example.org/help")));
}

TEST_F(StdShellTest, OnlyHttpAndHttpsMapAddressesAreOpened)
{
    const struct
    {
        const wchar_t *url;
        bool opened;
    } cases[] = {{L"https://maps.example/12/35.5/139.25", true},
                 {L"http://maps.example/x", true},
                 {L"HTTPS://maps.example/x", false},
                 {L"file:///etc/passwd", false},
                 {L"javascript:alert(1)", false},
                 {L"", false}};
    for (const auto &c : cases)
    {
        g_std_spawned.clear();
        ORVA::CStringW error;
        EXPECT_EQ(StdOpenOnlineMapUrl(c.url, error), c.opened) << c.url;
        EXPECT_EQ(g_std_spawned.size(), c.opened ? 1u : 0u) << c.url;
        if (!c.opened)
            EXPECT_EQ(error, L"not an http or https address") << c.url;
    }
}

TEST(StdOnlineMapZoom, OnePixelOfTheCentreAgainstTheEarthsCircumference)
{
    // With a field of view of 90 degrees one pixel of a pane of height h shows 2e/h metres; at
    // h = 512 that is e/256, so the zoom is floor(log2(C / e)).
    const double c = 40075016.68557849;
    const struct
    {
        double fov, e;
        int h, zoom;
    } cases[] = {{90, c / 1024 * 0.999, 512, 10},
                 {90, c / 1024 * 1.001, 512, 9},
                 {90, c / 4, 512, 2},
                 {60, 1000, 0, -1}};
    for (const auto &k : cases)
        EXPECT_EQ(StdOnlineMapZoom(k.fov, k.e, k.h), k.zoom) << k.e << " " << k.h;
}

TEST(StdAboutCredits, TheKernelsEntriesComeFirstInOrder)
{
    ORVA::CORVAAboutBox box;
    StdAddLicenseCredits(box);
    ASSERT_FALSE(box.credits().empty());
    // The brief lines of the entries appear in the order of their indexes.
    std::vector<std::wstring> texts;
    for (const auto &credit : box.credits())
        texts.emplace_back(credit.text.GetString());
    size_t at = 0;
    ORVA::LicenseData entry;
    for (size_t i = 0; ORVA::GetLicenseData(i, entry); ++i)
    {
        if (entry.brief.IsEmpty())
            continue;
        const std::wstring first_line =
            std::wstring(entry.brief.GetString()).substr(0, entry.brief.Find(L'\n'));
        bool found = false;
        for (; at < texts.size() && !found; ++at)
            found = texts[at] == first_line;
        EXPECT_TRUE(found) << i;
    }
}
} // namespace

#include "std_scale.h"

namespace
{
TEST(StdScale, DistanceForAScaleAndTheScaleReadBack)
{
    const double pi = 3.141592653589793;
    const struct
    {
        int h;
        double f, s;
    } cases[] = {{120, 60, 25000}, {768, 45, 1000000}, {480, 30, 500}, {1, 90, 1}};
    for (const auto &c : cases)
    {
        const double d = StdScaleDistance(c.h, c.f, c.s);
        EXPECT_NEAR(d, 6370000 + c.h * 0.00013229166666666665 * c.s / std::tan(c.f * pi / 360), 1e-6) << c.s;
        EXPECT_EQ(StdScaleOf(c.h, c.f, d), static_cast<int>(c.s)) << c.s;
    }
    // No scale for a pane without height, or a camera on or below the sphere.
    EXPECT_EQ(StdScaleOf(0, 60, 7000000), 0);
    EXPECT_EQ(StdScaleOf(120, 60, 6370000), 0);
    EXPECT_EQ(StdScaleOf(120, 60, 6369000), 0);
    // The whole globe from far away: a scale no integer holds shows nothing.
    EXPECT_EQ(StdScaleOf(120, 60, 6370000 + 1e12), 0);
}
} // namespace

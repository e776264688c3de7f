// The status-bar progress of KML loads and saves, on a headless main frame: a load runs over the
// bytes read, a save advances once per element written, as many times as the elements count.
#include "frame/frame_fixture.h"

#include <orva/ui/kml/kml_document.h>

#include <filesystem>
#include <fstream>

namespace ORVA::shell_tests
{
namespace
{
class KmlProgress : public FrameTest
{
protected:
    int shown() const { return static_cast<int>(frame->progress().SendMessage(platform::PBM_GETPOS)); }
    int range() const { return static_cast<int>(frame->progress().SendMessage(platform::PBM_GETRANGE, 0)); }
};

pathname temp_path(const char *name)
{
    return pathname(CStringW((std::filesystem::path(::testing::TempDir()) / name).wstring().c_str()));
}
} // namespace

TEST_F(KmlProgress, SaveStepsEqualTheCountedElementsAndLoadRunsOverTheBytes)
{
    add(L"a");
    ASSERT_TRUE(open());

    // Elements that write their children: a schema of three fields.
    intrusive_ptr<KML::Schema> schema(new KML::Schema);
    for (int i = 0; i < 3; ++i)
        schema->simple_fields.push_back(intrusive_ptr<KML::SimpleField>(new KML::SimpleField));
    uint64_t count = 0;
    schema->count_objects(count);
    EXPECT_EQ(count, 4u);
    {
        CORVAFrameProgress progress(L"Saving", static_cast<int64_t>(count), 500, false);
        const xml::document_ptr doc = platform::xml::create_document();
        const xml::element_ptr root = doc->createElement(L"r");
        schema->save(doc, root, &progress);
        EXPECT_EQ(progress.shown_step(), 4);
        EXPECT_EQ(shown(), 4);
    }

    const pathname source = temp_path("progress.kml");
    const std::string text = "<kml><Document id=\"p\"/></kml>";
    std::ofstream(std::filesystem::path(source.c_str()), std::ios::binary) << text;
    KML::Kml kml;
    {
        CORVAFrameProgress progress(L"Loading", 1, 500, false);
        ASSERT_TRUE(kml.load(source, &progress));
        EXPECT_EQ(range(), static_cast<int>(text.size()));
        EXPECT_EQ(shown(), static_cast<int>(text.size()));
    }
    {
        CORVAFrameProgress progress(L"Saving", 1, 500, false);
        ASSERT_TRUE(kml.save(temp_path("progress-out.kml"), &progress, nullptr));
        uint64_t elements = 0;
        kml.feature()->count_objects(elements);
        EXPECT_EQ(range(), static_cast<int>(elements));
        EXPECT_EQ(progress.shown_step(), static_cast<int>(elements));
    }
}
} // namespace ORVA::shell_tests

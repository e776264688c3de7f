/*
 * Checks how camera view records, single and in a list of four, are read from XML attributes and
 * written back. Most single-record tests go through one helper that parses a small element and
 * loads it, then look at the record's validity and fields. The list tests save to an element or
 * build one as text and load it into a list that already holds other values, so that leftovers
 * would show. Angles are degrees in the XML and radians in the camera, except the field of view,
 * which is degrees in both.
 */
#include "files_test_util.h"
#include "scratch_folder.h"
#include "xml_fixture.h"

#include <orva/geodata/view_parameters.h>
#include <orva/xml_document.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace ORVA;

using geodata_test::attr;
using geodata_test::parse;

// The spaces around the texture category are deliberate: reading has to trim them.
const char *const full =
    R"(location="35.5,139.25,1200" tilt="45" heading="-90" fovy="30" textureCategory=" photo "
       vectorCategory="roads" demLevel="13")";

// The extra-information flag has to be set before Load, because Load consults it to decide whether
// the surface alpha and the z scale are read.
CORVAViewParameter read_one(const std::string &attributes, bool extra = false, CORVAViewParameter start = {})
{
    xml::document_ptr doc = parse("<v " + attributes + "/>");
    start.EnableIoExtraInfo(extra);
    start.Load(xml::node_ptr(doc->documentElement()));
    return start;
}

TEST(ViewParameter, ReadsEveryField)
{
    const CORVAViewParameter p = read_one(full);
    ASSERT_TRUE(p);
    // The factor is pi / 180, so 35.5 degrees become about 0.6196 radians.
    EXPECT_DOUBLE_EQ(p.camera().location.latitude, 35.5 * 0.017453292519943295);
    EXPECT_DOUBLE_EQ(p.camera().location.longitude, 139.25 * 0.017453292519943295);
    EXPECT_EQ(p.camera().location.altitude, 1200);
    EXPECT_EQ(p.camera().tilt, 0.7853981633974483);
    EXPECT_EQ(p.camera().heading, -90 * 0.017453292519943295);
    // The field of view is not converted, unlike the tilt and heading.
    EXPECT_EQ(p.camera().fovy, 30);
    EXPECT_EQ(std::wstring(p.texture_category()), L"photo");
    EXPECT_EQ(std::wstring(p.vector_category()), L"roads");
    EXPECT_EQ(p.dem_level(), 13);
}

// Reading stops at the first failing attribute; what was read before keeps its new value.
TEST(ViewParameter, ReadingStopsAtTheFirstFailure)
{
    // The first row shows that spaces around numbers and empty categories are accepted. Each later
    // row spoils one thing: a location of two numbers, text after a number, a number too large for
    // a double, an absent category, a fractional level and an absent level.
    struct
    {
        const char *attributes;
        bool valid;
    } cases[] = {
        {R"(location=" 35.5 , 139.25 , 1200 " tilt=" 45 " heading="0" fovy="60" textureCategory="" vectorCategory="" demLevel="1")",
         true},
        {R"(location="35.5,139.25" tilt="45" heading="0" fovy="60" textureCategory="" vectorCategory="" demLevel="1")", false},
        {R"(location="35.5,139.25,1" tilt="45deg" heading="0" fovy="60" textureCategory="" vectorCategory="" demLevel="1")", false},
        {R"(location="35.5,139.25,1" tilt="45" heading="0" fovy="1e999" textureCategory="" vectorCategory="" demLevel="1")", false},
        {R"(location="35.5,139.25,1" tilt="45" heading="0" fovy="60" textureCategory="" demLevel="1")", false},
        {R"(location="35.5,139.25,1" tilt="45" heading="0" fovy="60" textureCategory="" vectorCategory="" demLevel="1.5")", false},
        {R"(location="35.5,139.25,1" tilt="45" heading="0" fovy="60" textureCategory="" vectorCategory="")", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(static_cast<bool>(read_one(c.attributes)), c.valid) << c.attributes;

    // A missing vector category: camera and texture category were read, the level was not.
    const CORVAViewParameter p = read_one(R"(location="1,2,3" tilt="10" heading="20" fovy="50" textureCategory="t" demLevel="4")");
    EXPECT_FALSE(p);
    EXPECT_EQ(p.camera().location.altitude, 3);
    EXPECT_EQ(std::wstring(p.texture_category()), L"t");
    // The level follows the vector category in reading order, so the 4 in the text is never
    // reached and the initial 0 remains.
    EXPECT_EQ(p.dem_level(), 0);
}

TEST(ViewParameter, ExtraInformationIsReadAfterAFailure)
{
    // The bad tilt ends the reading of the main fields, yet both extra values are still taken.
    const CORVAViewParameter p =
        read_one(R"(location="1,2,3" tilt="x" surfaceAlpha="0.5" zScale="3")", true);
    EXPECT_FALSE(p);
    EXPECT_EQ(p.surface_alpha(), 0.5f);
    EXPECT_EQ(p.z_scale(), 3);
    // Missing or malformed extra values keep the old ones; without the flag they are not read.
    const CORVAViewParameter q = read_one(R"(surfaceAlpha="inf" zScale="")", true);
    EXPECT_EQ(q.surface_alpha(), 1.0f);
    EXPECT_EQ(q.z_scale(), 1);
    EXPECT_EQ(read_one(R"(surfaceAlpha="0.5")").surface_alpha(), 1.0f);
}

TEST(ViewParameter, WritesTheReadForms)
{
    xml::document_ptr doc = parse("<root><v/></root>");
    const xml::node_ptr node = doc->documentElement()->firstChild();
    // The record keeps the extra flag it was read with, so Save below writes the two extra
    // attributes as well.
    CORVAViewParameter p = read_one(full, true);
    p.set_surface_alpha(0.123456789f);
    p.set_z_scale(4);
    ASSERT_TRUE(p.Save(doc, node));
    // Saving turns the radians back into degrees, and the text must show no rounding remainder
    // from the two conversions.
    EXPECT_EQ(attr(node, L"location"), L"35.5,139.25,1200");
    EXPECT_EQ(attr(node, L"tilt"), L"45");
    EXPECT_EQ(attr(node, L"heading"), L"-90");
    EXPECT_EQ(attr(node, L"fovy"), L"30");
    EXPECT_EQ(attr(node, L"textureCategory"), L"photo");
    EXPECT_EQ(attr(node, L"demLevel"), L"13");
    EXPECT_EQ(attr(node, L"surfaceAlpha"), L"0.123457");
    EXPECT_EQ(attr(node, L"zScale"), L"4");

    // Without extra information neither is written; an invalid record writes nothing.
    xml::document_ptr doc2 = parse("<v/>");
    const xml::node_ptr plain = doc2->documentElement();
    p.EnableIoExtraInfo(false);
    ASSERT_TRUE(p.Save(doc2, plain));
    EXPECT_EQ(attr(plain, L"surfaceAlpha"), L"<none>");
    xml::document_ptr doc3 = parse("<v/>");
    // A default record is not valid, so Save refuses it before touching the element.
    EXPECT_FALSE(CORVAViewParameter().Save(doc3, doc3->documentElement()));
    EXPECT_EQ(doc3->documentElement()->attributes()->length(), 0);
}

TEST(ViewParameters, ValidEntriesCloseUpAndReadBack)
{
    platform_test::scratch_folder folder;
    CORVAViewParameters list;
    camera_parameter3d cam;
    cam.location = latlonalt(0.6, 2.4, 500);
    // Entries 0 and 2 are filled and 1 and 3 stay invalid, which leaves a gap for Save to close.
    list[0] = CORVAViewParameter(cam, L"photo", L"roads", 12);
    list[2] = CORVAViewParameter(cam, L"map", L"", 14);
    list.set_pane_style(3);

    xml::document_ptr doc = parse("<project><viewParameters/></project>");
    const xml::node_ptr node = doc->documentElement()->firstChild();
    ASSERT_TRUE(list.Save(doc, node));
    EXPECT_EQ(xml::safeGetLength(xml::queryNodes(node, L"viewParameter")), 2);
    EXPECT_EQ(attr(node, L"paneStyle"), L"3");
    const std::string path = folder.path() + "/views.xml";
    doc->save(files_test::wide(path).c_str());
    // This needs xmllint on the command path; if it is absent the command returns non-zero and the
    // check fails.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);

    CORVAViewParameters back;
    // Entry 3 is filled beforehand to show that Load clears entries for which the XML has no
    // element.
    back[3] = CORVAViewParameter(cam, L"x", L"y", 1);
    ASSERT_TRUE(back.Load(node));
    EXPECT_TRUE(back[0]);
    EXPECT_TRUE(back[1]);
    EXPECT_FALSE(back[2]);
    EXPECT_FALSE(back[3]);
    // The map view was in entry 2 and returns in entry 1, because the position in the XML decides
    // the entry.
    EXPECT_EQ(std::wstring(back[1].texture_category()), L"map");
    EXPECT_EQ(back[1].dem_level(), 14);
    EXPECT_DOUBLE_EQ(back[0].camera().location.latitude, 0.6);
    EXPECT_EQ(back.pane_style(), 3);
}

TEST(ViewParameters, FiveElementsFillFourAndThePaneStyleDefaultsToZero)
{
    std::string entries;
    for (int i = 0; i < 5; ++i)
        entries += R"(<viewParameter location="1,2,3" tilt="0" heading="0" fovy="60" textureCategory="" )"
                   R"(vectorCategory="" demLevel=")" +
                   std::to_string(i) + "\"/>";
    // The two styles are an absent attribute and one that is not a number.
    for (const char *style : {"", R"( paneStyle="x")"}) {
        xml::document_ptr doc = parse(std::string("<viewParameters") + style + ">" + entries + "</viewParameters>");
        CORVAViewParameters list;
        // Starting from 7 proves that the 0 comes from Load and is not just an untouched default.
        list.set_pane_style(7);
        ASSERT_TRUE(list.Load(doc->documentElement()));
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(list[i]) << i;
            EXPECT_EQ(list[i].dem_level(), i) << "entry i reads the i-th element";
        }
        EXPECT_EQ(list.pane_style(), 0) << style;
    }
}
} // namespace

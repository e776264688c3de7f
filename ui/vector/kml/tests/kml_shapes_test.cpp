// The KML features, styles, views, regions and geometries: reading and writing them (a round
// trip of one document holding every element, and the rules of what is left out), the style
// resolution down the tree, the shape records a document gives its drawing sink, the tree items,
// visibility with radio folders, picking and the view moves, all without a display.
#include "kml_test_support.h"
#include "recording_shape_sink.h"
#include "recording_view3d.h"

#include <orva/geometry/earth_frame.h>
#include <orva/scene/camera.h>
#include <orva/ui/kml/kml_shape_params.h>
#include <orva/ui/window_utils.h>

#include <platform/crt_rand.h>
#include <platform/ui/menus.h>
#include <platform/ui/window_table.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <sstream>

using namespace ORVA;
using namespace ORVA::KML;
using kml_test::wide;
using ui_test::recording_shape_sink;

namespace ORVA
{
// Defined in namespace ORVA, not in the unnamed namespace below, so that googletest's comparison
// templates can find it by argument-dependent lookup when a test compares offsets with EXPECT_EQ.
bool operator==(const point2i &a, const point2i &b)
{
    return a.x == b.x && a.y == b.y;
}
// googletest calls PrintTo when a comparison fails. Without it a point2i would be shown as its raw
// bytes. It has to stay beside the type's other operators for the same lookup reason.
void PrintTo(const point2i &p, std::ostream *out)
{
    *out << "(" << p.x << ", " << p.y << ")";
}
} // namespace ORVA

namespace
{
// Radians per degree (pi / 180). Coordinates and the angles of Camera and LookAt are held in
// radians, so a longitude of 2 in the text is compared with 2 * kDeg, about 0.0349. The heading of
// an IconStyle stays in degrees and is compared without this factor.
constexpr double kDeg = 0.017453292519943295;

// Meant for ASCII text. A character of 128 or more becomes one '?', so two names that differ in
// nothing but such characters look the same in a description. A fixture that wants to check
// non-ASCII text has to compare the wide strings itself.
std::string narrow(const CStringW &text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

// --- A field-walking description of a tree: equal descriptions mean equal trees ------------

std::string color_text(const kml_color &c)
{
    // Eight hex digits and the terminator need 9 bytes. The order is r, g, b, a, the reverse of
    // the aabbggrr order of KML text: the KML colour ff00ff00 comes out as "00ff00ff", and
    // 80102030 as "30201080". Expected strings in the tests below are in this order.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buffer;
}

// Writes the stored values as they are, latitude first and in radians, so a loss in the conversion
// to degrees and back shows up. The brackets are written for an empty line too, which keeps "no
// points" apart from "not described".
void describe_line(std::ostream &out, const latlonalt_line_t &line)
{
    out << "[";
    for (const latlonalt &p : line)
        out << p.latitude << "," << p.longitude << "," << p.altitude << ";";
    out << "]";
}

// Declared ahead because the two functions need each other: describe_list calls describe for its
// items, and describe calls describe_list for the lists an object holds.
void describe(std::ostream &out, const Object *object);

// Items are written in list order between braces, so a changed order or a lost item changes the
// text even when the remaining items are equal.
template <class T> void describe_list(std::ostream &out, const kml_list<T> &list)
{
    out << "{";
    for (const intrusive_ptr<T> &item : list)
        describe(out, item.get());
    out << "}";
}

// Walks an object and what it holds into one line of text. The type tests are separate ifs, not an
// else chain, because an object may be several of these types at once: a Document adds its part as
// a Feature, as a Container and as a Document. A field that is not written here is not covered by
// the round-trip test, so a new field of the model needs a place in this function.
void describe(std::ostream &out, const Object *object)
{
    if (object == nullptr)
    {
        // A missing child leaves a mark, so that "no region" and "a region with default values"
        // give different descriptions. It also lets the callers below pass optional children
        // without testing them first.
        out << "null ";
        return;
    }
    // The tag name is followed directly by a parenthesis, which the round-trip test relies on when
    // it searches for parts such as "Camera(". The closing parenthesis at the end keeps a child
    // apart from the next sibling.
    out << narrow(object->TagName()) << "(id=" << narrow(object->id) << " ";
    if (const auto *f = dynamic_cast<const Feature *>(object))
    {
        out << "name=" << narrow(f->name) << " vis=" << f->visibility << " open=" << f->open
            << " addr=" << narrow(f->address) << " snip=" << narrow(f->snippet) << "/" << f->snippet_max_lines
            << " desc=" << narrow(f->description) << " url=" << narrow(f->style_url) << " ";
        describe(out, f->abstract_view.get());
        describe_list(out, f->style_selectors);
        describe(out, f->region.get());
        describe_list(out, f->extended_data);
    }
    if (const auto *c = dynamic_cast<const Container *>(object))
        describe_list(out, c->features);
    if (const auto *d = dynamic_cast<const Document *>(object))
        describe_list(out, d->schemas);
    if (const auto *p = dynamic_cast<const Placemark *>(object))
        describe(out, p->geometry.get());
    if (const auto *s = dynamic_cast<const Style *>(object))
    {
        // The six sub-styles are written in a fixed order, and an absent one gives "null ", so a
        // line style that came back as a poly style could not pass unnoticed.
        describe(out, s->icon_style.get()), describe(out, s->label_style.get());
        describe(out, s->line_style.get()), describe(out, s->poly_style.get());
        describe(out, s->balloon_style.get()), describe(out, s->list_style.get());
    }
    if (const auto *m = dynamic_cast<const StyleMap *>(object))
        describe_list(out, m->pairs);
    if (const auto *p = dynamic_cast<const Pair *>(object))
    {
        out << "key=" << p->key << " url=" << narrow(p->style_url) << " ";
        describe(out, p->style.get());
    }
    // Colour and mode are written here for whatever is a ColorStyle. The blocks for the single
    // styles that follow add just their own fields.
    if (const auto *c = dynamic_cast<const ColorStyle *>(object))
        out << "color=" << color_text(c->color_value) << " mode=" << c->color_mode << " ";
    if (const auto *l = dynamic_cast<const LineStyle *>(object))
        out << "width=" << l->width;
    if (const auto *p = dynamic_cast<const PolyStyle *>(object))
        out << "fill=" << p->fill << " outline=" << p->outline;
    // hotspot_given is part of the text because it decides whether update_style uses the hot spot
    // that was read or one derived from the icon. Two styles with equal coordinates but a
    // different flag do not behave alike.
    if (const auto *i = dynamic_cast<const IconStyle *>(object))
        out << "scale=" << i->scale << " heading=" << i->heading << " href=" << narrow(i->href)
            << " hs=" << i->hotspot.x << "," << i->hotspot.y << "," << i->hotspot.xunits << ","
            << i->hotspot.yunits << " given=" << i->hotspot_given;
    if (const auto *l = dynamic_cast<const LabelStyle *>(object))
        out << "scale=" << l->scale;
    if (const auto *b = dynamic_cast<const BalloonStyle *>(object))
        out << "bg=" << color_text(b->bg_color) << " tc=" << color_text(b->text_color)
            << " text=" << narrow(b->text) << " dm=" << b->display_mode;
    if (const auto *l = dynamic_cast<const ListStyle *>(object))
    {
        out << "type=" << l->list_item_type << " bg=" << color_text(l->bg_color);
        describe_list(out, l->item_icons);
    }
    if (const auto *i = dynamic_cast<const ItemIcon *>(object))
        out << "state=" << i->state << " href=" << narrow(i->href);
    if (const auto *c = dynamic_cast<const Camera *>(object))
        out << c->location.latitude << "," << c->location.longitude << "," << c->location.altitude
            << " h=" << c->heading << " t=" << c->tilt << " r=" << c->roll << " am=" << c->altitude_mode;
    if (const auto *l = dynamic_cast<const LookAt *>(object))
        out << l->location.latitude << "," << l->location.longitude << "," << l->location.altitude
            << " h=" << l->heading << " t=" << l->tilt << " range=" << l->range << " am=" << l->altitude_mode;
    if (const auto *r = dynamic_cast<const Region *>(object))
        describe(out, r->lat_lon_alt_box.get()), describe(out, r->lod.get());
    if (const auto *b = dynamic_cast<const LatLonAltBox *>(object))
        out << b->box.south << "," << b->box.west << "," << b->box.north << "," << b->box.east
            << " alt=" << b->min_altitude << "," << b->max_altitude << " am=" << b->altitude_mode;
    if (const auto *l = dynamic_cast<const Lod *>(object))
        out << l->min_lod_pixels << "," << l->max_lod_pixels << "," << l->min_fade_extent << ","
            << l->max_fade_extent;
    if (const auto *s = dynamic_cast<const Schema *>(object))
    {
        out << "name=" << narrow(s->name);
        describe_list(out, s->simple_fields);
    }
    if (const auto *f = dynamic_cast<const SimpleField *>(object))
        out << narrow(f->type) << "/" << narrow(f->name) << "/" << narrow(f->display_name);
    if (const auto *e = dynamic_cast<const ExtendedData *>(object))
    {
        describe_list(out, e->data);
        describe_list(out, e->schema_data);
    }
    if (const auto *d = dynamic_cast<const Data *>(object))
        out << narrow(d->name) << "/" << narrow(d->display_name) << "/" << narrow(d->value);
    if (const auto *d = dynamic_cast<const SchemaData *>(object))
    {
        out << narrow(d->schema_url);
        describe_list(out, d->simple_data);
    }
    if (const auto *d = dynamic_cast<const SimpleData *>(object))
        out << narrow(d->name) << "=" << narrow(d->value);
    if (const auto *p = dynamic_cast<const Point *>(object))
    {
        out << "ex=" << p->extrude << " am=" << p->altitude_mode;
        describe_line(out, p->coordinates);
    }
    if (const auto *l = dynamic_cast<const LineString *>(object))
    {
        out << "ex=" << l->extrude << " tess=" << l->tessellate << " am=" << l->altitude_mode;
        describe_line(out, l->coordinates);
    }
    if (const auto *l = dynamic_cast<const LinearRing *>(object))
    {
        out << "ex=" << l->extrude << " tess=" << l->tessellate << " am=" << l->altitude_mode;
        describe_line(out, l->coordinates);
    }
    if (const auto *p = dynamic_cast<const Polygon *>(object))
    {
        out << "ex=" << p->extrude << " tess=" << p->tessellate << " am=" << p->altitude_mode;
        describe(out, p->outer_boundary.get());
        describe_list(out, p->inner_boundaries);
    }
    if (const auto *m = dynamic_cast<const MultiGeometry *>(object))
    {
        out << "mask=" << m->type_mask;
        describe_list(out, m->geometries);
    }
    out << ")";
}

std::string describe(const Kml &kml)
{
    std::ostringstream out;
    // 17 significant digits tell any two different doubles apart. With the stream's default of 6,
    // a coordinate that drifted in the seventh digit during a save would still compare equal.
    out.precision(17);
    describe(out, kml.feature().get());
    return out.str();
}

// Wraps a body in the XML declaration and the KML 2.2 namespace. The tests pass one root feature
// as the body, a Document, a Folder or a Placemark, which the loaded document then returns from
// feature().
std::string kml_of(const std::string &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">" +
           body + "</kml>";
}

// The fixture: files in a private folder, documents loaded from them and saved next to them.
class KmlElements : public kml_test::fixture
{
protected:
    // Goes through a real file, so a test covers the file reading as well as the parser. The
    // default name is the same for each call and a later load overwrites the earlier file. A
    // failed load is reported with EXPECT, since the ASSERT macros cannot be used in a function
    // that returns a value. The caller then still receives the document, without a root it can
    // count on.
    intrusive_ptr<Kml> load(const std::string &body, const std::string &name = "doc.kml")
    {
        kml_test::write_file(at(name), kml_of(body));
        intrusive_ptr<Kml> kml(new Kml);
        EXPECT_TRUE(kml->load(wide(at(name)), nullptr)) << narrow(kml->get_error_message());
        return kml;
    }
    // Returns what was written to disk, not text taken from the model, so the tests below judge
    // the file another reader would see. Pass a name of your own when two saves of one test must
    // not overwrite each other.
    std::string save(const Kml &kml, const std::string &name = "out.kml")
    {
        EXPECT_TRUE(kml.save(wide(at(name)), nullptr, nullptr)) << narrow(kml.get_error_message());
        return kml_test::read_file(at(name));
    }
    // The saved text of a document made of one body.
    std::string resave(const std::string &body) { return save(*load(body)); }
};

// Used by the round-trip test and by the GDAL test, and both depend on its layout: the folder
// holds five placemarks with geometry, the polygon is the fourth of them and has two holes.
// Neighbouring placemarks have different names, which the GDAL test uses to tell them apart.
// Values differ from their defaults where possible, because a default would be left out of the
// saved file and its writer would not be exercised.
const char *const kEveryElement = R"(<Document id="doc"><name>All</name><open>1</open>
<Style id="shared"><IconStyle id="is"><color>ff00ff00</color><colorMode>random</colorMode><scale>1.5</scale>
<heading>45</heading><Icon><href>icons/pin.png</href></Icon><hotSpot x="10" y="0.25" xunits="pixels" yunits="fraction"/>
</IconStyle><LabelStyle><color>80ffffff</color><scale>0.8</scale></LabelStyle>
<LineStyle><color>ff0000ff</color><width>3.5</width></LineStyle><PolyStyle><color>7f00ff00</color><fill>0</fill><outline>0</outline></PolyStyle>
<BalloonStyle><bgColor>ffeeeeee</bgColor><textColor>ff112233</textColor><text>$[name]</text><displayMode>hide</displayMode></BalloonStyle>
<ListStyle><listItemType>radioFolder</listItemType><bgColor>ff00ffff</bgColor><ItemIcon><state>closed error</state><href>a.png</href></ItemIcon><ItemIcon><href>b.png</href></ItemIcon></ListStyle></Style>
<StyleMap id="map"><Pair><key>normal</key><styleUrl>#shared</styleUrl></Pair><Pair><key>highlight</key><Style><LineStyle><width>2</width></LineStyle></Style></Pair></StyleMap>
<Schema id="s1" name="S"><SimpleField type="string" name="kind"><displayName>Kind</displayName></SimpleField></Schema>
<Folder><name>F</name><visibility>0</visibility><Snippet maxLines="3">snip</Snippet><description>d</description>
<Camera><longitude>139.5</longitude><latitude>35.25</latitude><altitude>500</altitude><heading>-30</heading><tilt>60</tilt><roll>5</roll><altitudeMode>relativeToGround</altitudeMode></Camera>
<Region><LatLonAltBox><north>36</north><south>35</south><east>140</east><west>139</west><minAltitude>10</minAltitude><maxAltitude>20</maxAltitude><altitudeMode>absolute</altitudeMode></LatLonAltBox>
<Lod><minLodPixels>128</minLodPixels><maxLodPixels>1024</maxLodPixels><minFadeExtent>4</minFadeExtent><maxFadeExtent>8</maxFadeExtent></Lod></Region>
<Placemark id="p1"><name>Point</name><address>addr</address><LookAt><longitude>139.1</longitude><latitude>35.1</latitude><heading>10</heading><tilt>20</tilt><range>1500</range></LookAt>
<styleUrl>#map</styleUrl><ExtendedData><Data name="a"><displayName>A</displayName><value>1</value></Data><SchemaData schemaUrl="#s1"><SimpleData name="kind">x</SimpleData></SchemaData></ExtendedData>
<Point><extrude>1</extrude><altitudeMode>absolute</altitudeMode><coordinates>139.25,35.5,12.5</coordinates></Point></Placemark>
<Placemark><name>Line</name><LineString><tessellate>1</tessellate><coordinates>139,35 139.5,35.5,3 140,36</coordinates></LineString></Placemark>
<Placemark><name>Ring</name><LinearRing><coordinates>139,35 139.5,35 139.5,35.5 139,35</coordinates></LinearRing></Placemark>
<Placemark><name>Polygon</name><Polygon><extrude>1</extrude><altitudeMode>relativeToGround</altitudeMode>
<outerBoundaryIs><LinearRing><coordinates>139,35 140,35 140,36 139,36 139,35</coordinates></LinearRing></outerBoundaryIs>
<innerBoundaryIs><LinearRing><coordinates>139.1,35.1 139.2,35.1 139.2,35.2 139.1,35.1</coordinates></LinearRing></innerBoundaryIs>
<innerBoundaryIs><LinearRing><coordinates>139.5,35.5 139.6,35.5 139.6,35.6 139.5,35.5</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>
<Placemark><name>Multi</name><MultiGeometry><Point><coordinates>139.7,35.7</coordinates></Point><LineString><coordinates>139,35 140,36</coordinates></LineString><MultiGeometry/></MultiGeometry></Placemark>
</Folder></Document>)";

// Two comparisons cover different losses. The descriptions show a field that the writer left out
// or the reader did not take back. The texts show output that is not stable, for example a number
// that changes its digits with each pass, or elements that change places.
TEST_F(KmlElements, EveryElementSurvivesALoadSaveLoadAndTheSecondSaveRepeatsTheFirst)
{
    const intrusive_ptr<Kml> first = load(kEveryElement);
    const std::string first_text = save(*first, "first.kml");
    intrusive_ptr<Kml> second(new Kml);
    ASSERT_TRUE(second->load(wide(at("first.kml")), nullptr));
    EXPECT_EQ(describe(*first), describe(*second));
    EXPECT_EQ(first_text, save(*second, "second.kml"));

    // The tree really holds what the fixture has (the comparison above is not of two empties).
    const std::string tree = describe(*first);
    for (const char *part : {"Camera(", "LookAt(", "LatLonAltBox(", "Lod(", "ItemIcon(", "Schema(",
                             "SchemaData(", "MultiGeometry(", "Pair(", "BalloonStyle(", "ListStyle("})
        EXPECT_NE(tree.find(part), std::string::npos) << part;
    const auto *doc = dynamic_cast<const Document *>(first->feature().get());
    ASSERT_NE(doc, nullptr);
    // The features list holds the folder first although styles and a schema precede it in the
    // file, since those are kept in lists of their own.
    const auto *folder = dynamic_cast<const Folder *>(doc->features.front().get());
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->features.size(), 5u);
    // Index 3 is the polygon placemark. The inner cast is used without a test, so a fixture with
    // another kind of feature at this place would crash here rather than fail.
    const auto *polygon = dynamic_cast<const Polygon *>(
        dynamic_cast<const Placemark *>(std::next(folder->features.begin(), 3)->get())->geometry.get());
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->inner_boundaries.size(), 2u);
    // Each hole in an innerBoundaryIs of its own.
    size_t inner = 0;
    // Counts the opening tags in the saved text by searching on from one character past the last
    // find. The local name "at" hides the fixture's at() function inside this loop, so no path can
    // be built here.
    for (size_t at = first_text.find("<innerBoundaryIs>"); at != std::string::npos;
         at = first_text.find("<innerBoundaryIs>", at + 1))
        ++inner;
    EXPECT_EQ(inner, 2u);
}

// What is written only when it differs from what a reader would assume.
TEST_F(KmlElements, ElementsAreWrittenOnlyWhenTheyDifferFromTheirDefaults)
{
    // One body with the pieces its saved text must and must not contain. The pieces are plain
    // substrings searched in the whole file, so "absent" can name a fragment: "Altitude>" excludes
    // minAltitude and maxAltitude together, and "FadeExtent" both fade elements.
    struct write_case
    {
        const char *body;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::string plain = "<Placemark><name>p</name>";
    // Some rules depend on neighbouring values. The hot spot 25, 2 in pixels is left out of a
    // style without an icon, where it is the built-in one, but written once the icon is a.png. For
    // a.png the centre, 0.5 and 0.5 as fractions, is what is left out. An open ring gets its first
    // point appended, so 1,2 3,4 5,6 is saved with a fourth point 1,2,0, while a ring that is
    // already closed keeps its three. A Pair with both a style and a url writes the style.
    const std::vector<write_case> cases = {
        {"<Placemark><visibility>0</visibility><open>1</open></Placemark>",
         {"<visibility>0</visibility>", "<open>1</open>"},
         {}},
        {"<Placemark><visibility>1</visibility><open>0</open></Placemark>", {}, {"<visibility", "<open"}},
        {"<Placemark><Snippet maxLines=\"2\"></Snippet></Placemark>", {}, {"Snippet"}},
        {"<Placemark><Snippet maxLines=\"3\"></Snippet></Placemark>", {"<Snippet maxLines=\"3\"/>"}, {}},
        {"<Placemark><Style><LineStyle><color>ffffffff</color><colorMode>normal</colorMode><width>1</width></"
         "LineStyle></Style></Placemark>",
         {"<LineStyle/>"},
         {"<color>", "colorMode", "<width>"}},
        {"<Placemark><Style><LineStyle><color>ff0000ff</color><colorMode>random</colorMode><width>2.5</"
         "width></LineStyle></Style></Placemark>",
         {"<color>ff0000ff</color>", "<colorMode>random</colorMode>", "<width>2.5</width>"},
         {}},
        {"<Placemark><Style><PolyStyle><fill>1</fill><outline>1</outline></PolyStyle></Style></Placemark>",
         {"<PolyStyle/>"},
         {"<fill>", "<outline>"}},
        {"<Placemark><Style><PolyStyle><fill>0</fill><outline>0</outline></PolyStyle></Style></Placemark>",
         {"<fill>0</fill>", "<outline>0</outline>"},
         {}},
        {"<Placemark><Style><IconStyle><scale>1</scale><heading>0</heading><hotSpot x=\"25\" y=\"2\" "
         "xunits=\"pixels\" yunits=\"pixels\"/></IconStyle></Style></Placemark>",
         {"<IconStyle/>"},
         {"<scale>", "<heading>", "hotSpot"}},
        {"<Placemark><Style><IconStyle><Icon><href>a.png</href></Icon><hotSpot x=\"25\" y=\"2\" "
         "xunits=\"pixels\" yunits=\"pixels\"/></IconStyle></Style></Placemark>",
         {"<hotSpot x=\"25\" y=\"2\" xunits=\"pixels\" yunits=\"pixels\"/>"},
         {}},
        {"<Placemark><Style><IconStyle><Icon><href>a.png</href></Icon><hotSpot x=\"0.5\" y=\"0.5\" "
         "xunits=\"fraction\" yunits=\"fraction\"/></IconStyle></Style></Placemark>",
         {"<href>a.png</href>"},
         {"hotSpot"}},
        {"<Placemark><Style><BalloonStyle><textColor>ff000000</textColor></BalloonStyle></Style></Placemark>",
         {"<BalloonStyle/>"},
         {"textColor"}},
        {"<Placemark><Style><BalloonStyle><textColor>fe000000</textColor></BalloonStyle></Style></Placemark>",
         {"<textColor>fe000000</textColor>"},
         {}},
        {"<Placemark><Style><ListStyle><listItemType>check</listItemType></ListStyle></Style></Placemark>",
         {"<ListStyle/>"},
         {"listItemType"}},
        {"<Placemark><Style><ListStyle><listItemType>checkOffOnly</listItemType><ItemIcon><state>open</"
         "state></ItemIcon><ItemIcon><state>closed error</state></ItemIcon></ListStyle></Style></Placemark>",
         {"<listItemType>checkOffOnly</listItemType>", "<ItemIcon/>", "<state>closed error</state>"},
         {"<state>open"}},
        {"<Placemark><Region><LatLonAltBox><north>1</north><south>0</south><east>1</east><west>0</west></"
         "LatLonAltBox><Lod/></Region></Placemark>",
         {"<north>1</north>", "<south>0</south>", "<east>1</east>", "<west>0</west>",
          "<minLodPixels>256</minLodPixels>"},
         {"Altitude>", "maxLodPixels", "FadeExtent"}},
        {"<Placemark><Region><Lod><minLodPixels>0</minLodPixels><maxLodPixels>512</maxLodPixels></Lod></"
         "Region></Placemark>",
         {"<maxLodPixels>512</maxLodPixels>"},
         {"minLodPixels"}},
        {"<Placemark><Camera><altitude>7</altitude><altitudeMode>clampToGround</altitudeMode></Camera></"
         "Placemark>",
         {"<roll>0</roll>"},
         {"<altitude>", "altitudeMode"}},
        {"<Placemark><LookAt><altitude>7</altitude><altitudeMode>absolute</altitudeMode></LookAt></"
         "Placemark>",
         {"<altitude>7</altitude>", "<altitudeMode>absolute</altitudeMode>", "<range>-1</range>"},
         {}},
        {"<Placemark><StyleMap><Pair><key>normal</key><styleUrl>#a</styleUrl><Style/></Pair></StyleMap></"
         "Placemark>",
         {"<Style/>"},
         {"styleUrl"}},
        {"<Placemark><StyleMap><Pair><key>Normal</key><styleUrl>#a</styleUrl></Pair></StyleMap></Placemark>",
         {"<styleUrl>#a</styleUrl>"},
         {"<key>"}},
        {"<Placemark><Point><coordinates>1,2,3 4,5,6</coordinates></Point></Placemark>",
         {"<coordinates>1,2,3</coordinates>"},
         {"4,5,6"}},
        {"<Placemark><LinearRing><coordinates>1,2 3,4 5,6</coordinates></LinearRing></Placemark>",
         {"<coordinates>1,2,0\n3,4,0\n5,", "\n1,2,0</coordinates>"},
         {}},
        {"<Placemark><LinearRing><coordinates>1,2 3,4 1,2</coordinates></LinearRing></Placemark>",
         {"<coordinates>1,2,0\n3,4,0\n1,2,0</coordinates>"},
         {}},
        {"<Placemark><Polygon><innerBoundaryIs><LinearRing><coordinates>1,2 3,4 "
         "1,2</coordinates></LinearRing><LinearRing><coordinates>5,6 7,8 "
         "5,6</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>",
         {"<innerBoundaryIs>\n        <LinearRing>\n          <coordinates>1,2,0",
          "</innerBoundaryIs>\n      <innerBoundaryIs>"},
         {"outerBoundaryIs", "<extrude>"}},
        {"<Placemark><LineString><coordinates>0.1,0.2,0.3 1,2</coordinates></LineString></Placemark>",
         {"<coordinates>0.1,0.2,0.3\n1,2,0</coordinates>"},
         {}},
    };
    // The cases run through the same two files, doc.kml and out.kml, one after the other. A
    // failure does not stop the loop, and its message carries the body and the saved text, so one
    // run shows all the rules that no longer hold.
    for (const write_case &c : cases)
    {
        const std::string text = resave(c.body);
        for (const std::string &part : c.present)
            EXPECT_NE(text.find(part), std::string::npos) << c.body << "\nwants " << part << "\n" << text;
        for (const std::string &part : c.absent)
            EXPECT_EQ(text.find(part), std::string::npos) << c.body << "\nmust not have " << part << "\n"
                                                          << text;
    }
}

// A value that is out of range is dropped by itself: its element stays with the default in that
// place, and the elements around it are still read. Names and key values are case-sensitive, so a
// misspelled one counts as unknown and not as an error of the file.
TEST_F(KmlElements, ReadersKeepOrDropOutOfRangeAndMisspelledValues)
{
    const intrusive_ptr<Kml> kml = load(R"(<Folder>
<Placemark><Camera><tilt>120</tilt><heading>-360</heading></Camera><Style><IconStyle><heading>400</heading></IconStyle></Style></Placemark>
<Placemark><Style><IconStyle><heading>360</heading></IconStyle></Style><point><coordinates>1,2</coordinates></point></Placemark>
<Placemark><Region><LatLonAltBox><north>95</north><south>0</south><east>1</east><west>0</west></LatLonAltBox><Lod><maxLodPixels>1024</maxLodPixels></Lod></Region></Placemark>
<Placemark><StyleMap><Pair><key>Normal</key></Pair></StyleMap><Style><PolyStyle><fill>true</fill></PolyStyle><LineStyle/><LineStyle><width>4</width></LineStyle></Style>
<Point><coordinates>1,1</coordinates></Point><Point><coordinates>2,2</coordinates></Point></Placemark>
</Folder>)");
    const auto *folder = dynamic_cast<const Folder *>(kml->feature().get());
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->features.size(), 4u);
    // The iterator moves on with each placemark taken, so the four blocks must stay in the order
    // of the fixture. Removing one of them would shift the checks after it onto the wrong
    // placemark.
    auto it = folder->features.begin();
    const auto *first = dynamic_cast<const Placemark *>((it++)->get());
    const auto *camera = dynamic_cast<const Camera *>(first->abstract_view.get());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->tilt, 0) << "a tilt of 120 is ignored";
    // The limits of the heading are inclusive on both sides: -360 here and 360 in the second
    // placemark are kept, while 400 is not. The camera's heading is converted to radians, the
    // icon's heading is not.
    EXPECT_DOUBLE_EQ(camera->heading, -360 * kDeg) << "-360 is accepted";
    const auto *first_style = dynamic_cast<const Style *>(first->style_selectors.front().get());
    EXPECT_EQ(first_style->icon_style->heading, 0) << "400 is ignored";

    const auto *second = dynamic_cast<const Placemark *>((it++)->get());
    EXPECT_FALSE(second->geometry) << "a lower-case point is no geometry";
    EXPECT_EQ(dynamic_cast<const Style *>(second->style_selectors.front().get())->icon_style->heading, 360);

    const auto *third = dynamic_cast<const Placemark *>((it++)->get());
    // A region survives the loss of its box. Code that uses a region therefore has to test
    // lat_lon_alt_box before it reads from it.
    ASSERT_TRUE(third->region);
    EXPECT_FALSE(third->region->lat_lon_alt_box) << "a box with north 95 is dropped";
    ASSERT_TRUE(third->region->lod);
    // minLodPixels is not in the fixture, so 256 is the default that the Lod element supplies. The
    // regions tests further down count on the same number.
    EXPECT_EQ(third->region->lod->min_lod_pixels, 256);
    EXPECT_EQ(third->region->lod->max_lod_pixels, 1024);

    const auto *fourth = dynamic_cast<const Placemark *>((it++)->get());
    const auto *map = dynamic_cast<const StyleMap *>(fourth->style_selectors.front().get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->pairs.front()->key, styleState_none) << "\"Normal\" stays none";
    // The selectors are kept in the order of the file, the StyleMap first and the inline Style
    // second, so the style is taken with std::next and not with front().
    const auto *style = dynamic_cast<const Style *>(std::next(fourth->style_selectors.begin())->get());
    EXPECT_TRUE(style->poly_style->fill) << "the text true is xsd:boolean's true";
    EXPECT_EQ(style->line_style->width, 4) << "the last LineStyle wins";
    const auto *point = dynamic_cast<const Point *>(fourth->geometry.get());
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->coordinates.front().longitude, 2 * kDeg, 1e-15) << "the second Point is kept";

    // Counting for progress: every element once.
    uint64_t count = 0;
    // The LineStyle and the Point that were replaced by later ones are no longer in the tree and
    // do not count. The terms below add up to 18. A progress bar that is given this number as its
    // range depends on it being equal to the number of elements written.
    kml->feature()->count_objects(count);
    // Folder, 4 placemarks, Camera, two styles with an icon style each, region and lod (the box was
    // dropped), map, pair, style with a poly and a line style, and the point.
    EXPECT_EQ(count, 1u + 4 + 1 + 2 + 2 + 2 + 5 + 1);
}

// Covers the objects without a document: what a MultiGeometry reports about its members, and what
// a placemark without a geometry answers.
TEST(KmlMultiGeometry, TypeMaskTypeAndTreeImage)
{
    IconIndices indices;
    // Gives each image slot a number of its own, 101 for entry 0, 102 for entry 1 and so on, so
    // that an expected value names its slot: 105 is entry 4 and 109 is entry 8.
    for (int i = 0; i < IconIndices::count; ++i)
        indices.entries[i] = 101 + i;
    // Without members there is no first one whose type could be given, so the geometry answers
    // with its own type and an empty mask. A null member is refused with false, which leaves the
    // list free of null entries.
    MultiGeometry empty;
    EXPECT_EQ(empty.type(), geometry_multi);
    EXPECT_EQ(empty.type_mask, 0);
    EXPECT_EQ(empty.icon_image(indices), 109);
    EXPECT_FALSE(empty.add_object(intrusive_ptr<Geometry>()));

    // The mask has one bit for each member type, at the position of the type's number, so it tells
    // which types occur but not how many members there are. Type and image follow the first member
    // added, and the polygon added after the point changes neither.
    MultiGeometry mixed;
    EXPECT_TRUE(mixed.add_object(intrusive_ptr<Geometry>(new Point)));
    EXPECT_TRUE(mixed.add_object(intrusive_ptr<Geometry>(new Polygon)));
    EXPECT_EQ(mixed.type(), geometry_point) << "the first member's type";
    EXPECT_EQ(mixed.type_mask, 1 << geometry_point | 1 << geometry_polygon);
    EXPECT_EQ(mixed.icon_image(indices), 105) << "the point's image";

    // A nested MultiGeometry sets the bit of geometry_multi and does not pass on the types of its
    // own members. A mask of just this bit gives the same image as an empty geometry.
    MultiGeometry nested;
    nested.add_object(intrusive_ptr<Geometry>(new MultiGeometry));
    EXPECT_EQ(nested.type_mask, 1 << geometry_multi);
    EXPECT_EQ(nested.icon_image(indices), 109) << "only multi-geometry members";
    Placemark none;
    EXPECT_EQ(none.open_image(indices), 101);
    // Starting values for the two output arguments. The call must report false for a placemark
    // that has no geometry, and a caller must not use the outputs then.
    GeometryType type = geometry_point;
    platform::COLORREF colour = 0;
    EXPECT_FALSE(none.GeometryTypeAndColor(type, colour));
}

// --- Drawing -------------------------------------------------------------------------------------

class KmlShapes : public KmlElements
{
protected:
    // Loads the body and builds its shapes into a recording sink.
    recording_shape_sink &draw(const std::string &body)
    {
        // The document owns the sink, and the plain pointer is taken before the unique_ptr is
        // moved away. The returned reference is good for as long as the kml member holds this
        // document. A second draw() replaces the document, so a test must be done with the first
        // reference by then. The sink has to be set before create_shape, which is what fills it.
        kml = load(body);
        auto sink = std::make_unique<recording_shape_sink>();
        recording_shape_sink *raw = sink.get();
        kml->set_shape_sink(std::move(sink));
        kml->create_shape(view);
        return *raw;
    }
    // A member and not a local of draw(), because it keeps the document, and with it the sink that
    // draw() returned, alive while the test looks at the records.
    intrusive_ptr<Kml> kml;
    intrusive_ptr<ui_test::recording_view3d> view{new ui_test::recording_view3d};
};

// Uses at(), so an index past the recorded lines throws and fails the test instead of reading
// beyond the vector. The reference points into the sink's records, so copy the colour if the
// document is drawn again before it is used.
const kml_color &line_color_of(const recording_shape_sink &sink, size_t i)
{
    return sink.polylines.at(i).style.line.colour;
}

std::string rgba(const kml_color &c)
{
    return color_text(c);
}

// Covers the order in which styles are laid over each other: the default, then the shared style
// behind styleUrl, then the inline style. One of these replaces a whole sub-style and not its
// single fields. The third line shows it: the url gives width 3, and the inline LineStyle, which
// has just a colour, brings the width back to 1.
TEST_F(KmlShapes, StylesResolveDownTheTreeFieldByField)
{
    recording_shape_sink &sink = draw(R"(<Document>
<Style id="red"><LineStyle><color>ff0000ff</color><width>0.5</width></LineStyle></Style>
<Style id="red"><LineStyle><color>ff00ff00</color><width>3.7</width></LineStyle></Style>
<StyleMap id="map"><Pair><key>normal</key><styleUrl>#red</styleUrl><Style><LineStyle><color>ffff0000</color></LineStyle></Style></Pair></StyleMap>
<StyleMap id="only-highlight"><Pair><key>highlight</key><styleUrl>#red</styleUrl></Pair></StyleMap>
<StyleMap id="loop"><Pair><key>normal</key><styleUrl>#loop</styleUrl></Pair><Pair><key>normal</key><styleUrl>#red</styleUrl></Pair></StyleMap>
<Placemark><styleUrl>#red</styleUrl><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><styleUrl>red</styleUrl><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><styleUrl>#map</styleUrl><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><styleUrl>#only-highlight</styleUrl><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><styleUrl>#loop</styleUrl><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Folder><Style id="folder"><LineStyle><color>ff123456</color></LineStyle></Style>
<Placemark><Style><LineStyle><color>ff654321</color><width>0.5</width></LineStyle></Style><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark></Folder>
<Placemark><styleUrl>#folder</styleUrl><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><Style><PolyStyle><fill>false</fill></PolyStyle></Style><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
</Document>)");
    // The lines are recorded in document order, so index 5 is the one inside the folder and index
    // 6 the one after it. The last placemark is a polygon and goes into a list of its own.
    ASSERT_EQ(sink.polylines.size(), 7u);
    EXPECT_EQ(rgba(line_color_of(sink, 0)), "00ff00ff") << "the later duplicate id wins";
    EXPECT_EQ(sink.polylines[0].style.line.width, 3) << "width 3.7 gives 3";
    EXPECT_EQ(rgba(line_color_of(sink, 1)), "ffffffff") << "only #id resolves";
    EXPECT_EQ(rgba(line_color_of(sink, 2)), "0000ffff") << "the inline style of the pair comes after its url";
    EXPECT_EQ(sink.polylines[2].style.line.width, 1) << "the inline LineStyle brings its own width";
    EXPECT_EQ(rgba(line_color_of(sink, 3)), "ffffffff") << "a highlight pair changes nothing";
    // The map's first normal pair leads back to the map itself. Resolving has to cut that path
    // without giving up the map, because the second pair still has to apply the green style.
    EXPECT_EQ(rgba(line_color_of(sink, 4)), "00ff00ff") << "a self-referring map ends and applies the rest";
    // The KML colour ff654321 has blue 65, green 43 and red 21, which gives 214365ff in the order
    // of rgba().
    EXPECT_EQ(rgba(line_color_of(sink, 5)), "214365ff");
    EXPECT_EQ(sink.polylines[5].style.line.width, 1) << "width 0.5 gives 1";
    // The style with the id "folder" sits in a Folder, and a styleUrl finds the shared styles of
    // the Document. The placemark therefore keeps the white default.
    EXPECT_EQ(rgba(line_color_of(sink, 6)), "ffffffff") << "styles below folders are not registered";
    ASSERT_EQ(sink.polygons.size(), 1u);
    EXPECT_FALSE(sink.polygons[0].style.filled) << "fill false (xsd:boolean) turns filling off";
    // A sink can count on being told "create" before the first item and "finish" after the last
    // one. An implementation may set up its storage in the first and build its result in the
    // second.
    EXPECT_EQ(sink.calls.front(), "create");
    EXPECT_EQ(sink.calls.back(), "finish");
    EXPECT_EQ(sink.floating_ratio, 1.0);
}

TEST_F(KmlShapes, LongStyleMapChainsEndInTheDefaultStyle)
{
    // m0 -> m1 -> ... -> m(n-1) -> red: short chains reach the red style; a chain of 200,000 maps is
    // cut at the depth bound (it once overflowed the stack) and the placemark keeps the default.
    const auto chain = [](size_t length)
    {
        // Builds a document with the given number of linked maps. For length 3 it is m0 to m1 to
        // m2 to red: the last map has no successor, so its url names the style instead.
        std::string body =
            "<Document><Style id=\"red\"><LineStyle><color>ff0000ff</color></LineStyle></Style>\n";
        for (size_t i = 0; i < length; ++i)
            body += "<StyleMap id=\"m" + std::to_string(i) + "\"><Pair><key>normal</key><styleUrl>#" +
                    (i + 1 < length ? "m" + std::to_string(i + 1) : std::string("red")) +
                    "</styleUrl></Pair></StyleMap>\n";
        return body + "<Placemark><styleUrl>#m0</styleUrl><LineString><coordinates>0,0 "
                      "1,1</coordinates></LineString>"
                      "</Placemark></Document>";
    };
    // Taken from the class and not written as a number, so the test keeps checking the exact edge
    // when the bound is changed. A chain of as many maps as the bound still reaches the style, and
    // one map more does not.
    const size_t bound = CShapeParams::kMaxStyleDepth;
    for (const auto &[length, colour] : std::vector<std::pair<size_t, std::string>>{
             {3, "ff0000ff"}, {bound, "ff0000ff"}, {bound + 1, "ffffffff"}, {200000, "ffffffff"}})
    {
        // The reference is taken anew in each round, because draw() has just replaced the document
        // that owned the previous sink.
        recording_shape_sink &sink = draw(chain(length));
        ASSERT_EQ(sink.polylines.size(), 1u) << length;
        EXPECT_EQ(rgba(line_color_of(sink, 0)), colour) << length;
    }

    // Maps whose two pairs both lead to the next map: 2^40 paths, cut by the step bound.
    std::string body = "<Document><Style id=\"red\"><LineStyle><color>ff0000ff</color></LineStyle></Style>\n";
    // A depth bound alone does not help here: 30 maps make a shallow chain, but following both
    // pairs of each one doubles the work at every map, 2^30 or about a billion visits in all. The
    // total number of steps has to be limited too.
    for (int i = 0; i < 30; ++i)
    {
        const std::string next = i + 1 < 30 ? "#w" + std::to_string(i + 1) : "#red";
        body += "<StyleMap id=\"w" + std::to_string(i) + "\"><Pair><key>normal</key><styleUrl>" + next +
                "</styleUrl></Pair><Pair><key>normal</key><styleUrl>" + next +
                "</styleUrl></Pair></StyleMap>\n";
    }
    body += "<Placemark><styleUrl>#w0</styleUrl><LineString><coordinates>0,0 "
            "1,1</coordinates></LineString></Placemark>"
            "</Document>";
    recording_shape_sink &wide_sink = draw(body);
    ASSERT_EQ(wide_sink.polylines.size(), 1u);
    // All the paths end at the red style, yet white is expected. When the resolution is cut, the
    // placemark keeps the default and not whatever the visited part had applied.
    EXPECT_EQ(rgba(line_color_of(wide_sink, 0)), "ffffffff");
}

// Guards the state that is handed from feature to feature during the walk. The second placemark
// has no style of its own, so a style of the first that was not taken back would colour it red.
TEST_F(KmlShapes, SiblingsNeverSeeEachOthersInlineStyles)
{
    recording_shape_sink &sink = draw(R"(<Folder>
<Placemark><Style><LineStyle><color>ff0000ff</color></LineStyle></Style><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark></Folder>)");
    ASSERT_EQ(sink.polylines.size(), 2u);
    EXPECT_EQ(rgba(line_color_of(sink, 0)), "ff0000ff");
    EXPECT_EQ(rgba(line_color_of(sink, 1)), "ffffffff");
}

TEST_F(KmlShapes, RandomColoursStayWithinTheStoredComponents)
{
    // The random colours come from the C runtime's generator. The fixed seed makes each run draw
    // the same numbers, so a failure can be repeated.
    platform::crt_srand_for_tests(7);
    recording_shape_sink &sink = draw(R"(<Folder>
<Placemark><Style><LineStyle><color>ff00ff00</color><colorMode>random</colorMode></LineStyle></Style><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><Style><LineStyle><colorMode>random</colorMode></LineStyle></Style><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><Style><LineStyle><colorMode>random</colorMode><color>80102030</color></LineStyle></Style><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
</Folder>)");
    ASSERT_EQ(sink.polylines.size(), 3u);
    // The stored colour has green and alpha at 255 and red and blue at 0. A component of 0 has to
    // stay 0, and the alpha stays opaque. Green is the one that is drawn at random, so its value
    // is not checked.
    const kml_color &a = line_color_of(sink, 0);
    EXPECT_EQ(a.r, 0);
    EXPECT_EQ(a.b, 0);
    EXPECT_EQ(a.a, 255);
    EXPECT_EQ(rgba(line_color_of(sink, 1)), "ffffffff") << "no colour read: white even in random mode";
    EXPECT_EQ(rgba(line_color_of(sink, 2)), "30201080") << "no component at 255: unchanged";
}

TEST(KmlHotSpots, DefaultsByIconSetAndPixelConversion)
{
    struct hotspot_case
    {
        std::wstring href;
        bool known;
        double x, y;
    };
    // The known icon sets are told by the start of their address. The cases below add paths under
    // this prefix, and one of them, shapes/, shows that the prefix alone is not enough.
    const std::wstring library = IconStyle::kIconLibrary;
    // The fractions are whole pixels of a 64-pixel icon: 0.390625 is 25 / 64, 0.03125 is 2 / 64,
    // 0.140625 is 9 / 64, 0.28125 is 18 / 64 and 0.046875 is 3 / 64. Sums of powers of two like
    // these are exact in a double, so the comparisons below can use EXPECT_EQ. An empty href
    // stands for the default pushpin.
    const hotspot_case cases[] = {
        {L"", true, 0.390625, 0.03125},
        {library + L"paddle/red-circle.png", true, 0.5, 0.140625},
        {library + L"pushpin/ylw-pushpin.png", true, 0.28125, 0.046875},
        {library + L"shapes/star.png", false, 0.5, 0.5},
        {L"icons/own.png", false, 0.5, 0.5},
    };
    for (const hotspot_case &c : cases)
    {
        vec2 spot;
        // The result says whether the icon belongs to a known set, but the hot spot is written in
        // both cases: an unknown icon gets the centre, 0.5 and 0.5.
        EXPECT_EQ(IconStyle::init_hotspot(CStringW(c.href.c_str()), spot), c.known) << narrow(c.href.c_str());
        EXPECT_EQ(spot.x, c.x);
        EXPECT_EQ(spot.y, c.y);
        // Applied without a hotSpot element: the known set's, else the style's own centre.
        IconStyle style;
        style.href = c.href.c_str();
        CShapeParams params;
        style.update_style(params);
        EXPECT_EQ(params.hotspot.x, c.x);
        EXPECT_EQ(params.hotspot.y, c.y);
    }
    // With hotspot_given set, the values and their units are passed on untouched. The conversion
    // into pixels needs the size of the icon, which the style does not know, so it is left to the
    // functions checked below.
    IconStyle given;
    given.href = L"icons/own.png";
    given.hotspot = vec2{3, 4, units_pixels, units_insetPixels};
    given.hotspot_given = true;
    CShapeParams params;
    given.update_style(params);
    EXPECT_EQ(params.hotspot.x, 3);
    EXPECT_EQ(params.hotspot.yunits, units_insetPixels);

    // Converts one axis into pixels. A fraction is multiplied by the size, 0.25 * 64 = 16. A pixel
    // value below the image is limited to 0. An inset counts from the far edge, 64 - 10 = 54.
    EXPECT_EQ(IconStyle::calc_pixel_hotspot(0.25, units_fraction, 64), 16);
    EXPECT_EQ(IconStyle::calc_pixel_hotspot(-5, units_pixels, 64), 0);
    EXPECT_EQ(IconStyle::calc_pixel_hotspot(10, units_insetPixels, 64), 54);
    // The opposite direction gives a fraction of the size: 16 / 64 = 0.25, and for an inset of 16
    // the distance from the near edge, (64 - 16) / 64 = 0.75.
    EXPECT_EQ(IconStyle::calc_hotspot(16, units_pixels, 64), 0.25);
    EXPECT_EQ(IconStyle::calc_hotspot(16, units_insetPixels, 64), 0.75);
}

TEST_F(KmlShapes, LabelFontFollowsTheLabelScale)
{
    // The labels come in a few fixed fonts, so the scale picks a step and is not applied exactly:
    // 1 and 1.25 share font 2, 1.3 and 1.6 share font 4. The values lie close to the edges of the
    // steps, such as 1.25 and 1.3 or 2.2 and 2.3. A font of -1 marks the case in which no label is
    // drawn.
    const std::pair<const char *, int> cases[] = {{"0.7", 0},  {"0.85", 1}, {"1", 2},
                                                  {"1.25", 2}, {"1.3", 4},  {"1.6", 4},
                                                  {"2.2", 6},  {"2.3", 8},  {"0", -1}};
    for (const auto &[scale, font] : cases)
    {
        // The icon scale of 0 removes the icon, and without one the label sits on the point
        // itself. With an icon the offset would depend on its width and hide what is tested here.
        recording_shape_sink &sink =
            draw(std::string("<Placemark><name>P</name><Style><LabelStyle><scale>") + scale +
                 "</scale></LabelStyle><IconStyle><scale>0</scale></IconStyle></"
                 "Style><Point><coordinates>1,2</coordinates></Point></Placemark>");
        if (font < 0)
        {
            EXPECT_TRUE(sink.texts.empty()) << scale;
            continue;
        }
        ASSERT_EQ(sink.texts.size(), 1u) << scale;
        EXPECT_EQ(sink.texts[0].style.font, font) << scale;
        EXPECT_EQ(sink.texts[0].offset, (point2i{0, 0})) << "no icon: no offset";
    }
}

TEST_F(KmlShapes, GeometriesGiveTheirRecords)
{
    // Eight placemarks, and the checks below refer to them by position: 0 and 1 have too few
    // points to draw, 2 to 5 give one polyline each, 6 is a polygon with two inner rings, and 7 is
    // a polygon with nothing to draw.
    recording_shape_sink &sink = draw(R"(<Folder>
<Placemark><name>One</name><Style><LineStyle><color>ff336699</color></LineStyle></Style><LineString><coordinates>0,0</coordinates></LineString></Placemark>
<Placemark><Style><LineStyle><color>ff112233</color></LineStyle></Style><LinearRing><coordinates>0,0 1,1</coordinates></LinearRing></Placemark>
<Placemark><LineString><tessellate>1</tessellate><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><LineString><altitudeMode>absolute</altitudeMode><extrude>1</extrude><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><LinearRing><altitudeMode>relativeToGround</altitudeMode><coordinates>0,0 1,0 1,1</coordinates></LinearRing></Placemark>
<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs>
<innerBoundaryIs><LinearRing><coordinates>0.1,0.1 0.2,0.1</coordinates></LinearRing><LinearRing><coordinates>0.5,0.2 0.6,0.2 0.6,0.3</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>
<Placemark><Style><PolyStyle><color>ff00ff00</color><fill>0</fill><outline>0</outline></PolyStyle></Style><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
</Folder>)");
    const auto *folder = dynamic_cast<const Folder *>(kml->feature().get());
    std::vector<const Placemark *> marks;
    for (const intrusive_ptr<Feature> &f : folder->features)
        marks.push_back(dynamic_cast<const Placemark *>(f.get()));
    // Too few points: no item, but the tree colour (0x00BBGGRR) is set.
    EXPECT_EQ(marks[0]->geometry->icon_color(), 0x336699u);
    // 0x00BBGGRR has its digits in the order of the KML text without the alpha, so ff112233
    // becomes 0x112233. A geometry that gives no item still needs this colour for its image in the
    // tree.
    EXPECT_EQ(marks[1]->geometry->icon_color(), 0x112233u);
    ASSERT_EQ(sink.polylines.size(), 4u);
    struct line_case
    {
        const Placemark *owner;
        int altitude;
        bool closed, extrude;
    };
    // The altitude codes follow from two elements: 0 for a line on the ground with tessellate, 1
    // for one without it, 2 for relativeToGround and 3 for absolute. A LinearRing gives a closed
    // polyline, a LineString an open one.
    const line_case lines[] = {{marks[2], 0, false, false},
                               {marks[3], 1, false, false},
                               {marks[4], 3, false, true},
                               {marks[5], 2, true, false}};
    for (size_t i = 0; i < 4; ++i)
    {
        const __gls_compound_line_style &s = sink.polylines[i].style;
        // The address of the placemark identifies the drawn item. Picking, hiding and moving find
        // an item by this value, so it must be the placemark and not the geometry inside it.
        EXPECT_EQ(s.ident, static_cast<const void *>(lines[i].owner)) << i;
        EXPECT_EQ(s.altitude_mode, lines[i].altitude) << i;
        EXPECT_EQ(s.closed, lines[i].closed) << i;
        EXPECT_EQ(s.extrude, lines[i].extrude) << i;
        EXPECT_TRUE(s.simplify && s.visible && s.outline && s.filled) << i;
        EXPECT_FALSE(s.blend || s.terrain_for_missing_altitude) << i;
        EXPECT_EQ(s.great_circle, 0);
    }
    // The last placemark is the one that gives no record. It has valid points, so it is left out
    // because of its style and not because of its shape.
    ASSERT_EQ(sink.polygons.size(), 1u) << "fill 0 with outline 0 adds nothing";
    EXPECT_EQ(sink.polygons[0].holes.size(), 1u) << "the 2-point inner ring is dropped";
    EXPECT_EQ(sink.polygons[0].style.ident, static_cast<const void *>(marks[6]));
    EXPECT_EQ(marks[7]->geometry->icon_color(), 0x00FF00u)
        << "a polygon without fill and outline shows its poly colour";
}

// A document of placemarks that share one icon.
std::string sharing_icon(const std::wstring &address, int placemarks)
{
    // The address is narrowed character by character, which is right for ASCII addresses such as
    // those of the test servers.
    std::string body = "<Document><Style id=\"s\"><IconStyle><Icon><href>" +
                       std::string(address.begin(), address.end()) + "</href></Icon></IconStyle></Style>\n";
    // The remainder keeps the longitudes between 0 and 179 for any number of placemarks. With 361
    // of them some points lie on top of each other, which does not matter to the tests that use
    // this body.
    for (int i = 0; i < placemarks; ++i)
        body += "<Placemark><styleUrl>#s</styleUrl><Point><coordinates>" + std::to_string(i % 180) +
                ",1</coordinates></Point></Placemark>\n";
    return body + "</Document>";
}

// Compares images by content. Two image_buffer objects that hold equal pixels count as the same
// icon, whichever cache they came from.
std::string image_bytes(const image_buffer &image)
{
    return kml_test::bytes_of(image.buffer());
}

TEST_F(KmlShapes, AnIconThatCannotBeFetchedIsAskedForOnce)
{
    // 361 placemarks sharing an icon whose host fails: each draws the default pin, and the address
    // is asked for once in all (not once per placemark, nor five attempts), also on later draws.
    server.set("/down/pin.png", http_test::route{503, {}, "down"});
    const std::wstring address = server.wurl("/down/pin.png");
    // The drawing does not wait for the fetch, so the sink already holds all the icons when draw()
    // returns, and they show the default pin whether the host has failed yet or not.
    recording_shape_sink &sink = draw(sharing_icon(address, 361));
    ASSERT_EQ(sink.icons.size(), 361u);
    ASSERT_FALSE(sink.icons.back().image.empty()) << "the default pin";
    EXPECT_EQ(sink.icons.back().image.bi()->biWidth, 32);
    // The request is made by a worker after the drawing has returned, so the count has to be
    // waited for. A direct comparison could run before the request has reached the server.
    EXPECT_TRUE(kml_test::eventually([&] { return server.count("/down/pin.png") == 1; }));
    // The failure is known once a cache takes the address in.
    CImageCache other;
    CImageSource source(kml->filename(), other);
    // Waits for the failure to be known before the second drawing. While the fetch is still
    // running the address is not entered into a cache, so the entry's appearance is the signal.
    // The cache is a separate one to leave the document's own cache out of it.
    EXPECT_TRUE(kml_test::eventually(
        [&]
        {
            source.get_image(CStringW(address.c_str()), true);
            return other.find(CStringW(address.c_str())) != nullptr;
        }));
    // A second full build. The size stays at 361 and does not double, since a build starts by
    // emptying the sink.
    kml->create_shape(view);
    EXPECT_EQ(sink.icons.size(), 361u);
    EXPECT_EQ(server.count("/down/pin.png"), 1) << "the failure is remembered for the run";
}

TEST_F(KmlShapes, WebIconsAreFetchedOffTheDrawingAndDrawnOnceTheyArrive)
{
    kml_test::held_server host;
    ASSERT_TRUE(host.ok());
    const std::wstring address = host.url("/slow/pin.bmp");
    // Atomic because the callback may run on the worker that fetched the icon while the test
    // thread reads the counter.
    std::atomic<int> notified{0};
    kml = load(sharing_icon(address, 361));
    // Set before the first drawing, which is why this test does not use draw(): that function
    // draws at once, and the callback would be in place only after the fetch had been started.
    kml->set_icon_arrival([&notified] { ++notified; });
    auto owned = std::make_unique<recording_shape_sink>();
    recording_shape_sink &sink = *owned;
    kml->set_shape_sink(std::move(owned));
    CImageCache scratch;
    // The reference picture of the default pin, made with a cache of its own and without adding to
    // it, so the document's cache is untouched when the drawing starts.
    const std::string pin = image_bytes(CImageSource(kml->filename(), scratch).get_image(CStringW(), false));
    ASSERT_FALSE(pin.empty());

    // The host takes the request and never answers: the drawing has returned all the same, every
    // placemark with the default pin, and the host was asked once, however often the view draws.
    kml->create_shape(view);
    // Drawn twice on purpose while the answer is still open. The second drawing must not send a
    // second request for an address that is already being fetched.
    kml->create_shape(view);
    ASSERT_EQ(sink.icons.size(), 361u);
    for (const auto &icon : sink.icons)
        ASSERT_EQ(image_bytes(icon.image), pin);
    EXPECT_EQ(host.answered(), 0);
    // The order of the checks matters. The icons are looked at first, with no answer given so far.
    // After that the test waits for the one request, so that the release below answers a request
    // that really exists.
    EXPECT_TRUE(kml_test::eventually([&] { return host.requests() == 1; }));
    EXPECT_EQ(notified.load(), 0);
    EXPECT_FALSE(kml->take_arrived_icons());

    // Once the host answers, the document asks for one redraw, and the next draw shows the icon.
    host.release(kml_test::bmp(0, 200, 0));
    // First waits until the callback has run at all, then compares with exactly 1: one arrival
    // gives one call, although 361 placemarks share the icon.
    EXPECT_TRUE(kml_test::eventually([&] { return notified.load() > 0; }));
    EXPECT_EQ(notified.load(), 1);
    // Reading the flag also clears it, so the caller that gets true has to do the redraw. Nobody
    // else is told about this arrival again.
    EXPECT_TRUE(kml->take_arrived_icons());
    EXPECT_FALSE(kml->take_arrived_icons()) << "one redraw per arrival";
    kml->create_shape(view);
    ASSERT_EQ(sink.icons.size(), 361u);
    // The front icon differs from the pin, and front and back are equal, so the whole set was
    // redrawn with the fetched picture. The count of requests shows that this redraw took it from
    // memory.
    EXPECT_NE(image_bytes(sink.icons.front().image), pin);
    EXPECT_EQ(image_bytes(sink.icons.front().image), image_bytes(sink.icons.back().image));
    EXPECT_EQ(host.requests(), 1);
}

TEST_F(KmlShapes, AWebIconThatArrivesAfterItsDocumentClosedReachesNoOne)
{
    kml_test::held_server host;
    ASSERT_TRUE(host.ok());
    const std::wstring address = host.url("/late/pin.bmp");
    // Shared with the callback, which holds its own reference. A call that came too late would
    // still reach a valid counter and be counted, instead of writing to memory that is gone.
    auto notified = std::make_shared<std::atomic<int>>(0);
    draw(sharing_icon(address, 3));
    // Setting the callback after the drawing is fine in this test because the host holds its
    // answer back until release(), so no icon can arrive in between.
    kml->set_icon_arrival([notified] { ++*notified; });
    // The document must not be closed before the request has reached the host. Otherwise the test
    // could pass without a fetch having been under way.
    ASSERT_TRUE(kml_test::eventually([&] { return host.requests() == 1; }));
    kml = nullptr; // closed while its fetch waits on the host

    host.release(kml_test::bmp(0, 0, 200));
    CImageCache other;
    CImageSource source(wide(at("other.kml")), other);
    // The result of the fetch does not belong to the closed document. Another document asking for
    // the same address gets the picture, and the request count of 1 below shows that it was not
    // fetched a second time.
    EXPECT_FALSE(kml_test::arrived_icon(source, address, true).empty())
        << "the fetch ended and its icon is there for the next document";
    EXPECT_EQ(notified->load(), 0);
    EXPECT_EQ(host.requests(), 1);
}

TEST_F(KmlShapes, PointsDrawAnIconAndALabelRightOfIt)
{
    // The first placemark has its values chosen so that each one can be seen in the records. The
    // second names an icon that does not exist and has two points, which checks that the fallback
    // is applied to both and not just to the first.
    recording_shape_sink &sink = draw(R"(<Folder>
<Placemark><name>Pin</name><description>d</description><Style><IconStyle><scale>2</scale><color>ff0000ff</color><hotSpot x="0.5" y="0.25" xunits="fraction" yunits="fraction"/></IconStyle><LabelStyle><color>80ffffff</color></LabelStyle></Style>
<Point><extrude>1</extrude><altitudeMode>relativeToGround</altitudeMode><coordinates>10,20,30 11,21</coordinates></Point></Placemark>
<Placemark><name>Missing</name><Style><IconStyle><color>ff0000ff</color><scale>3</scale><Icon><href>nowhere.png</href></Icon></IconStyle></Style>
<MultiGeometry><Point><coordinates>1,1</coordinates></Point><Point><coordinates>2,2</coordinates></Point></MultiGeometry></Placemark>
</Folder>)");
    ASSERT_EQ(sink.icons.size(), 3u);
    ASSERT_EQ(sink.texts.size(), 3u);
    const auto &icon = sink.icons[0];
    const int w = icon.image.bi()->biWidth;
    const int h = std::abs(icon.image.bi()->biHeight);
    EXPECT_EQ(w, 32) << "the cache decodes icons to 32 x 32";
    // The offset moves the hot spot onto the point, counted in pixels of the unscaled image: for
    // 32 x 32 and a hot spot of 0.5, 0.25 it is -16, -8.
    EXPECT_EQ(icon.offset, (point2i{-int(w * 0.5), -int(h * 0.25)}));
    EXPECT_FLOAT_EQ(icon.style.scale_x, 2.0f * 32 / w);
    EXPECT_EQ(icon.style.altitude_mode, 2);
    EXPECT_EQ(rgba(icon.style.color), "ff0000ff");
    EXPECT_TRUE(icon.style.extrude);
    EXPECT_TRUE(icon.style.hittable) << "a placemark with a description has a balloon";
    EXPECT_TRUE(icon.style.skip_occlusion_probe);
    EXPECT_NEAR(icon.location.longitude, 10 * kDeg, 1e-15) << "only the first coordinate";
    const auto &label = sink.texts[0];
    EXPECT_EQ(label.text, L"Pin");
    // The label starts right of the icon: half of the scaled width, 2 * 32 * 0.5 = 32, and a gap
    // of 2 pixels give 34. The vertical offset is 0, so the label is centred on the point's height
    // by its alignment.
    EXPECT_EQ(label.offset, (point2i{int(2 * 32 * 0.5 + 2), 0}));
    EXPECT_FALSE(label.style.extrude) << "a label next to an icon does not extrude";
    // The halo is black and takes the alpha of the label colour, 80, so a half transparent label
    // does not get an opaque border.
    EXPECT_EQ(rgba(label.style.halo_color), "00000080");
    EXPECT_EQ(label.style.depth_mode, 2);
    EXPECT_EQ(label.style.halign, 3);
    EXPECT_EQ(label.style.valign, 3);

    // A missing icon: the default icon, white, scale 1 and its own hot spot, for both points.
    for (size_t i = 1; i < 3; ++i)
    {
        // The style's red colour and scale of 3 were meant for the missing picture and are not
        // applied to its replacement. The offset is cut towards zero: 32 * 0.390625 = 12.5 gives
        // -12, and 32 * 0.03125 = 1 gives -1.
        EXPECT_EQ(rgba(sink.icons[i].style.color), "ffffffff") << i;
        EXPECT_FLOAT_EQ(sink.icons[i].style.scale_x, 1.0f) << i;
        EXPECT_EQ(sink.icons[i].offset, (point2i{-int(32 * 0.390625), -int(32 * 0.03125)})) << i;
        EXPECT_FALSE(sink.icons[i].style.hittable) << "nothing to show";
    }
}

TEST_F(KmlShapes, RedrawingOneGeometryReplacesItsIconAndText)
{
    recording_shape_sink &sink =
        draw(R"(<Folder><Placemark><name>A</name><Point><coordinates>1,1</coordinates></Point></Placemark>
<Placemark><name>B</name><Point><coordinates>2,2</coordinates></Point></Placemark></Folder>)");
    ASSERT_EQ(sink.icons.size(), 2u);
    const auto *folder = dynamic_cast<const Folder *>(kml->feature().get());
    const auto *second = dynamic_cast<const Placemark *>(folder->features.back().get());
    // Forgets the calls of the first drawing, so the comparison below sees those of the single
    // redraw alone.
    sink.calls.clear();
    kml->create_shape(view, second->geometry.get());
    // There is no "create" in the list: with a geometry given, the rest of the sink stays as it
    // is. The old items have to be removed before the new ones are added, or the placemark would
    // have two icons. The added icon goes to the end of the records.
    EXPECT_EQ(sink.calls,
              (std::vector<std::string>{"remove_icon", "remove_text", "add_icon", "add_text", "finish"}));
    ASSERT_EQ(sink.icons.size(), 2u);
    EXPECT_EQ(sink.icons.back().style.ident, static_cast<const void *>(second));

    // Moving the point: one clamped point at 0 m, its items moved with code 1.
    auto *point = dynamic_cast<Point *>(second->geometry.get());
    // Set to absolute first, so that the change to clampToGround by set_point_location can be
    // seen. The default would pass the check below without anything having happened.
    point->altitude_mode = altitudeMode_absolute;
    kml->set_point_location(const_cast<Placemark *>(second), point, latlon(0.1, 0.2));
    ASSERT_EQ(sink.moves.size(), 1u);
    EXPECT_EQ(sink.moves[0].mode, gls_altitude_clamp);
    EXPECT_EQ(point->coordinates.size(), 1u);
    EXPECT_EQ(point->altitude_mode, altitudeMode_clampToGround);
    // clampToGround is the default and is therefore left out of the file. The missing element
    // confirms that the new mode reached the model and not just the drawn items.
    EXPECT_EQ(save(*kml).find("altitudeMode"), std::string::npos);
}

TEST_F(KmlShapes, IconAttributesOfAGeometry)
{
    // The first placemark reaches the style through a StyleMap, the second names it directly but
    // has its point inside a MultiGeometry. The two differ in whether the geometry asked about is
    // the placemark's own.
    kml = load(
        R"(<Document><Style id="s"><IconStyle><color>ff0000ff</color><scale>2</scale><heading>30</heading><Icon><href>a.png</href></Icon></IconStyle>
<LabelStyle><color>ff00ff00</color><scale>1.5</scale></LabelStyle></Style>
<StyleMap id="m"><Pair><key>normal</key><styleUrl>#s</styleUrl></Pair></StyleMap>
<Placemark><styleUrl>#m</styleUrl><Point><coordinates>1,1</coordinates></Point></Placemark>
<Placemark><styleUrl>#s</styleUrl><MultiGeometry><Point><coordinates>1,1</coordinates></Point></MultiGeometry></Placemark></Document>)");
    const auto *doc = dynamic_cast<const Document *>(kml->feature().get());
    const auto *first = dynamic_cast<const Placemark *>(doc->features.front().get());
    const auto *second = dynamic_cast<const Placemark *>(doc->features.back().get());
    KmlIconAttributes attributes;
    // Filled with values that no style here would give, so the test can tell a hot spot that was
    // written from one that was left alone.
    attributes.hotspot = vec2{0.1, 0.2, units_pixels, units_pixels};
    kml->get_icon_attributes(first->geometry.get(), attributes);
    // The digits are in the order of the KML text, alpha, blue, green, red: the colour ff0000ff is
    // opaque red and gives 0xFF0000FF.
    EXPECT_EQ(attributes.icon_color, 0xFF0000FFu);
    EXPECT_EQ(attributes.icon_scale, 2);
    EXPECT_EQ(attributes.heading, 30);
    EXPECT_EQ(attributes.href, L"a.png");
    EXPECT_EQ(attributes.label_color, 0xFF00FF00u);
    EXPECT_EQ(attributes.label_scale, 1.5);
    EXPECT_EQ(attributes.hotspot.x, 0.5) << "an unknown icon takes the style's own centre";

    // A member of a MultiGeometry is not the geometry of its placemark, and the style of the
    // placemark is not looked up for it. The call gives the neutral values instead: white, scale
    // 1, no heading and no icon.
    const auto *member =
        dynamic_cast<const MultiGeometry *>(second->geometry.get())->geometries.front().get();
    KmlIconAttributes reset;
    reset.hotspot = vec2{0.1, 0.2, units_pixels, units_pixels};
    reset.icon_scale = 9;
    reset.href = L"x";
    kml->get_icon_attributes(member, reset);
    EXPECT_EQ(reset.icon_color, 0xFFFFFFFFu);
    EXPECT_EQ(reset.icon_scale, 1.0);
    EXPECT_EQ(reset.heading, 0);
    EXPECT_TRUE(reset.href.IsEmpty());
    // The hot spot is the exception among the reset values, so a caller that reuses one
    // KmlIconAttributes object for several geometries still finds the previous hot spot in it.
    EXPECT_EQ(reset.hotspot.x, 0.1) << "the hot spot is kept";
    EXPECT_EQ(reset.hotspot.xunits, units_pixels);
}

TEST_F(KmlShapes, RegionsGiveEachTheirOwnLevelOfDetail)
{
    recording_shape_sink &sink = draw(R"(<Folder>
<Region><LatLonAltBox><north>0.5729577951308232</north><south>0</south><east>0.5729577951308232</east><west>0</west></LatLonAltBox><Lod><minLodPixels>128</minLodPixels></Lod></Region>
<Placemark><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><Region><LatLonAltBox><north>0.1</north><south>0</south><east>0.1</east><west>0</west></LatLonAltBox><Lod><minLodPixels>0</minLodPixels><maxLodPixels>512</maxLodPixels></Lod></Region>
<LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><Region><LatLonAltBox><north>0</north><south>0</south><east>1</east><west>0</west></LatLonAltBox><Lod/></Region><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
</Folder>)");
    ASSERT_EQ(sink.polylines.size(), 4u);
    const glLOD_impl *outer = sink.polylines[0].style.lod.impl();
    ASSERT_NE(outer, nullptr);
    // The box is 0.01 radians on both sides, 0.01 * 6370000 = 63700 m. 128 pixels at 96 to the
    // inch are 128 / 96 * 0.0254 = 0.03387 m. The quotient, 1880905.5, is cut to the integer.
    EXPECT_EQ(outer->min_view_scale, 1880905) << "0.01 rad square, 128 pixels";
    EXPECT_EQ(outer->max_view_scale, -1) << "maxLodPixels -1: no maximum";
    const glLOD_impl *inner = sink.polylines[1].style.lod.impl();
    // A placemark's own region replaces the one of its folder for that placemark. It needs an
    // object of its own, since writing into the shared one would change the siblings as well.
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    // The same formula with maxLodPixels: 0.1 degree is about 11118 m, 512 pixels are 0.1355 m,
    // which gives a scale of about 82070. It is written out in the order of the calculation, so
    // that both sides round alike.
    EXPECT_EQ(inner->max_view_scale,
              static_cast<int32_t>(std::sqrt(0.1 * kDeg * 0.1 * kDeg) * 6370000 / (512 / 96.0 * 0.0254)));
    // Compared by address: features without a region of their own share the folder's object and do
    // not get a copy.
    EXPECT_EQ(sink.polylines[2].style.lod.impl(), outer);
    EXPECT_EQ(outer->min_view_scale, 1880905) << "the inner region leaves the outer one alone";
    EXPECT_EQ(sink.polylines[3].style.lod.impl(), outer) << "a box of zero height gives no level of detail";
}

// A large box for few pixels asks for a scale beyond the integer scales (10^11 for the whole globe
// and one pixel): it takes the largest one, so that the region shows at every scale under such a
// minimum and at none under such a maximum. A box across the date line has a negative width and
// gives no level of detail, unless its latitudes are swapped too.
TEST_F(KmlShapes, RegionScalesBeyondTheIntegerRangeTakeTheLargestScale)
{
    // The limit for a scale that does not fit. Converting a larger double to int32_t directly has
    // no defined result in C++, so the value has to be limited before the conversion.
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    // The second case omits minLodPixels, so the default of 256 gives a minimum of about 4.2 *
    // 10^8, which still fits, while its one-pixel maximum does not. In the fourth case the width
    // is -170 - 170 = -340 and the height 20: the product is negative and has no root. In the
    // fifth the height is -20 too, the product is positive again, and the region counts.
    const struct
    {
        const char *box;
        const char *lod;
        bool own;
        int32_t minimum, maximum;
    } cases[] = {
        {"<north>90</north><south>-90</south><east>180</east><west>-180</west>", "<minLodPixels>1</minLodPixels>", true,
         kLargest, -1},
        {"<north>90</north><south>-90</south><east>180</east><west>-180</west>", "<maxLodPixels>1</maxLodPixels>", true,
         static_cast<int32_t>(std::sqrt((180 * kDeg - -180 * kDeg) * (90 * kDeg - -90 * kDeg)) * 6370000.0 /
                             (256 / 96.0 * 0.0254)), kLargest},
        {"<north>90</north><south>-90</south><east>180</east><west>-180</west>",
         "<minLodPixels>1e-30</minLodPixels><maxLodPixels>1e-30</maxLodPixels>", true, kLargest, kLargest},
        {"<north>10</north><south>-10</south><east>-170</east><west>170</west>", "<minLodPixels>1</minLodPixels>", false,
         0, 0},
        {"<north>-10</north><south>10</south><east>-170</east><west>170</west>", "<minLodPixels>1</minLodPixels>", true,
         kLargest, -1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.box) + c.lod);
        recording_shape_sink &sink =
            draw(std::string("<Placemark><Region><LatLonAltBox>") + c.box + "</LatLonAltBox><Lod>" + c.lod +
                 "</Lod></Region><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>");
        ASSERT_EQ(sink.polylines.size(), 1u);
        const glLOD_impl *lod = sink.polylines[0].style.lod.impl();
        // Checks both directions at once: a region that must give a level of detail and one that
        // must not. The second kind has nothing more to compare, so the loop goes on before the
        // pointer is used.
        ASSERT_EQ(lod != nullptr, c.own);
        if (lod == nullptr)
            continue;
        EXPECT_EQ(lod->min_view_scale, c.minimum);
        EXPECT_EQ(lod->max_view_scale, c.maximum);
        // The globe's scales stay far below the largest: a region with only the largest minimum
        // shows at all of them, one with the largest maximum at none.
        for (const double scale : {1e3, 1e8, 2e9})
            EXPECT_EQ(lod->shown_at(scale), c.maximum != kLargest) << scale;
    }
}

// --- Views -------------------------------------------------------------------------------------------

class pose_view : public ui_test::recording_view3d
{
public:
    // The three overrides store their arguments and then call the base class, whose list of calls
    // and answers goes on working. Camera elements arrive here, LookAt elements in
    // set_camera_pose, and features without a viewpoint in look_at_range, so the vector that has
    // grown tells which way was taken.
    bool set_camera_location(const camera_pose &pose, bool animate, bool direct, int duration_ms, int pane,
                             bool reset_kind) override
    {
        poses.push_back(pose);
        last_duration = duration_ms;
        last_pane = pane;
        return recording_view3d::set_camera_location(pose, animate, direct, duration_ms, pane, reset_kind);
    }
    // There is no duration among these arguments, so last_duration keeps the value of the last
    // set_camera_location.
    bool set_camera_pose(const camera_place &place, bool animate, bool flag, int pane) override
    {
        places.push_back(place);
        last_pane = pane;
        return recording_view3d::set_camera_pose(place, animate, flag, pane);
    }
    bool look_at_range(const latlon_range &range, double factor, bool animate, bool top_down,
                       int pane) override
    {
        ranges.push_back(range);
        last_pane = pane;
        return recording_view3d::look_at_range(range, factor, animate, top_down, pane);
    }
    std::vector<camera_pose> poses;
    std::vector<camera_place> places;
    std::vector<latlon_range> ranges;
    int last_duration = 0;
    int last_pane = 0;
};

// Replaces the process-wide terrain source by a constant height while the object lives. The
// destructor puts the earlier source back even when a failed ASSERT leaves the test early, so
// later tests do not see this terrain. Give the object a name: an unnamed one would be destroyed
// at the end of its own statement.
class terrain_scope
{
public:
    explicit terrain_scope(double metres)
        : m_previous(set_terrain_source([metres](const latlon &) { return metres; }))
    {
    }
    ~terrain_scope() { set_terrain_source(m_previous); }

private:
    terrain_source m_previous;
};

TEST_F(KmlElements, ViewpointsMoveTheViewAboveTheTerrain)
{
    const terrain_scope terrain(100);
    // The distance is from the centre of the earth, with a radius of 6370000 m. On the ground the
    // altitude of 2000 is ignored and the terrain's 100 added. Relative to the ground both are
    // added, 6372100. Absolute uses the altitude without the terrain, 6372000.
    const std::pair<const char *, double> modes[] = {
        {"clampToGround", 6370100}, {"relativeToGround", 6372100}, {"absolute", 6372000}};
    for (const auto &[mode, distance] : modes)
    {
        intrusive_ptr<pose_view> view(new pose_view);
        view->default_answer = true;
        const intrusive_ptr<Kml> kml =
            load(std::string("<Placemark><Camera><latitude>10</latitude><longitude>20</longitude>"
                             "<altitude>2000</altitude><heading>30</heading><tilt>40</tilt><altitudeMode>") +
                 mode + "</altitudeMode></Camera></Placemark>");
        EXPECT_TRUE(kml->lookat(view, true));
        ASSERT_EQ(view->poses.size(), 1u);
        const camera_pose &pose = view->poses[0];
        EXPECT_DOUBLE_EQ(pose.radius, distance) << mode;
        // The two tilts are measured from different directions: 0 in KML looks straight down, 0 in
        // the pose is the horizon. 40 degrees therefore become 50. The heading turns the other way
        // round and changes its sign.
        EXPECT_DOUBLE_EQ(pose.tilt, M_PI / 2 - 40 * kDeg);
        EXPECT_DOUBLE_EQ(pose.heading, -30 * kDeg);
        EXPECT_EQ(pose.fov, 60);
        EXPECT_EQ(view->last_duration, 1000);
        EXPECT_EQ(view->last_pane, -2);
    }

    intrusive_ptr<pose_view> view(new pose_view);
    view->default_answer = true;
    const intrusive_ptr<Kml> look =
        load("<Placemark><LookAt><latitude>1</latitude><tilt>10</tilt></LookAt></Placemark>");
    EXPECT_TRUE(look->lookat(view, false));
    ASSERT_EQ(view->places.size(), 1u);
    // -1 means that no range was given and is handed on as it is, so the view has to treat it as a
    // mark and not as a length.
    EXPECT_EQ(view->places[0].distance, -1) << "a LookAt without range";
    EXPECT_EQ(view->places[0].height, 100);
    EXPECT_DOUBLE_EQ(view->places[0].angle_1, M_PI / 2 - 10 * kDeg);

    // A point without viewpoint: 15 arc-seconds around it; an empty folder: no view call.
    const intrusive_ptr<Kml> point =
        load("<Placemark><Point><coordinates>20,10</coordinates></Point></Placemark>");
    EXPECT_TRUE(point->lookat(view, true));
    ASSERT_EQ(view->ranges.size(), 1u);
    // 15 / 3600 of a degree is 7.2722e-5 radians. It is added on each side, so the range is 30
    // arc-seconds high, and a single point does not lead to a range without any size.
    EXPECT_NEAR(view->ranges[0].north - 10 * kDeg, 7.27220521664304e-5, 1e-15);
    EXPECT_NEAR(20 * kDeg - view->ranges[0].west, 7.27220521664304e-5, 1e-15);
    EXPECT_NEAR(view->ranges[0].north - view->ranges[0].south, 2 * 7.27220521664304e-5, 1e-15);
    const intrusive_ptr<Kml> empty = load("<Folder/>");
    // Clears the calls of the two earlier moves. Without this the check for an empty list could
    // not tell whether the empty folder had caused a call.
    view->clear_calls();
    EXPECT_FALSE(empty->lookat(view, true));
    EXPECT_TRUE(view->calls.empty());
}

TEST_F(KmlElements, ALookAtOfTheViewGivesTheViewItsOwnCameraBack)
{
    const terrain_scope terrain(250);
    intrusive_ptr<pose_view> view(new pose_view);
    view->default_answer = true;
    view->set_pane_rect(0, platform::RECT{0, 0, 100, 100});
    // The camera stands at 0.6, 2.4 radians and looks at a target at 0.61, 2.41, so the test can
    // see that the LookAt takes the place looked at and not the place of the camera.
    camera_location camera;
    camera.pose.position = latlon(0.6, 2.4);
    camera.pose.radius = earth_radius + 3000;
    camera.pose.tilt = 1.2;
    camera.pose.heading = -0.4;
    // bl2g turns a latitude and longitude into a unit vector. Multiplied by the earth's radius it
    // becomes a point on the sphere, which is how the camera holds its target.
    vector_3<double> unit{0, 0, 0};
    bl2g(latlon(0.61, 2.41), unit);
    camera.target = point_3<double>{unit.x * earth_radius, unit.y * earth_radius, unit.z * earth_radius};
    view->camera[0] = camera;

    const intrusive_ptr<LookAt> look(new LookAt(intrusive_ptr<view3d>(view)));
    EXPECT_NEAR(look->location.latitude, 0.61, 1e-12);
    EXPECT_NEAR(look->location.longitude, 2.41, 1e-12);
    EXPECT_EQ(look->location.altitude, 250) << "the terrain height at the target";
    EXPECT_DOUBLE_EQ(look->tilt, M_PI / 2 - 1.2);
    EXPECT_DOUBLE_EQ(look->heading, 0.4);
    vector_3<double> eye{0, 0, 0};
    bl2g(camera.pose.position, eye);
    // The range is the straight line between eye and target in space, not the distance over the
    // ground. The eye is the unit vector of its position times pose.radius, which already includes
    // the height of 3000 m.
    const double dx = eye.x * camera.pose.radius - camera.target.x,
                 dy = eye.y * camera.pose.radius - camera.target.y,
                 dz = eye.z * camera.pose.radius - camera.target.z;
    EXPECT_DOUBLE_EQ(look->range, std::sqrt(dx * dx + dy * dy + dz * dz));

    // The way back: the conversions of tilt and heading undo those of the constructor, so the view
    // gets 1.2 and -0.4 again. A sign or an offset changed in one of the two places shows up here.
    EXPECT_TRUE(look->lookat(view, true));
    ASSERT_EQ(view->places.size(), 1u);
    EXPECT_NEAR(view->places[0].angle_1, 1.2, 1e-15);
    EXPECT_NEAR(view->places[0].angle_2, -0.4, 1e-15);
    EXPECT_EQ(view->places[0].height, 250);

    // A view without a camera: the defaults.
    const LookAt none(intrusive_ptr<view3d>(new ui_test::recording_view3d));
    EXPECT_EQ(none.range, -1.0);
    EXPECT_EQ(none.altitude_mode, altitudeMode_clampToGround);
}

TEST_F(KmlElements, LookupsAndTheGeometryWalk)
{
    // Two schemas share the id "s" and two placemarks the name "a", to show which one a lookup
    // returns. For duplicates the first one wins here, unlike shared styles, where the later one
    // does.
    const intrusive_ptr<Kml> kml =
        load(R"(<Document><Schema id="s"/><Schema id="s"><SimpleField name="second"/></Schema>
<Placemark><name>a</name><Point><coordinates>1,1</coordinates></Point></Placemark>
<Folder><name>b</name><Placemark><name>inner</name><LineString><coordinates>1,1 2,2</coordinates></LineString></Placemark></Folder>
<Placemark><name>a</name><MultiGeometry><Point><coordinates>3,3</coordinates></Point><Point><coordinates>4,4</coordinates></Point></MultiGeometry></Placemark>
</Document>)");
    const auto *doc = dynamic_cast<const Document *>(kml->feature().get());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->find_feature(L"a").get(), doc->features.front().get()) << "the first of that name";
    EXPECT_FALSE(doc->find_feature(L"inner")) << "direct children only";
    EXPECT_FALSE(doc->find_feature(L"A"));
    EXPECT_TRUE(doc->find_schema(L"s")->simple_fields.empty()) << "the first schema of that id";
    EXPECT_FALSE(doc->find_schema(L"S"));
    // The line's placemark is a grandchild of the document, so is_descendant goes down the whole
    // tree, while find_feature above stops at the direct children.
    EXPECT_TRUE(kml->is_descendant(
        dynamic_cast<const Folder *>(std::next(doc->features.begin())->get())->features.front().get()));

    std::vector<GeometryType> seen;
    // The comma expression stores the type and then returns true, which tells the walk to go on.
    // The walk follows the document's order, goes into folders, and visits the two members of the
    // MultiGeometry one by one, without a call for the MultiGeometry itself.
    EXPECT_TRUE(
        kml->WalkGeometries([&](Placemark *, Geometry *g) { return seen.push_back(g->type()), true; }));
    EXPECT_EQ(seen, (std::vector<GeometryType>{geometry_point, geometry_line_string, geometry_point,
                                               geometry_point}));
    seen.clear();
    // The second call returns false because seen then has two entries. The false result of the
    // walk means "stopped early", so a caller can use it to learn that something was found.
    EXPECT_FALSE(kml->WalkGeometries([&](Placemark *, Geometry *g)
                                     { return seen.push_back(g->type()), seen.size() < 2; }));
    EXPECT_EQ(seen.size(), 2u) << "the walk stops at the first false";

    // Extent and location: the last child with a location answers.
    latlon_range bounds(0, 0, -1, -1);
    doc->get_bounds(bounds);
    EXPECT_NEAR(bounds.south, 1 * kDeg, 1e-15);
    EXPECT_NEAR(bounds.north, 4 * kDeg, 1e-15);
    latlonalt where(0, 0, 0);
    const terrain_scope terrain(7);
    // The location is that of the last child, and within its MultiGeometry the last point, 4,4.
    // The terrain source has to be in place before the call, since the altitude of a clamped point
    // is read from it.
    EXPECT_TRUE(doc->get_location(where));
    EXPECT_NEAR(where.longitude, 4 * kDeg, 1e-15);
    EXPECT_EQ(where.altitude, 7) << "clamped: the terrain height";
}

// --- Tree, visibility and picking ----------------------------------------------------------------------

class KmlTree : public KmlShapes
{
protected:
    // The base class goes first, since it prepares the folder that load() writes to. The tree is a
    // child of the host window, so the host has to exist before the tree is created.
    void SetUp() override
    {
        KmlShapes::SetUp();
        ASSERT_TRUE(host.CreateEx(0, platform::ui::DIALOG_CLASS, L"host",
                                  platform::WS_POPUP | platform::WS_VISIBLE, RECT{0, 0, 300, 300}, nullptr,
                                  0));
        ASSERT_TRUE(tree.Create(platform::WS_VISIBLE, RECT{0, 0, 300, 300}, &host, 20));
    }
    // The reverse order of SetUp: the tree before its parent, then the temporary window objects,
    // and the folder of the base class last.
    void TearDown() override
    {
        tree.DestroyWindow();
        host.DestroyWindow();
        CWnd::DeleteTempMap();
        KmlShapes::TearDown();
    }
    // Lists the texts of the direct children in the order shown. An item without a name appears as
    // an empty string, so it still counts in the comparisons.
    std::vector<std::wstring> children(HTREEITEM item) const
    {
        std::vector<std::wstring> out;
        for (HTREEITEM c = tree.GetChildItem(item); c != nullptr; c = tree.GetNextSiblingItem(c))
            out.push_back(tree.GetItemText(c).GetString());
        return out;
    }
    // Static, because it supplies the starting value of a const member while the fixture is still
    // being built. The numbers follow the same pattern as in the MultiGeometry test, 101 for entry
    // 0.
    static IconIndices numbered()
    {
        IconIndices indices;
        for (int i = 0; i < IconIndices::count; ++i)
            indices.entries[i] = 101 + i;
        return indices;
    }
    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the window table outlives the windows, and indices exists before the tree takes
    // its address.
    platform::ui::window_table table;
    CWnd host;
    const IconIndices indices = numbered();
    CORVAShapeItemTreeCtrl tree{nullptr, &indices};
};

TEST_F(KmlTree, RadioFoldersKeepOneChildAndHiddenChildrenStillDraw)
{
    recording_shape_sink &sink = draw(
        R"(<Document><Style id="radio"><ListStyle><listItemType>radioFolder</listItemType></ListStyle></Style>
<Style id="hide"><ListStyle><listItemType>checkHideChildren</listItemType></ListStyle></Style>
<Folder><name>R</name><open>1</open><styleUrl>#radio</styleUrl>
<Placemark><name>first</name><Point><coordinates>1,1</coordinates></Point></Placemark>
<Placemark><name>second</name><Point><coordinates>2,2</coordinates></Point></Placemark></Folder>
<Folder><name>H</name><styleUrl>#hide</styleUrl><Placemark><name>hidden</name><Point><coordinates>3,3</coordinates></Point></Placemark></Folder>
<Placemark><Point><coordinates>4,4</coordinates></Point></Placemark>
</Document>)");
    // Three named points give three labels, and the last placemark has no name and gives none. A
    // folder that hides its children in the tree has no effect on the map.
    EXPECT_EQ(sink.texts.size(), 3u) << "the hidden folder's placemark still draws";
    const CORVATreeItem root(platform::TVI_ROOT, &tree);
    // Returns the item of the root feature. The calls below depend on the items having been made
    // here, and on each one leading back to its feature.
    const CORVATreeItem top = kml->refresh_tree(root);
    ASSERT_TRUE(top.IsItem());
    EXPECT_EQ(tree.GetItemText(top), L"doc.kml") << "a nameless root shows the file name";
    EXPECT_EQ(kml->root_name(), L"doc.kml");
    EXPECT_EQ(children(top), (std::vector<std::wstring>{L"R", L"H", L""}));
    const HTREEITEM radio_item = tree.GetChildItem(top);
    EXPECT_EQ(children(radio_item), (std::vector<std::wstring>{L"first", L"second"}));
    EXPECT_TRUE(children(tree.GetNextSiblingItem(radio_item)).empty()) << "checkHideChildren: no children";
    EXPECT_NE(tree.GetItemState(radio_item, platform::TVIS_EXPANDED) & platform::TVIS_EXPANDED, 0u);

    const auto *doc = dynamic_cast<const Document *>(kml->feature().get());
    auto *folder = dynamic_cast<Folder *>(doc->features.front().get());
    Feature *first = folder->features.front().get();
    Feature *second = folder->features.back().get();
    EXPECT_TRUE(first->IsRadio());
    EXPECT_FALSE(first->IsVisible()) << "only the last visible radio child stays";
    EXPECT_TRUE(second->IsVisible());
    // Compared by address: hiding the first child has to reach the sink too, or the tree would
    // show it as off while it is still drawn.
    EXPECT_EQ(sink.visibility.back(), std::make_pair(static_cast<const void *>(first), false));

    // What the shape item tree shows of the items: radio buttons in the radio folder, check boxes
    // elsewhere, the images of documents, folders and geometries.
    const HTREEITEM first_item = tree.GetChildItem(radio_item);
    // The states are numbers of the tree's state images: 5 is an empty radio button, 6 a selected
    // one and 2 a ticked check box. The first child is off, the second on.
    EXPECT_EQ(tree.GetTreeItemState(CORVATreeItem(first_item, &tree)), 5);
    EXPECT_EQ(tree.GetTreeItemState(CORVATreeItem(tree.GetNextSiblingItem(first_item), &tree)), 6);
    EXPECT_EQ(tree.GetTreeItemState(CORVATreeItem(radio_item, &tree)), 6)
        << "its own list style is in force for it too";
    EXPECT_EQ(tree.GetTreeItemState(CORVATreeItem(tree.GetNextSiblingItem(radio_item), &tree)), 2);
    int image = 0;
    ASSERT_NE(tree.ShapeItem(top), nullptr);
    // The first argument says whether the item is open, and picks between the two images of a
    // document or folder. With the numbering above, 101 is entry 0 and 104 is entry 3.
    EXPECT_TRUE(tree.ShapeItem(top)->IconImageIndex(true, &indices, image));
    EXPECT_EQ(image, 101) << "an open document";
    EXPECT_TRUE(tree.ShapeItem(radio_item)->IconImageIndex(false, &indices, image));
    EXPECT_EQ(image, 104) << "a closed folder";
    EXPECT_TRUE(tree.ShapeItem(first_item)->IconImageIndex(false, &indices, image));
    EXPECT_EQ(image, 105) << "a point placemark";

    // Switching one radio child on switches its sibling off. The result is the state after the
    // call, so switching off returns false without having failed.
    EXPECT_TRUE(kml->set_visible(intrusive_ptr<CORVAShapeItemImpl>(first), true));
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(second->IsVisible());
    EXPECT_FALSE(kml->set_visible(intrusive_ptr<CORVAShapeItemImpl>(first), false));
    // A feature that is not in this document is refused. The false looks the same as that of a
    // successful switching off, so the result alone does not tell the two apart.
    const intrusive_ptr<Placemark> stranger(new Placemark);
    EXPECT_FALSE(kml->set_visible(intrusive_ptr<CORVAShapeItemImpl>(stranger.get()), true));

    // A second refresh finds the items and adds none.
    kml->refresh_tree(root);
    EXPECT_EQ(children(top).size(), 3u);
    EXPECT_EQ(children(root).size(), 1u);
}

TEST_F(KmlTree, PickingOverlappingFeaturesAsksWhichOne)
{
    draw(R"(<Folder><Placemark><name>A</name><Point><coordinates>1,1</coordinates></Point></Placemark>
<Placemark><Point><coordinates>1,1</coordinates></Point></Placemark><Placemark><name>C</name></Placemark></Folder>)");
    const auto *folder = dynamic_cast<const Folder *>(kml->feature().get());
    std::vector<Feature *> marks;
    for (const intrusive_ptr<Feature> &f : folder->features)
        marks.push_back(f.get());
    // With no hit or a single one there is nothing to ask, and the answer comes without a menu.
    EXPECT_EQ(kml->select_feature(&host, point2i{5, 5}, {}), nullptr);
    EXPECT_EQ(kml->select_feature(&host, point2i{5, 5}, {marks[1]}), marks[1]);

    std::vector<std::wstring> shown;
    unsigned answer = 2;
    // Stands in for the user: it reads the menu it is given, stores the entries as "id:text" and
    // returns the id of the chosen one. It uses shown and answer by reference, so changing answer
    // later changes the next choice.
    const auto previous = platform::ui::set_popup_menu_answer(
        [&](platform::HMENU menu, platform::POINT, platform::HWND) -> unsigned
        {
            shown.clear();
            for (int i = 0; i < platform::ui::GetMenuItemCount(menu); ++i)
            {
                wchar_t text[64] = {};
                platform::ui::GetMenuStringW(menu, static_cast<unsigned>(i), text, 64,
                                             platform::MF_BYPOSITION);
                shown.push_back(std::to_wstring(platform::ui::GetMenuItemID(menu, i)) + L":" + text);
            }
            return answer;
        });
    // The menu follows the order of the set, which need not be the order of the document. The
    // expected entries are therefore built by going through the same set. A feature without a name
    // is listed as "noname".
    vector_shape_sink::ident_set hits{marks[0], marks[1]};
    Feature *chosen = kml->select_feature(&host, point2i{5, 5}, hits);
    std::vector<std::wstring> expected;
    for (const void *ident : hits)
        expected.push_back(ident == marks[0] ? L"A" : L"noname");
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"1:" + expected[0], L"2:" + expected[1]}));
    // The ids start at 1, so an answer of 2 is the second entry of the set. 0 is left for a menu
    // that was closed without a choice.
    EXPECT_EQ(chosen, static_cast<const Feature *>(*std::next(hits.begin())));
    answer = 0;
    EXPECT_EQ(kml->select_feature(&host, point2i{5, 5}, hits), nullptr) << "a dismissed menu";
    // Has to be put back before the test ends, because the installed function refers to local
    // variables of this test and would be called with dead references by a later one.
    platform::ui::set_popup_menu_answer(previous);
}
} // namespace

// --- What another reader makes of the saved files ---------------------------------------------------

namespace
{
// Returns what a shell command writes to its standard output. The exit status is not passed on,
// and a command that cannot be started gives an empty string. The tests use this to look for a
// tool: "command -v" prints nothing when the tool is not installed.
std::string run(const std::string &command)
{
    std::string out;
    if (FILE *pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t got = 0;
        // Appends by the number of bytes read, so output longer than the buffer, or with zero
        // bytes in it, arrives complete.
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

// The common form for both sides of the comparison: filled from the listing of ogrinfo, and from
// the model by geometry_numbers.
struct read_feature
{
    std::string name;
    std::vector<double> numbers; // of the geometry, in the order written
};

// The features that "ogrinfo -al" lists: each one's name and the numbers of its geometry.
std::vector<read_feature> ogr_features(const std::string &listing)
{
    // Reads the listing line by line. Lines before the first feature, such as the layer's
    // description or warnings, are skipped because there is no entry yet to which they could
    // belong.
    std::vector<read_feature> out;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line))
    {
        // rfind with position 0 tests whether the line starts with the text. The name begins at
        // position 18, the length of "  Name (String) = ". A geometry line has two spaces, a
        // capital letter and a parenthesis, as in "  POINT Z (139.25 35.5 12.5)", and the missing
        // " = " keeps attribute lines out.
        if (line.rfind("OGRFeature(", 0) == 0)
            out.emplace_back();
        else if (!out.empty() && line.rfind("  Name (String) = ", 0) == 0)
            out.back().name = line.substr(18);
        else if (!out.empty() && line.size() > 2 && line.rfind("  ", 0) == 0 && std::isupper(line[2]) &&
                 line.find('(') != std::string::npos && line.find(" = ") == std::string::npos)
        {
            for (size_t i = 0; i < line.size();)
            {
                // A number starts at a digit or a minus sign. stod reports how many characters it
                // has used, so the scan goes on behind the number, including its decimals and
                // exponent. Everything else is passed over one character at a time.
                if (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '-')
                {
                    size_t used = 0;
                    out.back().numbers.push_back(std::stod(line.substr(i), &used));
                    i += used;
                }
                else
                    ++i;
            }
        }
    }
    return out;
}

// Gives degrees in the order in which KML writes them: longitude, latitude, altitude. With single
// set it stops after the first position, since a Point is saved with just one coordinate even if
// more were read.
void append_numbers(std::vector<double> &out, const latlonalt_line_t &line, bool single)
{
    for (const latlonalt &p : line)
    {
        out.push_back(p.longitude / kDeg);
        out.push_back(p.latitude / kDeg);
        out.push_back(p.altitude);
        if (single)
            return;
    }
}

// Collects the numbers in the order of the saved file: the outer ring before the holes, and
// members in list order. A missing outer ring matches none of the casts and adds nothing.
void geometry_numbers(std::vector<double> &out, const Geometry *geometry)
{
    if (const auto *p = dynamic_cast<const Point *>(geometry))
        append_numbers(out, p->coordinates, true);
    else if (const auto *l = dynamic_cast<const LineString *>(geometry))
        append_numbers(out, l->coordinates, false);
    else if (const auto *r = dynamic_cast<const LinearRing *>(geometry))
        append_numbers(out, r->coordinates, false);
    else if (const auto *g = dynamic_cast<const Polygon *>(geometry))
    {
        geometry_numbers(out, g->outer_boundary.get());
        for (const intrusive_ptr<LinearRing> &ring : g->inner_boundaries)
            geometry_numbers(out, ring.get());
    }
    else if (const auto *m = dynamic_cast<const MultiGeometry *>(geometry))
        for (const intrusive_ptr<Geometry> &member : m->geometries)
            geometry_numbers(out, member.get());
}
} // namespace

TEST_F(KmlElements, GdalReadsTheSavedKmlAndKmzWithTheSamePlacemarks)
{
    // Without the tool there is nothing to compare with, so the test is reported as skipped and
    // not as passed.
    if (run("command -v ogrinfo").empty())
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const intrusive_ptr<Kml> kml = load(kEveryElement);
    std::vector<read_feature> expected;
    kml->WalkGeometries(
        [&](Placemark *placemark, Geometry *)
        {
            // The walk calls this once for each member, but ogrinfo lists a MultiGeometry as one
            // feature. The later members are recognised by the name of their placemark, which
            // works because no two neighbouring placemarks of the fixture share a name. The
            // numbers are then taken from the whole geometry.
            if (!expected.empty() && expected.back().name == narrow(placemark->name))
                return true;
            read_feature f{narrow(placemark->name), {}};
            geometry_numbers(f.numbers, placemark->geometry.get());
            expected.push_back(f);
            return true;
        });
    ASSERT_EQ(expected.size(), 5u);
    save(*kml, "gdal.kml");
    ASSERT_TRUE(kml->save(wide(at("gdal.kmz")), nullptr, nullptr));
    for (const char *file : {"gdal.kml", "gdal.kmz"})
    {
        const std::vector<read_feature> read = ogr_features(run("ogrinfo -al -ro '" + at(file) + "' 2>&1"));
        // An ASSERT, because the loop below uses the same index for both lists.
        ASSERT_EQ(read.size(), expected.size()) << file;
        for (size_t i = 0; i < read.size(); ++i)
        {
            EXPECT_EQ(read[i].name, expected[i].name) << file;
            ASSERT_EQ(read[i].numbers.size(), expected[i].numbers.size()) << file << " " << read[i].name;
            for (size_t k = 0; k < read[i].numbers.size(); ++k)
                EXPECT_NEAR(read[i].numbers[k], expected[i].numbers[k], 1e-9)
                    << file << " " << read[i].name << " " << k;
        }
    }
}

TEST_F(KmlElements, FilesOfGdalLoadAndTheirSavedCopiesReadBackInGdal)
{
    if (run("command -v ogr2ogr").empty())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    // A point with an altitude, a line, a polygon with a hole and a pair of polygons in one
    // feature, so that each kind of geometry is written by GDAL and read here.
    kml_test::write_file(at("in.geojson"), R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"pin","depth":2.5},"geometry":{"type":"Point","coordinates":[139.691706,35.689487,12]}},
{"type":"Feature","properties":{"name":"road"},"geometry":{"type":"LineString","coordinates":[[-84.99,33.1],[-84.98,33.125],[-84.9712345678,33.2]]}},
{"type":"Feature","properties":{"name":"pond"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,1],[0,0]],[[0.2,0.2],[0.4,0.2],[0.4,0.4],[0.2,0.2]]]}},
{"type":"Feature","properties":{"name":"islands"},"geometry":{"type":"MultiPolygon","coordinates":[[[[10,10],[11,10],[11,11],[10,10]]],[[[12,12],[13,12],[13,13],[12,12]]]]}}]})");
    std::vector<std::string> files = {"kml.kml"};
    ASSERT_EQ(std::system(
                  ("ogr2ogr -f KML '" + at("kml.kml") + "' '" + at("in.geojson") + "' 2>/dev/null").c_str()),
              0);
    // LIBKML is an optional part of GDAL, so its two files are tried just when the installed
    // version lists the driver.
    const bool libkml = run("ogr2ogr --formats").find("LIBKML") != std::string::npos;
    if (libkml)
    {
        for (const char *name : {"libkml.kml", "libkml.kmz"})
        {
            ASSERT_EQ(
                std::system(
                    ("ogr2ogr -f LIBKML '" + at(name) + "' '" + at("in.geojson") + "' 2>/dev/null").c_str()),
                0);
            files.emplace_back(name);
        }
    }
    for (const std::string &file : files)
    {
        const std::vector<read_feature> original =
            ogr_features(run("ogrinfo -al -ro '" + at(file) + "' 2>&1"));
        ASSERT_EQ(original.size(), 4u) << file;
        intrusive_ptr<Kml> kml(new Kml);
        ASSERT_TRUE(kml->load(wide(at(file)), nullptr)) << file << ": " << narrow(kml->get_error_message());
        size_t placemarks = 0;
        // Counts geometries and not placemarks: pin, road and pond give one each and islands two,
        // which makes 5 from the 4 features that GDAL lists.
        kml->WalkGeometries([&](Placemark *, Geometry *) { return ++placemarks, true; });
        // LIBKML's archive holds its layer as a file of the archive behind a NetworkLink, which
        // is kept but not followed: nothing to draw, and only a saved archive still has the layer.
        const bool linked = file == "libkml.kmz";
        EXPECT_EQ(placemarks, linked ? 0u : 5u) << file;
        // The copy this program saves reads back in GDAL with the same names and numbers.
        for (const char *suffix : {".kml", ".kmz"})
        {
            // A plain KML file has no place for the layer file that the link refers to, so for
            // this original just the archive can be compared.
            if (linked && std::string(suffix) == ".kml")
                continue;
            const std::string copy = file + ".saved" + suffix;
            ASSERT_TRUE(kml->save(wide(at(copy)), nullptr, nullptr)) << copy;
            const std::vector<read_feature> read =
                ogr_features(run("ogrinfo -al -ro '" + at(copy) + "' 2>&1"));
            ASSERT_EQ(read.size(), original.size()) << copy;
            for (size_t i = 0; i < read.size(); ++i)
            {
                EXPECT_EQ(read[i].name, original[i].name) << copy;
                // Positions are written with their altitude, so a 2-D original reads back with 0.
                std::vector<double> expected = original[i].numbers;
                // Two numbers for each position against three: a line of three points has 6 in the
                // original and 9 in the copy, and 9 * 2 equals 6 * 3. In that case a zero altitude
                // is put behind each pair of the original before the two are compared.
                if (read[i].numbers.size() * 2 == expected.size() * 3)
                {
                    std::vector<double> with_altitude;
                    for (size_t k = 0; k + 1 < expected.size(); k += 2)
                        with_altitude.insert(with_altitude.end(), {expected[k], expected[k + 1], 0.0});
                    expected = with_altitude;
                }
                ASSERT_EQ(read[i].numbers.size(), expected.size()) << copy << " " << read[i].name;
                for (size_t k = 0; k < expected.size(); ++k)
                    EXPECT_NEAR(read[i].numbers[k], expected[k], 1e-9) << copy << " " << read[i].name;
            }
        }
    }
    // Comes last, so the checks of the KML driver's file have already run. The skip just makes the
    // smaller coverage visible in the report.
    if (!libkml)
        GTEST_SKIP() << "GDAL without the LIBKML driver: only the KML driver's file was tried";
}

// An outside file in the older form (features of a Schema's own type) with elements this model does
// not read among those it does, an icon sprite and whole-degree coordinates: saved and read again,
// it keeps its elements in their order, the sprite, the schema's parent and plain numbers, and GDAL
// reads the same placemarks from it as from the original.
TEST_F(KmlElements, AnOutsideFileSavedAndReadAgainKeepsWhatTheModelDoesNotHold)
{
    // The elements are mixed on purpose: overlays, a link and elements named after a schema stand
    // between those the model reads. The coordinates include exponents, a tiny negative number and
    // large altitudes, which a careless number format would write as 1e+05 or -1e-06.
    kml_test::write_file(at("old.kml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">
<Document>
  <ScreenOverlay><name>logo</name><overlayXY x="0" y="0" xunits="fraction" yunits="fraction"/></ScreenOverlay>
  <name>old</name>
  <open>0</open>
  <visibility>1</visibility>
  <Style id="sprite"><IconStyle><Icon><href>sprites.png</href><gx:x>32</gx:x><gx:y>64</gx:y><gx:w>16</gx:w><gx:h>8</gx:h></Icon></IconStyle></Style>
  <Schema name="S_Station" parent="Placemark"><SimpleField name="depth" type="double"/></Schema>
  <S_Station><name>north</name><styleUrl>#sprite</styleUrl><depth>2</depth><Point><coordinates>140,30,0</coordinates></Point></S_Station>
  <GroundOverlay><name>map</name><Icon><href>map.png</href></Icon></GroundOverlay>
  <S_Station><name>south</name><depth>3</depth><Point><coordinates>-120.5,-30.25,100000</coordinates></Point></S_Station>
  <Placemark><name>pin</name><Point><coordinates>1e1,2E1,3e5</coordinates></Point></Placemark>
  <Placemark><name>far</name><LineString><coordinates>179.999999999,-0.000001 100,0.0001,-12000</coordinates></LineString></Placemark>
  <NetworkLink><name>live</name><Link><href>http://example.invalid/x.kml</href></Link></NetworkLink>
</Document>
</kml>
)");
    const auto child_names = [&](const std::string &file)
    {
        const xml::document_ptr dom = platform::xml::create_document();
        std::vector<std::string> out;
        EXPECT_TRUE(dom->load(wide(at(file)).c_str())) << file;
        // local-name() finds the Document without its namespace having to be registered with the
        // parser. Just the element nodes are kept, since the line breaks between them are nodes
        // too.
        if (const xml::node_ptr document = dom->selectSingleNode(L"//*[local-name()='Document']"))
            for (xml::node_ptr child = document->firstChild(); child; child = child->nextSibling())
                if (child->nodeType() == xml::node_type::NODE_ELEMENT)
                    out.push_back(narrow(CStringW(child->nodeName().c_str())));
        return out;
    };
    intrusive_ptr<Kml> kml(new Kml);
    ASSERT_TRUE(kml->load(wide(at("old.kml")), nullptr)) << narrow(kml->get_error_message());
    const std::string once = save(*kml, "once.kml");
    intrusive_ptr<Kml> again(new Kml);
    ASSERT_TRUE(again->load(wide(at("once.kml")), nullptr)) << narrow(again->get_error_message());
    // A second pass must not move or lose anything more. Equal texts show that the order and the
    // numbers have settled after the first save.
    EXPECT_EQ(save(*again, "twice.kml"), once);

    // The model leaves out the defaults (open 0, visibility 1) and writes its schemas after its
    // features: what it did not read stays after what was written before it in the file, the
    // leading overlay stays first.
    const std::vector<std::string> order = {"ScreenOverlay", "name",      "Style",         "Placemark",
                                            "Placemark",     "NetworkLink", "Schema",      "S_Station",
                                            "GroundOverlay", "S_Station"};
    EXPECT_EQ(child_names("once.kml"), order);
    EXPECT_EQ(child_names("twice.kml"), order);
    EXPECT_NE(once.find("<Icon>"), std::string::npos);
    for (const char *kept : {"<gx:x>32</gx:x>", "<gx:y>64</gx:y>", "<gx:w>16</gx:w>", "<gx:h>8</gx:h>",
                             "parent=\"Placemark\"", "<href>sprites.png</href>"})
        EXPECT_NE(once.find(kept), std::string::npos) << kept << " in\n" << once;
    // Whole degrees and large altitudes in plain decimals, the shortest that reads back.
    EXPECT_EQ(once.find("e+"), std::string::npos) << once;
    EXPECT_EQ(once.find("e-"), std::string::npos) << once;
    for (const char *number : {">140,30,0<", ">10,20,300000<", "179.999999999,-0.000001,0", "100,0.0001,-12000"})
        EXPECT_NE(once.find(number), std::string::npos) << number << " in\n" << once;

    if (run("command -v ogrinfo").empty())
        GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    // Sorted by name, because saving puts the placemarks before the kept S_Station elements and
    // the lists would otherwise come in different orders. The names in the fixture are unique, so
    // the result does not depend on how equal ones are placed.
    const auto by_name = [&](const std::string &file)
    {
        std::vector<read_feature> features = ogr_features(run("ogrinfo -al -ro '" + at(file) + "' 2>&1"));
        std::sort(features.begin(), features.end(),
                  [](const read_feature &a, const read_feature &b) { return a.name < b.name; });
        return features;
    };
    const std::vector<read_feature> original = by_name("old.kml");
    const std::vector<read_feature> saved = by_name("once.kml");
    ASSERT_EQ(original.size(), 5u) << "the schema's features, the overlay and the placemarks";
    ASSERT_EQ(saved.size(), original.size());
    for (size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_EQ(saved[i].name, original[i].name);
        ASSERT_EQ(saved[i].numbers.size(), original[i].numbers.size()) << saved[i].name;
        // Stricter than the 1e-9 of the tests above: the saved decimals have to read back to
        // nearly the same double, within the 4 units in the last place that googletest allows.
        for (size_t k = 0; k < saved[i].numbers.size(); ++k)
            EXPECT_DOUBLE_EQ(saved[i].numbers[k], original[i].numbers[k]) << saved[i].name << " " << k;
    }
}

// --- The real compound shape ---------------------------------------------------------------------------

TEST_F(KmlTree, EachKindOfGeometryBecomesItemsOfTheRealCompound)
{
    kml = load(R"(<Folder><Placemark><name>Pin</name><Point><coordinates>1,1</coordinates></Point></Placemark>
<Placemark><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
<Placemark><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></Placemark>
<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates></LinearRing></outerBoundaryIs>
<innerBoundaryIs><LinearRing><coordinates>0.5,0.1 0.6,0.1 0.6,0.2 0.5,0.1</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>
<Placemark><name>Multi</name><MultiGeometry><Point><coordinates>2,2</coordinates></Point><LineString><coordinates>2,2 3,3</coordinates></LineString></MultiGeometry></Placemark>
</Folder>)");
    // No recording sink is set here, so the document uses its own. The cast to a reference throws
    // if that is another type, which ends the test with an error instead of using a null pointer.
    auto &compound = dynamic_cast<compound_shape_sink &>(kml->create_shape(view)).compound();
    // The MultiGeometry counts in two places: its point adds the second icon and the second label,
    // and its line the third polyline, after the LineString and the LinearRing. The hole belongs
    // to its polygon and is not an item.
    EXPECT_EQ(compound.icon_count(), 2u);
    EXPECT_EQ(compound.text_count(), 2u);
    EXPECT_EQ(compound.polyline_count(), 3u);
    EXPECT_EQ(compound.polygon_count(), 1u);
    const auto *folder = dynamic_cast<const Folder *>(kml->feature().get());
    std::vector<Feature *> marks;
    for (const intrusive_ptr<Feature> &f : folder->features)
        marks.push_back(f.get());
    for (Feature *mark : marks)
        EXPECT_TRUE(compound.exists(mark)) << narrow(mark->name);

    // Switching a placemark off hides its items; the geometry overload redraws one point in place.
    EXPECT_FALSE(kml->set_visible(intrusive_ptr<CORVAShapeItemImpl>(marks[1]), false));
    // Hiding keeps the item in the compound and changes its visibility. The neighbour is checked
    // as well, to show that the change was found by the placemark's identity and did not affect
    // the others.
    EXPECT_FALSE(compound.get_first_item_visible(marks[1]));
    EXPECT_TRUE(compound.get_first_item_visible(marks[2]));
    const auto *pin = dynamic_cast<const Placemark *>(marks[0]);
    // The counts after this call stay at 2, so the old icon and label were removed before the new
    // ones were added. The same has to hold for the real compound as for the recording sink above.
    kml->create_shape(view, pin->geometry.get());
    EXPECT_EQ(compound.icon_count(), 2u);
    EXPECT_EQ(compound.text_count(), 2u);
    kml->set_point_location(marks[0], dynamic_cast<Point *>(pin->geometry.get()), latlon(0.01, 0.02));
    EXPECT_TRUE(compound.exists(marks[0]));

    // A new build starts from an empty compound.
    auto &again = dynamic_cast<compound_shape_sink &>(kml->create_shape(view)).compound();
    EXPECT_EQ(again.icon_count(), 2u);
    EXPECT_EQ(again.polyline_count(), 3u);
}

// The balloon content of KML features, headless: the HTML text helpers, the text a feature shows
// (template with entities, description, name, extended data and attached files), the page written
// around it into the document's private folder, and the folder's lifetime.
#include "frame/frame_fixture.h"
#include "kml_html.h"
#include "kml_test_support.h"

#include <orva/frame.h>
#include <orva/ui/kml/kml_balloon.h>

#include <platform/link_opener.h>
#include <platform/os_path.h>
#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ORVA;
using namespace ORVA::KML;
using kml_test::wide;

namespace
{
// Makes wide text comparable and printable. Anything beyond ASCII becomes a question mark, so a
// comparison through this cannot tell two such characters apart.
std::string narrow(const CStringW &text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

std::string os_path(const pathname &path)
{
    std::string out;
    platform::to_os_name(path.c_str(), out);
    return out;
}

// At file level because the message box handler is a plain function that carries no object. The
// fixture's SetUp empties it, so a test sees its own messages only.
std::vector<std::wstring> g_balloon_boxes;
// Stands in for the message box, so that no test waits for a click; a null text is noted as an
// empty one.
int record_balloon_box(const wchar_t *text, unsigned)
{
    g_balloon_boxes.emplace_back(text != nullptr ? text : L"");
    return 1;
}

TEST(KmlHtml, EscapeLinkAndMarkupTests)
{
    // Carriage return and line feed together give a single break, not two.
    EXPECT_EQ(narrow(escape_text(L"a\r\nb \"x\" & <y>")), "a<br>b &quot;x&quot; &amp; &lt;y&gt;");
    const struct
    {
        // A space, a closing bracket, a semicolon, a tab and an asterisk each end an address. A
        // quotation mark does not, but it is escaped inside the link, so it cannot close the
        // attribute and start another. An ampersand is escaped in the target and in the visible
        // text alike. The ftp address and the one with a single slash stay plain text.
        const wchar_t *text;
        const char *linked;
    } links[] = {
        {L"see http://a.test/x?y=1&z end",
         "see <a href=\"http://a.test/x?y=1&amp;z\">http://a.test/x?y=1&amp;z</a> end"},
        {L"(https://b.test/p)", "(<a href=\"https://b.test/p\">https://b.test/p</a>)"},
        {L"file://c/d.txt;next", "<a href=\"file://c/d.txt\">file://c/d.txt</a>;next"},
        {L"x https://e.test\tq", "x <a href=\"https://e.test\">https://e.test</a>\tq"},
        {L"<ftp://f.test> http:/g", "&lt;ftp://f.test&gt; http:/g"},
        {L"http://h.test*[i]{j}", "<a href=\"http://h.test\">http://h.test</a>*[i]{j}"},
        {L"http://k.test\"onmouseover=",
         "<a href=\"http://k.test&quot;onmouseover=\">http://k.test&quot;onmouseover=</a>"},
    };
    for (const auto &c : links)
        EXPECT_EQ(narrow(link_text(c.text)), c.linked) << narrow(c.text);
    const struct
    {
        // A less-than sign before a space or a digit is no markup. A greater-than sign inside a
        // quoted attribute does not close its tag, in either kind of quotes: the first such row
        // never closes and is no markup, the second has another one after the quotes and is.
        const wchar_t *text;
        bool markup;
    } markups[] = {{L"a<b>c", true},        {L"</p>", true},   {L"<!-- x -->", true},
                   {L"a < b", false},       {L"<3", false},    {L"<a href=\"x>\"", false},
                   {L"<a href='>'>", true}, {L"plain", false}, {L"", false}};
    for (const auto &c : markups)
        EXPECT_EQ(contains_markup(c.text), c.markup) << narrow(c.text);
}

// Gives each test a temporary folder and a message box recorder of its own and puts the
// process-wide settings back afterwards. The helpers load a document, find a feature in it and cut
// the balloon's text out of the written page.
class KmlBalloon : public kml_test::fixture
{
protected:
    void SetUp() override
    {
        fixture::SetUp();
        // Balloon folders go under the test's own temporary folder.
        const char *old = std::getenv("TMPDIR");
        // Copied at once, since the pointer from getenv may no longer hold after the setenv below.
        saved_tmpdir = old != nullptr ? old : "";
        // Tells a variable that was unset from one that was empty; TearDown restores the two
        // differently.
        had_tmpdir = old != nullptr;
        temp = at("tmp");
        std::filesystem::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);
        previous_box = set_message_box_handler(record_balloon_box);
        g_balloon_boxes.clear();
    }
    void TearDown() override
    {
        // The environment and the handler belong to the whole process, so whatever stayed changed
        // here would reach the tests that run next.
        set_message_box_handler(previous_box);
        if (had_tmpdir)
            setenv("TMPDIR", saved_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fixture::TearDown();
    }
    // Writes the body to the same doc.kml each time, so a test that needs two files at once must
    // write the other itself. A failed load is reported, but the object still comes back, as a
    // function with a result cannot use the ASSERT macros.
    intrusive_ptr<Kml> load(const std::string &body)
    {
        kml_test::write_file(
            at("doc.kml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">" +
                body + "</kml>");
        intrusive_ptr<Kml> kml(new Kml);
        EXPECT_TRUE(kml->load(wide(at("doc.kml")), nullptr)) << narrow(kml->get_error_message());
        return kml;
    }
    // The feature of that name anywhere below the container.
    static Feature *find(Feature *feature, const wchar_t *name)
    {
        // Depth first, the feature itself before its children, so the first of several equal names
        // wins. A null feature gives null. The result is a plain pointer into the tree and ends
        // with the document.
        if (feature == nullptr || feature->name == name)
            return feature;
        if (auto *container = dynamic_cast<Container *>(feature))
            for (const intrusive_ptr<Feature> &child : container->features)
                if (Feature *hit = find(child.get(), name))
                    return hit;
        return nullptr;
    }
    // The page of the feature's balloon, or "none" when it showed none.
    std::string page_of(Kml &kml, const Feature *feature)
    {
        // A feature with nothing to show may leave the previous balloon's page in place. Comparing
        // with the page from before keeps that old page from being taken for the new one; it
        // relies on a new page getting a new name.
        const pathname before = kml.balloon() != nullptr ? kml.balloon()->page() : pathname();
        // True means that the feature was found in the tree, not that a balloon came up; the
        // checks below find that out.
        EXPECT_TRUE(kml.show_balloon(nullptr, point2i{10, 20}, true, feature, nullptr));
        if (kml.balloon() == nullptr || kml.balloon()->page().empty() ||
            (!before.empty() && kml.balloon()->page() == before))
            return "none";
        return kml_test::read_file(os_path(kml.balloon()->page()));
    }
    // The balloon text inside the page.
    std::string text_of(Kml &kml, const Feature *feature)
    {
        const std::string page = page_of(kml, feature);
        const size_t head = page.find("</head>\n");
        // The answer "none" has no head and passes through as it is.
        if (head == std::string::npos)
            return page;
        const std::string tail = "\n</html>\n";
        // The 8 is the length of the head's closing tag with its line feed. The tail is cut by
        // length without being compared, so a page that ends differently shows up as a wrong text
        // in the caller's comparison.
        return page.substr(head + 8, page.size() - head - 8 - tail.size());
    }

    std::string temp;
    std::string saved_tmpdir;
    bool had_tmpdir = false;
    message_box_handler previous_box = nullptr;
};

// One placemark for each source of balloon text: extended data with and without a schema, a plain
// description, one with markup, a single data row, nothing but a name, and attached paths of three
// kinds, a Windows path, a web address and an empty one.
const char *const kBalloonDocument = R"(<Document><name>Doc</name>
<Schema id="s1" name="S"><SimpleField type="string" name="f"><displayName>Field F</displayName></SimpleField></Schema>
<Placemark><name>A&amp;B</name><ExtendedData><Data name="d"><displayName>Dee</displayName><value>4 &lt; 5</value></Data>
<SchemaData schemaUrl="#s1"><SimpleData name="f">fv</SimpleData></SchemaData></ExtendedData></Placemark>
<Placemark><name>Described</name><description>see http://x.test/a &amp; more</description></Placemark>
<Placemark><name>Marked</name><description><![CDATA[<b>bold</b> http://x.test]]></description></Placemark>
<Placemark><name>Rows</name><ExtendedData><Data name="k"><value>v</value></Data></ExtendedData></Placemark>
<Placemark><name>Empty</name></Placemark>
<Placemark><name>Attached</name><ExtendedData xmlns:Rivora-Embeded="urn:x"><Rivora-Embeded:path>C:\a\b.txt</Rivora-Embeded:path>
<Rivora-Embeded:path>http://h.test/c.pdf</Rivora-Embeded:path><Rivora-Embeded:path></Rivora-Embeded:path></ExtendedData></Placemark>
</Document>)";

// The opening of the scrolling box around the attached files, compared character for character,
// spaces included.
const char *const kEmbededBlock =
    "\n<div style=\"height: 100px; overflow: auto; padding: 3px; background: #fffffc; border-left: 1px solid "
    "#808080; border-top: 1px solid #808080; border-right: 1px solid #c0c0c0; border-bottom: 1px solid "
    "#c0c0c0; "
    "word-break: keep-all; white-space: nowrap; \">\n";

TEST_F(KmlBalloon, TemplatesReplaceTheirEntities)
{
    intrusive_ptr<Kml> kml = load(kBalloonDocument);
    Feature *feature = find(kml->feature().get(), L"A&B");
    ASSERT_NE(feature, nullptr);
    const struct
    {
        // An entity's value is escaped, and a template without markup is escaped and wrapped as a
        // whole, though the name's ampersand is still escaped just once. Slash and colon separate
        // the parts equally, and the schema is addressed by its name S, not its id. Unknown
        // entities and empty properties vanish, while one without a closing bracket stays as
        // typed, even when a complete one follows inside it.
        const wchar_t *text;
        const char *shown;
    } cases[] = {
        {L"$[name]", "<div>A&amp;B</div>"},
        {L"<p>$[ name ] / $[d] / $[d/displayName] / $[d:displayName]</p>",
         "<p>A&amp;B / 4 &lt; 5 / Dee / Dee</p>"},
        {L"<i>$[S/f]|$[S/f/displayName]|$[S:f:displayName]</i>", "<i>fv|Field F|Field F</i>"},
        {L"<i>[$[S/f/other]] [$[unknown]] [$[T/f]]</i>", "<i>[] [] []</i>"},
        {L"<i>x</i> $[name", "<i>x</i> $[name"},
        {L"<i>$[na $[name]</i>", "<i>$[na A&amp;B</i>"},
        {L"two & $[id]", "<div>two &amp; </div>"},
        {L"<i>$[Snippet]$[address]$[description]</i>]", "<i></i>]"},
    };
    feature->balloon_style = new BalloonStyle;
    for (const auto &c : cases)
    {
        // The same feature is shown again with each template, so this also needs show_balloon to
        // read the style anew and write a new page each time.
        feature->balloon_style->text = c.text;
        EXPECT_EQ(text_of(*kml, feature), c.shown) << narrow(c.text);
    }
}

TEST_F(KmlBalloon, WithoutTemplateTheDescriptionNameDataAndFilesAreShown)
{
    intrusive_ptr<Kml> kml = load(kBalloonDocument);
    Feature *root = kml->feature().get();
    const struct
    {
        // A description without markup is escaped, gets its links and a paragraph around it; one
        // with markup goes in unchanged, and the address in it stays plain. Attached paths turn
        // their backslashes into slashes and show the file name as the link's text; the empty path
        // leaves no line. A name alone is not enough for a balloon.
        const wchar_t *name;
        std::string shown;
    } cases[] = {
        {L"Described",
         "<h4>Described</h4>\n<p>see <a href=\"http://x.test/a\">http://x.test/a</a> &amp; more</p>"},
        {L"Marked", "<h4>Marked</h4>\n<b>bold</b> http://x.test"},
        {L"Rows", "<h4>Rows</h4>\n<table>\n<tr><td>k</td><td>v</td></tr>\n</table>"},
        {L"Attached",
         std::string("<h4>Attached</h4>\n") + kEmbededBlock +
             "<a href=\"file://C:/a/b.txt\" title=\"C:/a/b.txt\">b.txt</a><br>\n"
             "<a href=\"http://h.test/c.pdf\" title=\"http://h.test/c.pdf\">c.pdf</a><br>\n</div>"},
        {L"Empty", "none"},
    };
    for (const auto &c : cases)
    {
        Feature *feature = find(root, c.name);
        ASSERT_NE(feature, nullptr) << narrow(c.name);
        EXPECT_EQ(text_of(*kml, feature), c.shown) << narrow(c.name);
    }
    // is_sensitive has to agree with the table above: true where a balloon came up, false for the
    // name alone.
    EXPECT_FALSE(find(root, L"Empty")->is_sensitive());
    EXPECT_TRUE(find(root, L"Described")->is_sensitive());
    EXPECT_TRUE(find(root, L"Rows")->is_sensitive());
    EXPECT_TRUE(find(root, L"Attached")->is_sensitive());
    Feature *empty = find(root, L"Empty");
    empty->balloon_style = new BalloonStyle;
    EXPECT_FALSE(empty->is_sensitive()) << "a style without text";
    // Any template text makes the feature sensitive, even where there is no entity in it to fill.
    empty->balloon_style->text = L"x";
    EXPECT_TRUE(empty->is_sensitive());
    // Having nothing to show is no error, so the placemark with just a name must not have raised a
    // message.
    EXPECT_TRUE(g_balloon_boxes.empty());
}

TEST_F(KmlBalloon, RowsAndTheSearchThroughTheTree)
{
    intrusive_ptr<Kml> kml = load(kBalloonDocument);
    Feature *feature = find(kml->feature().get(), L"A&B");
    // Schema rows keep their missing "</tr>", and the schema comes from the enclosing document.
    const std::string text = text_of(*kml, feature);
    EXPECT_NE(text.find("<tr><td>Dee</td><td>4 &lt; 5</td></tr>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<td>Field F</td><td>fv</td>"), std::string::npos) << text;
    // rfind with position 0 can match at the start alone, so this asks whether the text begins
    // with the heading. The ampersand is unescaped here, unlike the same name put in through a
    // template.
    EXPECT_EQ(text.rfind("<h4>A&B</h4>\n<table>\n", 0), 0u) << "the name as it is: " << text;

    // A feature of another document is never found: the search reports no balloon.
    intrusive_ptr<Kml> other = load(kBalloonDocument);
    // The other document holds a feature of the same name and content, so the search must go by
    // the object and not by its name.
    EXPECT_FALSE(
        kml->show_balloon(nullptr, point2i{0, 0}, true, find(other->feature().get(), L"Rows"), nullptr));
    EXPECT_FALSE(kml->show_balloon(nullptr, point2i{0, 0}, true, nullptr, nullptr));
}

// A balloon of a ".kmz" file finds the archive's pictures by their relative names: the entries
// other than documents are extracted into the document's private folder as they lie in the
// archive, the page's base is the folder of the archive's document there, and only files below the
// extracted archive may show.
TEST_F(KmlBalloon, AKmzBalloonReadsThePicturesOfItsArchive)
{
    // The picture's tag is written with entities, so that the XML reader hands the description
    // over as markup instead of reading a child element.
    const std::string document = "<kml><Document><Placemark><name>Gauge</name><description>"
                                 "&lt;img src=\"pic.bmp\"&gt;</description></Placemark></Document></kml>";
    // The document lies in a subfolder with one picture beside it and another at the top, which
    // shows whether the archive's folders are kept. The second document is there to be left out.
    kml_test::write_file(at("gauge.kmz"), kml_test::kmz({{"docs/", ""},
                                                         {"docs/doc.kml", document},
                                                         {"docs/pic.bmp", kml_test::bmp(255, 0, 0)},
                                                         {"top.bmp", kml_test::bmp(0, 255, 0)},
                                                         {"other.kml", "<kml/>"}}));
    intrusive_ptr<Kml> kml(new Kml);
    ASSERT_TRUE(kml->load(wide(at("gauge.kmz")), nullptr)) << narrow(kml->get_error_message());
    const std::string page = page_of(*kml, find(kml->feature().get(), L"Gauge"));
    pathname extracted = kml->temp_folder();
    extracted.append_sepchar_gracefully(L'/');
    extracted += L"kmz";
    // The base ends in docs because relative names count from the folder of the archive's
    // document, not from the top of the archive.
    const std::wstring base = CBalloonDialog::page_url(extracted) + L"/docs/";
    EXPECT_NE(page.find("<base href=\"" + std::string(base.begin(), base.end()) + "\">"), std::string::npos) << page;
    ASSERT_NE(kml->balloon(), nullptr);
    // The allowed folder is the whole extracted archive, one level above the page's base, so
    // top.bmp stays within reach of a page in docs.
    EXPECT_EQ(os_path(kml->balloon()->image_folder()), os_path(extracted));
    const std::string root = os_path(extracted);
    // Compared by content: red and green pictures would reveal two entries that were mixed up.
    EXPECT_EQ(kml_test::read_file(root + "/docs/pic.bmp"), kml_test::bmp(255, 0, 0));
    EXPECT_EQ(kml_test::read_file(root + "/top.bmp"), kml_test::bmp(0, 255, 0));
    EXPECT_FALSE(std::filesystem::exists(root + "/docs/doc.kml")) << "documents are not extracted";
    EXPECT_FALSE(std::filesystem::exists(root + "/other.kml"));
}

TEST_F(KmlBalloon, PagesLiveInAPrivateFolderOfTheDocument)
{
    intrusive_ptr<Kml> kml = load(kBalloonDocument);
    Feature *feature = find(kml->feature().get(), L"Described");
    feature->balloon_style = new BalloonStyle;
    feature->balloon_style->text = L"<b>$[name]</b>";
    // The two colours have different bytes throughout, so a swapped channel shows. The style sheet
    // gets them as #123456 and #abcdef; the text's alpha of 0x80 does not appear there.
    feature->balloon_style->bg_color = kml_color{0x12, 0x34, 0x56, 0xff};
    feature->balloon_style->text_color = kml_color{0xab, 0xcd, 0xef, 0x80};
    const std::string page = page_of(*kml, feature);
    // Relative addresses are the document's folder's.
    const std::wstring base = CBalloonDialog::page_url(kml->filename().dirname()) + L"/";
    // The whole head as it must be written, starting with the UTF-8 byte order mark, by which a
    // browser knows the encoding.
    const std::string head =
        "\xEF\xBB\xBF<!DOCTYPE html>\n<html>\n<head>\n<base href=\"" + std::string(base.begin(), base.end()) +
        "\">\n<style>\nbody {\n  border: none;\n  overflow: auto;\n"
        "  font-family: Arial,Verdana,Helvetica,sans-serif;\n  color: #abcdef;\n"
        "  background-color: #123456;\n}\ntable {\n  border: 1px solid;\n"
        "  border-left-color: gray;\n  border-top-color: gray;\n  border-right-color: black;\n"
        "  border-bottom-color: black;\n}\nth, td {\n  border: 1px solid;\n"
        "  border-left-color: black;\n  border-top-color: black;\n  border-right-color: gray;\n"
        "  border-bottom-color: gray;\n}\n</style>\n</head>\n";
    EXPECT_EQ(page, head + "<b>Described</b>\n</html>\n");
    ASSERT_NE(kml->balloon(), nullptr);
    // The same background as a window colour, with red in the lowest byte: 0x12, 0x34, 0x56 become
    // 0x563412.
    EXPECT_EQ(kml->balloon()->background(), 0x563412u) << "0x00BBGGRR";
    EXPECT_EQ(kml->balloon()->anchor().x, 10);
    EXPECT_TRUE(kml->balloon()->show_foot());

    const std::string folder = os_path(kml->temp_folder());
    const std::string first = os_path(kml->balloon()->page());
    // The page has to lie inside the document's folder, which in turn lies directly in the
    // temporary folder set by the fixture.
    EXPECT_EQ(first.rfind(folder, 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".tmp");
    EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("Kml", 0), 0u) << folder;
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), std::filesystem::path(temp));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // Masked down to the permission bits, as the mode also holds the file type. Other users may
    // neither list nor enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A second balloon of the same document replaces the first page; the folder stays.
    page_of(*kml, find(kml->feature().get(), L"Rows"));
    // The path was copied while the first balloon was up, because page() names the new file by
    // now.
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(os_path(kml->balloon()->page())));
    EXPECT_EQ(os_path(kml->temp_folder()), folder);

    // Hiding keeps the object; the document's end removes the folder with everything in it.
    kml_test::write_file(folder + "/left.tmp", "x");
    kml->hide_balloon();
    EXPECT_NE(kml->balloon(), nullptr);
    // Drops the last reference, which runs the document's destructor. The stray file written above
    // has to go as well, so removing just the known pages would not do. The feature pointer is
    // dead from here on.
    kml = intrusive_ptr<Kml>();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(g_balloon_boxes.empty());
}

TEST_F(KmlBalloon, APageThatCannotBeMadeShowsTheMessage)
{
    intrusive_ptr<Kml> kml = load(kBalloonDocument);
    // A temporary "folder" that is a file: neither folder nor page can be made.
    kml_test::write_file(at("not-a-folder"), "x");
    // Set after loading, which works because the private folder is made for the first balloon and
    // not when the document is read. TearDown puts the variable back.
    setenv("TMPDIR", at("not-a-folder").c_str(), 1);
    EXPECT_TRUE(
        kml->show_balloon(nullptr, point2i{0, 0}, true, find(kml->feature().get(), L"Described"), nullptr))
        << "the search succeeds, the balloon does not open";
    // ASSERT, not EXPECT, since the next line reads the first entry.
    ASSERT_EQ(g_balloon_boxes.size(), 1u);
    EXPECT_FALSE(g_balloon_boxes[0].empty());
    // A balloon whose page failed must not be left behind half made.
    EXPECT_EQ(kml->balloon(), nullptr);
}
} // namespace

// --- The balloon window's logic, with a scripted browser ---------------------------------------

namespace
{
// Lets one comparison cover four sides and print them in full when it fails.
std::string rect_text(const platform::RECT &r)
{
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}
// Reads three points: the two ends of the foot on the window's edge, then its tip at the anchor.
std::string points_text(const platform::POINT *p)
{
    std::string out;
    for (int i = 0; i < 3; ++i)
        out += "(" + std::to_string(p[i].x) + "," + std::to_string(p[i].y) + ")";
    return out;
}

// Records navigations and holds script calls until the test answers them.
class scripted_browser final : public balloon_browser
{
public:
    // Notes the address and loads nothing, so a test has to report the end of loading itself
    // through on_load_finished.
    bool navigate(const wchar_t *url) override
    {
        navigations.emplace_back(url);
        return true;
    }
    // Keeping the callback unanswered lets a test look at the balloon between the question and its
    // answer, as with a real browser that answers later.
    void run_script(const wchar_t *script, script_done done) override
    {
        scripts.emplace_back(script);
        pending.push_back(std::move(done));
    }
    // Answers the oldest script call; false when none is waiting.
    bool answer(const wchar_t *result, bool ok = true)
    {
        if (pending.empty())
            return false;
        // Taken out of the list before it is called: the callback may ask for another measurement,
        // which appends to the same list and would upset a call still standing in it.
        script_done done = std::move(pending.front());
        pending.erase(pending.begin());
        done(ok, CStringW(result));
        return true;
    }
    std::vector<std::wstring> navigations;
    std::vector<std::wstring> scripts;
    std::vector<script_done> pending;
};

class test_balloon;
// The document owns its balloon and hands out the base class, so the tests reach the scripted
// browser through this pointer.
test_balloon *g_last_balloon = nullptr;

// The real dialog with two things replaced: the browser it creates and the work area it places
// itself in.
class test_balloon final : public CBalloonDialog
{
public:
    test_balloon() { g_last_balloon = this; }
    ~test_balloon() override
    {
        // Cleared only by the balloon it points to; an older one that ends after a newer one was
        // made must leave it alone.
        if (g_last_balloon == this)
            g_last_balloon = nullptr;
    }
    // Not owned: the dialog holds the browser, and this is null until create_browser has run.
    scripted_browser *scripted = nullptr;

protected:
    std::unique_ptr<balloon_browser> create_browser() override
    {
        auto browser = std::make_unique<scripted_browser>();
        scripted = browser.get();
        return browser;
    }
    // A fixed screen, so that the expected rectangles do not depend on the machine.
    platform::RECT work_area() const override { return {0, 0, 1920, 1080}; }
};

std::unique_ptr<CBalloonDialog> make_test_balloon()
{
    return std::make_unique<test_balloon>();
}

// One call to the program starter, kept for comparison instead of being carried out.
struct spawned
{
    std::string program;
    std::vector<std::string> arguments;
};
std::vector<spawned> g_balloon_spawned;
int record_balloon_spawn(const std::string &program, const std::vector<std::string> &arguments)
{
    g_balloon_spawned.push_back({program, arguments});
    // Zero reports success, so the caller goes on as if the program had started.
    return 0;
}
int fail_balloon_spawn(const std::string &, const std::vector<std::string> &)
{
    // The error for a program that does not exist, which should end in a message to the user.
    return ENOENT;
}

// Notes the addresses offered to it and takes those that name a .kmz file, so that both ways on
// from a click can be tested.
class recording_handler final : public KMLFileHandler
{
public:
    bool OpenLinkedFile(const wchar_t *address) override
    {
        seen.emplace_back(address);
        const std::wstring text(address);
        // The part after a number sign is cut off first, so that other.kmz#p counts as a .kmz
        // file. Without such a sign find returns npos, and substr keeps the whole text.
        const std::wstring file = text.substr(0, text.find(L'#'));
        // The length test keeps the subtraction from wrapping around, and a bare extension without
        // a name is not taken.
        return file.size() > 4 && file.compare(file.size() - 4, 4, L".kmz") == 0;
    }
    std::vector<std::wstring> seen;
};
} // namespace

TEST(KmlBalloonGeometry, SizesPlacesAndFeet)
{
    const struct
    {
        // The content gets 24 by 6 pixels of margin, is held between 200 by 80 and 1024 by 1024,
        // and then gets a frame of 16 by 33. So 500 by 400 becomes 540 by 439, nothing at all
        // becomes 216 by 113, and 1000 by 1018 just reaches the upper limit.
        int width, height, cx, cy;
    } sizes[] = {{0, 0, 216, 113},
                 {100, 50, 216, 113},
                 {500, 400, 540, 439},
                 {5000, 5000, 1040, 1057},
                 {1000, 1018, 1040, 1057}};
    for (const auto &c : sizes)
    {
        const platform::SIZE size = balloon_window_size(c.width, c.height);
        EXPECT_EQ(size.cx, c.cx) << c.width;
        EXPECT_EQ(size.cy, c.cy) << c.height;
    }

    const platform::RECT work{0, 0, 1920, 1080};
    const struct
    {
        // Above the anchor is tried first, then right, left and below, with a gap of 50 pixels.
        // For the first row the left side is 960 - 200 = 760 and the bottom 700 - 50 = 650. The
        // foot's base is 30 pixels wide, centred two thirds along a horizontal edge or one third
        // down a vertical one: 760 + 266 - 15 = 1011.
        platform::POINT anchor;
        platform::SIZE size;
        platform::RECT placed;
        const char *foot; // empty: hidden
    } places[] = {
        {{960, 700}, {400, 300}, {760, 350, 1160, 650}, "(1011,649)(1041,649)(960,700)"}, // above
        {{960, 200}, {400, 300}, {1010, 50, 1410, 350}, "(1010,135)(1010,165)(960,200)"}, // right, foot left
        {{1900, 200},
         {400, 300},
         {1450, 50, 1850, 350},
         "(1849,135)(1849,165)(1900,200)"},                                               // left, foot right
        {{960, 100}, {400, 300}, {760, 150, 1160, 450}, "(1011,150)(1041,150)(960,100)"}, // below, foot top
        {{1900, 20}, {400, 300}, {1520, 0, 1920, 300}, ""},                               // centred, moved in
        {{10, 1070}, {400, 300}, {0, 720, 400, 1020}, "(251,1019)(281,1019)(10,1070)"},   // moved right
        {{960, 540}, {2000, 1200}, {0, 0, 1920, 1080}, ""},                               // shrunk
    };
    for (const auto &c : places)
    {
        const platform::RECT r = balloon_place(work, c.anchor, c.size);
        EXPECT_EQ(rect_text(r), rect_text(c.placed)) << c.anchor.x << "," << c.anchor.y;
        platform::POINT points[3]{};
        // Worked out from the rectangle just placed, since moving a balloon into the work area can
        // leave the anchor beneath it, and then there is no foot.
        const bool shown = balloon_foot_points(r, c.anchor, points);
        EXPECT_EQ(shown ? points_text(points) : std::string(), c.foot) << c.anchor.x << "," << c.anchor.y;
    }
    // Within the window enlarged by 10 there is no foot; from 10 to 50 pixels away the nearer
    // margin finds an edge.
    platform::POINT points[3]{};
    // The right edge is at 300: a point at 305 is too near for a foot, one at 330 gets it on that
    // edge, whose last column is 299.
    EXPECT_FALSE(balloon_foot_points({100, 100, 300, 200}, {305, 150}, points));
    EXPECT_TRUE(balloon_foot_points({100, 100, 300, 200}, {330, 150}, points));
    EXPECT_EQ(points_text(points), "(299,118)(299,148)(330,150)");
}

// A point of a view whose camera keeps its middle and its vertical angle of view: its offset from
// the middle goes with the view's height.
TEST(KmlBalloonGeometry, AnAnchorFollowsItsView)
{
    const struct
    {
        // In the sixth row the anchor lies 160 below the middle of a view 1080 high. At a height
        // of 540 that is 80 below the new middle (580, 320), so (580, 400). Widening alone changes
        // no offset, which is why the scale comes from the height. The last row has no height to
        // divide by and keeps its offset of 5 unscaled.
        platform::POINT anchor;
        platform::RECT before, after;
        platform::POINT expected;
    } cases[] = {
        {{500, 400}, {100, 100, 900, 700}, {40, 60, 840, 660}, {440, 360}},   // moved: the middle
        {{700, 200}, {100, 100, 900, 700}, {40, 60, 840, 660}, {640, 160}},   // moved
        {{600, 300}, {0, 0, 800, 600}, {0, 0, 400, 300}, {300, 150}},         // halved
        {{400, 500}, {0, 0, 800, 600}, {0, 0, 400, 300}, {200, 250}},         // halved
        {{400, 300}, {0, 0, 800, 600}, {0, 0, 1600, 600}, {800, 300}},        // wider only
        {{960, 700}, {0, 0, 1920, 1080}, {100, 50, 1060, 590}, {580, 400}},   // halved and moved
        {{5, 5}, {0, 0, 0, 0}, {10, 10, 110, 110}, {65, 65}},                 // no size before
    };
    for (const auto &c : cases)
    {
        const platform::POINT p = balloon_anchor_in_view(c.anchor, c.before, c.after);
        EXPECT_EQ(p.x, c.expected.x) << c.anchor.x << "," << c.anchor.y;
        EXPECT_EQ(p.y, c.expected.y) << c.anchor.x << "," << c.anchor.y;
    }
}

TEST(KmlBalloonGeometry, HitTestZones)
{
    const platform::RECT w{100, 100, 500, 400};
    const struct
    {
        // The window is 400 by 300 at (100, 100). A point on the side margin still counts as a
        // corner 10 below the top or 14 above the bottom, which makes the corners easier to grab.
        // Columns 478 to 489 and rows 108 to 119 are the close button: it belongs to the client
        // area although the caption lies on both sides of it, so that a press there does not start
        // a move.
        platform::POINT point;
        int zone;
    } cases[] = {
        {{110, 103}, platform::HTTOPLEFT},    {{120, 103}, platform::HTTOP},
        {{490, 103}, platform::HTTOPRIGHT},   {{300, 395}, platform::HTBOTTOM},
        {{105, 395}, platform::HTBOTTOMLEFT}, {{497, 390}, platform::HTBOTTOMRIGHT},
        {{103, 300}, platform::HTLEFT},       {{103, 110}, platform::HTTOPLEFT},
        {{103, 386}, platform::HTBOTTOMLEFT}, {{496, 300}, platform::HTRIGHT},
        {{300, 120}, platform::HTCAPTION},    {{300, 125}, platform::HTCLIENT},
        {{478, 108}, platform::HTCLIENT},     {{489, 119}, platform::HTCLIENT},
        {{477, 110}, platform::HTCAPTION},    {{490, 110}, platform::HTCAPTION},
    };
    for (const auto &c : cases)
        EXPECT_EQ(balloon_hit_test(w, c.point), c.zone) << c.point.x << "," << c.point.y;
}

// Adds the scripted balloon and the recorded program starter. Without a view passed to
// show_balloon, the tests drive timers, keys and mouse by calling the balloon's own methods.
class KmlBalloonWindow : public KmlBalloon
{
protected:
    void SetUp() override
    {
        KmlBalloon::SetUp();
        previous_factory = Kml::set_balloon_factory(make_test_balloon);
        previous_spawn = platform::set_spawn_function(record_balloon_spawn);
        g_balloon_spawned.clear();
        kml = load(kBalloonDocument);
    }
    void TearDown() override
    {
        kml = intrusive_ptr<Kml>();
        platform::set_spawn_function(previous_spawn);
        Kml::set_balloon_factory(previous_factory);
        KmlBalloon::TearDown();
    }
    // The reference holds until the document ends, also across further calls, because a document
    // uses one balloon object again and again.
    test_balloon &open(const wchar_t *name, point2i anchor = {960, 700}, KMLFileHandler *handler = nullptr)
    {
        EXPECT_TRUE(kml->show_balloon(nullptr, anchor, true, find(kml->feature().get(), name), handler));
        EXPECT_NE(g_last_balloon, nullptr);
        return *g_last_balloon;
    }

    intrusive_ptr<Kml> kml;
    Kml::balloon_factory previous_factory = nullptr;
    platform::spawn_function previous_spawn = nullptr;
};

TEST_F(KmlBalloonWindow, LaysOutWhenLoadedOrAfterTenInteractiveChecks)
{
    test_balloon &balloon = open(L"Described");
    ASSERT_TRUE(balloon.has_window());
    ASSERT_NE(balloon.scripted, nullptr);
    // The page is requested once, at opening. What follows depends on the answers the test gives,
    // as the scripted browser loads nothing.
    ASSERT_EQ(balloon.scripted->navigations.size(), 1u);
    const std::string page = os_path(balloon.page());
    EXPECT_EQ(balloon.scripted->navigations[0], L"file://" + std::wstring(page.begin(), page.end()));
    // Timer 1 asks the page for its size until the layout is done; timer 2 looks whether another
    // window has become active.
    EXPECT_TRUE(balloon.timer_running(1));
    EXPECT_TRUE(balloon.timer_running(2));
    EXPECT_FALSE(balloon.visible());

    // Nine interactive checks wait; the tenth lays out.
    for (int i = 0; i < 9; ++i)
    {
        balloon.on_timer(1);
        // The answer holds the page's scroll width and height, the width of its block child and
        // the ready state.
        ASSERT_TRUE(balloon.scripted->answer(L"300,200,250,interactive"));
        EXPECT_FALSE(balloon.laid_out()) << i;
    }
    balloon.on_timer(1);
    // A different state in between must reset the count, or ten interactive answers spread over a
    // slow load would lay out an unfinished page.
    balloon.scripted->answer(L"300,200,250,loading");
    EXPECT_EQ(balloon.waiting_seconds(), 0) << "another state starts the count again";
    for (int i = 0; i < 10; ++i)
    {
        balloon.on_timer(1);
        balloon.scripted->answer(L"300,200,250,interactive");
    }
    EXPECT_TRUE(balloon.laid_out());
    EXPECT_FALSE(balloon.timer_running(1));
    EXPECT_TRUE(balloon.visible());
    // 250 + 24 + 16 by 200 + 6 + 33, centred 50 pixels above the anchor.
    EXPECT_EQ(rect_text(balloon.window_rect()), rect_text({815, 411, 1105, 650}));
    EXPECT_TRUE(balloon.foot_visible());
    balloon.on_timer(1);
    EXPECT_TRUE(balloon.scripted->pending.empty()) << "the timer is stopped";

    // A second balloon: laid out when the page reports it has loaded; a page without a block
    // child is measured again at 200 x 80 by its scroll size.
    test_balloon &second = open(L"Rows", {960, 100});
    EXPECT_EQ(&second, &balloon) << "one object per document";
    EXPECT_FALSE(second.laid_out());
    // The end of loading starts the measurement at once, without waiting for timer 1.
    second.on_load_finished();
    // Two separate steps: laid_out says that measuring has begun and the timer is no longer
    // needed, placed that the window has its rectangle.
    EXPECT_TRUE(second.laid_out()) << "set before the measuring script answers";
    ASSERT_TRUE(second.scripted->answer(L"180,60,0,complete"));
    EXPECT_FALSE(second.placed());
    ASSERT_TRUE(second.scripted->answer(L"180,60,0,complete"));
    EXPECT_TRUE(second.placed());
    // The width is 180 + 24 + 16 = 220. The height of 60 + 6 lies below the minimum of 80, so it
    // is 80 + 33 = 113. There is no room above an anchor at 100, so the balloon goes to its right.
    EXPECT_EQ(rect_text(second.window_rect()), rect_text({1010, 44, 1230, 157}))
        << "204 + 16 wide, right of the anchor";
    EXPECT_EQ(points_text(second.foot_points()), "(1010,66)(1010,96)(960,100)");

    // A page that cannot be measured stays invisible.
    open(L"Rows");
    g_last_balloon->on_load_finished();
    g_last_balloon->scripted->answer(L"0,0,0,complete");
    EXPECT_FALSE(g_last_balloon->visible());
}

TEST_F(KmlBalloonWindow, EscapeCloseButtonAndAnotherActiveWindowHide)
{
    // Opens the balloon and brings it to the visible state, since the ways of closing tested here
    // start from there.
    const auto laid_out = [this]
    {
        test_balloon &b = open(L"Described");
        b.on_load_finished();
        b.scripted->answer(L"300,200,250,complete");
        EXPECT_TRUE(b.visible());
        return &b;
    };
    test_balloon *b = laid_out();
    const std::string page = os_path(b->page());
    // The second argument says whether another window is active.
    b->on_timer(2, false);
    EXPECT_TRUE(b->has_window()) << "the balloon itself or nothing active";
    b->on_key_down(platform::VK_RETURN);
    EXPECT_TRUE(b->has_window());
    b->on_key_down(platform::VK_ESCAPE);
    EXPECT_FALSE(b->has_window());
    EXPECT_FALSE(std::filesystem::exists(page)) << "the page goes with the window";
    // The pointer is still good after the window has gone, so the next opening uses the same
    // object.
    EXPECT_EQ(kml->balloon(), b) << "the object stays";

    // Opening the balloon may itself change the active window, so the check must not close one
    // that is still being measured.
    open(L"Described").on_timer(2, true);
    EXPECT_TRUE(kml->balloon()->has_window()) << "not before it is shown";
    b = laid_out();
    b->on_timer(2, true);
    EXPECT_FALSE(b->has_window());

    b = laid_out();
    const int width = b->window_rect().right - b->window_rect().left;
    // In the window's own coordinates: the button's middle lies 16 from the right and 14 from the
    // top, and 30 from the right is already outside.
    b->on_mouse_move({width - 16, 14});
    EXPECT_TRUE(b->close_hot());
    b->on_mouse_move({width - 30, 14});
    EXPECT_FALSE(b->close_hot());
    b->on_left_down({width - 16, 14});
    EXPECT_TRUE(b->close_pressed());
    // The press is undone by releasing elsewhere, as with ordinary buttons; it takes both halves
    // of the click on the button to close.
    b->on_left_up({width - 30, 14});
    EXPECT_TRUE(b->has_window()) << "released outside the button";
    b->on_left_down({width - 16, 14});
    b->on_left_up({width - 16, 14});
    EXPECT_FALSE(b->has_window());
}

namespace
{
// The address the balloon gives the browser for its page.
std::wstring file_url_of(const pathname &page)
{
    // Built by the dialog's own function, so that the comparison inside on_navigate sees the
    // identical text.
    return CBalloonDialog::page_url(page);
}
} // namespace

// A browser that starts slowly: the ready timer measures its empty document, which reports itself
// complete, before the browser asks about the page. The page is still let through, once, and its
// own measure places the balloon again.
TEST_F(KmlBalloonWindow, ThePageAskedForAfterTheEmptyDocumentWasMeasuredStillLoads)
{
    test_balloon &b = open(L"Described", {960, 700});
    b.on_timer(1);
    // No block child, so the balloon asks a second time; the second answer places it 184 + 24 + 16
    // = 224 wide.
    ASSERT_TRUE(b.scripted->answer(L"1024,16,0,complete"));
    ASSERT_TRUE(b.scripted->answer(L"184,16,0,complete")) << "measured again at 200 x 80";
    EXPECT_TRUE(b.laid_out()) << "the empty document laid it out";
    EXPECT_TRUE(b.placed());
    const std::wstring page = file_url_of(b.page());
    // The arguments are the requested address, the address now shown and whether a click caused
    // it. The page is asked for after the layout, when navigation by itself is otherwise refused,
    // so it needs this single exception.
    EXPECT_TRUE(b.on_navigate(page.c_str(), L"", false)) << "the page, asked for late";
    EXPECT_FALSE(b.on_navigate(page.c_str(), page.c_str(), false)) << "but not again: a refresh";
    // Although the balloon is laid out already, the real page has to be measured again, or it
    // would stay at the 224 of the empty document.
    b.on_load_finished();
    ASSERT_TRUE(b.scripted->answer(L"300,200,250,complete"));
    const platform::RECT r = b.window_rect();
    EXPECT_EQ(r.right - r.left, 290) << "the page's width, 250 + 24 + 16";
}

TEST_F(KmlBalloonWindow, LinksGoToTheHandlerOrTheOpenerByItsRules)
{
    recording_handler handler;
    test_balloon &b = open(L"Described", {960, 700}, &handler);
    EXPECT_TRUE(b.on_navigate(file_url_of(b.page()).c_str(), L"", false))
        << "the page's own load before layout";
    EXPECT_FALSE(b.on_navigate(L"https://x.test/", L"", false)) << "nothing else before layout either";
    // Before the layout nothing is offered to the handler, since no one can have clicked yet.
    EXPECT_TRUE(handler.seen.empty());
    b.on_load_finished();
    b.scripted->answer(L"300,200,250,complete");

    EXPECT_TRUE(b.on_navigate(L"about:blank", L"about:blank", false));
    // False keeps the browser from loading the address into the balloon itself; that the handler
    // accepted it shows in the opener not being called.
    EXPECT_FALSE(b.on_navigate(L"other.kmz#p", L"file:///page", true));
    EXPECT_TRUE(g_balloon_spawned.empty()) << "the handler took it";
    // A refresh or a redirect of the page (no click) and mailto without a click go nowhere.
    EXPECT_FALSE(b.on_navigate(L"https://x.test/", L"file:///page", false));
    EXPECT_FALSE(b.on_navigate(L"mailto:a@x.test", L"file:///page", false));
    EXPECT_TRUE(g_balloon_spawned.empty());
    // The same address as before, now with a click. The handler declines it, as it is no .kmz
    // file, and it goes on to the opener.
    EXPECT_FALSE(b.on_navigate(L"https://x.test/", L"file:///page", true));
    ASSERT_EQ(g_balloon_spawned.size(), 1u);
    EXPECT_EQ(g_balloon_spawned[0].program, "xdg-open");
    EXPECT_EQ(g_balloon_spawned[0].arguments, std::vector<std::string>{"https://x.test/"});
    EXPECT_TRUE(g_balloon_boxes.empty());

    const std::string script = at("run.sh");
    kml_test::write_file(script, "#!/bin/sh\necho hi\n");
    // Made executable on purpose: opening such a file could run it, so the balloon has to turn the
    // link down.
    chmod(script.c_str(), 0755);
    const std::wstring script_url = L"file://" + std::wstring(script.begin(), script.end());
    for (const std::wstring &refused :
         {script_url, std::wstring(L"javascript:alert(1)"), std::wstring(L"data:text/html,x")})
    {
        // Emptied in each round, so that the count of one belongs to this address.
        g_balloon_boxes.clear();
        EXPECT_FALSE(b.on_navigate(refused.c_str(), L"file:///page", true));
        ASSERT_EQ(g_balloon_boxes.size(), 1u);
        EXPECT_EQ(g_balloon_boxes[0].rfind(refused + L"\n", 0), 0u) << "the address, then the reason";
        EXPECT_GT(g_balloon_boxes[0].size(), refused.size() + 1);
    }
    EXPECT_EQ(g_balloon_spawned.size(), 1u) << "nothing refused reaches the opener";
    // The five are the .kmz link, the clicked web address and the three refused ones; the requests
    // without a click are not among them.
    EXPECT_EQ(handler.seen.size(), 5u) << "the handler sees every clicked address first, nothing else";

    // The address is an acceptable one this time, so the message must come from the failed start.
    // TearDown puts the former function back.
    platform::set_spawn_function(fail_balloon_spawn);
    g_balloon_boxes.clear();
    EXPECT_FALSE(b.on_navigate(L"https://y.test/", L"file:///page", true));
    ASSERT_EQ(g_balloon_boxes.size(), 1u);
    EXPECT_EQ(g_balloon_boxes[0].rfind(L"https://y.test/\n", 0), 0u);
    EXPECT_TRUE(b.has_window()) << "the balloon stays";
}

namespace
{
// The balloon and its foot as a screen would show them: each window's picture inside its region,
// over a grey desktop.
bool write_shaped_png(platform::ui::window_table &table, const std::vector<platform::HWND> &windows,
                      const platform::RECT &area, const std::string &name)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    ORVA::shell_tests::picture_target picture;
    if (!picture.make(width, height))
        return false;
    platform::ui::CDC &target = picture.dc;
    target.FillSolidRect(0, 0, width, height, 0x909090);
    for (const platform::HWND w : windows)
    {
        // Windows that are gone or hidden are left out, as on a screen.
        if (!table.is_window(w) || !table.is_visible(w))
            continue;
        // Has the window draw what is still outstanding before its picture is copied.
        table.update_window(w);
        const platform::RECT r = table.window_rect(w);
        std::vector<platform::RECT> shape;
        platform::ui::CRgn clip;
        // CombineRgn needs an existing region to write to, so the union starts from an empty one.
        clip.CreateRectRgn(0, 0, 0, 0);
        // A window without a region is shown as its whole rectangle, in coordinates of its own.
        if (!table.window_region(w, shape))
            shape.push_back({0, 0, r.right - r.left, r.bottom - r.top});
        for (const platform::RECT &part : shape)
        {
            platform::ui::CRgn piece;
            piece.CreateRectRgn(part.left, part.top, part.right, part.bottom);
            clip.CombineRgn(&clip, &piece, platform::ui::RGN_OR);
        }
        // The parts count from the window's corner, the picture from the corner of the area, so
        // the clip moves by the difference.
        clip.OffsetRgn(r.left - area.left, r.top - area.top);
        target.SelectClipRgn(&clip);
        platform::ui::CDC source;
        source.CreateWindowDC(w);
        target.BitBlt(r.left - area.left, r.top - area.top, r.right - r.left, r.bottom - r.top, &source, 0, 0,
                      platform::ui::SRCCOPY);
        // Otherwise the next window would start with this one's shape still set.
        target.SelectClipRgn(nullptr);
    }
    // Drawing may be batched, so it is finished before the pixels are read.
    platform::ui::GdiFlush();
    return ORVA::shell_tests::write_pixels_png(picture.pixels(), width, height, name);
}

platform::LPARAM client_point(int x, int y)
{
    // Packs y into the upper and x into the lower 16 bits, as mouse messages carry them. The masks
    // keep a negative coordinate from spilling into the other half. WM_NCHITTEST gets screen
    // coordinates through the same packing.
    return static_cast<platform::LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                         static_cast<uint32_t>(x & 0xFFFF));
}

// The virtual clock forward in steps of the fade's timer, each step's messages handled.
void run_for(platform::ui::window_table &table, uint32_t ms)
{
    for (uint32_t done = 0; done < ms; done += 20)
    {
        table.advance(20);
        platform::ui::MSG message{};
        // Emptied after each step: a timer's handler may set or stop timers, and the next step has
        // to start from that state.
        while (table.peek(message))
            table.dispatch(message);
    }
}
} // namespace

// With a window table the balloon is the dialog of template 2003 with its browser control, owned
// by the view, and a foot window: timers of the window, the rounded shape and the triangle as
// window regions, the fade, the close button holding the mouse, moving and sizing from the frame
// (the browser placed again each time), and hiding on Escape or when another window of the
// program is activated.
TEST_F(KmlBalloonWindow, OnTheCoreTheBalloonIsADialogWithItsFoot)
{
    platform::ui::window_table table;
    platform::ui::window_params view_params;
    view_params.class_name = platform::ui::STATIC_CLASS;
    view_params.style = platform::WS_POPUP | platform::WS_VISIBLE;
    // As large as the fixed work area, so the anchor lies 160 below the view's middle, which the
    // resizing further down relies on.
    view_params.rect = {0, 0, 1920, 1080};
    const platform::HWND view_window = table.create_window(view_params);
    ORVA::CWnd view;
    view.Attach(view_window);

    // ASSERT, because the balloon is dereferenced right after it.
    ASSERT_TRUE(
        kml->show_balloon(&view, {960, 700}, true, find(kml->feature().get(), L"Described"), nullptr));
    test_balloon &b = *g_last_balloon;
    const platform::HWND w = b.hwnd();
    ASSERT_NE(w, nullptr) << "the dialog of template 2003";
    EXPECT_EQ(table.class_name(w), platform::ui::DIALOG_CLASS);
    EXPECT_EQ(table.owner(w), view_window);
    const platform::HWND control = table.child_by_id(w, 3088);
    ASSERT_NE(control, nullptr) << "the browser control";
    const platform::HWND foot = b.foot().hwnd();
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(table.owner(foot), view_window);
    EXPECT_FALSE(table.is_visible(foot));
    EXPECT_TRUE(table.has_timer(w, 1));
    EXPECT_TRUE(table.has_timer(w, 2));
    EXPECT_FALSE(table.is_visible(w)) << "invisible until measured";

    // Timer 1 fired through the table runs the measuring script.
    table.advance(1000);
    platform::ui::MSG message{};
    while (table.peek(message))
        table.dispatch(message);
    // One second of the clock gives exactly one measurement; a second one queued here would shift
    // the answers below.
    ASSERT_EQ(b.scripted->pending.size(), 1u);
    EXPECT_EQ(b.scripted->scripts.back(), CBalloonDialog::measure_script());
    b.scripted->answer(L"300,200,250,complete");
    EXPECT_FALSE(table.has_timer(w, 1)) << "stopped once laid out";
    EXPECT_TRUE(table.is_visible(w));
    EXPECT_EQ(table.active_window(), w) << "shown active";
    // The same rectangle as without a window table: the placing does not depend on how the window
    // is realised.
    EXPECT_EQ(rect_text(table.window_rect(w)), rect_text({815, 411, 1105, 650}));
    // Relative to the dialog: 290 - 16 = 274 wide from 8, and 239 - 33 = 206 high from 25.
    EXPECT_EQ(rect_text(table.window_rect(control)), rect_text({8, 25, 282, 231}))
        << "(8, 25), 16 and 33 less";

    // Faded in over 200 ms.
    EXPECT_EQ(table.window_alpha(w), 0);
    run_for(table, 100);
    // Half way through the fade, about 128 is expected; the range leaves room for the rounding of
    // the steps.
    EXPECT_GT(table.window_alpha(w), 100);
    EXPECT_LT(table.window_alpha(w), 160);
    // A step more than the remaining 100 ms, so that the timer's last message is surely handled
    // and the timer gone.
    run_for(table, 120);
    EXPECT_EQ(table.window_alpha(w), 255);
    EXPECT_FALSE(table.has_timer(w, 3));

    // The rounded rectangle: the corner pixel is outside, a pixel 10 in along the edge inside.
    std::vector<platform::RECT> shape;
    ASSERT_TRUE(table.window_region(w, shape));
    EXPECT_NE(table.window_from_point({815, 411}), w);
    EXPECT_EQ(table.window_from_point({825, 411}), w);
    EXPECT_NE(table.window_from_point({1104, 649}), w);
    EXPECT_EQ(table.window_from_point({830, 430}), w);
    // The foot: the triangle's bounding rectangle, the triangle as its region, shown.
    EXPECT_EQ(points_text(b.foot_points()), "(993,649)(1023,649)(960,700)");
    EXPECT_TRUE(table.is_visible(foot));
    // Reaches from the tip at 960 to the base's end at 1023 and from row 649 to 700; right and
    // bottom are one further, as they are exclusive.
    EXPECT_EQ(rect_text(table.window_rect(foot)), rect_text({960, 649, 1024, 701}));
    // At row 670 the triangle covers roughly columns 980 to 997, so 988 lies in it and 1020 does
    // not, though both are within the foot's rectangle.
    EXPECT_EQ(table.window_from_point({988, 670}), foot) << "inside the triangle";
    EXPECT_NE(table.window_from_point({1020, 670}), foot) << "beside it";
    // A click on the foot neither activates it nor reaches it; otherwise the balloon would see
    // another window become active and hide.
    EXPECT_EQ(table.send(foot, platform::WM_MOUSEACTIVATE, 0, 0), platform::MA_NOACTIVATEANDEAT);

    // The close button: hot, with the mouse held, and let go when left.
    table.send(w, platform::WM_MOUSEMOVE, 0, client_point(290 - 16, 14));
    EXPECT_TRUE(b.close_hot());
    // Holding the mouse is what lets the balloon notice the pointer leaving the button, even for
    // another window.
    EXPECT_EQ(table.get_capture(), w);
    ASSERT_TRUE(write_shaped_png(table, {w, foot}, {780, 380, 1140, 720},
                                 "KmlBalloonWindow.OnTheCoreTheBalloonIsADialogWithItsFoot"));
    table.send(w, platform::WM_MOUSEMOVE, 0, client_point(200, 14));
    EXPECT_FALSE(b.close_hot());
    EXPECT_EQ(table.get_capture(), nullptr);
    // Nine pixels below the top edge is the caption, one pixel in from the corner the sizing zone.
    EXPECT_EQ(table.send(w, platform::WM_NCHITTEST, 0, client_point(900, 420)), platform::HTCAPTION);
    EXPECT_EQ(table.send(w, platform::WM_NCHITTEST, 0, client_point(816, 412)), platform::HTTOPLEFT);

    // Moved from the caption strip: the foot follows.
    table.send(w, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, client_point(100, 12));
    EXPECT_EQ(b.tracking_zone(), platform::HTCAPTION);
    EXPECT_EQ(table.get_capture(), w);
    // The pointer goes by (30, -10), and the window with it.
    table.send(w, platform::WM_MOUSEMOVE, platform::MK_LBUTTON, client_point(130, 2));
    // The window has moved under the pointer, so the same place on the screen is (100, 12) in the
    // window again.
    table.send(w, platform::WM_LBUTTONUP, 0, client_point(100, 12));
    EXPECT_EQ(b.tracking_zone(), 0);
    EXPECT_EQ(table.get_capture(), nullptr);
    EXPECT_EQ(rect_text(table.window_rect(w)), rect_text({845, 401, 1135, 640}));
    EXPECT_EQ(points_text(b.foot_points()), "(1023,639)(1053,639)(960,700)");
    // Sized from the bottom-right corner: shape and browser follow the new size.
    table.send(w, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, client_point(287, 236));
    EXPECT_EQ(b.tracking_zone(), platform::HTBOTTOMRIGHT);
    // By 50 and 20, which makes the window 340 by 259. Its upper left corner stays, so the release
    // below has the same client coordinates as the move.
    table.send(w, platform::WM_MOUSEMOVE, platform::MK_LBUTTON, client_point(337, 256));
    table.send(w, platform::WM_LBUTTONUP, 0, client_point(337, 256));
    EXPECT_EQ(rect_text(table.window_rect(w)), rect_text({845, 401, 1185, 660}));
    EXPECT_EQ(rect_text(table.window_rect(control)), rect_text({8, 25, 332, 251}));
    EXPECT_NE(table.window_from_point({1184, 659}), w);
    EXPECT_EQ(table.window_from_point({1182, 645}), w);
    // Moved from outside (a window manager would): the foot follows.
    table.set_window_pos(w, nullptr, 700, 300, 340, 259, platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    // The base starts 211 from the left, 340 * 2 / 3 - 15, while the tip stays at the anchor.
    EXPECT_EQ(points_text(b.foot_points()), "(911,558)(941,558)(960,700)");
    EXPECT_EQ(rect_text(table.window_rect(foot)), rect_text({911, 558, 961, 701}));
    // The view half as large and moved (its frame resized): at the next check of timer 2 the
    // anchor is where the view shows its point now, 160 below the middle at half the scale, and
    // the balloon and its foot went as far.
    table.set_window_pos(view_window, nullptr, 100, 50, 960, 540, platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    // Long enough for timer 2 to come round and compare the view's rectangle with the one it knew.
    run_for(table, 300);
    EXPECT_EQ(b.anchor().x, 580);
    EXPECT_EQ(b.anchor().y, 400);
    // The anchor went from (960, 700) to (580, 400), so the balloon moves by (-380, -300) from
    // (700, 300). Its size stays, although the view is half as large.
    EXPECT_EQ(rect_text(table.window_rect(w)), rect_text({320, 0, 660, 259}));
    EXPECT_EQ(points_text(b.foot_points()), "(531,258)(561,258)(580,400)");

    // Escape destroys the window and its foot; the object stays.
    table.send(w, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
    EXPECT_FALSE(table.is_window(w));
    EXPECT_FALSE(table.is_window(foot));
    EXPECT_EQ(kml->balloon(), &b);

    // Another window of the program activated hides the next balloon at once; the view's own
    // balloon comes back with the next request.
    ASSERT_TRUE(
        kml->show_balloon(&view, {960, 700}, true, find(kml->feature().get(), L"Described"), nullptr));
    // The old reference still serves: the document uses the same balloon object, which has a new
    // window now.
    b.on_load_finished();
    b.scripted->answer(L"300,200,250,complete");
    // Kept apart, as the handle has to be checked after the window's end.
    const platform::HWND second = b.hwnd();
    ASSERT_TRUE(table.is_visible(second));
    // No clock runs here, so the hiding has to come from the activation message itself and not
    // from timer 2.
    table.set_active_window(view_window);
    EXPECT_FALSE(table.is_window(second)) << "deactivated in favour of the view";
    // Lets go of the handle before the wrapper ends, because the window was created by the table
    // and not by the wrapper.
    view.Detach();
}

// The balloon content of KML features, headless: the HTML text helpers, the text a feature shows
// (template with entities, description, name, extended data and attached files), the page written
// around it into the document's private folder, and the folder's lifetime.
#include "kml_html.h"
#include "kml_test_support.h"

#include <orva/frame.h>
#include <orva/ui/kml/kml_balloon.h>

#include <platform/os_path.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ORVA;
using namespace ORVA::KML;
using kml_test::wide;

namespace
{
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

std::vector<std::wstring> g_balloon_boxes;
int record_balloon_box(const wchar_t *text, unsigned)
{
    g_balloon_boxes.emplace_back(text != nullptr ? text : L"");
    return 1;
}

TEST(KmlHtml, EscapeLinkAndMarkupTests)
{
    EXPECT_EQ(narrow(escape_text(L"a\r\nb \"x\" & <y>")), "a<br>b &quot;x&quot; &amp; &lt;y&gt;");
    const struct
    {
        const wchar_t *text;
        const char *linked;
    } links[] = {
        {L"see http://a.test/x?y=1&z end", "see <a href=\"http://a.test/x?y=1&amp;z\">http://a.test/x?y=1&amp;z</a> end"},
        {L"(https://b.test/p)", "(<a href=\"https://b.test/p\">https://b.test/p</a>)"},
        {L"file://c/d.txt;next", "<a href=\"file://c/d.txt\">file://c/d.txt</a>;next"},
        {L"x https://e.test\tq", "x <a href=\"https://e.test\">https://e.test</a>\tq"},
        {L"<ftp://f.test> http:/g", "&lt;ftp://f.test&gt; http:/g"},
        {L"http://h.test*[i]{j}", "<a href=\"http://h.test\">http://h.test</a>*[i]{j}"},
        {L"http://k.test\"onmouseover=", "<a href=\"http://k.test&quot;onmouseover=\">http://k.test&quot;onmouseover=</a>"},
    };
    for (const auto &c : links)
        EXPECT_EQ(narrow(link_text(c.text)), c.linked) << narrow(c.text);
    const struct
    {
        const wchar_t *text;
        bool markup;
    } markups[] = {{L"a<b>c", true},    {L"</p>", true},           {L"<!-- x -->", true},
                   {L"a < b", false},   {L"<3", false},            {L"<a href=\"x>\"", false},
                   {L"<a href='>'>", true}, {L"plain", false},     {L"", false}};
    for (const auto &c : markups)
        EXPECT_EQ(contains_markup(c.text), c.markup) << narrow(c.text);
}

class KmlBalloon : public kml_test::fixture
{
protected:
    void SetUp() override
    {
        fixture::SetUp();
        // Balloon folders go under the test's own temporary folder.
        const char *old = std::getenv("TMPDIR");
        saved_tmpdir = old != nullptr ? old : "";
        had_tmpdir = old != nullptr;
        temp = at("tmp");
        std::filesystem::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);
        previous_box = set_message_box_handler(record_balloon_box);
        g_balloon_boxes.clear();
    }
    void TearDown() override
    {
        set_message_box_handler(previous_box);
        if (had_tmpdir)
            setenv("TMPDIR", saved_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fixture::TearDown();
    }
    intrusive_ptr<Kml> load(const std::string &body)
    {
        kml_test::write_file(at("doc.kml"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">" +
                                 body + "</kml>");
        intrusive_ptr<Kml> kml(new Kml);
        EXPECT_TRUE(kml->load(wide(at("doc.kml")), nullptr)) << narrow(kml->get_error_message());
        return kml;
    }
    // The feature of that name anywhere below the container.
    static Feature *find(Feature *feature, const wchar_t *name)
    {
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
        const pathname before = kml.balloon() != nullptr ? kml.balloon()->page() : pathname();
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
        if (head == std::string::npos)
            return page;
        const std::string tail = "\n</html>\n";
        return page.substr(head + 8, page.size() - head - 8 - tail.size());
    }

    std::string temp;
    std::string saved_tmpdir;
    bool had_tmpdir = false;
    message_box_handler previous_box = nullptr;
};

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

const char *const kEmbededBlock =
    "\n<div style=\"height: 100px; overflow: auto; padding: 3px; background: #fffffc; border-left: 1px solid "
    "#808080; border-top: 1px solid #808080; border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; "
    "word-break: keep-all; white-space: nowrap; \">\n";

TEST_F(KmlBalloon, TemplatesReplaceTheirEntities)
{
    intrusive_ptr<Kml> kml = load(kBalloonDocument);
    Feature *feature = find(kml->feature().get(), L"A&B");
    ASSERT_NE(feature, nullptr);
    const struct
    {
        const wchar_t *text;
        const char *shown;
    } cases[] = {
        {L"$[name]", "<div>A&amp;B</div>"},
        {L"<p>$[ name ] / $[d] / $[d/displayName] / $[d:displayName]</p>", "<p>A&amp;B / 4 &lt; 5 / Dee / Dee</p>"},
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
        const wchar_t *name;
        std::string shown;
    } cases[] = {
        {L"Described", "<h4>Described</h4>\n<p>see <a href=\"http://x.test/a\">http://x.test/a</a> &amp; more</p>"},
        {L"Marked", "<h4>Marked</h4>\n<b>bold</b> http://x.test"},
        {L"Rows", "<h4>Rows</h4>\n<table>\n<tr><td>k</td><td>v</td></tr>\n</table>"},
        {L"Attached", std::string("<h4>Attached</h4>\n") + kEmbededBlock +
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
    EXPECT_FALSE(find(root, L"Empty")->is_sensitive());
    EXPECT_TRUE(find(root, L"Described")->is_sensitive());
    EXPECT_TRUE(find(root, L"Rows")->is_sensitive());
    EXPECT_TRUE(find(root, L"Attached")->is_sensitive());
    Feature *empty = find(root, L"Empty");
    empty->balloon_style = new BalloonStyle;
    EXPECT_FALSE(empty->is_sensitive()) << "a style without text";
    empty->balloon_style->text = L"x";
    EXPECT_TRUE(empty->is_sensitive());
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
    EXPECT_EQ(text.rfind("<h4>A&B</h4>\n<table>\n", 0), 0u) << "the name as it is: " << text;

    // A feature of another document is never found: the search reports no balloon.
    intrusive_ptr<Kml> other = load(kBalloonDocument);
    EXPECT_FALSE(kml->show_balloon(nullptr, point2i{0, 0}, true, find(other->feature().get(), L"Rows"), nullptr));
    EXPECT_FALSE(kml->show_balloon(nullptr, point2i{0, 0}, true, nullptr, nullptr));
}

TEST_F(KmlBalloon, PagesLiveInAPrivateFolderOfTheDocument)
{
    intrusive_ptr<Kml> kml = load(kBalloonDocument);
    Feature *feature = find(kml->feature().get(), L"Described");
    feature->balloon_style = new BalloonStyle;
    feature->balloon_style->text = L"<b>$[name]</b>";
    feature->balloon_style->bg_color = kml_color{0x12, 0x34, 0x56, 0xff};
    feature->balloon_style->text_color = kml_color{0xab, 0xcd, 0xef, 0x80};
    const std::string page = page_of(*kml, feature);
    const std::string head = "\xEF\xBB\xBF<html>\n<head>\n<style>\nbody {\n  border: none;\n  overflow: auto;\n"
                             "  font-family: Arial,Verdana,Helvetica,sans-serif;\n  color: #abcdef;\n"
                             "  background-color: #123456;\n}\ntable {\n  border: 1px solid;\n"
                             "  border-left-color: gray;\n  border-top-color: gray;\n  border-right-color: black;\n"
                             "  border-bottom-color: black;\n}\nth, td {\n  border: 1px solid;\n"
                             "  border-left-color: black;\n  border-top-color: black;\n  border-right-color: gray;\n"
                             "  border-bottom-color: gray;\n}\n</style>\n</head>\n";
    EXPECT_EQ(page, head + "<b>Described</b>\n</html>\n");
    ASSERT_NE(kml->balloon(), nullptr);
    EXPECT_EQ(kml->balloon()->background(), 0x563412u) << "0x00BBGGRR";
    EXPECT_EQ(kml->balloon()->anchor().x, 10);
    EXPECT_TRUE(kml->balloon()->show_foot());

    const std::string folder = os_path(kml->temp_folder());
    const std::string first = os_path(kml->balloon()->page());
    EXPECT_EQ(first.rfind(folder, 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".tmp");
    EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("Kml", 0), 0u) << folder;
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), std::filesystem::path(temp));
    struct stat info{};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A second balloon of the same document replaces the first page; the folder stays.
    page_of(*kml, find(kml->feature().get(), L"Rows"));
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(os_path(kml->balloon()->page())));
    EXPECT_EQ(os_path(kml->temp_folder()), folder);

    // Hiding keeps the object; the document's end removes the folder with everything in it.
    kml_test::write_file(folder + "/left.tmp", "x");
    kml->hide_balloon();
    EXPECT_NE(kml->balloon(), nullptr);
    kml = intrusive_ptr<Kml>();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(g_balloon_boxes.empty());
}

TEST_F(KmlBalloon, APageThatCannotBeMadeShowsTheMessage)
{
    intrusive_ptr<Kml> kml = load(kBalloonDocument);
    // A temporary "folder" that is a file: neither folder nor page can be made.
    kml_test::write_file(at("not-a-folder"), "x");
    setenv("TMPDIR", at("not-a-folder").c_str(), 1);
    EXPECT_TRUE(kml->show_balloon(nullptr, point2i{0, 0}, true, find(kml->feature().get(), L"Described"), nullptr))
        << "the search succeeds, the balloon does not open";
    ASSERT_EQ(g_balloon_boxes.size(), 1u);
    EXPECT_FALSE(g_balloon_boxes[0].empty());
    EXPECT_EQ(kml->balloon(), nullptr);
}
} // namespace

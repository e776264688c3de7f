// Loading KML files and KMZ archives from files and addresses, the encoding retries, and saving,
// with small files written by the tests.
#include "kml_test_support.h"

#include "locked_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ORVA;
using namespace ORVA::KML;
using kml_test::wide;

namespace
{
// The expected text is built from the same string table that the loader's message is compared
// with, so the tests name message numbers and stay valid when the wording or the language of the
// strings changes.
std::wstring message(uint32_t id, const std::string &path)
{
    return view_resource_mgr().formatString(id, wide(path).c_str()).GetString();
}

std::wstring error_of(const Kml &kml)
{
    return kml.get_error_message().GetString();
}

std::wstring root_id(const Kml &kml)
{
    return kml.feature() ? std::wstring(kml.feature()->id.GetString()) : std::wstring(L"<none>");
}

// The environment variables of the user's language, set for one scope.
class language_scope
{
public:
    // LC_ALL and LC_MESSAGES take precedence over LANG, so all three are cleared before LANG is
    // set; a value left over from the user's shell would otherwise decide the language. The change
    // applies to the whole process, so the scope must enclose the load it is meant for.
    explicit language_scope(const char *lang)
    {
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        {
            const char *value = std::getenv(name);
            // The value is copied before unsetenv, because the pointer from getenv need not stay
            // valid after the environment changes. An empty optional means the variable was not
            // set, which is different from being set to an empty text.
            m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
    }
    // Puts back what the constructor found. A variable that did not exist is removed again,
    // including the LANG that the constructor added, so later tests see the user's own language.
    ~language_scope()
    {
        for (const auto &[name, value] : m_saved)
        {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// GoogleTest builds a new fixture for every test, so each test starts with an empty Kml. KmlSave
// is an alias of this class: its tests share the fixture but are reported as a suite of their own.
class KmlLoad : public kml_test::fixture
{
protected:
    // Takes a name inside the test's own folder. Web addresses and absolute paths must go to
    // kml.load directly, since at() would place them below that folder.
    bool load(const std::string &name) { return kml.load(wide(at(name)), nullptr); }
    Kml kml;
};

using KmlSave = KmlLoad;

// Takes the bytes of an archive, not its path, and lists the names in the order in which the
// reader finds the entries; the tests rely on that order. Bytes that do not open as an archive
// give an empty list.
std::vector<std::string> entry_names(const std::string &archive)
{
    CUnzip reader;
    std::vector<std::string> names;
    if (!reader.open(archive.data(), archive.size()))
        return names;
    UnzipEntry entry{};
    for (bool more = reader.get_first_item(entry); more; more = reader.get_next_item(entry))
        names.push_back(entry.name);
    return names;
}

size_t count_of(const std::string &text, const std::string &part)
{
    size_t n = 0;
    // The search goes on one character after the last hit, not after its end, so overlapping hits
    // count: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Counts the direct entries of a folder without descending, so a subfolder counts as one whatever
// it holds. A folder that cannot be opened gives 0. The comparison yields true or false, which
// adds 1 or 0.
size_t files_in(const std::string &folder)
{
    size_t n = 0;
    if (DIR *dir = ::opendir(folder.c_str()))
    {
        while (const dirent *e = ::readdir(dir))
            n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
        ::closedir(dir);
    }
    return n;
}
} // namespace

TEST_F(KmlLoad, MessagesNameTheFileAndWhatIsWrong)
{
    // XML names are case-sensitive, so a root called "KML" is not a kml root and the file is
    // refused with 138 although it is well-formed.
    kml_test::write_file(at("upper.kml"), "<KML><Document/></KML>");
    // No entry here qualifies as the document: "a.txt" has another extension, ".kml" has nothing
    // before the extension, and "dir.kml/" is a folder. The archive itself is in order, so the
    // answer is 138, as for a wrong root, and not the 143 of a file that cannot be had.
    kml_test::write_file(at("nokml.kmz"),
                         kml_test::kmz({{"a.txt", "x"}, {".kml", "<kml/>"}, {"dir.kml/", ""}}));
    server.set("/gone.kml", http_test::route{404, {}, "no"});
    const struct
    {
        std::string path;
        uint32_t id;
    } rows[] = {{at("upper.kml"), 138}, {at("missing.kml"), 143},       {at("missing.kmz"), 143},
                {at("nokml.kmz"), 138}, {server.url("/gone.kml"), 143}, {server.url("/gone.kmz"), 143}};
    // The same Kml takes all six failures in turn, so each one must replace the message of the one
    // before. A missing file and a refused address share 143, for .kml and .kmz alike.
    for (const auto &row : rows)
    {
        EXPECT_FALSE(kml.load(wide(row.path), nullptr)) << row.path;
        EXPECT_EQ(error_of(kml), message(row.id, row.path)) << row.path;
    }
    // The comparisons above build both sides from the same strings and could not tell if a string
    // left out the path. Here the text of 142 itself is searched for it.
    EXPECT_NE(message(142, "x").find(L"x"), std::wstring::npos);
}

TEST_F(KmlLoad, DamagedKmzEntryIsReported)
{
    std::string body = "<kml><Document id=\"d\">";
    // Varying ids keep the body from being packed into a handful of bytes: 0, 919, 838 and so on.
    // 7919 has no common factor with 1000, so the 400 ids all differ. The packed data must be
    // longer than the 60 bytes that the damage below reaches into.
    for (int i = 0; i < 400; ++i)
        body += "<Placemark id=\"p" + std::to_string(i * 7919 % 1000) + "\"/>";
    body += "</Document></kml>";
    // "doc.kml" has 7 characters, so the packed data starts at byte 37 and bytes 57 to 96 are
    // changed. XOR with a value other than zero alters every one of them. The headers stay whole:
    // the entry is still found, and the failure belongs to unpacking it, which is why 142 is
    // expected. A longer entry name would shift these numbers.
    std::string archive = kml_test::kmz({{"doc.kml", body}});
    // Inside the deflated data of the only entry: its local header is 30 bytes and the name.
    for (size_t i = 30 + 7 + 20; i < 30 + 7 + 60; ++i)
        archive[i] = static_cast<char>(archive[i] ^ 0x5A);
    kml_test::write_file(at("damaged.kmz"), archive);
    EXPECT_FALSE(load("damaged.kmz"));
    EXPECT_EQ(error_of(kml), message(142, at("damaged.kmz")));
}

TEST_F(KmlLoad, KmzDocumentIsTheFirstKmlEntryAlsoInASubFolder)
{
    // Every candidate has its own id, so the loaded root tells which entry was taken. The folder,
    // the image and the nameless ".kml" are passed over; "sub/Main.KML" comes next and wins over
    // "later.kml" in the top folder. The upper-case extensions, of the archive too, must not
    // matter.
    kml_test::write_file(at("pack.KMZ"),
                         kml_test::kmz({{"images/", ""},
                                        {"images/pin.png", kml_test::bmp(1, 1, 1)},
                                        {".kml", "<kml><Document id=\"short\"/></kml>"},
                                        {"sub/Main.KML", "<kml><Document id=\"main\"/></kml>"},
                                        {"later.kml", "<kml><Document id=\"later\"/></kml>"}}));
    ASSERT_TRUE(load("pack.KMZ")) << std::string(CStringA(kml.get_error_message()).GetString());
    EXPECT_EQ(root_id(kml), L"main");
}

TEST_F(KmlLoad, LastFeatureOfTheRootWinsAndFailuresKeepThePreviousDocument)
{
    // Between the two features stand a comment and an unknown element, which must neither end the
    // search nor count as a feature. The root is then the Folder "b", not the Document "a".
    kml_test::write_file(at("two.kml"), "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document id=\"a\"/>"
                                        "<!-- note --><Other id=\"o\"/><Folder id=\"b\"/></kml>");
    kml_test::write_file(at("empty.kml"), "<kml><Style id=\"s\"/></kml>");
    ASSERT_TRUE(load("two.kml"));
    EXPECT_EQ(root_id(kml), L"b");
    EXPECT_STREQ(kml.feature()->TagName(), L"Folder");
    EXPECT_EQ(std::wstring(kml.filename().c_str()), std::wstring(wide(at("two.kml")).c_str()));
    EXPECT_FALSE(kml.is_modified());

    // The flag is raised before the failing load, because a successful load leaves it false. If
    // the failure reset any state, the flag, the file name or the root would show it.
    kml.modify(true);
    kml_test::write_file(at("broken.kml"), "<kml><Document></Folder></kml>");
    EXPECT_FALSE(load("broken.kml"));
    EXPECT_EQ(root_id(kml), L"b");
    EXPECT_EQ(std::wstring(kml.filename().c_str()), std::wstring(wide(at("two.kml")).c_str()));
    EXPECT_TRUE(kml.is_modified());

    // A root without features loads as an empty document.
    ASSERT_TRUE(load("empty.kml"));
    // A load can succeed and still leave feature() null, so callers must test it even after load
    // returned true.
    EXPECT_FALSE(kml.feature());
}

TEST_F(KmlLoad, MismatchedTagReportsTheParsersReasonWithoutRetry)
{
    const std::string text = "<kml><Document></Folder></kml>";
    kml_test::write_file(at("broken.kml"), text);
    // The same bytes go straight to the parser, and its own reason becomes the expected text. The
    // test therefore does not depend on the wording of the parser library. The line break at the
    // end of the reason is cut, since the reported message has none.
    const xml::document_ptr direct = platform::xml::create_document();
    ASSERT_FALSE(direct->load(text.data(), text.size()));
    CStringW reason = direct->parseError().reason.c_str();
    reason.TrimRight(L"\r\n");
    EXPECT_FALSE(load("broken.kml"));
    EXPECT_EQ(error_of(kml), std::wstring(reason.GetString()));
    // Two empty texts would pass the comparison above, so the message must also say something.
    EXPECT_FALSE(error_of(kml).empty());
}

// The byte 0x93 cannot start a UTF-8 character, so the file cannot be read as UTF-8, the default
// without a declaration. The user's language then decides: 93 FA 96 7B are two characters in
// Shift_JIS but four in CP1252, a quote, an accented u, a dash and a brace. Both readings are
// well-formed, so the bytes alone would not settle it.
TEST_F(KmlLoad, UndeclaredShiftJisLoadsAsShiftJisForJapaneseUsersAndAsCp1252ForOthers)
{
    // <kml><Document id="日本"/></kml> in Shift_JIS, without a declaration.
    kml_test::write_file(at("sjis.kml"), "<kml><Document id=\"\x93\xfa\x96\x7b\"/></kml>");
    {
        const language_scope japanese("ja_JP.UTF-8");
        ASSERT_TRUE(load("sjis.kml")) << std::string(CStringA(kml.get_error_message()).GetString());
        EXPECT_EQ(root_id(kml), L"\u65e5\u672c");
    }
    {
        const language_scope other("C");
        ASSERT_TRUE(load("sjis.kml"));
        EXPECT_EQ(root_id(kml), L"\u201c\u00fa\u2013{");
    }
}

TEST_F(KmlLoad, WrongDeclarationIsReplacedNotPrepended)
{
    // The byte E9 followed by a quote is not valid UTF-8, so the declared encoding is false. A
    // retry must exchange the declaration: a second one put before it would leave an XML
    // declaration in the middle of the file, which no XML parser may accept.
    kml_test::write_file(at("latin1.kml"),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml><Document id=\"caf\xe9\"/></kml>");
    const language_scope other("en_US.UTF-8");
    ASSERT_TRUE(load("latin1.kml")) << std::string(CStringA(kml.get_error_message()).GetString());
    EXPECT_EQ(root_id(kml), L"caf\u00e9");
}

TEST_F(KmlLoad, KmlAndKmzOverHttpAndRefusedTls)
{
    server.set("/web/doc.kml", http_test::route{200, {}, "<kml><Placemark id=\"web\"/></kml>"});
    server.set("/web/pack.kmz",
               http_test::route{200, {}, kml_test::kmz({{"doc.kml", "<kml><Folder id=\"zipped\"/></kml>"}})});
    ASSERT_TRUE(kml.load(wide(server.url("/web/doc.kml")), nullptr));
    EXPECT_EQ(root_id(kml), L"web");
    ASSERT_TRUE(kml.load(wide(server.url("/web/pack.kmz")), nullptr));
    EXPECT_EQ(root_id(kml), L"zipped");

    http_test::tls_server tls(folder.path());
    // The skip comes after the plain HTTP checks, so those have run even where no TLS server can
    // be started.
    if (!tls.ready())
        GTEST_SKIP() << "no openssl server for the https case";
    const std::string address = tls.url() + "doc.kml";
    EXPECT_FALSE(kml.load(wide(address), nullptr));
    EXPECT_EQ(error_of(kml), message(143, address));
    // The refused address must leave the document from the archive in place, as a broken local
    // file does.
    EXPECT_EQ(root_id(kml), L"zipped");
}

TEST_F(KmlSave, KmlFileHasOneDeclarationAndCrLfEnds)
{
    // The escaped ampersand follows the id through the whole round: "d&amp;1" in the file, "d&1"
    // in the model, escaped again on saving and read back as "d&1".
    kml_test::write_file(at("in.kml"), "<kml><Document id=\"d&amp;1\"/></kml>");
    ASSERT_TRUE(load("in.kml"));
    // Set by hand so that the false after the save can come from the save alone. Saving under
    // another name also makes that name the document's own.
    kml.modify(true);
    ASSERT_TRUE(kml.save(wide(at("out.kml")), nullptr, nullptr));
    EXPECT_FALSE(kml.is_modified());
    EXPECT_EQ(std::wstring(kml.filename().c_str()), std::wstring(wide(at("out.kml")).c_str()));
    const std::string text = kml_test::read_file(at("out.kml"));
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // The 38 characters of the declaration and the two of the line end. The comparison below takes
    // exactly this many characters, so the count is checked first.
    ASSERT_EQ(declaration.size(), 40u);
    EXPECT_EQ(text.compare(0, 40, declaration), 0) << text;
    EXPECT_EQ(count_of(text, "<?xml"), 1u);
    EXPECT_EQ(text.substr(text.size() - 8), "</kml>\r\n");
    // The input had no namespace; the writer adds that of KML 2.2.
    EXPECT_NE(text.find("<kml xmlns=\"http://www.opengis.net/kml/2.2\">"), std::string::npos);
    EXPECT_NE(text.find("<Document id=\"d&amp;1\"/>"), std::string::npos);
    // A second, independent check that the file is well-formed: xmllint must be installed and
    // returns 0 when it could parse the file.
    EXPECT_EQ(std::system(("xmllint --noout " + at("out.kml")).c_str()), 0);

    Kml again;
    ASSERT_TRUE(again.load(wide(at("out.kml")), nullptr));
    EXPECT_EQ(root_id(again), L"d&1");
}

TEST_F(KmlSave, KmzHoldsTheDocumentThenTheLocalIconsInKeyOrder)
{
    kml_test::write_file(at("in.kml"), "<kml><Document id=\"d\"/></kml>");
    kml_test::write_file(at("b.png"), kml_test::bmp(0, 0, 255));
    kml_test::write_file(at("a.png"), kml_test::bmp(255, 0, 0));
    server.set("/w.png", http_test::route{200, {}, kml_test::bmp(0, 255, 0)});
    ASSERT_TRUE(load("in.kml"));
    {
        // The document itself names no icon, so the images can reach the archive only through the
        // cache that this source fills. "b.png" is fetched before "a.png" on purpose: the expected
        // order a, b is that of the keys and not that of loading. The picture from the web is
        // fetched too but must stay out of the archive.
        CImageSource source(kml.filename(), kml.image_cache());
        for (const std::wstring &name :
             {std::wstring(L"./b.png"), std::wstring(L"a.png"), server.wurl("/w.png")})
            EXPECT_FALSE(kml_test::arrived_icon(source, name, true).empty());
    }
    // The blanks around the entry name must be trimmed, for the entry is expected as "doc.kml".
    // Likewise "./b.png" is expected as "b.png".
    ASSERT_TRUE(kml.save(wide(at("out.kmz")), nullptr, L"  doc.kml "));
    const std::string archive = kml_test::read_file(at("out.kmz"));
    EXPECT_EQ(entry_names(archive), (std::vector<std::string>{"doc.kml", "a.png", "b.png"}));
    // The unzip program reads the archive as well, so the order does not rest on the project's own
    // reader alone.
    const std::string listing_command = "unzip -l " + at("out.kmz") + " > " + at("listing.txt");
    ASSERT_EQ(std::system(listing_command.c_str()), 0);
    const std::string listing = kml_test::read_file(at("listing.txt"));
    EXPECT_LT(listing.find("doc.kml"), listing.find("a.png"));
    EXPECT_LT(listing.find("a.png"), listing.find("b.png"));
    EXPECT_EQ(listing.find("w.png"), std::string::npos);

    // Without an entry name the entry is named after the target.
    ASSERT_TRUE(kml.save(wide(at("Named.KMZ")), nullptr, nullptr));
    EXPECT_EQ(entry_names(kml_test::read_file(at("Named.KMZ"))).front(), "Named.kml");
    Kml back;
    ASSERT_TRUE(back.load(wide(at("Named.KMZ")), nullptr));
    EXPECT_EQ(root_id(back), L"d");
}

TEST_F(KmlSave, FailedSavesKeepThePreviousFileAndTheDocumentState)
{
    kml_test::write_file(at("in.kml"), "<kml><Document id=\"d\"/></kml>");
    ASSERT_TRUE(load("in.kml"));
    kml.modify(true);

    // A zip failure: an image whose name no archive can hold (longer than a zip name field).
    kml_test::write_file(at("kept.kmz"), "previous archive");
    xbuffer raw;
    raw.append("x", 1);
    // The image goes into the cache directly, without a file behind it. Its name of 70004
    // characters exceeds the 65535 that the 16-bit length field of a zip header can express, so
    // writing the archive fails whatever the disk allows.
    kml.image_cache().add_image(CStringW(std::wstring(70000, L'n').c_str()) + L".png", raw, image_buffer());
    EXPECT_FALSE(kml.save(wide(at("kept.kmz")), nullptr, L"doc.kml"));
    EXPECT_EQ(error_of(kml), message(141, at("kept.kmz")));
    EXPECT_EQ(kml_test::read_file(at("kept.kmz")), "previous archive");

    // An unwritable target: a folder nobody may add to (immutable as well when run as root).
    const std::string locked = at("locked");
    kml_test::write_file(locked + "/kept.kml", "previous document");
    // Remembers whether the folder could be locked at all. The checks that need the lock are
    // passed over if not, and the skip is reported at the very end, after the checks that do not
    // need it.
    bool refused = false;
    {
        const orva_test::locked_folder lock(locked);
        refused = lock.locked();
        if (refused)
        {
            EXPECT_FALSE(kml.save(wide(locked + "/kept.kml"), nullptr, nullptr));
            EXPECT_EQ(error_of(kml), message(140, locked + "/kept.kml"));
            EXPECT_EQ(kml_test::read_file(locked + "/kept.kml"), "previous document");
            // One entry, the old document itself: a temporary file left by the failed save would
            // make it two.
            EXPECT_EQ(files_in(locked), 1u);
        }
    }

    // A target in a folder that does not exist cannot be created either.
    EXPECT_FALSE(kml.save(wide(at("nowhere/x.kml")), nullptr, nullptr));
    EXPECT_EQ(error_of(kml), message(140, at("nowhere/x.kml")));

    // After all the failed saves the document still counts as changed and still belongs to the
    // file it was loaded from, so the user can save again without losing anything.
    EXPECT_TRUE(kml.is_modified());
    EXPECT_EQ(std::wstring(kml.filename().c_str()), std::wstring(wide(at("in.kml")).c_str()));
    // Only the files the test made remain: no temporary file beside the targets.
    EXPECT_EQ(files_in(folder.path()), 3u); // in.kml, kept.kmz, locked
    if (!refused)
        GTEST_SKIP() << "root and a file system without the immutable flag: no folder refuses the save";
}

TEST_F(KmlSave, ACharacterXmlCannotHoldRefusesTheSaveNamingTheFeature)
{
    kml_test::write_file(at("in.kml"), "<kml><Document><name>Walks</name><Folder><name>Hills</name>"
                                       "<Placemark><name>Top</name></Placemark></Folder></Document></kml>");
    ASSERT_TRUE(load("in.kml"));
    auto *document = dynamic_cast<Container *>(kml.feature().get());
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->features.size(), 1u);
    auto *folder = dynamic_cast<Container *>(document->features.front().get());
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->features.size(), 1u);
    // A reference into the loaded document, so the edits below reach what save writes. It stays
    // usable because nothing is loaded in between and the failed saves keep the document.
    Feature &top = *folder->features.front();
    kml_test::write_file(at("kept.kml"), "previous document");

    // In the description, the name, and a name that itself holds the character (shown with a space).
    const struct
    {
        // Each row sets both texts, so the second row's empty description also removes the bad
        // character of the first. "soft" and "break" are separate literals because the b would
        // otherwise be read as a further digit of the hexadecimal escape.
        const wchar_t *name;
        const wchar_t *description;
        const wchar_t *expected;
    } cases[] = {
        {L"Top",
         L"soft\x0B"
         L"break",
         L"The Placemark \"Top\": The text of /kml/Document/Folder/Placemark/description holds the character "
         L"U+000B, which an XML file cannot hold; the document is not saved."},
        {L"To\x01p", L"",
         L"The Placemark \"To p\": The text of /kml/Document/Folder/Placemark/name holds the character "
         L"U+0001, "
         L"which an XML file cannot hold; the document is not saved."},
    };
    for (const auto &c : cases)
    {
        top.name = c.name;
        top.description = c.description;
        EXPECT_FALSE(kml.save(wide(at("kept.kml")), nullptr, nullptr));
        EXPECT_EQ(error_of(kml), c.expected);
        EXPECT_EQ(kml_test::read_file(at("kept.kml")), "previous document");
    }
    // Now the fault lies in the parent: the Placemark gets a proper name again, and the message
    // must name the Folder. In the message the character U+0002 appears as a space, giving "Hi
    // lls". The first 31 characters suffice to show both.
    folder->name = L"Hi\x02lls";
    top.name = L"Top";
    EXPECT_FALSE(kml.save(wide(at("kept.kml")), nullptr, nullptr));
    EXPECT_EQ(error_of(kml).substr(0, 31), L"The Folder \"Hi lls\": The text o");
}

namespace
{
// An element as text that does not depend on the writer's indentation: name, attributes in order,
// then the children, with the white space around texts dropped.
std::wstring canonical(const xml::node_ptr &node)
{
    // Text and CDATA sections are treated alike, so a description that changes from one form to
    // the other still compares equal.
    if (node->nodeType() == xml::node_type::NODE_TEXT ||
        node->nodeType() == xml::node_type::NODE_CDATA_SECTION)
    {
        std::wstring text = node->nodeValue().value_or(std::wstring());
        const size_t first = text.find_first_not_of(L" \t\r\n");
        const size_t last = text.find_last_not_of(L" \t\r\n");
        // Blanks inside the text are kept; only the ends are trimmed. A text of nothing but blanks
        // becomes empty, which makes the indentation between elements vanish.
        return first == std::wstring::npos ? std::wstring() : text.substr(first, last - first + 1);
    }
    std::wstring out = L"<" + node->nodeName();
    if (const xml::named_node_map_ptr attributes = node->attributes())
        for (int32_t i = 0; i < attributes->length(); ++i)
            out += L" " + attributes->item(i)->nodeName() + L"=\"" +
                   attributes->item(i)->nodeValue().value_or(std::wstring()) + L"\"";
    out += L">";
    for (xml::node_ptr child = node->firstChild(); child; child = child->nextSibling())
        out += canonical(child);
    // Nothing is escaped, so the result serves for comparing and not for parsing. Attributes keep
    // the order of the file, so a changed order counts as a difference.
    return out + L"</" + node->nodeName() + L">";
}

// The canonical text of every element below the root whose name is one of names, in document
// order, each with the name of its parent.
std::vector<std::wstring> elements_named(const std::string &file, const std::vector<std::wstring> &names)
{
    const xml::document_ptr dom = platform::xml::create_document();
    std::vector<std::wstring> out;
    if (!dom->load(wide(file).c_str()))
        return out;
    std::vector<xml::node_ptr> stack{dom->documentElement()};
    while (!stack.empty())
    {
        const xml::node_ptr node = stack.back();
        stack.pop_back();
        std::vector<xml::node_ptr> children;
        for (xml::node_ptr child = node->firstChild(); child; child = child->nextSibling())
            if (child->nodeType() == xml::node_type::NODE_ELEMENT)
                children.push_back(child);
        // The stack gives back last what was pushed first, so the children go on in reverse and
        // come off in document order. With children A and B, B is pushed first and A is visited
        // next, together with everything below it, before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
        // The children of a match are on the stack already, so a listed element inside another
        // listed one gets an entry of its own. The parent's name in front reveals an element that
        // was written back in the wrong place.
        if (std::find(names.begin(), names.end(), node->nodeName()) != names.end())
            out.push_back(node->parentNode()->nodeName() + L" > " + canonical(node));
    }
    return out;
}

std::vector<std::wstring> child_names(const std::string &file, const wchar_t *parent)
{
    const xml::document_ptr dom = platform::xml::create_document();
    std::vector<std::wstring> out;
    if (!dom->load(wide(file).c_str()))
        return out;
    // Takes the first element of that name in the document and lists its direct child elements,
    // repeated names included. Text and comments are left out, so indentation does not matter.
    const xml::node_ptr found = dom->selectSingleNode((std::wstring(L"//") + parent).c_str());
    if (found)
        for (xml::node_ptr child = found->firstChild(); child; child = child->nextSibling())
            if (child->nodeType() == xml::node_type::NODE_ELEMENT)
                out.push_back(child->nodeName());
    return out;
}

// Each of the ten names that the test below looks up occurs exactly once here, and its size check
// depends on that. They stand at the root, in the Document, in Placemarks and in a Folder, between
// elements the model does hold, so a writer that gathered them at the end would be noticed.
constexpr const char *kForeignDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2" xmlns:atom="http://www.w3.org/2005/Atom">
<NetworkLinkControl><minRefreshPeriod>5</minRefreshPeriod></NetworkLinkControl>
<Document id="d">
  <name>trip</name>
  <atom:author><atom:name>someone</atom:name></atom:author>
  <open>1</open>
  <GroundOverlay id="g"><name>map</name><Icon><href>files/overlay.png</href></Icon><LatLonBox><north>1</north><south>0</south><east>1</east><west>0</west></LatLonBox></GroundOverlay>
  <Placemark id="p1">
    <name>walk</name>
    <TimeSpan><begin>2020-01-01</begin><end>2020-01-02</end></TimeSpan>
    <gx:Track><when>2020-01-01T10:00:00Z</when><gx:coord>1 2 3</gx:coord></gx:Track>
  </Placemark>
  <NetworkLink><name>live</name><Link><href>http://example.invalid/live.kml</href><refreshMode>onInterval</refreshMode></Link></NetworkLink>
  <Placemark id="p2"><TimeStamp><when>2021</when></TimeStamp><Model><Link><href>files/house.dae</href></Link><Location><longitude>1</longitude><latitude>2</latitude></Location></Model></Placemark>
  <ScreenOverlay><name>logo</name><overlayXY x="0" y="0" xunits="fraction" yunits="fraction"/></ScreenOverlay>
  <Folder id="f"><PhotoOverlay><name>photo</name><Icon><href>files/photo.jpg</href></Icon></PhotoOverlay><Placemark id="p3"><Point><coordinates>1,2</coordinates></Point></Placemark></Folder>
</Document>
</kml>
)";
} // namespace

TEST_F(KmlSave, ElementsTheModelDoesNotHoldAreWrittenBackInTheirPlace)
{
    kml_test::write_file(at("foreign.kml"), kForeignDocument);
    ASSERT_TRUE(load("foreign.kml")) << CStringA(kml.get_error_message()).GetString();
    ASSERT_TRUE(kml.save(wide(at("once.kml")), nullptr, nullptr)) << CStringA(kml.get_error_message()).GetString();
    // The saved file is loaded and saved again, since an element could survive one round and be
    // lost, doubled or moved in the next.
    Kml again;
    ASSERT_TRUE(again.load(wide(at("once.kml")), nullptr)) << CStringA(again.get_error_message()).GetString();
    ASSERT_TRUE(again.save(wide(at("twice.kml")), nullptr, nullptr));

    const std::vector<std::wstring> names = {
        L"NetworkLinkControl", L"atom:author", L"GroundOverlay", L"TimeSpan",      L"gx:Track",
        L"NetworkLink",        L"TimeStamp",   L"Model",         L"ScreenOverlay", L"PhotoOverlay"};
    const std::vector<std::wstring> original = elements_named(at("foreign.kml"), names);
    // elements_named gives an empty list for a file it cannot read, and two empty lists are equal.
    // The size is therefore checked before the comparisons.
    ASSERT_EQ(original.size(), names.size());
    EXPECT_EQ(elements_named(at("once.kml"), names), original);
    EXPECT_EQ(elements_named(at("twice.kml"), names), original);
    // Byte for byte: once the writer has put a file into its own form, saving it again must change
    // nothing.
    EXPECT_EQ(kml_test::read_file(at("once.kml")), kml_test::read_file(at("twice.kml")));
    // Their places among what the model writes.
    EXPECT_EQ(child_names(at("once.kml"), L"Document"),
              (std::vector<std::wstring>{L"name", L"atom:author", L"open", L"GroundOverlay", L"Placemark",
                                         L"NetworkLink", L"Placemark", L"ScreenOverlay", L"Folder"}));
    EXPECT_EQ(child_names(at("once.kml"), L"kml"),
              (std::vector<std::wstring>{L"NetworkLinkControl", L"Document"}));
    // The prefixes stay declared, so other readers take the file.
    const std::string saved = kml_test::read_file(at("once.kml"));
    // Elements such as gx:Track are written back with their prefix, and without its declaration a
    // namespace-aware parser would reject the file.
    EXPECT_NE(saved.find("xmlns:gx=\"http://www.google.com/kml/ext/2.2\""), std::string::npos);
    EXPECT_NE(saved.find("xmlns:atom=\"http://www.w3.org/2005/Atom\""), std::string::npos);
}

TEST_F(KmlLoad, ValidKmlOfOtherProducersReadsAsKml22)
{
    // A prefixed root, xsd:boolean words, "#" colours and tuples with a blank after the comma.
    kml_test::write_file(at("prefixed.kml"), R"(<kml:kml xmlns:kml="http://www.opengis.net/kml/2.2">
<kml:Document id="d"><kml:Style id="s"><kml:LineStyle><kml:color>#ff0000ff</kml:color></kml:LineStyle></kml:Style>
<kml:Placemark id="p"><kml:visibility>false</kml:visibility><kml:LineString><kml:tessellate>true</kml:tessellate>
<kml:coordinates>19, 37 20, 38,5</kml:coordinates></kml:LineString></kml:Placemark></kml:Document></kml:kml>)");
    ASSERT_TRUE(load("prefixed.kml")) << CStringA(kml.get_error_message()).GetString();
    const auto *document = dynamic_cast<const Document *>(kml.feature().get());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(root_id(kml), L"d");
    const auto *style = dynamic_cast<const Style *>(document->style_selectors.front().get());
    ASSERT_TRUE(style && style->line_style);
    // KML writes a colour as alpha, blue, green, red. Without the mark, ff0000ff is thus an opaque
    // red: alpha 255, blue 0, red 255.
    EXPECT_EQ(style->line_style->color_value.r, 255);
    EXPECT_EQ(style->line_style->color_value.a, 255);
    EXPECT_EQ(style->line_style->color_value.b, 0);
    const auto *placemark = dynamic_cast<const Placemark *>(document->features.front().get());
    ASSERT_NE(placemark, nullptr);
    EXPECT_FALSE(placemark->visibility);
    const auto *line = dynamic_cast<const LineString *>(placemark->geometry.get());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->tessellate);
    // "19, 37 20, 38,5" must give two points: a blank after a comma continues the tuple, a blank
    // after a number ends it. The first is 19, 37 and the second 20, 38 with altitude 5.
    ASSERT_EQ(line->coordinates.size(), 2u);
    // The model holds angles in radians and the file holds degrees; the altitude is not converted.
    EXPECT_DOUBLE_EQ(line->coordinates[0].longitude, 19 * 0.017453292519943295);
    EXPECT_DOUBLE_EQ(line->coordinates[1].latitude, 38 * 0.017453292519943295);
    EXPECT_EQ(line->coordinates[1].altitude, 5);

    // Written as before: unprefixed, numbers for the booleans, colours without the mark.
    ASSERT_TRUE(kml.save(wide(at("plain.kml")), nullptr, nullptr));
    const std::string saved = kml_test::read_file(at("plain.kml"));
    EXPECT_NE(saved.find("<visibility>0</visibility>"), std::string::npos);
    EXPECT_NE(saved.find("<tessellate>1</tessellate>"), std::string::npos);
    EXPECT_NE(saved.find("<color>ff0000ff</color>"), std::string::npos);
    EXPECT_EQ(saved.find("kml:"), std::string::npos);

    // A prefix not bound to KML is still refused.
    kml_test::write_file(at("other.kml"), "<x:kml xmlns:x=\"urn:other\"><x:Document/></x:kml>");
    EXPECT_FALSE(load("other.kml"));
    EXPECT_EQ(error_of(kml), message(138, at("other.kml")));

    // CP1252 without a declaration: its quotes and dashes, not C1 controls.
    kml_test::write_file(at("cp1252.kml"), "<kml><Document id=\"\x93q\x94\x96\"/></kml>");
    // The scope makes the result independent of the user's own language; under a Japanese one the
    // same kind of file is tried as Shift_JIS. Bytes 93, 94 and 96 are curly quotes and a dash in
    // CP1252, while Latin-1 has control characters there.
    const language_scope other("en_US.UTF-8");
    ASSERT_TRUE(load("cp1252.kml"));
    EXPECT_EQ(root_id(kml), L"\u201cq\u201d\u2013");
}

TEST_F(KmlLoad, OnlyRegularFilesOfAtMostTheBoundAreRead)
{
    for (const char *name : {"fifo.kml", "fifo.kmz"})
    {
        // Opening a pipe for reading normally waits until someone writes to it, and nobody does
        // here. A loader that opened it like a file would hang the test instead of failing it.
        ASSERT_EQ(::mkfifo(at(name).c_str(), 0600), 0);
        EXPECT_FALSE(load(name));
        EXPECT_NE(error_of(kml).find(L"not a regular file"), std::wstring::npos) << name;
        // Position 0: the message starts with the usual text of 143, and the reason comes after
        // it.
        EXPECT_EQ(error_of(kml).find(message(143, at(name))), 0u);
    }
    EXPECT_FALSE(kml.load(L"/dev/null", nullptr));
    EXPECT_NE(error_of(kml).find(L"not a regular file"), std::wstring::npos) << "a device";
    // A sparse file one byte over the bound is refused unread, saying why.
    const std::string big = at("big.kml");
    kml_test::write_file(big, "");
    // truncate lengthens the empty file to one byte over the bound without writing data, so the
    // test needs hardly any disk space while the file reports its full size.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(Kml::kMaxDocumentBytes + 1)), 0);
    EXPECT_FALSE(load("big.kml"));
    EXPECT_NE(error_of(kml).find(L"larger than 256 MB"), std::wstring::npos);
}

TEST_F(KmlSave, LargeCoordinateTextsRoundTripExactly)
{
    // About 10 MB of coordinates in one text node, with numbers that degrees to radians and back
    // would lengthen (-84.99 became -84.99000000000001).
    std::string text;
    std::vector<std::pair<double, double>> written;
    // A fixed start value gives the same points in every run, so a failure can be repeated. The
    // 32-bit product wraps around, which is well defined for unsigned numbers.
    uint32_t seed = 12345;
    while (text.size() < 10u * 1024 * 1024)
    {
        seed = seed * 1664525u + 1013904223u;
        // Longitudes run from -180 to 179.99999 in steps of 0.00001, latitudes from -84.99 to
        // 84.99 in steps of 0.01. The digits printed below match these steps, so the text shows
        // the full value.
        const double lon = -180 + (seed % 36000000) / 100000.0;
        const double lat = -84.99 + (seed % 16999) / 100.0;
        char tuple[64];
        std::snprintf(tuple, sizeof tuple, "%.5f,%.2f,12.5 ", lon, lat);
        text += tuple;
        written.emplace_back(lon, lat);
    }
    kml_test::write_file(at("big.kml"), "<kml><Placemark><LineString><coordinates>" + text +
                                            "</coordinates></LineString></Placemark></kml>");
    ASSERT_TRUE(load("big.kml")) << CStringA(kml.get_error_message()).GetString();
    // Returns a copy of the line, so the points of the first load remain for the comparison at the
    // end. A document of another shape gives an empty line, which the size checks catch.
    const auto line_of = [](const Kml &document)
    {
        const auto *placemark = dynamic_cast<const Placemark *>(document.feature().get());
        const auto *line = placemark ? dynamic_cast<const LineString *>(placemark->geometry.get()) : nullptr;
        return line ? line->coordinates : latlonalt_line_t();
    };
    const latlonalt_line_t first = line_of(kml);
    ASSERT_EQ(first.size(), written.size());
    ASSERT_TRUE(kml.save(wide(at("saved.kml")), nullptr, nullptr));
    const std::string saved = kml_test::read_file(at("saved.kml"));
    EXPECT_EQ(saved.find("0000000"), std::string::npos) << "no lengthened numbers";
    EXPECT_NE(saved.find("-84.99,"), std::string::npos);

    Kml back;
    ASSERT_TRUE(back.load(wide(at("saved.kml")), nullptr)) << CStringA(back.get_error_message()).GetString();
    const latlonalt_line_t second = line_of(back);
    ASSERT_EQ(second.size(), first.size());
    // The differences are counted instead of checked point by point, so a failure reports one
    // number and not hundreds of thousands of lines. The comparison is exact, without a tolerance:
    // the written text must read back as the very same doubles.
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differing += first[i].latitude != second[i].latitude || first[i].longitude != second[i].longitude ||
                     first[i].altitude != second[i].altitude;
    EXPECT_EQ(differing, 0u);
}

TEST_F(KmlSave, KmzKeepsEveryEntryItDidNotWriteAndReadsUtf8Names)
{
    // Every picture has a colour of its own and so different bytes, which shows whether an entry
    // got the content of another.
    const std::string photo = kml_test::bmp(1, 2, 3), overlay = kml_test::bmp(4, 5, 6);
    const std::string unused = kml_test::bmp(7, 8, 9), drawn = kml_test::bmp(255, 0, 0);
    const std::string document = R"(<kml><Document id="d">
<GroundOverlay><Icon><href>files/overlay.png</href></Icon></GroundOverlay>
<Placemark><description><![CDATA[<img src="files/photo.png">]]></description>
<Style><IconStyle><Icon><href>files/画像.png</href></Icon></IconStyle></Style><Point><coordinates>1,2</coordinates></Point></Placemark>
<Placemark><Style><IconStyle><Icon><href>files/later.png</href></Icon></IconStyle></Style><Point><coordinates>1,2</coordinates></Point></Placemark>
</Document></kml>)";
    kml_test::write_file(at("in.kmz"), kml_test::kmz({{"doc.kml", document},
                                                      {"files/photo.png", photo},
                                                      {"files/overlay.png", overlay},
                                                      {"files/later.png", unused},
                                                      {"files/画像.png", drawn}},
                                                     65001));
    ASSERT_TRUE(load("in.kmz")) << CStringA(kml.get_error_message()).GetString();
    {
        // The UTF-8 name of the archive is the name the document uses.
        CImageSource source(kml.filename(), kml.image_cache());
        // Only this picture is asked for here. The other three are never requested by the test, so
        // they show whether save carries over entries from the archive the document came from,
        // including "files/later.png", which a style names.
        const image_buffer image = source.get_image(L"files/\u753b\u50cf.png", true);
        ASSERT_FALSE(image.empty());
        EXPECT_NE(kml.image_cache().find(L"files/\u753b\u50cf.png"), nullptr);
    }
    ASSERT_TRUE(kml.save(wide(at("out.kmz")), nullptr, L"doc.kml"));
    // Saved over its own file as well: what is carried comes from the file before it is replaced.
    ASSERT_TRUE(kml.save(wide(at("out.kmz")), nullptr, L"doc.kml"));

    CUnzip reader;
    ASSERT_TRUE(reader.open(wide(at("out.kmz"))));
    std::map<std::string, std::pair<std::string, bool>> entries;
    UnzipEntry entry{};
    for (bool more = reader.get_first_item(entry); more; more = reader.get_next_item(entry))
    {
        xbuffer bytes;
        ASSERT_TRUE(reader.extract(entry, bytes));
        entries[entry.name] = {kml_test::bytes_of(bytes), entry.utf8_name};
    }
    // The document and the four pictures. This is checked before the lookups below because looking
    // up a missing name in the map would add an entry for it.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries["files/photo.png"].first, photo);
    EXPECT_EQ(entries["files/overlay.png"].first, overlay);
    EXPECT_EQ(entries["files/later.png"].first, unused);
    EXPECT_EQ(entries["files/画像.png"].first, drawn);
    EXPECT_TRUE(entries["files/画像.png"].second) << "a UTF-8 name carries the flag 0x800";
    EXPECT_FALSE(entries["doc.kml"].second) << "an ASCII name needs no flag";
    EXPECT_NE(entries["doc.kml"].first.find("GroundOverlay"), std::string::npos);

    // Under another entry name the old document entry is not carried along.
    ASSERT_TRUE(kml.save(wide(at("renamed.kmz")), nullptr, L"main.kml"));
    const std::vector<std::string> names = entry_names(kml_test::read_file(at("renamed.kmz")));
    EXPECT_EQ(names.front(), "main.kml");
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("doc.kml")), 0);
    // "main.kml" and the four pictures; a "doc.kml" carried along would make it six, and the
    // archive would hold two documents.
    EXPECT_EQ(names.size(), 5u);
}

TEST_F(KmlLoad, EntityExpansionStaysBoundedWithHugeTexts)
{
    // Texts beyond libxml2's 10 MB are allowed, which lifts libxml2's bound on entity expansion
    // too; nine levels of ten references each (10^10 characters) must still end at once.
    std::string entities = "<!ENTITY a0 \"xxxxxxxxxx\">\n";
    // Each level stands for ten times the text of the one before: a0 has 10 characters, a1 has
    // 100, and a9 reaches 10^10. The file itself stays small, so a limit on the file size cannot
    // stop it.
    for (int i = 1; i < 10; ++i)
    {
        std::string body;
        for (int k = 0; k < 10; ++k)
            body += "&a" + std::to_string(i - 1) + ";";
        entities += "<!ENTITY a" + std::to_string(i) + " \"" + body + "\">\n";
    }
    kml_test::write_file(at("laughs.kml"),
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE kml [\n" + entities +
                             "]>\n<kml><Document id=\"&a9;\"><name>&a9;</name></Document></kml>\n");
    EXPECT_FALSE(load("laughs.kml"));
    // The message names what is wrong: the entities of the DTD, not an entity said to be undefined.
    // (The first use is a0's, in the declaration of a1.)
    EXPECT_EQ(error_of(kml),
              L"The document uses the entity \"a0\" that its DTD declares: entities declared in a DTD are not "
              L"accepted.");

    // The same after an early error (a byte that is no character in the declaration), which has
    // the library declare the entities itself, and with the encoding retries.
    std::string damaged = kml_test::read_file(at("laughs.kml"));
    // Index 15 is the digit 1 of version="1.0", counted from the opening bracket. The file is
    // otherwise the same, and this time the refusal alone is checked, not its wording.
    damaged[15] = '\xb1';
    kml_test::write_file(at("damaged.kml"), damaged);
    EXPECT_FALSE(load("damaged.kml"));
}

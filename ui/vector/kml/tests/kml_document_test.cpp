// Loading KML files and KMZ archives from files and addresses, the encoding retries, and saving,
// with small files written by the tests.
#include "kml_test_support.h"

#include "locked_folder.h"

#include <cstdlib>
#include <dirent.h>

using namespace ORVA;
using namespace ORVA::KML;
using kml_test::wide;

namespace
{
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
    explicit language_scope(const char *lang)
    {
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        {
            const char *value = std::getenv(name);
            m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
    }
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

class KmlLoad : public kml_test::fixture
{
protected:
    bool load(const std::string &name) { return kml.load(wide(at(name)), nullptr); }
    Kml kml;
};

using KmlSave = KmlLoad;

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
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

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
    kml_test::write_file(at("upper.kml"), "<KML><Document/></KML>");
    kml_test::write_file(at("nokml.kmz"),
                         kml_test::kmz({{"a.txt", "x"}, {".kml", "<kml/>"}, {"dir.kml/", ""}}));
    server.set("/gone.kml", http_test::route{404, {}, "no"});
    const struct
    {
        std::string path;
        uint32_t id;
    } rows[] = {{at("upper.kml"), 138}, {at("missing.kml"), 143},       {at("missing.kmz"), 143},
                {at("nokml.kmz"), 138}, {server.url("/gone.kml"), 143}, {server.url("/gone.kmz"), 143}};
    for (const auto &row : rows)
    {
        EXPECT_FALSE(kml.load(wide(row.path), nullptr)) << row.path;
        EXPECT_EQ(error_of(kml), message(row.id, row.path)) << row.path;
    }
    EXPECT_NE(message(142, "x").find(L"x"), std::wstring::npos);
}

TEST_F(KmlLoad, DamagedKmzEntryIsReported)
{
    std::string body = "<kml><Document id=\"d\">";
    for (int i = 0; i < 400; ++i)
        body += "<Placemark id=\"p" + std::to_string(i * 7919 % 1000) + "\"/>";
    body += "</Document></kml>";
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
    kml_test::write_file(at("two.kml"), "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document id=\"a\"/>"
                                        "<!-- note --><Other id=\"o\"/><Folder id=\"b\"/></kml>");
    kml_test::write_file(at("empty.kml"), "<kml><Style id=\"s\"/></kml>");
    ASSERT_TRUE(load("two.kml"));
    EXPECT_EQ(root_id(kml), L"b");
    EXPECT_STREQ(kml.feature()->TagName(), L"Folder");
    EXPECT_EQ(std::wstring(kml.filename().c_str()), std::wstring(wide(at("two.kml")).c_str()));
    EXPECT_FALSE(kml.is_modified());

    kml.modify(true);
    kml_test::write_file(at("broken.kml"), "<kml><Document></Folder></kml>");
    EXPECT_FALSE(load("broken.kml"));
    EXPECT_EQ(root_id(kml), L"b");
    EXPECT_EQ(std::wstring(kml.filename().c_str()), std::wstring(wide(at("two.kml")).c_str()));
    EXPECT_TRUE(kml.is_modified());

    // A root without features loads as an empty document.
    ASSERT_TRUE(load("empty.kml"));
    EXPECT_FALSE(kml.feature());
}

TEST_F(KmlLoad, MismatchedTagReportsTheParsersReasonWithoutRetry)
{
    const std::string text = "<kml><Document></Folder></kml>";
    kml_test::write_file(at("broken.kml"), text);
    const xml::document_ptr direct = platform::xml::create_document();
    ASSERT_FALSE(direct->load(text.data(), text.size()));
    CStringW reason = direct->parseError().reason.c_str();
    reason.TrimRight(L"\r\n");
    EXPECT_FALSE(load("broken.kml"));
    EXPECT_EQ(error_of(kml), std::wstring(reason.GetString()));
    EXPECT_FALSE(error_of(kml).empty());
}

TEST_F(KmlLoad, UndeclaredShiftJisLoadsAsShiftJisForJapaneseUsersAndAsLatin1ForOthers)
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
        EXPECT_EQ(root_id(kml), L"\u0093\u00fa\u0096{");
    }
}

TEST_F(KmlLoad, WrongDeclarationIsReplacedNotPrepended)
{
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
    if (!tls.ready())
        GTEST_SKIP() << "no openssl server for the https case";
    const std::string address = tls.url() + "doc.kml";
    EXPECT_FALSE(kml.load(wide(address), nullptr));
    EXPECT_EQ(error_of(kml), message(143, address));
    EXPECT_EQ(root_id(kml), L"zipped");
}

TEST_F(KmlSave, KmlFileHasOneDeclarationAndCrLfEnds)
{
    kml_test::write_file(at("in.kml"), "<kml><Document id=\"d&amp;1\"/></kml>");
    ASSERT_TRUE(load("in.kml"));
    kml.modify(true);
    ASSERT_TRUE(kml.save(wide(at("out.kml")), nullptr, nullptr));
    EXPECT_FALSE(kml.is_modified());
    EXPECT_EQ(std::wstring(kml.filename().c_str()), std::wstring(wide(at("out.kml")).c_str()));
    const std::string text = kml_test::read_file(at("out.kml"));
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    ASSERT_EQ(declaration.size(), 40u);
    EXPECT_EQ(text.compare(0, 40, declaration), 0) << text;
    EXPECT_EQ(count_of(text, "<?xml"), 1u);
    EXPECT_EQ(text.substr(text.size() - 8), "</kml>\r\n");
    EXPECT_NE(text.find("<kml xmlns=\"http://www.opengis.net/kml/2.2\">"), std::string::npos);
    EXPECT_NE(text.find("<Document id=\"d&amp;1\"/>"), std::string::npos);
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
        CImageSource source(kml.filename(), kml.image_cache());
        for (const std::wstring &name :
             {std::wstring(L"./b.png"), std::wstring(L"a.png"), server.wurl("/w.png")})
            EXPECT_FALSE(source.get_image(CStringW(name.c_str()), true).empty());
    }
    ASSERT_TRUE(kml.save(wide(at("out.kmz")), nullptr, L"  doc.kml "));
    const std::string archive = kml_test::read_file(at("out.kmz"));
    EXPECT_EQ(entry_names(archive), (std::vector<std::string>{"doc.kml", "a.png", "b.png"}));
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
    kml.image_cache().add_image(CStringW(std::wstring(70000, L'n').c_str()) + L".png", raw, image_buffer());
    EXPECT_FALSE(kml.save(wide(at("kept.kmz")), nullptr, L"doc.kml"));
    EXPECT_EQ(error_of(kml), message(141, at("kept.kmz")));
    EXPECT_EQ(kml_test::read_file(at("kept.kmz")), "previous archive");

    // An unwritable target: a folder nobody may add to (immutable as well when run as root).
    const std::string locked = at("locked");
    kml_test::write_file(locked + "/kept.kml", "previous document");
    bool refused = false;
    {
        const orva_test::locked_folder lock(locked);
        refused = lock.locked();
        if (refused)
        {
            EXPECT_FALSE(kml.save(wide(locked + "/kept.kml"), nullptr, nullptr));
            EXPECT_EQ(error_of(kml), message(140, locked + "/kept.kml"));
            EXPECT_EQ(kml_test::read_file(locked + "/kept.kml"), "previous document");
            EXPECT_EQ(files_in(locked), 1u);
        }
    }

    // A target in a folder that does not exist cannot be created either.
    EXPECT_FALSE(kml.save(wide(at("nowhere/x.kml")), nullptr, nullptr));
    EXPECT_EQ(error_of(kml), message(140, at("nowhere/x.kml")));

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
    Feature &top = *folder->features.front();
    kml_test::write_file(at("kept.kml"), "previous document");

    // In the description, the name, and a name that itself holds the character (shown with a space).
    const struct
    {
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
    folder->name = L"Hi\x02lls";
    top.name = L"Top";
    EXPECT_FALSE(kml.save(wide(at("kept.kml")), nullptr, nullptr));
    EXPECT_EQ(error_of(kml).substr(0, 31), L"The Folder \"Hi lls\": The text o");
}

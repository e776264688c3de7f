// Expansion of include elements over files of a private folder, with the kernel's English texts.
#include <orva_test_paths.h>
#include "config_test_util.h"

#include <orva/format.h>
#include <orva/kernel_strings.h>
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/xml_inclusion.h>

#include <platform/os_path.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace ORVA;
using namespace ORVA::xml;

// The length is taken from the CStringW itself, so an empty string gives an empty result and the
// copy does not stop at an embedded null.
std::wstring text(const CStringW &s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// The kernel's message with its arguments filled.
std::wstring kernel_message(unsigned id, const wchar_t *first, const wchar_t *second = nullptr)
{
    // Both slots are passed with a count of 2 even when second is null, so leave second out only
    // for a message that takes one argument.
    const wchar_t *args[] = {first, second};
    return text(FormatString(kernel_string(id), args, 2));
}

// The document as one line of markup without its declaration.
std::string markup(const document_ptr &doc, const std::string &file)
{
    // The document goes through a real file, so whatever was stored under this name is replaced;
    // the tests use out.xml for this to keep their inputs intact.
    saveDocument(doc, pathname(files_test::wide(file).c_str()));
    std::string saved = files_test::read_file(file);
    // The cut falls just past the two characters that close the declaration, so the saved text
    // must have one.
    saved = saved.substr(saved.find("?>") + 2);
    std::string out;
    bool space = false;
    for (char c : saved)
    {
        if (c == '\n' || c == ' ')
        {
            // A line break drops the pending space, and a space counts only when it follows
            // something other than a closing bracket. Indentation between elements thus vanishes,
            // while the space in <common a="1"> survives and a run of spaces shrinks to one.
            space = c == ' ' && !out.empty() && out.back() != '>';
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Fixture whose tests share one main document, one inclusion context and the message of the latest
// expansion. The context keeps loaded documents between calls, so a test that rewrites its files
// must replace it first.
class XmlInclusion : public config_test::ConfigFiles
{
protected:
    void SetUp() override
    {
        ConfigFiles::SetUp();
        // Instances left from earlier are dropped first, then the language folder is set, and only
        // then are new instances made.
        resource_mgr::cleanup_instances();
        const pathname lang(platform::from_os_name(orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/").c_str());
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(path(""), lang));
        ASSERT_TRUE(resource_mgr::initialize_instances(nullptr));
        ASSERT_TRUE(kernel_strings_loaded());
        // With an empty text here, an expected and an actual message could both be empty and
        // compare equal without proving anything.
        ASSERT_FALSE(kernel_string(kstr_circularReference).IsEmpty());
    }
    void TearDown() override { resource_mgr::cleanup_instances(); }

    void write(const char *name, const std::string &body)
    {
        // The declaration is added here, so the bodies in the tests start at their root element.
        files_test::write_file(file(name), "<?xml version=\"1.0\"?>\n" + body);
    }

    // Loads the file and expands its root: the result, with the message in message.
    node_ptr expand(const char *name)
    {
        // A failed load is reported but does not stop the helper, since it has to return a node.
        EXPECT_TRUE(main.loadDocument(path(name), nullptr, false, false, nullptr)) << name;
        CInclusion level(context, main);
        // The expansion changes main in place and returns null on failure, so callers look at main
        // afterwards to see the result.
        const node_ptr root = level.Process();
        message = text(context.GetMessageW());
        return root;
    }

    // The kernel's messages name files by full path, so expected texts must be built from the same
    // form.
    std::wstring full(const char *name) const { return text(path(name).get_full_pathname().string()); }

    CConfiguration main;
    CInclusion::CContext context;
    std::wstring message;
};

TEST_F(XmlInclusion, HrefWithoutPointerTakesTheRootOfTheFileBeside)
{
    // The -p option creates sub and sub/inner in one step, before the files that go into them.
    ASSERT_EQ(std::system(("mkdir -p " + file("sub/inner")).c_str()), 0);
    write("sub/main.xml", "<main><include href='common.xml'/><tail/></main>");
    // An included file's own hrefs are relative to its folder, not to the including file's.
    write("sub/common.xml", "<common a='1'><x>t</x><include href='inner/leaf.xml'/></common>");
    write("sub/inner/leaf.xml", "<leaf><include href='../../top.xml'/></leaf>");
    write("top.xml", "<top/>");
    // These two decoys sit where a wrongly resolved href would land: common.xml beside the outer
    // top.xml, and top.xml in sub. Either one would put <wrong/> into the result.
    write("common.xml", "<wrong/>");
    write("sub/top.xml", "<wrong/>");
    const node_ptr root = expand("sub/main.xml");
    ASSERT_TRUE(root) << std::string(message.begin(), message.end());
    // The returned node is the document's own root, not a copy of it.
    EXPECT_EQ(root, node_ptr(main.document()->documentElement()));
    EXPECT_EQ(markup(main.document(), file("out.xml")),
              "<main><common a=\"1\"><x>t</x><leaf><top/></leaf></common><tail/></main>");
    // An independent parser confirms that the saved result is well-formed; the test needs xmllint
    // on the command path.
    EXPECT_EQ(std::system(("xmllint --noout " + file("out.xml")).c_str()), 0);
}

TEST_F(XmlInclusion, PointersSelectInTheSameOrTheNamedDocument)
{
    // The inner pointer is looked up in parts.xml, where it stands, although the outer include is
    // in main.xml.
    write("parts.xml", "<parts><p n='1'/><p n='2'><include pointer='/parts/p[1]'/></p></parts>");
    // Blanks around a pointer are ignored. The capitalised Include is an ordinary element: if it
    // were expanded, the absent missing.xml would make the whole expansion fail.
    write("main.xml", "<m><v>1</v><include pointer=' /m/v '/><include href='parts.xml' pointer='//p[@n=2]'/>"
                      "<Include href='missing.xml'/></m>");
    ASSERT_TRUE(expand("main.xml")) << std::string(message.begin(), message.end());
    EXPECT_EQ(markup(main.document(), file("out.xml")),
              "<m><v>1</v><v>1</v><p n=\"2\"><p n=\"1\"/></p><Include href=\"missing.xml\"/></m>");
    EXPECT_TRUE(message.empty());

    // An absolute href, and Process on an include element itself, which gives its copy.
    write("abs.xml", "<a><include href='" + file("parts.xml") + "' pointer='/parts/p[1]'/></a>");
    CConfiguration abs;
    ASSERT_TRUE(abs.loadDocument(path("abs.xml"), nullptr, false, false, nullptr));
    // A new context keeps documents cached by the first expansion out of this one.
    CInclusion::CContext other;
    CInclusion level(other, abs);
    const node_ptr copy = level.Process(L"/a/include");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->nodeName(), L"p");
    // The copy has taken the place of the include, which was the first child of the root.
    EXPECT_EQ(copy, abs.document()->documentElement()->firstChild());
    // A null node raises an error, unlike a failed inclusion, which returns null and leaves a
    // message.
    EXPECT_THROW(level.Process(node_ptr()), dom_error);
}

TEST_F(XmlInclusion, AFileIsLoadedOnceAndIncludedInItsExpandedForm)
{
    write("leaf.xml", "<leaf/>");
    write("c.xml", "<c><include href='leaf.xml'/></c>");
    // The second reference differs in case, so only the cache (whose keys fold case) finds it.
    write("main.xml", "<m><include href='c.xml'/><include href='./C.XML' pointer='/c'/></m>");
    ASSERT_TRUE(expand("main.xml")) << std::string(message.begin(), message.end());
    EXPECT_EQ(markup(main.document(), file("out.xml")), "<m><c><leaf/></c><c><leaf/></c></m>");

    // The cached document itself was expanded in place.
    const document_ptr cached = context.EnsureDocument(path("c.xml").get_full_pathname());
    ASSERT_TRUE(cached);
    // The cached root still has its content after two inclusions, so each inclusion took a copy
    // instead of moving the nodes.
    EXPECT_EQ(markup(cached, file("out.xml")), "<c><leaf/></c>");
}

TEST_F(XmlInclusion, CircularReferencesFail)
{
    // In each case the error names main.xml and the include where the chain started, even when the
    // loop closes in the other file. For the second case, a's include leads to b, whose include
    // leads back to a, and the report is //r/a/include. In the last case the include in t has
    // already finished, so it must not be the one reported.
    struct
    {
        const char *what;
        const char *main;
        const char *other;
        const wchar_t *xpath;
    } const cases[] = {
        {"pointer to an element around the include", "<r><a><include pointer='/r/a'/></a></r>", nullptr,
         L"//r/a/include"},
        {"pointers at each other's elements",
         "<r><a><include pointer='/r/b'/></a><b><include pointer='/r/a'/></b></r>", nullptr,
         L"//r/a/include"},
        {"files including each other's roots", "<r><include href='other.xml'/></r>",
         "<o><include href='main.xml'/></o>", L"//r/include"},
        {"the same after a same-document include",
         "<r><s/><t><include pointer='/r/s'/></t><include href='other.xml'/></r>",
         "<o><include href='main.xml'/></o>", L"//r/include"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        write("main.xml", c.main);
        if (c.other != nullptr)
            write("other.xml", c.other);
        // Without a new context, main.xml and other.xml of the previous case could be served from
        // the cache.
        CInclusion::CContext fresh;
        context = fresh;
        EXPECT_FALSE(expand("main.xml"));
        EXPECT_EQ(message, kernel_message(kstr_circularReference, full("main.xml").c_str(), c.xpath));
        // Checks that the file name really was filled in, which comparing two texts built by the
        // same function would not show.
        EXPECT_NE(message.find(full("main.xml")), std::wstring::npos);
    }
}

TEST_F(XmlInclusion, PointerFailuresNameThePointer)
{
    // The includes are placed in <r x='1'>t...</r>, so /r/@x and /r/text() do find a node, only
    // not an element, while /r/none finds nothing. A blank pointer counts as unspecified, and that
    // message gives the include's own path because there is no pointer to quote.
    struct
    {
        const char *include;
        std::wstring expected;
    } const cases[] = {
        {"<include/>", kernel_message(kstr_pointerUnspecified, full("main.xml").c_str(), L"//r/include")},
        {"<include pointer='  '/>",
         kernel_message(kstr_pointerUnspecified, full("main.xml").c_str(), L"//r/include")},
        {"<include pointer='/r/@x'/>", kernel_message(kstr_pointerReferenceIsNotAnElement, L"/r/@x")},
        {"<include pointer='/r/text()'/>", kernel_message(kstr_pointerReferenceIsNotAnElement, L"/r/text()")},
        {"<include pointer='/r/none'/>", kernel_message(kstr_pointerReferenceNotFound, L"/r/none")},
        {"<include href='main.xml' pointer='/r/none'/>",
         kernel_message(kstr_pointerReferenceNotFound, L"/r/none")},
        {"<include pointer='/r/['/>", kernel_message(kstr_invalidPointer, L"/r/[")},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.include);
        write("main.xml", std::string("<r x='1'>t") + c.include + "</r>");
        CInclusion::CContext fresh;
        context = fresh;
        EXPECT_FALSE(expand("main.xml"));
        EXPECT_EQ(message, c.expected);
        // The failing include stays where it was.
        EXPECT_TRUE(main.queryNode(L"/r/include"));
    }
    // Shows that the text has a place for the pointer; otherwise the comparisons above could pass
    // without it.
    EXPECT_NE(kernel_message(kstr_invalidPointer, L"/r/[").find(L"/r/["), std::wstring::npos);
}

TEST_F(XmlInclusion, AMissingFileGivesItsLoadMessage)
{
    write("main.xml", "<r><include href='gone.xml'/></r>");
    // A separate load of the same path supplies the expected text, so the test requires the
    // inclusion to pass the loader's message on unchanged.
    CConfiguration probe;
    LoadErrorInfo info;
    // The full path is used because the message contains the file name in the form it was given to
    // the loader.
    ASSERT_FALSE(probe.loadDocument(path("gone.xml").get_full_pathname(), &info, false, false, nullptr));
    const std::wstring expected = text(info.getMessage());
    ASSERT_NE(expected.find(L"gone.xml"), std::wstring::npos);
    EXPECT_FALSE(expand("main.xml"));
    EXPECT_EQ(message, expected);
}
} // namespace

// The library's start-up objects, its exceptions and module resources.
#include <orva/ui/afx_exceptions.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/view_statics.h>

#include "view_resource_table.h"

#include <orva/path_conf.h>

#include <gtest/gtest.h>
#include <orva_test_paths.h>

#include <cmath>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace ORVA
{
namespace
{
// The limits below are written in degrees and converted with this factor; EXPECT_DOUBLE_EQ allows
// a few units in the last place, so the table may round slightly differently.
constexpr double kStartupDegree = std::numbers::pi / 180.0;

TEST(ViewStatics, PlaneZonesAreHeldInRadians)
{
    // The table counts from zero while zones count from one: zone 9 sits at index 8, and the
    // messages below print zone + 1.
    const latlon_range &zone9 = plane_zone_bounds()[8];
    EXPECT_DOUBLE_EQ(zone9.south, 27.9 * kStartupDegree);
    EXPECT_DOUBLE_EQ(zone9.west, 138.5 * kStartupDegree);
    EXPECT_DOUBLE_EQ(zone9.north, 38 * kStartupDegree);
    EXPECT_DOUBLE_EQ(zone9.east, 141.2 * kStartupDegree);
    // Every zone is a proper box inside Japan's longitudes.
    for (int zone = 0; zone < kPlaneZoneCount; ++zone)
    {
        const latlon_range &b = plane_zone_bounds()[zone];
        // Strict comparisons also reject a zone left at all zeros or with its sides swapped.
        EXPECT_LT(b.south, b.north) << zone + 1;
        EXPECT_LT(b.west, b.east) << zone + 1;
        EXPECT_GT(b.west, 122 * kStartupDegree) << zone + 1;
        EXPECT_LT(b.east, 155 * kStartupDegree) << zone + 1;
    }
    // Index 18 is zone 19, whose east edge of 154.1 degrees still lies under the 155 used as the
    // limit above.
    EXPECT_DOUBLE_EQ(plane_zone_bounds()[18].east, 154.1 * kStartupDegree);
}

TEST(ViewStatics, TheCancelExceptionIsOneObjectThatIsNeverDeleted)
{
    // Starting from null lets the test tell a throw that never came from one that was caught.
    CException *caught[2] = {nullptr, nullptr};
    // The loop variable is a reference to the pointer, so the handler's assignment lands in the
    // array and outlives the handler.
    for (CException *&slot : caught)
    {
        try
        {
            ORVAThrowCancelException();
        }
        catch (CException *e)
        {
            slot = e;
            // A handler that does not know which exception it holds calls Delete; for the shared
            // object this must free nothing.
            e->Delete();
        }
    }
    // This has to be fatal, because the pointers are dereferenced further down.
    ASSERT_NE(caught[0], nullptr);
    EXPECT_EQ(caught[0], caught[1]);
    EXPECT_EQ(caught[0], view_cancel_exception());
    // Still alive after two deletions: the sanitizer build would report a use after free here.
    EXPECT_FALSE(caught[1]->m_bAutoDelete);
    EXPECT_TRUE(caught[1]->IsKindOf(RUNTIME_CLASS(CORVACancelException)));
    // The buffer starts as "x", so an empty text afterwards shows that the call wrote a terminator
    // although it returned false.
    wchar_t text[8] = L"x";
    EXPECT_FALSE(caught[1]->GetErrorMessage(text, 8));
    EXPECT_STREQ(text, L"");
}

TEST(ViewExceptions, WrappersCopyTheTextsOfWhatTheyCarry)
{
    wchar_t text[16];
    // 99 is only a marker: a zero afterwards must have been written by the call.
    unsigned help = 99;
    const CStdException standard(std::runtime_error("x"));
    EXPECT_TRUE(standard.GetErrorMessage(text, 16, &help));
    EXPECT_STREQ(text, L"x");
    EXPECT_EQ(help, 0u);
    // A null buffer and a zero size are both refused with false, even though the exception has a
    // text.
    EXPECT_FALSE(standard.GetErrorMessage(nullptr, 16));
    EXPECT_FALSE(standard.GetErrorMessage(text, 0));

    const CComException com(platform::xml::dom_error(platform::E_FAIL, L"bad element name"));
    // The size counts the terminator: 8 leaves room for the seven characters "bad ele".
    EXPECT_TRUE(com.GetErrorMessage(text, 8));
    EXPECT_STREQ(text, L"bad ele"); // cut to the buffer and terminated
    // An empty description still counts as a message here and gives true, whereas the empty
    // CORVASimpleException below gives false.
    const CComException silent(platform::xml::dom_error(platform::E_FAIL, L""));
    EXPECT_TRUE(silent.GetErrorMessage(text, 16));
    EXPECT_STREQ(text, L"");

    const CORVASimpleException simple(L"disk full");
    EXPECT_TRUE(simple.GetErrorMessage(text, 16));
    EXPECT_STREQ(text, L"disk full");
    const CORVASimpleException empty(L"");
    EXPECT_FALSE(empty.GetErrorMessage(text, 16));
    EXPECT_STREQ(text, L"");
}

TEST(ViewExceptions, ExceptionMessagesFallBackToUnknownError)
{
    wchar_t buffer[32];
    EXPECT_STREQ(GetExceptionMessage(nullptr, buffer, 32, false).GetString(), L"Unknown error");
    // The last argument of GetExceptionMessage decides ownership: true leaves the exception to the
    // caller, false deletes it. It must therefore be on the heap, and the call with false must be
    // its last use.
    auto *e = new CORVASimpleException(L"broken");
    EXPECT_STREQ(GetExceptionMessage(e, buffer, 32, true).GetString(), L"broken");
    // Without a buffer there is nowhere to put the text, so the fallback is returned although the
    // exception has one.
    EXPECT_STREQ(GetExceptionMessage(e, nullptr, 32, true).GetString(), L"Unknown error");
    EXPECT_STREQ(GetExceptionMessage(e, buffer, 32, false).GetString(), L"broken"); // deletes it
    // This exception has no message of its own, hence the fallback; it also survives the request
    // to delete it.
    auto *cancel = view_cancel_exception();
    EXPECT_STREQ(GetExceptionMessage(cancel, buffer, 32, false).GetString(), L"Unknown error");
}

TEST(ViewStatics, MediaErrorTextsFallBackToTheCode)
{
    wchar_t buffer[32];
    // The count leaves out the terminator: 7 characters of "Error: " and 10 of the hexadecimal
    // code make 17.
    EXPECT_EQ(AMGetErrorTextW(platform::E_NOTIMPL, buffer, 32), 17u);
    EXPECT_STREQ(buffer, L"Error: 0x80004001");
    // A buffer of 8 holds the seven characters of the prefix and a terminator, so the code itself
    // is cut off completely.
    EXPECT_EQ(AMGetErrorTextW(0x1F, buffer, 8), 7u);
    EXPECT_STREQ(buffer, L"Error: ");
    EXPECT_EQ(AMGetErrorTextW(0x1F, nullptr, 8), 0u);
}

// Each byte of the path is widened on its own, so the build path has to be plain ASCII.
pathname startup_language_folder(const char *language)
{
    const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/" + language + "/";
    return pathname(std::wstring(dir.begin(), dir.end()).c_str());
}

TEST(ViewResources, TheTableHasUniqueIdsAndKeys)
{
    const resource_initialize_data &table = view_resource_table();
    // The count is one above the largest allowed id; the last loop of this test checks each string
    // id against the same 403.
    EXPECT_EQ(table.string_id_count, 403);
    const struct
    {
        const resource_id_name_pair *pairs;
        int count;
    } parts[] = {{table.strings, table.string_count},
                 {table.dialogs, table.dialog_count},
                 {table.controls, table.control_count}};
    for (const auto &part : parts)
    {
        // The sets are made anew for each list, so an id or key must be unique within its list but
        // may occur again in another.
        std::set<uint32_t> ids;
        std::set<std::wstring> keys;
        // Each count includes a closing entry with a null name. The loops stop at i + 1 < count,
        // so a list without that entry would have its last real pair skipped.
        ASSERT_EQ(part.pairs[part.count - 1].name, nullptr);
        for (int i = 0; i + 1 < part.count; ++i)
        {
            // insert gives false in second when the value is already there, which is how a
            // duplicate shows.
            EXPECT_TRUE(ids.insert(part.pairs[i].id).second) << part.pairs[i].id;
            EXPECT_TRUE(keys.insert(part.pairs[i].name).second);
        }
    }
    for (int i = 0; i + 1 < table.string_count; ++i)
        EXPECT_LT(table.strings[i].id, 403u);
}

TEST(ViewResources, BothLanguagesGiveEveryTextOfTheTable)
{
    for (const char *language : {"ENG", "JPN"})
    {
        // Each language gets its own manager, so texts loaded for ENG cannot hide a gap in JPN.
        // The folders are set before initialize, which then loads from them.
        resource_mgr texts(L"orvaview.res.xml", view_resource_table());
        CPathConf::InitLangSpecificConfigPath(startup_language_folder(language),
                                              startup_language_folder(language));
        ASSERT_TRUE(texts.initialize(nullptr)) << language;
        const resource_initialize_data &table = view_resource_table();
        for (int i = 0; i + 1 < table.string_count; ++i)
        {
            const std::wstring key = table.strings[i].name;
            // This one text is allowed to equal its key, so the comparison would say nothing about
            // it.
            if (key == L"layerColumns")
                continue;
            // A text missing from the file would stand as its key.
            EXPECT_NE(std::wstring(texts.getString(table.strings[i].id).GetString()), key) << language;
        }
        if (std::string(language) == "JPN")
            EXPECT_STREQ(texts.formatString(20, L"1").GetString(), L"1時間");
        else
            EXPECT_STREQ(texts.formatString(22, L"5.25").GetString(), L"5.25 s");
    }
}

TEST(ViewResources, TheCurrentResourceModuleIsPerThreadAndRestoredOnExceptions)
{
    const HINSTANCE program = platform::main_module();
    EXPECT_EQ(AfxGetResourceHandle(), program);
    try
    {
        // The guard needs a name: an unnamed temporary would restore the module at the end of this
        // statement.
        const scoped_resource_module scope(view_module_handle());
        EXPECT_EQ(AfxGetResourceHandle(), view_module_handle());
        HINSTANCE seen_by_other_thread = nullptr;
        // Joining at once makes the thread's write visible before it is read below and keeps the
        // captured local alive long enough.
        std::thread([&] { seen_by_other_thread = AfxGetResourceHandle(); }).join();
        EXPECT_EQ(seen_by_other_thread, program);
        // Leaving by an exception makes stack unwinding run the guard's destructor, rather than
        // the normal end of the block.
        throw std::runtime_error("leaving");
    }
    catch (const std::runtime_error &)
    {
    }
    EXPECT_EQ(AfxGetResourceHandle(), program);
    // Setting null means no module of the thread's own, so the getter answers with the program
    // again and not with null.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), program);
}

TEST(ViewResources, TheSearchFallsBackFromTheCurrentModuleToTheProgram)
{
    // The current module is the view library, which has no such resource: the program's is found.
    const scoped_resource_module scope(view_module_handle());
    binary_resource found;
    // A resource is named either by text with a zero id, as here, or by a null text and a number,
    // as with 7 below.
    EXPECT_EQ(AfxFindResourceHandle({L"probe", 0}, {L"RCDATA", 0}, &found), platform::main_module());
    ASSERT_TRUE(found);
    // The size is passed explicitly, so the data needs no terminator and a wrong length fails as
    // well.
    EXPECT_EQ(std::string(static_cast<const char *>(found.data()), found.size()), "framework resource");
    EXPECT_EQ(AfxFindResourceHandle({nullptr, 7}, {L"RCDATA", 0}, &found), platform::main_module());
    // found still holds the previous hit at this point; a failed search must empty it as well as
    // return null.
    EXPECT_EQ(AfxFindResourceHandle({L"missing", 0}, {L"RCDATA", 0}, &found), nullptr);
    EXPECT_FALSE(found);
}

TEST(ViewResources, WindowClassesAreRegisteredPerModuleByName)
{
    // This relies on no other test in the process registering the same name, since registration
    // outlasts the call that made it.
    EXPECT_FALSE(ORVAIsWndClassRegistered(view_module_handle(), L"ORVATestClass"));
    ORVARegisterWndClass(L"ORVATestClass", nullptr, nullptr, kORVAControlClassStyle);
    ORVARegisterWndClass(L"ORVATestClass", nullptr, nullptr, kORVAControlClassStyle); // once is enough
    EXPECT_TRUE(ORVAIsWndClassRegistered(view_module_handle(), L"ORVATestClass"));
    EXPECT_FALSE(ORVAIsWndClassRegistered(platform::main_module(), L"ORVATestClass"));
    bool raised = false;
    try
    {
        ORVARegisterWndClass(L"", nullptr, nullptr, kORVAControlClassStyle);
    }
    catch (CException *e)
    {
        // The type is tested before Delete, after which the pointer may no longer be used.
        raised = e->IsKindOf(RUNTIME_CLASS(CResourceException));
        e->Delete();
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(kORVAControlClassStyle, 0x0001u | 0x0002u | 0x0008u | 0x4000u);
}
} // namespace
} // namespace ORVA

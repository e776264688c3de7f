// Dialog templates rewritten from the dialogs section of a module's resource XML: one table of
// XML cases over an extended and a classic fixture, compared with templates built field by field,
// and the logged failures.
#include <orva/ui/dialog_template.h>

#include <orva/path_conf.h>
#include <orva/syslog.h>

#include "dialog_module_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ORVA
{
namespace
{
// A template as fields; encode writes the bytes in the extended or the classic layout.
struct tpl_item
{
    // The position and size below are in dialog units, and the cast in encode keeps negative
    // values: -1 is written as FF FF.
    uint32_t style = 0x50000000;
    uint32_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    // The default is the button class; extended_fixture sets 0x82 for the static and 0x81 for the
    // edit.
    uint16_t class_ordinal = 0x80;
    std::u16string title;
    // Any value from 0 up counts as an ordinal in encode and wins over title; -1 means the text is
    // written, even when it is empty.
    int title_ordinal = -1; // an ordinal title in place of the text
    std::vector<unsigned char> extra;
};

// The defaults are the stored state the cases start from. Weight 700 and italic 1 differ from the
// 400 and 0 a rewrite gives, so a rewrite that left them alone would fail the comparison.
struct tpl_fields
{
    bool extended = true;
    // kDS_SETFONT alone decides whether encode writes the font fields; kDS_FIXEDSYS only changes
    // the style value.
    uint32_t style = 0x80C80000 | kDS_SETFONT | kDS_FIXEDSYS;
    int16_t x = 0, y = 0, cx = 180, cy = 90;
    std::u16string caption = u"Stored";
    uint16_t point_size = 9, weight = 700;
    uint8_t italic = 1, charset = 128;
    std::u16string face = u"MS UI Gothic";
    std::vector<tpl_item> items;
};

// Appends little-endian values to b. Alignment is counted from the start of b, so a template has
// to begin at its first byte.
struct tpl_bytes
{
    std::vector<unsigned char> b;
    void u8(unsigned v) { b.push_back(static_cast<unsigned char>(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    // Low word first: 0x80C80000 becomes 00 00 C8 80.
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // The terminating zero is written for an empty string too, which is then a single zero word.
    void str(const std::u16string &s)
    {
        for (char16_t c : s)
            u16(c);
        u16(0);
    }
    void pad4()
    {
        while (b.size() % 4)
            u8(0);
    }
};

// Both layouts carry the same fields but differ in the order of the header, the width of the ids,
// the font fields and the way creation data is counted. The part before the menu takes 26 bytes in
// the extended layout and 18 in the classic one.
std::vector<unsigned char> encode(const tpl_fields &t)
{
    tpl_bytes o;
    if (t.extended)
    {
        // Version 1 and the 0xFFFF signature mark the extended layout; a classic template starts
        // directly with its style.
        o.u16(1);
        o.u16(0xFFFF);
        o.u32(0);
        o.u32(0);
        o.u32(t.style);
    }
    else
    {
        o.u32(t.style);
        o.u32(0);
    }
    o.u16(static_cast<unsigned>(t.items.size()));
    for (int16_t v : {t.x, t.y, t.cx, t.cy})
        o.u16(static_cast<uint16_t>(v));
    o.u16(0); // menu
    o.u16(0); // class
    o.str(t.caption);
    if (t.style & kDS_SETFONT)
    {
        o.u16(t.point_size);
        // The classic layout has no room for weight, italic and charset, so their values in
        // tpl_fields have no effect there.
        if (t.extended)
        {
            o.u16(t.weight);
            o.u8(t.italic);
            o.u8(t.charset);
        }
        o.str(t.face);
    }
    for (const tpl_item &item : t.items)
    {
        // Each item starts on a 4-byte boundary. The first extended item lands on byte 76 without
        // padding; the second moves from 126 to 128.
        o.pad4();
        if (t.extended)
        {
            o.u32(0);
            o.u32(0);
            o.u32(item.style);
        }
        else
        {
            o.u32(item.style);
            o.u32(0);
        }
        for (int16_t v : {item.x, item.y, item.cx, item.cy})
            o.u16(static_cast<uint16_t>(v));
        if (t.extended)
            o.u32(item.id);
        else
            o.u16(item.id);
        // 0xFFFF announces an ordinal where a class name could stand; the title below uses the
        // same mark.
        o.u16(0xFFFF);
        o.u16(item.class_ordinal);
        if (item.title_ordinal >= 0)
        {
            o.u16(0xFFFF);
            o.u16(static_cast<unsigned>(item.title_ordinal));
        }
        else
            o.str(item.title);
        if (t.extended)
        {
            // The extended count covers the data alone: three bytes give 3, and the padding byte
            // after them is not counted.
            o.u16(static_cast<unsigned>(item.extra.size()));
            o.b.insert(o.b.end(), item.extra.begin(), item.extra.end());
            if (item.extra.size() % 2)
                o.u8(0);
        }
        else
        {
            // The classic count includes its own two bytes: three bytes of data give 5, while no
            // data gives 0, not 2.
            o.u16(item.extra.empty() ? 0 : static_cast<unsigned>(item.extra.size() + 2));
            o.b.insert(o.b.end(), item.extra.begin(), item.extra.end());
            if (item.extra.size() % 2)
                o.u8(0);
        }
    }
    // At most three bytes of padding end the template, a bound the loop over cuts in the failure
    // test relies on.
    o.pad4();
    return o.b;
}

// The extended fixture: a bold font, an OK button without key, a static whose title is an icon
// ordinal (with creation data), and edit 3016.
tpl_fields extended_fixture()
{
    tpl_fields t;
    tpl_item ok;
    ok.id = 1;
    ok.x = 120, ok.y = 70, ok.cx = 50, ok.cy = 14;
    ok.title = u"OK-stored";
    tpl_item icon;
    icon.id = 3040;
    icon.class_ordinal = 0x82;
    icon.x = 7, icon.y = 7, icon.cx = 20, icon.cy = 20;
    icon.title_ordinal = 100;
    // An odd length, so the padding byte is exercised in front of the edit.
    icon.extra = {1, 2, 3};
    tpl_item edit;
    edit.id = 3016;
    edit.class_ordinal = 0x81;
    edit.x = 40, edit.y = 7, edit.cx = 60, edit.cy = 14;
    // The cases address the items by this order: 0 is the OK button, 1 the icon, 2 the edit.
    t.items = {ok, icon, edit};
    return t;
}

// The edit is dropped, so a classic case may only touch items 0 and 1.
tpl_fields classic_fixture()
{
    tpl_fields t = extended_fixture();
    t.extended = false;
    t.items.pop_back();
    return t;
}

// The font a rewritten template carries: weight 400, italic off.
void font(tpl_fields &t, const char16_t *face, uint16_t size, uint8_t charset)
{
    // Only the extended layout loses kDS_FIXEDSYS; a classic style keeps it.
    t.style = t.extended ? ((t.style & ~kDS_FIXEDSYS) | kDS_SETFONT) : (t.style | kDS_SETFONT);
    t.face = face;
    t.point_size = size;
    t.charset = t.extended ? charset : t.charset;
    t.weight = 400;
    t.italic = 0;
}

using DialogTemplate = dialog_test::DialogModuleTest;

// Each case encodes a fixture, loads it with the case's XML and compares the result byte for byte
// with the same fixture after expect has changed its fields. An expect function therefore names
// only what the XML should alter.
TEST_F(DialogTemplate, OverridesRewriteTheFixturesAsBuiltFieldByField)
{
    struct
    {
        const char *name;
        bool classic;
        std::string xml;
        void (*expect)(tpl_fields &);
    } cases[] = {
        {"defaults give the first installed face, size 9, charset 1", false,
         R"(<defaults fontFace="No Such Face;DejaVu Sans"/>)",
         [](tpl_fields &t) { font(t, u"DejaVu Sans", 9, 1); }},
        {"font size 0 gives 9", false,
         R"(<dialog id="testDialog" fontFace="DejaVu Sans" fontSize="0" fontCharset="128"/>)",
         [](tpl_fields &t) { font(t, u"DejaVu Sans", 9, 128); }},
        {"the dialog node's font wins over defaults", false,
         R"(<defaults fontFace="DejaVu Sans" fontSize="12"/><dialog id="testDialog" fontFace="DejaVu Serif;DejaVu Sans" fontSize="10"/>)",
         [](tpl_fields &t) { font(t, u"DejaVu Serif", 10, 1); }},
        {"size without blanks", false, R"(<dialog id="testDialog" size="200,100"/>)",
         [](tpl_fields &t) { t.cx = 200, t.cy = 100; }},
        {"size with blanks and a trimmed caption", false,
         R"(<dialog id="testDialog" size="200 , 100" caption="  Title  "/>)",
         [](tpl_fields &t) { t.cx = 200, t.cy = 100, t.caption = u"Title"; }},
        {"a size out of range is ignored, the caption applies", false,
         R"(<dialog id="testDialog" size="40000, 100" caption="Title"/>)",
         [](tpl_fields &t) { t.caption = u"Title"; }},
        {"a control keyed by name beats the decimal one", false,
         R"(<dialog id="testDialog"><control id="3016" caption="by id"/><control id="edtJprZone" caption=" by key "/></dialog>)",
         [](tpl_fields &t) { t.items[2].title = u" by key "; }},
        {"the decimal key applies without the named one", false,
         R"(<dialog id="testDialog"><control id="3016" caption="by id" location="1,2" size="3 , 4"/></dialog>)",
         [](tpl_fields &t)
         {
             tpl_item &e = t.items[2];
             e.title = u"by id", e.x = 1, e.y = 2, e.cx = 3, e.cy = 4;
         }},
        {"the OK button from the dialog beats defaults", false,
         R"(<defaults><control id="ok" caption="Default"/></defaults><dialog id="testDialog"><control id="ok" caption="Go"/></dialog>)",
         [](tpl_fields &t) { t.items[0].title = u"Go"; }},
        {"the OK button from defaults, caption and size only", false,
         R"(<defaults><control id="ok" caption="Default" location="1,1" size="60,20"/></defaults>)",
         [](tpl_fields &t)
         {
             // The location in the XML is left out here: from defaults the button keeps its stored
             // 120, 70.
             t.items[0].title = u"Default";
             t.items[0].cx = 60, t.items[0].cy = 20;
         }},
        {"an icon ordinal replaced by a caption keeps the later items", false,
         R"(<dialog id="testDialog"><control id="icoWait" caption="Picture"/></dialog>)",
         [](tpl_fields &t)
         {
             // Without this reset encode would still write ordinal 100 and ignore the title. The
             // text takes 16 bytes in place of 4, so the edit behind it moves.
             t.items[1].title_ordinal = -1;
             t.items[1].title = u"Picture";
         }},
        {"a location out of range is ignored alone", false,
         R"(<dialog id="testDialog"><control id="3016" location="1,-40000" size="5,6"/></dialog>)",
         [](tpl_fields &t) { t.items[2].cx = 5, t.items[2].cy = 6; }},
        {"classic: a font override keeps DS_FIXEDSYS", true,
         R"(<dialog id="testDialog" fontFace="DejaVu Sans" fontSize="11" caption="Classic"><control id="ok" caption="Go"/></dialog>)",
         [](tpl_fields &t)
         {
             font(t, u"DejaVu Sans", 11, 1);
             t.caption = u"Classic";
             t.items[0].title = u"Go";
         }},
        {"classic: the stored font without override", true, R"(<dialog id="testDialog" size="1,2"/>)",
         [](tpl_fields &t) { t.cx = 1, t.cy = 2; }},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        const tpl_fields stored = c.classic ? classic_fixture() : extended_fixture();
        tpl_fields expected = stored;
        // This holds even when the XML names no font, as in the size cases; face, point size,
        // charset and style stay as stored. It comes before expect so that a case can build on it.
        if (stored.extended)
            expected.weight = 400, expected.italic = 0; // the stored font is written plainly
        c.expect(expected);
        const std::vector<unsigned char> bytes = encode(stored);
        const auto res = module(c.xml);
        CORVADialogTemplate copy;
        // A failed load ends the whole test, so the cases after it do not run.
        ASSERT_TRUE(copy.Load(*res, nullptr, 0x7D0, bytes.data(), bytes.size()));
        const std::vector<unsigned char> golden = encode(expected);
        EXPECT_EQ(std::vector<unsigned char>(copy.Data(), copy.Data() + copy.Size()), golden);
    }
}

TEST_F(DialogTemplate, FailuresAreLoggedAndLeaveTheStoredTemplate)
{
    const auto res = module(R"(<defaults fontFace="DejaVu Sans"/>)");
    const std::vector<unsigned char> bytes = encode(extended_fixture());
    CORVADialogTemplate copy;

    // A module without templates (the test program carries a dialog 0x7D0 of its own).
    const auto no_templates = reinterpret_cast<platform::HINSTANCE>(uintptr_t{0x7E560000});
    EXPECT_FALSE(copy.Load(*res, no_templates, 0x7D0));
    EXPECT_NE(log_text().find("Cannot load dialog template with IDD 0x07D0."), std::string::npos);

    // Ten bytes end before the style field of the extended header.
    EXPECT_FALSE(copy.Load(*res, nullptr, 0x7D0, bytes.data(), 10));
    EXPECT_NE(log_text().find("Cannot detect dialog template type: 0x07D0"), std::string::npos);

    // Every cut of the stored template that ends inside its fields is refused, never read past.
    for (size_t cut = 26; cut + 3 < bytes.size(); ++cut)
    {
        // The fixture encodes to 200 bytes, so the cuts run from 26, just past the fixed header,
        // to 196.
        std::vector<unsigned char> shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(copy.Load(*res, nullptr, 0x7D0, shorter.data(), shorter.size())) << cut;
    }
    EXPECT_NE(log_text().find("Load dialog template failed: unexpected exception"), std::string::npos);
    EXPECT_FALSE(copy);

    // Without a defaults node and without the dialog's node nothing is rewritten, not even the font.
    const auto empty = module("");
    // The bytes are complete here, so false from Load can also mean that there was nothing to
    // rewrite.
    EXPECT_FALSE(copy.Load(*empty, nullptr, 0x7D0, bytes.data(), bytes.size()));
}
} // namespace
} // namespace ORVA

// Property items on a test item with one value of every basic class: the map, the XML attribute
// form, the CSV form and the text forms of the values.
#include "scratch_folder.h"

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/ui/property_item.h>

#include <platform/os_path.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace property_item_tests
{
using namespace ORVA;

// Copies by the string's own length and not up to the first nul, and returns a type whose equality
// and failure output gtest handles directly.
std::wstring text_of(const CStringW &s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// Reads in binary so that the tests compare the exact bytes on disk. A file that cannot be opened
// gives an empty string, not an error.
std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The ids are what the maps and label tables below pass as caption ids. Id 0 is in use for
// "general", so the closing pair is told by its null name and not by its id.
constexpr resource_id_name_pair kCaptionPairs[] = {{0, L"general"},   {1, L"count"}, {2, L"comma"},
                                                   {3, L"hiddenCsv"}, {4, L"noCsv"}, {5, L"ratio"},
                                                   {0, nullptr}};
// The 7 matches the array with its closing pair and the 6 its named pairs; adding a caption
// changes both.
constexpr resource_initialize_data kCaptionData = {kCaptionPairs, 7, 6, nullptr, 0, nullptr, 0};

// A base with a row that the derived class inherits and one that it drops.
class base_item : public CORVAPropertyItemImpl
{
public:
    const wchar_t *TagName() const override { return L"base"; }
    // Builds the map on the first call and returns the same one afterwards; a non-null map.entries
    // is the sign that it is built. A local prototype item supplies the members to register. It is
    // gone after the return, so rows address members by offset, which works for any item of the
    // class.
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        if (map.entries)
            return map;
        base_item proto;
        _AddPropertyMapEntry(&proto, entries, proto.m_name, L"name", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.inherited, L"inherited", 0, 0, 0, nullptr);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    // Registered as the second row, right after the name, and test_item relies on that position
    // when it drops the row.
    CORVAPropertyInt inherited{9};
};

class test_item : public base_item
{
public:
    explicit test_item(const resource_mgr *texts = nullptr) : texts_(texts) {}
    // Becomes the element name in the saved XML, which the reload test also uses to find the
    // element again.
    const wchar_t *TagName() const override { return L"testItem"; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        // The early return also means that the first item asked decides the caption table for the
        // whole run: texts_ of a later item is not looked at.
        if (map.entries)
            return map;
        test_item proto;
        // The base rows go in first, so index 0 is the name and index 1 the inherited value. The
        // temporary base_item dies at the end of this statement, but the entries belong to a
        // function static and stay valid.
        _CopyPropertyMapEntries(entries, base_item().GetPropertyMap().entries);
        entries[1].offset = -1; // the inherited row is not shown here
        // A group row has a caption but no member behind it; readers of the map recognise it by
        // its null name.
        _AddGroupMapEntry(&proto, entries, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.count, L"count", 1, 0, 0, texts_);
        // This caption reads "Size, bytes", so the CSV test gets a field that has to be quoted
        // because of its comma.
        _AddPropertyMapEntry(&proto, entries, proto.size, L"size", 2, 0, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.ratio, L"ratio", 5, 0, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.precise, L"precise", 5, 0, 0, texts_);
        // Hidden, yet marked for CSV: the CSV test expects its record, so the hidden flag alone
        // does not decide what is exported.
        _AddPropertyMapEntry(&proto, entries, proto.note, L"note", 3, ORVA_PROP_HIDDEN | ORVA_PROP_CSV, 0,
                             texts_);
        _AddPropertyMapEntry(&proto, entries, proto.flag, L"flag", 4, ORVA_PROP_NOCSV, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.maybe, L"maybe", 1, 0, 0, texts_);
        // Left out of both the XML and the CSV, unlike the row after it, which is saved to XML but
        // has no CSV record.
        _AddPropertyMapEntry(&proto, entries, proto.unsaved, L"unsaved", 1, ORVA_PROP_NOSAVE, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.invisible, L"invisible", 1, 0, 0, texts_);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    // The exchange object compares by identity, so this answers false for the member `invisible`
    // itself and true for every other value, even one with the same text.
    bool OnPropIsVisible(CORVAPropertyExchange &px) override { return !px(invisible); }

    CORVAPropertyInt count{-12};
    // Above 2147483647, the largest signed 32-bit number, so a detour through int would show up in
    // the saved text.
    CORVAPropertyUint size{4000000000u};
    CORVAPropertyFloat ratio{0.1f};
    CORVAPropertyDouble precise{1.0 / 3.0};
    // Holds both a quote and a comma, which the CSV writer must escape and the XML must carry
    // through an attribute.
    CORVAPropertyString note{L"a \"quoted\", text"};
    CORVAPropertyBool flag{true};
    // Starts without a value, which the CSV test sees as an empty field, and accepts a blank text
    // as "no value".
    CORVAPropertyNullableBool maybe{false, false, true};
    CORVAPropertyInt unsaved{77};
    CORVAPropertyString invisible{L"never"};

private:
    const resource_mgr *texts_;
};

// Captions come from a small resource table loaded from a scratch language folder.
class PropertyItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_EQ(system(("mkdir " + scratch.path() + "/conf " + scratch.path() + "/lang").c_str()), 0);
        // The trailing slash makes the scratch path a folder to which "conf" and "lang" are
        // appended.
        pathname root(platform::from_os_name(scratch.path() + "/").c_str());
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf", root + L"lang"));
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before initialize() reads the file. The string ids must match the names in
        // kCaptionPairs.
        std::ofstream(scratch.path() + "/lang/props_test.res.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><strings>"
               "<string id='general'>General</string><string id='count'>Count</string>"
               "<string id='comma'>Size, bytes</string><string id='hiddenCsv'>Note</string>"
               "<string id='noCsv'>Flag</string><string id='ratio'>Ratio</string>"
               "</strings></resources>\n";
        // The table is shared by the whole run, but every test initialises it again from the file
        // in its own scratch folder, so the paths must be set and the file written first.
        ASSERT_TRUE(texts.initialize(nullptr));
    }
    platform_test::scratch_folder scratch;
    // One table for the whole run: the test item's map, built once, keeps the address it was
    // given first.
    static resource_mgr &shared_texts()
    {
        static resource_mgr table{L"props_test.res.xml", kCaptionData};
        return table;
    }
    resource_mgr &texts = shared_texts();
};

TEST_F(PropertyItems, MapKeepsOrderDropsMarkedRowsAndMarksGroups)
{
    test_item item(&texts);
    const ORVA_PROPERTY_MAP_ENTRY *e = item.GetPropertyMap().entries;
    std::vector<std::wstring> names;
    // Stops at the closing entry and leaves `e` on it for the last two checks. The dropped row was
    // marked with the same offset, -1, so finishing the map must have removed it or the walk would
    // end after the name.
    for (; e->offset != -1; ++e)
        names.push_back(e->name ? e->name : L"<group>");
    EXPECT_EQ(names, (std::vector<std::wstring>{L"name", L"<group>", L"count", L"size", L"ratio", L"precise",
                                                L"note", L"flag", L"maybe", L"unsaved", L"invisible"}));
    const ORVA_PROPERTY_MAP_ENTRY &group = item.GetPropertyMap().entries[1];
    EXPECT_EQ(group.flags, 0xC6400000u);
    // The top bit is set, so the flags are negative when read as a signed number.
    EXPECT_LT(static_cast<int32_t>(group.flags), 0);
    EXPECT_EQ(group.offset, 0);
    // Index 2 is `count` because the dropped row leaves no gap: name, group, count.
    EXPECT_EQ(&item.ValueAt(item.GetPropertyMap().entries[2]), &item.count) << "offsets address the member";
    EXPECT_EQ(e->name, nullptr);
    EXPECT_EQ(e->flags, 0u);
}

TEST_F(PropertyItems, SavedElementLoadsBackIntoAFreshItem)
{
    test_item item(&texts);
    // Contains characters that XML must escape, so the name checks both the written entities and
    // their reading back.
    item.Rename(L"first & <one>");
    item.maybe.set_value(true);
    xml::document_ptr doc = xml::createDocument(L"UTF-8");
    xml::element_ptr root = doc->createElement(L"items");
    xml::appendRootElement(doc, root);
    xml::element_ptr saved = item.Save(doc, root);
    ASSERT_TRUE(saved);
    const std::string path = scratch.path() + "/items.xml";
    doc->save(platform::from_os_name(path).c_str());
    // An independent parser confirms that the file is well formed; the check needs xmllint on the
    // path.
    EXPECT_EQ(system(("xmllint --noout " + path).c_str()), 0);

    const std::string written = read_all(path);
    // Attributes follow the map's order, and the group row between name and count leaves no trace.
    // One third is written with 15 digits.
    EXPECT_NE(written.find("<testItem name=\"first &amp; &lt;one&gt;\" count=\"-12\" size=\"4000000000\" "
                           "ratio=\"0.1\" precise=\"0.333333333333333\""),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("unsaved"), std::string::npos) << "no-save rows are not written";
    EXPECT_NE(written.find("invisible=\"never\""), std::string::npos) << "invisible rows are saved";
    EXPECT_EQ(written.find("inherited"), std::string::npos);

    xml::document_ptr back = xml::createDocument(nullptr);
    ASSERT_TRUE(back->load(platform::from_os_name(path).c_str()));
    // Both members get values that differ from the saved item's: count must change back to -12,
    // while unsaved must stay 5 because the file has no attribute for it.
    test_item fresh;
    *fresh.count = 0;
    *fresh.unsaved = 5;
    xml::element_ptr element(xml::queryNode(back->documentElement(), L"testItem"));
    ASSERT_TRUE(element);
    EXPECT_TRUE(fresh.Load(element));
    // The file holds 0.333333333333333, not the full binary value of 1.0 / 3.0. Canonicalize()
    // brings the original to the precision of its text form; without it the exact comparison of
    // `precise` would fail.
    item.Canonicalize();
    EXPECT_EQ(text_of(fresh.Name()), L"first & <one>");
    EXPECT_EQ(*fresh.count, -12);
    EXPECT_EQ(*fresh.size, 4000000000u);
    EXPECT_EQ(*fresh.ratio, *item.ratio);
    EXPECT_EQ(*fresh.precise, *item.precise);
    EXPECT_EQ(text_of(*fresh.note), text_of(*item.note));
    EXPECT_TRUE(*fresh.flag);
    EXPECT_TRUE(fresh.maybe.has_value());
    EXPECT_TRUE(fresh.maybe.value());
    EXPECT_EQ(*fresh.unsaved, 5) << "a missing attribute keeps the member";
}

TEST_F(PropertyItems, LoadKeepsMembersWhoseTextIsRefused)
{
    xml::document_ptr doc = xml::createDocument(nullptr);
    // Three texts are refused: trailing letters, a negative number for an unsigned value and a
    // word that is no bool. The blank one is valid for a nullable value.
    const char text[] = "<testItem count='12a' size='-1' flag='yes' maybe='  '/>";
    // The length leaves out the literal's closing nul, which is not part of the document.
    ASSERT_TRUE(doc->load(text, sizeof text - 1));
    test_item item;
    item.maybe.set_value(true);
    // Load still reports success: a refused attribute is skipped and does not fail the element.
    EXPECT_TRUE(item.Load(doc->documentElement()));
    EXPECT_EQ(*item.count, -12);
    EXPECT_EQ(*item.size, 4000000000u);
    EXPECT_TRUE(*item.flag);
    EXPECT_FALSE(item.maybe.has_value()) << "a blank text clears a nullable value";
    EXPECT_EQ(*item.ratio, 0.1f);
}

TEST_F(PropertyItems, CsvHoldsCaptionAndTextOfEveryShownRow)
{
    test_item item(&texts);
    item.Rename(L"x");
    const std::string path = scratch.path() + "/items.csv";
    {
        // The inner scope ends the writer before the reader opens the same path, and the result of
        // close() is checked as well as that of the save.
        csv_file_writer w;
        ASSERT_TRUE(w.open(0, platform::from_os_name(path).c_str()));
        EXPECT_TRUE(item.SaveCSV(w));
        EXPECT_TRUE(w.close());
    }
    csv_file_reader r;
    ASSERT_TRUE(r.open(0, platform::from_os_name(path).c_str()));
    std::vector<std::vector<std::wstring>> records;
    std::vector<CStringW> fields;
    while (r.get_fields(fields))
    {
        records.emplace_back();
        for (const CStringW &f : fields)
            records.back().push_back(text_of(f));
    }
    // The name row has no resource table and so an empty caption; the group, the no-CSV row,
    // the no-save row and the invisible row write nothing.
    EXPECT_EQ(records, (std::vector<std::vector<std::wstring>>{{L"", L"x"},
                                                               {L"Count", L"-12"},
                                                               {L"Size, bytes", L"4000000000"},
                                                               {L"Ratio", L"0.1"},
                                                               {L"Ratio", L"0.333333333333333"},
                                                               {L"Note", L"a \"quoted\", text"},
                                                               {L"Count", L""}}));
    const std::string raw = read_all(path);
    // The reader above removes quoting, so the raw bytes are checked too: the field with the comma
    // is quoted and the number is not.
    EXPECT_NE(raw.find("\"Size, bytes\",4000000000"), std::string::npos) << raw;
}

// A value whose record cannot be written, and one that counts the records asked of it.
class csv_probe_value : public CORVAPropertyString
{
public:
    explicit csv_probe_value(bool fails) : fails_(fails) {}
    // Writes nothing and ignores the writer, so the test can pass one that was never opened. The
    // counter is mutable because this override is const.
    bool SaveCSV(csv_file_writer &, const wchar_t *, uint32_t, int64_t, bool) const override
    {
        ++calls;
        return !fails_;
    }
    mutable int calls = 0;

private:
    bool fails_;
};

class csv_probe_item : public CORVAPropertyItemImpl
{
public:
    const wchar_t *TagName() const override { return L"probe"; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        if (map.entries)
            return map;
        csv_probe_item proto;
        // The failing value must come before the counting one, as rows are exported in map order;
        // the other way round, `after` would be called before the failure.
        _AddPropertyMapEntry(&proto, entries, proto.failing, L"a", 0, 0, 0, nullptr);
        _AddPropertyMapEntry(&proto, entries, proto.after, L"b", 0, 0, 0, nullptr);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    csv_probe_value failing{true};
    csv_probe_value after{false};
};

TEST(PropertyItemsCsv, FailedWriteStopsAtOnce)
{
    csv_probe_item item;
    csv_file_writer unused;
    EXPECT_FALSE(item.SaveCSV(unused));
    EXPECT_EQ(item.failing.calls, 1);
    EXPECT_EQ(item.after.calls, 0);
}

TEST(PropertyValues, TextForms)
{
    struct text_case
    {
        CORVAPropertyValue *value;
        const wchar_t *input;
        bool accepted;
        // The raw text expected after the call, whether or not the input was accepted.
        const wchar_t *raw;
    };
    CORVAPropertyInt i(3);
    CORVAPropertyUint u(3);
    CORVAPropertyFloat f;
    CORVAPropertyDouble d;
    CORVAPropertyBool b;
    CORVAPropertyNullableBool nb;
    CORVAPropertyNullableBool strict(true, true, false);
    CORVAPropertyString s;
    // The rows share their values and depend on their order: a refused input must leave the text
    // of the last accepted one. After " -2147483648 " is taken, "12a" and "2147483648" (one above
    // the int maximum) both leave -2147483648. 1e39 is beyond float and 1e400 beyond double.
    const text_case cases[] = {
        {&i, L" -2147483648 ", true, L"-2147483648"},
        {&i, L"12a", false, L"-2147483648"},
        {&i, L"2147483648", false, L"-2147483648"},
        {&u, L"4294967295", true, L"4294967295"},
        {&u, L"-1", false, L"4294967295"},
        {&f, L"0.1", true, L"0.1"},
        {&f, L"1e39", false, L"0.1"},
        {&d, L"0.1", true, L"0.1"},
        // Neither real takes what is no finite number.
        {&f, L"nan", false, L"0.1"},
        {&f, L"inf", false, L"0.1"},
        {&d, L"nan", false, L"0.1"},
        {&d, L"-inf", false, L"0.1"},
        {&d, L"1e400", false, L"0.1"},
        {&b, L"TRUE", true, L"True"},
        {&b, L"yes", false, L"True"},
        {&b, L"fAlse", true, L"False"},
        {&nb, L"true", true, L"True"},
        {&nb, L"  ", true, L""},
        {&strict, L"  ", false, L"True"},
        {&strict, L"false", true, L"False"},
        {&strict, L"yes", false, L"False"},
        {&s, L"  kept as is ", true, L"  kept as is "},
    };
    for (const text_case &c : cases)
    {
        EXPECT_EQ(c.value->SetTextRaw(0, 0, c.input), c.accepted) << c.input;
        CStringW buf;
        EXPECT_EQ(std::wstring(c.value->GetTextRaw(0, 0, buf)), c.raw) << c.input;
    }
    *d = 1.0 / 3.0;
    CStringW buf;
    EXPECT_EQ(std::wstring(d.GetTextRaw(0, 0, buf)), L"0.333333333333333");
    *f = 1.0f / 3.0f;
    // Rounds the stored number itself to six significant digits, so one third becomes exactly the
    // float 0.333333f.
    f.Canonicalize();
    EXPECT_EQ(*f, 0.333333f);
}

TEST(PropertyValues, BoolUsesBuiltInTextsWithoutAUsableTable)
{
    CORVAPropertyBool b(true);
    static const int ids[] = {1, 2};
    const ORVAPropertyLabelTable without_resources{0, nullptr, ids};
    // Its kind is not 0, so a bool must not take `ids` for caption ids and falls back to its
    // built-in text.
    const ORVAPropertyLabelTable other_kind{1, nullptr, ids};
    CStringW buf;
    EXPECT_EQ(std::wstring(b.GetText(0, reinterpret_cast<int64_t>(&without_resources), buf)), L"True");
    EXPECT_EQ(std::wstring(b.GetText(0, reinterpret_cast<int64_t>(&other_kind), buf)), L"True");
    EXPECT_EQ(std::wstring(b.GetText(0, 0, buf)), L"True");
}

TEST_F(PropertyItems, BoolShowsTheResourceTextsOfAKindZeroTable)
{
    // Indexed by the bool: false takes id 4, "Flag", and true takes id 3, "Note". The raw text
    // stays "True" whatever the table says, so stored data does not depend on the language.
    static const int ids[] = {4, 3};
    const ORVAPropertyLabelTable table{0, &texts, ids};
    CORVAPropertyNullableBool b(true, true, true);
    CStringW buf;
    EXPECT_EQ(std::wstring(b.GetText(0, reinterpret_cast<int64_t>(&table), buf)), L"Note");
    EXPECT_EQ(std::wstring(b.GetTextRaw(0, reinterpret_cast<int64_t>(&table), buf)), L"True");
    b.set_value(false);
    EXPECT_EQ(std::wstring(b.GetText(0, reinterpret_cast<int64_t>(&table), buf)), L"Flag");
}

TEST_F(PropertyItems, SelectableIntShowsItsLabel)
{
    // In a kind 0 table the value is an index and -1 ends the list: value 1 gives id 2, "Size,
    // bytes", and value 2 gives id 5, "Ratio". Value 5 lies past the end and -1 before the start,
    // so both show nothing.
    static const int three[] = {1, 2, 5, -1};
    // Kind 1 pairs a value with a caption id, so 20 leads to id 5, "Ratio". The label -1 marks the
    // end, not the value 0.
    static const ORVAPropertyIdLabel by_id[] = {{10, 1}, {20, 5}, {0, -1}};
    static const ORVAPropertyTextLabel by_text[] = {{-3, L"minus three"}, {7, L"seven"}, {0, nullptr}};
    const ORVAPropertyLabelTable kind0{0, &texts, three};
    const ORVAPropertyLabelTable kind1{1, &texts, by_id};
    const ORVAPropertyLabelTable kind2{2, &texts, by_text};
    // Without a resource table no label is shown, even for a kind whose texts stand in the table
    // itself.
    const ORVAPropertyLabelTable no_resources{2, nullptr, by_text};
    struct label_case
    {
        const ORVAPropertyLabelTable *table;
        int value;
        const wchar_t *shown;
    };
    const label_case cases[] = {
        {&kind0, 1, L"Size, bytes"},
        {&kind0, 2, L"Ratio"},
        {&kind0, 5, L""},
        {&kind0, -1, L""},
        {&kind1, 20, L"Ratio"},
        {&kind1, 11, L""},
        {&kind2, -3, L"minus three"},
        {&no_resources, 7, L""},
        {nullptr, 0, L""},
    };
    for (const label_case &c : cases)
    {
        CORVAPropertySelectableInt v(c.value);
        CStringW buf;
        EXPECT_EQ(std::wstring(v.GetText(0, reinterpret_cast<int64_t>(c.table), buf)), c.shown) << c.value;
        EXPECT_EQ(std::wstring(v.GetTextRaw(0, 0, buf)), std::to_wstring(c.value));
    }
    EXPECT_TRUE(CORVAPropertySelectableInt::Find(kind2, 7));
    // 1 occurs in this table as a caption id but not as a value, and the search goes by value.
    EXPECT_FALSE(CORVAPropertySelectableInt::Find(kind1, 1));
    EXPECT_FALSE(CORVAPropertySelectableInt::Find(kind0, 1)) << "an index table holds no pairs";
}

TEST(PropertyValues, ListShowsTheLabelAndStoresTheValue)
{
    // An empty label makes the list show the value itself, as for "ft"; the empty item ends the
    // table.
    static const CORVAPropertyListItem table[] = {{L"m", L"Metres"}, {L"ft", L""}, {}};
    const std::vector<CORVAPropertyListItem> own{{L"a", L"Alpha"}};
    CORVAPropertyList from_data(L"m");
    CStringW buf;
    EXPECT_EQ(std::wstring(from_data.GetText(0, reinterpret_cast<int64_t>(table), buf)), L"Metres");
    EXPECT_EQ(std::wstring(from_data.GetTextRaw(0, 0, buf)), L"m");
    EXPECT_TRUE(from_data.SetTextRaw(0, 0, L"ft"));
    EXPECT_EQ(std::wstring(from_data.GetText(0, reinterpret_cast<int64_t>(table), buf)), L"ft");
    // Any text is accepted and stored, even one that matches no value; it then shows as an empty
    // label.
    EXPECT_TRUE(from_data.SetTextRaw(0, 0, L"Metres"));
    EXPECT_EQ(std::wstring(from_data.GetText(0, reinterpret_cast<int64_t>(table), buf)), L"")
        << "labels are not values";
    EXPECT_EQ(std::wstring(from_data.GetText(0, 0, buf)), L"");
    CORVAPropertyList with_own(L"a", &own);
    // The list given to the constructor wins over the table passed with the call, which has no
    // "a".
    EXPECT_EQ(std::wstring(with_own.GetText(0, reinterpret_cast<int64_t>(table), buf)), L"Alpha");
}

TEST(PropertyExchange, ProposalsAreReadByTypeIntoScratchValues)
{
    CORVAPropertyInt member(1);
    CORVAPropertyExchangeEdit edit(&member, nullptr, L"42");
    // A null text means that nothing is proposed yet, so reading from it fails and leaves the
    // scratch value alone.
    CORVAPropertyExchangeEdit opening(&member, nullptr, nullptr);
    CORVAPropertyExchangeCombo combo(&member, nullptr, 1);
    CORVAPropertyInt scratch(5);
    CORVAPropertyInt other(1);
    EXPECT_TRUE(edit(member));
    EXPECT_FALSE(edit(other)) << "identity, not equality";
    // A combo proposal carries an index, here 1, which an int does not accept as its value; a bool
    // below reads the same index as true.
    EXPECT_FALSE(PX_GetValue(combo, scratch));
    EXPECT_EQ(*scratch, 5);
    EXPECT_FALSE(PX_GetValue(opening, scratch));
    EXPECT_TRUE(PX_GetValue(edit, scratch));
    EXPECT_EQ(*scratch, 42);
    EXPECT_EQ(*member, 1) << "the member itself is never touched";
    CORVAPropertyBool chosen;
    EXPECT_TRUE(PX_GetValue(combo, chosen));
    EXPECT_TRUE(*chosen);
    EXPECT_FALSE(PX_GetValue(edit, chosen));
    // fail() reports a refused proposal by throwing, so code after it in a handler does not run.
    EXPECT_THROW(edit.fail(), CORVAPropException);
}
} // namespace property_item_tests

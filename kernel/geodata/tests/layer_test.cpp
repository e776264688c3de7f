// Layers and the layer manager: both definition forms, edits and saving, symbols, and the layer
// list with its dataset categories, over files in a scratch folder and the "test:" source.
#include "tile_fixtures.h"

#include <orva/geodata/layer.h>
#include <orva/geodata/world.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace layer_test
{
namespace
{
using namespace ORVA;
using tile_test::blob_store;
using tile_test::cp932;
namespace fs = std::filesystem;

// Notes how many rows each notification carried, so the length of calls is the number of
// notifications.
struct recording_observer : ilayer_event
{
    void layer_changed(const std::vector<layer_entry> &entries) override { calls.push_back(entries.size()); }
    std::vector<size_t> calls;
};

class Layers : public ::testing::Test
{
protected:
    // The blob store is shared by all tests in the process, so it is emptied before each one to
    // keep out files put there by another.
    void SetUp() override { blob_store::get().reset(); }

    // The folder of the scratch files as a data folder (ending in a separator).
    pathname data_folder() const { return pathname((folder.wpath() + L"/").c_str()); }
    // Reads from the scratch folder, while test_source reads what was put in the blob store under
    // "test:src/".
    intrusive_ptr<data_source_interface> local_source() const
    {
        return data_source_factory::create(data_folder(), nullptr);
    }
    intrusive_ptr<data_source_interface> test_source() const
    {
        return data_source_factory::create(pathname(L"test:src/"), nullptr);
    }
    // The last argument of load is the folder for local copies. It names a folder that doesn't
    // exist, so no saved copy can be read in place of l.txt.
    intrusive_ptr<layer_impl> load_text(const std::string &text)
    {
        folder.write("l.txt", text);
        intrusive_ptr<layer_impl> layer(new layer_impl);
        EXPECT_TRUE(layer->load(local_source(), L"l.txt", L"L", pathname(L"/nonexistent/")));
        return layer;
    }
    // Writes x.xml but asks for x.txt, so the load succeeds only if the layer looks for the XML
    // form whatever extension it is given.
    intrusive_ptr<layer_impl> load_xml(const std::string &elements)
    {
        folder.write("x.xml", "<?xml version=\"1.0\"?><configuration><layers id=\"x\" name=\"x\">" + elements +
                                  "</layers></configuration>");
        intrusive_ptr<layer_impl> layer(new layer_impl);
        EXPECT_TRUE(layer->load(local_source(), L"x.txt", L"X", pathname(L"/nonexistent/")));
        return layer;
    }

    tile_test::scratch folder;
};

TEST_F(Layers, TextForm)
{
    const intrusive_ptr<layer_impl> layer = load_text("; comment\n"
                                                      "1 ,0,1,0,40,2,0,0,1,ff,ff,blank\n"
                                                      "2,0,1,0,40,2,0,0,1,000000ff,0000ff00,two\n"
                                                      "3, 1 , 2 , 1 , 5 , 3 , 100 , 200 , 5 , 0 , 0\n"
                                                      "0,0,1,0,40,2,0,0,1,0,0,zero\n"
                                                      "10001,0,1,0,40,2,0,0,1,0,0,far\n"
                                                      "4,7,0,1,5,2,0,0,0,0,0,wide\n"
                                                      "5,0,12,3,5,2,0,0,0,0,0,wider\n"
                                                      "6,0,1,2,42,2,0,0,0,0,0,pattern\n"
                                                      "7,0,1,0,1,10,0,0,0,0,0,font\n"
                                                      "8,0,1,0,1,1,0,0,0,0,0,first\n"
                                                      "8,0,1,0,1,1,0,0,0,0,0,second\r\n" +
                                                      cp932(L"9,0,1,0,1,1,0,0,0,0,0,道路名") + "\n" +
                                                      "10,0,1,0,1,1,0,0,0,0,0," + std::string(80, 'n'));
    // A row's number is its index. Numbers 1 to 10000 are valid and slot 0 is never filled, which
    // makes 10001 slots.
    ASSERT_EQ(layer->size(), 10001u);
    const layer_impl &l = *layer;
    EXPECT_EQ(l[1].flags, layer_entry::visible) << "a blank before the first comma skips the line";
    EXPECT_EQ(l[1].font, 2);
    // Rows read from a definition carry the top bit besides the flags in the file, so 1 becomes
    // 0x80000001; skipped rows lack it.
    EXPECT_EQ(l[2].flags, 0x80000001u);
    // Colours are hexadecimal with red in the lowest byte and green in the next: 000000ff is red,
    // 0000ff00 is green.
    EXPECT_EQ(l[2].line_style.colour.r, 255);
    EXPECT_EQ(l[2].line_style.colour.a, 0);
    EXPECT_EQ(l[2].fill_style.colour.g, 255);
    EXPECT_STREQ(l[2].name, L"two");
    EXPECT_STREQ(l[3].name, L"") << "11 fields";
    EXPECT_EQ(l[3].line_style.width, 2u);
    EXPECT_EQ(l[3].scale_max, 200);
    EXPECT_EQ(l[3].flags, 0x80000005u);
    EXPECT_EQ(l[0].flags, layer_entry::visible) << "number 0 is skipped";
    // The text form replaces an out-of-range value by a default instead of the nearest limit:
    // style 7 becomes 0, and widths 0 and 12 both become 1.
    EXPECT_EQ(l[4].line_style.style, 0);
    EXPECT_EQ(l[4].line_style.width, 1u);
    EXPECT_EQ(l[5].line_style.width, 1u);
    EXPECT_EQ(l[5].fill_style.kind, 0);
    // The pattern 42 is out of range, and it resets the fill kind along with the pattern.
    EXPECT_EQ(l[6].fill_style.kind, 0);
    EXPECT_EQ(l[6].fill_style.pattern, 0);
    EXPECT_EQ(l[7].font, 2);
    // Of two lines with one number the later wins, and the carriage return at its end doesn't
    // become part of the name.
    EXPECT_STREQ(l[8].name, L"second");
    EXPECT_STREQ(l[9].name, L"道路名");
    // The name of 80 characters is cut to 72.
    EXPECT_EQ(std::wcslen(l[10].name), 72u);
    // Rows that no line defined still carry their own number.
    EXPECT_EQ(l[10000].no, 10000u);
}

TEST_F(Layers, XmlForm)
{
    // The elements are read in order and some values pass from one to the next, so their order
    // here matters to the expected results.
    const intrusive_ptr<layer_impl> layer =
        load_xml("<layer no=\"1\" lineStyle=\"0,0,1,2,3,4\" visible=\"true\">a</layer>"
                 "<layer no=\"2\" lineStyle=\"9, 12,5,6,7,8\" fillStyle=\"2,42,0,0,0,0\">b</layer>"
                 "<layer no=\"3\" fontType=\"10\" lineStyle=\"1,2,3\">c</layer>"
                 "<layer no=\"10001\">far</layer>"
                 "<layer no=\"4\" editable=\"1\">" +
                 std::string(80, 'n') + "</layer>");
    const layer_impl &l = *layer;
    EXPECT_EQ(l[1].line_style.width, 0u) << "width 0 stays";
    EXPECT_EQ(l[1].flags, 0x80000001u);
    // The XML form pulls values to the nearest limit, unlike the text form: style 9 becomes 5,
    // width 12 becomes 10 and pattern 42 becomes 41.
    EXPECT_EQ(l[2].line_style.style, 5);
    EXPECT_EQ(l[2].line_style.width, 10u);
    EXPECT_EQ(l[2].fill_style.pattern, 41);
    EXPECT_EQ(l[2].flags, 0x80000001u) << "booleans carry over";
    EXPECT_EQ(l[3].font, 10);
    // A lineStyle of three numbers is too short to use, so style and width take the defaults 0 and
    // 1 instead of the 1 and 2 written there.
    EXPECT_EQ(l[3].line_style.style, 0);
    EXPECT_EQ(l[3].line_style.width, 1u);
    EXPECT_EQ(l[3].line_style.colour.r, 5) << "the colour of the element before";
    EXPECT_EQ(l[3].fill_style.pattern, 40);
    // Editable adds 4, and visible is still on from the first element, which gives 5 below the top
    // bit.
    EXPECT_EQ(l[4].flags, 0x80000005u);
    EXPECT_EQ(std::wcslen(l[4].name), 72u);

    // The font 10 the XML form let through is refused by an edit, which changes nothing.
    recording_observer observer;
    // A layer has room for one observer. A different one is refused while the place is taken, but
    // attaching the same one again succeeds.
    ASSERT_TRUE(layer->attach(&observer));
    recording_observer other;
    EXPECT_FALSE(layer->attach(&other));
    EXPECT_TRUE(layer->attach(&observer));
    std::vector<layer_entry> rows;
    ASSERT_TRUE(layer->get_layer_data(rows));
    // The copy leaves out slot 0, so rows[i] is number i + 1 from here on.
    ASSERT_EQ(rows.size(), 10000u);
    EXPECT_EQ(rows[2].no, 3u);
    // Row 3 has font 10, number 0 is no row, and row 10 is in range but equal to the stored one.
    EXPECT_TRUE(layer->set_layer_data({rows[2], layer_entry()}));
    EXPECT_TRUE(layer->set_layer_data({rows[9]}));
    // Both calls notify, with the number of rows passed in, even though no row changed and the
    // layer stays unmodified.
    EXPECT_EQ(observer.calls, (std::vector<size_t>{2, 1}));
    EXPECT_FALSE(layer->is_modified());
    EXPECT_FALSE(layer->set_layer_data({}));
    // Returns the observer that was attached and frees the place, so other can now take it.
    EXPECT_EQ(layer->detach(), &observer);
    EXPECT_TRUE(layer->attach(&other));

    // An edit is written back, and what was written reads back with the same rows.
    layer_entry changed = rows[9];
    changed.line_style.width = 3;
    // A bare ampersand is not allowed in XML text, so the saved file is well formed only if the
    // name is escaped.
    changed.name[0] = L'&';
    ASSERT_TRUE(layer->set_layer_data({changed}));
    EXPECT_EQ(other.calls.size(), 1u);
    EXPECT_TRUE(layer->is_modified());
    ASSERT_TRUE(layer->save(data_folder()));
    const fs::path written = folder.path() / "layers" / "x.xml";
    ASSERT_TRUE(fs::exists(written));
    // Runs the xmllint tool through the shell, so it must be installed where the tests run. It
    // exits with 0 for a well-formed file.
    const std::string check = "xmllint --noout '" + written.string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);

    intrusive_ptr<layer_impl> again(new layer_impl);
    // The blob store holds no x.xml in this test, so success shows that the saved copy in the data
    // folder was read.
    ASSERT_TRUE(again->load(test_source(), L"x.xml", L"X", data_folder())) << "read from the local folder";
    for (unsigned i = 1; i < layer->size(); ++i)
    {
        const layer_entry &a = (*layer)[i];
        const layer_entry &b = (*again)[i];
        // Compares the top bit and the four lowest flags; the bits between are left out of the
        // comparison.
        EXPECT_EQ(a.flags & 0x8000000Fu, b.flags & 0x8000000Fu) << i;
        // Rows without a definition have nothing further that saving has to preserve.
        if ((a.flags & layer_entry::defined) == 0)
            continue;
        EXPECT_EQ(a.line_style.style, b.line_style.style) << i;
        EXPECT_EQ(a.line_style.width, b.line_style.width) << i;
        EXPECT_EQ(a.fill_style.pattern, b.fill_style.pattern) << i;
        EXPECT_EQ(a.font, b.font) << i;
        EXPECT_STREQ(a.name, b.name) << i;
    }
}

TEST_F(Layers, SourcesAndSaving)
{
    // A layer that was never loaded has no rows to give.
    intrusive_ptr<layer_impl> unparsed(new layer_impl);
    std::vector<layer_entry> rows;
    EXPECT_FALSE(unparsed->get_layer_data(rows));
    EXPECT_FALSE(unparsed->load(test_source(), L"missing", L"M", data_folder()));

    // The text form through the source, unless a local copy in "layers" exists.
    blob_store::get().put(L"test:src/roads.txt", "1,0,1,0,1,1,0,0,1,0,0,source\n");
    intrusive_ptr<layer_impl> layer(new layer_impl);
    ASSERT_TRUE(layer->load(test_source(), L"roads.dat", L"Roads", data_folder()));
    EXPECT_STREQ((*layer)[1].name, L"source");
    // The name asked for was roads.dat and the text form was read, yet the layer keeps the .xml
    // name, because saving writes XML.
    EXPECT_EQ(layer->file_name(), L"roads.xml");

    folder.write("layers/roads.xml",
                 "<configuration><layers><layer no=\"1\">local</layer></layers></configuration>");
    layer = new layer_impl;
    ASSERT_TRUE(layer->load(test_source(), L"roads", L"Roads", data_folder()));
    // The text blob is still in the store, so this name shows that the local copy is preferred.
    EXPECT_STREQ((*layer)[1].name, L"local");
    // Takes the local copy away so the next load goes back to the source.
    fs::remove_all(folder.path() / "layers");

    // Nothing is written without an edit; a failed write keeps the edit for the next save.
    layer = new layer_impl;
    ASSERT_TRUE(layer->load(test_source(), L"roads.txt", L"Roads", data_folder()));
    EXPECT_TRUE(layer->save(data_folder()));
    EXPECT_FALSE(fs::exists(folder.path() / "layers"));
    ASSERT_TRUE(layer->get_layer_data(rows));
    // The text line gave 0 here, so 5 is a real change; writing back an equal row would not mark
    // the layer modified.
    rows[0].scale_max = 5;
    ASSERT_TRUE(layer->set_layer_data({rows[0]}));
    // A plain file named "layers" stops the folder from being created, which makes the save fail.
    folder.write("layers", "a file where the folder should be");
    EXPECT_FALSE(layer->save(data_folder()));
    EXPECT_TRUE(layer->is_modified());
    fs::remove(folder.path() / "layers");
    EXPECT_TRUE(layer->save(data_folder()));
    const fs::path written = folder.path() / "layers" / "roads.xml";
    ASSERT_TRUE(fs::exists(written));
    // Deletes the saved file so the next save would show if it wrote again. It must not, since the
    // successful save cleared the modified mark.
    fs::remove(written);
    EXPECT_TRUE(layer->save(data_folder()));
    EXPECT_FALSE(fs::exists(written)) << "written once";

    // A server may not name a file of the local file system.
    folder.write("secret.txt", "1,0,1,0,1,1,0,0,1,0,0,secret\n");
    intrusive_ptr<layer_impl> remote(new layer_impl);
    // The file exists and is a valid definition, so the load fails because of where the name
    // points and not because of what it finds.
    EXPECT_FALSE(remote->load(test_source(), (folder.wpath() + L"/secret.txt").c_str(), L"S", data_folder()));
}

TEST_F(Layers, NamesUnderAParentGiveAddressesWithoutADotSegment)
{
    // A file right under the parent is in the parent's own folder; one address per file keeps one
    // cache key per file and readable log lines.
    struct address_case
    {
        const wchar_t *parent;
        const wchar_t *file;
        // The location expected for the source that holds the file: the parent's address plus any
        // folders in the file name.
        const wchar_t *folder;
    };
    const address_case cases[] = {
        {L"test:src/", L"roads.xml", L"test:src/"},
        {L"test:src/", L"symbols/roads.xml", L"test:src/symbols/"},
        {L"http://127.0.0.1:9/maps/", L"roads.xml", L"http://127.0.0.1:9/maps/"},
        {L"http://127.0.0.1:9/maps/", L"sym/roads.txt", L"http://127.0.0.1:9/maps/sym/"},
    };
    for (const address_case &c : cases)
    {
        const intrusive_ptr<data_source_interface> parent = data_source_factory::create(pathname(c.parent), nullptr);
        ASSERT_TRUE(parent) << c.parent;
        pathname name;
        // Makes a source for the folder the file lies in, not for the file itself, so
        // "symbols/roads.xml" under "test:src/" gives "test:src/symbols/".
        const intrusive_ptr<data_source_interface> source =
            data_source_factory::create(parent.get(), pathname(c.file), name, nullptr);
        ASSERT_TRUE(source) << c.file;
        EXPECT_STREQ(source->location().c_str(), c.folder) << c.file;
        EXPECT_EQ(source->location().string().Find(L"/./"), -1) << c.file;
    }
}

TEST_F(Layers, SymbolsInBothForms)
{
    image_buffer picture;
    ASSERT_TRUE(picture.create24(size2i{4, 100}));
    // Fills whole scanlines, padding included, for all 100 rows.
    std::fill(picture.pixels(), picture.pixels() + picture.scanline_bytes() * 100, char(0x40));
    const std::string bmp(picture.buffer().cdata(), picture.buffer().size());
    blob_store::get().put(L"test:src/img/a.bmp", bmp);
    blob_store::get().put(L"test:src/img/b.bmp", bmp);
    // Number 3 has blanks around its file name, which must be trimmed. Number 4 has a width that
    // is no number, and number 5 names a picture that isn't there.
    blob_store::get().put(L"test:src/sym.xml",
                          "<configuration><symbols>"
                          "<symbol no=\"3\" cx=\"4\" cy=\"100\" file=\" img/a.bmp \"/>"
                          "<symbol no=\"4\" cx=\"x\" cy=\"100\" file=\"img/a.bmp\"/>"
                          "<symbol no=\"5\" cx=\"16\" cy=\"16\" file=\"img/missing.bmp\"/>"
                          "</symbols></configuration>");
    // In the text form number 7 lacks the file field and number 8 names a missing picture.
    blob_store::get().put(L"test:src/sym2.txt", "6,4,100,img/b.bmp\n7,16,16\n8,16,16,img/none.bmp\n");

    intrusive_ptr<layer_impl> layer(new layer_impl);
    EXPECT_TRUE(layer->load_symbol(test_source(), L"sym.dat"));
    // Adds to the symbols already loaded, so number 3 from the first file is still there
    // afterwards. In both calls the extension asked for differs from the stored one, and unusable
    // entries don't fail the load.
    EXPECT_TRUE(layer->load_symbol(test_source(), L"sym2.xml"));
    EXPECT_FALSE(layer->load_symbol(test_source(), L"none.txt"));
    for (int number : {3, 6})
    {
        image_buffer image;
        ASSERT_TRUE(layer->get_symbol_data(number, image)) << number;
        ASSERT_FALSE(image.empty()) << number;
        // The 4x100 picture comes out as 8x48: the width is raised and the height lowered, each on
        // its own, so the proportions aren't kept.
        EXPECT_EQ(image.bi()->biWidth, 8) << number;
        // A bitmap stored from the top row down has a negative height, hence the absolute value.
        EXPECT_EQ(std::abs(image.bi()->biHeight), 48) << number;
    }
    image_buffer image;
    // The four unusable entries have no picture to give, though the files naming them loaded.
    for (int number : {4, 5, 7, 8})
        EXPECT_FALSE(layer->get_symbol_data(number, image)) << number;
}

// --- the layer manager ------------------------------------------------------------------------------

class LayerManager : public Layers
{
protected:
    void SetUp() override
    {
        // Has to come first, because it empties the blob store that the next lines fill.
        Layers::SetUp();
        // Seven datasets with one category each, six of vector data and one drm. The tests use
        // only their types and category names.
        blob_store::get().put(L"test:w/main.def", cp932(L"[metadataList]\na\nb\nc\nd\ne\nf\ng\n"
                                                        L"[a]\ndataType = vector\ncategory = roads\nlevel = 0\nlocation = test:x\n"
                                                        L"[b]\ndataType = vector\ncategory = satellitePhoto\nlevel = 0\nlocation = test:x\n"
                                                        L"[c]\ndataType = vector\ncategory = housingMap\nlevel = 0\nlocation = test:x\n"
                                                        L"[d]\ndataType = vector\ncategory = terrainMap\nlevel = 0\nlocation = test:x\n"
                                                        L"[e]\ndataType = vector\ncategory = roadMap\nlevel = 0\nlocation = test:x\n"
                                                        L"[f]\ndataType = drm\ncategory = main\nlevel = 0\nlocation = test:x\n"
                                                        L"[g]\ndataType = vector\ncategory = rivers\nlevel = 0\nlocation = test:x\n"));
        // Only A to D exist, so a list that names E or F has a layer that can't load.
        for (const wchar_t *name : {L"A", L"B", L"C", L"D"})
            blob_store::get().put(std::wstring(L"test:src/") + name + L".txt", "1,0,1,0,1,1,0,0,1,0,0,row\n");
        // The world is initialised before any dataset is loaded into it.
        ASSERT_TRUE(earth.initialize());
        datasets = earth.load_dataset(L"test:w/main.def", nullptr);
        ASSERT_TRUE(datasets);
    }

    // Overwrites the same list and loads it into the same manager, so one test can go through
    // several lists in turn.
    bool load(const std::wstring &list)
    {
        blob_store::get().put(L"test:src/layers.ini", cp932(list));
        return manager.load(datasets, pathname(L"test:src/layers.ini"));
    }

    // Members are destroyed in reverse order, so the manager and the datasets go before the world
    // they came from.
    world earth;
    intrusive_ptr<dataset_manager_interface> datasets;
    // Local copies are looked for and saved in the scratch folder, which belongs to the base class
    // and so exists before this member is built.
    layer_manager_impl manager{pathname((folder.wpath() + L"/").c_str())};
};

TEST_F(LayerManager, ListsAndLookups)
{
    layer_manager_impl::data_key key;
    EXPECT_FALSE(load(L"[symbols]\nA=s.txt\n")) << "no layers section";
    ASSERT_TRUE(load(L"[layers]\n"));
    // With an empty list every lookup by number or name reports nothing found: -1, false, an empty
    // pointer or an empty text.
    EXPECT_EQ(manager.layer_size(), 0u);
    EXPECT_EQ(manager.find(L"A"), -1);
    EXPECT_FALSE(manager.find_data_key(0u, key));
    EXPECT_FALSE(manager.get_layer(0));
    EXPECT_STREQ(manager.get_layer_name(0), L"");
    // A null name is an error, not a name that isn't found, so it throws.
    EXPECT_THROW(manager.find(nullptr), CAtlException);
    EXPECT_THROW(manager.find_data_key(static_cast<const wchar_t *>(nullptr), key), CAtlException);

    ASSERT_TRUE(load(L"[layers]\nA=A.txt\nB=B.txt\nA=C.txt\n"
                     L"[datasetLayers]\ndrm.unknown=A\ndrm.main=B\nvector.roads=A\nrivers=B\n.roads=B\n"
                     L"衛星写真=A\n住宅地図=A\n地形図=A\n道路地図=A\nvector.rivers=A\nx.rivers=nobody\n"));
    // Three lines give two layers, A at 0 and B at 1, because the second A replaces the first.
    ASSERT_EQ(manager.layer_size(), 2u);
    EXPECT_STREQ(manager.get_layer_name(0), L"A");
    EXPECT_EQ(manager.get_layer(0)->file_name(), L"C.xml") << "the later A in the first A's place";
    EXPECT_STREQ(manager.get_layer_name(2), L"");

    const intrusive_ptr<vector_dataset_interface> vectors = datasets->vector_dataset();
    const intrusive_ptr<drm_dataset_interface> roads = datasets->drm_dataset();
    // The entry "drm.main=B" ties the drm category to index 1.
    EXPECT_EQ(manager.get_layer_id(data_type_drm, roads->find_category(L"main")), 1);
    // "vector.roads=A" comes first, then ".roads=B" with an empty type, which is read as vector
    // and names the same category.
    EXPECT_EQ(manager.get_layer_id(data_type_vector, vectors->find_category(L"roads")), 1) << "the later .roads wins";
    // "rivers=B" without a type is also read as vector, and "vector.rivers=A" then replaces it.
    // The last entry, "x.rivers=nobody", names no layer in the list and changes nothing.
    EXPECT_EQ(manager.get_layer_id(data_type_vector, vectors->find_category(L"rivers")), 0);
    // The list used Japanese names for these four categories, while the datasets know them by the
    // names here; all four must lead to layer A.
    for (const wchar_t *alias : {L"satellitePhoto", L"housingMap", L"terrainMap", L"roadMap"})
        EXPECT_EQ(manager.get_layer_id(data_type_vector, vectors->find_category(alias)), 0) << alias;
    EXPECT_EQ(manager.get_layer_from_category_id(data_type_drm, 0), nullptr) << "drm.unknown was skipped";
    EXPECT_EQ(manager.get_layer_from_category_id(data_type_drm, roads->find_category(L"main")), manager.get_layer(1));

    // The first key in key order: vector categories come before the road network's.
    ASSERT_TRUE(manager.find_data_key(1u, key));
    EXPECT_EQ(key.data_type, data_type_vector);
    EXPECT_EQ(key.category, vectors->find_category(L"roads"));
    ASSERT_TRUE(manager.find_data_key(L"A", key));
    // A has five categories; satellitePhoto is defined before the others in main.def, so it comes
    // first.
    EXPECT_EQ(key.category, vectors->find_category(L"satellitePhoto"));
    EXPECT_FALSE(manager.find_data_key(L"Z", key));

    // Type names are compared without regard to case, and an unknown word counts as vector.
    EXPECT_EQ(layer_manager_impl::get_data_type(L"VECTOR"), data_type_vector);
    EXPECT_EQ(layer_manager_impl::get_data_type(L"dRm"), data_type_drm);
    EXPECT_EQ(layer_manager_impl::get_data_type(L"other"), data_type_vector);

    EXPECT_FALSE(load(L"[layers]\nD=D.txt\nE=missing.txt\nF=F.txt\n")) << "a layer that does not load";
    EXPECT_EQ(manager.layer_size(), 3u) << "the layers before it stay";
}

TEST_F(LayerManager, SavingReportsTheLayerThatFailed)
{
    ASSERT_TRUE(load(L"[layers]\nA=A.txt\nB=B.txt\n"));
    std::vector<layer_entry> rows;
    // Edits both layers so that each has something to save.
    for (unsigned i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(manager.get_layer_data(i, rows));
        rows[0].scale_min = 3;
        ASSERT_TRUE(manager.set_layer_data(i, {rows[0]}));
    }
    // Index 2 is one past the last layer, so reading and writing are both refused.
    EXPECT_FALSE(manager.get_layer_data(2, rows));
    EXPECT_FALSE(manager.set_layer_data(2, rows));
    // A folder stands where B's file should go.
    fs::create_directories(folder.path() / "layers" / "B.xml" / "x");
    EXPECT_FALSE(manager.save());
    EXPECT_TRUE(fs::exists(folder.path() / "layers" / "A.xml"));
    // The failure in B doesn't undo A: its file is written and its edit cleared, while B keeps its
    // edit for another try.
    EXPECT_FALSE(manager.get_layer(0)->is_modified());
    EXPECT_TRUE(manager.get_layer(1)->is_modified());
    fs::remove_all(folder.path() / "layers" / "B.xml");
    // With the folder gone, the edit that B kept is written by calling save again, with no new
    // change needed.
    EXPECT_TRUE(manager.save());
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "layers" / "B.xml"));
}
} // namespace
} // namespace layer_test

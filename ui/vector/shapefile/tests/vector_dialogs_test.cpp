// The dialogs of the shapefile set and the laser point data, run by script: the attribute table's
// grid (caption, buttons, the rows and columns with their alignments, read-only cells, fitted
// widths, the first cell current) and its export through the save dialog; and the point-file
// import dialog that the library binds for loads without a definition. Pictures as PNG.
#include "exchange_fixture.h"
#include "http_test_server.h"
#include "dialog_own_pictures.h"
#include "shapefile_writer.h"

#include <orva/ui/matrix_input_dialog.h>
#include <orva/ui/pointdata/lp_data.h>
#include <orva/ui/shapefile/shapefile.h>
#include <orva/ui/winapp.h>

#include <platform/ui/common_dialogs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace ORVA;
using namespace ORVA::SHP;
using platform::HWND;
using platform::ui::scripted_dialogs;
using platform::ui::window_table;

pathname vd_wide(const std::string &text)
{
    return pathname(std::wstring(text.begin(), text.end()).c_str());
}

class VectorDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(exchange_test::load_english_texts()); }
    void TearDown() override { CWnd::DeleteTempMap(); }

    std::string at(const std::string &name) const { return folder.path() + "/" + name; }
    // A Point set of three records with a text, a number and a logical field.
    std::string write_points(const std::string &base)
    {
        const shp_test::file_set set = shp_test::build(
            {{1, {}, {{135, 35, 0}}}, {1, {}, {{136, 36, 0}}}, {1, {}, {{137, 37, 0}}}}, 1);
        shp_test::write(at(base + ".shp"), set.shp);
        shp_test::write(at(base + ".shx"), set.shx);
        shp_test::write(at(base + ".dbf"),
                        shp_test::dbf({{"NAME", 'C', 24}, {"DEPTH", 'N', 8}, {"DRY", 'L', 1}},
                                      {{"Kamo, upper reach", "  12.5", "T"},
                                       {"Say \"weir\"", "3", "F"},
                                       {"Katsura", "", "?"}}));
        return at(base + ".shp");
    }
    CORVAMatrixCtrl *matrix_of(HWND dlg)
    {
        return dynamic_cast<CORVAMatrixCtrl *>(CWnd::FromHandlePermanent(
            table.child_by_id(dlg, static_cast<int>(CORVAGenericMatrixInputDialog::kMatrixId))));
    }
    std::wstring res(unsigned id) { return view_resource_mgr().getString(id).GetString(); }

    window_table table;
    CWinApp app{L"Rivora"};
    exchange_test::box_recorder boxes;
    scripted_dialogs choosers;
    http_test::temp_dir folder;
};

TEST_F(VectorDialogsTest, AttributeTableShowsEveryObjectReadOnlyAndExportsItAsCsv)
{
    Shape shape;
    ASSERT_TRUE(shape.load(vd_wide(write_points("rivers")), nullptr));
    // The user keeps the proposed name.
    scripted_dialogs::file_attempt keep;
    keep.chosen = {vd_wide(at("rivers.csv")).c_str()};
    choosers.push(scripted_dialogs::file_script{{keep}, false});
    int runs = 0;
    table.set_modal_script({[&](HWND dlg) {
        ++runs;
        EXPECT_EQ(table.stored_text(dlg), res(219));
        EXPECT_FALSE(table.is_visible(table.child_by_id(dlg, platform::IDOK)));
        const HWND close = table.child_by_id(dlg, platform::IDCANCEL);
        EXPECT_EQ(table.get_window_text(close), res(220));
        EXPECT_EQ(table.style(close) & 0xF, platform::BS_DEFPUSHBUTTON);
        const HWND custom = table.child_by_id(dlg, static_cast<int>(CORVAGenericMatrixInputDialog::kCustomId));
        EXPECT_TRUE(table.is_visible(custom));
        EXPECT_EQ(table.get_window_text(custom), res(348));

        CORVAMatrixCtrl *m = matrix_of(dlg);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->get_row_max(), 3);
        ASSERT_EQ(m->get_col_max(), 3);
        EXPECT_STREQ(m->get_text(0, 1), L"NAME");
        EXPECT_STREQ(m->get_text(0, 3), L"DRY");
        EXPECT_STREQ(m->get_text(1, 1), L"Kamo, upper reach");
        EXPECT_STREQ(m->get_text(1, 2), L"12.5");
        EXPECT_STREQ(m->get_text(3, 2), L"");
        // Numbers right, logicals centred, texts left: in the header and in every cell.
        const int alignments[] = {2, 4, 3};
        for (int c = 1; c <= 3; ++c)
            for (int r = 0; r <= 3; ++r)
                EXPECT_EQ(m->get_text_align(r, c), alignments[c - 1]) << r << ", " << c;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                EXPECT_TRUE(m->get_readonly(r, c)) << r << ", " << c;
        // The name column fits its longest text, wider than the one-letter column.
        EXPECT_GT(m->get_width(1), m->get_text_extent(L"Kamo, upper reach").cx);
        EXPECT_LT(m->get_width(3), m->get_width(1));
        int row = 0, col = 0;
        m->get_pos(row, col);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 1);
        dialog_test::save_dialog_with_own_pictures(
            table, dlg, {static_cast<int>(CORVAGenericMatrixInputDialog::kMatrixId)}, "");

        table.send(custom, platform::BM_CLICK, 0, 0);
        // The dialog stays open after the export.
        EXPECT_TRUE(table.exists(dlg));
        table.send(close, platform::BM_CLICK, 0, 0);
    }});
    shape.dBASEDialog();
    EXPECT_EQ(runs, 1);

    ASSERT_EQ(choosers.file_runs().size(), 1u);
    const platform::ui::file_dialog_run &asked = choosers.file_runs()[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.flags, platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY | platform::OFN_NOCHANGEDIR |
                               platform::OFN_PATHMUSTEXIST | platform::OFN_ENABLESIZING);
    EXPECT_EQ(asked.default_extension, L"csv");
    EXPECT_EQ(asked.file_name, std::wstring(vd_wide(at("rivers.csv")).c_str()));
    EXPECT_EQ(asked.initial_folder, std::wstring(vd_wide(folder.path()).c_str()));
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].patterns, L"*.csv");
    EXPECT_EQ(shp_test::read(at("rivers.csv")), "NAME,DEPTH,DRY\r\n"
                                                "\"Kamo, upper reach\",12.5,T\r\n"
                                                "\"Say \"\"weir\"\"\",3,F\r\n"
                                                "Katsura,,?\r\n");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(VectorDialogsTest, NoTableWithoutFieldsAndAFailedExportIsShownWhileTheGridStays)
{
    int runs = 0;
    table.set_modal_script({[&](HWND) { ++runs; }});
    Shape empty;
    empty.dBASEDialog();
    const shp_test::file_set set = shp_test::build({{1, {}, {{1, 1, 0}}}}, 1);
    shp_test::write(at("bare.shp"), set.shp);
    Shape bare;
    ASSERT_TRUE(bare.load(vd_wide(at("bare.shp")), nullptr));
    bare.dBASEDialog();
    EXPECT_EQ(runs, 0);

    // The chosen folder is missing: the writer's message is shown and the grid stays.
    Shape shape;
    ASSERT_TRUE(shape.load(vd_wide(write_points("held")), nullptr));
    scripted_dialogs::file_attempt nowhere;
    nowhere.chosen = {vd_wide(at("missing/held.csv")).c_str()};
    choosers.push(scripted_dialogs::file_script{{nowhere}, false});
    table.set_modal_script({[&](HWND dlg) {
        ++runs;
        table.send(table.child_by_id(dlg, static_cast<int>(CORVAGenericMatrixInputDialog::kCustomId)),
                   platform::BM_CLICK, 0, 0);
        EXPECT_TRUE(table.exists(dlg));
        table.send(table.child_by_id(dlg, platform::IDCANCEL), platform::BM_CLICK, 0, 0);
    }});
    shape.dBASEDialog();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].type & platform::MB_ICONEXCLAMATION, 0u);
    EXPECT_FALSE(boxes.boxes()[0].text.empty());
}

TEST_F(VectorDialogsTest, PointFileWithoutDefinitionAsksTheLibrarysImportDialog)
{
    shp_test::write(at("lp/block.txt"), "x y z\r\n35.0 135.0 12.5\r\n35.1 135.1 13.5\r\n35.2 135.2 14.5\r\n");
    // Only the elevation column is known: not a definition, so the dialog asks for the rest.
    shp_test::write(at("lp/block.def"), "[Settings]\r\ncsType=0\r\nzone=0\r\nindices2=2\r\n");
    LPData::CLoadState state;
    int runs = 0;
    table.set_modal_script({[&](HWND dlg) {
        ++runs;
        // The file's name, its three rows of preview and no batch buttons for a single file.
        EXPECT_NE(table.get_window_text(table.child_by_id(dlg, 3009)).find(L"block.txt"), std::wstring::npos);
        EXPECT_EQ(table.send(table.child_by_id(dlg, 3035), platform::LVM_GETITEMCOUNT, 0, 0), 3);
        EXPECT_FALSE(table.is_visible(table.child_by_id(dlg, 3036)));
        EXPECT_FALSE(exchange_test::write_dialog_picture(table, dlg, "VectorDialogsTest.PointFileImport").empty());
        table.send(table.child_by_id(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
    }});
    state.set_last();
    intrusive_ptr<LPData> data(new LPData);
    ASSERT_TRUE(data->load(vd_wide(at("lp/block.txt")), state, nullptr));
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(data->points().size(), 3u);
    EXPECT_NEAR(data->points()[0].position.latitude, 35.0 * M_PI / 180, 1e-9);
    EXPECT_EQ(data->points()[2].position.altitude, 14.5);
    // The choice is kept beside the file: the next load asks nothing.
    intrusive_ptr<LPData> again(new LPData);
    LPData::CLoadState second;
    second.set_last();
    ASSERT_TRUE(again->load(vd_wide(at("lp/block.txt")), second, nullptr));
    EXPECT_EQ(runs, 1);
}
} // namespace

// The property grid and the settings sheet under an X server through the native backend: the grid
// paints its rows, the focused caption and the "..." button into the picture its canvas shows, and
// the sheet shows its tree and the gradient header over a page. Screen shots are written as
// pictures. Skipped when no display answers.
// gtest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/property_pages.h>
#include <orva/ui/winapp.h>

#include <platform/os_path.h>
#include <platform/ui/dc.h>
#include <platform/ui_wx/wx_backend.h>

#include "dialog_picture.h"
#include "exchange_fixture.h"
#include "scratch_folder.h"

#include <x11_screen.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <screen_shots.h>

namespace ORVA
{
namespace
{
using platform::ui::window_table;
using platform::ui_wx::wx_backend;

wx_backend *backend()
{
    static std::unique_ptr<wx_backend> started = wx_backend::start();
    return started.get();
}

constexpr resource_id_name_pair kCaptions[] = {{0, L"general"}, {1, L"depth"}, {2, L"name"}, {3, L"file"},
                                               {4, L"more"},    {5, L"shown"}, {6, L"rate"}, {7, L"count"},
                                               {0, nullptr}};
constexpr resource_initialize_data kCaptionData = {kCaptions, 9, 8, nullptr, 0, nullptr, 0};

// A value with a "..." button.
class button_value : public CORVAPropertyValue
{
public:
    const wchar_t *GetTextRaw(uint32_t, int64_t, CStringW &buf) const override
    {
        buf = L"rivers.shp";
        return buf.GetString();
    }
    bool IsNeedButton(uint32_t, int64_t) const override { return true; }
};

// Two groups of six values in all, one of them with a button.
class screen_item : public CORVAPropertyItemImpl
{
public:
    explicit screen_item(const resource_mgr *texts) : CORVAPropertyItemImpl(true), texts_(texts) {}
    const wchar_t *TagName() const override { return L"screen"; }
    const ORVA_PROPERTY_MAP &GetPropertyMap() const override
    {
        static ORVA_PROPERTY_MAP map;
        static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
        if (map.entries)
            return map;
        screen_item proto(texts_);
        _AddGroupMapEntry(&proto, entries, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.depth, L"depth", 1, 0, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.name, L"name", 2, 0, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.file, L"file", 3, 0, 0, texts_);
        _AddGroupMapEntry(&proto, entries, 4, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.shown, L"shown", 5, 0, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.rate, L"rate", 6, 0, 0, texts_);
        _AddPropertyMapEntry(&proto, entries, proto.count, L"count", 7, 0, 0, texts_);
        _FinishPropertyMapEntry(map, entries);
        return map;
    }
    CORVAPropertyInt depth{12};
    CORVAPropertyString name{L"Levee breach 3"};
    button_value file;
    CORVAPropertyBool shown{true};
    CORVAPropertyInt rate{250};
    CORVAPropertyInt count{7};

private:
    const resource_mgr *texts_;
};

class screen_page : public CORVAPropertyPage
{
public:
    screen_page(CORVAModule &module, const wchar_t *title) : CORVAPropertyPage(module), title_(title) {}
    CStringW GetTitle() const override { return title_; }
    unsigned GetTemplateId() const override { return 32001; }

private:
    CStringW title_;
};

class screen_module : public CORVAModule
{
public:
    explicit screen_module(CORVAModuleMgr &mgr)
        : CORVAModule(L"screen", mgr, nullptr), first(*this, L"Display"), second(*this, L"Calculation")
    {
    }
    CTreeItem OnAddConfigPages(CORVAPropertySheet *sheet, const CTreeItem &parent) override
    {
        CTreeItem root = sheet->AddRoot(L"Flood module", parent);
        sheet->AddPage(&first, L"Display", root);
        sheet->AddPage(&second, L"Calculation", root);
        return root;
    }
    screen_page first, second;
};

// Waits until the window has its native peer.
bool wait_shown(platform::HWND window)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end && !backend()->has_peer(window))
        backend()->pump(5);
    return backend()->has_peer(window);
}

// What the screen shows where the window is, read once it shows what `shows` expects (mapped and
// placed by the window manager and painted), or when the time is out; written as a PNG. The
// screen is read, not the window's X window: asking for that makes the canvas a native window of
// its own, which the toolkit then no longer repaints.
template <class Shows>
orva_test::x_picture screen_shot(window_table &table, platform::HWND window, const std::string &name, Shows shows)
{
    const platform::RECT r = table.window_rect(window);
    const orva_test::x_picture image = orva_test::read_core_window_when(
        static_cast<Display *>(backend()->native_display()), table, window, r.right - r.left, r.bottom - r.top, shows,
        [&]
        {
            backend()->pump(5);
            table.run_waiting();
        });
    EXPECT_TRUE(orva_test::write_png_file(image, orva_test::shot_path(name)));
    return image;
}

class PropertyGridX11 : public ::testing::Test
{
protected:

    void SetUp() override
    {
        if (backend() == nullptr)
            GTEST_SKIP() << "no X display answers";
        ASSERT_TRUE(texts_loaded);
        ASSERT_FALSE(scratch.path().empty());
        ASSERT_EQ(std::system(("mkdir -p " + scratch.path() + "/conf " + scratch.path() + "/lang").c_str()), 0);
        pathname root(platform::from_os_name(scratch.path() + "/").c_str());
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(root + L"conf", root + L"lang"));
        std::ofstream(scratch.path() + "/lang/grid_x11.res.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><strings>"
               "<string id='general'>General</string><string id='depth'>Depth (cm)</string>"
               "<string id='name'>Name</string><string id='file'>Shape file</string>"
               "<string id='more'>Display</string><string id='shown'>Shown</string>"
               "<string id='rate'>Rate (m3/s)</string><string id='count'>Gauges</string></strings></resources>\n";
        ASSERT_TRUE(texts.initialize(nullptr));
        backend()->install(table);
    }
    void TearDown() override
    {
        if (backend() != nullptr)
            backend()->uninstall();
        CWnd::DeleteTempMap();
    }

    window_table table{window_table::clock_kind::system_clock};
    CWinApp app{L"Rivora"};
    platform_test::scratch_folder scratch;
    // The grid's texts are made after the library's are loaded, which initialises every table
    // alive then.
    bool texts_loaded = exchange_test::load_english_texts();
    resource_mgr &texts = grid_texts();

    static resource_mgr &grid_texts()
    {
        static resource_mgr table{L"grid_x11.res.xml", kCaptionData};
        return table;
    }
};

TEST_F(PropertyGridX11, TheGridShowsItsRowsAndTheButtonOnScreen)
{
    platform::ui::window_class frame_class;
    frame_class.name = L"ORVAGridX11Frame";
    table.register_class(frame_class);
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, L"ORVAGridX11Frame", L"Properties",
                               platform::WS_POPUP | platform::WS_CAPTION | platform::WS_VISIBLE, CRect(200, 150, 560, 400),
                               nullptr, 0));
    screen_item item(&texts);
    CORVAPropertyCtrl grid;
    ASSERT_TRUE(grid.Create(platform::WS_CHILD | platform::WS_VISIBLE, CRect(0, 0, 360, 250), &frame, 100));
    grid.SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(&item));
    table.run_waiting();
    // A click on the file's value makes its row the active one, with its "..." button.
    grid.SetFocus();
    const CRect file = grid.cell_rect(3, 1);
    const LPARAM at = platform::MAKELPARAM(static_cast<uint16_t>(file.left + 20),
                                           static_cast<uint16_t>((file.top + file.bottom) / 2));
    grid.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
    grid.SendMessage(platform::WM_LBUTTONUP, 0, at);
    grid.Invalidate();
    table.run_waiting();
    ASSERT_TRUE(wait_shown(frame.m_hWnd));
    // The focused row's caption in the highlight colour, a value cell in the window colour.
    const CRect caption = grid.cell_rect(3, 0);
    const CRect value = grid.cell_rect(1, 1);
    const platform::COLORREF highlight = table.sys_color(platform::COLOR_HIGHLIGHT);
    const uint32_t highlight_rgb = platform::ui::GetRValue(highlight) << 16 | platform::ui::GetGValue(highlight) << 8 |
                                   platform::ui::GetBValue(highlight);
    const auto caption_at = [&](const orva_test::x_picture &p)
    { return p.at(caption.right - 3, (caption.top + caption.bottom) / 2); };
    const auto value_at = [&](const orva_test::x_picture &p) { return p.at(value.right - 30, value.top + 3); };
    const orva_test::x_picture image =
        screen_shot(table, frame.m_hWnd, "PropertyGridX11.Grid", [&](const orva_test::x_picture &p)
                    { return caption_at(p) == highlight_rgb && value_at(p) == 0xFFFFFFu; });
    ASSERT_FALSE(image.pixels.empty());
    EXPECT_EQ(caption_at(image), highlight_rgb);
    EXPECT_EQ(value_at(image), 0xFFFFFFu) << "not black: the rows are painted";
    grid.DestroyWindow();
    frame.DestroyWindow();
}

TEST_F(PropertyGridX11, TheSettingsSheetShowsItsTreeAndHeaderOnScreen)
{
    CORVAModuleMgr mgr;
    auto *module = new screen_module(mgr);
    mgr.add_module(module);
    CORVAPropertySheet sheet(nullptr, mgr);
    bool shown = false;
    table.set_modal_script({[&](platform::HWND dlg) {
        sheet.SetWindowPos(nullptr, 120, 80, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
        sheet.tree().SelectItem(sheet.tree().GetChildItem(sheet.tree().GetRootItem()));
        sheet.SetStatusText(L"Settings of the loaded modules");
        table.run_waiting();
        shown = wait_shown(dlg);
        ASSERT_TRUE(shown);
        CRect t;
        sheet.tree().GetWindowRect(&t);
        sheet.ScreenToClient(&t);
        // The gradient header: darker at its left than at its right end.
        const int y = t.top + sheet.header_height() / 2;
        const auto left = [&](const orva_test::x_picture &p) { return p.at(t.right + sheet.margin() + 30, y) & 0xFF; };
        const auto right = [&](const orva_test::x_picture &p) { return p.at(t.right + sheet.margin() + 300, y) & 0xFF; };
        const orva_test::x_picture image = screen_shot(table, dlg, "PropertyGridX11.Sheet",
                                                       [&](const orva_test::x_picture &p) { return left(p) < right(p); });
        ASSERT_FALSE(image.pixels.empty());
        EXPECT_LT(left(image), right(image));
        sheet.SendMessage(platform::WM_COMMAND, platform::IDCANCEL);
    }});
    sheet.DoModal();
    EXPECT_TRUE(shown);
}
} // namespace
} // namespace ORVA

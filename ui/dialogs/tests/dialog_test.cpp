// The dialog base: windows from template bytes at the pixels their dialog units give, modal runs
// driven by script (owner disabled, caption from the resource XML, a message box answered through
// the kernel's hook), a second run of the same object, delayed work, the resizable start,
// activation and the edit getters.
#include <orva/ui/dialog.h>

#include <orva/ui/data_exchange.h>

#include <orva/frame.h>
#include <orva/path_conf.h>
#include <orva/syslog.h>
#include <orva/ui/view_resources.h>

#include <platform/binary_resources.h>
#include <platform/ui/controls.h>
#include <platform/ui/dialog_box.h>
#include <platform/ui/menus.h>

#include "dialog_module_fixture.h"
#include "dialog_sketch.h"
#include "kernel_strings_fake.h"
#include "orva_test_paths.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ORVA
{
namespace
{
using platform::ui::dialog_item_template;
using platform::ui::dialog_template;
using platform::ui::name_or_ordinal;
using platform::ui::window_table;

constexpr unsigned kTestDialogId = 0x7CF;
constexpr int kZoneEdit = 3016;

dialog_item_template item(uint16_t class_ordinal, uint32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy,
                          std::u16string title, uint32_t style = 0x50010000)
{
    dialog_item_template i;
    i.style = style;
    i.id = id;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.window_class = name_or_ordinal::of(class_ordinal);
    i.title = name_or_ordinal::of(std::move(title));
    return i;
}

// A popup dialog in DejaVu Sans 9 with an edit 3016, OK and Cancel.
dialog_template test_template()
{
    dialog_template t;
    t.extended = true;
    t.style = platform::WS_POPUP | platform::WS_CAPTION | platform::WS_SYSMENU | platform::DS_SETFONT;
    t.x = 10;
    t.y = 20;
    t.cx = 186;
    t.cy = 95;
    t.title = u"Stored caption";
    t.point_size = 9;
    t.weight = 400;
    t.charset = 1;
    t.face = u"DejaVu Sans";
    t.items.push_back(item(platform::ui::kStaticOrdinal, 3023, 7, 9, 60, 8, u"Zone::", 0x50000000));
    t.items.push_back(item(platform::ui::kEditOrdinal, kZoneEdit, 70, 7, 50, 14, u"7"));
    t.items.push_back(item(platform::ui::kButtonOrdinal, platform::IDOK, 75, 74, 50, 14, u"OK", 0x50010001));
    t.items.push_back(item(platform::ui::kButtonOrdinal, platform::IDCANCEL, 129, 74, 50, 14, u"Cancel"));
    return t;
}

// A module of its own for the templates, which is the current resource module while a test runs.
class DialogBase : public dialog_test::DialogModuleTest
{
protected:
    void SetUp() override
    {
        DialogModuleTest::SetUp();
        register_template(test_template());
        m_previous_module = AfxGetResourceHandle();
        AfxSetResourceHandle(test_module());
    }
    void TearDown() override
    {
        AfxSetResourceHandle(m_previous_module);
        platform::remove_binary_resources(test_module());
        DialogModuleTest::TearDown();
    }

    static platform::HINSTANCE test_module() { return reinterpret_cast<platform::HINSTANCE>(uintptr_t{0x7E570000}); }

    void register_template(const dialog_template &t)
    {
        m_bytes = platform::ui::write_dialog_template(t);
        m_entries = {{{nullptr, kRT_DIALOG}, {nullptr, static_cast<uint16_t>(kTestDialogId)}, m_bytes.data(),
                      m_bytes.size()}};
        platform::add_binary_resources(test_module(), m_entries.data(), m_entries.size());
    }
    std::unique_ptr<resource_mgr> resources(const std::string &dialogs) { return DialogModuleTest::module(dialogs); }

    HWND child(HWND dialog, int id) const { return table.child_by_id(dialog, id); }
    void type(HWND dialog, int id, const wchar_t *text) { table.set_window_text(child(dialog, id), text); }
    void click(HWND dialog, int id) { table.send(child(dialog, id), platform::BM_CLICK, 0, 0); }

    window_table table;
    std::vector<unsigned char> m_bytes;
    std::vector<platform::binary_resource_entry> m_entries;
    platform::HINSTANCE m_previous_module = nullptr;
};

// The zone is a required number: OK reads it through the data exchange, which warns and keeps
// the dialog open when it does not read.
class ZoneDialog : public CORVADialog
{
public:
    explicit ZoneDialog(CWnd *parent = nullptr) : CORVADialog(kTestDialogId, parent) {}
    void DoDataExchange(CDataExchange *dx) override { DDX_Number(dx, kZoneEdit, m_zone, 1, -1, true); }
    intptr_t RunInView() { return DoModalWithViewResources(); }
    double m_zone = 0;
};

// The library's English texts, for the warnings and the system menu.
void load_english_view_texts()
{
    const std::string dir = orva_test::build_path("ORVA_DATA_LANG_DIR") + "/ENG/";
    const pathname folder(std::wstring(dir.begin(), dir.end()).c_str());
    CPathConf::InitLangSpecificConfigPath(folder, folder);
    ASSERT_TRUE(view_resource_mgr().initialize(nullptr));
    ASSERT_EQ(view_resource_mgr().getString(18), L"&Size");
}

TEST(DialogTemplateBytes, WrittenTemplatesParseBackFieldByField)
{
    for (bool extended : {true, false})
    {
        dialog_template t = test_template();
        t.extended = extended;
        if (!extended)
        {
            // The classic layout keeps neither weight, italic nor charset.
            t.weight = 0;
            t.charset = 0;
        }
        t.items[0].title = name_or_ordinal::of(uint16_t{0x65});
        t.items[1].extra = {1, 2, 3};
        t.window_class = name_or_ordinal::of(u"ORVATestClass");
        t.menu = name_or_ordinal::of(uint16_t{12});
        const std::vector<unsigned char> bytes = platform::ui::write_dialog_template(t);
        EXPECT_EQ(bytes.size() % 4, 0u);
        dialog_template back;
        ASSERT_TRUE(platform::ui::parse_dialog_template(bytes.data(), bytes.size(), back)) << extended;
        EXPECT_EQ(back, t) << extended;
        // Every cut that ends inside a field is refused.
        for (size_t cut = 0; cut + 3 < bytes.size(); ++cut)
            EXPECT_FALSE(platform::ui::parse_dialog_template(bytes.data(), cut, back)) << extended << " " << cut;
    }
}

TEST(DialogTemplateBytes, TheCompiledTextParsesBackToItsFields)
{
    const unsigned char *bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(platform::find_binary_resource(platform::main_module(), {nullptr, kRT_DIALOG},
                                               {nullptr, static_cast<uint16_t>(kTestDialogId)}, &bytes, &size));
    dialog_template compiled;
    ASSERT_TRUE(platform::ui::parse_dialog_template(bytes, size, compiled));
    EXPECT_EQ(compiled, test_template());
}

TEST_F(DialogBase, ControlsStandAtThePixelsOfTheirDialogUnits)
{
    // The base units measured here as a dialog font's are: the letters' mean width and the
    // cell height of DejaVu Sans at 9 points (12 pixels at 96 dpi).
    platform::ui::LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfCharSet = 1;
    const std::wstring face = L"DejaVu Sans";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    platform::ui::CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    platform::ui::CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&font);
    platform::SIZE letters{};
    ASSERT_TRUE(dc.GetTextExtentPoint32(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters));
    platform::ui::TEXTMETRICW metrics{};
    ASSERT_TRUE(dc.GetTextMetrics(&metrics));
    const int bx = (letters.cx / 26 + 1) / 2;
    const int by = metrics.tmHeight;
    ASSERT_GT(bx, 3);
    ASSERT_GT(by, 10);
    auto px = [](int v, int base, int div) { return static_cast<int>(std::lround(double(v) * base / div)); };

    // The program's template, compiled from its text by the build.
    platform::remove_binary_resources(test_module());
    CORVADialog dialog(kTestDialogId, nullptr);
    ASSERT_TRUE(dialog.Create(kTestDialogId, nullptr));
    const HWND hwnd = dialog.m_hWnd;
    for (const dialog_item_template &i : test_template().items)
    {
        SCOPED_TRACE(i.id);
        const HWND control = child(hwnd, static_cast<int>(i.id));
        ASSERT_NE(control, nullptr);
        const RECT r = table.window_rect(control);
        EXPECT_EQ(r.left, px(i.x, bx, 4));
        EXPECT_EQ(r.top, px(i.y, by, 8));
        EXPECT_EQ(r.right - r.left, px(i.cx, bx, 4));
        EXPECT_EQ(r.bottom - r.top, px(i.cy, by, 8));
        EXPECT_EQ(table.stored_font(control), table.stored_font(hwnd));
    }
    EXPECT_EQ(table.class_name(child(hwnd, kZoneEdit)), platform::ui::EDIT_CLASS);
    EXPECT_EQ(table.class_name(child(hwnd, platform::IDOK)), platform::ui::BUTTON_CLASS);
    EXPECT_EQ(table.class_name(hwnd), platform::ui::DIALOG_CLASS);
    const RECT d = table.window_rect(hwnd);
    EXPECT_EQ(d.right - d.left, px(186, bx, 4));
    EXPECT_EQ(d.bottom - d.top, px(95, by, 8));
    EXPECT_EQ(table.stored_text(hwnd), L"Stored caption");
    // A modeless dialog without WS_VISIBLE stays hidden; the focus went to the first tab stop.
    EXPECT_FALSE(table.is_visible(hwnd));
    EXPECT_EQ(table.get_focus(), child(hwnd, kZoneEdit));
    EXPECT_EQ(dialog.GetFieldName(3023), L"Zone");
    EXPECT_TRUE(dialog.DestroyWindow());
}

// The library's own templates are Japanese in "MS UI Gothic" 9 points, which the face table
// maps to Noto Sans CJK; its taller cell makes the rows taller, and every text still fits.
TEST_F(DialogBase, AJapaneseTemplateInTheLibrarysFace)
{
    dialog_template t = test_template();
    t.face = u"MS UI Gothic";
    t.charset = 128;
    t.title = u"\u5EA7\u6A19\u7CFB\u306E\u8A2D\u5B9A";
    t.items[0].title = name_or_ordinal::of(u"\u7CFB\u756A\u53F7:");
    t.items[2].title = name_or_ordinal::of(u"OK");
    t.items[3].title = name_or_ordinal::of(u"\u30AD\u30E3\u30F3\u30BB\u30EB");
    platform::remove_binary_resources(test_module());
    register_template(t);
    CORVADialog dialog(kTestDialogId, nullptr);
    ASSERT_TRUE(dialog.Create(kTestDialogId, nullptr));
    const auto font = static_cast<platform::ui::HFONT>(table.stored_font(dialog.m_hWnd));
    const platform::ui::dialog_base_units units = platform::ui::font_base_units(font);
    EXPECT_GT(units.y, 0);
    platform::ui::CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(font);
    for (int id : {3023, static_cast<int>(platform::IDCANCEL)})
    {
        const HWND control = child(dialog.m_hWnd, id);
        const std::wstring text = table.get_window_text(control);
        platform::SIZE extent{};
        ASSERT_TRUE(dc.GetTextExtentPoint32(text.c_str(), static_cast<int>(text.size()), &extent));
        const RECT r = table.window_rect(control);
        EXPECT_LE(extent.cx, r.right - r.left) << id;
        EXPECT_LE(extent.cy, r.bottom - r.top) << id;
    }
    dialog_test::save_dialog_sketch(table, dialog.m_hWnd, "DialogBase.JapaneseTemplate");
}

TEST_F(DialogBase, ScriptedModalRunDisablesTheOwnerAndAnswersTheWarning)
{
    const auto res = resources(R"(<dialog id="testDialog" caption="  Scripted  "/>)");
    load_english_view_texts();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", platform::WS_POPUP | platform::WS_VISIBLE,
                               RECT{0, 0, 400, 300}, nullptr, 0));
    kernel_test::scripted_message_box boxes({platform::IDOK});
    ZoneDialog dialog(&owner);
    bool seen_first = false;
    table.set_modal_script({
        [&](HWND dlg)
        {
            seen_first = true;
            EXPECT_TRUE(table.is_visible(dlg));
            EXPECT_FALSE(table.is_enabled(owner.m_hWnd));
            EXPECT_EQ(table.stored_text(dlg), L"Scripted");
            type(dlg, kZoneEdit, L"abc");
            dialog_test::save_dialog_sketch(table, dlg, "DialogBase.ScriptedModalRun");
            click(dlg, platform::IDOK);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, view_resource_mgr().getString(293).GetString());
            EXPECT_NE(boxes.shown()[0].type & platform::MB_ICONWARNING, 0u);
            EXPECT_EQ(table.get_focus(), child(dlg, kZoneEdit));
            EXPECT_TRUE(table.in_modal_loop(dlg));
        },
        [&](HWND dlg)
        {
            type(dlg, kZoneEdit, L"12.5");
            click(dlg, platform::IDOK);
        },
    });
    EXPECT_EQ(dialog.DoModal(res.get()), platform::IDOK);
    EXPECT_TRUE(seen_first);
    EXPECT_DOUBLE_EQ(dialog.m_zone, 12.5);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_TRUE(table.is_enabled(owner.m_hWnd));
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(dialog.GetDialogTemplateId(), kTestDialogId);

    // The same object runs again with its template rewritten again; Escape in the field cancels.
    std::wstring caption, loaded;
    table.set_modal_script({[&](HWND dlg)
                            {
                                caption = table.stored_text(dlg);
                                loaded = table.get_window_text(child(dlg, kZoneEdit));
                                table.post_key_down(platform::VK_ESCAPE);
                            }});
    EXPECT_EQ(dialog.DoModal(res.get()), platform::IDCANCEL);
    EXPECT_EQ(caption, L"Scripted");
    EXPECT_EQ(loaded, L"12.5");
    // Without a resource manager the stored template runs; Enter is OK and saves the field.
    table.set_modal_script({[&](HWND dlg)
                            {
                                caption = table.stored_text(dlg);
                                type(dlg, kZoneEdit, L"33");
                                table.post_key_down(platform::VK_RETURN);
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(caption, L"Stored caption");
    EXPECT_DOUBLE_EQ(dialog.m_zone, 33.0);

    // A modeless dialog is made from a rewritten copy too, which goes once the window is made.
    CORVADialog modeless(kTestDialogId, &owner);
    ASSERT_TRUE(modeless.Create(kTestDialogId, res.get(), &owner));
    EXPECT_EQ(table.stored_text(modeless.m_hWnd), L"Scripted");
    EXPECT_EQ(table.owner(modeless.m_hWnd), owner.m_hWnd);
    EXPECT_EQ(modeless.GetDialogTemplateId(), kTestDialogId);
    EXPECT_TRUE(modeless.DestroyWindow());
    EXPECT_TRUE(owner.DestroyWindow());
}

// A dialog that places itself while it starts keeps its place; one that does not opens centred on
// its owner when it runs modally, and at the template's place in the owner's client area when it
// is modeless.
class PlacedDialog : public CDialog
{
public:
    PlacedDialog(CWnd *parent, POINT at) : CDialog(kTestDialogId, parent), m_at(at) {}
    bool OnInitDialog() override
    {
        if (m_at.x >= 0)
            SetWindowPos(nullptr, m_at.x, m_at.y, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
        return CDialog::OnInitDialog();
    }
    POINT m_at;
};

TEST_F(DialogBase, AModalDialogThatDidNotMoveWhileStartingOpensCentredOnItsOwner)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"Owner", platform::WS_POPUP | platform::WS_VISIBLE,
                               RECT{100, 80, 900, 680}, nullptr, 0));
    struct placement
    {
        POINT moved_to;
        bool centred;
    };
    for (const placement &c : {placement{{-1, -1}, true}, placement{{40, 30}, false}})
    {
        PlacedDialog dialog(&owner, c.moved_to);
        RECT shown{};
        table.set_modal_script({[&](HWND dlg)
                                {
                                    shown = table.window_rect(dlg);
                                    click(dlg, platform::IDCANCEL);
                                }});
        EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
        const int width = shown.right - shown.left, height = shown.bottom - shown.top;
        ASSERT_GT(width, 0);
        if (c.centred)
        {
            EXPECT_NEAR(shown.left + width / 2, 500, 1);
            EXPECT_NEAR(shown.top + height / 2, 380, 1);
        }
        else
        {
            EXPECT_EQ(shown.left, 40);
            EXPECT_EQ(shown.top, 30);
        }
    }
    // Modeless: at the template's place from the owner's client origin.
    PlacedDialog modeless(&owner, POINT{-1, -1});
    ASSERT_TRUE(modeless.Create(kTestDialogId, &owner));
    const RECT r = table.window_rect(modeless.m_hWnd);
    RECT units{10, 20, 0, 0};
    ASSERT_TRUE(modeless.MapDialogRect(&units));
    EXPECT_EQ(r.left, 100 + units.left);
    EXPECT_EQ(r.top, 80 + units.top);
    EXPECT_TRUE(modeless.DestroyWindow());
    EXPECT_TRUE(owner.DestroyWindow());
}

TEST_F(DialogBase, TheViewModuleIsCurrentWhileTheDialogRunsAlsoWhenTheScriptThrows)
{
    ZoneDialog dialog;
    HINSTANCE during = nullptr;
    table.set_modal_script({[&](HWND dlg)
                            {
                                during = AfxGetResourceHandle();
                                click(dlg, platform::IDCANCEL);
                            }});
    // The dialog's template is the program's own: the search reaches it after the view library.
    EXPECT_EQ(dialog.RunInView(), platform::IDCANCEL);
    EXPECT_EQ(during, view_module_handle());
    EXPECT_EQ(AfxGetResourceHandle(), test_module());

    table.set_modal_script({[&](HWND) { throw std::runtime_error("script failed"); }});
    EXPECT_THROW(dialog.RunInView(), std::runtime_error);
    EXPECT_EQ(AfxGetResourceHandle(), test_module());
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogBase, AMissingTemplateIsLoggedAndTheStoredTextsOpen)
{
    const auto res = resources(R"(<dialog id="testDialog" caption="From XML"/>)");
    // A template too short to detect is logged and the stored bytes are what the framework gets.
    platform::remove_binary_resources(test_module());
    const std::vector<unsigned char> ten(m_bytes.begin(), m_bytes.begin() + 10);
    std::vector<platform::binary_resource_entry> entries = {
        {{nullptr, kRT_DIALOG}, {nullptr, static_cast<uint16_t>(kTestDialogId)}, ten.data(), ten.size()}};
    platform::add_binary_resources(test_module(), entries.data(), entries.size());
    ZoneDialog dialog;
    EXPECT_EQ(dialog.DoModal(res.get()), -1);
    EXPECT_NE(log_text().find("Cannot detect dialog template type: 0x07CF"), std::string::npos);
    EXPECT_NE(log_text().find("Cannot create dialog 0x07CF from its template."), std::string::npos);

    // No template at all in the module: logged, and the stored template of the program opens.
    platform::remove_binary_resources(test_module());
    CORVADialogTemplate copy;
    EXPECT_FALSE(copy.Load(*res, test_module(), kTestDialogId));
    EXPECT_NE(log_text().find("Cannot load dialog template with IDD 0x07CF."), std::string::npos);
    std::wstring caption;
    table.set_modal_script({[&](HWND dlg) { caption = table.stored_text(dlg); }});
    EXPECT_EQ(dialog.DoModal(res.get()), platform::IDCANCEL);
    EXPECT_EQ(caption, L"From XML");

    // A resource file without the dialog's node and without defaults rewrites nothing: the stored
    // texts open.
    const auto none = resources("");
    table.set_modal_script({[&](HWND dlg) { caption = table.stored_text(dlg); }});
    EXPECT_EQ(dialog.DoModal(none.get()), platform::IDCANCEL);
    EXPECT_EQ(caption, L"Stored caption");
}

// Records the delayed work it is given and whether it was visible by then.
class DelayDialog : public CORVADialog
{
public:
    DelayDialog() : CORVADialog(kTestDialogId, nullptr) {}
    bool OnInitDialog() override
    {
        CORVADialog::OnInitDialog();
        RequestDelayExecution(1);
        RequestDelayExecution(4);
        DelayUpdateUIState();
        DelayUpdateUIState();
        return true;
    }
    void PerformDelayExecution(int flags) override
    {
        performed.push_back(flags);
        // Another message after the first: the dialog shows on the loop's first pass.
        PostMessage(platform::WM_NULL, 0, 0);
    }
    void UpdateUIState() override
    {
        ++updates;
        visible_at_update = IsWindowVisible();
    }
    using CORVADialog::OnListCtrl_LVNItemChanged;
    std::vector<int> performed;
    int updates = 0;
    bool visible_at_update = false;
};

TEST_F(DialogBase, DelayedRequestsCoalesceAndTheDialogShowsOnTheFirstPass)
{
    DelayDialog dialog;
    uint32_t state_in_script = 0;
    int updates_after_focus_change = -1;
    auto item_changed = [&](unsigned changed, unsigned old_state, unsigned new_state)
    {
        platform::ui::NMLISTVIEW n{};
        n.uChanged = changed;
        n.uOldState = old_state;
        n.uNewState = new_state;
        LRESULT result = -1;
        dialog.OnListCtrl_LVNItemChanged(&n.hdr, &result);
        EXPECT_EQ(result, 0);
    };
    table.set_modal_script({[&](HWND)
                            {
                                state_in_script = dialog.GetStateFlags();
                                // Only a change of the selected bit asks for an update.
                                item_changed(platform::LVIF_STATE, 0, platform::LVIS_FOCUSED);
                                item_changed(platform::LVIF_TEXT, 0, platform::LVIS_SELECTED);
                            },
                            [&](HWND)
                            {
                                updates_after_focus_change = dialog.updates;
                                item_changed(platform::LVIF_STATE, 0, platform::LVIS_SELECTED);
                                item_changed(platform::LVIF_STATE, platform::LVIS_SELECTED, 0);
                            }});
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(dialog.performed, std::vector<int>{5});
    EXPECT_EQ(updates_after_focus_change, 1);
    // Two selection changes before delivery: one more update.
    EXPECT_EQ(dialog.updates, 2);
    EXPECT_TRUE(dialog.visible_at_update);
    EXPECT_EQ(dialog.GetPendingDelayExecutionFlags(), 0);
    // Nothing posted is left and the modal start is done; enabled and children enabled remain.
    EXPECT_EQ(state_in_script, CORVADialog::kEnabled | CORVADialog::kChildrenEnabled);
}

// A resizable dialog whose edit stretches.
class ResizableDialog : public CORVADialog
{
public:
    ResizableDialog() : CORVADialog(kTestDialogId, nullptr, true) {}
    const LayoutInfo &GetLayoutInfo() const override { return s_info; }
    static const LayoutData s_rows[];
    static const LayoutInfo s_info;
};
const CORVADialog::LayoutData ResizableDialog::s_rows[] = {{kZoneEdit, 3 | 4}, {CORVALayoutMgr::kLayoutEnd, 0}};
const CORVADialog::LayoutInfo ResizableDialog::s_info = {ResizableDialog::s_rows, &CORVADialog::m_layoutInfo};

TEST_F(DialogBase, AResizableDialogGainsAFrameAndKeepsItsOpeningSizeAsMinimum)
{
    load_english_view_texts();
    ResizableDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialogId, nullptr));
    EXPECT_NE(dialog.GetStyle() & platform::WS_THICKFRAME, 0u);
    // Size stands before Close in the system menu, with the text of string 18.
    const platform::HMENU menu = table.system_menu(dialog.m_hWnd);
    ASSERT_NE(menu, nullptr);
    const int count = platform::ui::GetMenuItemCount(menu);
    ASSERT_GE(count, 3);
    EXPECT_EQ(platform::ui::GetMenuItemID(menu, count - 1), platform::SC_CLOSE);
    EXPECT_EQ(platform::ui::GetMenuItemID(menu, count - 2), platform::SC_SIZE);
    wchar_t text[64] = {};
    platform::ui::GetMenuStringW(menu, platform::SC_SIZE, text, 64, platform::MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), view_resource_mgr().getString(18).GetString());
    RECT client{};
    dialog.GetClientRect(&client);
    const platform::ui::dialog_base_units units = platform::ui::font_base_units(static_cast<platform::ui::HFONT>(table.stored_font(dialog.m_hWnd)));
    EXPECT_EQ(client.right, platform::ui::mul_div(186, units.x, 4));
    EXPECT_EQ(client.bottom, platform::ui::mul_div(95, units.y, 8));
    RECT window{};
    dialog.GetWindowRect(&window);
    platform::ui::MINMAXINFO info{};
    dialog.SendMessage(platform::WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, window.right - window.left);
    EXPECT_EQ(info.ptMinTrackSize.y, window.bottom - window.top);
    // The edit stretches with the dialog.
    const RECT before = table.window_rect(child(dialog.m_hWnd, kZoneEdit));
    dialog.SetWindowPos(nullptr, 0, 0, window.right - window.left + 40, window.bottom - window.top,
                        platform::SWP_NOMOVE | platform::SWP_NOZORDER);
    const RECT after = table.window_rect(child(dialog.m_hWnd, kZoneEdit));
    EXPECT_EQ(after.right - after.left, before.right - before.left + 40);
    dialog_test::save_dialog_sketch(table, dialog.m_hWnd, "DialogBase.ResizableStretched");

    // Without layout nothing changes.
    CORVADialog plain(kTestDialogId, nullptr);
    ASSERT_TRUE(plain.Create(kTestDialogId, nullptr));
    EXPECT_EQ(plain.GetStyle() & platform::WS_THICKFRAME, 0u);
}

// Answers the float-status query as a synchronised popup does.
class SyncPopup : public CWnd
{
public:
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_FLOATSTATUS)
            return (wparam & kFS_SYNCACTIVE) != 0 ? 1 : 0;
        return CWnd::WindowProc(message, wparam, lparam);
    }
};

// Counts WM_NCACTIVATE with TRUE.
class ActivationDialog : public CORVADialog
{
public:
    ActivationDialog() : CORVADialog(kTestDialogId, nullptr) {}
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_NCACTIVATE)
            nc_active.push_back(wparam != 0);
        return CORVADialog::WindowProc(message, wparam, lparam);
    }
    std::vector<bool> nc_active;
};

TEST_F(DialogBase, ActivationKeepsTheCaptionForASynchronisedPopup)
{
    ActivationDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestDialogId, nullptr));
    SyncPopup popup;
    ASSERT_TRUE(popup.CreateEx(0, nullptr, L"", platform::WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"", platform::WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));

    dialog.SendMessage(platform::WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(popup.m_hWnd));
    EXPECT_EQ(dialog.GetActivationState(), 3u);
    EXPECT_EQ(dialog.nc_active, std::vector<bool>{true});

    dialog.nc_active.clear();
    dialog.SendMessage(platform::WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(other.m_hWnd));
    EXPECT_EQ(dialog.GetActivationState(), 0u);
    EXPECT_TRUE(dialog.nc_active.empty());
    dialog.SendMessage(platform::WM_ACTIVATE, 1, 0);
    EXPECT_EQ(dialog.GetActivationState(), 1u);

    // Leaving the application drops the state and the caption.
    dialog.SendMessage(platform::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(dialog.GetActivationState(), 0u);
    EXPECT_EQ(dialog.nc_active, std::vector<bool>{false});
}

TEST_F(DialogBase, EditGettersAndScrollCodes)
{
    CORVADialog dialog(kTestDialogId, nullptr);
    ASSERT_TRUE(dialog.Create(kTestDialogId, nullptr));
    struct
    {
        const wchar_t *text;
        int as_int;
        unsigned as_uint;
        double as_double;
    } cases[] = {
        {L"12a", -1, 99u, -1.0}, {L"", -1, 99u, -1.0},       {L"42", 42, 42u, 42.0},
        {L"-3", -3, 99u, -3.0},  {L" 7 ", 7, 7u, 7.0},        {L"2.5", -1, 99u, 2.5},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
        type(dialog.m_hWnd, kZoneEdit, c.text);
        EXPECT_EQ(dialog.GetEditInt(kZoneEdit, -1), c.as_int);
        EXPECT_EQ(dialog.GetEditUInt(kZoneEdit, 99u), c.as_uint);
        EXPECT_DOUBLE_EQ(dialog.GetEditDouble(kZoneEdit, -1.0), c.as_double);
        EXPECT_EQ(dialog.IsEditEmpty(kZoneEdit, true), c.text[0] == 0);
    }
    // The getters read 63 characters: a longer number is cut there.
    type(dialog.m_hWnd, kZoneEdit, (std::wstring(62, L'0') + L"12").c_str());
    EXPECT_EQ(dialog.GetEditInt(kZoneEdit, -1), 1);
    type(dialog.m_hWnd, kZoneEdit, L"  ");
    EXPECT_TRUE(dialog.IsEditEmpty(kZoneEdit, true));
    EXPECT_FALSE(dialog.IsEditEmpty(kZoneEdit, false));
    type(dialog.m_hWnd, 3023, L"Name::");
    EXPECT_EQ(dialog.GetFieldName(3023), L"Name");

    // File names resolve against the base, become absolute and get the extension they lack.
    const struct
    {
        const wchar_t *typed;
        const wchar_t *expected;
    } names[] = {
        {L" data/../out/name ", L"/srv/base/out/name.txt"},
        {L"table.csv", L"/srv/base/table.csv"},
        {L"/abs/run", L"/abs/run.txt"},
        {L"   ", L""},
    };
    for (const auto &n : names)
    {
        type(dialog.m_hWnd, kZoneEdit, n.typed);
        dialog.CanonicalizeFileName(pathname(L"/srv/base/"), kZoneEdit, L".txt");
        EXPECT_EQ(table.get_window_text(child(dialog.m_hWnd, kZoneEdit)), n.expected) << n.typed;
    }

    EXPECT_FALSE(CORVADialog::IsValidVerticalSBCode(8));
    EXPECT_TRUE(CORVADialog::IsValidVerticalSBCode(5));
    EXPECT_TRUE(CORVADialog::IsValidHorizontalSBCode(0));
    EXPECT_FALSE(CORVADialog::IsValidHorizontalSBCode(9));

    EXPECT_EQ(dialog.GetFocusedCtrlId(), static_cast<unsigned>(kZoneEdit));
    // Enable follows the children; EnableChildWindows leaves the enabled bit.
    dialog.Enable(false);
    EXPECT_FALSE(dialog.IsEnabled());
    EXPECT_FALSE(table.is_enabled(child(dialog.m_hWnd, kZoneEdit)));
    dialog.EnableChildWindows(true);
    EXPECT_FALSE(dialog.IsEnabled());
    EXPECT_TRUE(table.is_enabled(child(dialog.m_hWnd, kZoneEdit)));
    dialog.Enable(true);
    EXPECT_TRUE(dialog.IsEnabled());
    table.set_focus(nullptr);
    EXPECT_EQ(dialog.GetFocusedCtrlId(), 0xFFFFFFFFu);
}
} // namespace
} // namespace ORVA

// Pane dialogs on a main frame: creation from the template with its texts rewritten once,
// registration with the frame, pane identifiers and activation.
#include "frame_fixture.h"

#include <orva/path_conf.h>
#include <orva/ui/pane_dialog.h>
#include <orva/ui/pane_toolbar.h>

#include <platform/ui/window_table.h>

#include "files_test_util.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ORVA;
using namespace ORVA::shell_tests;

namespace
{
// Creates dialog panes on a real main frame and checks their captions, frame registration, docked
// size and activation, then how a toolbar shows the background of the pane behind it. The fixture
// writes a small XML resource file, loads it through a resource manager and opens the frame; its
// helper then creates panes from a stored template. The XML caption and the caption stored in the
// template differ, so a window's text tells whether the substitution reached it. Panes belong to
// the fixture and must be gone before the frame is torn down.
constexpr unsigned kPaneTemplate = 2998;

// 0x00BBGGRR of a window picture's pixel.
platform::COLORREF pixel_of(HWND window, int x, int y)
{
    platform::ui::CBitmap *picture = platform::ui::window_picture(window);
    // The value returned here has its top byte set, which no 0x00BBGGRR colour has, so a window
    // without a picture cannot match an expected colour.
    if (picture == nullptr)
        return 0xFFFFFFFF;
    platform::ui::CDC dc;
    dc.CreateCompatibleDC(nullptr);
    platform::ui::CBitmap *old = dc.SelectObject(picture);
    const platform::COLORREF c = dc.GetPixel(x, y);
    // The picture belongs to the window, so it is taken out of the temporary context before that
    // context is destroyed.
    dc.SelectObject(old);
    return c;
}

class test_pane : public CORVAPaneDialog
{
public:
    explicit test_pane(CORVAModule &module) : CORVAPaneDialog(module, true) {}
    // Only counts, so that tests can tell one activation from repeated ones.
    void OnPaneActivate() override { ++activations; }
    bool OnInitDialog() override
    {
        ++initialised;
        // Creates a second dialog from the same template while the outer one is still being
        // created, to see whether the rewrite also reaches it.
        if (nested)
        {
            inner = std::make_unique<CDialog>();
            inner->Create(kPaneTemplate, this);
        }
        return true;
    }
    int activations = 0;
    int initialised = 0;
    bool nested = false;
    std::unique_ptr<CDialog> inner;
};

class PaneDialog : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        static const resource_id_name_pair dialogs[] = {{kPaneTemplate, L"paneDialog"}, {0, nullptr}};
        static const resource_id_name_pair none[] = {{0, nullptr}};
        // Each count includes the terminating {0, nullptr} entry: 2 for the dialogs, 1 for each
        // empty table.
        static const resource_initialize_data data{none, 1, 1, dialogs, 2, none, 1};
        // The module's resource file in the language folder, where modules find theirs.
        ASSERT_FALSE(scratch.path().empty());
        const pathname folder(files_test::wide(scratch.path() + "/").c_str());
        // The folder is set and the file written before the resource manager initialises, since
        // the manager is given only a bare file name.
        ASSERT_TRUE(CPathConf::InitLangSpecificConfigPath(folder, folder));
        files_test::write_file(scratch.path() + "/pane.res.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources><dialogs>"
                               "<dialog id=\"paneDialog\" caption=\"From XML\"/></dialogs></resources>\n");
        res = std::make_unique<resource_mgr>(L"pane.res.xml", data);
        ASSERT_TRUE(res->initialize(nullptr));
        module = add(L"panes");
        ASSERT_TRUE(open());
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown, so without this the panes would outlive the
        // frame they are registered with.
        panes.clear();
        FrameTest::TearDown();
    }
    // Returns the pane even when creation fails; the outcome is in `created`, which the caller has
    // to check. Earlier pointers stay valid as the vector grows, because it holds the panes
    // through unique_ptr.
    test_pane *make(unsigned id = kPaneTemplate, bool nested = false)
    {
        panes.push_back(std::make_unique<test_pane>(*module));
        test_pane *pane = panes.back().get();
        pane->nested = nested;
        created = pane->Create(*res, L"Pane", id, true, platform::WS_VISIBLE, CBRS_LEFT, 0, 0);
        return pane;
    }
    bool registered(test_pane *pane) const
    {
        // Compares identity: the derived pointer is converted to IORVAPane before the comparison.
        for (IORVAPane *p : frame->GetPanes())
            if (p == pane)
                return true;
        return false;
    }

    platform_test::scratch_folder scratch;
    std::unique_ptr<resource_mgr> res;
    test_module *module = nullptr;
    std::vector<std::unique_ptr<test_pane>> panes;
    int created = 0;
};
} // namespace

TEST_F(PaneDialog, PanesTakeConsecutiveIdsAndRegisterWithTheFrame)
{
    test_pane *first = make();
    ASSERT_EQ(created, 1);
    test_pane *second = make();
    ASSERT_EQ(created, 1);
    EXPECT_EQ(second->GetDlgCtrlID(), first->GetDlgCtrlID() + 1);
    EXPECT_TRUE(registered(first));
    EXPECT_TRUE(registered(second));
    EXPECT_EQ(first->GetDialogTemplateId(), kPaneTemplate);
    ASSERT_NE(first->client(), nullptr);
    // The rewritten caption belongs to the dialog inside the pane, not to the pane's own window.
    EXPECT_EQ(table.stored_text(first->client()->m_hWnd), L"From XML");
    EXPECT_EQ(first->initialised, 1);
    EXPECT_NE(first->client()->GetDlgItemHandle(3103), nullptr);

    first->DestroyWindow();
    EXPECT_FALSE(registered(first)) << "unregistered when its window goes";
    EXPECT_TRUE(registered(second));
    // Docked at its edge, as the module docks its panes.
    second->EnableDocking(CBRS_ALIGN_ANY);
    second->DockPane();
    second->ShowPane(true, false, false);
    frame->RecalcLayout();
    pump();
    EXPECT_TRUE(second->IsVisible());
    write_window_png(table, frame->m_hWnd, "PaneDialog.frame");
}

// Docked at its edge, a pane is as large as its template says: its label, edit and button lie
// inside its client area, none cut off by the frame's default pane size.
TEST_F(PaneDialog, ADockedPaneTakesItsTemplatesSize)
{
    test_pane *pane = make();
    ASSERT_EQ(created, 1);
    pane->EnableDocking(CBRS_ALIGN_ANY);
    pane->DockPane();
    pane->ShowPane(true, false, false);
    frame->RecalcLayout();
    pump();
    CRect area;
    pane->client()->GetClientRect(&area);
    // Control rectangles come in screen coordinates, so the client area is converted to match.
    pane->client()->ClientToScreen(&area);
    for (unsigned id : {3101u, 3102u, 3103u})
    {
        const platform::RECT control = table.screen_rect(pane->client()->GetDlgItemHandle(static_cast<int>(id)));
        EXPECT_LE(control.right, area.right) << "control " << id;
        EXPECT_LE(control.bottom, area.bottom) << "control " << id;
    }
    write_window_png(table, frame->m_hWnd, "PaneDialog.template_size");
}

TEST_F(PaneDialog, FailedCreationRegistersNothing)
{
    // No dialog template has this id, so creation has to fail without leaving a window or a
    // registration behind.
    test_pane *pane = make(4321);
    EXPECT_EQ(created, 0);
    EXPECT_FALSE(registered(pane));
    EXPECT_EQ(pane->m_hWnd, nullptr);
}

TEST_F(PaneDialog, OnlyTheFirstDialogOfInRangeIdsIsRewritten)
{
    test_pane *pane = make(kPaneTemplate, true);
    ASSERT_EQ(created, 1);
    ASSERT_NE(pane->inner, nullptr);
    ASSERT_NE(pane->inner->m_hWnd, nullptr);
    EXPECT_EQ(table.stored_text(pane->client()->m_hWnd), L"From XML");
    // The outer dialog has already used up the rewrite when its OnInitDialog runs, so the inner
    // one keeps the stored text.
    EXPECT_EQ(table.stored_text(pane->inner->m_hWnd), L"Stored caption") << "made inside OnInitDialog";

    // Both values lie just outside the 16-bit id range of 1 to 0xFFFF, so no rewrite takes place
    // although the dialog itself is created normally.
    for (uint64_t id : {uint64_t(0), uint64_t(0x10000)})
    {
        SCOPED_TRACE(id);
        CORVAOccManager substitution(res.get(), id);
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(kPaneTemplate, frame.get()));
        EXPECT_EQ(table.stored_text(dialog.m_hWnd), L"Stored caption");
    }
    {
        // Two dialogs are made under one live substitution: the first takes the rewrite, the
        // second does not.
        CORVAOccManager substitution(res.get(), kPaneTemplate);
        CDialog first, second;
        ASSERT_TRUE(first.Create(kPaneTemplate, frame.get()));
        ASSERT_TRUE(second.Create(kPaneTemplate, frame.get()));
        EXPECT_EQ(table.stored_text(first.m_hWnd), L"From XML");
        EXPECT_EQ(table.stored_text(second.m_hWnd), L"Stored caption");
    }
    // Every substitution above was scoped, so none may remain current here.
    EXPECT_EQ(CORVAOccManager::current(), nullptr);
}

TEST_F(PaneDialog, ActivationIsToldOnce)
{
    test_pane *pane = make();
    ASSERT_EQ(created, 1);
    // Made with the focus in it, it is active at the first idle pass.
    table.set_focus(frame->m_hWnd);
    idle();
    // Taken after the focus has left the pane and an idle pass has run, so an activation from
    // creation is not counted below.
    const int before = pane->activations;
    table.set_focus(pane->client()->GetDlgItemHandle(3102));
    idle();
    idle();
    // Activation is noticed during idle passes; the second pass with unchanged focus must not
    // report it again.
    EXPECT_EQ(pane->activations, before + 1);
    EXPECT_EQ(CORVAPaneDialog::last_active(), pane);
    table.set_focus(frame->m_hWnd);
    idle();
    table.set_focus(pane->client()->GetDlgItemHandle(3102));
    idle();
    // Leaving for the frame and coming back counts as a new activation, even for the same pane.
    EXPECT_EQ(pane->activations, before + 2);
}

namespace
{
// A pane background of a horizontal gradient, painted by WM_ERASEBKGND in the context given.
class gradient_pane : public CWnd
{
public:
    // Red and blue change with every pixel, so a background shifted by a single column is
    // detected. For x = 300, 300 % 256 is 44, giving RGB(44, 100, 211).
    static platform::COLORREF at(int x) { return platform::ui::RGB(x % 256, 100, 255 - x % 256); }
    static void fill(platform::ui::CDC &dc, const CRect &area)
    {
        for (int x = area.left; x < area.right; ++x)
            dc.FillSolidRect(x, area.top, 1, area.Height(), at(x));
    }
    LRESULT WindowProc(unsigned message, WPARAM wparam, LPARAM lparam) override
    {
        if (message == platform::WM_ERASEBKGND)
        {
            CRect client;
            GetClientRect(&client);
            // Draws into the context passed with the message, which need not be the pane's own.
            // The coordinates are the pane's, so another window's context must have its origin
            // shifted to match.
            fill(*platform::ui::CDC::FromHandle(reinterpret_cast<platform::ui::HDC>(wparam)), client);
            return 1;
        }
        if (message == platform::WM_PAINT)
        {
            platform::ui::CDC dc;
            // Painted directly on the window's context, without BeginPaint, so the update region
            // has to be cleared separately below.
            if (dc.CreateWindowDC(m_hWnd))
            {
                CRect client;
                GetClientRect(&client);
                fill(dc, client);
                platform::ui::GdiFlush();
            }
            // Without this the region would stay invalid and paint messages would keep coming.
            ValidateRect(nullptr);
            return 0;
        }
        return CWnd::WindowProc(message, wparam, lparam);
    }
};
} // namespace

TEST_F(PaneDialog, PaneToolBarShowsThePaneBackground)
{
    gradient_pane pane;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, L"gradient", platform::WS_CHILD | platform::WS_VISIBLE, RECT{0, 0, 300, 80},
                              frame.get(), 4100));
    CORVAPaneToolBar bar(mgr, CBRS_ALIGN_TOP);
    bar.InsertSeparator();
    ASSERT_TRUE(bar.Create(&pane, CRect(40, 20, 240, 50), 4101));
    pump();
    // The pane is painted first, then the bar, before any pixels of the bar are read.
    table.send(pane.m_hWnd, platform::WM_PAINT);
    table.send(bar.m_hWnd, platform::WM_PAINT);
    // The bar is 240 - 40 = 200 wide, so 199 is its last column. It lies over pane column 239,
    // where RGB(239, 100, 16) is expected.
    for (int x : {2, 60, 150, 199})
    {
        // The toolbar's x is the pane's x + 40.
        EXPECT_EQ(pixel_of(bar.m_hWnd, x, 10), gradient_pane::at(x + 40)) << x;
    }
    write_window_png(table, pane.m_hWnd, "PaneDialog.toolbar");
    // The bar is a child of the pane, so it goes first.
    bar.DestroyWindow();
    pane.DestroyWindow();
}

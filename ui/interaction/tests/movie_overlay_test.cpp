// The busy overlay of a movie export over the main frame's real map view host: made before the
// dialog, shown (blurred in) while the movie is written, gone when the export returns; and an
// export without a map view to cover fails before any dialog.
#include "../../shell/tests/view/view_fixture.h"
#include "movie_test_support.h"

#include <orva/ui/view_disabler.h>

#include "scratch_folder.h"

#include <gtest/gtest.h>

namespace ORVA::shell_tests
{
namespace
{
class MovieOverlayTest : public ViewFrameTest
{
};

TEST_F(MovieOverlayTest, TheMapViewIsCoveredWhileTheMovieIsWritten)
{
    ASSERT_TRUE(open_view());
    platform_test::scratch_folder scratch;
    ASSERT_FALSE(scratch.path().empty());
    movie_test::test_sampler sampler;
    movie_test::test_host movies(sampler);
    // The host still records its overlay calls, but now also passes them on to the library, which
    // makes a real window.
    movies.real_overlay = true;
    sampler.folder = pathname(movie_test::wide(scratch.path()).c_str());
    sampler.size = CORVAMakeMovie::MovieSize360x270;
    sampler.output_total = 1000;
    sampler.source_total = 1000;
    // One second at 5 frames a second keeps the export short and still reaches frame 2, where the
    // overlay is looked at.
    sampler.frame_rate = 5;
    bool hidden_in_dialog = false, shown_while_writing = false;
    HWND covered = nullptr;
    // The overlay exists only while CreateMovie runs, so its state is noted in callbacks and
    // checked afterwards.
    sampler.on_end_frame = [&](int frames)
    {
        if (frames == 2 && movies.ViewDisabler() != nullptr)
        {
            shown_while_writing = movies.ViewDisabler()->IsWindowVisible();
            covered = table.get_parent(movies.ViewDisabler()->m_hWnd);
        }
    };
    table.set_modal_script({[&](HWND dlg)
                            {
                                // The state is read before OK is pressed, because the press lets
                                // the export go on to writing.
                                hidden_in_dialog = movies.ViewDisabler() != nullptr &&
                                                   !movies.ViewDisabler()->IsWindowVisible();
                                table.send(table.child_by_id(dlg, platform::IDOK), platform::BM_CLICK, 0, 0);
                            }});
    EXPECT_EQ(CORVAMakeMovie::CreateMovie(sampler, nullptr), 1);
    // The script refers to local variables, so it is removed before they go out of scope.
    table.set_modal_script({});
    EXPECT_TRUE(hidden_in_dialog) << "made, still hidden, while the dialog is open";
    EXPECT_TRUE(shown_while_writing);
    EXPECT_EQ(covered, frame->view_host()->m_hWnd) << "over the map view";
    EXPECT_EQ(movies.ViewDisabler(), nullptr) << "gone at the end";
    EXPECT_TRUE(sampler.called("OnCompleteOutput"));
}

TEST(MovieOverlay, WithoutAMapViewTheExportFailsBeforeTheDialog)
{
    // Only a window table is made here and no main frame, so there is no map view to cover.
    window_table table;
    movie_test::test_sampler sampler;
    movie_test::test_host movies(sampler);
    movies.real_overlay = true;
    // The handler answers a message box at once, so the failure can't wait for a user; the former
    // handler is put back below.
    message_box_handler previous = set_message_box_handler([](const wchar_t *, unsigned) { return 1; });
    bool shown = false;
    table.set_modal_script({[&](HWND) { shown = true; }});
    EXPECT_EQ(CORVAMakeMovie::CreateMovie(sampler, nullptr), 2);
    table.set_modal_script({});
    set_message_box_handler(previous);
    EXPECT_FALSE(shown);
    // The whole list is compared: neither the settings nor the output callbacks may have run
    // before the failure.
    EXPECT_EQ(sampler.calls, std::vector<std::string>{"OnFailedOutput"});
}
} // namespace
} // namespace ORVA::shell_tests

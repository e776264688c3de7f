// The route search tool: the user clicks a start and a goal on the map, confirms with Enter, and
// the route that the road-network route finder gives between the road nodes nearest to the two
// points is drawn with its flags. The module keeps the drawing, so the route stays after the tool
// has ended, until the next search or the clear command.
#include "std_command_ids.h"
#include "std_module.h"

#include <orva/geodata/drm_pathfinder.h>
#include <orva/image_buffer.h>
#include <orva/scene/view3d.h>
#include <orva/ui/app.h>
#include <orva/ui/auto_scroll_hook.h>
#include <orva/ui/cursors.h>
#include <orva/ui/handler_mgr.h>

#include <platform/ui/cursors.h>
#include <platform/ui/window_table.h>

namespace
{
constexpr unsigned kRouteStartText = 5;
constexpr unsigned kRouteGoalText = 6;
constexpr unsigned kRouteEnterText = 7;
constexpr unsigned kStartPointText = 8;
constexpr unsigned kGoalPointText = 9;
// search_route uses 0 for "no failure", so the ids of the three failure texts must stay non-zero.
constexpr unsigned kStartNotFoundText = 10;
constexpr unsigned kGoalNotFoundText = 11;
constexpr unsigned kRouteNotFoundText = 12;
constexpr unsigned kStartFlagPicture = 162;
constexpr unsigned kGoalFlagPicture = 163;
constexpr unsigned kRouteMessageTimeoutMs = 3000;

// Bits of the module's route_search_flags, which go to the route finder unchanged as its mode.
// They can be combined: highways and toll roads together give 0x18.
constexpr uint32_t kRouteUseImpassable = 0x1;
constexpr uint32_t kRouteUseHighway = 0x8;
constexpr uint32_t kRouteUseTollroad = 0x10;
constexpr uint32_t kRouteByTime = 0x40000000;

// Where a picking step writes the position it took, and whether it ever took one.
struct route_target
{
    CStdModule *module;
    ORVA::latlonalt position{};
    // The target outlives the controller that fills it, so this stays true when the user steps
    // back. Enter then takes the earlier position again without a new click.
    bool picked = false;
};

// Picks one point: a click on the ground takes it, Enter or a double click keeps the last one,
// a right click, Backspace or Escape cancels. Enter and the double click keep a position only
// when the step has one: the button-down of a double click has already ended the step before,
// so the double click itself reaches the next step, which must not take a position never given.
class CDrmLinkSelectController : public ORVA::CORVAController
{
public:
    // Keeps only a pointer to the target, which must therefore outlive the controller. The handler
    // passes its own members.
    CDrmLinkSelectController(CStdModule &module, route_target &target)
        : CORVAController(module), m_target(&target), m_hook(module, this, false)
    {
    }
    ~CDrmLinkSelectController() override
    {
        // The cancel paths end the step without going through finish(), so a hook that is still
        // scrolling is stopped here.
        if (m_hook.is_scrolling())
            m_hook.enable(false);
    }

    bool OnLButtonDown(unsigned /*flags*/, ORVA::point2i point) override
    {
        // A click outside the view is swallowed: the target stays as it was and the step goes on.
        if (!pt_in_view(point))
            return true;
        const ORVA::intrusive_ptr<ORVA::view3d> &view = active_view3d();
        ORVA::latlonalt ground{};
        // The target is written only after the conversion has succeeded, so a click that hits no
        // ground beeps and leaves an earlier position intact. The null test must come first,
        // because the conversion is called on the view.
        if (!view || !view->window_to_latlonalt(platform::POINT{point.x, point.y}, &ground, -2))
        {
            if (platform::ui::window_table *table = platform::ui::window_table::current())
                table->message_beep(platform::MB_OK);
            return false;
        }
        m_target->position = ground;
        m_target->picked = true;
        finish();
        return true;
    }
    bool OnLButtonUp(unsigned, ORVA::point2i) override { return false; }
    bool OnLButtonDblClk(unsigned, ORVA::point2i point) override
    {
        if (!pt_in_view(point) || !m_target->picked)
            return false;
        finish();
        return true;
    }
    bool OnRButtonDown(unsigned, ORVA::point2i) override
    {
        // With true as its first argument, terminate makes the handler's start() return false,
        // which handler_main reads as one step back. finish() passes false for an accepted step.
        terminate(true, false);
        return true;
    }
    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override
    {
        // Enter keeps the last position, as a double click does, when there is one.
        if (key == platform::VK_RETURN && m_target->picked)
        {
            finish();
            return true;
        }
        if (key == platform::VK_BACK || key == platform::VK_ESCAPE)
        {
            terminate(true, false);
            return true;
        }
        // Enter also arrives here while no position has been picked, so it cannot end the step
        // with an empty target.
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
    bool OnSetCursor(ORVA::HWND, unsigned, unsigned) override
    {
        platform::ui::set_module_cursor(ORVA::LoadArrowNormalCursor());
        return true;
    }

private:
    // The common end of a click, a double click and Enter. Capture and scrolling are given up
    // before the step is reported as accepted.
    void finish()
    {
        release_capture();
        m_hook.enable(false);
        terminate(false, false);
    }

    route_target *m_target;
    ORVA::CORVAAutoScrollHook m_hook;
};

// Waits for the confirmation: Enter goes on, a right click, Backspace or Escape goes back.
class WaitController : public ORVA::CORVAController
{
public:
    explicit WaitController(CStdModule &module) : CORVAController(module), m_hook(module, this, false) {}

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override
    {
        if (key == platform::VK_RETURN)
        {
            terminate(false, false);
            return true;
        }
        if (key == platform::VK_BACK || key == platform::VK_ESCAPE)
        {
            terminate(true, false);
            return true;
        }
        return CORVAController::OnKeyDown(key, repeat, flags);
    }
    bool OnRButtonDown(unsigned, ORVA::point2i) override
    {
        terminate(true, false);
        return true;
    }

private:
    ORVA::CORVAAutoScrollHook m_hook;
};

// Runs the picking and confirming steps in one loop and holds what must outlive a single step:
// both targets and the finder. Each step's controller is local to its branch, so it is destroyed
// before the next one is built.
class CSearchRouteHandler : public ORVA::CORVAHandler
{
public:
    explicit CSearchRouteHandler(CStdModule &module)
        : CORVAHandler(module), m_module(module), m_start{&module}, m_goal{&module}, m_lines(&module.route_lines),
          m_finder(route_datasets())
    {
    }
    // An unfinished search takes its flags with it; a drawn route stays.
    ~CSearchRouteHandler() override
    {
        if (!m_route_shown)
            m_module.clear_route();
    }

protected:
    void handler_main() override
    {
        // An earlier route disappears as soon as the tool starts, even if the user then cancels.
        // It also leaves both icons empty, so show_route_marker builds them anew.
        m_module.clear_route();
        enum class step
        {
            start,
            goal,
            confirm
        } state = step::start;
        const ORVA::resource_mgr &texts = std_resource_mgr();
        // The loop ends in two ways: a cancel in the start step, or a route that was found. A
        // cancel elsewhere goes back one step, so from confirm it takes three cancels (confirm,
        // goal, start) to leave the tool.
        for (;;)
        {
            if (state == step::start)
            {
                set_guidance(texts.getString(kRouteStartText));
                CDrmLinkSelectController pick(m_module, m_start);
                if (!start(pick))
                    return;
                m_module.show_route_marker(m_start.position, m_module.start_marker, texts.getString(kStartPointText),
                                           kStartFlagPicture);
                state = step::goal;
            }
            else if (state == step::goal)
            {
                set_guidance(texts.getString(kRouteGoalText));
                CDrmLinkSelectController pick(m_module, m_goal);
                if (!start(pick))
                {
                    // Only the flag is removed. m_start keeps its position, so Enter in the
                    // repeated start step accepts it and draws the flag again.
                    m_module.start_marker = ORVA::gls_icon();
                    state = step::start;
                    continue;
                }
                m_module.show_route_marker(m_goal.position, m_module.goal_marker, texts.getString(kGoalPointText),
                                           kGoalFlagPicture);
                state = step::confirm;
            }
            else
            {
                set_guidance(texts.getString(kRouteEnterText));
                WaitController wait(m_module);
                if (!start(wait))
                {
                    m_module.goal_marker = ORVA::gls_icon();
                    state = step::goal;
                    continue;
                }
                if (search_route(m_start.position, m_goal.position))
                {
                    // Must be set before returning, or the destructor would clear the route just
                    // drawn.
                    m_route_shown = true;
                    return;
                }
                // After a failed search both flags go and picking starts over, while the message
                // from search_route is still within its timeout. The targets keep their positions,
                // so Enter can accept them again.
                m_module.clear_route();
                state = step::start;
            }
        }
    }

private:
    // Fills the module's route shape through the view, three pixels wide.
    class shape_helper : public ORVA::drm_path_shape_helper
    {
    public:
        shape_helper(const ORVA::intrusive_ptr<ORVA::view3d> &view, ORVA::gls_colored_linesegs &lines)
            : m_view(view), m_lines(lines)
        {
        }
        void begin_shape() override
        {
            m_lines.create(false);
            m_lines.set_width(3);
        }
        // The lines are shown only once every segment has been added. This visibility is also what
        // enables the clear command.
        void end_shape() override { m_lines.set_visible(true); }
        void add_segment(const ORVA::latlon &from, uint32_t from_colour, const ORVA::latlon &to,
                         uint32_t to_colour) override
        {
            // Each end carries its own colour. The cast assigns just the coordinate part of the
            // point, so the colour has to be set separately.
            ORVA::latloncolor a;
            static_cast<ORVA::latlon &>(a) = from;
            a.colour = from_colour;
            ORVA::latloncolor b;
            static_cast<ORVA::latlon &>(b) = to;
            b.colour = to_colour;
            m_lines.add(m_view, a, b);
        }

    private:
        // Holds a reference, so the view stays alive as long as the helper does.
        ORVA::intrusive_ptr<ORVA::view3d> m_view;
        ORVA::gls_colored_linesegs &m_lines;
    };

    // Gives an empty pointer when there is no application object. It is static because the
    // constructor calls it while the members are still being initialised.
    static ORVA::intrusive_ptr<ORVA::dataset_manager_interface> route_datasets()
    {
        ORVA::CORVAApp *app = ORVA::ORVAGetApp();
        return app != nullptr ? app->dataset_mgr() : ORVA::intrusive_ptr<ORVA::dataset_manager_interface>();
    }

    // Finds the node nearest to each point, then a path between the two nodes, all under the same
    // mode. The checks stop at the first failure: with no node near the start, text 10 is shown
    // and the goal is not looked up. Returns true only after the path has been drawn.
    bool search_route(const ORVA::latlon &from, const ORVA::latlon &to)
    {
        ORVA::drm_path path(m_finder);
        // Read at the moment of the search, so options changed while the points were being picked
        // still count.
        const uint32_t mode = m_module.route_search_flags;
        ORVA::drm_node_id start_node{};
        ORVA::drm_node_id goal_node{};
        unsigned failure = 0;
        if (!m_finder.find_nearest_node(from, mode, start_node))
            failure = kStartNotFoundText;
        else if (!m_finder.find_nearest_node(to, mode, goal_node))
            failure = kGoalNotFoundText;
        else if (!m_finder.find_path(start_node, goal_node, mode, path))
            failure = kRouteNotFoundText;
        if (failure != 0)
        {
            show_information(std_resource_mgr().getString(failure));
            set_information_timeout(kRouteMessageTimeoutMs);
            return false;
        }
        shape_helper helper(active_view3d(), *m_lines);
        path.create_colored_linesegs(helper);
        return true;
    }

    CStdModule &m_module;
    route_target m_start;
    route_target m_goal;
    // Points at the module's route_lines. clear_route assigns a new value to that same object, so
    // the pointer stays valid.
    ORVA::gls_colored_linesegs *m_lines;
    ORVA::drm_pathfinder m_finder;
    bool m_route_shown = false;
};

// Returns 0 for any other command, which has no effect in the callers: a toggle with 0 changes
// nothing and a test with 0 is false.
uint32_t std_route_bit_of(unsigned id) noexcept
{
    if (id == StdCmd::searchRouteUseHighway)
        return kRouteUseHighway;
    if (id == StdCmd::searchRouteUseTollroad)
        return kRouteUseTollroad;
    if (id == StdCmd::searchRouteUseImpassable)
        return kRouteUseImpassable;
    return 0;
}
} // namespace

void CStdModule::clear_route()
{
    start_marker = ORVA::gls_icon();
    goal_marker = ORVA::gls_icon();
    route_lines = ORVA::gls_colored_linesegs();
}

// An icon that already exists is only moved; the text and picture arguments are then ignored. To
// get a new text or picture, the caller first assigns an empty icon. The altitude of a picked
// point is not used.
void CStdModule::show_route_marker(const ORVA::latlon &position, ORVA::gls_icon &icon, const ORVA::CStringW &text,
                                   unsigned resource_id)
{
    const ORVA::intrusive_ptr<ORVA::view3d> &view = active_view3d();
    if (icon.impl() != nullptr)
        icon.set_position(view, position);
    else
    {
        icon.create(false);
        icon.set_text(view, text.GetString());
        icon.set_text_color(ORVA::color_4<float>{1, 1, 1, 1});
        icon.set_back_color(ORVA::color_4<float>{0, 0, 0, 0.5f});
        // A new icon receives its position together with the picture, through set_image.
        ORVA::image_buffer picture;
        if (picture.load(std_module_handle(), resource_id, L"PNG", 0))
            icon.set_image(view, position, picture);
    }
    icon.set_visible(true);
}

void CStdModule::OnSearchRoute()
{
    ORVA::CORVAHandlerMgr *tools = handler_mgr();
    if (tools == nullptr)
        return;
    // The same command starts and stops the tool. With no active handler the cast gives null, so a
    // new search begins.
    if (dynamic_cast<CSearchRouteHandler *>(tools->active_handler()) != nullptr)
        tools->terminate_handler();
    else
        tools->start(new CSearchRouteHandler(*this));
}

void CStdModule::OnUpdateSearchRoute(ORVA::CCmdUI *ui)
{
    ORVA::CORVAHandlerMgr *tools = handler_mgr();
    if (tools == nullptr)
    {
        ui->Enable(false);
        return;
    }
    ui->SetCheck(dynamic_cast<CSearchRouteHandler *>(tools->active_handler()) != nullptr ? 1 : 0);
    // Applies to whichever tool is active: the command is available only when that tool can be
    // ended.
    ui->Enable(tools->is_handler_terminatable());
}

// Length and time share one bit, so choosing one drops the other; the remaining options toggle.
// From 0x18, choosing time gives 0x40000018, toggling highways gives 0x40000010, and choosing
// length gives 0x10. A route already drawn is not searched again.
void CStdModule::OnRouteOption(unsigned id)
{
    if (id == StdCmd::searchRouteByLength)
        route_search_flags &= ~kRouteByTime;
    else if (id == StdCmd::searchRouteByTime)
        route_search_flags |= kRouteByTime;
    else
        route_search_flags ^= std_route_bit_of(id);
}

// Reads the flags the way OnRouteOption writes them, so exactly one of length and time is checked.
void CStdModule::OnUpdateRouteOption(ORVA::CCmdUI *ui)
{
    const unsigned id = ui->m_nID;
    bool on = false;
    if (id == StdCmd::searchRouteByLength)
        on = (route_search_flags & kRouteByTime) == 0;
    else if (id == StdCmd::searchRouteByTime)
        on = (route_search_flags & kRouteByTime) != 0;
    else
        on = (route_search_flags & std_route_bit_of(id)) != 0;
    ui->SetCheck(on ? 1 : 0);
}

void CStdModule::OnSearchRouteClear()
{
    clear_route();
}

void CStdModule::OnUpdateSearchRouteClear(ORVA::CCmdUI *ui)
{
    // Tests the lines and not the flags, so the command stays disabled while points are still
    // being picked.
    ui->Enable(route_lines.is_visible());
}

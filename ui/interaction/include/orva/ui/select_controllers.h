// Map tools that let the user pick an object on the 3-D view: whatever rendered primitive lies
// under a click, or an object of the caller's own kind through a callback that does the hit test,
// the hover feedback, the cursor, the guidance and the decision to finish.
//
// The standard plug-in derives its own tools from these classes, so the order of their virtual
// operations is part of the plug-in interface.
#pragma once

#include <orva/geometry/values.h>
#include <orva/scene/picking.h>
#include <orva/ui/auto_scroll_hook.h>
#include <orva/ui/handler_mgr.h>

namespace ORVA
{
inline constexpr unsigned kGuideSelectObject = 288;

class CORVASelectController : public CORVAController
{
public:
    struct Info
    {
        Info(CORVAModule &owner, pick_hit &hit) : module(&owner), result(hit) {}

        CORVAModule *module;
        // Filled on a hit; left as it was otherwise.
        pick_hit &result;
    };

    explicit CORVASelectController(Info &info);
    CORVASelectController(const CORVASelectController &other);
    CORVASelectController &operator=(const CORVASelectController &) = delete;
    ~CORVASelectController() override;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnLButtonUp(unsigned key_flags, point2i point) override;
    bool OnLButtonDblClk(unsigned key_flags, point2i point) override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;

    void term();
    Info &info() const noexcept { return *m_info; }

private:
    Info *m_info;
    // Never enabled here; kept for the tools derived from this one.
    CORVAAutoScrollHook m_hook;
};

class CORVASelectObjectController : public CORVAController
{
public:
    struct Info
    {
        explicit Info(CORVAModule &owner) : module(&owner) {}
        CORVAModule *module;
    };

    struct HitTestRequest
    {
        point2i point;
        latlon position;
        // Radians: twice the ground angle of 5 pixels in the active pane.
        double tolerance;
        // -2: the active pane.
        int pane;
    };

    // The caller's side of the tool.
    class SelectInfo
    {
    public:
        virtual ~SelectInfo();
        virtual bool HitTest(const HitTestRequest &request) = 0;
        virtual void SetHover(bool hit) = 0;
        // After a hit on a click: true finishes the tool.
        virtual bool OnSelect() = 0;
        virtual bool OnEnter();
        // Backspace and right click: true cancels the tool.
        virtual bool OnBack();
        // True when it set the cursor itself.
        virtual bool UpdateCursor() = 0;
        virtual CStringW GetGuidanceText();
    };

    CORVASelectObjectController(Info &info, SelectInfo &select);
    CORVASelectObjectController(const CORVASelectObjectController &other) = default;
    CORVASelectObjectController &operator=(const CORVASelectObjectController &) = delete;

    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnLButtonDown(unsigned key_flags, point2i point) override;
    bool OnRButtonDown(unsigned key_flags, point2i point) override;
    bool OnMouseMove(unsigned key_flags, point2i point) override;
    bool OnSetCursor(HWND window, unsigned hit_test, unsigned mouse_message) override;
    void OnUpdateEffect(point2i cursor) override;
    void OnStart() override;

    // Shows the callback's guidance when it changed.
    virtual void UpdateGuidance();

    Info &info() const noexcept { return *m_info; }

private:
    bool make_request(point2i point, HitTestRequest &request);
    void Move(point2i point);
    bool back();

    Info *m_info;
    SelectInfo *m_select;
    CStringW m_last_guidance;
    bool m_has_guidance = false;
};
} // namespace ORVA

// The map tools of the user interface on the kernel's interaction bases. A map view host owns one
// handler manager, which runs the tool procedures (handlers) on fibers of the user-interface
// thread, routes the view's window messages to the running controller and its commands to the
// running handler, and shows their guidance (text panel 0 of the 3-D view) and information
// (panel 1). Controllers and their hooks share one mouse capture of the view.
//
// The standard plug-in derives its own handlers, controllers and hooks from these classes, so the
// order of their virtual operations (the kernel's, with the overrides below) is part of the
// plug-in interface and never changes.
#pragma once

#include <orva/geodata/handler.h>
#include <orva/geodata/intrusive_ptr.h>
#include <orva/string_type.h>
#include <orva/ui/cmd_target.h>

#include <platform/text_format.h>

#include <cstddef>

namespace ORVA
{
class CORVAModule;
class view3d;

namespace detail
{
// A translated text of a string resource, formatted with typed arguments: a conversion that has
// no argument (or one of another kind) stays in the text as written and the mismatch is written
// to the system log once. An id without a text gives an empty text.
CStringW format_resource_text(unsigned id, const platform::format_arg *args, std::size_t count);

inline platform::format_arg to_format_arg(const CStringW &text)
{
    return platform::format_arg(text.GetString());
}
inline platform::format_arg to_format_arg(const CStringA &text)
{
    return platform::format_arg(text.GetString());
}
template <class T> platform::format_arg to_format_arg(const T &value)
{
    return platform::format_arg(value);
}

template <class... Args> CStringW format_resource(unsigned id, const Args &...args)
{
    const platform::format_arg list[] = {to_format_arg(args)..., platform::format_arg(0)};
    return format_resource_text(id, list, sizeof...(Args));
}
} // namespace detail

// The handler manager of one map view. It must be made before any handler, on the user-interface
// thread, which it turns into a fiber once.
class CORVAHandlerMgr : public CCmdTarget, public handler_manager
{
public:
    CORVAHandlerMgr();
    // Releases the view, then the kernel part goes.
    ~CORVAHandlerMgr() override;
    CORVAHandlerMgr(const CORVAHandlerMgr &) = delete;
    CORVAHandlerMgr &operator=(const CORVAHandlerMgr &) = delete;

    // Binds the manager to the view host window and the 3-D view (a previous view is released).
    void initialize(HWND view_window, const intrusive_ptr<view3d> &view);
    const intrusive_ptr<view3d> &view() const noexcept { return m_view; }

    // The running handler, when it is one of ours, sees a command first.
    bool OnCmdMsg(unsigned nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override;

    void update_guidance() override;
    void show_information(const controller *source, const CStringW &text) override;
    void show_information(const handler *source, const CStringW &text) override;
    void hide_information() override;

private:
    intrusive_ptr<view3d> m_view;
};

// One tool procedure of a module. Made with new and handed to the module's handler manager with
// start (handler*), which owns it from then on.
class CORVAHandler : public CCmdTarget, public handler
{
public:
    explicit CORVAHandler(CORVAModule &module);
    // A handler that may have no module (an edit of an item outside every project); it must
    // test has_module before it works on the view.
    explicit CORVAHandler(CORVAModule *module);

    bool has_module() const noexcept { return m_module != nullptr; }
    CORVAModule &module() const noexcept { return *m_module; }
    // The module's view (its module manager's active 3-D view); null while there is none.
    const intrusive_ptr<view3d> &active_view3d() const noexcept;

    using handler::set_guidance;
    using handler::show_information;
    // The string resource id formatted printf-style with the arguments.
    template <class... Args> void set_guidance(unsigned id, const Args &...args)
    {
        handler::set_guidance(detail::format_resource(id, args...));
    }
    template <class... Args> void show_information(unsigned id, const Args &...args)
    {
        handler::show_information(detail::format_resource(id, args...));
    }

private:
    CORVAModule *m_module;
};

class CORVAControllerHook;

// One interactive phase of a tool on the map view.
class CORVAController : public controller
{
public:
    explicit CORVAController(CORVAModule &module);
    CORVAController(const CORVAController &other);
    CORVAController &operator=(const CORVAController &other);

    // The view asks again while the mouse is held: the capture is let go during the question.
    bool query_cancel_controller() const override;
    void OnStart() override;
    void OnTerminate() override;

    CORVAModule &module() const noexcept { return *m_module; }
    const intrusive_ptr<view3d> &active_view3d() const noexcept;

    // The mouse capture of the view for its active pane; false without a view.
    bool set_capture();
    // Both answer false, asking the view nothing, unless this controller took the capture.
    bool release_capture();
    bool has_capture() const;
    bool is_captured() const noexcept { return m_captured; }

    // The client rectangle of the view's active pane; false without one.
    bool get_view_rect(rect2i &rect) const;
    // Inside that rectangle, right and bottom edges excluded.
    bool pt_in_view(const point2i &point) const;
    // Moves the point into the rectangle, right and bottom edges included; false for no (or an
    // empty) rectangle.
    bool clamp_to_view(point2i &point) const;

    using controller::set_guidance;
    using controller::show_information;
    template <class... Args> void set_guidance(unsigned id, const Args &...args)
    {
        controller::set_guidance(detail::format_resource(id, args...));
    }
    template <class... Args> void show_information(unsigned id, const Args &...args)
    {
        controller::show_information(detail::format_resource(id, args...));
    }

    // Asks the view host window for its cursor now, as a mouse move over the client area would.
    void CallOnSetCursor();

private:
    friend class CORVAControllerHook;

    CORVAModule *m_module;
    // A hook of this controller reads and writes the same flag; the cancel question, which is
    // const, lets the capture go and takes it again.
    mutable bool m_captured;
};

// Behaviour added to a running controller; it sees the controller's messages first.
class CORVAControllerHook : public controller_hook
{
public:
    // Links the hook at the head of the controller's chain.
    CORVAControllerHook(CORVAModule &module, CORVAController *controller, bool enabled);
    CORVAControllerHook(const CORVAControllerHook &other);
    CORVAControllerHook &operator=(const CORVAControllerHook &other);

    CORVAModule &module() const noexcept { return *m_module; }
    const intrusive_ptr<view3d> &active_view3d() const noexcept;
    CORVAController &ctrlr() const noexcept { return *static_cast<CORVAController *>(controller_hook::ctrlr()); }

    // As the controller's, on the controller's capture flag.
    bool set_capture();
    bool release_capture();
    bool has_capture() const;
    bool get_view_rect(rect2i &rect) const;
    bool pt_in_view(const point2i &point) const;

private:
    CORVAModule *m_module;
};
} // namespace ORVA

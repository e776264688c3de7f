// A web page view inside a core window, which only a native backend can supply: it navigates to
// file URLs, evaluates the host's scripts with an asynchronous result, reports when the top-level
// page has loaded, and asks before every navigation (the answer allows or vetoes it).
//
// Views are made for pages from outside: page scripts never run (script elements and attributes
// are dropped while parsing), file pages reach no other file, plug-ins are off, no page opens a
// window (such a request is asked about as a navigation) and no page shows a dialog. A page
// loads nothing but images: no frame, object, embed, stylesheet, font, media or script; images
// come from http, https and data URLs, and from file URLs only below the folder the view is
// given (set_file_image_folder; none by default).
#pragma once

#include <platform/gdi_records.h>

#include <functional>
#include <string>

namespace platform::ui
{
class browser_view_events
{
public:
    virtual ~browser_view_events() = default;
    virtual void load_finished() = 0;
    // True allows the navigation. frame_url is the current address of the frame navigating
    // (empty when it is not known); user_click says that the user started it with a click on a
    // link (a refresh, a redirect or a form of the page is none).
    virtual bool before_navigate(const wchar_t *url, const wchar_t *frame_url, bool user_click) = 0;
    // The user pressed Escape while the page had the keyboard (the page itself never sees it).
    virtual void escape_pressed() {}
};

class browser_view
{
public:
    virtual ~browser_view() = default;
    virtual bool navigate(const wchar_t *url) = 0;
    // The result as text on the user-interface thread; ok is false when the script failed.
    using script_done = std::function<void(bool ok, const std::wstring &result)>;
    virtual void run_script(const wchar_t *script, script_done done) = 0;
    // The view's rectangle in its window's client coordinates.
    virtual void set_bounds(const RECT &client) = 0;
    // The file URL of the folder (ending in "/") whose files the pages that follow may show as
    // images; empty for none.
    virtual void set_file_image_folder(const wchar_t * /*folder_url*/) {}
};
} // namespace platform::ui

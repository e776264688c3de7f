// The browser view of the backend: wxWebView on WebKitGTK in a core window's native client area,
// set up for pages from outside. Scripts in the page's markup are dropped while parsing (the
// host's own scripts still run through the API), file pages cannot read other files or reach
// other origins, plug-ins and Java are off, pages open no windows (a new-window request becomes
// a navigation the window is asked about) and show no dialogs.
#include "wx_internal.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include <dlfcn.h>
#include <glib-object.h>

#include <memory>
#include <string>

namespace platform::ui_wx
{
namespace
{
// Sets a boolean property of the view's WebKit settings when this WebKit has it (some, as the
// plug-in switch, are gone in newer versions and off there anyway).
void set_webkit_flag(GObject *settings, const char *name, gboolean value)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(settings), name) != nullptr)
        g_object_set(settings, name, value, nullptr);
}

// The view's WebKitSettings (owned by the view). The toolkit's web view library has loaded
// WebKitGTK already; its accessor is looked up there, so no WebKit header is needed.
GObject *webkit_settings(void *web_view)
{
    using getter = GObject *(*)(void *);
    static const auto get = reinterpret_cast<getter>(::dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings"));
    return get != nullptr && web_view != nullptr ? get(web_view) : nullptr;
}

// The hidden window where views that still wait for script answers stay until they come.
wxWindow *waiting_room()
{
    static wxFrame *room = new wxFrame(nullptr, wxID_ANY, wxString());
    return room;
}

class wx_browser_view final : public ui::browser_view
{
public:
    wx_browser_view(wxWindow *parent, ui::browser_view_events *events) : m_events(events)
    {
        // No first page: the first load reported is the one the window asks for.
        m_view = wxWebView::New(parent, wxID_ANY, wxString(), wxDefaultPosition, parent->GetClientSize(),
                                wxWebViewBackendWebKit);
        if (m_view == nullptr)
            return;
        if (GObject *settings = webkit_settings(m_view->GetNativeBackend()))
        {
            set_webkit_flag(settings, "enable-javascript-markup", FALSE);
            set_webkit_flag(settings, "allow-file-access-from-file-urls", FALSE);
            set_webkit_flag(settings, "allow-universal-access-from-file-urls", FALSE);
            set_webkit_flag(settings, "enable-plugins", FALSE);
            set_webkit_flag(settings, "enable-java", FALSE);
            set_webkit_flag(settings, "javascript-can-open-windows-automatically", FALSE);
            set_webkit_flag(settings, "allow-modal-dialogs", FALSE);
        }
        else
            m_safe = false;
        m_view->EnableContextMenu(false);
        m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &wx_browser_view::on_navigating, this);
        m_view->Bind(wxEVT_WEBVIEW_NEWWINDOW, &wx_browser_view::on_new_window, this);
        m_view->Bind(wxEVT_WEBVIEW_LOADED, &wx_browser_view::on_loaded, this);
        m_view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &wx_browser_view::on_script_result, this);
    }
    ~wx_browser_view() override
    {
        if (m_view == nullptr)
            return;
        m_view->Unbind(wxEVT_WEBVIEW_NAVIGATING, &wx_browser_view::on_navigating, this);
        m_view->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &wx_browser_view::on_new_window, this);
        m_view->Unbind(wxEVT_WEBVIEW_LOADED, &wx_browser_view::on_loaded, this);
        m_view->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, &wx_browser_view::on_script_result, this);
        if (m_pending.empty())
        {
            m_view->Destroy();
            return;
        }
        // The toolkit hands a script's answer to its view even after the view went. A view with
        // answers to come waits for them, hidden in a window of its own (its window here goes
        // next), and goes after the last one.
        wxWebView *view = m_view;
        auto left = std::make_shared<size_t>(m_pending.size());
        view->Stop();
        view->Hide();
        view->Reparent(waiting_room());
        view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, [view, left](wxWebViewEvent &) {
            if (--*left == 0 && wxTheApp != nullptr)
                wxTheApp->ScheduleForDestruction(view);
        });
    }
    bool usable() const { return m_view != nullptr && m_safe; }

    bool navigate(const wchar_t *url) override
    {
        if (m_view == nullptr || url == nullptr)
            return false;
        m_url = url;
        m_view->LoadURL(wxString(url));
        return true;
    }
    void run_script(const wchar_t *script, script_done done) override
    {
        if (m_view == nullptr || script == nullptr)
        {
            if (done)
                done(false, std::wstring());
            return;
        }
        // Each call carries its own number; the answer finds its callback by it.
        const uintptr_t ticket = ++m_last_ticket;
        m_pending[ticket] = std::move(done);
        m_view->RunScriptAsync(wxString(script), reinterpret_cast<void *>(ticket));
    }
    void set_bounds(const RECT &client) override
    {
        if (m_view != nullptr)
            m_view->SetSize(client.left, client.top, client.right - client.left, client.bottom - client.top);
    }

private:
    void on_navigating(wxWebViewEvent &event)
    {
        const std::wstring url = event.GetURL().ToStdWstring();
        // WebKit asks about the top-level frame; its current address is the view's.
        const std::wstring frame = event.GetTarget().empty() ? m_view->GetCurrentURL().ToStdWstring() : std::wstring();
        if (m_events != nullptr && !m_events->before_navigate(url.c_str(), frame.c_str()))
            event.Veto();
    }
    void on_new_window(wxWebViewEvent &event)
    {
        // Never a new window: the address is asked about as a navigation, which goes nowhere.
        const std::wstring url = event.GetURL().ToStdWstring();
        if (m_events != nullptr)
            m_events->before_navigate(url.c_str(), L"");
    }
    void on_loaded(wxWebViewEvent &event)
    {
        // The toolkit's own blank first page is not the page the window asked for.
        if (event.GetURL() == wxWebViewDefaultURLStr && m_url != wxWebViewDefaultURLStr)
            return;
        if (m_events != nullptr)
            m_events->load_finished();
    }
    void on_script_result(wxWebViewEvent &event)
    {
        const auto it = m_pending.find(reinterpret_cast<uintptr_t>(event.GetClientData()));
        if (it == m_pending.end())
            return;
        script_done done = std::move(it->second);
        m_pending.erase(it);
        if (done)
            done(!event.IsError(), event.GetString().ToStdWstring());
    }

    wxWebView *m_view = nullptr;
    std::wstring m_url;
    ui::browser_view_events *m_events;
    bool m_safe = true;
    uintptr_t m_last_ticket = 0;
    std::map<uintptr_t, script_done> m_pending;
};
} // namespace

std::unique_ptr<ui::browser_view> wx_backend::create_browser_view(HWND window, ui::browser_view_events *events)
{
    // Also in a window not shown yet: the page loads and is measured before its window shows.
    wx_backend_peer *peer = m->kept_peer(window);
    if (peer == nullptr || peer->client == nullptr)
        return nullptr;
    auto view = std::make_unique<wx_browser_view>(peer->client, events);
    // A view whose scripts and file access could not be switched off is not used.
    return view->usable() ? std::move(view) : nullptr;
}
} // namespace platform::ui_wx

// The browser view of the backend: wxWebView on WebKitGTK in a core window's native client area,
// set up for pages from outside. Scripts in the page's markup are dropped while parsing (the
// host's own scripts still run through the API), file pages cannot read other files or reach
// other origins, plug-ins and Java are off, pages open no windows (a new-window request becomes
// a navigation the window is asked about) and show no dialogs. Navigations are decided here, with
// WebKit's own knowledge of whether a click on a link started them, and a content filter lets a
// page load nothing but images (see browser_view.h).
#include "wx_internal.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include <dlfcn.h>
#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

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

// The WebKitGTK functions the view needs beyond the toolkit's, looked up in the library the
// toolkit loaded (no WebKit header is needed); all null when one is missing.
struct webkit_functions
{
    void *(*navigation_action)(void *decision) = nullptr;
    int (*navigation_type)(void *action) = nullptr;
    gboolean (*user_gesture)(void *action) = nullptr;
    void *(*action_request)(void *action) = nullptr;
    const char *(*request_uri)(void *request) = nullptr;
    void (*decision_ignore)(void *decision) = nullptr;
    void (*decision_use)(void *decision) = nullptr;
    void *(*filter_store_new)(const char *path) = nullptr;
    void (*filter_store_save)(void *store, const char *id, GBytes *source, GCancellable *,
                              GAsyncReadyCallback, gpointer) = nullptr;
    void *(*filter_store_save_finish)(void *store, GAsyncResult *, GError **) = nullptr;
    void *(*content_manager)(void *view) = nullptr;
    void (*add_filter)(void *manager, void *filter) = nullptr;
    void (*remove_all_filters)(void *manager) = nullptr;
    void (*filter_unref)(void *filter) = nullptr;

    bool complete() const
    {
        return navigation_action && navigation_type && user_gesture && action_request && request_uri &&
               decision_ignore && decision_use && filter_store_new && filter_store_save &&
               filter_store_save_finish && content_manager && add_filter && remove_all_filters &&
               filter_unref;
    }
};

const webkit_functions &webkit()
{
    static const webkit_functions functions = []
    {
        webkit_functions f;
        const auto find = [](auto &slot, const char *name)
        { slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(RTLD_DEFAULT, name)); };
        find(f.navigation_action, "webkit_navigation_policy_decision_get_navigation_action");
        find(f.navigation_type, "webkit_navigation_action_get_navigation_type");
        find(f.user_gesture, "webkit_navigation_action_is_user_gesture");
        find(f.action_request, "webkit_navigation_action_get_request");
        find(f.request_uri, "webkit_uri_request_get_uri");
        find(f.decision_ignore, "webkit_policy_decision_ignore");
        find(f.decision_use, "webkit_policy_decision_use");
        find(f.filter_store_new, "webkit_user_content_filter_store_new");
        find(f.filter_store_save, "webkit_user_content_filter_store_save");
        find(f.filter_store_save_finish, "webkit_user_content_filter_store_save_finish");
        find(f.content_manager, "webkit_web_view_get_user_content_manager");
        find(f.add_filter, "webkit_user_content_manager_add_filter");
        find(f.remove_all_filters, "webkit_user_content_manager_remove_all_filters");
        find(f.filter_unref, "webkit_user_content_filter_unref");
        return f;
    }();
    return functions;
}

// WebKit's numbers: the kinds of policy decision and of navigation.
constexpr int kNavigationDecision = 0;
constexpr int kNewWindowDecision = 1;
constexpr int kLinkClicked = 0;

// Whether the folder is a real folder of this user's that nobody else may enter.
bool is_private_folder(const std::string &folder)
{
    struct stat st
    {
    };
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// The store of compiled filters: a private folder of this process under the temporary folder.
// WebKit keeps the first store's folder for the life of the process, so a folder that went (a
// cleaner of temporary files, a test's own folder) is made again under the same name.
void *filter_store()
{
    static std::string folder;
    static void *store = nullptr;
    if (store == nullptr)
    {
        // Not g_get_tmp_dir, which keeps its first answer for the life of the process.
        const char *temp = std::getenv("TMPDIR");
        folder = std::string(temp != nullptr && *temp != 0 ? temp : "/tmp") + "/orva-browser-filters.XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr)
            return nullptr;
        store = webkit().filter_store_new(folder.c_str());
        return store;
    }
    if (!is_private_folder(folder) &&
        (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || !is_private_folder(folder)))
        return nullptr;
    return store;
}

// A URL as a literal of WebKit's content-filter expressions, inside a JSON string.
std::string filter_literal(const std::string &url)
{
    std::string out;
    for (const char c : url)
    {
        if (std::string_view(".*+?()[]{}|^$\\").find(c) != std::string_view::npos)
            out += "\\\\";
        if (c == '"')
            out += "\\";
        out += c;
    }
    return out;
}

// Everything blocked; then the page itself, images from the web and data URLs, and file images
// below the folder allowed again.
std::string filter_rules(const std::string &page, const std::string &image_folder)
{
    std::string rules =
        R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}},)"
        R"({"trigger":{"url-filter":"^https?://","resource-type":["image"]},"action":{"type":"ignore-previous-rules"}},)"
        R"({"trigger":{"url-filter":"^data:","resource-type":["image"]},"action":{"type":"ignore-previous-rules"}})";
    if (!image_folder.empty())
        rules += R"(,{"trigger":{"url-filter":"^)" + filter_literal(image_folder) +
                 R"(","resource-type":["image"]},"action":{"type":"ignore-previous-rules"}})";
    rules += R"(,{"trigger":{"url-filter":"^)" + filter_literal(page) +
             R"($","resource-type":["document"]},"action":{"type":"ignore-previous-rules"}}])";
    return rules;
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
        // Navigations are decided by this view's own handler, which knows about clicks: the
        // toolkit's is taken off the signal.
        void *native = m_view->GetNativeBackend();
        if (native != nullptr && webkit().complete() && filter_store() != nullptr)
        {
            const guint signal = g_signal_lookup("decide-policy", G_OBJECT_TYPE(native));
            g_signal_handlers_disconnect_matched(
                native, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA), signal, 0,
                nullptr, nullptr, m_view);
            g_signal_connect(native, "decide-policy", G_CALLBACK(&wx_browser_view::on_decide_policy), this);
        }
        else
            m_safe = false;
        m_view->EnableContextMenu(false);
        m_view->Bind(wxEVT_WEBVIEW_LOADED, &wx_browser_view::on_loaded, this);
        m_view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &wx_browser_view::on_script_result, this);
        m_view->Bind(wxEVT_CHAR_HOOK, &wx_browser_view::on_char_hook, this);
    }
    ~wx_browser_view() override
    {
        if (m_view == nullptr)
            return;
        *m_alive = false;
        if (void *native = m_view->GetNativeBackend())
            g_signal_handlers_disconnect_by_data(native, this);
        m_view->Unbind(wxEVT_WEBVIEW_LOADED, &wx_browser_view::on_loaded, this);
        m_view->Unbind(wxEVT_CHAR_HOOK, &wx_browser_view::on_char_hook, this);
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
        view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT,
                   [view, left](wxWebViewEvent &)
                   {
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
        // The page loads once its filter is in force: compiled first (asynchronously), then
        // given to the view's content manager in place of the previous page's.
        const std::string rules = filter_rules(wxString(url).ToStdString(wxConvUTF8), m_image_folder);
        GBytes *source = g_bytes_new(rules.data(), rules.size());
        struct pending
        {
            std::shared_ptr<bool> alive;
            wx_browser_view *view;
            wxString url;
        };
        void *store = filter_store();
        if (store == nullptr)
        {
            g_bytes_unref(source);
            return false;
        }
        auto *request = new pending{m_alive, this, wxString(url)};
        // Each compilation under a name of its own: a filter still in use is not replaced.
        static unsigned long compiled = 0;
        const std::string identifier = "page" + std::to_string(++compiled);
        webkit().filter_store_save(
            store, identifier.c_str(), source, nullptr,
            [](GObject *store, GAsyncResult *result, gpointer data)
            {
                std::unique_ptr<pending> request(static_cast<pending *>(data));
                GError *error = nullptr;
                void *filter = webkit().filter_store_save_finish(store, result, &error);
                if (error != nullptr)
                    g_error_free(error);
                if (!*request->alive || filter == nullptr)
                {
                    // No filter, no page: a page from outside never loads unfiltered.
                    if (filter != nullptr)
                        webkit().filter_unref(filter);
                    return;
                }
                wx_browser_view &self = *request->view;
                void *manager = webkit().content_manager(self.m_view->GetNativeBackend());
                webkit().remove_all_filters(manager);
                webkit().add_filter(manager, filter);
                webkit().filter_unref(filter);
                self.m_view->LoadURL(request->url);
            },
            request);
        g_bytes_unref(source);
        return true;
    }
    void set_file_image_folder(const wchar_t *folder_url) override
    {
        m_image_folder = folder_url != nullptr ? wxString(folder_url).ToStdString(wxConvUTF8) : std::string();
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
    static gboolean on_decide_policy(GObject *, GObject *decision, int type, gpointer data)
    {
        auto &self = *static_cast<wx_browser_view *>(data);
        if (type != kNavigationDecision && type != kNewWindowDecision)
            return FALSE; // responses: WebKit's own rules
        const webkit_functions &f = webkit();
        void *action = f.navigation_action(decision);
        const char *uri = action != nullptr ? f.request_uri(f.action_request(action)) : nullptr;
        const std::wstring url = wxString::FromUTF8(uri != nullptr ? uri : "").ToStdWstring();
        const bool click =
            action != nullptr && f.navigation_type(action) == kLinkClicked && f.user_gesture(action);
        bool allowed = false;
        if (type == kNavigationDecision)
        {
            const std::wstring frame = self.m_view->GetCurrentURL().ToStdWstring();
            allowed =
                self.m_events == nullptr || self.m_events->before_navigate(url.c_str(), frame.c_str(), click);
        }
        else if (self.m_events != nullptr)
            // Never a new window: the address is asked about as a navigation, which goes nowhere.
            self.m_events->before_navigate(url.c_str(), L"", click);
        if (allowed)
            f.decision_use(decision);
        else
            f.decision_ignore(decision);
        return TRUE;
    }
    void on_char_hook(wxKeyEvent &event)
    {
        if (event.GetKeyCode() == WXK_ESCAPE && m_events != nullptr)
        {
            m_events->escape_pressed();
            return;
        }
        event.Skip();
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
    std::string m_image_folder;
    // Cleared when the view goes, for the filter compilations still under way.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ui::browser_view_events *m_events;
    bool m_safe = true;
    uintptr_t m_last_ticket = 0;
    std::map<uintptr_t, script_done> m_pending;
};
} // namespace

std::unique_ptr<ui::browser_view> wx_backend::create_browser_view(HWND window,
                                                                  ui::browser_view_events *events)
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

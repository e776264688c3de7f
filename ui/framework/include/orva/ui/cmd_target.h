// Command targets and their message maps. A class that receives commands or window messages
// lists its handlers in a static table (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP); each table links
// to its base class's table, so a lookup walks from the class to the root. OnCmdMsg finds a
// command's handler that way and may be overridden to hand commands on to other targets.
//
// An entry stores its handler in the member of a union that matches the handler's signature and
// names that member by its signature number; the dispatcher reads that same member, so a handler
// is always called through its own type.
#pragma once

#include <orva/string_type.h>
#include <orva/ui/afx_object.h>

#include <platform/ui/dc_types.h>
#include <platform/ui/records.h>

#include <platform/win32_codes.h>

#include <cstdint>

namespace ORVA
{
using platform::LPARAM;
using platform::LRESULT;
using platform::UINT_PTR;
using platform::WPARAM;

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;
class CScrollBar;
using platform::ui::CPoint;

// Command codes of OnCmdMsg: a plain command, the update of its user-interface element; a
// control's notification is its own code, and a WM_NOTIFY code comes with WM_NOTIFY in the high
// word (MAKELONG (code, WM_NOTIFY)), a reflected one with WM_REFLECT_BASE + WM_NOTIFY.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
inline constexpr unsigned WM_REFLECT_BASE = 0xBC00;
// The marker message of an entry for a registered message.
inline constexpr unsigned ORVA_REGISTERED_ENTRY = 0xC002;

// How a handler is called.
enum AfxSig : unsigned
{
    AfxSig_end = 0,
    AfxSig_v_v,      // void ()                         ON_COMMAND, ON_CONTROL, ON_WM_DESTROY ...
    AfxSig_v_u,      // void (UINT)                     ON_COMMAND_RANGE, ON_CONTROL_RANGE
    AfxSig_b_v,      // BOOL ()                         ON_COMMAND_EX style handlers
    AfxSig_cmdui,    // void (CCmdUI*)                  ON_UPDATE_COMMAND_UI(_RANGE)
    AfxSig_notify,   // void (NMHDR*, LRESULT*)         ON_NOTIFY, ON_NOTIFY_REFLECT
    AfxSig_notify_u, // void (UINT, NMHDR*, LRESULT*)   ON_NOTIFY_RANGE
    AfxSig_l_wl,     // LRESULT (WPARAM, LPARAM)        ON_MESSAGE, ON_REGISTERED_MESSAGE
    AfxSig_i_create, // int (LPCREATESTRUCT)            ON_WM_CREATE
    AfxSig_v_u_ii,   // void (UINT, int, int)           ON_WM_SIZE
    AfxSig_v_ii,     // void (int, int)                 ON_WM_MOVE
    AfxSig_v_timer,  // void (UINT_PTR)                 ON_WM_TIMER
    AfxSig_v_u_pt,   // void (UINT, CPoint)             mouse buttons, ON_WM_MOUSEMOVE
    AfxSig_b_u_s_pt, // BOOL (UINT, short, CPoint)      ON_WM_MOUSEWHEEL
    AfxSig_v_uuu,    // void (UINT, UINT, UINT)         keys and characters
    AfxSig_v_wnd,    // void (CWnd*)                    ON_WM_SETFOCUS, ON_WM_KILLFOCUS
    AfxSig_v_b,   // void (BOOL)                     ON_WM_ENABLE, ON_WM_ENTER/EXITMENULOOP, ON_WM_ENDSESSION
    AfxSig_v_b_u, // void (BOOL, UINT)               ON_WM_SHOWWINDOW
    AfxSig_b_v_query,  // BOOL ()                         ON_WM_QUERYENDSESSION
    AfxSig_b_b,        // BOOL (BOOL)                     ON_WM_NCACTIVATE
    AfxSig_v_u_wnd_b,  // void (UINT, CWnd*, BOOL)        ON_WM_ACTIVATE
    AfxSig_v_u_u_sb,   // void (UINT, UINT, CScrollBar*)  ON_WM_HSCROLL, ON_WM_VSCROLL
    AfxSig_b_wnd_uu,   // BOOL (CWnd*, UINT, UINT)        ON_WM_SETCURSOR
    AfxSig_v_wnd_pt,   // void (CWnd*, CPoint)            ON_WM_CONTEXTMENU
    AfxSig_u_v,        // UINT ()                         ON_WM_GETDLGCODE
    AfxSig_v_minmax,   // void (MINMAXINFO*)              ON_WM_GETMINMAXINFO
    AfxSig_v_u_l,      // void (UINT, LPARAM)             ON_WM_SYSCOMMAND
    AfxSig_v_menu_u_b, // void (CMenu*, UINT, BOOL)       ON_WM_INITMENUPOPUP
    AfxSig_v_drop,     // void (HDROP)                    ON_WM_DROPFILES
    AfxSig_v_wpos,     // void (WINDOWPOS*)               ON_WM_WINDOWPOSCHANGED
    AfxSig_u_u_l,      // UINT (UINT, LPARAM)             ON_WM_POWERBROADCAST
    AfxSig_l_pt,       // LRESULT (CPoint)                ON_WM_NCHITTEST
    AfxSig_i_wnd_uu,   // int (CWnd*, UINT, UINT)         ON_WM_MOUSEACTIVATE
};

// One member per signature above, named after it.
union AFX_PMSG
{
    void (CCmdTarget::*v_v)();
    void (CCmdTarget::*v_u)(unsigned);
    bool (CCmdTarget::*b_v)();
    void (CCmdTarget::*cmdui)(CCmdUI *);
    void (CCmdTarget::*notify)(platform::ui::NMHDR *, LRESULT *);
    void (CCmdTarget::*notify_u)(unsigned, platform::ui::NMHDR *, LRESULT *);
    LRESULT (CCmdTarget::*l_wl)(WPARAM, LPARAM);
    int (CCmdTarget::*i_create)(platform::ui::CREATESTRUCTW *);
    void (CCmdTarget::*v_u_ii)(unsigned, int, int);
    void (CCmdTarget::*v_ii)(int, int);
    void (CCmdTarget::*v_timer)(UINT_PTR);
    void (CCmdTarget::*v_u_pt)(unsigned, CPoint);
    bool (CCmdTarget::*b_u_s_pt)(unsigned, short, CPoint);
    void (CCmdTarget::*v_uuu)(unsigned, unsigned, unsigned);
    void (CCmdTarget::*v_wnd)(CWnd *);
    void (CCmdTarget::*v_b)(bool);
    void (CCmdTarget::*v_b_u)(bool, unsigned);
    bool (CCmdTarget::*b_v_query)();
    bool (CCmdTarget::*b_b)(bool);
    void (CCmdTarget::*v_u_wnd_b)(unsigned, CWnd *, bool);
    void (CCmdTarget::*v_u_u_sb)(unsigned, unsigned, CScrollBar *);
    bool (CCmdTarget::*b_wnd_uu)(CWnd *, unsigned, unsigned);
    void (CCmdTarget::*v_wnd_pt)(CWnd *, CPoint);
    unsigned (CCmdTarget::*u_v)();
    void (CCmdTarget::*v_minmax)(platform::ui::MINMAXINFO *);
    void (CCmdTarget::*v_u_l)(unsigned, LPARAM);
    void (CCmdTarget::*v_menu_u_b)(CMenu *, unsigned, bool);
    void (CCmdTarget::*v_drop)(platform::ui::HDROP);
    void (CCmdTarget::*v_wpos)(platform::ui::WINDOWPOS *);
    unsigned (CCmdTarget::*u_u_l)(unsigned, LPARAM);
    LRESULT (CCmdTarget::*l_pt)(CPoint);
    int (CCmdTarget::*i_wnd_uu)(CWnd *, unsigned, unsigned);
};

struct AFX_MSGMAP_ENTRY
{
    unsigned nMessage; // the message, WM_COMMAND for commands and controls' notifications
    unsigned nCode;    // the command or notification code
    unsigned nID;      // first control or command id
    unsigned nLastID;  // last id of a range (nID otherwise)
    AfxSig nSig;
    AFX_PMSG pfn;
    const unsigned *pRegistered; // the variable that holds a registered message's number
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP *(*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY *lpEntries;
};

// The extra argument of OnCmdMsg for a WM_NOTIFY code.
struct AFX_NOTIFY
{
    LRESULT *pResult;
    platform::ui::NMHDR *pNMHDR;
};

// Filled by OnCmdMsg when a caller only asks whether a handler exists.
struct AFX_CMDHANDLERINFO
{
    CCmdTarget *pTarget;
    AFX_PMSG pmf;
};

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Looks for the handler of a command (nCode as above) in this object's message map chain and
    // calls it; with handler_info, only reports the handler found. True when one was found; an
    // override may try other targets when this returns false.
    virtual bool OnCmdMsg(unsigned nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo);
    virtual const AFX_MSGMAP *GetMessageMap() const { return GetThisMessageMap(); }

    // The first entry of the map chain for the message, code and id; null when none has it.
    static const AFX_MSGMAP_ENTRY *FindMessageEntry(const AFX_MSGMAP *map, unsigned message, unsigned code,
                                                    unsigned id);

protected:
    static const AFX_MSGMAP *GetThisMessageMap();
    // Calls the handler of a command entry; false when a BOOL handler declined.
    bool DispatchCmdMsg(const AFX_MSGMAP_ENTRY &entry, unsigned nID, void *pExtra);
};

// The user-interface element of one command that an update handler is asked about: a menu item,
// a control or a toolbar button. It remembers what the handler told it, and passes the state on
// to the window or menu it stands for.
class CCmdUI
{
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true);
    virtual void SetCheck(int check = 1); // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(bool on = true);
    virtual void SetText(const wchar_t *text);

    // Asks the target for the update handler of m_nID; when there is none and disable_if_no_handler
    // is set, a command without a command handler is disabled. True when a handler ran.
    bool DoUpdate(CCmdTarget *target, bool disable_if_no_handler);

    unsigned m_nID = 0;
    unsigned m_nIndex = 0;
    CMenu *m_pMenu = nullptr;
    CMenu *m_pSubMenu = nullptr;
    CWnd *m_pOther = nullptr;
    bool m_bEnableChanged = false;
    bool m_bContinueRouting = false;

    // What the handler said, for the element's owner to read.
    struct state
    {
        bool enable_set = false;
        bool enabled = true;
        bool check_set = false;
        int check = 0;
        bool radio_set = false;
        bool radio = false;
        bool text_set = false;
        CStringW text;
    };
    state m_state;

    void ContinueRouting() noexcept { m_bContinueRouting = true; }

protected:
    // Pass the state on to the menu item or the window.
    void apply_enable(bool on);
    void apply_check(int check);
    void apply_text(const CStringW &text);
};

// ---- message map macros ----

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const ::ORVA::AFX_MSGMAP *GetThisMessageMap();                                                    \
    const ::ORVA::AFX_MSGMAP *GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(the_class, base_class)                                                             \
    const ::ORVA::AFX_MSGMAP *the_class::GetMessageMap() const                                               \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const ::ORVA::AFX_MSGMAP *the_class::GetThisMessageMap()                                                 \
    {                                                                                                        \
        using ThisClass [[maybe_unused]] = the_class;                                                        \
        using TheBaseClass = base_class;                                                                     \
        static const ::ORVA::AFX_MSGMAP_ENTRY message_entries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, ::ORVA::AfxSig_end, {.v_v = nullptr}, nullptr                                            \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const ::ORVA::AFX_MSGMAP message_map = {&TheBaseClass::GetThisMessageMap, &message_entries[0]};   \
    return &message_map;                                                                                     \
    }

// Stores the handler in the union member of its signature; the static_cast turns a member of the
// derived class into a member of CCmdTarget and fails to compile for a handler of another type.
#define ORVA_CMD_PFN(field, return_type, params, member)                                                     \
    {                                                                                                        \
        .field = static_cast<return_type(::ORVA::CCmdTarget::*) params>(member)                              \
    }

#define ON_COMMAND(id, member)                                                                               \
    {platform::WM_COMMAND,                                                                                   \
     ::ORVA::CN_COMMAND,                                                                                     \
     static_cast<unsigned>(id),                                                                              \
     static_cast<unsigned>(id),                                                                              \
     ::ORVA::AfxSig_v_v,                                                                                     \
     ORVA_CMD_PFN(v_v, void, (), &ThisClass::member),                                                        \
     nullptr},
#define ON_COMMAND_RANGE(id, last_id, member)                                                                \
    {platform::WM_COMMAND,                                                                                   \
     ::ORVA::CN_COMMAND,                                                                                     \
     static_cast<unsigned>(id),                                                                              \
     static_cast<unsigned>(last_id),                                                                         \
     ::ORVA::AfxSig_v_u,                                                                                     \
     ORVA_CMD_PFN(v_u, void, (unsigned), &ThisClass::member),                                                \
     nullptr},
#define ON_COMMAND_EX(id, member)                                                                            \
    {platform::WM_COMMAND,                                                                                   \
     ::ORVA::CN_COMMAND,                                                                                     \
     static_cast<unsigned>(id),                                                                              \
     static_cast<unsigned>(id),                                                                              \
     ::ORVA::AfxSig_b_v,                                                                                     \
     ORVA_CMD_PFN(b_v, bool, (), &ThisClass::member),                                                        \
     nullptr},
#define ON_UPDATE_COMMAND_UI(id, member)                                                                     \
    {platform::WM_COMMAND,                                                                                   \
     static_cast<unsigned>(::ORVA::CN_UPDATE_COMMAND_UI),                                                    \
     static_cast<unsigned>(id),                                                                              \
     static_cast<unsigned>(id),                                                                              \
     ::ORVA::AfxSig_cmdui,                                                                                   \
     ORVA_CMD_PFN(cmdui, void, (::ORVA::CCmdUI *), &ThisClass::member),                                      \
     nullptr},
#define ON_UPDATE_COMMAND_UI_RANGE(id, last_id, member)                                                      \
    {platform::WM_COMMAND,                                                                                   \
     static_cast<unsigned>(::ORVA::CN_UPDATE_COMMAND_UI),                                                    \
     static_cast<unsigned>(id),                                                                              \
     static_cast<unsigned>(last_id),                                                                         \
     ::ORVA::AfxSig_cmdui,                                                                                   \
     ORVA_CMD_PFN(cmdui, void, (::ORVA::CCmdUI *), &ThisClass::member),                                      \
     nullptr},
#define ON_CONTROL(code, id, member)                                                                         \
    {platform::WM_COMMAND,                                                                                   \
     static_cast<unsigned>(code),                                                                            \
     static_cast<unsigned>(id),                                                                              \
     static_cast<unsigned>(id),                                                                              \
     ::ORVA::AfxSig_v_v,                                                                                     \
     ORVA_CMD_PFN(v_v, void, (), &ThisClass::member),                                                        \
     nullptr},
#define ON_CONTROL_RANGE(code, id, last_id, member)                                                          \
    {platform::WM_COMMAND,                                                                                   \
     static_cast<unsigned>(code),                                                                            \
     static_cast<unsigned>(id),                                                                              \
     static_cast<unsigned>(last_id),                                                                         \
     ::ORVA::AfxSig_v_u,                                                                                     \
     ORVA_CMD_PFN(v_u, void, (unsigned), &ThisClass::member),                                                \
     nullptr},
#define ON_NOTIFY(code, id, member)                                                                          \
    {platform::WM_NOTIFY,                                                                                    \
     static_cast<unsigned>(code),                                                                            \
     static_cast<unsigned>(id),                                                                              \
     static_cast<unsigned>(id),                                                                              \
     ::ORVA::AfxSig_notify,                                                                                  \
     ORVA_CMD_PFN(notify, void, (platform::ui::NMHDR *, platform::LRESULT *), &ThisClass::member),           \
     nullptr},
#define ON_NOTIFY_RANGE(code, id, last_id, member)                                                           \
    {platform::WM_NOTIFY,                                                                                    \
     static_cast<unsigned>(code),                                                                            \
     static_cast<unsigned>(id),                                                                              \
     static_cast<unsigned>(last_id),                                                                         \
     ::ORVA::AfxSig_notify_u,                                                                                \
     ORVA_CMD_PFN(notify_u, void, (unsigned, platform::ui::NMHDR *, platform::LRESULT *),                    \
                  &ThisClass::member),                                                                       \
     nullptr},
#define ON_NOTIFY_REFLECT(code, member)                                                                      \
    {::ORVA::WM_REFLECT_BASE + platform::WM_NOTIFY,                                                          \
     static_cast<unsigned>(code),                                                                            \
     0,                                                                                                      \
     0,                                                                                                      \
     ::ORVA::AfxSig_notify,                                                                                  \
     ORVA_CMD_PFN(notify, void, (platform::ui::NMHDR *, platform::LRESULT *), &ThisClass::member),           \
     nullptr},
#define ON_MESSAGE(message, member)                                                                          \
    {static_cast<unsigned>(message),                                                                         \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     ::ORVA::AfxSig_l_wl,                                                                                    \
     ORVA_CMD_PFN(l_wl, platform::LRESULT, (platform::WPARAM, platform::LPARAM), &ThisClass::member),        \
     nullptr},
#define ON_REGISTERED_MESSAGE(message_variable, member)                                                      \
    {::ORVA::ORVA_REGISTERED_ENTRY,                                                                          \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     ::ORVA::AfxSig_l_wl,                                                                                    \
     ORVA_CMD_PFN(l_wl, platform::LRESULT, (platform::WPARAM, platform::LPARAM), &ThisClass::member),        \
     &message_variable},

#define ON_CONTROL_REFLECT(code, member)                                                                     \
    {::ORVA::WM_REFLECT_BASE + platform::WM_COMMAND,                                                         \
     static_cast<unsigned>(code),                                                                            \
     0,                                                                                                      \
     0,                                                                                                      \
     ::ORVA::AfxSig_v_v,                                                                                     \
     ORVA_CMD_PFN(v_v, void, (), &ThisClass::member),                                                        \
     nullptr},

#define ON_BN_CLICKED(id, member) ON_CONTROL(platform::BN_CLICKED, id, member)
#define ON_BN_DOUBLECLICKED(id, member) ON_CONTROL(platform::BN_DOUBLECLICKED, id, member)
#define ON_EN_CHANGE(id, member) ON_CONTROL(platform::EN_CHANGE, id, member)
#define ON_EN_SETFOCUS(id, member) ON_CONTROL(platform::EN_SETFOCUS, id, member)
#define ON_EN_KILLFOCUS(id, member) ON_CONTROL(platform::EN_KILLFOCUS, id, member)
#define ON_CBN_SELCHANGE(id, member) ON_CONTROL(platform::CBN_SELCHANGE, id, member)
#define ON_CBN_EDITCHANGE(id, member) ON_CONTROL(platform::CBN_EDITCHANGE, id, member)
#define ON_CBN_KILLFOCUS(id, member) ON_CONTROL(platform::CBN_KILLFOCUS, id, member)
#define ON_CBN_DROPDOWN(id, member) ON_CONTROL(platform::CBN_DROPDOWN, id, member)
#define ON_CBN_CLOSEUP(id, member) ON_CONTROL(platform::CBN_CLOSEUP, id, member)
#define ON_LBN_SELCHANGE(id, member) ON_CONTROL(platform::LBN_SELCHANGE, id, member)
#define ON_LBN_DBLCLK(id, member) ON_CONTROL(platform::LBN_DBLCLK, id, member)
} // namespace ORVA

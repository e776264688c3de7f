// Anchoring of the child controls of a resizable dialog: per control id a code says how it
// follows a size change horizontally (bits 0-1: 0 centre, 1 stay, 2 move, 3 stretch) and
// vertically (bits 2-3: 0 centre, 4 stay, 8 move, 12 stretch); 16 skips the repaint and 5 leaves
// the control untouched. A table ends with the id kLayoutEnd; the id kLayoutDefault gives the
// code of every control without a row of its own, and without it such a control is centred.
// Tables chain, so a derived dialog's rows come before its base's.
#pragma once

#include <orva/ui/wnd.h>
#include <platform/ui/dc_types.h>
#include <platform/ui/records.h>

#include <map>

namespace ORVA
{
class CORVALayoutMgr
{
public:
    static constexpr unsigned kLayoutEnd = 0x7FFFFFFF;
    static constexpr unsigned kLayoutDefault = 0x7FFFFFFE;

    struct LayoutData
    {
        unsigned id;
        unsigned code;
    };
    struct LayoutInfo
    {
        const LayoutData *data;
        const LayoutInfo *next;
    };

    explicit CORVALayoutMgr(bool layout_enabled) : m_enabled(layout_enabled) {}

    bool IsLayoutEnabled() const noexcept { return m_enabled; }
    // Records the client and window sizes; nothing when layout is disabled.
    void OnInitDialog(CWnd &window);
    // Lays the controls out for the new client size, once initialised.
    void OnSize(CWnd &window, const LayoutInfo &info);
    // The window size at initialisation becomes the minimum tracking size.
    void OnGetMinMaxInfo(CWnd &window, platform::ui::MINMAXINFO *info) const;
    // Makes room of offset at the top left: the controls shrink or move back by it, then all
    // move by it.
    void MoveLayout(CWnd &window, const LayoutInfo &info, const platform::ui::CSize &offset);
    void ExcludeSize(const platform::ui::CSize &size) noexcept { m_excluded = size; }
    void UnInitialize() noexcept { m_initialized = false; }

private:
    static const LayoutData *findLayoutData(const LayoutInfo &info, unsigned id);
    int Layout(CWnd &window, const LayoutInfo &info, const platform::ui::CSize &size);
    platform::ui::CSize currentSize(const CWnd &window) const;

    std::map<platform::HWND, int> m_squeezedBottoms;
    std::map<platform::HWND, int> m_squeezedRights;
    platform::ui::CSize m_lastSize{0, 0};
    platform::ui::CSize m_minSize{0, 0};
    platform::ui::CSize m_totalChange{0, 0};
    platform::ui::CSize m_excluded{0, 0};
    bool m_enabled;
    bool m_initialized = false;
};
} // namespace ORVA

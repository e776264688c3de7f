// The graph-editing dialog base: one undo step per edit with the modified flag carried along,
// deletions that keep the minimum of points, the save question on closing, the offset and ratio
// inputs through the numeric input dialog, and the zoom combo box.
#include <orva/ui/graph_base_dialog.h>

#include <orva/frame.h>
#include <orva/ui/controls.h>
#include <orva/ui/toolbar_buttons.h>
#include <orva/ui/toolbars.h>
#include <orva/ui/view_resources.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>

namespace ORVA
{
namespace
{
constexpr uint32_t kStringQuerySaveChanges = 146;
constexpr uint32_t kStringMoveOffset = 331;
constexpr uint32_t kStringElevationRange = 332;
constexpr uint32_t kStringDistanceRange = 333;
constexpr uint32_t kStringFitToWindow = 334;
constexpr uint32_t kStringIsotropicMode = 335;
// Scale modes share the combo box item data with percentages, so they are negative. The value -1
// is left out because the readers of the item data use it for "no selection".
constexpr int kScaleFit = -2;
constexpr int kScaleIsotropic = -3;

// A whole text that is one number.
bool graph_dialog_number(const CStringW &text, double &value)
{
    // Trim works in place, so the caller's text is copied first.
    CStringW trimmed(text);
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return false;
    wchar_t *end = nullptr;
    value = std::wcstod(trimmed.GetString(), &end);
    // wcstod stops at the first character it cannot use, so the end must be the terminator: "12.5"
    // passes, "12.5 m" does not. The finite test turns away "inf", "nan" and overflowing input
    // such as "1e999". The output may have been written even when the result is false.
    return end != nullptr && *end == L'\0' && std::isfinite(value);
}

CStringW graph_dialog_fixed(double value, const wchar_t *format)
{
    CStringW text;
    text.Format(format, value);
    return text;
}

// The offset of each movable axis, within the offsets that keep the selection in the ranges.
class OffsetMoveInfo : public CInputInfoAdapter
{
public:
    // Both ends are allowed offsets, not coordinates.
    struct limits
    {
        double low, high;
    };
    using CInputInfoAdapter::OnValidate;
    // The base class is initialised before m_ranges, so the size is read before the vector is
    // moved from.
    explicit OffsetMoveInfo(std::vector<limits> ranges)
        : CInputInfoAdapter(static_cast<unsigned>(ranges.size())), m_ranges(std::move(ranges))
    {
    }
    // The index selects the entry of m_ranges, so the fields must be in the order in which
    // OnMoveOffset pushed the ranges. An index past the end is invalid rather than an
    // out-of-bounds read.
    bool OnValidate(unsigned index, const CStringW &value, bool) const override
    {
        double v = 0;
        return index < m_ranges.size() && graph_dialog_number(value, v) && m_ranges[index].low <= v &&
               v <= m_ranges[index].high;
    }

private:
    std::vector<limits> m_ranges;
};

// The two sides of the display ratio: both positive, their quotient from 1 to the largest ratio.
class CDisplayRatioInfo : public CInputInfoAdapter
{
public:
    using CInputInfoAdapter::OnValidate;
    explicit CDisplayRatioInfo(double largest) : CInputInfoAdapter(2), m_largest(largest) {}
    // Checks one field alone. Zero passes here, because a single side says nothing about the
    // quotient; the check of the pair below rejects it.
    bool OnValidate(unsigned, const CStringW &value, bool) const override
    {
        double v = 0;
        return graph_dialog_number(value, v) && v >= 0;
    }
    // Checks the two sides together. The larger is divided by the smaller, so 1 : 4 and 4 : 1 both
    // give 4 and one upper limit covers both directions. Both sides must be known to be positive
    // before the division.
    bool OnValidate(const CStringW *values, unsigned count, bool) const override
    {
        if (count != 2)
            return false;
        double a = 0, b = 0;
        if (!OnValidate(0, values[0], true) || !OnValidate(1, values[1], true) ||
            !graph_dialog_number(values[0], a) || !graph_dialog_number(values[1], b) || a <= 0 || b <= 0)
            return false;
        const double ratio = std::max(a, b) / std::min(a, b);
        return ratio >= 1 && ratio <= m_largest;
    }

private:
    double m_largest;
};

// The ratio on the library's own template: the axis names over the two fields, the vertical
// side on the left.
class CDisplayRatioCustomInfo : public CCustomTemplateInfoAdapter
{
public:
    static constexpr unsigned kTemplateId = 2022;
    static constexpr unsigned kLabelId = 3117;
    static constexpr unsigned kLeftId = 3115;
    static constexpr unsigned kRightId = 3114;

    explicit CDisplayRatioCustomInfo(const CStringW &label) : m_label(label)
    {
        m_template = CResourceId{view_module_handle(), kTemplateId};
        m_resourceMgr = &view_resource_mgr();
        // Only a pointer to the ids is handed over; the array is static, so it outlives this
        // object.
        m_editIds = kEditIds;
    }
    void OnInitDialog(CORVANumericInputDialog *dialog) override
    {
        if (CWnd *label = dialog->GetDlgItem(static_cast<int>(kLabelId)))
            label->SetWindowText(m_label.GetString());
    }

private:
    // Left comes first, matching OnDisplayRatio, where value 0 is the vertical side and value 1
    // the horizontal one.
    static constexpr unsigned kEditIds[2] = {kLeftId, kRightId};
    CStringW m_label;
};

// The default for m_numeric_input, set by the constructor. The values are filled only after IDOK;
// for another result the vector comes back empty, whatever it held before.
intptr_t graph_dialog_run_numeric_input(CORVANumericInputDialog::IInputInfo &info,
                                        CORVANumericInputDialog::ICustomTemplateInfo *custom, CWnd *parent,
                                        std::vector<CStringW> &values)
{
    CORVANumericInputDialog dialog(info, custom, parent);
    const intptr_t result = dialog.DoModal();
    values.clear();
    if (result == platform::IDOK)
        for (unsigned i = 0; i < info.ItemCount(); ++i)
            values.push_back(dialog.GetValue(i));
    return result;
}

// Compares addresses, not coordinates, so two points at the same position stay distinct. Returns
// end() when the point is not in the list.
editable_graph_points::iterator graph_dialog_find(editable_graph_points &list,
                                                  const CORVAEditableGraphPointImpl *p)
{
    return std::find_if(list.begin(), list.end(),
                        [p](const editable_graph_point_ptr &q) { return q.get() == p; });
}
} // namespace

BEGIN_MESSAGE_MAP(CORVAGraphBaseDialog, CORVADialog)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CORVAGraphBaseDialog::CORVAGraphBaseDialog(unsigned template_id, CWnd *parent, bool layout,
                                           unsigned scale_combo_command)
    : CORVADialog(template_id, parent, layout), m_graph(*this), m_scale_combo(scale_combo_command),
      m_numeric_input(&graph_dialog_run_numeric_input)
{
}

CORVAGraphBaseDialog::~CORVAGraphBaseDialog()
{
    // The undo actions refer to the graph: they go first.
    m_undo.reset();
}

void CORVAGraphBaseDialog::CommitUndo(CORVAUndoSession &session)
{
    // The flag passed is the one from before the edit, which is why the editing methods commit
    // first and set m_modified afterwards. In the other order, undoing the first edit could not
    // bring back the unmodified state.
    m_undo.commit(session, m_modified);
}

// Signed arithmetic keeps the difference from wrapping when the selection is larger than the list.
// With 5 points and a minimum of 2, deleting 3 is allowed (2 >= 2) and deleting 4 is not (1 < 2).
bool CORVAGraphBaseDialog::CanDeletePoints(const editable_graph_selection &selection) const
{
    return !selection.empty() &&
           static_cast<long long>(m_graph.points().size()) - static_cast<long long>(selection.size()) >=
               m_minimum_points;
}

// The base creates no point; the null makes OnGraph_InsertPoint return before it touches the list
// or the undo history.
editable_graph_point_ptr CORVAGraphBaseDialog::CreatePoint(const point_2<double> &)
{
    return nullptr;
}

// ---- the graph's owner interface ----

void CORVAGraphBaseDialog::OnGraph_BeforeMovePoints(const editable_graph_selection &selection)
{
    CORVAUndoSession session;
    // Every selected point gets its own action in the same session. This must happen while the
    // points still have their old positions.
    for (const auto &entry : selection)
        session.add(new CORVAEGraphUndoMovePointImpl(m_graph, entry.first));
    CommitUndo(session);
    m_modified = true;
}

editable_graph_point_ptr CORVAGraphBaseDialog::OnGraph_InsertPoint(const editable_graph_point_ptr &point,
                                                                   const point_2<double> &position)
{
    // Without a list of the owner there is nothing to insert into.
    if (m_graph.m_points == nullptr)
        return nullptr;
    editable_graph_points &list = *m_graph.m_points;
    // A null point means append. Otherwise the new point goes in front of the given one: inserting
    // at B in A B C gives A new B C. A point that is not in the list cancels the insertion.
    auto at = list.end();
    if (point != nullptr)
    {
        at = graph_dialog_find(list, point.get());
        if (at == list.end())
            return nullptr;
    }
    // The iterator found above is held across this call, so CreatePoint must not change the list.
    editable_graph_point_ptr created = CreatePoint(position);
    if (created == nullptr)
        return nullptr;
    CORVAUndoSession session;
    session.add(new CORVAEGraphUndoInsertPointImpl(m_graph, list, created));
    list.insert(at, created);
    CommitUndo(session);
    m_modified = true;
    return created;
}

// Returns false, with nothing changed, when the deletion would leave too few points or there is no
// list.
bool CORVAGraphBaseDialog::OnGraph_DeletePoints(const editable_graph_selection &selection)
{
    if (!CanDeletePoints(selection) || m_graph.m_points == nullptr)
        return false;
    editable_graph_points &list = *m_graph.m_points;
    // Points are removed from a copy one by one, so each action records the successor at its own
    // moment of removal. For A B C D with B and then C selected, B is recorded before C, and C
    // before D. Going backwards, C returns in front of D and then B in front of C.
    editable_graph_points copy = list;
    CORVAUndoSession session;
    for (const auto &entry : selection)
    {
        auto it = graph_dialog_find(copy, entry.first.get());
        if (it == copy.end())
            continue;
        auto next = std::next(it);
        // A null successor stands for the end of the list.
        session.add(new CORVAEGraphUndoRemovePointImpl(
            m_graph, list, *it, next != copy.end() ? *next : editable_graph_point_ptr()));
        copy.erase(it);
    }
    // The contents are assigned into the same list object, the one the actions were given by
    // reference.
    list = std::move(copy);
    CommitUndo(session);
    m_modified = true;
    return true;
}

// The default look ignores the point and the flag and draws the same mark at every pixel position.
void CORVAGraphBaseDialog::OnGraph_DrawPoints(ORVAEGraphDrawContext &ctx, const editable_graph_point_ptr &,
                                              const CPoint &pixel, bool) const
{
    ctx.DrawPoint(pixel);
}

// ---- replacing points ----

void CORVAGraphBaseDialog::ReplacePoints(editable_graph_points::iterator first,
                                         editable_graph_points::iterator last,
                                         const editable_graph_points &new_points)
{
    if (m_graph.m_points == nullptr)
        return;
    editable_graph_points &list = *m_graph.m_points;
    // The range is half open, and both iterators must belong to the graph's own list. The new list
    // is built as the part before first, the new points, then the part from last on.
    editable_graph_points result(list.begin(), first);
    CORVAUndoSession session;
    for (auto it = first; it != last; ++it)
    {
        // The list is still untouched here, so each successor is the original neighbour. Replacing
        // B and C in A B C D records B before C and C before D.
        auto next = std::next(it);
        session.add(new CORVAEGraphUndoRemovePointImpl(
            m_graph, list, *it, next != list.end() ? *next : editable_graph_point_ptr()));
    }
    for (const auto &p : new_points)
    {
        session.add(new CORVAEGraphUndoInsertPointImpl(m_graph, list, p));
        result.push_back(p);
    }
    result.insert(result.end(), last, list.end());
    // The selection may hold points that are about to leave the list, so it is emptied and
    // announced before the swap.
    if (!m_graph.selected().empty())
    {
        m_graph.m_selected.clear();
        OnGraph_SelectionChanged(m_graph.IsPointSelectMode(), m_graph.m_selected);
        m_graph.refresh();
    }
    // From here on first and last must not be used, because the list they point into has new
    // contents.
    list = std::move(result);
    CommitUndo(session);
    m_modified = true;
    // The notification comes after the list, the undo step and the flag are all up to date, and
    // the view is fitted last, to the new points.
    OnGraph_PointsChanged();
    m_graph.refresh();
    m_graph.fit();
}

void CORVAGraphBaseDialog::ReplacePoints(const editable_graph_points &new_points)
{
    // Tested here too, because begin() and end() below already dereference the pointer.
    if (m_graph.m_points == nullptr)
        return;
    ReplacePoints(m_graph.m_points->begin(), m_graph.m_points->end(), new_points);
}

// ---- closing and accepting ----

int CORVAGraphBaseDialog::OnQuerySaveChanges()
{
    // Without changes there is no question, and the answer "no" makes OnCancelEdit close the
    // dialog as cancelled.
    if (!m_modified)
        return platform::IDNO;
    return ORVAMessageBox(view_resource_mgr().getString(kStringQuerySaveChanges).GetString(), 0x123);
}

void CORVAGraphBaseDialog::OnCancelEdit()
{
    switch (OnQuerySaveChanges())
    {
    case platform::IDYES:
        // Taking the focus away from the control being edited lets it finish its focus-loss
        // handling before UpdateData reads the controls. If UpdateData fails, the dialog stays
        // open with the edits intact.
        SetFocus();
        if (UpdateData(true))
            EndDialog(platform::IDOK);
        break;
    case platform::IDNO:
        EndDialog(platform::IDCANCEL);
        break;
    // Any answer other than yes or no leaves the dialog open.
    default:
        break;
    }
}

void CORVAGraphBaseDialog::OnSysCommand(unsigned id, LPARAM lparam)
{
    // Windows uses the low four bits of the system command internally, so they are masked off:
    // 0xF063 still counts as SC_CLOSE, 0xF060. Closing through the title bar thus asks the same
    // question as the cancel command.
    if ((id & 0xFFF0) == platform::SC_CLOSE)
        OnCancelEdit();
    else
        CWnd::OnSysCommand(id, lparam);
}

void CORVAGraphBaseDialog::OnAcceptEdit()
{
    SetFocus();
    if (UpdateData(true))
        EndDialog(platform::IDOK);
}

void CORVAGraphBaseDialog::OnUpdateAcceptEdit(CCmdUI *ui)
{
    // With m_accept_always set, the dialog can be accepted even when nothing was edited.
    ui->Enable(m_accept_always || m_modified);
}

// ---- modes, deletion, undo ----

void CORVAGraphBaseDialog::OnSelectionMode()
{
    m_graph.set_cursor_mode(CORVAEditableGraphCtrl::mode_point);
    if (!m_graph.IsPointSelectMode())
    {
        // Leaving another selection mode drops what was selected in it. The owner is notified only
        // if there was something to drop.
        m_graph.m_select_mode = 0;
        if (!m_graph.selected().empty())
        {
            m_graph.m_selected.clear();
            OnGraph_SelectionChanged(true, m_graph.m_selected);
        }
    }
    m_graph.refresh();
}

void CORVAGraphBaseDialog::OnUpdateSelectionMode(CCmdUI *ui)
{
    ui->SetCheck(m_graph.get_cursor_mode() == CORVAEditableGraphCtrl::mode_point ? 1 : 0);
}

void CORVAGraphBaseDialog::OnScrollMode()
{
    m_graph.set_cursor_mode(CORVAEditableGraphCtrl::mode_pan);
    m_graph.refresh();
}

void CORVAGraphBaseDialog::OnUpdateScrollMode(CCmdUI *ui)
{
    ui->SetCheck(m_graph.get_cursor_mode() == CORVAEditableGraphCtrl::mode_pan ? 1 : 0);
}

void CORVAGraphBaseDialog::OnDeletePoints()
{
    m_graph.DeletePoints();
}

void CORVAGraphBaseDialog::OnUpdateDeletePoints(CCmdUI *ui)
{
    // The same test guards OnGraph_DeletePoints, so the command is not offered when the minimum
    // would refuse it.
    ui->Enable(CanDeletePoints(m_graph.selected()));
}

void CORVAGraphBaseDialog::OnUndo()
{
    // The current flag goes in and the flag belonging to the restored state comes back, so undoing
    // every edit can make the dialog unmodified again. The guard is needed because the keyboard
    // path calls this without looking at the command's enabled state.
    if (m_undo.can_undo())
        m_modified = m_graph.Undo(m_undo, m_modified);
}

void CORVAGraphBaseDialog::OnUpdateUndo(CCmdUI *ui)
{
    ui->Enable(m_undo.can_undo());
}

void CORVAGraphBaseDialog::OnRedo()
{
    if (m_undo.can_redo())
        m_modified = m_graph.Redo(m_undo, m_modified);
}

void CORVAGraphBaseDialog::OnUpdateRedo(CCmdUI *ui)
{
    ui->Enable(m_undo.can_redo());
}

bool CORVAGraphBaseDialog::PreTranslateMessage(MSG *message)
{
    // Only keys sent to the graph window are taken, so Ctrl+Z in a text field keeps its own
    // meaning. The null test prevents a match with a message that has no window.
    if (message->message == platform::WM_KEYDOWN && m_graph.m_hWnd != nullptr &&
        message->hwnd == m_graph.m_hWnd)
    {
        platform::ui::window_table &table = platform::ui::table();
        // A negative key state means the key is down.
        const bool ctrl = table.get_key_state(platform::VK_CONTROL) < 0;
        const bool alt = table.get_key_state(platform::VK_MENU) < 0;
        // Alt is excluded because AltGr is reported as Ctrl plus Alt. For letters wParam holds the
        // virtual key code, equal to the capital letter, so Shift does not matter.
        if (ctrl && !alt && (message->wParam == 'Y' || message->wParam == 'Z'))
        {
            if (message->wParam == 'Y')
                OnRedo();
            else
                OnUndo();
            return true;
        }
    }
    return CORVADialog::PreTranslateMessage(message);
}

// ---- the offset and the ratio ----

void CORVAGraphBaseDialog::OnUpdateMoveOffset(CCmdUI *ui)
{
    ui->Enable(!m_graph.selected().empty());
}

// Asks for one offset per axis that is not fixed and moves the whole selection by it. There is
// nothing to ask when the selection is empty or both axes are fixed.
void CORVAGraphBaseDialog::OnMoveOffset()
{
    const editable_graph_selection &selection = m_graph.selected();
    const int flags = m_graph.GetEditFlags();
    const bool x_fixed = (flags & 8) != 0, y_fixed = (flags & 4) != 0;
    if (selection.empty() || (x_fixed && y_fixed))
        return;
    const point_2<double> &f = selection.begin()->first->point();
    // The bounding box starts from the first point rather than from zero, which would wrongly pull
    // the origin in. Bottom is the smallest y.
    rect_2<double> b{f.x, f.y, f.x, f.y};
    for (const auto &entry : selection)
    {
        const point_2<double> &p = entry.first->point();
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    std::vector<OffsetMoveInfo::limits> ranges;
    std::vector<uint32_t> labels;
    if (!x_fixed)
    {
        // The outermost points limit the move. With a range of 0 to 100 and a selection from 20 to
        // 70, the offset may go from -20 to 30.
        ranges.push_back({m_graph.XRange().min - b.left, m_graph.XRange().max - b.right});
        labels.push_back(kStringDistanceRange);
    }
    if (!y_fixed)
    {
        ranges.push_back({m_graph.YRange().min - b.bottom, m_graph.YRange().max - b.top});
        labels.push_back(kStringElevationRange);
    }
    // The validator takes its own copy; ranges is still needed below for the labels and the count.
    OffsetMoveInfo info(ranges);
    info.m_caption = view_resource_mgr().getString(kStringMoveOffset);
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        CInputInfoAdapter::item &item = info.m_items[i];
        const CStringW low = graph_dialog_fixed(ranges[i].low, L"%.3f");
        const CStringW high = graph_dialog_fixed(ranges[i].high, L"%.3f");
        item.label = view_resource_mgr().formatString(labels[i], low.GetString(), high.GetString());
        item.unit = L"m";
        item.value = L"0.0";
        item.precision = 3;
        item.isSigned = true;
        item.isInteger = false;
    }
    std::vector<CStringW> values;
    if (m_numeric_input(info, nullptr, this, values) != platform::IDOK || values.size() != ranges.size())
        return;
    double offsets[2] = {0, 0};
    for (size_t i = 0; i < values.size(); ++i)
        if (!graph_dialog_number(values[i], offsets[i]))
            return;
    const double dx = x_fixed ? 0 : offsets[0];
    // The values hold only the movable axes, x first. With x fixed, the y offset is therefore
    // value 0; with both free it is value 1.
    const double dy = y_fixed ? 0 : offsets[x_fixed ? 0 : 1];
    m_graph.move_offset({dx, dy});
}

void CORVAGraphBaseDialog::OnDisplayRatio()
{
    const double sx = m_graph.scale().x, sy = m_graph.scale().y;
    // The smaller side is shown as 1. The left side stands for y and the right for x, so scales x
    // = 4 and y = 1 appear as 1 : 4.
    double left = 1, right = 1;
    if (sx >= sy)
        right = sx / sy;
    else
        left = sy / sx;
    const double current = std::max(left, right);
    // The limit grows with the current ratio, so a graph already stretched beyond 10000 does not
    // open with a limit below its own ratio.
    CDisplayRatioInfo info(current > 10000 ? current : 10000);
    CStringW label;
    label.Format(L"%s : %s", m_graph.yAxisLabel().name.GetString(), m_graph.xAxisLabel().name.GetString());
    CDisplayRatioCustomInfo custom(label);
    const double initial[2] = {left, right};
    for (unsigned i = 0; i < 2; ++i)
    {
        CInputInfoAdapter::item &item = info.m_items[i];
        item.value = graph_dialog_fixed(initial[i], L"%.2f");
        item.maxLength = 10;
        item.precision = 2;
        item.isSigned = false;
        item.isInteger = false;
    }
    std::vector<CStringW> values;
    if (m_numeric_input(info, &custom, this, values) != platform::IDOK || values.size() != 2)
        return;
    double a = 0, b = 0;
    if (!graph_dialog_number(values[0], a) || !graph_dialog_number(values[1], b))
        return;
    // The fields are vertical then horizontal, while the scale takes x first, hence the swap: 1
    // and 4 become x = 4, y = 1.
    m_graph.set_scale({b, a});
}

// ---- zoom ----

CComboBox *CORVAGraphBaseDialog::GetScaleComboBox() const
{
    // A command id of 0 means the dialog has no zoom combo box. The callers treat a null result as
    // nothing to do.
    if (m_scale_combo == 0 || m_scale_toolbar == nullptr)
        return nullptr;
    const int index = m_scale_toolbar->CommandToIndex(m_scale_combo);
    if (index < 0)
        return nullptr;
    // The cast yields null when the button at that index is of another kind.
    auto *button = dynamic_cast<CMFCToolBarComboBoxButton *>(m_scale_toolbar->GetButton(index));
    return button != nullptr ? button->GetComboBox() : nullptr;
}

void CORVAGraphBaseDialog::FocusGraph()
{
    if (m_graph.m_hWnd != nullptr)
        m_graph.SetFocus();
}

bool CORVAGraphBaseDialog::ReadScaleText(int &value) const
{
    CComboBox *combo = GetScaleComboBox();
    if (combo == nullptr)
        return false;
    CStringW text;
    combo->GetWindowText(text);
    // Reads the leading integer and ignores the rest, so "150%" gives 150 and "12.5" gives 12.
    // Zero and negative numbers also count as read, so callers must test for a positive value.
    return std::swscanf(text.GetString(), L"%d", &value) == 1;
}

// A positive value is a percentage applied around the current centre, 150 becoming a scale of 1.5.
// Zero and unknown negative values change nothing.
void CORVAGraphBaseDialog::SetScale(int value)
{
    if (value > 0)
        m_graph.rescale(m_graph.graph_center(), value / 100.0);
    else if (value == kScaleFit)
        m_graph.fit();
    else if (value == kScaleIsotropic)
        m_graph.aspect_fit();
}

bool CORVAGraphBaseDialog::InitScaleComboBox()
{
    CComboBox *combo = GetScaleComboBox();
    if (combo == nullptr)
        return false;
    combo->ResetContent();
    for (int percent : {800, 400, 200, 100, 75, 50, 25})
    {
        CStringW text;
        text.Format(L"%d%%", percent);
        // AddString returns the index where the entry landed, so the data stays with its text even
        // if the list is sorted.
        combo->SetItemData(combo->AddString(text.GetString()), static_cast<uintptr_t>(percent));
    }
    // The negative mode is stored as an unsigned value; the readers cast it back to intptr_t and
    // get -2 again.
    combo->SetItemData(combo->AddString(view_resource_mgr().getString(kStringFitToWindow).GetString()),
                       static_cast<uintptr_t>(static_cast<intptr_t>(kScaleFit)));
    combo->SetItemData(combo->AddString(view_resource_mgr().getString(kStringIsotropicMode).GetString()),
                       static_cast<uintptr_t>(static_cast<intptr_t>(kScaleIsotropic)));
    return true;
}

void CORVAGraphBaseDialog::UpdateScaleText(double scale) const
{
    CComboBox *combo = GetScaleComboBox();
    if (combo == nullptr)
        return;
    CStringW text;
    // Adding 0.5 before the cut rounds to the nearest percent: 0.337 gives 34.2 and shows 34%.
    text.Format(L"%d%%", static_cast<int>(scale * 100 + 0.5));
    combo->SetWindowText(text.GetString());
}

void CORVAGraphBaseDialog::SelChangedScale(bool flag)
{
    CComboBox *combo = GetScaleComboBox();
    if (combo == nullptr)
        return;
    const int selected = combo->GetCurSel();
    // No selection gives -1, and an entry without data gives 0; both fall through to the typed
    // text.
    const auto data = selected >= 0 ? static_cast<intptr_t>(combo->GetItemData(selected)) : intptr_t(-1);
    if (data != 0 && data != -1)
    {
        SetScale(static_cast<int>(data));
        FocusGraph();
        return;
    }
    int value = 0;
    // With the flag set, typed text is ignored and the box goes back to showing the graph's actual
    // scale.
    if (!flag && ReadScaleText(value) && value > 0)
    {
        SetScale(value);
        return;
    }
    UpdateScaleText(m_graph.base_scale());
}

void CORVAGraphBaseDialog::EndEditScale(bool focus_graph, bool cancel)
{
    if (GetScaleComboBox() == nullptr)
        return;
    if (cancel)
        UpdateScaleText(m_graph.base_scale());
    else
    {
        int value = 0;
        // Unusable text is treated by where the focus is going. If the graph was to get it, the
        // method returns early and leaves text and focus as they are for correction; otherwise the
        // text is reset to the actual scale.
        if (ReadScaleText(value) && value > 0)
            SetScale(value);
        else if (focus_graph)
            return;
        else
            UpdateScaleText(m_graph.base_scale());
    }
    if (focus_graph)
        FocusGraph();
}

void CORVAGraphBaseDialog::ProcessComboBoxCommand(int code)
{
    CComboBox *combo = GetScaleComboBox();
    if (combo == nullptr)
        return;
    switch (code)
    {
    case 9:
        SelChangedScale(false);
        break;
    // Unlike code 9, this applies only a list entry. Typed text is not read but replaced by the
    // actual scale.
    case 10:
    {
        const int selected = combo->GetCurSel();
        const auto data = selected >= 0 ? static_cast<intptr_t>(combo->GetItemData(selected)) : intptr_t(-1);
        if (data != 0 && data != -1)
        {
            SetScale(static_cast<int>(data));
            FocusGraph();
        }
        else
            UpdateScaleText(m_graph.base_scale());
        break;
    }
    case 4:
        UpdateScaleText(m_graph.base_scale());
        break;
    // Typed text is applied only if it holds a positive number; otherwise text and focus stay put.
    case 1000:
    {
        int value = 0;
        if (ReadScaleText(value) && value > 0)
        {
            SetScale(value);
            FocusGraph();
        }
        break;
    }
    case 1001:
        UpdateScaleText(m_graph.base_scale());
        FocusGraph();
        break;
    default:
        break;
    }
}

bool CORVAGraphBaseDialog::OnCommand(WPARAM wparam, LPARAM lparam)
{
    // The low word is the command id and the high word the notification code. The message still
    // goes on to the base class afterwards.
    if (m_scale_combo != 0 && platform::LOWORD(wparam) == m_scale_combo)
        ProcessComboBoxCommand(platform::HIWORD(wparam));
    return CORVADialog::OnCommand(wparam, lparam);
}
} // namespace ORVA

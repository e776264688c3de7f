// The base of dialogs that edit a line of points in the editable graph: it answers the graph's
// owner interface, turns every point edit into exactly one step of its own undo manager, keeps a
// modified flag that undo and redo restore, refuses deletions that would leave too few points,
// asks before closing with changes, and offers the command handlers a derived dialog binds to its
// buttons and toolbar (accept, cancel, modes, delete, undo, redo, offset move, display ratio and
// a zoom combo box).
#pragma once

#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/cmd_target.h>
#include <orva/ui/dialog.h>
#include <orva/ui/editable_graph.h>
#include <orva/ui/undo_manager.h>

#include <functional>
#include <vector>

namespace ORVA
{
class CComboBox;
class CORVAToolBar;

class CORVAGraphBaseDialog : public CORVADialog, public IORVAEditableGraph
{
public:
    // Runs the numeric input dialog for a description (on a custom template when one is given)
    // and gives the fields' texts after OK: IDOK or IDCANCEL. The default runs
    // CORVANumericInputDialog modally over the parent.
    using numeric_input_runner = std::function<intptr_t(
        CORVANumericInputDialog::IInputInfo &info, CORVANumericInputDialog::ICustomTemplateInfo *custom,
        CWnd *parent, std::vector<CStringW> &values)>;

    CORVAGraphBaseDialog(unsigned template_id, CWnd *parent, bool layout, unsigned scale_combo_command);
    ~CORVAGraphBaseDialog() override;

    void SetModified(bool modified) noexcept { m_modified = modified; }
    bool IsModified() const noexcept { return m_modified; }
    // Commits the session to the undo manager with the modified flag; the flag stays.
    void CommitUndo(CORVAUndoSession &session);
    // One undo step that replaces the run [first, last) of the graph's points (or all of them).
    void ReplacePoints(editable_graph_points::iterator first, editable_graph_points::iterator last,
                       const editable_graph_points &new_points);
    void ReplacePoints(const editable_graph_points &new_points);

    CORVAEditableGraphCtrl &Graph() noexcept { return m_graph; }
    CORVAUndoManager &UndoManager() noexcept { return m_undo; }
    void SetMinimumPoints(int count) noexcept { m_minimum_points = count; }
    int GetMinimumPoints() const noexcept { return m_minimum_points; }
    void SetAcceptAlways(bool on) noexcept { m_accept_always = on; }
    // The toolbar that holds the zoom combo box button.
    void SetScaleToolBar(CORVAToolBar *toolbar) noexcept { m_scale_toolbar = toolbar; }
    void SetNumericInputRunner(numeric_input_runner runner) { m_numeric_input = std::move(runner); }

    virtual bool CanDeletePoints(const editable_graph_selection &selection) const;
    // The point object of an insertion; none here, so only a derived dialog inserts.
    virtual editable_graph_point_ptr CreatePoint(const point_2<double> &position);
    // IDNO without changes, else the answer to "querySaveChanges" (Yes, No, Cancel).
    virtual int OnQuerySaveChanges();

    bool OnCommand(WPARAM wparam, LPARAM lparam) override;
    bool PreTranslateMessage(MSG *message) override;
    // Enter alone does not close the dialog.
    void OnOK() override {}
    void OnCancel() override { OnCancelEdit(); }

    // ---- the graph's owner interface ----
    void OnGraph_ScaleChanged(double scale) override { UpdateScaleText(scale); }
    void OnGraph_SelectionChanged(bool, editable_graph_selection &) override {}
    void OnGraph_BeforeMovePoints(const editable_graph_selection &selection) override;
    void OnGraph_AfterMovePoints(const editable_graph_selection &) override {}
    editable_graph_point_ptr OnGraph_InsertPoint(const editable_graph_point_ptr &point,
                                                 const point_2<double> &position) override;
    bool OnGraph_DeletePoints(const editable_graph_selection &selection) override;
    void OnGraph_DrawPoints(ORVAEGraphDrawContext &ctx, const editable_graph_point_ptr &point,
                            const CPoint &pixel, bool edited) const override;
    void OnGraph_Draw(ORVAEGraphDrawContext &) const override {}
    void OnGraph_PointsChanged() override {}
    bool OnGraph_GetPointLineStyle(const editable_graph_point_ptr &, shape_line_style &) const override
    {
        return false;
    }
    void OnGraph_GetRightDataRange(CValueRange<double> &) override {}
    void OnGraph_DrawRightData(ORVAEGraphDrawContext &) const override {}
    void OnGraph_GetExtDataBounds(rect_2<double> &) const override {}
    bool OnGraph_GetXAxisText(CString &, double) const override { return false; }
    bool OnGraph_GetYAxisText(CString &, double) const override { return false; }
    void OnGraph_MouseMove(const CPoint &, const point_2<double> &) override {}

    // ---- command handlers for a derived dialog's message map ----
    void OnAcceptEdit();
    void OnUpdateAcceptEdit(CCmdUI *ui);
    void OnCancelEdit();
    void OnUpdateCancelEdit(CCmdUI *) {}
    void OnSelectionMode();
    void OnUpdateSelectionMode(CCmdUI *ui);
    void OnScrollMode();
    void OnUpdateScrollMode(CCmdUI *ui);
    void OnDeletePoints();
    void OnUpdateDeletePoints(CCmdUI *ui);
    void OnUndo();
    void OnUpdateUndo(CCmdUI *ui);
    void OnRedo();
    void OnUpdateRedo(CCmdUI *ui);
    void OnMoveOffset();
    void OnUpdateMoveOffset(CCmdUI *ui);
    void OnDisplayRatio();
    void OnUpdateDisplayRatio(CCmdUI *) {}
    void OnCmbScale() {}
    void OnSysCommand(unsigned id, LPARAM lparam);

    // ---- zoom ----
    void SetScale(int value);
    bool InitScaleComboBox();
    void UpdateScaleText(double scale) const;
    void ProcessComboBoxCommand(int code);
    void EndEditScale(bool focus_graph, bool cancel);
    void SelChangedScale(bool flag);
    // The zoom combo box: the combo of the toolbar button of the scale combo command; null
    // without a command, a toolbar or such a button.
    virtual CComboBox *GetScaleComboBox() const;

protected:
    void FocusGraph();
    // The text of the combo box read as a whole number ("%d"); false when none was read.
    bool ReadScaleText(int &value) const;

    DECLARE_MESSAGE_MAP()

    CORVAEditableGraphCtrl m_graph;
    CORVAUndoManager m_undo;
    bool m_modified = false;
    int m_minimum_points = 2;
    unsigned m_scale_combo;
    bool m_accept_always = false;
    CORVAToolBar *m_scale_toolbar = nullptr;
    numeric_input_runner m_numeric_input;
};
} // namespace ORVA

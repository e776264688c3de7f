// The XY input dialog: a two-column grid of (x, y) pairs kept sorted by x and free of duplicate x
// values, with a live chart of the pairs beside it, CSV import and export in the ANSI code page,
// and a description object that says how texts become values and where the result goes.
#pragma once

#include <orva/ui/dialog.h>
#include <orva/ui/graph_ctrl.h>
#include <orva/ui/grid_ctrl.h>

#include <cstdint>
#include <vector>

namespace ORVA
{
class csv_file_reader;
class resource_mgr;

// What the dialog edits. ParseX and ParseY answer 0 for a valid text, 1 for a bad format and any
// other value for one out of range.
class CORVAGenericXYInputInfo
{
public:
    enum GraphStyle : int32_t
    {
        graph_line = 0,
        graph_bar = 1,
    };

    CORVAGenericXYInputInfo() = default;
    CORVAGenericXYInputInfo(const CORVAGenericXYInputInfo &) = default;
    CORVAGenericXYInputInfo(CORVAGenericXYInputInfo &&) = default;
    CORVAGenericXYInputInfo &operator=(const CORVAGenericXYInputInfo &) = default;
    CORVAGenericXYInputInfo &operator=(CORVAGenericXYInputInfo &&) = default;
    virtual ~CORVAGenericXYInputInfo() = default;

    virtual CString Caption() = 0;
    virtual CString XAxisTitle() = 0;
    virtual CString YAxisTitle() = 0;
    virtual CString XColumnTitle() = 0;
    virtual CString YColumnTitle() = 0;
    virtual int ParseX(const wchar_t *text, double &value) = 0;
    virtual int ParseY(const wchar_t *text, double &value) = 0;
    virtual int ValueCount() = 0;
    virtual const wchar_t *XValueText(int index, CString &buffer) = 0;
    virtual const wchar_t *YValueText(int index, CString &buffer) = 0;
    virtual void SetValues(const point_2<double> *points, int count) = 0;
    // The stored pair as numbers; the dialog itself works on the texts.
    virtual point_2<double> Value(int index) = 0;
    virtual double ScrollWidth() = 0;
    virtual double ScrollPitch() = 0;
    virtual int XPrecision() { return 0; }
    virtual int YPrecision() { return 0; }
    virtual int XPrecisionExt(const point_2<double> *, int) { return XPrecision(); }
    virtual int RequiredCount() { return 0; }
    virtual GraphStyle GetGraphStyle() { return graph_line; }
    virtual CString GuidanceText() { return CString(); }
    // A fixed y range: start, end and pitch; none lets the values decide.
    virtual const graph_range *GetFixedRange() { return nullptr; }
    virtual bool CheckValues(const point_2<double> *, int) { return true; }
    // The first column holds y and the second x.
    virtual bool IsTransposed() { return false; }
    // The smallest x span of the whole view; a negative value means 7.
    virtual double MarginX() { return -1; }
};

class CORVAGenericXYInputDialog : public CORVADialog
{
public:
    static constexpr unsigned kTemplate = 2023;
    // The delayed work that redraws the chart from the grid.
    static constexpr int kDelayUpdateGraph = 0x1;

    struct ControlIds
    {
        unsigned graph = 3119;
        unsigned grid = 3118;
        unsigned whole_view = 3120;
        unsigned import_button = 3045;
        unsigned export_button = 3043;
        unsigned guidance = 3126;
    };

    // A file's line and the resource id of the message; both -1 on success.
    struct ImportResult
    {
        int32_t line = -1;
        int32_t message = -1;
        bool ok() const noexcept { return line == -1 && message == -1; }
    };

    CORVAGenericXYInputDialog(CORVAGenericXYInputInfo &info, CWnd *parent = nullptr);

    intptr_t DoModal() override;
    void DoDataExchange(CDataExchange *dx) override;
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wparam, LPARAM lparam) override;
    bool OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result) override;
    void PerformDelayExecution(int flags) override;
    const LayoutInfo &GetLayoutInfo() const override;
    // Called after every chart update with the number of plotted points.
    virtual void UpdateButtons(int points) { (void)points; }

    CORVAGridCtrl &GridCtrl() noexcept { return m_grid; }
    CORVAGraphCtrl &GraphCtrl() noexcept { return m_graph; }
    gobject_axis &XAxis() noexcept { return m_x_axis; }
    gobject_axis &YAxis() noexcept { return m_y_axis; }
    gobject_graph &Series() noexcept { return m_series; }

    // Reads pairs from the reader: a first line that does not parse is a header; the pairs come
    // back sorted by x, then y, and are kept only when the whole file passed.
    ImportResult ImportFile(csv_file_reader &reader, std::vector<point_2<double>> &points);
    // Writes the stored pairs beside the target and moves the file over it; false, with the
    // target as it was, when any step fails (message says why).
    bool ExportFile(const pathname &target, CStringW *message);

    void OnImport();
    void OnExport();
    void OnWholeView();

protected:
    void SetTemplate(HINSTANCE module, unsigned template_id, const ControlIds &ids, const resource_mgr &res);

private:
    void UpdateValues();
    void update_graph();
    void setup_x_axis_mode();
    // The grid's end of an edit or a deletion request; nonzero rejects an edit and allows a
    // deletion, as the grid reads it.
    LRESULT OnEndEdit(LV_GRID_DISPINFO &info);
    // The pairs of the grid into the info; false, with the offending cell selected, when a row has
    // only one value or the info refuses them.
    bool TakeValues(CDataExchange *dx);

    CORVAGenericXYInputInfo &m_info;
    gobject_axis m_x_axis;
    gobject_axis m_y_axis;
    gobject_graph m_series;
    CORVAGraphCtrl m_graph;
    CORVAGridCtrl m_grid;
    bool m_whole_view = true;
    HINSTANCE m_module = nullptr;
    unsigned m_template = static_cast<unsigned>(-1);
    const resource_mgr *m_res = nullptr;
    ControlIds m_ids;
};
} // namespace ORVA

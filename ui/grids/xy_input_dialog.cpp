// The XY input dialog: the grid of pairs with its sorting and duplicate rules, the chart drawn from
// the grid, and CSV import and export in the ANSI code page.
#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>
#include <orva/ui/xy_input_dialog.h>

#include <orva/frame.h>
#include <orva/pathname.h>
#include <orva/resource_mgr.h>
#include <orva/text_file.h>
#include <orva/text_scan.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <string>

namespace ORVA
{
namespace
{
// The list runs until the kLayoutEnd entry, so a new control's pair has to go before it.
const CORVALayoutMgr::LayoutData kXYInputLayout[] = {{3118, 13}, {3119, 15}, {platform::IDOK, 10},
                                                     {platform::IDCANCEL, 10}, {3120, 9}, {3045, 9},
                                                     {3043, 9}, {CORVALayoutMgr::kLayoutEnd, 0}};
const CORVALayoutMgr::LayoutInfo kXYInputLayoutInfo = {kXYInputLayout, &CORVADialog::m_layoutInfo};

// Message ids of the view library's resource table.
constexpr int32_t kNoValuesSpecified = 232;
// Reported when an imported line does not split into exactly two fields; a field that is there but
// cannot be parsed gets kInvalidValueFormat instead.
constexpr int32_t kInvalidFormat = 245;
constexpr int32_t kCannotInputDuplicatedValue = 337;
constexpr int32_t kFilterCSV = 338;
constexpr int32_t kQueryDiscardCurrentValues = 339;
constexpr int32_t kTooFewValues = 372;
constexpr int32_t kInvalidValueFormat = 373;
constexpr int32_t kValueOutOfRange = 374;
constexpr int32_t kCreateTempFileFailed = 144;

constexpr uint32_t kImportFlags = 0x80180C;
constexpr uint32_t kExportFlags = 0x80080E;

CStringW xy_text(uint32_t id) { return view_resource_mgr().getString(id); }

// Trim changes the string in place, so the work is done on a copy and the caller's text keeps its
// blanks.
CStringW trimmed(const CStringW &text)
{
    CStringW copy = text;
    copy.Trim();
    return copy;
}

// Redraw of the chart off for a stretch of changes; the value found comes back at the end, so
// only the outermost stretch that found it on paints.
class xy_redraw_pause
{
public:
    explicit xy_redraw_pause(CORVAGraphCtrl &chart) : m_chart(chart), m_was(chart.GetRedraw())
    {
        if (m_was)
            m_chart.SetRedraw(false);
    }
    ~xy_redraw_pause()
    {
        if (m_was)
            m_chart.SetRedraw(true);
    }
    // Copying is ruled out because the copy's destructor would switch redraw back on while the
    // first object's stretch is still running.
    xy_redraw_pause(const xy_redraw_pause &) = delete;
    xy_redraw_pause &operator=(const xy_redraw_pause &) = delete;

private:
    CORVAGraphCtrl &m_chart;
    bool m_was;
};

// The rounding of a value range for an axis: lo and hi widened by the margin, kept from crossing
// zero when the data does not.
bool xy_normalized(graph_range &out, double minimum, double maximum, double margin)
{
    // Values from 2 to 30 with a margin of 2.8 give lo = -0.8, which is pulled back to 0, and hi =
    // 32.8. Data that does reach below zero keeps the full margin.
    double lo = minimum - margin;
    if (minimum >= 0 && lo < 0)
        lo = 0;
    // The mirrored case: values from -30 to -2 with the same margin would end at 0.8 and are cut
    // at 0.
    double hi = maximum + margin;
    if (maximum <= 0 && hi > 0)
        hi = 0;
    // When this returns false the callers leave the range and origin of their axis as they were.
    return normalize_scale(out, lo, hi, 7, false);
}
} // namespace

CORVAGenericXYInputDialog::CORVAGenericXYInputDialog(CORVAGenericXYInputInfo &info, CWnd *parent)
    : CORVADialog(kTemplate, parent, true), m_info(info)
{
}

// Has to be called before DoModal, which picks the template from these fields. The resource
// manager is kept as a pointer, so it must stay alive until DoModal has returned.
void CORVAGenericXYInputDialog::SetTemplate(HINSTANCE module, unsigned template_id, const ControlIds &ids,
                                            const resource_mgr &res)
{
    m_module = module;
    m_template = template_id;
    m_ids = ids;
    m_res = &res;
    m_lpszTemplateName = MakeIntTemplateName(template_id);
}

// The caller's template is used when both its id and its resource manager have been set; otherwise
// the view library's own resources serve. The scoped module object lives until the modal call has
// returned, so lookups made while the dialog is open still see that module.
intptr_t CORVAGenericXYInputDialog::DoModal()
{
    if (m_template != static_cast<unsigned>(-1) && m_res != nullptr)
    {
        scoped_resource_module module(m_module);
        return CORVADialog::DoModal(m_res);
    }
    scoped_resource_module module(view_module_handle());
    return CORVADialog::DoModal(&view_resource_mgr());
}

const CORVADialog::LayoutInfo &CORVAGenericXYInputDialog::GetLayoutInfo() const { return kXYInputLayoutInfo; }

// The chart and grid are bound first because TakeValues reads them. TakeValues tells the user
// about a half-filled row itself, so a false result just fails the exchange here.
void CORVAGenericXYInputDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(m_ids.graph), m_graph);
    DDX_Control(dx, static_cast<int>(m_ids.grid), m_grid);
    if (dx->m_bSaveAndValidate && !TakeValues(dx))
        dx->Fail();
}

bool CORVAGenericXYInputDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    SetWindowText(m_info.Caption());
    // An id of 0 stands for a template without a guidance control, and a control that is not found
    // is passed over as well.
    if (m_ids.guidance != 0)
        if (CWnd *guidance = GetDlgItem(m_ids.guidance))
            guidance->SetWindowText(m_info.GuidanceText());
    if (CWnd *whole = GetDlgItem(m_ids.whole_view))
        whole->SendMessage(platform::BM_SETCHECK, m_whole_view ? 1 : 0);

    m_grid.set_has_label(false);
    m_grid.set_read_only(false);
    m_grid.set_auto_extend(true);
    m_grid.set_label_format(1);
    // 100 units at 96 dpi scaled to the screen, with 48 added as half the divisor for rounding:
    // 144 dpi gives (14400 + 48) / 96 = 150.
    const int width = (m_grid.screen_dpi() * 100 + 48) / 96;
    m_grid.InsertColumn(0, m_info.XColumnTitle(), platform::LVCFMT_LEFT, width);
    m_grid.InsertColumn(1, m_info.YColumnTitle(), platform::LVCFMT_RIGHT, width);
    m_grid.set_auto_sizing(true);

    {
        // Held over the whole block, so the pauses inside UpdateValues, update_graph and
        // setup_x_axis_mode find redraw already off and the chart paints once at the closing
        // brace.
        xy_redraw_pause pause(m_graph);
        m_x_axis = m_graph.create_x_axis();
        m_y_axis = m_graph.create_y_axis();
        m_series = m_graph.create_graph(m_x_axis, m_y_axis);
        m_x_axis.set_title(m_info.XAxisTitle());
        m_y_axis.set_title(m_info.YAxisTitle());
        m_x_axis.set_guide_precision(m_info.XPrecision());
        m_y_axis.set_guide_precision(m_info.YPrecision());
        if (m_info.GetGraphStyle() == CORVAGenericXYInputInfo::graph_bar)
        {
            m_x_axis.set_axis_usefulness(axis_intervals);
            m_series.set_graph_style(gobject_graph::style_bar);
            // The fixed grey is the fallback for when there is no current window table to ask for
            // the system colour.
            COLORREF face = platform::ui::RGB(240, 240, 240);
            if (platform::ui::window_table *table = platform::ui::window_table::current())
                face = table->sys_color(platform::COLOR_BTNFACE);
            m_y_axis.set_zero_line(true, face, false);
        }
        // Must follow the creation of the axes and the series, since filling the grid also redraws
        // the chart through them.
        UpdateValues();
    }
    return true;
}

// Rebuilds the grid from the info and then the chart from the grid. Whatever was in the grid
// before is dropped, so edits that should survive must have gone through SetValues first.
void CORVAGenericXYInputDialog::UpdateValues()
{
    xy_redraw_pause pause(m_graph);
    m_grid.DeleteAllItems();
    const int count = m_info.ValueCount();
    for (int i = 0; i < count; ++i)
    {
        CString buffer;
        const int row = m_grid.InsertItem(i, m_info.XValueText(i, buffer));
        m_grid.SetItemText(row, 1, m_info.YValueText(i, buffer));
    }
    update_graph();
    // update_graph sets the axis mode itself when it finds points; this call covers an empty grid,
    // where it does not.
    setup_x_axis_mode();
    // Adds the empty last row in which the user types a new pair. OnEndEdit counts on that row
    // being there.
    m_grid.extend_row();
    // Selecting a row also scrolls it into view.
    m_grid.select_rowcol(0, 0);
}

// Rebuilds the series from the grid text. A row counts when both cells parse as numbers, so blank
// and half-filled rows are left out of the chart. TakeValues later reads the pairs back from this
// series, so what is skipped here is not stored either.
void CORVAGenericXYInputDialog::update_graph()
{
    xy_redraw_pause pause(m_graph);
    m_series.clear();
    const bool transposed = m_info.IsTransposed();
    const int rows = m_grid.GetItemCount();
    for (int r = 0; r < rows; ++r)
    {
        const CStringW first = trimmed(m_grid.GetItemText(r, 0));
        const CStringW second = trimmed(m_grid.GetItemText(r, 1));
        double a = 0, b = 0;
        if (first.IsEmpty() && second.IsEmpty())
            continue;
        if (!parse_number(first.GetString(), a) || !parse_number(second.GetString(), b))
            continue;
        // The grid keeps its column order and the swap happens on the way into the chart: a row of
        // 3 and 8 becomes the point (8, 3) when transposed. TakeValues undoes it.
        m_series.push_back(transposed ? point_2<double>{b, a} : point_2<double>{a, b});
    }
    const int n = static_cast<int>(m_series.count());
    m_x_axis.set_guide_precision(m_info.XPrecisionExt(m_series.points(), n));

    // A fixed range takes precedence over the data. The axis takes a length and an origin rather
    // than two ends, so -50 to 50 is passed as a range of 100 and an origin of -50.
    if (const graph_range *fixed = m_info.GetFixedRange())
    {
        m_y_axis.set_range(fixed->maximum - fixed->minimum, fixed->step);
        m_y_axis.set_origin(fixed->minimum);
    }
    else if (n > 0)
    {
        double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
        m_series.get_data_range(min_x, max_x, min_y, max_y);
        double margin = (max_y - min_y) / 10;
        // Flat data has no spread to take a tenth of, so the size of the value itself becomes the
        // margin: a lone 5 gives the range 0 to 10 before rounding.
        if (margin < 0.00001)
            margin = std::fabs(min_y);
        graph_range r;
        if (xy_normalized(r, min_y, max_y, margin))
        {
            m_y_axis.set_range(r.maximum - r.minimum, r.step);
            m_y_axis.set_origin(r.minimum);
        }
    }
    else
    {
        // With no points the axis shows 0 to 10 in steps of 2.
        m_y_axis.set_range(10, 2);
        m_y_axis.set_origin(0);
    }

    if (n > 0)
    {
        // The mode comes first because in scrolling mode it can set the pitch that the scroll
        // range reads. Two pitches of room follow the last point: a last x of 20 with a pitch of 5
        // scrolls to 30.
        setup_x_axis_mode();
        m_x_axis.set_scroll_range(m_series[0].x, m_series[n - 1].x + 2 * m_x_axis.get_pitch());
    }
    else
        m_x_axis.set_scroll_range(0, 0);
    UpdateButtons(n);
}

// Switches the x axis between fitting all points into the view and scrolling at a fixed scale,
// then works out the bar width for a bar chart. It reads the series, so the series must be up to
// date before the call.
void CORVAGenericXYInputDialog::setup_x_axis_mode()
{
    xy_redraw_pause pause(m_graph);
    const bool bars = m_info.GetGraphStyle() == CORVAGenericXYInputInfo::graph_bar;
    const int n = static_cast<int>(m_series.count());
    if (m_whole_view)
    {
        m_graph.clear_hscroll_axis();
        m_x_axis.set_range_mode(axis_range_fit);
        double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
        m_series.get_data_range(min_x, max_x, min_y, max_y);
        // Taken from the real data before max_x is stretched below, so the minimum span does not
        // enlarge the margin.
        const double margin = bars ? 0.0 : (max_x - min_x) / 10;
        // The least width the axis shows, 7 if the info gives a negative one. For x from 2 to 4 in
        // a line chart the margin is 0.2 and max_x moves to 9, so 1.8 to 9.2 goes to the rounding.
        double span = m_info.MarginX();
        if (span < 0)
            span = 7;
        if (span > max_x - min_x)
            max_x = min_x + span;
        graph_range r;
        if (xy_normalized(r, min_x, max_x, margin))
        {
            // A bar chart gets one step more on the right: 0 to 10 in steps of 2 becomes a range
            // of 12.
            m_x_axis.set_range(bars ? r.maximum - r.minimum + r.step : r.maximum - r.minimum, r.step);
            m_x_axis.set_origin(r.minimum);
        }
    }
    else
    {
        CRect client;
        if (m_graph.m_hWnd != nullptr)
            m_graph.GetClientRect(&client);
        m_x_axis.set_scale(client.Width() - 100, m_info.ScrollWidth());
        // A pitch of zero or less leaves the pitch of the axis untouched.
        if (m_info.ScrollPitch() > 0)
            m_x_axis.set_pitch(m_info.ScrollPitch());
        m_x_axis.set_range_mode(axis_range_scale);
        m_graph.set_hscroll_axis(m_x_axis);
        if (n > 0)
            m_x_axis.set_scroll_range(m_series[0].x, m_series[n - 1].x + 2 * m_info.ScrollPitch());
        else
            m_x_axis.set_scroll_range(0, 0);
        m_series.set_bar_width(0);
    }
    if (bars)
    {
        // Finds the narrowest gap between neighbouring points; i == 1 seeds it, since the starting
        // 0 would beat every gap.
        double smallest = 0;
        for (int i = 1; i < n; ++i)
        {
            const double d = std::fabs(m_series[i].x - m_series[i - 1].x);
            if (i == 1 || d < smallest)
                smallest = d;
        }
        // Bars take four fifths of the narrowest gap so that neighbours do not touch: x values 0,
        // 2 and 5 with a pitch of 3 give 1.6. A zero gap, fewer than two points, or a gap not
        // below the pitch passes 0 instead.
        m_series.set_bar_width(smallest > 0 && smallest < m_x_axis.get_pitch() ? smallest * 4 / 5 : 0.0);
    }
}

void CORVAGenericXYInputDialog::OnWholeView()
{
    CWnd *whole = GetDlgItem(m_ids.whole_view);
    // A template without this control ends up in scrolling mode.
    m_whole_view = whole != nullptr && whole->SendMessage(platform::BM_GETCHECK) == 1;
    xy_redraw_pause pause(m_graph);
    setup_x_axis_mode();
}

bool CORVAGenericXYInputDialog::OnCommand(WPARAM wparam, LPARAM lparam)
{
    const unsigned id = platform::LOWORD(wparam);
    if (id == m_ids.whole_view)
    {
        OnWholeView();
        return true;
    }
    if (id == m_ids.import_button)
    {
        OnImport();
        return true;
    }
    if (id == m_ids.export_button)
    {
        OnExport();
        return true;
    }
    return CORVADialog::OnCommand(wparam, lparam);
}

bool CORVAGenericXYInputDialog::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    auto *header = reinterpret_cast<NMHDR *>(lparam);
    if (header != nullptr && header->hwndFrom == m_grid.m_hWnd && header->code == platform::LVN_ENDLABELEDITW)
    {
        // The cast relies on the notification header being the first part of LV_GRID_DISPINFO. The
        // answer travels back through result, while the return value says that the message was
        // handled.
        const LRESULT answer = OnEndEdit(*reinterpret_cast<LV_GRID_DISPINFO *>(header));
        if (result != nullptr)
            *result = answer;
        return true;
    }
    return CORVADialog::OnNotify(wparam, lparam, result);
}

// Runs the chart update that OnEndEdit asked for. It is delayed because the new text is still in
// the notification, not yet in the grid, while OnEndEdit runs.
void CORVAGenericXYInputDialog::PerformDelayExecution(int flags)
{
    if ((flags & kDelayUpdateGraph) != 0)
        update_graph();
}

// The meaning of the answer depends on the case: for edited text 1 turns the input down and 0
// accepts it, while for a deletion 1 lets it go ahead and 0 refuses it.
LRESULT CORVAGenericXYInputDialog::OnEndEdit(LV_GRID_DISPINFO &info)
{
    if ((info.item.mask & platform::LVIF_TEXT) == 0)
    {
        // A deletion keeps at least the required number of pairs beside the empty last row.
        if (m_grid.GetItemCount() - 2 >= m_info.RequiredCount())
        {
            RequestDelayExecution(kDelayUpdateGraph);
            return 1;
        }
        return 0;
    }
    if (info.item.pszText == nullptr)
        return 0;
    const CStringW text = info.item.pszText;
    double value = 0;
    if (info.item.iSubItem == 0)
    {
        if (m_info.ParseX(text.GetString(), value) != 0)
            return 1;
        // The edited row is left out of the search, so typing its old value again is not taken for
        // a duplicate.
        const int edited = info.item.iItem;
        const int rows = m_grid.GetItemCount();
        // The row with the largest x smaller than the new value, or -1 if there is none. The whole
        // grid is searched because the same pass has to look for duplicates.
        int below = -1;
        double below_value = 0;
        for (int r = 0; r < rows; ++r)
        {
            if (r == edited)
                continue;
            double other = 0;
            if (!parse_number(trimmed(m_grid.GetItemText(r, 0)).GetString(), other))
                continue;
            if (other == value)
            {
                ORVAMessageBox(xy_text(kCannotInputDuplicatedValue), platform::MB_OK | platform::MB_ICONEXCLAMATION);
                return 1;
            }
            if (other < value && (below < 0 || other > below_value))
            {
                below = r;
                below_value = other;
            }
        }
        // Typing in the empty last row uses it up, so a fresh one is added before the move; the
        // empty row then stays at the end.
        if (edited == rows - 1)
            m_grid.extend_row();
        // The row goes right after the next smaller x. With 1, 3 and 5 in rows 0 to 2, typing 4 in
        // row 3 finds below = 1 and asks for position 2; with no smaller x it asks for 0. The new
        // index is written back so that the accepted text lands in the moved row.
        info.item.iItem = m_grid.move_rows(edited, below + 1, platform::LVIF_TEXT);
        RequestDelayExecution(kDelayUpdateGraph);
        return 0;
    }
    // The second column has no order and may repeat values, so parsing is the whole check.
    if (m_info.ParseY(text.GetString(), value) != 0)
        return 1;
    RequestDelayExecution(kDelayUpdateGraph);
    return 0;
}

// Checks the grid and hands its pairs to the info; on false the info has not been given new
// values. dx is null when the call comes from OnExport rather than from a data exchange.
bool CORVAGenericXYInputDialog::TakeValues(CDataExchange *dx)
{
    const int rows = m_grid.GetItemCount();
    for (int r = 0; r < rows; ++r)
    {
        const bool x_empty = trimmed(m_grid.GetItemText(r, 0)).IsEmpty();
        const bool y_empty = trimmed(m_grid.GetItemText(r, 1)).IsEmpty();
        // Both cells filled or both empty is fine, which lets the empty last row pass. Otherwise
        // the empty cell is selected so the user sees what is needed.
        if (x_empty == y_empty)
            continue;
        m_grid.select_rowcol(r, x_empty ? 0 : 1);
        if (dx != nullptr)
            dx->PrepareCtrl(static_cast<int>(m_ids.grid));
        ORVAMessageBox(xy_text(kNoValuesSpecified), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    // The chart holds the pairs the grid shows; a pending update is run now so none is missed.
    update_graph();
    std::vector<point_2<double>> points(m_series.points(), m_series.points() + m_series.count());
    // The info expects the pairs in grid order, so the swap made for the chart is reversed on a
    // copy and the series stays as drawn.
    if (m_info.IsTransposed())
        for (point_2<double> &p : points)
            std::swap(p.x, p.y);
    const int n = static_cast<int>(points.size());
    if (!m_info.CheckValues(points.data(), n))
        return false;
    m_info.SetValues(points.data(), n);
    return true;
}

// Reads into a local list and moves it to points at the very end, so on failure points is left
// unchanged. A default result means success; otherwise it carries a line number and a message id.
CORVAGenericXYInputDialog::ImportResult CORVAGenericXYInputDialog::ImportFile(csv_file_reader &reader,
                                                                              std::vector<point_2<double>> &points)
{
    std::vector<point_2<double>> read;
    std::vector<CStringW> fields;
    bool header = false;
    while (reader.get_fields(fields))
    {
        if (fields.size() != 2)
            return {reader.linenum(), kInvalidFormat};
        double x = 0, y = 0;
        const int x_result = m_info.ParseX(fields[0].GetString(), x);
        // The second field is not parsed once the first has failed, so the first failure in the
        // line is the one reported.
        const int y_result = x_result == 0 ? m_info.ParseY(fields[1].GetString(), y) : 0;
        if (x_result == 0 && y_result == 0)
        {
            read.push_back({x, y});
            continue;
        }
        // A first line that does not parse is taken as column titles and skipped. It still needs
        // two fields, as the count is checked before this.
        if (reader.linenum() == 1)
        {
            header = true;
            continue;
        }
        // A parse result of 1 means the text is malformed; other nonzero results are reported as
        // out of range.
        const int failed = x_result != 0 ? x_result : y_result;
        return {reader.linenum(), failed == 1 ? kInvalidValueFormat : kValueOutOfRange};
    }
    // The empty test stands on its own because a required count of 0 would otherwise let a file
    // without pairs through.
    if (read.empty() || static_cast<int64_t>(read.size()) < m_info.RequiredCount())
        return {reader.linenum(), kTooFewValues};
    // A total order, so that a NaN an info lets through cannot break the sort.
    std::sort(read.begin(), read.end(), [](const point_2<double> &a, const point_2<double> &b) {
        const auto by_x = std::strong_order(a.x, b.x);
        return by_x < 0 || (by_x == 0 && std::strong_order(a.y, b.y) < 0);
    });
    for (size_t i = 1; i < read.size(); ++i)
        if (read[i].x == read[i - 1].x || std::strong_order(read[i].x, read[i - 1].x) == 0)
            return {static_cast<int32_t>(i + 1 + (header ? 1 : 0)), kCannotInputDuplicatedValue};
    points = std::move(read);
    return {};
}

void CORVAGenericXYInputDialog::OnImport()
{
    if (m_info.ValueCount() != 0 &&
        ORVAMessageBox(xy_text(kQueryDiscardCurrentValues), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
            platform::IDYES)
        return;
    const CStringW filter = xy_text(kFilterCSV);
    CORVAFileDialog chooser(1, L"csv", nullptr, filter.GetString(), kImportFlags, this);
    chooser.m_codePage = -1;
    if (chooser.DoModal() != platform::IDOK)
        return;
    const pathname path = chooser.GetPathName();
    csv_file_reader reader;
    if (!reader.open(text_encoding::ansi, path, true, -1))
        return;
    std::vector<point_2<double>> points;
    const ImportResult result = ImportFile(reader, points);
    // Closed before any message box, so the file is not held open while the user reads it.
    reader.close();
    if (!result.ok())
    {
        const CStringW reason = xy_text(static_cast<uint32_t>(result.message));
        CStringW text;
        text.Format(L"%s: %d: %s", path.c_str(), result.line, reason.GetString());
        ORVAMessageBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    // The info takes the pairs first because UpdateValues fills the grid from the info.
    m_info.SetValues(points.data(), static_cast<int>(points.size()));
    UpdateValues();
}

// Writes the pairs held by the info, not the grid, so the caller must have stored the grid's edits
// beforehand. message may be null.
bool CORVAGenericXYInputDialog::ExportFile(const pathname &target, CStringW *message)
{
    // The writer truncates what it opens, so the old file stays until the new one is whole.
    pathname temporary;
    if (!temporary.temporary_file_name(target.c_str(), L"csv"))
    {
        if (message != nullptr)
            *message = xy_text(kCreateTempFileFailed);
        return false;
    }
    csv_file_writer writer;
    if (!writer.open(text_encoding::ansi, temporary, true, 0x80))
    {
        temporary.delete_file();
        return false;
    }
    bool ok = true;
    const int count = m_info.ValueCount();
    // Stops at the first write that fails, and ok carries that failure on to the cleanup below.
    for (int i = 0; ok && i < count; ++i)
    {
        CString buffer;
        ok = writer.put(csv_file_writer::separator_after, m_info.XValueText(i, buffer)) &&
             writer.put(csv_file_writer::newline_after, m_info.YValueText(i, buffer));
    }
    // close stands first so that it runs even after a failed write; with the operands swapped, a
    // failure would skip it and leave the file open for the delete below.
    ok = writer.close() && ok;
    if (!ok && message != nullptr)
        *message = writer.get_error_message();
    if (ok && !temporary.rename_file(target, true))
    {
        ok = false;
        if (message != nullptr)
            message->Format(L"%s", target.c_str());
    }
    // Covers both a failed write and a failed rename, so no temporary file is left on either path.
    if (!ok)
        temporary.delete_file();
    return ok;
}

void CORVAGenericXYInputDialog::OnExport()
{
    // Stores the grid's current pairs in the info, from which ExportFile writes; a half-filled row
    // or values the info refuses end the export before a file is chosen.
    if (!TakeValues(nullptr))
        return;
    const CStringW filter = xy_text(kFilterCSV);
    CORVAFileDialog chooser(0, L"csv", nullptr, filter.GetString(), kExportFlags, this);
    chooser.m_codePage = -1;
    if (chooser.DoModal() != platform::IDOK)
        return;
    CStringW message;
    if (!ExportFile(chooser.GetPathName(), &message) && !message.IsEmpty())
        ORVAMessageBox(message, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}
} // namespace ORVA

// Printing: the print job with its first error, the page layout in millimetres and points with
// fonts fitted to a width, the date-and-time block, the print and "printing" dialogs, the printer
// settings of the application, and the printed map page.
//
// A job draws on a printer context of the drawing layer (platform/ui/printer.h): a PDF or
// PostScript document made by Cairo in device pixels. A job for a file writes through a temporary
// file beside the target that replaces it only when the document ended, so a failed or cancelled
// job leaves no partial file.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/geometry/values.h>
#include <orva/scene/render_bitmap.h>
#include <orva/string_type.h>
#include <orva/systime.h>
#include <orva/ui/dialog.h>
#include <orva/ui/dib_section.h>

#include <platform/ui/dc.h>
#include <platform/ui/printer.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ORVA
{
class view3d;
class render_bitmap_context;
using platform::ui::CDC;
using platform::ui::CFont;
using platform::ui::CSize;

// ---- Printer settings ----------------------------------------------------------------------

using platform::ui::DMORIENT_LANDSCAPE;
using platform::ui::DMORIENT_PORTRAIT;
using platform::ui::DMPAPER_A3;
using platform::ui::DMPAPER_A4;
using platform::ui::DMPAPER_A5;
using platform::ui::DMPAPER_LETTER;
using platform::ui::DMPAPER_USER;
using platform::ui::get_print_dialog_service;
using platform::ui::PD_HIDEPRINTTOFILE;
using platform::ui::PD_NOPAGENUMS;
using platform::ui::PD_NOSELECTION;
using platform::ui::PD_PRINTTOFILE;
using platform::ui::PD_USEDEVMODECOPIESANDCOLLATE;
using platform::ui::print_dialog_service;
using platform::ui::print_settings;
using platform::ui::set_print_dialog_service;

// The paper's size in millimetres (portrait); false for a paper size not known here.
bool paper_size_mm(short paper_size, double &width, double &height) noexcept;
// The page geometry of the settings in device pixels; false for an unknown paper.
bool page_setup_of(const print_settings &settings, platform::ui::print_page_setup &out) noexcept;

// The application's printer settings, which every print dialog and job starts from.
print_settings &application_print_settings() noexcept;

// A printer context for the settings: a file job writes through a temporary file beside the
// output file, a printer job hands the finished PostScript to the service. Null when the page
// cannot be made.
platform::ui::HDC create_print_context(const print_settings &settings);

// ---- Print job -----------------------------------------------------------------------------

class CORVAPrintDC
{
public:
    CORVAPrintDC(platform::ui::HDC dc, bool owns_dc);
    ~CORVAPrintDC();
    CORVAPrintDC(const CORVAPrintDC &) = delete;
    CORVAPrintDC &operator=(const CORVAPrintDC &) = delete;

    operator CDC &() noexcept { return m_dc; }
    CDC *operator->() noexcept { return &m_dc; }
    CDC &dc() noexcept { return m_dc; }

    bool StartDocW(const wchar_t *name);
    bool StartPage();
    bool EndPage();
    bool EndDoc(bool abort);

    void SetErrorMessage(const CStringW &text);
    bool ShowErrorMessage();
    static CStringW GetUntitledString();
    const CStringW &GetErrorMessage() const noexcept { return m_error_message; }
    void EnableShowMessage(bool show) noexcept { m_show_message = show; }
    bool HasErrors() const noexcept { return !m_error_message.IsEmpty(); }
    uint32_t job_flags() const noexcept { return m_job_flags; }

private:
    bool SetError(const char *api, unsigned text_id);

    CDC m_dc;
    uint32_t m_job_flags = 0;
    CStringW m_error_message;
    bool m_show_message = true;
    bool m_owns_dc;
};

// ---- Page layout ---------------------------------------------------------------------------

class CORVAPrintLayout
{
public:
    // Margins in whole millimetres: left, top, right, bottom.
    CORVAPrintLayout(CDC &dc, const rect2i &margins);
    CORVAPrintLayout(CDC &dc, const CSize &size, int dpi, const rect2i &margins);
    CORVAPrintLayout(const CORVAPrintLayout &) = default;
    CORVAPrintLayout &operator=(const CORVAPrintLayout &) = default;
    CORVAPrintLayout &operator=(CORVAPrintLayout &&) noexcept = default;

    int xmm2px(double mm) const noexcept { return static_cast<int>(mm * dpi_x / 25.4 + 0.5); }
    int ymm2px(double mm) const noexcept { return static_cast<int>(mm * dpi_y / 25.4 + 0.5); }
    int pt2px(double pt) const noexcept { return static_cast<int>(pt * dpi_y / 72.0 + 0.5); }

    bool CreatePixelFont(CFont &font, int pixel_height, bool sans_serif, bool bold, int width) const;
    bool CreatePointFont(CFont &font, double points, bool sans_serif, bool bold) const;
    bool CreatePointFitFont(CDC &dc, CFont &font, double points, const wchar_t *text, int length,
                            int max_width, bool sans_serif, bool bold) const;
    bool CreatePointFitFont(CDC &dc, CFont &font, double points, const CStringW &text, int max_width,
                            bool sans_serif, bool bold) const
    {
        return CreatePointFitFont(dc, font, points, text.GetString(), text.GetLength(), max_width, sans_serif,
                                  bold);
    }

    size2i page_size{0, 0};
    rect2i page_rect{0, 0, 0, 0};
    rect2i print_rect{0, 0, 0, 0};
    int dpi_x = 0;
    int dpi_y = 0;

private:
    void CalcMargins(CDC &dc, int paper_cx, int paper_cy, const rect2i &margins);
};

// ---- Date and time block -------------------------------------------------------------------

class CORVAPrintDateTime
{
public:
    explicit CORVAPrintDateTime(const CStringW &text = CStringW());
    CORVAPrintDateTime(const CORVAPrintDateTime &other) = default;
    CORVAPrintDateTime(CORVAPrintDateTime &&other) noexcept;
    CORVAPrintDateTime &operator=(const CORVAPrintDateTime &other) = default;
    CORVAPrintDateTime &operator=(CORVAPrintDateTime &&other) noexcept;
    ~CORVAPrintDateTime() = default;

    void SetTime(const systime &time) noexcept { m_time = time; }
    rect2i *GetPrintRect(CDC &dc, const CORVAPrintLayout &layout);
    void Paint(CDC &dc, const CORVAPrintLayout &layout) const;
    const std::vector<CStringW> &lines() const noexcept { return m_lines; }
    rect2i &rect() noexcept { return m_rect; }

private:
    bool has_time() const noexcept { return m_time.value() != -1; }

    systime m_time{int64_t(-1)};
    rect2i m_rect{0, 0, 0, 0};
    int m_time_point_size = 48;
    int m_text_point_size = 20;
    CSize m_time_extent{0, 0};
    std::vector<CStringW> m_lines;
};

// ---- Dialogs -------------------------------------------------------------------------------

// The print dialog: the settings of the application edited by the print dialog service.
class CORVAPrintDialog
{
public:
    CORVAPrintDialog(int print_setup_only, unsigned long flags, platform::HWND parent);
    virtual ~CORVAPrintDialog() = default;

    // IDOK or IDCANCEL (also without a service); on OK the settings become the application's.
    int DoModal();
    // The printer context of the chosen settings, owned by the caller; null before OK.
    platform::ui::HDC GetPrinterDC();
    print_settings &settings() noexcept { return m_settings; }
    unsigned long flags() const noexcept { return m_flags; }

    CStringW document_title;

private:
    print_settings m_settings;
    unsigned long m_flags;
    platform::HWND m_parent;
    bool m_ok = false;
};

// The modeless "printing" window (dialog 2007) that stays up while a job is sent: the main window
// is disabled meanwhile, cancel does nothing, and the job's abort procedure keeps messages flowing.
class CORVAPrintingDialog : public CORVADialog
{
public:
    CORVAPrintingDialog();
    ~CORVAPrintingDialog() override;

    bool Create(CDC &printer, CWnd *parent);
    bool DestroyWindow() override;

    CStringW title;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange *dx) override;

private:
    using CORVADialog::Create;
    CWnd *m_disabled_window = nullptr;
};

// Pumps up to 20 waiting messages; false after a quit message, which is posted again.
bool PrintAbortProc(platform::ui::HDC dc, int error);

// ---- Legend print context ------------------------------------------------------------------

struct ORVAPropertyLabelTable;

// What the multi-legend control and the legend values share while they measure and draw printed
// legends: the context measured or drawn on (set before each use), the layout with the
// resolution, a sans-serif caption font and a serif item font of the legend font size, and the
// spacing in printer pixels.
class CORVAMultiLegendPrintContext
{
public:
    explicit CORVAMultiLegendPrintContext(const CORVAPrintLayout &layout);
    CORVAMultiLegendPrintContext(const CORVAMultiLegendPrintContext &) = delete;
    CORVAMultiLegendPrintContext &operator=(const CORVAMultiLegendPrintContext &) = delete;
    ~CORVAMultiLegendPrintContext()
    {
        caption_font.DeleteObject();
        item_font.DeleteObject();
    }

    // The legend font size of the process in points: a size of the list (to a tenth, cut), else
    // 10.5.
    static void SetFontSize(double points);
    // Out of line: a plug-in built with hidden symbols would otherwise read a copy of its own.
    static double FontSize() noexcept;
    // The sizes the settings offer, keys in tenths of a point.
    static const ORVAPropertyLabelTable *FontSizeLabels();

    // Pixels at 96 dpi to printer pixels.
    int ToPixel(int pixels) const noexcept { return pixels * layout->dpi_y / 96; }
    CSize GetTextExtent(CFont &font, const wchar_t *text, int length) const;
    CSize GetTextExtent(CFont &font, const CStringW &text) const
    {
        return GetTextExtent(font, text.GetString(), text.GetLength());
    }
    // The text in the rectangle, vertically centred, aligned left (0), centred (1) or right (2);
    // a text too large for the rectangle is squeezed into it, never clipped.
    void DrawTextW(CFont &font, const wchar_t *text, int length, const CRect &rect, int alignment) const;
    void DrawTextW(CFont &font, const CStringW &text, const CRect &rect, int alignment) const
    {
        DrawTextW(font, text.GetString(), text.GetLength(), rect, alignment);
    }

    CDC *dc = nullptr;
    const CORVAPrintLayout *layout;
    CFont caption_font;
    CFont item_font;
    int column_gap;
    int block_gap;
    int margin_x;
    int margin_y;
    int style_width = 30;

    static inline double g_fontSize = 10.5;
};

// ---- Printed map pages ---------------------------------------------------------------------

// The map page's geometry in page pixels, on top of the page layout.
class CORVAPrintMapLayout : public CORVAPrintLayout
{
public:
    CORVAPrintMapLayout(CDC &dc, const rect2i &margins) : CORVAPrintLayout(dc, margins) {}
    CORVAPrintMapLayout(CDC &dc, const CSize &size, int dpi, const rect2i &margins)
        : CORVAPrintLayout(dc, size, dpi, margins)
    {
    }

    rect2i map_rect{0, 0, 0, 0};
    rect2i scale_rect{0, 0, 0, 0};
    rect2i acknowledgement_rect{0, 0, 0, 0};
    rect2i header_footer_rects[6] = {};
    rect2i panel_text_rects[6] = {};
    rect2i pane_rects[4] = {};
};

// One overlay text of the view: its slot (0-2 top left, centre, right; 3-5 bottom), font,
// text, colours (background, outline, text; red, green, blue, alpha from 0 to 1) and whether it
// is shown.
struct view3d_status_panel_info
{
    int slot = 0;
    int32_t font = 2;
    CStringW text;
    color_4<float> back_color{0, 0, 0, 0};
    color_4<float> outline_color{0, 0, 0, 0};
    color_4<float> text_color{0, 0, 0, 1};
    bool visible = false;
};

// One text printed on one view pane. The sign of an offset picks the anchor (negative: 2 mm inside
// the right edge, or 1 mm above the bottom; 0 centred; positive: 2 mm inside the left edge, or
// 1 mm below the top), its value then moves the text by that many page pixels.
struct CORVAPrintMapText
{
    int pane = -1;
    int offset_x = 0;
    int offset_y = 0;
    int32_t font = 2;
    CStringW text;
    color_4<float> back_color{0, 0, 0, 0};
    color_4<float> outline_color{0, 0, 0, 0};
    color_4<float> text_color{0, 0, 0, 1};
};

// The view rendered into a bitmap near the printer's resolution and printed with its furniture.
// Flags: 0x01 data credits, 0x02 a scale bar for the active pane, 0x04 the overlay texts inside the
// map, 0x08 a compass for the active pane, 0x10 the texts as header and footer lines, 0x20 a scale
// bar in every pane, 0x40 a compass in every pane; negative: what the view shows.
class CORVAPrintMapBitmap
{
public:
    CORVAPrintMapBitmap(CORVAPrintDC &print_dc, intrusive_ptr<view3d> &view,
                        const CORVAPrintMapLayout &layout, int flags, const view3d_status_panel_info *texts,
                        std::size_t count, int max_dpi);
    ~CORVAPrintMapBitmap() = default;
    CORVAPrintMapBitmap(const CORVAPrintMapBitmap &) = delete;
    CORVAPrintMapBitmap &operator=(const CORVAPrintMapBitmap &) = delete;

    bool Create(int pane, const systime *time);
    bool Create(CDC &dc, render_bitmap_context &context, int pane, const systime *time);
    bool Print(CDC &dc);
    void SetPerPaneText(const std::vector<CORVAPrintMapText> &texts) { m_per_pane_texts = texts; }
    void SetPerPaneText(std::vector<CORVAPrintMapText> &&texts) { m_per_pane_texts = std::move(texts); }
    void SetDrawTime(const systime &time) noexcept { m_draw_time = time; }

    // What the page was laid out and rendered with, for callers and tests.
    const CORVAPrintMapLayout &layout() const noexcept { return m_layout; }
    const size2i &bitmap_size() const noexcept { return m_bitmap_size; }
    int bitmap_dpi() const noexcept { return m_bitmap_dpi; }
    int flags() const noexcept { return m_flags; }
    const offscreen_result &render_info() const noexcept { return m_render_info; }
    unsigned CalcScale(unsigned pane_index) const;

private:
    struct crop
    {
        int left, top, right, bottom;
    };
    void InitPanelInfo(const view3d_status_panel_info *texts, std::size_t count);
    void PreCalcLayout(int max_dpi);
    void CalcLayout(CDC &dc);
    void CalcLayoutHeaderFooter(CDC &dc);
    void CalcHorizontalLayout(rect2i &rect, int alignment) const;
    void PrintHeaderFooter(CDC &dc);
    void CalcLayoutAcknowledgement(CDC &dc);
    void PrintAcknowledgement(CDC &dc, rect2i *out);
    void CalcLayoutScale(CDC &dc);
    bool PrintScale(CDC &dc, unsigned pane_index, const rect2i &rect, rect2i *out);
    void PrintInlineScale(CDC &dc, unsigned pane_index);
    // The overlay texts' rectangles inside the map, as PrintPanelText lays them out.
    void MeasurePanelTexts(CDC &dc);
    point2i CompassPosition(unsigned pane_index) const;
    void PrintCompass(CDC &dc, unsigned pane_index);
    bool PrintMap(CDC &dc);
    void FillPanelBack(const rect2i &page, const crop &c, int r, int g, int b, int a);
    void PrintPanelBack(CDC &dc, const crop &c);
    void PrintPanelText(CDC &dc, const crop *c);
    void PrintPerPaneText(CDC &dc, const crop *c);
    bool MakeBitmap();
    bool FinishRender(bool rendered);

    CORVAPrintDC &m_print_dc;
    intrusive_ptr<view3d> &m_view;
    CORVAPrintMapLayout m_layout;
    CORVADIBSection m_dib;
    systime m_draw_time;
    offscreen_result m_render_info;
    view3d_status_panel_info m_panel_texts[6];
    std::vector<CORVAPrintMapText> m_per_pane_texts;
    size2i m_bitmap_size{0, 0};
    int m_bitmap_dpi = 0;
    int m_flags = 0;
};
} // namespace ORVA

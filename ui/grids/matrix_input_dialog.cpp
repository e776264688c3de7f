// The matrix input dialog and the printf-style string helper that lives with it.
#include <orva/ui/data_exchange.h>
#include <orva/ui/matrix_input_dialog.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_utils.h>

#include <orva/frame.h>
#include <orva/resource_mgr.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cstdarg>

namespace ORVA
{
namespace
{
const CORVALayoutMgr::LayoutData kMatrixInputLayout[] = {{CORVAGenericMatrixInputDialog::kMatrixId, 15},
                                                         {CORVAGenericMatrixInputDialog::kCustomId, 10},
                                                         {platform::IDOK, 10},
                                                         {platform::IDCANCEL, 10},
                                                         {CORVAGenericMatrixInputDialog::kMessageId, 7},
                                                         {CORVALayoutMgr::kLayoutEnd, 0}};
const CORVALayoutMgr::LayoutInfo kMatrixInputLayoutInfo = {kMatrixInputLayout, &CORVADialog::m_layoutInfo};

constexpr uint32_t kQuerySaveValues = 145;
constexpr uint32_t kCloseButton = 220;
} // namespace

CString FormatPrintfString(const wchar_t *format, ...)
{
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return text;
}

// ---- the dialog's matrix ----

void CORVAGenericMatrixInputDialog::CGenericMatrix::on_before_edit(int row, int col, const wchar_t *text,
                                                                   CString &out)
{
    m_info.on_before_edit(*this, row, col, text, out);
}

void CORVAGenericMatrixInputDialog::CGenericMatrix::on_after_edit(int row, int col, const wchar_t *text,
                                                                  CString &out)
{
    m_info.on_after_edit(*this, row, col, text, out);
    m_dialog.modify(true);
}

bool CORVAGenericMatrixInputDialog::CGenericMatrix::on_validate_edit(int row, int col, const wchar_t *text)
{
    return m_info.on_validate_edit(*this, row, col, text);
}

void CORVAGenericMatrixInputDialog::CGenericMatrix::on_selchanged(int row, int col, int old_row,
                                                                  int old_col) const
{
    m_info.on_selchanged(*this, row, col, old_row, old_col);
}

void CORVAGenericMatrixInputDialog::CGenericMatrix::on_setup_edit(int row, int col, CORVAMatrixEdit &edit)
{
    m_info.on_setup_edit(*this, row, col, edit);
}

bool CORVAGenericMatrixInputDialog::CGenericMatrix::on_delkey(int row, int col)
{
    const bool handled = m_info.on_delkey(*this, row, col);
    if (handled)
        m_dialog.modify(true);
    return handled;
}

void CORVAGenericMatrixInputDialog::CGenericMatrix::on_before_drag_apply()
{
    m_info.on_before_drag_apply();
}
void CORVAGenericMatrixInputDialog::CGenericMatrix::on_after_drag_apply()
{
    m_info.on_after_drag_apply();
}

bool CORVAGenericMatrixInputDialog::CGenericMatrix::on_drag_apply(int row, int col, int end_row, int end_col)
{
    return m_info.on_drag_apply(*this, row, col, end_row, end_col);
}

void CORVAGenericMatrixInputDialog::CGenericMatrix::on_after_undo(int row, int col)
{
    m_info.on_after_undo(*this, row, col);
}

void CORVAGenericMatrixInputDialog::CGenericMatrix::on_undo(bool redo)
{
    m_info.on_undo(*this, redo);
}

// ---- the dialog ----

BEGIN_MESSAGE_MAP(CORVAGenericMatrixInputDialog, CORVADialog)
ON_BN_CLICKED(CORVAGenericMatrixInputDialog::kCustomId, OnBnClickedBtnCustom)
END_MESSAGE_MAP()

CORVAGenericMatrixInputDialog::CORVAGenericMatrixInputDialog(CORVAGenericMatrixInputInfo &info, CWnd *parent)
    : CORVADialog(kTemplate, parent, true), m_matrix(info, *this), m_info(info),
      m_module(view_module_handle()), m_matrix_id(kMatrixId), m_res(&view_resource_mgr())
{
}

CORVAGenericMatrixInputDialog::CORVAGenericMatrixInputDialog(CORVAGenericMatrixInputInfo &info,
                                                             unsigned template_id, unsigned matrix_id,
                                                             HINSTANCE module, const resource_mgr &res,
                                                             CWnd *parent)
    : CORVADialog(template_id, parent, true), m_matrix(info, *this), m_info(info), m_module(module),
      m_matrix_id(matrix_id), m_res(&res), m_standard(false)
{
}

intptr_t CORVAGenericMatrixInputDialog::DoModal()
{
    scoped_resource_module module(m_module);
    return CORVADialog::DoModal(m_res);
}

void CORVAGenericMatrixInputDialog::DoDataExchange(CDataExchange *dx)
{
    CORVADialog::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(m_matrix_id), m_matrix);
}

const CORVADialog::LayoutInfo &CORVAGenericMatrixInputDialog::GetLayoutInfo() const
{
    return kMatrixInputLayoutInfo;
}

void CORVAGenericMatrixInputDialog::modify(bool on)
{
    const bool changed = on != m_modified;
    m_modified = on;
    if (changed && m_hWnd != nullptr)
        if (CWnd *ok = GetDlgItem(platform::IDOK))
            ok->EnableWindow(m_modified);
}

bool CORVAGenericMatrixInputDialog::OnInitDialog()
{
    CORVADialog::OnInitDialog();
    SetWindowText(m_info.caption());
    CWnd *ok = GetDlgItem(platform::IDOK);
    CWnd *cancel = GetDlgItem(platform::IDCANCEL);
    if (m_info.no_ok_button())
    {
        if (ok != nullptr)
            ok->ShowWindow(platform::SW_HIDE);
        SetDefaultButton(m_hWnd, platform::IDCANCEL);
    }
    if (m_standard)
    {
        if (CWnd *message = GetDlgItem(kMessageId))
            message->SetWindowText(m_info.message());
        if (CWnd *custom = GetDlgItem(kCustomId))
        {
            if (m_info.has_custom_button())
            {
                custom->ShowWindow(platform::SW_SHOWNOACTIVATE);
                custom->SetWindowText(m_info.custom_button_caption());
                if (m_info.no_ok_button() && ok != nullptr)
                {
                    CRect at;
                    ok->GetWindowRect(&at);
                    ScreenToClient(&at);
                    custom->SetWindowPos(nullptr, at.left, at.top, 0, 0,
                                         platform::SWP_NOSIZE | platform::SWP_NOZORDER |
                                             platform::SWP_NOACTIVATE);
                }
            }
            else
                custom->ShowWindow(platform::SW_HIDE);
        }
    }
    if (cancel != nullptr)
    {
        const CString caption = m_info.cancel_button_caption();
        if (!caption.IsEmpty())
            cancel->SetWindowText(caption);
        else if (m_info.cancel_button_caption_is_close())
        {
            const CStringW close = view_resource_mgr().getString(kCloseButton);
            if (!close.IsEmpty())
                cancel->SetWindowText(close);
        }
    }
    m_matrix.SetRedraw(false);
    m_info.setup(m_matrix);
    if (m_info.width_fit() && m_matrix.m_hWnd != nullptr)
    {
        int total = m_matrix.get_width(0);
        for (int c = 1; c <= m_matrix.get_col_max(); ++c)
            total += m_matrix.get_width(c);
        platform::ui::window_table *table = platform::ui::window_table::current();
        const int bar = table != nullptr ? table->sys_metric(platform::SM_CXVSCROLL) : 0;
        CRect matrix_client;
        m_matrix.GetClientRect(&matrix_client);
        // The dialog fits the table, narrower too, but never so narrow that the buttons, which keep
        // their distance to the right edge, would pass the matrix's left edge and be cut off; and
        // never wider than the screen.
        int grow = total + bar - matrix_client.Width();
        CRect matrix_at;
        m_matrix.GetWindowRect(&matrix_at);
        ScreenToClient(&matrix_at);
        for (CWnd *button : {GetDlgItem(kCustomId), ok, cancel})
        {
            if (button == nullptr || (button->GetStyle() & platform::WS_VISIBLE) == 0)
                continue;
            CRect at;
            button->GetWindowRect(&at);
            ScreenToClient(&at);
            grow = std::max(grow, matrix_at.left - at.left);
        }
        CRect window;
        GetWindowRect(&window);
        if (const int screen = table != nullptr ? table->sys_metric(platform::SM_CXSCREEN) : 0; screen > 0)
            grow = std::min(grow, std::max(0, screen - window.Width()));
        SetWindowPos(nullptr, 0, 0, window.Width() + grow, window.Height(),
                     platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    }
    m_matrix.SetRedraw(true);
    if (ok != nullptr)
        ok->EnableWindow(m_modified);
    return true;
}

void CORVAGenericMatrixInputDialog::OnOK()
{
    if (m_info.on_ok(m_matrix))
        EndDialog(platform::IDOK);
}

void CORVAGenericMatrixInputDialog::OnCancel()
{
    if (!m_modified || m_no_query)
    {
        EndDialog(platform::IDCANCEL);
        return;
    }
    const CStringW question = view_resource_mgr().getString(kQuerySaveValues);
    switch (ORVAMessageBox(question,
                           platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2))
    {
    case platform::IDYES:
        OnOK();
        break;
    case platform::IDNO:
        EndDialog(platform::IDCANCEL);
        break;
    default:
        break;
    }
}

void CORVAGenericMatrixInputDialog::OnBnClickedBtnCustom()
{
    m_info.on_custom_button();
}
} // namespace ORVA

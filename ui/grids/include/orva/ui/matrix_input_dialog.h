// The matrix input dialog: one matrix control that a description object fills before the dialog
// shows, reacts to while the user edits, and takes the values from on OK; and FormatPrintfString.
#pragma once

#include <orva/ui/dialog.h>
#include <orva/ui/matrix_ctrl.h>

namespace ORVA
{
class resource_mgr;

// A new string formatted printf-style from the format and its arguments.
CString FormatPrintfString(const wchar_t *format, ...);

// What the dialog shows and how it treats the matrix. caption, setup and on_ok must be given;
// the matrix hooks default to the matrix control's own behaviour.
class CORVAGenericMatrixInputInfo
{
public:
    CORVAGenericMatrixInputInfo() = default;
    CORVAGenericMatrixInputInfo(const CORVAGenericMatrixInputInfo &) = default;
    CORVAGenericMatrixInputInfo(CORVAGenericMatrixInputInfo &&) = default;
    CORVAGenericMatrixInputInfo &operator=(const CORVAGenericMatrixInputInfo &) = default;
    CORVAGenericMatrixInputInfo &operator=(CORVAGenericMatrixInputInfo &&) = default;
    virtual ~CORVAGenericMatrixInputInfo() = default;

    virtual CString caption() = 0;
    virtual bool width_fit() const { return false; }
    virtual CString message() { return CString(); }
    virtual bool no_ok_button() const { return false; }
    virtual bool cancel_button_caption_is_close() const { return false; }
    virtual CString cancel_button_caption() { return CString(); }
    virtual bool has_custom_button() const { return false; }
    virtual CString custom_button_caption() { return CString(); }
    virtual void setup(CORVAMatrixCtrl &matrix) = 0;
    virtual bool on_ok(CORVAMatrixCtrl &matrix) = 0;
    virtual void on_before_edit(CORVAMatrixCtrl &, int, int, const wchar_t *text, CString &out) { out = text; }
    virtual void on_after_edit(CORVAMatrixCtrl &, int, int, const wchar_t *text, CString &out) { out = text; }
    virtual bool on_validate_edit(CORVAMatrixCtrl &, int, int, const wchar_t *) { return true; }
    virtual void on_selchanged(const CORVAMatrixCtrl &, int, int, int, int) const {}
    virtual void on_setup_edit(CORVAMatrixCtrl &, int, int, CORVAMatrixEdit &) {}
    virtual bool on_delkey(CORVAMatrixCtrl &, int, int) { return false; }
    virtual void on_before_drag_apply() {}
    virtual void on_after_drag_apply() {}
    virtual void on_custom_button() {}
    virtual bool on_drag_apply(CORVAMatrixCtrl &, int, int, int, int) { return false; }
    virtual void on_after_undo(CORVAMatrixCtrl &, int, int) {}
    virtual void on_undo(CORVAMatrixCtrl &, bool) {}
};

class CORVAGenericMatrixInputDialog : public CORVADialog
{
public:
    static constexpr unsigned kTemplate = 2004;
    static constexpr unsigned kMessageId = 3007;
    static constexpr unsigned kMatrixId = 3005;
    static constexpr unsigned kCustomId = 3123;

    // The matrix of the dialog: its edit hooks go to the info, and an edit marks the dialog modified.
    class CGenericMatrix : public CORVAMatrixCtrl
    {
    public:
        CGenericMatrix(CORVAGenericMatrixInputInfo &info, CORVAGenericMatrixInputDialog &dialog)
            : CORVAMatrixCtrl(nullptr), m_info(info), m_dialog(dialog)
        {
        }
        void on_before_edit(int row, int col, const wchar_t *text, CString &out) override;
        void on_after_edit(int row, int col, const wchar_t *text, CString &out) override;
        bool on_validate_edit(int row, int col, const wchar_t *text) override;
        void on_selchanged(int row, int col, int old_row, int old_col) const override;
        void on_setup_edit(int row, int col, CORVAMatrixEdit &edit) override;
        bool on_delkey(int row, int col) override;
        void on_before_drag_apply() override;
        void on_after_drag_apply() override;
        bool on_drag_apply(int row, int col, int end_row, int end_col) override;
        void on_after_undo(int row, int col) override;
        void on_undo(bool redo) override;

    private:
        CORVAGenericMatrixInputInfo &m_info;
        CORVAGenericMatrixInputDialog &m_dialog;
    };

    // Template 2004 of the library with its own texts.
    CORVAGenericMatrixInputDialog(CORVAGenericMatrixInputInfo &info, CWnd *parent = nullptr);
    // Any template of any module; the message text and the custom button are left alone.
    CORVAGenericMatrixInputDialog(CORVAGenericMatrixInputInfo &info, unsigned template_id, unsigned matrix_id,
                                  HINSTANCE module, const resource_mgr &res, CWnd *parent = nullptr);

    intptr_t DoModal() override;
    void DoDataExchange(CDataExchange *dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const LayoutInfo &GetLayoutInfo() const override;

    void modify(bool on);
    bool IsModified() const noexcept { return m_modified; }
    void set_no_query(bool on) noexcept { m_no_query = on; }
    CORVAMatrixCtrl &matrix() noexcept { return m_matrix; }

    void OnBnClickedBtnCustom();

private:
    CGenericMatrix m_matrix;
    CORVAGenericMatrixInputInfo &m_info;
    HINSTANCE m_module;
    unsigned m_matrix_id;
    const resource_mgr *m_res;
    bool m_modified = false;
    bool m_standard = true;
    bool m_no_query = false;

    DECLARE_MESSAGE_MAP()
};
} // namespace ORVA

// The list dialog of a log buffer's entries (template 2018): one row per entry with its icon, and
// up to two buttons, Ignore and OK. Internal to the view library.
#pragma once

#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>
#include <orva/ui/log_buffer.h>

#include <vector>

namespace ORVA
{
class CLogMessageDialog : public CORVADialog
{
public:
    static constexpr unsigned kTemplate = 2018;
    static constexpr unsigned kList = 3035;
    static constexpr unsigned kRightButton = 3124;
    static constexpr unsigned kLeftButton = 3125;

    // buttons: bit 1 OK, bit 2 Ignore; 0 counts as OK alone.
    CLogMessageDialog(const std::vector<CORVALogBuffer::LogData> &entries, unsigned buttons, CWnd *parent);
    // Runs the dialog with the library as the resource module and its texts: the result of the
    // button pressed (1 OK, 5 Ignore), or the cancel result.
    intptr_t Run() { return DoModalWithViewResources(); }

    bool OnInitDialog() override;
    const LayoutInfo &GetLayoutInfo() const override;

    // What the list asks of its rows: the entry's text and its icon (114 error, 115 warning).
    void OnGetDispInfo(NMHDR *header, LRESULT *result);
    void OnRightButton() { EndDialog(m_results[0]); }
    void OnLeftButton() { EndDialog(m_results[1]); }

private:
    void SetUpButtons();
    void SetUpList();

    const std::vector<CORVALogBuffer::LogData> &m_entries;
    unsigned m_buttons;
    int m_results[2] = {0, 0}; // of 3124 and 3125; 0 when the button has no kind
    CListCtrl m_list;

    DECLARE_MESSAGE_MAP()
};
} // namespace ORVA

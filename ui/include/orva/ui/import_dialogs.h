// The import of laser-profiler point data: which columns of the file are X, Y, elevation and the
// optional colour, in which coordinate system X and Y are, with a preview of the first rows; run
// once per file, with import-all and cancel-all for a batch. Modal, with the library's texts.
#pragma once

#include <orva/geometry/coordinate_system.h>
#include <orva/pathname.h>
#include <orva/ui/color_controls.h>
#include <orva/ui/controls.h>
#include <orva/ui/dialog.h>

#include <vector>

namespace ORVA
{
class CORVAImportLPDataDialog : public CORVADialog
{
public:
    static constexpr unsigned kTemplateId = 2006;
    // DoModal's answers beside IDOK and IDCANCEL: this and every further file, or none of them.
    static constexpr int kImportAll = 100;
    static constexpr int kCancelAll = 101;
    // Indices of m_indices.
    enum Field
    {
        kX,
        kY,
        kElevation,
        kRed,
        kGreen,
        kBlue,
        kFieldCount
    };

    CORVAImportLPDataDialog();
    intptr_t DoModal() override;
    using CORVADialog::DoModal;

    // Every index below the count; X, Y and elevation set; the colours all set or none; no
    // column twice.
    static bool IsValidAssignment(const int (&indices)[kFieldCount], int columnCount);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange *dx) override;

    pathname m_filename;
    CoordinateSystem m_cs;
    int m_columnCount = 0;
    int m_indices[kFieldCount] = {-1, -1, -1, -1, -1, -1};
    std::vector<std::vector<CStringW>> m_previewRows;
    bool m_enableAll = false;
    bool m_showAll = false;

protected:
    void OnFieldChange(unsigned id);
    void OnCoordinateSystem();
    void OnOkAll();
    void OnCancelAll();

    DECLARE_MESSAGE_MAP()

private:
    void ShowCoordinateSystem();
    void UpdateButtons();
    // The selected column of each box; false when a box has no selection.
    bool SelectedIndices(int (&indices)[kFieldCount]);

    CORVAColorEdit m_csEdit;
    CComboBox m_fields[kFieldCount];
    CListCtrl m_preview;
};
} // namespace ORVA

// The address search dialog: a Japanese address picked in four levels (prefecture, city, town,
// block) from the application's address database. It only reads the database; every value that
// reaches a statement is bound as a parameter.
#pragma once

#include "std_address_rows.h"

#include <orva/sqlite.h>
#include <orva/string_type.h>
#include <orva/ui/data_exchange.h>
#include <orva/ui/dialog.h>
#include <orva/ui/edit_ctrl.h>

#include <cstdint>
#include <memory>
#include <vector>

struct PrefectureEntry
{
    ORVA::CStringW name;
    ORVA::CStringW reading;
    ORVA::CStringW code0;
};

class CSearchAddressDialog : public ORVA::CORVADialog
{
public:
    static constexpr unsigned kTemplateId = 3012;
    enum : unsigned
    {
        kPrefectureCombo = 3035,
        kCityList = 3036,
        kTownList = 3037,
        kBlockList = 3038,
        kCityFilter = 3188,
        kTownFilter = 3189,
        kBlockFilter = 3190,
    };
    // The statements, as the address database's tables are read.
    static const wchar_t *const kPrefectureQuery;
    static const wchar_t *const kCityQuery;
    static const wchar_t *const kTownQuery;
    static const wchar_t *const kBlockQuery;

    explicit CSearchAddressDialog(ORVA::SQLiteDatabase &database);
    ~CSearchAddressDialog() override;

    // The result after IDOK: "no result" is level 0 at latitude and longitude 0 with empty codes.
    const AddressEntry &result() const noexcept { return m_result; }
    // The code1 of the previous choice; its first two characters choose the prefecture.
    ORVA::CStringW initial_code;

    // Keeps the texts the dialog runs with, for its messages.
    using CORVADialog::DoModal;
    intptr_t DoModal(const ORVA::resource_mgr *res) override;

    bool OnInitDialog() override;
    bool PreTranslateMessage(ORVA::MSG *message) override;

protected:
    void DoDataExchange(ORVA::CDataExchange *dx) override;
    void OnPrefectureChanged();
    void OnCityChanged() { on_item_chosen(0); }
    void OnTownChanged() { on_item_chosen(1); }
    void OnBlockChanged() { on_item_chosen(2); }
    void OnListDoubleClick();
    void OnCityFilter() { on_filter(0); }
    void OnTownFilter() { on_filter(1); }
    void OnBlockFilter() { on_filter(2); }

    DECLARE_MESSAGE_MAP()

private:
    // One list level (cities, towns, blocks): its filter, its list and its records.
    struct level
    {
        unsigned edit_id = 0;
        unsigned list_id = 0;
        ORVA::CListBox list;
        std::vector<std::unique_ptr<AddressEntry>> records;
    };

    void clear_result();
    void clear_prefectures();
    void clear_level(size_t index);
    bool fill_prefectures();
    // Runs the level's statement with its text parameters; true when it read to its end. Rows
    // whose position is no place on the earth are listed without it, and a message names the first.
    bool fill_level(size_t index, const wchar_t *sql, const std::vector<ORVA::CStringW> &parameters);
    void choose_prefecture();
    void on_item_chosen(size_t index);
    void on_filter(size_t index);
    // The Enter of the prefecture field: the first item whose name or reading begins with it.
    void match_prefecture();
    void select_remembered_prefecture();
    ORVA::CStringW edit_text(unsigned id) const;

    void report_refused(size_t index, const AddressRefusals &refused);

    ORVA::SQLiteDatabase &m_database;
    const ORVA::resource_mgr *m_texts = nullptr;
    ORVA::CORVAComboBox m_prefecture_box;
    std::vector<std::unique_ptr<PrefectureEntry>> m_prefectures;
    level m_levels[3];
    PrefectureEntry m_remembered;
    AddressEntry m_result;
    // Set while the dialog writes a filter field itself, whose change is then no typing.
    bool m_writing_filter = false;
};

// A run of consecutive popup-menu entries, one a category of a dataset: a module reserves a
// block of command ids from a first id, calls update_menu when the popup opens, maps a chosen id
// back to its category and asks for the status-bar prompt of an entry. Categories whose
// attribute flags share a bit with the exclusion mask are left out, category 0 only when asked
// for, and a fixed leading entry may stand in front.
#pragma once

#include <orva/geodata/dataset.h>
#include <orva/string_type.h>
#include <orva/ui/menu.h>

namespace ORVA
{
class CORVADatasetMenu
{
public:
    static constexpr unsigned kMaxItems = 16;

    CORVADatasetMenu(int exclusion_mask, bool include_first) noexcept
        : m_exclusion_mask(exclusion_mask), m_include_first(include_first)
    {
    }
    CORVADatasetMenu(const CORVADatasetMenu &) = default;
    CORVADatasetMenu &operator=(const CORVADatasetMenu &) = default;

    // The number of categories the menu may show, at most 16. Always true.
    bool init(unsigned count) noexcept;
    unsigned nitems() const noexcept { return m_count; }
    // The category of entry index (-1 outside the entries) and its attribute flags (0 outside).
    ORVA::category_id category_id(unsigned index) const noexcept;
    int category_flags(unsigned index) const noexcept;

    // Removes the previous entries and inserts the leading text (when given) and the categories
    // from position on, ids first_id upwards; with none at all the library's text 60 stands alone.
    // The attributes are the application's dataset manager's unless given.
    void update_menu(CMenu *menu, unsigned position, unsigned first_id, const dataset_interface *dataset,
                     const wchar_t *leading_text, const dataset_attributes *attributes = nullptr);
    // The status-bar prompt of an entry: format with {0} replaced by the category's name; false for
    // an empty format, or for category 0 when it may not appear.
    bool get_message_string(unsigned id, unsigned first_id, const wchar_t *format, CStringW &text,
                            const dataset_interface *dataset) const;

private:
    struct row
    {
        int32_t category;
        int flags;
    };

    unsigned m_max = 0;
    row m_rows[kMaxItems] = {};
    unsigned m_count = 0;
    int m_exclusion_mask;
    bool m_include_first;
};
} // namespace ORVA

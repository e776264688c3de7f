// The dataset category menu: rebuilding its run of entries and the status-bar prompts.
#include <orva/ui/dataset_menu.h>

#include <orva/format.h>
#include <orva/ui/app.h>
#include <orva/ui/view_resources.h>

#include <algorithm>

namespace ORVA
{
namespace
{
constexpr unsigned kNoCategoriesText = 60;

// An empty caption is treated like a missing one and gives way to the category's name. If that is
// null too, the result is an empty string.
CStringW dataset_menu_name(const dataset_interface *dataset, ORVA::category_id category)
{
    if (dataset == nullptr)
        return CStringW();
    const wchar_t *caption = dataset->category_caption(category);
    if (caption == nullptr || *caption == 0)
        caption = dataset->category_name(category);
    return CStringW(caption != nullptr ? caption : L"");
}

const dataset_attributes *dataset_menu_attributes()
{
    CORVAApp *app = ORVAGetApp();
    if (app == nullptr || !app->dataset_mgr())
        return nullptr;
    return &app->dataset_mgr()->attributes();
}
} // namespace

bool CORVADatasetMenu::init(unsigned count) noexcept
{
    m_max = std::min(count, kMaxItems);
    return true;
}

// Rows from m_count on may hold entries of an earlier, longer menu, so the index is checked
// against the current count.
ORVA::category_id CORVADatasetMenu::category_id(unsigned index) const noexcept
{
    return index < m_count ? m_rows[index].category : category_none;
}

int CORVADatasetMenu::category_flags(unsigned index) const noexcept
{
    return index < m_count ? m_rows[index].flags : 0;
}

void CORVADatasetMenu::update_menu(CMenu *menu, unsigned position, unsigned first_id, const dataset_interface *dataset,
                                   const wchar_t *leading_text, const dataset_attributes *attributes)
{
    if (menu == nullptr)
        return;
    const ORVA::data_type type = dataset != nullptr ? dataset->data_type() : data_type_none;
    // The previous entries (or the resource's placeholder with the first id) go first.
    const unsigned previous = std::max(m_max, m_count);
    // With a leading text the menu can hold one entry more than m_max: 5 categories and the text
    // make m_count 6, and the sixth id must go as well.
    for (unsigned i = 0; i < previous; ++i)
        menu->DeleteMenu(first_id + i, platform::MF_BYCOMMAND);
    m_count = 0;
    unsigned at = position;
    if (leading_text != nullptr)
    {
        menu->InsertMenu(at++, platform::MF_BYPOSITION | platform::MF_STRING, first_id, leading_text);
        m_rows[m_count++] = {category_none, 0};
    }
    if (attributes == nullptr)
        attributes = dataset_menu_attributes();
    const size_t available = dataset != nullptr ? dataset->category_count() : 0;
    const unsigned n = static_cast<unsigned>(std::min<size_t>(available, m_max));
    // n limits the categories looked at, including those skipped. The test of m_count keeps the
    // rows within kMaxItems when a leading text took one.
    for (unsigned i = 0; i < n && m_count < kMaxItems; ++i)
    {
        if (i == 0 && !m_include_first)
            continue;
        const int flags =
            attributes != nullptr ? static_cast<int>(attributes->get_attributes(type, static_cast<ORVA::category_id>(i))) : 0;
        if ((flags & m_exclusion_mask) != 0)
            continue;
        CStringW name = dataset_menu_name(dataset, static_cast<ORVA::category_id>(i));
        // A single "&" would be taken as the mark of an access key.
        name.Replace(L"&", L"&&");
        // The id follows the row and not the category, so that id minus first_id finds the row
        // again. If category 1 is excluded, categories 0 and 2 get first_id and first_id + 1, and
        // category_id(1) returns 2.
        menu->InsertMenu(at++, platform::MF_BYPOSITION | platform::MF_STRING, first_id + m_count, name.GetString());
        m_rows[m_count++] = {static_cast<ORVA::category_id>(i), flags};
    }
    // The text for an empty menu also uses first_id, so the next update deletes it. It adds no
    // row, and category_id(0) stays category_none.
    if (m_count == 0)
        menu->InsertMenu(at, platform::MF_BYPOSITION | platform::MF_STRING, first_id,
                         view_resource_mgr().getString(kNoCategoriesText).GetString());
}

bool CORVADatasetMenu::get_message_string(unsigned id, unsigned first_id, const wchar_t *format, CStringW &text,
                                          const dataset_interface *dataset) const
{
    if (format == nullptr || *format == 0)
        return false;
    // An id below first_id would wrap round to a huge index in the unsigned subtraction.
    const ORVA::category_id category = id >= first_id ? category_id(id - first_id) : category_none;
    if (category == 0 && !m_include_first)
        return false;
    const CStringW name = dataset_menu_name(dataset, category);
    const wchar_t *args[1] = {name.GetString()};
    // AppendFormatString() adds to the text, so the caller's old content is cleared first.
    text = CStringW();
    AppendFormatString(text, format, args, 1);
    return true;
}
} // namespace ORVA

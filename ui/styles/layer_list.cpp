// The layer list: the item list answering from a vector of layer entries.
#include <orva/ui/layer_list.h>
#include <orva/ui/style_pickers.h>
#include <orva/ui/view_resources.h>

#include <orva/text_scan.h>

#include <cwchar>

namespace ORVA
{
namespace
{
// How one kind of column behaves: the cell type the list shows, whether a single entry can be
// edited in it, and whether several can be edited at once.
struct layer_field_info
{
    ORVAItemListColumnType type;
    bool editable;
    bool multiple;
};

// The numeric value of a Field is the index into this table, so the rows must keep the order of
// the enumerators and a new field needs its row at the matching place. GetField() answers
// field_none for a column it does not know, so that value needs a row as well.
constexpr layer_field_info kLayerFields[] = {
    {item_column_text, false, false},      {item_column_text, true, false}, {item_column_line_style, true, true},
    {item_column_color, true, true},       {item_column_font, true, true},  {item_column_text, true, true},
    {item_column_text, true, true},        {item_column_check, true, true}, {item_column_check, true, true},
    {item_column_check, true, true},       {item_column_none, false, false},
};

constexpr CORVALayerListCtrl::Field kDefaultFields[] = {
    CORVALayerListCtrl::field_visible,     CORVALayerListCtrl::field_no,        CORVALayerListCtrl::field_name,
    CORVALayerListCtrl::field_line_style,  CORVALayerListCtrl::field_fill_colour, CORVALayerListCtrl::field_font,
    CORVALayerListCtrl::field_scale_min,   CORVALayerListCtrl::field_scale_max, CORVALayerListCtrl::field_building,
    CORVALayerListCtrl::field_textback,
};
} // namespace

// The list is its own accessor: the base receives this object as the source of its items, so its
// questions about cells come back to the methods below.
CORVALayerListCtrl::CORVALayerListCtrl(IORVALayerListCtrlEvent *sink)
    : CORVAItemListCtrl(static_cast<CORVAItemListAccessor *>(this), sink)
{
}

void CORVALayerListCtrl::SetupColumns()
{
    SetupColumns(kDefaultFields, std::size(kDefaultFields));
}

// The position in m_fields is the column number that GetField() looks up. The fields are copied,
// so the caller's array may go away, and a second call replaces the whole layout.
void CORVALayerListCtrl::SetupColumns(const Field *fields, size_t count)
{
    m_fields.assign(fields, fields + count);
}

// A negative or too large column gives field_none, which the switches and comparisons below treat
// as a cell with nothing in it. Callers can therefore index kLayerFields without a range check of
// their own.
CORVALayerListCtrl::Field CORVALayerListCtrl::GetField(int column) const noexcept
{
    return column >= 0 && static_cast<size_t>(column) < m_fields.size() ? m_fields[static_cast<size_t>(column)]
                                                                         : field_none;
}

// Zero marks a field that has no flag behind it; GetCheck() and SetCheck() test for it before they
// use the bit.
uint32_t CORVALayerListCtrl::GetFlagBit(Field field) noexcept
{
    switch (field)
    {
    case field_visible:
        return layer_entry::visible;
    case field_building:
        return layer_entry::building;
    case field_textback:
        return layer_entry::textback;
    default:
        return 0;
    }
}

void CORVALayerListCtrl::SetLayerEntries(std::vector<layer_entry> *entries)
{
    // Just the pointer is kept, so the vector has to outlive its use here, and adding or removing
    // entries can move the objects that item pointers refer to. It is set before InitItems() so
    // that accessor calls made from there see the new entries.
    m_entries = entries;
    const CStringW columns = view_resource_mgr().getString(330u);
    InitItems(columns.GetString());
}

CStringW CORVALayerListCtrl::GetSelectedRangeString(bool) const
{
    const int selected = CountSelectedItems();
    if (selected <= 0)
        return CStringW();
    const CStringW count = CStringW(std::to_wstring(selected).c_str());
    return view_resource_mgr().formatString(286u, count.GetString());
}

int CORVALayerListCtrl::GetItemCount() const
{
    return m_entries != nullptr ? static_cast<int>(m_entries->size()) : 0;
}

// An entry without the defined flag still counts in GetItemCount() but yields null here, so
// callers must expect gaps. Otherwise the result is the address of the entry itself, which lets
// the setters write straight into the vector.
CORVAItemListAccessor::ItemPtr *CORVALayerListCtrl::GetItemPtr(int index) const
{
    if (m_entries == nullptr || index < 0 || static_cast<size_t>(index) >= m_entries->size())
        return nullptr;
    layer_entry &e = (*m_entries)[static_cast<size_t>(index)];
    return (e.flags & layer_entry::defined) != 0 ? reinterpret_cast<ItemPtr *>(&e) : nullptr;
}

void CORVALayerListCtrl::SetupEditCtrl(CORVAEditCtrl &edit, int column) const
{
    switch (GetField(column))
    {
    case field_name:
        edit.SendMessage(platform::EM_LIMITTEXT, layer_entry::name_length);
        edit.SetFlags(0x617);
        break;
    case field_scale_min:
    case field_scale_max:
        edit.SetFlags(CORVAEditCtrl::kNumberKind);
        // A nine-digit number, at most 999999999, still fits the int32_t that SetText() stores.
        edit.SetDigitLength(9, 0);
        break;
    default:
        break;
    }
}

ORVAItemListColumnType CORVALayerListCtrl::GetColumnType(int column)
{
    return kLayerFields[GetField(column)].type;
}

bool CORVALayerListCtrl::IsEditable(int column) const
{
    return kLayerFields[GetField(column)].editable;
}

bool CORVALayerListCtrl::IsMultipleEditable(int column) const
{
    return kLayerFields[GetField(column)].multiple;
}

// The numbers are formatted into m_text, one buffer for all rows and columns, so the next call for
// a number overwrites the previous result. The name is returned from the entry itself and follows
// later edits.
const wchar_t *CORVALayerListCtrl::GetText(ItemPtr *item, int column) const
{
    const layer_entry *e = entry_of(item);
    if (e == nullptr)
        return nullptr;
    switch (GetField(column))
    {
    case field_no:
        std::swprintf(m_text, std::size(m_text), L"%u", e->no);
        return m_text;
    case field_name:
        return e->name;
    case field_scale_min:
        std::swprintf(m_text, std::size(m_text), L"%d", e->scale_min);
        return m_text;
    case field_scale_max:
        std::swprintf(m_text, std::size(m_text), L"%d", e->scale_max);
        return m_text;
    default:
        return nullptr;
    }
}

// True means the entry has changed. Null text, a number that cannot be parsed, an equal value or a
// column without editable text gives false and leaves the entry as it was.
bool CORVALayerListCtrl::SetText(ItemPtr *item, int column, const wchar_t *text) const
{
    layer_entry *e = entry_of(item);
    if (e == nullptr || text == nullptr)
        return false;
    const Field field = GetField(column);
    if (field == field_name)
    {
        if (std::wcscmp(e->name, text) == 0)
            return false;
        // Text beyond name_length characters is cut; the extra one in the size is for the
        // terminator.
        wcslcpy(e->name, text, layer_entry::name_length + 1);
        return true;
    }
    if (field == field_scale_min || field == field_scale_max)
    {
        int32_t value = 0;
        if (!parse_number(text, value, 10))
            return false;
        int32_t &stored = field == field_scale_min ? e->scale_min : e->scale_max;
        if (stored == value)
            return false;
        stored = value;
        return true;
    }
    return false;
}

// The result is a reference, so the fallback is a member and not a temporary that would be gone on
// return.
const shape_line_style &CORVALayerListCtrl::GetLineStyle(ItemPtr *item, int column) const
{
    const layer_entry *e = entry_of(item);
    return e != nullptr && GetField(column) == field_line_style ? e->line_style : m_emptyLineStyle;
}

bool CORVALayerListCtrl::SetLineStyle(ItemPtr *item, int column, const shape_line_style &style) const
{
    layer_entry *e = entry_of(item);
    if (e == nullptr || GetField(column) != field_line_style || same_line_style(e->line_style, style))
        return false;
    e->line_style = style;
    return true;
}

const shape_fill_style &CORVALayerListCtrl::GetFillStyle(ItemPtr *item, int column) const
{
    const layer_entry *e = entry_of(item);
    return e != nullptr && GetField(column) == field_fill_colour ? e->fill_style : m_emptyFillStyle;
}

// Kind and colour alone decide: a style that differs just in its pattern counts as unchanged and
// gives false.
bool CORVALayerListCtrl::SetFillStyle(ItemPtr *item, int column, const shape_fill_style &style) const
{
    layer_entry *e = entry_of(item);
    if (e == nullptr || GetField(column) != field_fill_colour)
        return false;
    // The hatch stays the entry's: the colour popup's result carries a placeholder pattern.
    if (e->fill_style.kind == style.kind && same_color4(e->fill_style.colour, style.colour))
        return false;
    e->fill_style.kind = style.kind;
    e->fill_style.colour = style.colour;
    return true;
}

font_type CORVALayerListCtrl::GetFont(ItemPtr *item, int column)
{
    const layer_entry *e = entry_of(item);
    return e != nullptr && GetField(column) == field_font ? e->font : 10;
}

bool CORVALayerListCtrl::SetFont(ItemPtr *item, int column, font_type font) const
{
    layer_entry *e = entry_of(item);
    if (e == nullptr || GetField(column) != field_font || e->font == font)
        return false;
    e->font = font;
    return true;
}

bool CORVALayerListCtrl::GetCheck(ItemPtr *item, int column) const
{
    const layer_entry *e = entry_of(item);
    const uint32_t bit = GetFlagBit(GetField(column));
    return e != nullptr && bit != 0 && (e->flags & bit) != 0;
}

bool CORVALayerListCtrl::SetCheck(ItemPtr *item, int column, bool check) const
{
    layer_entry *e = entry_of(item);
    const uint32_t bit = GetFlagBit(GetField(column));
    if (e == nullptr || bit == 0 || ((e->flags & bit) != 0) == check)
        return false;
    // Only the column's own bit moves. With flags 5 and bit 4, unchecking gives 1 and checking
    // again gives 5.
    e->flags = check ? (e->flags | bit) : (e->flags & ~bit);
    return true;
}
} // namespace ORVA

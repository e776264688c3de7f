// The drawing rules of one layer in the item list: one row per defined entry, one column per
// chosen field, edited in place straight into the caller's vector of entries. The control is
// its own accessor.
#pragma once

#include <orva/geodata/layer.h>
#include <orva/ui/item_list.h>

#include <vector>

namespace ORVA
{
class IORVALayerListCtrlEvent : public IORVAItemListCtrlEvent
{
};

class CORVALayerListCtrl : public CORVAItemListCtrl, public CORVAItemListAccessor
{
public:
    enum Field : int32_t
    {
        field_no = 0,
        field_name = 1,
        field_line_style = 2,
        field_fill_colour = 3,
        field_font = 4,
        field_scale_min = 5,
        field_scale_max = 6,
        field_visible = 7,
        field_building = 8,
        field_textback = 9,
        field_none = 10,
    };

    using ItemPtr = CORVAItemListAccessor::ItemPtr;

    explicit CORVALayerListCtrl(IORVALayerListCtrlEvent *sink);

    // The ten fields in the default order: visible, number, name, line style, fill colour,
    // font, scale minimum and maximum, building, text background.
    void SetupColumns();
    // Remembers the vector and fills the list: columns from text 330, one row per defined entry.
    void SetLayerEntries(std::vector<layer_entry> *entries);
    // Text 286 with "{0}" the number of selected rows; empty without a selection.
    CStringW GetSelectedRangeString(bool unused) const;
    static uint32_t GetFlagBit(Field field) noexcept;

    // The accessor.
    int GetColumnCount() const override { return static_cast<int>(m_fields.size()); }
    int GetItemCount() const override;
    ItemPtr *GetItemPtr(int index) const override;
    void SetupEditCtrl(CORVAEditCtrl &edit, int column) const override;
    ORVAItemListColumnType GetColumnType(int column) override;
    bool IsEditable(int column) const override;
    bool IsMultipleEditable(int column) const override;
    const wchar_t *GetText(ItemPtr *item, int column) const override;
    bool SetText(ItemPtr *item, int column, const wchar_t *text) const override;
    const shape_line_style &GetLineStyle(ItemPtr *item, int column) const override;
    bool SetLineStyle(ItemPtr *item, int column, const shape_line_style &style) const override;
    const shape_fill_style &GetFillStyle(ItemPtr *item, int column) const override;
    bool SetFillStyle(ItemPtr *item, int column, const shape_fill_style &style) const override;
    font_type GetFont(ItemPtr *item, int column) override;
    bool SetFont(ItemPtr *item, int column, font_type font) const override;
    bool GetCheck(ItemPtr *item, int column) const override;
    bool SetCheck(ItemPtr *item, int column, bool check) const override;

protected:
    void SetupColumns(const Field *fields, size_t count);
    Field GetField(int column) const noexcept;

private:
    static layer_entry *entry_of(ItemPtr *item) noexcept { return reinterpret_cast<layer_entry *>(item); }

    std::vector<layer_entry> *m_entries = nullptr;
    std::vector<Field> m_fields;
    mutable wchar_t m_text[32] = {};
};
} // namespace ORVA

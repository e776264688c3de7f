// The property model of the user interface: an item owns its properties as plain value members
// and describes them once per class in a static map (row order, XML attribute names, CSV
// captions, per-row flags and a data word). Persistence walks the map: one element per item with
// one attribute per saved value, and caption/text records for CSV. Edits come back to the item
// through exchange records handed to a fixed set of hooks.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/systime.h>
#include <orva/text_file.h>
#include <orva/ui/cmd_target.h>
#include <orva/xml_document.h>

#include <platform/ui/dc_types.h>

namespace platform::ui
{
class CDC;
}

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ORVA
{
class resource_mgr;
class CORVAPropertyValue;
class CORVAPropertyInt;
class CORVAPropertyUint;
class CORVAPropertyFloat;
class CORVAPropertyDouble;
class CORVAPropertyString;
class CORVAPropertyBool;
struct ORVADragInfo;

// Row style flags; callers elsewhere write them as numbers, so the bit values are fixed.
inline constexpr uint32_t ORVA_PROP_NOVALUE = 0x80000000u;
inline constexpr uint32_t ORVA_PROP_GROUP = 0x40000000u;
inline constexpr uint32_t ORVA_PROP_DISABLED = 0x20000000u;
inline constexpr uint32_t ORVA_PROP_HIDDEN = 0x10000000u;
inline constexpr uint32_t ORVA_PROP_BUTTON = 0x08000000u;
inline constexpr uint32_t ORVA_PROP_NOLOAD = 0x04000000u;
inline constexpr uint32_t ORVA_PROP_NOSAVE = 0x02000000u;
inline constexpr uint32_t ORVA_PROP_READONLY = 0x01000000u;
inline constexpr uint32_t ORVA_PROP_CSV = 0x00800000u;
inline constexpr uint32_t ORVA_PROP_NOCSV = 0x00400000u;
inline constexpr uint32_t ORVA_PROP_FORMAT_MASK = 0x0000000Fu;
inline constexpr uint32_t ORVA_PROP_GROUP_FLAGS =
    ORVA_PROP_NOVALUE | ORVA_PROP_GROUP | ORVA_PROP_NOLOAD | ORVA_PROP_NOSAVE | ORVA_PROP_NOCSV;

// One row of a class's map; offset -1 ends the map (and, while it is built, marks a row to drop).
struct ORVA_PROPERTY_MAP_ENTRY
{
    int64_t offset;
    const wchar_t *name;
    uint32_t caption_id;
    uint32_t flags;
    int64_t data;
    const resource_mgr *resources;
};

struct ORVA_PROPERTY_MAP
{
    const ORVA_PROPERTY_MAP_ENTRY *entries;
};

// A hook refuses an edit by throwing this (through CORVAPropertyExchange::fail).
class CORVAPropException : public std::runtime_error
{
public:
    CORVAPropException() : std::runtime_error("property edit refused") {}
};

// What an edit hook is told: the value concerned, and in derived records the editor and proposal.
class CORVAPropertyExchange
{
public:
    explicit CORVAPropertyExchange(CORVAPropertyValue *value) noexcept : m_value(value) {}
    virtual ~CORVAPropertyExchange() = default;

    // Identity, not equality: true for that very member.
    bool operator()(const CORVAPropertyValue &value) const noexcept { return m_value == &value; }
    CORVAPropertyValue *value() const noexcept { return m_value; }
    [[noreturn]] void fail() const { throw CORVAPropException(); }

private:
    CORVAPropertyValue *m_value;
};

class CORVAPropertyEditCtrl;
class CORVAPropertyComboBox;
class CORVAPropertyDateTimeCtrl;
class CORVAPropertySelectableInt;
class CORVAPropertyDateTime;
class CORVAPropertyPathname;
class IORVAPropertyGridSite;
class CWnd;

using platform::ui::CDC;
using platform::ui::CRect;

// An edited text: the editor (null when committing) and the proposed text (null while opening).
class CORVAPropertyExchangeEdit : public CORVAPropertyExchange
{
public:
    CORVAPropertyExchangeEdit(CORVAPropertyValue *value, CORVAPropertyEditCtrl *edit,
                              const wchar_t *text) noexcept
        : CORVAPropertyExchange(value), m_edit(edit), m_text(text)
    {
    }
    CORVAPropertyEditCtrl *m_edit;
    const wchar_t *m_text;
};

// A choice of a selector: its item data (0 while the list is filled).
class CORVAPropertyExchangeCombo : public CORVAPropertyExchange
{
public:
    CORVAPropertyExchangeCombo(CORVAPropertyValue *value, CORVAPropertyComboBox *combo, int64_t data) noexcept
        : CORVAPropertyExchange(value), m_combo(combo), m_data(data)
    {
    }
    CORVAPropertyComboBox *m_combo;
    int64_t m_data;
};

// A choice of a selectable integer: the chosen integer as item data.
class CORVAPropertySIExchangeCombo : public CORVAPropertyExchange
{
public:
    CORVAPropertySIExchangeCombo(CORVAPropertyValue *value, CORVAPropertyComboBox *combo, int64_t data) noexcept
        : CORVAPropertyExchange(value), m_combo(combo), m_data(data)
    {
    }
    CORVAPropertyComboBox *m_combo;
    int64_t m_data;
};

// A picked time: the picker (null when committing) and the proposed time (null while opening).
class CORVAPropertyExchangeDateTime : public CORVAPropertyExchange
{
public:
    CORVAPropertyExchangeDateTime(CORVAPropertyValue *value, CORVAPropertyDateTimeCtrl *picker,
                                  const systime *time) noexcept
        : CORVAPropertyExchange(value), m_picker(picker), m_time(time)
    {
    }
    CORVAPropertyDateTimeCtrl *m_picker;
    const systime *m_time;
};

CORVAPropertyEditCtrl *PX_GetEdit(const CORVAPropertyExchange &px);
// Read a proposal into a scratch value of the same type; false when the record carries none.
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyInt &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyUint &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyFloat &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyDouble &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyString &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyPathname &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyBool &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertySelectableInt &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyDateTime &value);

// Given to GetDisplayText while a cell is drawn, so that a text can be shortened to fit.
struct EllipsisInfo
{
    CDC *dc;
    CRect rect;
};

// The base of every property value. Text chain: XML uses GetTextRaw, CSV and the editor GetText,
// the cell GetDisplayText. A rejected text leaves the value as it was. The grid is reached only
// through its site; mouse, key and cursor operations answer true when they handled the input.
class CORVAPropertyValue
{
public:
    CORVAPropertyValue() = default;
    CORVAPropertyValue(const CORVAPropertyValue &) = default;
    CORVAPropertyValue &operator=(const CORVAPropertyValue &) = default;

    virtual const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const;
    virtual const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const;
    virtual const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                          const EllipsisInfo *ellipsis = nullptr) const;
    virtual bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text);
    virtual void Canonicalize() {}
    virtual ~CORVAPropertyValue() = default;

    virtual void DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style, int64_t data,
                          bool focused) const;
    virtual void OnActivate(IORVAPropertyGridSite &grid);
    virtual void OnDeactivate(IORVAPropertyGridSite &grid, bool cancel);
    virtual bool OnLButtonDown(IORVAPropertyGridSite &grid, unsigned flags, CPoint point, bool activated);
    virtual bool OnLButtonUp(IORVAPropertyGridSite &grid, unsigned flags, CPoint point);
    virtual bool OnMouseMove(IORVAPropertyGridSite &grid, unsigned flags, CPoint point);
    virtual bool OnKeyDown(IORVAPropertyGridSite &grid, unsigned key, unsigned repeat, unsigned flags);
    virtual bool OnChar(IORVAPropertyGridSite &grid, unsigned character, unsigned repeat, unsigned flags);
    virtual bool OnSetCursor(IORVAPropertyGridSite &grid, CWnd *window, unsigned hit_test, unsigned message);
    virtual bool IsDescendants(IORVAPropertyGridSite &grid, CWnd *window) const;
    virtual bool IsNeedButton(uint32_t style, int64_t data) const;
    virtual void OnButtonClicked(IORVAPropertyGridSite &grid, uint32_t style, int64_t data);
    virtual void OnButtonClicked(IORVAPropertyGridSite &grid);
    virtual void OnSize(IORVAPropertyGridSite &grid);

    virtual bool Save(const xml::document_ptr &doc, const xml::element_ptr &element,
                      const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
                      int64_t data) const;
    virtual bool Load(const xml::element_ptr &element, const xml::named_node_map_ptr &attributes,
                      const wchar_t *name, uint32_t style, int64_t data);
    virtual bool SaveCSV(csv_file_writer &writer, const wchar_t *caption, uint32_t style, int64_t data,
                         bool end_record) const;

protected:
    // Tells the shown item OnPropClicked; with redraw, the value's text area is repainted after.
    void ButtonClicked(IORVAPropertyGridSite &grid, bool redraw);
};

// --- basic values ------------------------------------------------------------------------------

// A value edited as text in an in-place edit control: a click on the cell, Tab or F2 opens it,
// and a changed text is committed through the grid's hooks when the editor closes.
class CORVAPropertyEditValue : public CORVAPropertyValue
{
public:
    bool SetText(const wchar_t *text) { return SetTextRaw(0, 0, text); }

    void OnDeactivate(IORVAPropertyGridSite &grid, bool cancel) override;
    bool OnLButtonDown(IORVAPropertyGridSite &grid, unsigned flags, CPoint point, bool activated) override;
    bool OnKeyDown(IORVAPropertyGridSite &grid, unsigned key, unsigned repeat, unsigned flags) override;
    void OnSize(IORVAPropertyGridSite &grid) override;

    // Prepares the editor (its character filter); the base leaves the generic filter.
    virtual void OnBeginEdit(CORVAPropertyEditCtrl &edit);
    // The least and the most value a number takes, as texts; false for a value of no range.
    virtual bool GetRange(CStringW &least, CStringW &most) const;

protected:
    // Opens the editor with its whole text selected, so that typing replaces the value. False
    // when the grid already holds an editor or it cannot be made.
    bool begin_edit(IORVAPropertyGridSite &grid);
};

// Tells the user that the value of the row of the caption takes only numbers from least to most.
void ORVAPropertyRangeMessage(const wchar_t *caption, const wchar_t *least, const wchar_t *most);

class CORVAPropertyInt : public CORVAPropertyEditValue
{
public:
    explicit CORVAPropertyInt(int value = 0) noexcept : m_value(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void OnBeginEdit(CORVAPropertyEditCtrl &edit) override;
    bool GetRange(CStringW &least, CStringW &most) const override;
    int &operator*() noexcept { return m_value; }
    const int &operator*() const noexcept { return m_value; }

private:
    int m_value;
};

class CORVAPropertyUint : public CORVAPropertyEditValue
{
public:
    explicit CORVAPropertyUint(unsigned value = 0) noexcept : m_value(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void OnBeginEdit(CORVAPropertyEditCtrl &edit) override;
    bool GetRange(CStringW &least, CStringW &most) const override;
    unsigned &operator*() noexcept { return m_value; }
    const unsigned &operator*() const noexcept { return m_value; }

private:
    unsigned m_value;
};

// Written with 6 significant digits; Canonicalize rounds to what the text keeps.
class CORVAPropertyFloat : public CORVAPropertyEditValue
{
public:
    explicit CORVAPropertyFloat(float value = 0) noexcept : m_value(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void OnBeginEdit(CORVAPropertyEditCtrl &edit) override;
    bool GetRange(CStringW &least, CStringW &most) const override;
    void Canonicalize() override;
    float &operator*() noexcept { return m_value; }
    const float &operator*() const noexcept { return m_value; }

private:
    float m_value;
};

// Written with 15 significant digits.
class CORVAPropertyDouble : public CORVAPropertyEditValue
{
public:
    explicit CORVAPropertyDouble(double value = 0) noexcept : m_value(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void OnBeginEdit(CORVAPropertyEditCtrl &edit) override;
    bool GetRange(CStringW &least, CStringW &most) const override;
    void Canonicalize() override;
    double &operator*() noexcept { return m_value; }
    const double &operator*() const noexcept { return m_value; }

private:
    double m_value;
};

class CORVAPropertyString : public CORVAPropertyEditValue
{
public:
    CORVAPropertyString() = default;
    explicit CORVAPropertyString(const wchar_t *text) : m_value(text) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    // The "..." button: the open editor is committed, then the item is told.
    using CORVAPropertyEditValue::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid) override;
    CStringW &operator*() noexcept { return m_value; }
    const CStringW &operator*() const noexcept { return m_value; }
    CStringW *operator->() noexcept { return &m_value; }
    const CStringW *operator->() const noexcept { return &m_value; }

private:
    CStringW m_value;
};

// Resource texts of false and true (kind 0), or value/text pairs (kinds 1 and 2).
struct ORVAPropertyLabelTable
{
    int kind;
    const resource_mgr *resources;
    const void *entries;
};

// A value chosen from an in-place selector, filled and applied by do_exchange.
class CORVAPropertyComboValue : public CORVAPropertyValue
{
public:
    void DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style, int64_t data,
                  bool focused) const override;
    void OnDeactivate(IORVAPropertyGridSite &grid, bool cancel) override;
    bool OnLButtonDown(IORVAPropertyGridSite &grid, unsigned flags, CPoint point, bool activated) override;
    bool OnKeyDown(IORVAPropertyGridSite &grid, unsigned key, unsigned repeat, unsigned flags) override;
    bool IsDescendants(IORVAPropertyGridSite &grid, CWnd *window) const override;
    void OnSize(IORVAPropertyGridSite &grid) override;

    // Filling (apply false) lists the choices and selects the current one; applying takes the
    // choice of the item data through the hooks and answers whether the value changed.
    virtual bool do_exchange(IORVAPropertyGridSite &grid, bool apply, CORVAPropertyComboBox &selector,
                             int64_t data) = 0;
    virtual void OnComboCloseup(IORVAPropertyGridSite &grid);

protected:
    // The grid's selector, made and filled when there is none; null when it cannot be made.
    CORVAPropertyComboBox *begin_edit(IORVAPropertyGridSite &grid);
};

// Persistent "True"/"False"; "true" or "false" in any case are read, anything else refused.
class CORVAPropertyBool : public CORVAPropertyComboValue
{
public:
    explicit CORVAPropertyBool(bool value = false) noexcept : m_value(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    bool do_exchange(IORVAPropertyGridSite &grid, bool apply, CORVAPropertyComboBox &selector,
                     int64_t data) override;
    // The data word as a label table, or the built-in texts ("False", "True").
    static const ORVAPropertyLabelTable *get_labels(int64_t data);
    bool &operator*() noexcept { return m_value; }
    const bool &operator*() const noexcept { return m_value; }

protected:
    // The shown text of a truth value: the kind-0 table's resource texts, else "True"/"False".
    static const wchar_t *label_of(bool value, int64_t data, CStringW &buf);
    // "true" or "false" in any case.
    static bool parse_bool(const wchar_t *text, bool &value);
    // The two entries, true first; the selection only when there is a value.
    static void fill_selector(IORVAPropertyGridSite &grid, CORVAPropertyComboBox &selector, int64_t data,
                              const bool *selected);

private:
    bool m_value;
};

// Pairs of the kind-1 (value, resource text number) and kind-2 (value, text) label tables.
struct ORVAPropertyIdLabel
{
    int value;
    int text_id;
};
struct ORVAPropertyTextLabel
{
    int value;
    const wchar_t *text;
};

// An integer chosen from a label table (the entry's data word); persistent as "%d".
class CORVAPropertySelectableInt : public CORVAPropertyComboValue
{
public:
    explicit CORVAPropertySelectableInt(int value = 0) noexcept : m_value(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    bool do_exchange(IORVAPropertyGridSite &grid, bool apply, CORVAPropertyComboBox &selector,
                     int64_t data) override;
    // The largest number of entries offered; -1 for all.
    virtual int GetLimitCount() const { return -1; }
    static const ORVAPropertyLabelTable *get_labels(int64_t data);
    // A kind-1 or kind-2 table holds a pair for the key.
    static bool Find(const ORVAPropertyLabelTable &table, int key);
    int &operator*() noexcept { return m_value; }
    const int &operator*() const noexcept { return m_value; }

private:
    // Selects the entry of the current value (kind 0 by index, else by the pair's position).
    void select_current(CORVAPropertyComboBox &selector, int64_t data) const;

    int m_value;
};

// One choice of a list: the stored value and the shown label (the value when empty). A list ends
// with an item whose value is empty.
struct CORVAPropertyListItem
{
    CStringW value;
    CStringW label;
};

// A text chosen from a list; shows the label of the matching item.
class CORVAPropertyList : public CORVAPropertyComboValue
{
public:
    CORVAPropertyList() = default;
    explicit CORVAPropertyList(const wchar_t *text, const std::vector<CORVAPropertyListItem> *items = nullptr)
        : m_value(text), m_items(items)
    {
    }
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    bool do_exchange(IORVAPropertyGridSite &grid, bool apply, CORVAPropertyComboBox &selector,
                     int64_t data) override;
    // The data word as an item array ended by an empty value, or an empty list.
    static const CORVAPropertyListItem *get_labels(uint32_t style, int64_t data);
    CStringW &operator*() noexcept { return m_value; }
    const CStringW &operator*() const noexcept { return m_value; }

private:
    CStringW m_value;
    const std::vector<CORVAPropertyListItem> *m_items = nullptr;
};

// A Bool that may hold no value; when nullable, a blank text clears it.
template <class T> class CORVAPropertyNullableT;

template <> class CORVAPropertyNullableT<CORVAPropertyBool> : public CORVAPropertyBool
{
public:
    explicit CORVAPropertyNullableT(bool value = false, bool has_value = true, bool nullable = true) noexcept
        : CORVAPropertyBool(value), m_has_value(has_value), m_nullable(nullable)
    {
    }
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    bool do_exchange(IORVAPropertyGridSite &grid, bool apply, CORVAPropertyComboBox &selector,
                     int64_t data) override;

    bool has_value() const noexcept { return m_has_value; }
    bool value() const noexcept { return **static_cast<const CORVAPropertyBool *>(this); }
    bool value(bool fallback) const noexcept { return m_has_value ? value() : fallback; }
    void set_value(bool value) noexcept
    {
        **static_cast<CORVAPropertyBool *>(this) = value;
        m_has_value = true;
    }
    void set_null() noexcept
    {
        **static_cast<CORVAPropertyBool *>(this) = false;
        m_has_value = false;
    }

private:
    bool m_has_value;
    bool m_nullable;
};
using CORVAPropertyNullableBool = CORVAPropertyNullableT<CORVAPropertyBool>;
// A text that opens as a link when it starts with "http:", "https:" or "file:"; not editable.
class CORVAPropertyClickableString : public CORVAPropertyValue
{
public:
    CORVAPropertyClickableString() = default;
    explicit CORVAPropertyClickableString(const wchar_t *text) : m_value(text) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void DrawItem(IORVAPropertyGridSite &grid, CDC &dc, const CRect &rect, uint32_t style, int64_t data,
                  bool focused) const override;
    bool OnLButtonDown(IORVAPropertyGridSite &grid, unsigned flags, CPoint point, bool activated) override;
    bool OnSetCursor(IORVAPropertyGridSite &grid, CWnd *window, unsigned hit_test, unsigned message) override;
    virtual bool IsClickable() const;

    bool SetText(const wchar_t *text) { return SetTextRaw(0, 0, text); }
    CStringW &operator*() noexcept { return m_value; }
    const CStringW &operator*() const noexcept { return m_value; }
    CStringW *operator->() noexcept { return &m_value; }
    const CStringW *operator->() const noexcept { return &m_value; }

private:
    CStringW m_value;
};

class CORVAPropertyPathname;
// Chooses a path for a path value in place of the file dialog; false when nothing was chosen.
class IORVAPathNameHandler
{
public:
    virtual bool BrowsePath(CORVAPropertyPathname &value, pathname &path) = 0;

protected:
    ~IORVAPathNameHandler() = default;
};

// A path, drawn shortened to its cell; the "..." button browses through the file dialog (or the
// handler) and commits through the hooks.
class CORVAPropertyPathname : public CORVAPropertyEditValue
{
public:
    CORVAPropertyPathname() = default;
    explicit CORVAPropertyPathname(const pathname &path) : m_value(path) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                  const EllipsisInfo *ellipsis = nullptr) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    using CORVAPropertyEditValue::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid) override;

    void SetHandler(IORVAPathNameHandler *handler) noexcept { m_handler = handler; }
    pathname &operator*() noexcept { return m_value; }
    const pathname &operator*() const noexcept { return m_value; }
    pathname *operator->() noexcept { return &m_value; }
    const pathname *operator->() const noexcept { return &m_value; }

protected:
    pathname m_value;
    IORVAPathNameHandler *m_handler = nullptr;
};

// A folder; its button opens the folder chooser and stores the answer without the hooks.
class CORVAPropertyFolder : public CORVAPropertyPathname
{
public:
    using CORVAPropertyPathname::CORVAPropertyPathname;
    using CORVAPropertyPathname::OnButtonClicked;
    void OnButtonClicked(IORVAPropertyGridSite &grid) override;
};

// A time point (or, in formats 5 and 6, a duration) in milliseconds; the format index is the
// entry's style & 0xF. Persistent as the decimal millisecond count.
class CORVAPropertyDateTime : public CORVAPropertyValue
{
public:
    CORVAPropertyDateTime() = default;
    explicit CORVAPropertyDateTime(systime value) noexcept : m_value(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    void OnDeactivate(IORVAPropertyGridSite &grid, bool cancel) override;
    bool OnLButtonDown(IORVAPropertyGridSite &grid, unsigned flags, CPoint point, bool activated) override;
    bool OnKeyDown(IORVAPropertyGridSite &grid, unsigned key, unsigned repeat, unsigned flags) override;
    void OnSize(IORVAPropertyGridSite &grid) override;

    // Lets a hook limit the picker's hour field (1 to 9999); false without a picker.
    static bool SetMaxHours(const CORVAPropertyExchange &px, int hours);
    // The time as the format keeps it: milliseconds always dropped (local calendar fields), and
    // 1 seconds, 2 the time of day, 7 all but the year, 8 the day and time, 9 the date, 10 the
    // date and seconds set to their first value.
    static systime format_systime(int format, systime time);

    systime &operator*() noexcept { return m_value; }
    const systime &operator*() const noexcept { return m_value; }
    systime *operator->() noexcept { return &m_value; }
    const systime *operator->() const noexcept { return &m_value; }

protected:
    CORVAPropertyDateTimeCtrl *begin_edit(IORVAPropertyGridSite &grid);

private:
    systime m_value;
};

// The item every object shown in a property grid is built on.
class CORVAPropertyItemImpl : public CCmdTarget, public reference_counter_impl<CORVAPropertyItemImpl>
{
public:
    CORVAPropertyItemImpl();
    // The non-counting form, for items that live outside any intrusive_ptr.
    explicit CORVAPropertyItemImpl(bool uncounted);
    ~CORVAPropertyItemImpl() override;

    virtual void OnPropBeforeEdit(CORVAPropertyExchange &px);
    virtual void OnPropAfterEdit(CORVAPropertyExchange &px);
    virtual void OnPropBeforeApply(CORVAPropertyExchange &px);
    virtual bool OnPropValidate(CORVAPropertyExchange &px);
    virtual void OnPropClicked(CORVAPropertyExchange &px);
    virtual const wchar_t *OnPropContextMenu() const;
    virtual void OnPropBeforePopupContextMenu(CMenu &menu);
    virtual bool OnPropDblClk();
    virtual bool OnBeginDrag();
    virtual unsigned long OnDragMove(ORVADragInfo &info);
    virtual bool OnDrop(ORVADragInfo &info);
    virtual const wchar_t *TagName() const = 0;
    virtual xml::element_ptr Save(const xml::document_ptr &doc, const xml::node_ptr &parent);
    virtual bool SaveCSV(csv_file_writer &writer) const;
    virtual bool Load(const xml::element_ptr &element);
    virtual void Canonicalize();
    virtual bool OnPropIsVisible(CORVAPropertyExchange &px);
    virtual bool OnPropIsEnabled(CORVAPropertyExchange &px);
    virtual const ORVA_PROPERTY_MAP &GetPropertyMap() const;

    const CStringW &Name() const;
    void Rename(const wchar_t *name);

    // The value member a map entry addresses in this object.
    CORVAPropertyValue &ValueAt(const ORVA_PROPERTY_MAP_ENTRY &entry) const;

    // Map building: a class fills a vector once (function-local static) and finishes it.
    static void _CopyPropertyMapEntries(std::vector<ORVA_PROPERTY_MAP_ENTRY> &entries,
                                        const ORVA_PROPERTY_MAP_ENTRY *source);
    static void _AddGroupMapEntry(const CORVAPropertyItemImpl *item,
                                  std::vector<ORVA_PROPERTY_MAP_ENTRY> &entries, uint32_t caption_id,
                                  const resource_mgr *resources);
    static void _AddPropertyMapEntry(const CORVAPropertyItemImpl *item,
                                     std::vector<ORVA_PROPERTY_MAP_ENTRY> &entries,
                                     const CORVAPropertyValue &value, const wchar_t *name,
                                     uint32_t caption_id, uint32_t flags, int64_t data,
                                     const resource_mgr *resources);
    static void _FinishPropertyMapEntry(ORVA_PROPERTY_MAP &map,
                                        std::vector<ORVA_PROPERTY_MAP_ENTRY> &entries);

protected:
    // A value member, so that a derived class can list the name in its own map.
    CORVAPropertyString m_name;
};

} // namespace ORVA

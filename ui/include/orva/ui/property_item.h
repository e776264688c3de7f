// The property model of the user interface: an item owns its properties as plain value members
// and describes them once per class in a static map (row order, XML attribute names, CSV
// captions, per-row flags and a data word). Persistence walks the map: one element per item with
// one attribute per saved value, and caption/text records for CSV. Edits come back to the item
// through exchange records handed to a fixed set of hooks.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/string_type.h>
#include <orva/text_file.h>
#include <orva/ui/cmd_target.h>
#include <orva/xml_document.h>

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

CORVAPropertyEditCtrl *PX_GetEdit(const CORVAPropertyExchange &px);
// Read a proposal into a scratch value of the same type; false when the record carries none.
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyInt &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyUint &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyFloat &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyDouble &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyString &value);
bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyBool &value);

// The base of every property value. Text chain: XML uses GetTextRaw, CSV and the editor GetText,
// the cell GetDisplayText. A rejected text leaves the value as it was.
class CORVAPropertyValue
{
public:
    CORVAPropertyValue() = default;
    CORVAPropertyValue(const CORVAPropertyValue &) = default;
    CORVAPropertyValue &operator=(const CORVAPropertyValue &) = default;

    virtual const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const;
    virtual const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const;
    virtual const wchar_t *GetDisplayText(uint32_t style, int64_t data, CStringW &buf) const;
    virtual bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text);
    virtual void Canonicalize() {}
    virtual ~CORVAPropertyValue() = default;

    virtual bool IsNeedButton(uint32_t style, int64_t data) const;

    virtual bool Save(const xml::document_ptr &doc, const xml::element_ptr &element,
                      const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
                      int64_t data) const;
    virtual bool Load(const xml::element_ptr &element, const xml::named_node_map_ptr &attributes,
                      const wchar_t *name, uint32_t style, int64_t data);
    virtual bool SaveCSV(csv_file_writer &writer, const wchar_t *caption, uint32_t style, int64_t data,
                         bool end_record) const;
};

// --- basic values ------------------------------------------------------------------------------

class CORVAPropertyEditValue : public CORVAPropertyValue
{
public:
    bool SetText(const wchar_t *text) { return SetTextRaw(0, 0, text); }
};

class CORVAPropertyInt : public CORVAPropertyEditValue
{
public:
    explicit CORVAPropertyInt(int value = 0) noexcept : m_value(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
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

class CORVAPropertyComboValue : public CORVAPropertyValue
{
};

// Persistent "True"/"False"; "true" or "false" in any case are read, anything else refused.
class CORVAPropertyBool : public CORVAPropertyComboValue
{
public:
    explicit CORVAPropertyBool(bool value = false) noexcept : m_value(value) {}
    const wchar_t *GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const override;
    const wchar_t *GetText(uint32_t style, int64_t data, CStringW &buf) const override;
    bool SetTextRaw(uint32_t style, int64_t data, const wchar_t *text) override;
    bool &operator*() noexcept { return m_value; }
    const bool &operator*() const noexcept { return m_value; }

protected:
    // The shown text of a truth value: the kind-0 table's resource texts, else "True"/"False".
    static const wchar_t *label_of(bool value, int64_t data, CStringW &buf);
    // "true" or "false" in any case.
    static bool parse_bool(const wchar_t *text, bool &value);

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
    // The largest number of entries offered; -1 for all.
    virtual int GetLimitCount() const { return -1; }
    static const ORVAPropertyLabelTable *get_labels(int64_t data);
    // A kind-1 or kind-2 table holds a pair for the key.
    static bool Find(const ORVAPropertyLabelTable &table, int key);
    int &operator*() noexcept { return m_value; }
    const int &operator*() const noexcept { return m_value; }

private:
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

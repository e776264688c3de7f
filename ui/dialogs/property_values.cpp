// The basic property values: numbers, strings and truth values with their persistent and shown
// texts.
#include <orva/number_format.h>
#include <orva/resource_mgr.h>
#include <orva/text_scan.h>
#include <orva/ui/property_item.h>

#include <cmath>
#include <cwctype>

namespace ORVA
{
// The text lives in buf, so the returned pointer holds only until buf is changed or destroyed. The
// other number values work the same way.
const wchar_t *CORVAPropertyInt::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    buf.Format(L"%d", m_value);
    return buf.GetString();
}

bool CORVAPropertyInt::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    return parse_number(text, m_value, 10);
}

const wchar_t *CORVAPropertyUint::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    buf.Format(L"%u", m_value);
    return buf.GetString();
}

bool CORVAPropertyUint::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    return parse_number(text, m_value, 10);
}

const wchar_t *CORVAPropertyFloat::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    // Six significant digits, about what a float holds: 0.1f gives "0.1" rather than its longer
    // binary expansion, and 1234567 gives "1.23457e+06", so larger values lose digits in the text.
    buf.Format(L"%.*g", 6, static_cast<double>(m_value));
    return buf.GetString();
}

bool CORVAPropertyFloat::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    // Parsed into a local, so a refused text leaves m_value as it was.
    float value = 0;
    if (!parse_number(text, value) || !std::isfinite(value))
        return false;
    m_value = value;
    return true;
}

void CORVAPropertyFloat::Canonicalize()
{
    canonicalize_number(m_value);
}

const wchar_t *CORVAPropertyDouble::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3".
    buf.Format(L"%.*g", 15, m_value);
    return buf.GetString();
}

bool CORVAPropertyDouble::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    // As the float does: infinity and NaN are no value a user can mean.
    double value = 0;
    if (!parse_number(text, value) || !std::isfinite(value))
        return false;
    m_value = value;
    return true;
}

void CORVAPropertyDouble::Canonicalize()
{
    canonicalize_number(m_value);
}

// Returns the value's own buffer and leaves buf alone, so the pointer holds only until m_value
// changes.
const wchar_t *CORVAPropertyString::GetTextRaw(uint32_t, int64_t, CStringW &) const
{
    return m_value.GetString();
}

bool CORVAPropertyString::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    // Null counts as empty text, and no text is refused.
    m_value = text ? text : L"";
    return true;
}

const wchar_t *CORVAPropertyBool::GetTextRaw(uint32_t, int64_t, CStringW &) const
{
    // Fixed words, independent of any label table, and both are accepted back by parse_bool.
    return m_value ? L"True" : L"False";
}

// data carries a pointer to a label table as an integer. Zero gives a static table without
// resources, so the result is never null.
const ORVAPropertyLabelTable *CORVAPropertyBool::get_labels(int64_t data)
{
    static const int builtin_ids[] = {-1, -1};
    static const ORVAPropertyLabelTable builtin{0, nullptr, builtin_ids};
    const auto *table = reinterpret_cast<const ORVAPropertyLabelTable *>(data);
    return table ? table : &builtin;
}

const wchar_t *CORVAPropertyBool::label_of(bool value, int64_t data, CStringW &buf)
{
    const auto *table = reinterpret_cast<const ORVAPropertyLabelTable *>(data);
    if (table && table->kind == 0 && table->resources && table->entries)
    {
        // Entry 0 is the label for false and entry 1 the one for true. A table of another kind, or
        // one lacking resources or entries, falls through to the fixed words.
        const int *ids = static_cast<const int *>(table->entries);
        buf = table->resources->getString(static_cast<uint32_t>(ids[value ? 1 : 0]));
        return buf.GetString();
    }
    return value ? L"True" : L"False";
}

const wchar_t *CORVAPropertyBool::GetText(uint32_t, int64_t data, CStringW &buf) const
{
    return label_of(m_value, data, buf);
}

// Accepts exactly "true" or "false" in any letter case. Surrounding blanks are not skipped, so "
// true" is refused. On failure value is left untouched.
bool CORVAPropertyBool::parse_bool(const wchar_t *text, bool &value)
{
    if (!text)
        return false;
    auto same = [text](const wchar_t *word)
    {
        // word must be lower case, since only text is folded. A shorter text stops at its
        // terminator, which matches no letter: "tru" fails at index 3. The final test refuses a
        // longer one such as "trues".
        size_t i = 0;
        for (; word[i]; ++i)
            if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(word[i]))
                return false;
        return text[i] == L'\0';
    };
    if (same(L"true"))
        value = true;
    else if (same(L"false"))
        value = false;
    else
        return false;
    return true;
}

bool CORVAPropertyBool::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    return parse_bool(text, m_value);
}

const wchar_t *CORVAPropertyNullableBool::GetTextRaw(uint32_t style, int64_t data, CStringW &buf) const
{
    // A null value gives empty text, which SetTextRaw reads back as null when m_nullable is set.
    return m_has_value ? CORVAPropertyBool::GetTextRaw(style, data, buf) : L"";
}

const wchar_t *CORVAPropertyNullableBool::GetText(uint32_t, int64_t data, CStringW &buf) const
{
    return m_has_value ? label_of(value(), data, buf) : L"";
}

bool CORVAPropertyNullableBool::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    // Blank text means null only for a nullable value. Otherwise it goes on to parse_bool, which
    // refuses it, and the old value stays.
    if (m_nullable && (!text || *skip_white(text) == L'\0'))
    {
        set_null();
        return true;
    }
    bool parsed;
    if (!parse_bool(text, parsed))
        return false;
    set_value(parsed);
    return true;
}
} // namespace ORVA

namespace ORVA
{
// The number itself is the persistent text. The labels serve only GetText, so changing a label
// does not affect stored values.
const wchar_t *CORVAPropertySelectableInt::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    buf.Format(L"%d", m_value);
    return buf.GetString();
}

bool CORVAPropertySelectableInt::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    // The number is not checked against the label table. One without a label is kept, and GetText
    // shows it as empty text.
    return parse_number(text, m_value, 10);
}

const ORVAPropertyLabelTable *CORVAPropertySelectableInt::get_labels(int64_t data)
{
    // Unlike the truth value's get_labels, this can return null, so callers must test it.
    return reinterpret_cast<const ORVAPropertyLabelTable *>(data);
}

// Looks for a key in kinds 1 and 2. Kind 0 is read by index and has no keys, so it gives false.
// Kind 1 ends at text_id -1 and kind 2 at a null text, which leaves every number, -1 included,
// usable as a key.
bool CORVAPropertySelectableInt::Find(const ORVAPropertyLabelTable &table, int key)
{
    if (!table.entries)
        return false;
    if (table.kind == 1)
    {
        for (const auto *p = static_cast<const ORVAPropertyIdLabel *>(table.entries); p->text_id != -1; ++p)
            if (p->value == key)
                return true;
    }
    else if (table.kind == 2)
    {
        for (const auto *p = static_cast<const ORVAPropertyTextLabel *>(table.entries); p->text; ++p)
            if (p->value == key)
                return true;
    }
    return false;
}

const wchar_t *CORVAPropertySelectableInt::GetText(uint32_t, int64_t data, CStringW &buf) const
{
    const ORVAPropertyLabelTable *table = get_labels(data);
    // Tested before the kind, so a kind 2 table needs resources as well, although its texts come
    // from the entries.
    if (!table || !table->resources || !table->entries)
        return L"";
    if (table->kind == 0)
    {
        if (m_value < 0)
            return L"";
        const int *ids = static_cast<const int *>(table->entries);
        // The list has no stored length, so each id before the index is checked for the end mark
        // first. With ids {10, 11, -1}, value 5 stops at index 2 and never reads beyond it, while
        // value 2 is caught by the test after the loop.
        for (int i = 0; i < m_value; ++i)
            if (ids[i] == -1)
                return L"";
        if (ids[m_value] == -1)
            return L"";
        buf = table->resources->getString(static_cast<uint32_t>(ids[m_value]));
        return buf.GetString();
    }
    if (table->kind == 1)
    {
        for (const auto *p = static_cast<const ORVAPropertyIdLabel *>(table->entries); p->text_id != -1; ++p)
            if (p->value == m_value)
            {
                buf = table->resources->getString(static_cast<uint32_t>(p->text_id));
                return buf.GetString();
            }
        return L"";
    }
    if (table->kind == 2)
        for (const auto *p = static_cast<const ORVAPropertyTextLabel *>(table->entries); p->text; ++p)
            if (p->value == m_value)
                return p->text;
    return L"";
}

const wchar_t *CORVAPropertyList::GetTextRaw(uint32_t, int64_t, CStringW &) const
{
    return m_value.GetString();
}

bool CORVAPropertyList::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    // Any text is accepted, including one that matches no item. GetText then shows it as empty.
    m_value = text ? text : L"";
    return true;
}

const CORVAPropertyListItem *CORVAPropertyList::get_labels(uint32_t, int64_t data)
{
    // A single default item, whose empty value is the end mark, so callers can walk the result
    // without a null test.
    static const CORVAPropertyListItem property_list_empty[1];
    const auto *items = reinterpret_cast<const CORVAPropertyListItem *>(data);
    return items ? items : property_list_empty;
}

const wchar_t *CORVAPropertyList::GetText(uint32_t style, int64_t data, CStringW &) const
{
    auto shown = [](const CORVAPropertyListItem &item)
    { return item.label.IsEmpty() ? item.value.GetString() : item.label.GetString(); };
    // The value's own items win over those in data, but only when there are some. An item with an
    // empty value can match here, whereas in the data array it ends the list.
    if (m_items && !m_items->empty())
    {
        for (const CORVAPropertyListItem &item : *m_items)
            if (item.value == m_value)
                return shown(item);
        return L"";
    }
    for (const CORVAPropertyListItem *p = get_labels(style, data); !p->value.IsEmpty(); ++p)
        if (p->value == m_value)
            return shown(*p);
    return L"";
}
} // namespace ORVA

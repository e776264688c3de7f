// Property items: map building, the XML attribute and CSV forms walked over the map, and the
// base behaviour of values and exchange records.
#include <orva/resource_mgr.h>
#include <orva/ui/property_item.h>

namespace ORVA
{
// --- values ------------------------------------------------------------------------------------

const wchar_t *CORVAPropertyValue::GetTextRaw(uint32_t, int64_t, CStringW &) const
{
    // Lowest step of the text chain: GetDisplayText falls back to GetText, and GetText to this. A
    // type that overrides only GetTextRaw so gets all three forms, while one that overrides
    // GetText leaves the raw form alone.
    return L"";
}

const wchar_t *CORVAPropertyValue::GetText(uint32_t style, int64_t data, CStringW &buf) const
{
    return GetTextRaw(style, data, buf);
}

const wchar_t *CORVAPropertyValue::GetDisplayText(uint32_t style, int64_t data, CStringW &buf,
                                                  const EllipsisInfo *) const
{
    return GetText(style, data, buf);
}

bool CORVAPropertyValue::SetTextRaw(uint32_t, int64_t, const wchar_t *)
{
    // Types without an override refuse all text. Load ignores this answer and still reports that
    // the attribute was found.
    return false;
}

bool CORVAPropertyValue::IsNeedButton(uint32_t style, int64_t) const
{
    // A disabled property gets no button even if its style asks for one.
    return (style & ORVA_PROP_BUTTON) != 0 && (style & ORVA_PROP_DISABLED) == 0;
}

bool CORVAPropertyValue::Save(const xml::document_ptr &doc, const xml::element_ptr &,
                              const xml::named_node_map_ptr &attributes, const wchar_t *name, uint32_t style,
                              int64_t data) const
{
    CStringW buf;
    // The raw form is stored, not the shown one: an angle goes out as its plain number, not as
    // degrees, minutes and seconds. The pointer may refer to buf, so buf must live until the
    // attribute has been made.
    const wchar_t *text = GetTextRaw(style, data, buf);
    attributes->setNamedItem(xml::createAttribute(doc, name, text));
    return true;
}

bool CORVAPropertyValue::Load(const xml::element_ptr &, const xml::named_node_map_ptr &attributes,
                              const wchar_t *name, uint32_t style, int64_t data)
{
    std::optional<CStringW> text = xml::getAttributeText(attributes, name);
    // Without the attribute the value is left untouched and the caller gets false.
    if (!text)
        return false;
    // The member keeps its value when the text is refused; the attribute was there all the same.
    SetTextRaw(style, data, text->GetString());
    return true;
}

bool CORVAPropertyValue::SaveCSV(csv_file_writer &writer, const wchar_t *caption, uint32_t style,
                                 int64_t data, bool end_record) const
{
    CStringW buf;
    if (!writer.put(csv_file_writer::separator_after, caption))
        return false;
    // CSV takes the form meant for reading, GetText, where Save takes the raw one. The caption
    // goes out first with a separator, and a failed write ends the record at that point.
    if (!writer.put(GetText(style, data, buf)))
        return false;
    // With end_record false the line stays open, so the caller can add more fields to it.
    return !end_record || writer.put_newline();
}

// --- exchange ----------------------------------------------------------------------------------

CORVAPropertyEditCtrl *PX_GetEdit(const CORVAPropertyExchange &px)
{
    // The cast gives null for any other kind of exchange record, so callers must expect null.
    const auto *edit = dynamic_cast<const CORVAPropertyExchangeEdit *>(&px);
    return edit ? edit->m_edit : nullptr;
}

namespace
{
// False covers three cases: px is not an edit record, it carries no text, or the value refused the
// text. Style and data are passed as 0, so a setter used here cannot depend on the flags of the
// map entry.
bool property_item_edit_proposal(const CORVAPropertyExchange &px, CORVAPropertyValue &value)
{
    const auto *edit = dynamic_cast<const CORVAPropertyExchangeEdit *>(&px);
    return edit && edit->m_text && value.SetTextRaw(0, 0, edit->m_text);
}
} // namespace

bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyInt &value)
{
    return property_item_edit_proposal(px, value);
}

bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyUint &value)
{
    return property_item_edit_proposal(px, value);
}

bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyFloat &value)
{
    return property_item_edit_proposal(px, value);
}

bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyDouble &value)
{
    return property_item_edit_proposal(px, value);
}

bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyString &value)
{
    return property_item_edit_proposal(px, value);
}

bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyPathname &value)
{
    return property_item_edit_proposal(px, value);
}

bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertySelectableInt &value)
{
    const auto *combo = dynamic_cast<const CORVAPropertySIExchangeCombo *>(&px);
    // This type is set from the data of the chosen combo entry and not from text, so a plain edit
    // record is refused and value stays as it was.
    if (!combo)
        return false;
    *value = static_cast<int>(combo->m_data);
    return true;
}

bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyDateTime &value)
{
    const auto *picked = dynamic_cast<const CORVAPropertyExchangeDateTime *>(&px);
    // Both the record type and a non-null time are needed before the pointer is followed.
    if (!picked || !picked->m_time)
        return false;
    *value = *picked->m_time;
    return true;
}

bool PX_GetValue(const CORVAPropertyExchange &px, CORVAPropertyBool &value)
{
    const auto *combo = dynamic_cast<const CORVAPropertyExchangeCombo *>(&px);
    if (!combo)
        return false;
    *value = combo->m_data != 0;
    return true;
}

// --- items -------------------------------------------------------------------------------------

CORVAPropertyItemImpl::CORVAPropertyItemImpl() = default;

CORVAPropertyItemImpl::CORVAPropertyItemImpl(bool uncounted)
    : reference_counter_impl<CORVAPropertyItemImpl>(uncounted)
{
}

CORVAPropertyItemImpl::~CORVAPropertyItemImpl() = default;

// The hooks from here to OnPropIsEnabled are neutral defaults: notifications do nothing,
// validation accepts, items are visible and enabled, and double clicks, drags and drops are
// declined. A derived item overrides just those it needs.
void CORVAPropertyItemImpl::OnPropBeforeEdit(CORVAPropertyExchange &) {}
void CORVAPropertyItemImpl::OnPropAfterEdit(CORVAPropertyExchange &) {}
void CORVAPropertyItemImpl::OnPropBeforeApply(CORVAPropertyExchange &) {}
bool CORVAPropertyItemImpl::OnPropValidate(CORVAPropertyExchange &)
{
    return true;
}
void CORVAPropertyItemImpl::OnPropClicked(CORVAPropertyExchange &) {}
const wchar_t *CORVAPropertyItemImpl::OnPropContextMenu() const
{
    return nullptr;
}
void CORVAPropertyItemImpl::OnPropBeforePopupContextMenu(CMenu &) {}
bool CORVAPropertyItemImpl::OnPropDblClk()
{
    return false;
}
bool CORVAPropertyItemImpl::OnBeginDrag()
{
    return false;
}
unsigned long CORVAPropertyItemImpl::OnDragMove(ORVADragInfo &)
{
    return 0;
}
bool CORVAPropertyItemImpl::OnDrop(ORVADragInfo &)
{
    return false;
}
// SaveCSV asks this hook too, so an override that hides a property also drops its CSV row.
bool CORVAPropertyItemImpl::OnPropIsVisible(CORVAPropertyExchange &)
{
    return true;
}
bool CORVAPropertyItemImpl::OnPropIsEnabled(CORVAPropertyExchange &)
{
    return true;
}

const ORVA_PROPERTY_MAP &CORVAPropertyItemImpl::GetPropertyMap() const
{
    // The walks over a map stop only at an entry with offset -1, so even an empty map needs this
    // one. Both objects are static because a reference to the map is returned.
    static const ORVA_PROPERTY_MAP_ENTRY end_only[] = {{-1, nullptr, 0, 0, 0, nullptr}};
    static const ORVA_PROPERTY_MAP map{end_only};
    return map;
}

const CStringW &CORVAPropertyItemImpl::Name() const
{
    return *m_name;
}

// Null is taken as an empty name.
void CORVAPropertyItemImpl::Rename(const wchar_t *name)
{
    *m_name = name ? name : L"";
}

CORVAPropertyValue &CORVAPropertyItemImpl::ValueAt(const ORVA_PROPERTY_MAP_ENTRY &entry) const
{
    // The map's offsets were taken on a prototype of the same class.
    auto *base = reinterpret_cast<char *>(const_cast<CORVAPropertyItemImpl *>(this));
    // The offset counts bytes from the CORVAPropertyItemImpl part of the object, so base must
    // start from that type and not from a derived pointer. Entries without a value must be
    // filtered out before the call: a group entry has offset 0 and would address the item itself.
    return *reinterpret_cast<CORVAPropertyValue *>(base + entry.offset);
}

xml::element_ptr CORVAPropertyItemImpl::Save(const xml::document_ptr &doc, const xml::node_ptr &parent)
{
    xml::element_ptr element = doc->createElement(TagName());
    xml::named_node_map_ptr attributes = element->attributes();
    // Runs in map order up to the end marker. The result of each value's Save is dropped, so one
    // failure does not keep the others from being written.
    for (const ORVA_PROPERTY_MAP_ENTRY *e = GetPropertyMap().entries; e->offset != -1; ++e)
        if ((e->flags & (ORVA_PROP_NOVALUE | ORVA_PROP_NOSAVE)) == 0)
            ValueAt(*e).Save(doc, element, attributes, e->name, e->flags, e->data);
    parent->appendChild(element);
    return element;
}

bool CORVAPropertyItemImpl::Load(const xml::element_ptr &element)
{
    xml::named_node_map_ptr attributes = element->attributes();
    // Results are dropped here as well, and the method returns true even when attributes are
    // missing. Values using the base Load then keep what they had, while the coordinate lines end
    // up empty.
    for (const ORVA_PROPERTY_MAP_ENTRY *e = GetPropertyMap().entries; e->offset != -1; ++e)
        if ((e->flags & (ORVA_PROP_NOVALUE | ORVA_PROP_NOLOAD)) == 0)
            ValueAt(*e).Load(element, attributes, e->name, e->flags, e->data);
    return true;
}

void CORVAPropertyItemImpl::Canonicalize()
{
    // Any one of the three flags excludes a value, so only those that are both saved and loaded
    // are brought to canonical form.
    for (const ORVA_PROPERTY_MAP_ENTRY *e = GetPropertyMap().entries; e->offset != -1; ++e)
        if ((e->flags & (ORVA_PROP_NOVALUE | ORVA_PROP_NOSAVE | ORVA_PROP_NOLOAD)) == 0)
            ValueAt(*e).Canonicalize();
}

bool CORVAPropertyItemImpl::SaveCSV(csv_file_writer &writer) const
{
    for (const ORVA_PROPERTY_MAP_ENTRY *e = GetPropertyMap().entries; e->offset != -1; ++e)
    {
        // The cast turns the top bit of the flags into the sign. An entry with that bit set is
        // skipped before the CSV flag is looked at, so the flag cannot bring it back.
        if (static_cast<int32_t>(e->flags) < 0)
            continue;
        // ORVA_PROP_CSV overrides the other three: a hidden entry that carries it still gets a
        // row, provided the visibility hook below agrees.
        if ((e->flags & ORVA_PROP_CSV) == 0 &&
            (e->flags & (ORVA_PROP_HIDDEN | ORVA_PROP_NOSAVE | ORVA_PROP_NOCSV)) != 0)
            continue;
        CORVAPropertyValue &value = ValueAt(*e);
        // The record carries the value's address, by which the hook can tell which property is
        // being asked about.
        CORVAPropertyExchange px(&value);
        if (!const_cast<CORVAPropertyItemImpl *>(this)->OnPropIsVisible(px))
            continue;
        // An entry without resources is still written, with an empty caption. The local string
        // must live through the SaveCSV call that uses its buffer.
        CStringW caption = e->resources ? e->resources->getString(e->caption_id) : CStringW();
        // The first failed write ends the export with false; rows written before it remain.
        if (!value.SaveCSV(writer, caption.GetString(), e->flags, e->data, true))
            return false;
    }
    return true;
}

void CORVAPropertyItemImpl::_CopyPropertyMapEntries(std::vector<ORVA_PROPERTY_MAP_ENTRY> &entries,
                                                    const ORVA_PROPERTY_MAP_ENTRY *source)
{
    // The end marker is not copied, so entries added afterwards stay reachable.
    for (; source->offset != -1; ++source)
        entries.push_back(*source);
}

void CORVAPropertyItemImpl::_AddGroupMapEntry(const CORVAPropertyItemImpl *,
                                              std::vector<ORVA_PROPERTY_MAP_ENTRY> &entries,
                                              uint32_t caption_id, const resource_mgr *resources)
{
    // A heading has no value, and its offset is 0 because -1 would end every walk at this point.
    entries.push_back({0, nullptr, caption_id, ORVA_PROP_GROUP_FLAGS, 0, resources});
}

void CORVAPropertyItemImpl::_AddPropertyMapEntry(const CORVAPropertyItemImpl *item,
                                                 std::vector<ORVA_PROPERTY_MAP_ENTRY> &entries,
                                                 const CORVAPropertyValue &value, const wchar_t *name,
                                                 uint32_t caption_id, uint32_t flags, int64_t data,
                                                 const resource_mgr *resources)
{
    // The value must be a member of item for the difference to mean anything. If it lies 48 bytes
    // into the prototype, 48 is stored, and ValueAt adds 48 to the address of whichever item is
    // being walked.
    const int64_t offset = reinterpret_cast<const char *>(&value) - reinterpret_cast<const char *>(item);
    entries.push_back({offset, name, caption_id, flags, data, resources});
}

void CORVAPropertyItemImpl::_FinishPropertyMapEntry(ORVA_PROPERTY_MAP &map,
                                                    std::vector<ORVA_PROPERTY_MAP_ENTRY> &entries)
{
    // Markers that came in with the entries are removed first, since a walk would stop at the
    // earliest one and miss what follows. A single new marker then closes the list.
    std::erase_if(entries, [](const ORVA_PROPERTY_MAP_ENTRY &e) { return e.offset == -1; });
    entries.push_back({-1, nullptr, 0, 0, 0, nullptr});
    // The map only borrows the vector's storage, so this comes after the last push_back. The
    // vector must outlive the map and must not grow later, or the pointer would dangle.
    map.entries = entries.data();
}
} // namespace ORVA

// The element walk and writer drivers of every KML element and the codecs of KML values.
#include <orva/ui/kml/kml_objects.h>

#include <orva/text_scan.h>
#include <orva/ui/frame_wnd.h>

#include <platform/text_format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>
#include <string_view>

namespace ORVA::KML
{
namespace
{
// Reader and writer must use this same factor: append_degrees tests its text by multiplying with
// it exactly as parse_coordinates does, so a change in one place alone breaks the exact round
// trip.
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

// The words of an enumeration, by value.
struct word_table
{
    const wchar_t *const *words;
    // parse_word and append_word stay below this bound, so it has to match the array behind words.
    int32_t count;
};

// The index of a word is the value held in the field, for this table and the ones below. Inserting
// or reordering words changes what stored values mean.
constexpr const wchar_t *kAltitudeModes[] = {L"clampToGround", L"relativeToGround", L"absolute"};
constexpr const wchar_t *kColorModes[] = {L"normal", L"random"};
constexpr const wchar_t *kDisplayModes[] = {L"default", L"hide"};
constexpr const wchar_t *kStyleStates[] = {L"normal", L"highlight"};
// parse_units stores an index into this table, while unitsEnum_string compares with the units_
// constants, so the order here has to agree with them.
constexpr const wchar_t *kUnits[] = {L"fraction", L"pixels", L"insetPixels"};
constexpr const wchar_t *kListItemTypes[] = {L"check", L"checkOffOnly", L"checkHideChildren", L"radioFolder"};
// Bit k of the item-icon state.
constexpr const wchar_t *kItemIconModes[] = {L"open",      L"closed",    L"error",
                                             L"fetching0", L"fetching1", L"fetching2"};

// The array length is deduced, so a word added to a table is counted without a second edit.
template <size_t N> constexpr word_table table(const wchar_t *const (&words)[N])
{
    return word_table{words, static_cast<int32_t>(N)};
}

// Matches the whole text, case included, so "Absolute" is not found. On failure the field keeps
// its earlier value, which lets a default survive an unknown word.
bool parse_word(int32_t &field, const wchar_t *text, word_table words)
{
    if (text == nullptr)
        return false;
    for (int32_t i = 0; i < words.count; ++i)
        if (std::wcscmp(text, words.words[i]) == 0)
        {
            field = i;
            return true;
        }
    return false;
}

// A value outside the table writes no element at all rather than an invented word.
void append_word(const xml::document_ptr &doc, const xml::element_ptr &parent, const wchar_t *name,
                 int32_t value, word_table words)
{
    if (value >= 0 && value < words.count)
        Object::append_element(doc, parent, name, words.words[value]);
}

bool is_xml_space(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// A decimal number as the C library reads it, correctly rounded, so the shortest text written for
// a coordinate reads back to the same value. *end is the text itself when no number is there.
double read_number(const wchar_t *text, const wchar_t **end)
{
    char buffer[128];
    size_t n = 0;
    const wchar_t *p = text;
    if (*p == L'+')
        ++p;
    // Only ASCII characters pass this test, so narrowing them for std::from_chars loses nothing.
    // The run may hold more than one number; from_chars decides where the first one stops. The
    // leading plus is stepped over above because from_chars does not take one.
    while (n + 1 < sizeof buffer &&
           ((*p >= L'0' && *p <= L'9') || *p == L'.' || *p == L'-' || *p == L'+' || *p == L'e' || *p == L'E'))
        buffer[n++] = static_cast<char>(*p++);
    double value = 0;
    const std::from_chars_result read = std::from_chars(buffer, buffer + n, value);
    if (read.ptr == buffer || (read.ec != std::errc() && read.ec != std::errc::result_out_of_range))
    {
        *end = text;
        return 0;
    }
    *end = p - (buffer + n - read.ptr);
    return value;
}

const wchar_t *skip_blanks(const wchar_t *p)
{
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

// Walks depth first, so the text of nested elements joins in document order. Comments and
// processing instructions contribute nothing, and out is appended to, not cleared.
void collect_text(const xml::node_ptr &node, CStringW &out)
{
    for (xml::node_ptr child = node->firstChild(); child; child = child->nextSibling())
    {
        const xml::node_type type = child->nodeType();
        if (type == xml::node_type::NODE_TEXT || type == xml::node_type::NODE_CDATA_SECTION)
        {
            if (const std::optional<std::wstring> value = child->nodeValue())
                out.Append(value->c_str(), static_cast<int>(value->size()));
        }
        else if (type == xml::node_type::NODE_ELEMENT)
            collect_text(child, out);
    }
}

// The C library's whole-number reading: white space, one sign, digits; out-of-range values stop
// at the limits of the type.
int32_t text_to_int(const wchar_t *text)
{
    while (std::iswspace(static_cast<wint_t>(*text)))
        ++text;
    bool negative = false;
    if (*text == L'+' || *text == L'-')
        negative = *text++ == L'-';
    // The magnitude is gathered without its sign in 64 bits, because the lowest int32_t has a
    // magnitude one larger than INT_MAX.
    int64_t value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text)
    {
        value = value * 10 + (*text - L'0');
        // Clamping after each digit keeps the next multiplication far inside 64 bits, however long
        // the text is. "-9999999999" stops at 2147483648 and is negated to INT_MIN, while the same
        // digits without the sign return INT_MAX.
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int32_t>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int32_t>(value);
}

// Reads the leading number and ignores what follows it, so "12abc" gives 12; text with no number
// gives 0.
double text_to_double(const wchar_t *text)
{
    return std::wcstod(text, nullptr);
}

bool parse_angle(angle_2<double> &field, const wchar_t *text, double low, double high)
{
    if (text == nullptr)
        return false;
    const double degrees = text_to_double(text);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The limits are in degrees and inclusive, and a refused value leaves the field as it was.
    if (!(degrees >= low && degrees <= high))
        return false;
    // Fields hold radians; only the text and the limits are in degrees.
    field.value = degrees * kDegreesToRadians;
    return true;
}

// Numbers of these magnitudes are written in plain decimals ("140", "0.00015"): readers of
// coordinates that take no exponent exist, and an exponent on a coordinate ("1.4e+02") puzzles
// whoever reads the file.
bool ordinary_magnitude(double value)
{
    const double magnitude = std::fabs(value);
    return magnitude == 0 || (magnitude >= 1e-7 && magnitude < 1e15);
}

// The shortest text of value for which accepts(read back value) holds: in plain decimals for an
// ordinary magnitude, else in the shortest general form; false when no text of up to 17
// significant digits is accepted.
template <class Accepts> bool append_shortest_accepted(CStringA &out, double value, const Accepts &accepts)
{
    char buffer[96];
    size_t length = 0;
    const bool plain = ordinary_magnitude(value);
    // Leaves its candidate in buffer and length, even a rejected one, so the last call made must
    // be the accepted one when the text is appended.
    const auto reads_back = [&](int precision)
    {
        const std::to_chars_result written =
            plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision)
                  : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
        if (written.ec != std::errc())
            return false;
        length = static_cast<size_t>(written.ptr - buffer);
        double read = 0;
        const std::from_chars_result parsed = std::from_chars(buffer, written.ptr, read);
        return parsed.ec == std::errc() && accepts(read);
    };
    if (!std::isfinite(value))
        return false;
    // Decimals after the point, or significant digits; a text that reads back right almost
    // always stays right with more digits, so a search finds the fewest, and a search misled by
    // an exception falls back to counting up.
    const int leading_zeros =
        value == 0 ? 0 : std::max(0, -static_cast<int>(std::floor(std::log10(std::fabs(value)))));
    const int most = plain ? 17 + leading_zeros : 17;
    // Precision means decimals after the point in the plain form, where 0 is useful ("140"), and
    // significant digits in the general form, which starts at 1.
    int low = plain ? 0 : 1, high = most;
    while (low < high)
    {
        const int middle = (low + high) / 2;
        if (reads_back(middle))
            high = middle;
        else
            low = middle + 1;
    }
    // The search may have ended on a rejected or a longer candidate, so the chosen precision is
    // formatted again to refill the buffer.
    bool found = reads_back(low);
    for (int precision = plain ? 0 : 1; !found && precision <= most; ++precision)
        found = reads_back(precision);
    if (!found)
        return false;
    out.Append(buffer, static_cast<int>(length));
    return true;
}

// The shortest text of a degree value that reads back (through parse_coordinates' conversion)
// to exactly the angle held, so that a file read and written again keeps its numbers.
void append_degrees(CStringA &out, double radians)
{
    const double degrees = radians * kRadiansToDegrees;
    if (append_shortest_accepted(out, degrees, [&](double read) { return read * kDegreesToRadians == radians; }))
        return;
    // Reached when no candidate converts back to exactly these radians. The degree value is then
    // written in its own shortest form, which may land on a neighbouring angle.
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, degrees);
    out.Append(buffer, static_cast<int>(written.ptr - buffer));
}

void append_shortest(CStringA &out, double value)
{
    if (append_shortest_accepted(out, value, [&](double read) { return read == value; }))
        return;
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.Append(buffer, static_cast<int>(written.ptr - buffer));
}

// Longitude goes first, the reverse of the argument order of latlon, and the altitude is written
// even when it is 0. Longitude 19, latitude 37 and no altitude become "19,37,0".
void format_position(CStringA &out, const latlonalt &p)
{
    append_degrees(out, p.longitude);
    out += ',';
    append_degrees(out, p.latitude);
    out += ',';
    append_shortest(out, p.altitude);
}

// xsd:boolean's words, white space around them allowed as for every value.
bool boolean_word(const wchar_t *text, bool &value)
{
    while (is_xml_space(*text))
        ++text;
    const wchar_t *end = text + std::wcslen(text);
    while (end > text && is_xml_space(end[-1]))
        --end;
    const std::wstring_view word(text, static_cast<size_t>(end - text));
    if (word == L"true")
        value = true;
    else if (word == L"false")
        value = false;
    else
        return false;
    return true;
}
} // namespace

Object::~Object() = default;

// Trims only the ends; white space inside the text stays. An element holding nothing but white
// space therefore counts as not present, the same as an empty one.
Object::text::text(const xml::node_ptr &node)
{
    if (!node)
        return;
    collect_text(node, m_text);
    int begin = 0, end = m_text.GetLength();
    while (begin < end && is_xml_space(m_text[begin]))
        ++begin;
    while (end > begin && is_xml_space(m_text[end - 1]))
        --end;
    m_text = m_text.Mid(begin, end - begin);
    m_present = !m_text.IsEmpty();
}

// --- Drivers ----------------------------------------------------------------------------------

namespace
{
// The reader in progress on this thread: the prefix its names drop, the fragment that holds what
// it keeps, and the element position of the child being handed to parse_element.
struct reader_state
{
    // Stored with its colon, for instance "kml:", or empty when names carry no prefix.
    std::wstring prefix;
    // One fragment is shared by the elements kept during a read, which spares a new document for
    // each of them.
    xml::node_ptr keeper;
    size_t position = 0;
    // Number of reading_scope objects alive on this thread; the other members are set up and
    // cleared only as it leaves and returns to 0.
    int depth = 0;
};
thread_local reader_state t_reader;
} // namespace

// Only the outermost scope sets the state. A nested scope just raises the depth, so its prefix
// argument is ignored and the outer prefix stays in force.
Object::reading_scope::reading_scope(const std::wstring &kml_prefix)
{
    if (t_reader.depth++ == 0)
    {
        t_reader.prefix = kml_prefix.empty() ? std::wstring() : kml_prefix + L":";
        t_reader.keeper = xml::node_ptr();
    }
}

Object::reading_scope::~reading_scope()
{
    // Lets go of the state at the outermost scope only, so that a nested read ending early does
    // not take the prefix and keeper from the one around it.
    if (--t_reader.depth == 0)
    {
        t_reader.prefix.clear();
        t_reader.keeper = xml::node_ptr();
    }
}

// Drops the prefix of the read in progress and no other: with "kml:" set, "kml:Point" becomes
// "Point", while "gx:Track" is returned whole. The length test keeps a name that is nothing but
// the prefix from becoming empty.
CStringW Object::element_name(const xml::node_ptr &node)
{
    std::wstring name = node->nodeName();
    if (!t_reader.prefix.empty() && name.size() > t_reader.prefix.size() &&
        name.compare(0, t_reader.prefix.size(), t_reader.prefix) == 0)
        name.erase(0, t_reader.prefix.size());
    return CStringW(name.c_str());
}

// Callers must go on with the returned node, not the argument, since the returned one is the node
// in the fragment. Outside a reading_scope there is no shared keeper, so a document is created for
// this one node.
xml::node_ptr Object::keep_copy(const xml::node_ptr &node)
{
    if (t_reader.depth == 0)
        return platform::xml::create_document()->createDocumentFragment()->appendChild(node);
    if (!t_reader.keeper)
        t_reader.keeper = platform::xml::create_document()->createDocumentFragment();
    // A node of the file's document is copied into the keeper's.
    return t_reader.keeper->appendChild(node);
}

void Object::parse(const xml::node_ptr &node)
{
    parse(node, {});
}

// The attributes named in read_attributes are ones the caller reads itself. They are not kept,
// because save would otherwise bring back the file's old value whenever the model leaves that
// attribute out.
void Object::parse(const xml::node_ptr &node, std::initializer_list<const wchar_t *> read_attributes,
                   bool keep_attributes)
{
    if (const xml::named_node_map_ptr attributes = node->attributes())
    {
        if (const xml::attribute_ptr attribute = attributes->getNamedItem(L"id"))
            id = attribute->nodeValue().value_or(std::wstring()).c_str();
        const int32_t count = keep_attributes ? attributes->length() : 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const xml::attribute_ptr attribute = attributes->item(i);
            if (!attribute)
                continue;
            const std::wstring name = attribute->nodeName();
            if (name == L"id" || std::any_of(read_attributes.begin(), read_attributes.end(),
                                             [&](const wchar_t *read) { return name == read; }))
                continue;
            m_kept_attributes.emplace_back(CStringW(name.c_str()),
                                           CStringW(attribute->nodeValue().value_or(std::wstring()).c_str()));
        }
    }
    read_children(node);
}

void Object::read_children(const xml::node_ptr &node)
{
    // Elements kept by an earlier read of the same object already have their siblings described,
    // so only those added from here on are passed to describe_siblings.
    const size_t kept_before = m_kept.size();
    // Counts elements only, in step with the count in describe_siblings; text and comments do not
    // advance it.
    size_t position = 0;
    for (xml::node_ptr child = node->firstChild(); child; child = child->nextSibling())
    {
        const bool element = child->nodeType() == xml::node_type::NODE_ELEMENT;
        // Set again for every child: reading an earlier one changed it.
        t_reader.position = position;
        // Nodes that are not elements are handed over too, under their raw node name, so an
        // override has to check the node type or the name.
        parse_element(child, element ? element_name(child) : CStringW(child->nodeName().c_str()));
        if (element)
            ++position;
    }
    // The description is needed only to place kept elements, so its cost is skipped when this read
    // kept none.
    if (m_kept.size() > kept_before)
        describe_siblings(node, m_kept, kept_before);
}

// Records the order of the parent's elements, each either as an index into kept or as a name with
// its occurrence. For name, x, name with x kept at index 0, the list is name 0, kept 0, name 1.
// The kept entries from first on must be in ascending position, as read_children produces them.
void Object::describe_siblings(const xml::node_ptr &parent, std::vector<kept_element> &kept, size_t first)
{
    auto siblings = std::make_shared<file_siblings>();
    std::map<std::wstring, size_t> seen;
    size_t position = 0, next_kept = first;
    for (xml::node_ptr child = parent->firstChild(); child; child = child->nextSibling())
    {
        if (child->nodeType() != xml::node_type::NODE_ELEMENT)
            continue;
        file_sibling sibling;
        if (next_kept < kept.size() && kept[next_kept].position == position)
            sibling.kept_index = next_kept++;
        else
        {
            sibling.name = element_name(child).GetString();
            // Counts only elements the model took, since the written document is searched by the
            // same count in insert_kept.
            sibling.occurrence = seen[sibling.name]++;
        }
        siblings->push_back(std::move(sibling));
        ++position;
    }
    // The kept elements of one read share a single list, so its size is paid for once.
    for (size_t i = first; i < kept.size(); ++i)
        kept[i].siblings = siblings;
}

// The order matters: the model writes first, then kept attributes fill the gaps, and insert_kept
// comes last because it looks for places among the elements already written.
void Object::save(const xml::document_ptr &doc, const xml::element_ptr &parent,
                  CORVAFrameProgress *progress) const
{
    const xml::element_ptr element = doc->createElement(TagName());
    parent->appendChild(element);
    save_elements(doc, element, progress);
    if (!m_kept_attributes.empty())
    {
        const xml::named_node_map_ptr attributes = element->attributes();
        for (const auto &[name, value] : m_kept_attributes)
            if (!attributes->getNamedItem(name.GetString()))
                attributes->setNamedItem(create_attribute(doc, name.GetString(), value.GetString()));
    }
    insert_kept(element, m_kept);
}

void Object::insert_kept(const xml::element_ptr &element, const std::vector<kept_element> &kept)
{
    if (kept.empty())
        return;
    // What the model wrote, by name and by place among the written elements of that name.
    std::map<std::wstring, std::vector<xml::node_ptr>> written;
    for (xml::node_ptr child = element->firstChild(); child; child = child->nextSibling())
        if (child->nodeType() == xml::node_type::NODE_ELEMENT)
            written[child->nodeName()].push_back(child);
    const auto written_as = [&](const file_sibling &sibling) -> xml::node_ptr
    {
        const auto found = written.find(sibling.name);
        // The model may write fewer elements of a name than the file had; a missing occurrence
        // gives a null node, and the caller looks at the next sibling.
        if (found == written.end() || sibling.occurrence >= found->second.size())
            return xml::node_ptr();
        return found->second[sibling.occurrence];
    };
    // The DOM offers only insertion before a node, so this goes before the anchor's successor, or
    // to the end when the anchor is last. The node returned is the inserted one, which later
    // elements may use as their anchor.
    const auto insert_after = [&](const xml::node_ptr &node, const xml::node_ptr &anchor)
    {
        if (const xml::node_ptr next = anchor->nextSibling())
            return element->insertBefore(node, next);
        return element->appendChild(node);
    };
    // The copies inserted (a kept node belongs to the reader's document).
    std::vector<xml::node_ptr> placed(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
    {
        const kept_element &k = kept[i];
        // Without a usable record of its neighbours the element goes to the end rather than being
        // lost.
        if (!k.siblings || k.position >= k.siblings->size())
        {
            placed[i] = element->appendChild(k.node);
            continue;
        }
        const file_siblings &siblings = *k.siblings;
        // After the nearest element before it in the file that was written again (a default the
        // model leaves out is passed over); failing that, before the nearest one after it.
        xml::node_ptr anchor;
        // For a file with A, X, Y, B where X and Y were kept, X finds the written A and goes after
        // it; Y then finds placed[0], which is X, so the two keep their order. The comparison with
        // i admits only kept elements that are already placed.
        for (size_t j = k.position; j-- > 0 && !anchor;)
            anchor = siblings[j].kept_index != SIZE_MAX
                         ? (siblings[j].kept_index < i ? placed[siblings[j].kept_index] : xml::node_ptr())
                         : written_as(siblings[j]);
        if (anchor)
        {
            placed[i] = insert_after(k.node, anchor);
            continue;
        }
        // Reached when nothing before the element was written, as when A is left out in A, X, B: X
        // then goes before B. Kept siblings are passed over here because those that follow are not
        // placed yet.
        for (size_t j = k.position + 1; j < siblings.size() && !anchor; ++j)
            if (siblings[j].kept_index == SIZE_MAX)
                anchor = written_as(siblings[j]);
        placed[i] = anchor ? element->insertBefore(k.node, anchor) : element->appendChild(k.node);
    }
}

void Object::count_objects(uint64_t &count) const
{
    ++count;
}

// What arrives here as an element is kept for save to write back, so an override should pass on
// the elements it does not read itself. Other nodes are dropped. The sibling list stays null until
// describe_siblings fills it in at the end of the read.
void Object::parse_element(const xml::node_ptr &node, const CStringW &)
{
    if (node->nodeType() == xml::node_type::NODE_ELEMENT)
        m_kept.push_back(kept_element{keep_copy(node), t_reader.position, nullptr});
}

void Object::save_elements(const xml::document_ptr &doc, const xml::element_ptr &element,
                           CORVAFrameProgress *progress) const
{
    // An empty id writes no attribute, so objects without one do not gain id="" on saving.
    if (!id.IsEmpty())
        element->attributes()->setNamedItem(create_attribute(doc, L"id", id.GetString()));
    if (progress != nullptr)
        progress->StepIt();
}

// --- Writers ----------------------------------------------------------------------------------

xml::element_ptr Object::append_element(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                        const wchar_t *name, const wchar_t *text)
{
    const xml::element_ptr element = doc->createElement(name);
    // A null text is written as an empty element; append_text is the one that leaves the element
    // out.
    element->appendChild(doc->createTextNode(text != nullptr ? text : L""));
    parent->appendChild(element);
    return element;
}

xml::element_ptr Object::append_element(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                        const wchar_t *name, const char *text)
{
    // Only number texts come this way, so a unit per byte keeps them.
    CStringW wide;
    for (const char *p = text != nullptr ? text : ""; *p != 0; ++p)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return append_element(doc, parent, name, wide.GetString());
}

void Object::append_text(const xml::document_ptr &doc, const xml::element_ptr &parent, const wchar_t *name,
                         const wchar_t *text)
{
    if (text != nullptr && *text != 0)
        append_element(doc, parent, name, text);
}

void Object::append_boolean(const xml::document_ptr &doc, const xml::element_ptr &parent, const wchar_t *name,
                            bool value)
{
    // Written as 1 or 0, which parse_boolean reads back through text_to_int.
    append_integer(doc, parent, name, value ? 1 : 0);
}

void Object::append_integer(const xml::document_ptr &doc, const xml::element_ptr &parent, const wchar_t *name,
                            int32_t value)
{
    // Room for the longest value, "-2147483648", which takes 11 characters and the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    append_element(doc, parent, name, buffer);
}

void Object::append_double(const xml::document_ptr &doc, const xml::element_ptr &parent, const wchar_t *name,
                           double value)
{
    char buffer[40];
    // Sixteen significant digits print 0.1 as "0.1", where seventeen would give
    // "0.10000000000000001".
    std::snprintf(buffer, sizeof buffer, "%.16g", value);
    append_element(doc, parent, name, buffer);
}

void Object::append_color(const xml::document_ptr &doc, const xml::element_ptr &parent,
                          const kml_color &color, const wchar_t *name)
{
    char buffer[12];
    // Alpha comes first and red last, the order parse_color takes apart. The zero padding matters
    // because the position of a digit tells its channel: opaque red is "ff0000ff".
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x%02x", color.a, color.b, color.g, color.r);
    append_element(doc, parent, name, buffer);
}

void Object::append_altitude_mode(const xml::document_ptr &doc, const xml::element_ptr &parent, int32_t value)
{
    append_word(doc, parent, L"altitudeMode", value, table(kAltitudeModes));
}

void Object::append_color_mode(const xml::document_ptr &doc, const xml::element_ptr &parent, int32_t value)
{
    append_word(doc, parent, L"colorMode", value, table(kColorModes));
}

void Object::append_display_mode(const xml::document_ptr &doc, const xml::element_ptr &parent, int32_t value)
{
    append_word(doc, parent, L"displayMode", value, table(kDisplayModes));
}

void Object::append_style_state(const xml::document_ptr &doc, const xml::element_ptr &parent, int32_t value)
{
    append_word(doc, parent, L"key", value, table(kStyleStates));
}

void Object::append_list_item_type(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                   int32_t value)
{
    append_word(doc, parent, L"listItemType", value, table(kListItemTypes));
}

void Object::append_item_icon_mode(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                   int32_t value)
{
    CStringW words;
    // Writes the words in bit order, separated by single blanks: 5 has bits 0 and 2 set and
    // becomes "open error". Bits above the table are ignored, and a value with no known bit writes
    // no element. The limit of 6 must follow the size of kItemIconModes.
    for (int bit = 0; bit < 6; ++bit)
        if ((value & (1 << bit)) != 0)
        {
            if (!words.IsEmpty())
                words += L' ';
            words += kItemIconModes[bit];
        }
    if (!words.IsEmpty())
        append_element(doc, parent, L"state", words.GetString());
}

void Object::append_coordinates(const xml::document_ptr &doc, const xml::element_ptr &parent,
                                const latlonalt_line_t &line, bool close, bool single)
{
    // Needed before front() and back() are used below, and it keeps an empty coordinates element
    // out of the file.
    if (line.empty())
        return;
    CStringA text;
    const size_t count = single ? 1 : line.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += '\n';
        format_position(text, line[i]);
    }
    // Closes a ring only when it is still open: A, B, C is written as A, B, C, A, while A, B, C, A
    // stays as it is.
    if (close && line.back() != line.front())
    {
        text += '\n';
        format_position(text, line.front());
    }
    append_element(doc, parent, L"coordinates", text.GetString());
}

xml::attribute_ptr Object::create_attribute(const xml::document_ptr &doc, const wchar_t *name,
                                            const wchar_t *value)
{
    const xml::attribute_ptr attribute = doc->createAttribute(name);
    attribute->put_nodeValue(value != nullptr ? value : L"");
    return attribute;
}

xml::attribute_ptr Object::create_attribute(const xml::document_ptr &doc, const wchar_t *name,
                                            const char *value)
{
    CStringW wide;
    for (const char *p = value != nullptr ? value : ""; *p != 0; ++p)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return create_attribute(doc, name, wide.GetString());
}

const wchar_t *Object::unitsEnum_string(int32_t value)
{
    if (value == units_pixels)
        return L"pixels";
    if (value == units_insetPixels)
        return L"insetPixels";
    // Values other than the two above become "fraction", unlike append_word, which would write
    // nothing.
    return L"fraction";
}

void Object::indent(int count)
{
    for (int i = 0; i < count; ++i)
        std::fputc(' ', stdout);
}

// --- Readers ----------------------------------------------------------------------------------

bool Object::parse_boolean(bool &field, const wchar_t *text)
{
    if (text == nullptr)
        return false;
    // boolean_word leaves the field alone when it fails, and the number decides: "1" gives true,
    // and text that is neither a known word nor a number reads as 0, hence false.
    if (!boolean_word(text, field))
        field = text_to_int(text) != 0;
    return true;
}

// Only a null text is refused. Text without digits sets the field to 0 and still returns true.
bool Object::parse_integer(int32_t &field, const wchar_t *text)
{
    if (text == nullptr)
        return false;
    field = text_to_int(text);
    return true;
}

bool Object::parse_double(double &field, const wchar_t *text)
{
    if (text == nullptr)
        return false;
    field = text_to_double(text);
    return true;
}

bool Object::parse_float(float &field, const wchar_t *text)
{
    if (text == nullptr)
        return false;
    field = static_cast<float>(text_to_double(text));
    return true;
}

// The limits of this and the next three readers are in degrees, and the angle is stored in
// radians. A text such as "200" is refused here but accepted by parse_angle360.
bool Object::parse_angle180(angle_2<double> &field, const wchar_t *text)
{
    return parse_angle(field, text, -180, 180);
}

bool Object::parse_angle90(angle_2<double> &field, const wchar_t *text)
{
    return parse_angle(field, text, -90, 90);
}

bool Object::parse_angle360(angle_2<double> &field, const wchar_t *text)
{
    return parse_angle(field, text, -360, 360);
}

bool Object::parse_anglepos90(angle_2<double> &field, const wchar_t *text)
{
    return parse_angle(field, text, 0, 90);
}

bool Object::parse_color(kml_color &field, const wchar_t *text)
{
    if (text == nullptr)
        return false;
    // "#aabbggrr" is written by some producers; the mark is not part of the number.
    while (is_xml_space(*text))
        ++text;
    if (*text == L'#')
        ++text;
    uint32_t value = 0;
    if (platform::scan_text(text, L"%x", &value) != 1)
        return false;
    // Red sits in the lowest byte and alpha in the highest, so "7f00ff00" gives a = 0x7f, b = 0, g
    // = 0xff, r = 0. A shorter text fills the low channels first: "ff" sets red to 255 and leaves
    // alpha 0.
    field.r = static_cast<unsigned char>(value & 0xFF);
    field.g = static_cast<unsigned char>((value >> 8) & 0xFF);
    field.b = static_cast<unsigned char>((value >> 16) & 0xFF);
    field.a = static_cast<unsigned char>((value >> 24) & 0xFF);
    return true;
}

bool Object::parse_altitude_mode(int32_t &field, const wchar_t *text)
{
    return parse_word(field, text, table(kAltitudeModes));
}

bool Object::parse_color_mode(int32_t &field, const wchar_t *text)
{
    return parse_word(field, text, table(kColorModes));
}

bool Object::parse_display_mode(int32_t &field, const wchar_t *text)
{
    return parse_word(field, text, table(kDisplayModes));
}

bool Object::parse_style_state(int32_t &field, const wchar_t *text)
{
    return parse_word(field, text, table(kStyleStates));
}

bool Object::parse_units(int32_t &field, const wchar_t *text)
{
    return parse_word(field, text, table(kUnits));
}

bool Object::parse_list_item_type(int32_t &field, const wchar_t *text)
{
    return parse_word(field, text, table(kListItemTypes));
}

bool Object::parse_item_icon_mode(int32_t &field, const wchar_t *text)
{
    if (text == nullptr)
        return false;
    // Gathered apart and stored at the end, so the result replaces the old state instead of adding
    // to it. Text without a known word gives 0 and still returns true.
    int32_t bits = 0;
    const wchar_t *p = text;
    while (*p != 0)
    {
        while (*p != 0 && std::iswspace(static_cast<wint_t>(*p)))
            ++p;
        const wchar_t *start = p;
        while (*p != 0 && !std::iswspace(static_cast<wint_t>(*p)))
            ++p;
        const size_t length = static_cast<size_t>(p - start);
        // The word is not terminated in the text, so its length is compared first and then its
        // characters; otherwise a word that merely begins like a table entry would match. The
        // length is 0 after trailing white space. "open error" sets bits 0 and 2, giving 5.
        for (int bit = 0; bit < 6 && length > 0; ++bit)
            if (std::wcslen(kItemIconModes[bit]) == length &&
                std::wcsncmp(start, kItemIconModes[bit], length) == 0)
                bits |= 1 << bit;
    }
    field = bits;
    return true;
}

// Appends to line instead of replacing it. When a tuple is malformed the result is false, but the
// positions read before it remain in line, so a caller has to look at the result before using
// them.
bool Object::parse_coordinates(latlonalt_line_t &line, const wchar_t *text)
{
    if (text == nullptr)
        return false;
    // Tuples are separated by white space, so its runs bound the number of positions.
    size_t runs = 0;
    bool in_white = false;
    for (const wchar_t *p = text; *p != 0; ++p)
    {
        // Refuses the whole text for one character outside ASCII, before any position is appended.
        if (static_cast<uint32_t>(*p) > 127)
            return false;
        const bool white = std::iswspace(static_cast<wint_t>(*p)) != 0;
        if (white && !in_white)
            ++runs;
        in_white = white;
    }
    // One run more than the separators covers the last tuple: "1,2 3,4" has one run and reserves
    // two places. Blanks after commas are counted as well, which only reserves more than needed.
    line.reserve(line.size() + runs + 1);

    const wchar_t *p = text;
    for (;;)
    {
        p = skip_white(p);
        if (*p == 0)
            break;
        const wchar_t *end = nullptr;
        const double longitude = read_number(p, &end);
        // The comma must follow the longitude directly, so "19,37" is read and "19 37" is refused.
        if (end == p || *end != L',')
            return false;
        // "19, 37": a blank after a comma still belongs to the tuple.
        p = skip_blanks(end + 1);
        const double latitude = read_number(p, &end);
        if (end == p)
            return false;
        p = end;
        // The altitude is optional and stays 0 without a second comma. In "19, 37,5 20,38" the
        // first position gets altitude 5 and the second 0.
        double altitude = 0;
        if (*p == L',')
        {
            p = skip_blanks(p + 1);
            altitude = read_number(p, &end);
            if (end == p)
                return false;
            p = end;
        }
        // The text gives longitude first, while the constructor takes latitude first.
        latlon position(latitude * kDegreesToRadians, longitude * kDegreesToRadians);
        position.normalize_pi();
        line.push_back(latlonalt(position, altitude));
    }
    // Blank text adds nothing, so it gives false for a line that was empty on entry.
    return !line.empty();
}

// --- Geometry dispatch ------------------------------------------------------------------------

intrusive_ptr<Geometry> Object::parse_geometry(const xml::node_ptr &node, const CStringW &name)
{
    intrusive_ptr<Geometry> geometry;
    if (name == Point::XmlTagName())
        geometry = new Point;
    else if (name == LineString::XmlTagName())
        geometry = new LineString;
    else if (name == LinearRing::XmlTagName())
        geometry = new LinearRing;
    else if (name == Polygon::XmlTagName())
        geometry = new Polygon;
    else if (name == MultiGeometry::XmlTagName())
        geometry = new MultiGeometry;
    if (geometry)
        geometry->parse(node);
    return geometry;
}
} // namespace ORVA::KML

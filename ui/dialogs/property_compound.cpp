// The element, text and CSV forms of the table, list and compound property values.
#include <orva/number_format.h>
#include <orva/number_list.h>
#include <orva/text_scan.h>
#include <orva/ui/property_compound.h>
#include <orva/ui/property_grid_site.h>
#include <orva/ui/view_resources.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace ORVA
{
namespace
{
constexpr int kFloatDigits = 6;
// The largest array a saved float grid may ask for: its bytes stay below what one allocation of
// the original program could hold.
constexpr int64_t kMaxArrayBytes = 0x7FFFFFDE;

bool array_too_large(int64_t rows, int64_t cols)
{
    return rows * cols * static_cast<int64_t>(sizeof(float)) >= kMaxArrayBytes;
}

// The children of an element as elements, in order, up to the first node that is not one.
template <class F> void for_each_leading_element(const xml::node_ptr &parent, F &&visit)
{
    for (xml::node_ptr child = parent ? parent->firstChild() : nullptr; child; child = child->nextSibling())
    {
        if (child->nodeType() != platform::xml::NODE_ELEMENT)
            return;
        if (!visit(child))
            return;
    }
}

// A run-length row into row r of the array: false on a count that is not a whole non-zero
// number, a block past the tokens or past the columns.
bool read_run_length_row(const std::vector<float> &tokens, property_array_2<float> &array, uint32_t r)
{
    size_t i = 0;
    uint64_t q = 0;
    while (i < tokens.size())
    {
        const float n = tokens[i];
        if (!(n == std::floor(n)) || n == 0 || std::fabs(n) > static_cast<float>(array.cols))
            return false;
        const auto count = static_cast<uint64_t>(std::fabs(n));
        if (q + count > array.cols)
            return false;
        if (n > 0)
        {
            if (i + 1 >= tokens.size())
                return false;
            for (uint64_t k = 0; k < count; ++k)
                array(r, static_cast<uint32_t>(q + k)) = tokens[i + 1];
            i += 2;
        }
        else
        {
            if (i + 1 + count > tokens.size())
                return false;
            for (uint64_t k = 0; k < count; ++k)
                array(r, static_cast<uint32_t>(q + k)) = tokens[i + 1 + k];
            i += 1 + count;
        }
        q += count;
    }
    return true;
}
} // namespace

// --- float grid ----------------------------------------------------------------------------------

CStringW CORVAPropertyFloatArray2::row_text(const float *v, uint32_t c)
{
    CStringW out;
    uint32_t p = 0;
    for (;;)
    {
        uint32_t j = c;
        for (uint32_t k = p; k + 2 < c; ++k)
            if (v[k] == v[k + 1] && v[k + 1] == v[k + 2])
            {
                j = k;
                break;
            }
        uint32_t e = c;
        if (j < c)
        {
            e = j + 3;
            while (e < c && v[e] == v[j])
                ++e;
        }
        if (p < j)
        {
            out.AppendFormat(L" %d", -static_cast<int>(j - p));
            for (uint32_t k = p; k < j; ++k)
                out.AppendFormat(L" %.*g", kFloatDigits, static_cast<double>(v[k]));
        }
        if (j == c || (e == c && v[j] == 0))
            break;
        out.AppendFormat(L" %d %.*g", static_cast<int>(e - j), kFloatDigits, static_cast<double>(v[j]));
        p = e;
    }
    return out.IsEmpty() ? out : out.Mid(1);
}

void CORVAPropertyFloatArray2::Canonicalize()
{
    for (float &v : m_value.elements)
        canonicalize_number(v);
}

bool CORVAPropertyFloatArray2::Save(const xml::document_ptr &doc, const xml::element_ptr &element,
                                    const xml::named_node_map_ptr &, const wchar_t *name, uint32_t, int64_t) const
{
    xml::element_ptr array = doc->createElement(name);
    element->appendChild(array);
    xml::named_node_map_ptr attributes = array->attributes();
    CStringW count;
    count.Format(L"%d", static_cast<int>(m_value.rows));
    attributes->setNamedItem(xml::createAttribute(doc, L"nrows", count.GetString()));
    count.Format(L"%d", static_cast<int>(m_value.cols));
    attributes->setNamedItem(xml::createAttribute(doc, L"ncols", count.GetString()));
    for (uint32_t r = 0; r < m_value.rows; ++r)
    {
        const CStringW text = row_text(m_value.elements.data() + static_cast<size_t>(r) * m_value.cols, m_value.cols);
        detail::property_append_text_element(doc, array, L"row", text.GetString());
    }
    return true;
}

bool CORVAPropertyFloatArray2::Load(const xml::element_ptr &element, const xml::named_node_map_ptr &,
                                    const wchar_t *name, uint32_t, int64_t)
{
    const xml::element_ptr array = xml::findElement(element, name);
    if (!array)
        return false;
    m_value = property_array_2<float>();
    const xml::named_node_map_ptr attributes = array->attributes();
    int rows = 0;
    int cols = 0;
    const std::optional<CStringW> rows_text = xml::getAttributeText(attributes, L"nrows");
    const std::optional<CStringW> cols_text = xml::getAttributeText(attributes, L"ncols");
    const bool counted = rows_text && cols_text && parse_number(rows_text->GetString(), rows, 10) &&
                         parse_number(cols_text->GetString(), cols, 10) && rows > 0 && cols > 0;
    bool ok = true;
    if (counted)
    {
        // Sized from the counts only after they were found to fit one allocation.
        if (array_too_large(rows, cols))
            return false;
        m_value.resize(static_cast<uint32_t>(rows), static_cast<uint32_t>(cols), 0.0f);
        uint32_t r = 0;
        for_each_leading_element(array, [&](const xml::node_ptr &child) {
            if (child->nodeName() != L"row")
                return true;
            if (r >= m_value.rows)
                return ok = false;
            const CStringW text = detail::property_element_text(child);
            if (!text.IsEmpty())
            {
                std::vector<float> tokens;
                if (parse_numbers(text.GetString(), tokens, SIZE_MAX) == 0 ||
                    !read_run_length_row(tokens, m_value, r))
                    return ok = false;
            }
            ++r;
            return true;
        });
        return ok;
    }
    // The earlier form without counts: the first row gives the width.
    uint32_t r = 0;
    for_each_leading_element(array, [&](const xml::node_ptr &child) {
        if (child->nodeName() != L"row")
            return true;
        const CStringW text = detail::property_element_text(child);
        std::vector<float> numbers;
        const size_t read = parse_numbers(text.GetString(), numbers, SIZE_MAX);
        if (r == 0)
        {
            if (read == 0 || array_too_large(1, static_cast<int64_t>(read)))
                return ok = false;
            m_value.resize(1, static_cast<uint32_t>(read), 0.0f);
            std::copy(numbers.begin(), numbers.end(), m_value.elements.begin());
        }
        else
        {
            if (array_too_large(static_cast<int64_t>(r) + 1, m_value.cols))
                return ok = false;
            m_value.resize(r + 1, m_value.cols, 0.0f);
            const size_t n = std::min<size_t>(numbers.size(), m_value.cols);
            std::copy(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(n),
                      m_value.elements.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(r) * m_value.cols));
        }
        ++r;
        return true;
    });
    return ok;
}

// --- typed strings -------------------------------------------------------------------------------

bool CORVAPropertyTypedStringList::Save(const xml::document_ptr &doc, const xml::element_ptr &element,
                                        const xml::named_node_map_ptr &, const wchar_t *name, uint32_t,
                                        int64_t) const
{
    xml::element_ptr list = doc->createElement(name);
    element->appendChild(list);
    for (const auto &[text, type] : m_value)
    {
        xml::element_ptr item = xml::createTextElement(doc, m_item_tag, text.GetString());
        item->attributes()->setNamedItem(xml::createAttribute(doc, L"type", type.GetString()));
        list->appendChild(item);
    }
    return true;
}

bool CORVAPropertyTypedStringList::Load(const xml::element_ptr &element, const xml::named_node_map_ptr &,
                                        const wchar_t *name, uint32_t, int64_t)
{
    const xml::element_ptr list = xml::findElement(element, name);
    if (!list)
        return false;
    m_value.clear();
    for_each_leading_element(list, [&](const xml::node_ptr &child) {
        if (child->nodeName() == m_item_tag)
        {
            const std::optional<CStringW> type = xml::getAttributeText(child->attributes(), L"type");
            m_value.emplace_back(detail::property_element_text(child), type ? *type : CStringW());
        }
        return true;
    });
    return true;
}

// --- points and curves ---------------------------------------------------------------------------

const wchar_t *CORVAPropertyPoints2f::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    buf.Format(L"%Id", static_cast<ptrdiff_t>(m_value.size()));
    for (const point_2<float> &p : m_value)
        buf.AppendFormat(L" %.*g %.*g", kFloatDigits, static_cast<double>(p.x), kFloatDigits, static_cast<double>(p.y));
    return buf.GetString();
}

bool CORVAPropertyPoints2f::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    m_value.clear();
    if (text == nullptr)
        return false;
    const wchar_t *p = skip_white(text);
    wchar_t *end = nullptr;
    const long long count = std::wcstoll(p, &end, 10);
    if (end == p)
        return false;
    // -1 (all bits set) reads every point; another negative count asks for more than can be
    // held and reads none. Points before a failure are kept.
    if (count != 0)
        parse_points(end, m_value, static_cast<size_t>(count));
    return true;
}

const wchar_t *CORVAPropertyPoints2f::GetDisplayText(uint32_t, int64_t, CStringW &buf, const EllipsisInfo *) const
{
    buf = view_resource_mgr().getString(m_value.empty() ? 131 : 132);
    return buf.GetString();
}

void CORVAPropertyPoints2f::Canonicalize()
{
    for (point_2<float> &p : m_value)
    {
        canonicalize_number(p.x);
        canonicalize_number(p.y);
    }
}

void CORVAPropertyPoints2f::OnButtonClicked(IORVAPropertyGridSite &grid)
{
    ButtonClicked(grid, true);
}

bool CORVAPropertyPoints2f::SaveCSV(csv_file_writer &writer, const wchar_t *caption, uint32_t, int64_t,
                                    bool end_record) const
{
    if (!writer.put(csv_file_writer::separator_after, caption))
        return false;
    if (m_value.empty())
    {
        if (!writer.put(L""))
            return false;
    }
    else
    {
        CStringW field;
        for (size_t i = 0; i < m_value.size(); ++i)
        {
            const bool last = i + 1 == m_value.size();
            field.Format(L"%.*g", kFloatDigits, static_cast<double>(m_value[i].x));
            if (!writer.put(csv_file_writer::separator_after, field.GetString()))
                return false;
            field.Format(L"%.*g", kFloatDigits, static_cast<double>(m_value[i].y));
            if (!(last ? writer.put(field.GetString()) : writer.put(csv_file_writer::separator_after, field.GetString())))
                return false;
        }
    }
    return !end_record || writer.put_newline();
}

bool CORVAPropertyQuantities::Get(float x, float &y) const
{
    if (m_value.empty())
        return false;
    const auto found = std::upper_bound(m_value.begin(), m_value.end(), x,
                                        [](float v, const point_2<float> &p) { return v < p.x; });
    if (found == m_value.begin())
        return false;
    if (found == m_value.end())
    {
        y = m_value.back().y;
        return true;
    }
    const point_2<float> &a = *(found - 1);
    const point_2<float> &b = *found;
    y = a.x == b.x ? a.y : b.y + (x - b.x) * (a.y - b.y) / (a.x - b.x);
    return true;
}

// --- saved views ---------------------------------------------------------------------------------

bool CORVAPropertyViewParameters::Save(const xml::document_ptr &doc, const xml::element_ptr &element,
                                       const xml::named_node_map_ptr &, const wchar_t *name, uint32_t,
                                       int64_t) const
{
    xml::element_ptr view = doc->createElement(name);
    element->appendChild(view);
    xml::document_ptr writable = doc;
    return m_value.Save(writable, view);
}

bool CORVAPropertyViewParameters::Load(const xml::element_ptr &element, const xml::named_node_map_ptr &,
                                       const wchar_t *name, uint32_t, int64_t)
{
    const xml::node_ptr view = xml::selectNode(element, name);
    return view && m_value.Load(view);
}
} // namespace ORVA

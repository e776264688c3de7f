// A small document object model over libxml2: documents, nodes, elements, attributes, node lists
// and attribute maps, XPath selection from a node, loading with the position of a parse error and
// saving as UTF-8 with one XML declaration.
//
// Handles (node_ptr, element_ptr, attribute_ptr, document_ptr, named_node_map_ptr, node_list_ptr)
// are reference-counted and nullable; two handles compare equal when they refer to one node. A
// handle keeps its whole document alive, and a subtree that is not part of its document (created
// and never attached, or removed) is freed when no handle refers to any node in it. Operations
// are called through operator->, which raises dom_error with E_POINTER on a null handle. A
// document and every handle into it are used by one thread at a time.
//
// Texts cross as wide strings (UTF-8 inside). A node value that does not exist (an element's,
// an absent attribute's) is an empty optional, distinct from the empty text. Namespaces are not
// interpreted: qualified names stay as written, and the namespace declarations of a loaded file
// are ordinary "xmlns" and "xmlns:p" attributes, so files read and written back keep them. XPath
// name tests therefore match unprefixed names only; a prefixed name is selected with name().
//
// Loading never touches the network, substitutes no entities and loads no DTD; whitespace-only
// text nodes are dropped except under xml:space="preserve". Failures raise dom_error: E_POINTER
// for a null handle, E_OUTOFMEMORY, E_INVALIDARG for a node that is not a child, E_FAIL with the
// library's text for other failures.
#pragma once

#include <platform/win32_codes.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct _xmlNode;

namespace platform
{
class IStream;
}

namespace platform::xml
{
class dom_error
{
public:
    dom_error(HRESULT code_, std::wstring message_) : code(code_), message(std::move(message_)) {}

    HRESULT code;
    std::wstring message;
};

enum node_type : int32_t
{
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
};

// The failure of the last load: the library's error number, the line and column where it was
// found (0 when the file could not be read) and its message.
struct parse_error
{
    int32_t errorCode = 0;
    int32_t line = 0;
    int32_t linepos = 0;
    std::wstring reason;
};

template <class T> class dom_ptr;
class dom_node;
class dom_element;
class dom_attribute;
class dom_document;
class dom_named_node_map;
class dom_node_list;
class node_list_ptr;

using node_ptr = dom_ptr<dom_node>;
using element_ptr = dom_ptr<dom_element>;
using attribute_ptr = dom_ptr<dom_attribute>;
using document_ptr = dom_ptr<dom_document>;
using named_node_map_ptr = dom_ptr<dom_named_node_map>;

namespace detail
{
// Counting of handles; acquire may raise E_OUTOFMEMORY, release never fails.
void acquire(_xmlNode *node);
void release(_xmlNode *node) noexcept;
[[noreturn]] void throw_null_handle();
struct access;
} // namespace detail

// What a handle refers to; only handles make these.
class node_ref
{
protected:
    node_ref() noexcept = default;
    node_ref(const node_ref &) = delete;
    node_ref &operator=(const node_ref &) = delete;

    _xmlNode *m_node = nullptr;

    template <class> friend class dom_ptr;
    friend struct detail::access;
};

// The node operations.
class dom_node : public node_ref
{
public:
    // The qualified name; "#text", "#cdata-section", "#comment", "#document",
    // "#document-fragment" for the nodes without a name, the target of a processing instruction.
    std::wstring nodeName() const;
    // The name after its prefix; empty for the nodes without a name.
    std::wstring baseName() const;
    node_type nodeType() const;
    // Absent for elements, documents, fragments, document types and entity references.
    std::optional<std::wstring> nodeValue() const;
    // Sets the text of a text, CDATA, comment or processing-instruction node, or the value of an
    // attribute; E_FAIL for the other kinds.
    void put_nodeValue(const wchar_t *value) const;

    node_ptr firstChild() const;
    node_ptr nextSibling() const;
    // Null for documents, attributes and the top of a detached subtree.
    node_ptr parentNode() const;
    node_list_ptr childNodes() const;
    // The attributes of an element; null for every other kind.
    named_node_map_ptr attributes() const;

    // Insertion returns the node inserted: the node itself, or, for a node attached in another
    // document, the copy made of it in this one (a detached node of another document moves here
    // with its handles). A fragment gives up its children, in order, and is returned empty.
    node_ptr appendChild(const node_ptr &child) const;
    node_ptr insertBefore(const node_ptr &child, const node_ptr &reference) const;
    // Returns the removed node, now detached.
    node_ptr removeChild(const node_ptr &child) const;
    // Returns the replaced node, now detached.
    node_ptr replaceChild(const node_ptr &child, const node_ptr &old_child) const;
    // A detached copy in the same document; a shallow copy of an element keeps its attributes.
    // The copy of a document is a new document.
    node_ptr cloneNode(bool deep) const;

    // XPath 1.0 from this node; an invalid expression or one that gives no node set raises E_FAIL
    // with the library's message. The list is a snapshot in document order.
    node_list_ptr selectNodes(const wchar_t *expression) const;
    node_ptr selectSingleNode(const wchar_t *expression) const;

    static bool accepts(const _xmlNode *) noexcept { return true; }

protected:
    dom_node() noexcept = default;
    template <class> friend class dom_ptr;
};

class dom_element : public dom_node
{
public:
    static bool accepts(const _xmlNode *node) noexcept;

protected:
    dom_element() noexcept = default;
    template <class> friend class dom_ptr;
};

class dom_attribute : public dom_node
{
public:
    static bool accepts(const _xmlNode *node) noexcept;

protected:
    dom_attribute() noexcept = default;
    template <class> friend class dom_ptr;
};

class dom_document : public dom_node
{
public:
    // Replaces the content with the file's (or the bytes'); false, with an empty document and the
    // failure in parseError, when the file cannot be read or is not well formed.
    bool load(const wchar_t *path) const;
    bool load(const void *bytes, size_t length) const;
    // Lets the loads that follow take texts and names beyond the library's 10 MB (its huge
    // option); nesting deeper than 256 elements still fails, and entity declarations are ignored
    // (a reference to one fails as undefined), since the option also lifts the bound on entity
    // expansion. The caller bounds the size of what it loads.
    void set_huge(bool huge) const;
    // The same from what the stream's Read gives until it gives no more bytes; a failed Read is a
    // failed load.
    bool load(IStream *stream) const;
    // Writes the document to the path as UTF-8, beginning with
    // <?xml version="1.0" encoding="UTF-8"?> and indented by two spaces with LF line ends; an
    // "xml" processing instruction of the document is not written again. The file is replaced
    // whole (platform/file_replace.h, with move_attempts tries of the rename), so a failed save
    // leaves it as it was. Raises on failure, with the error code and text of the system for a
    // file that cannot be written. A text, attribute,
    // comment or processing instruction holding a character XML 1.0 cannot hold (a control
    // character other than tab, line feed and carriage return, U+FFFE, U+FFFF) raises E_FAIL
    // with a message naming the node, before anything is written.
    void save(const wchar_t *path, int move_attempts = 1) const;
    // The same bytes through the stream's Write; a stream that takes fewer raises E_FAIL.
    void save(IStream *stream) const;
    parse_error parseError() const;

    element_ptr documentElement() const;
    // Names are checked: a name that is not an XML name raises E_FAIL.
    element_ptr createElement(const wchar_t *name) const;
    node_ptr createTextNode(const wchar_t *text) const;
    attribute_ptr createAttribute(const wchar_t *name) const;
    node_ptr createDocumentFragment() const;
    node_ptr createProcessingInstruction(const wchar_t *target, const wchar_t *data) const;

    static bool accepts(const _xmlNode *node) noexcept;

protected:
    dom_document() noexcept = default;
    template <class> friend class dom_ptr;
};

// The attributes of one element, in insertion order. The map refers to the element.
class dom_named_node_map : public node_ref
{
public:
    attribute_ptr getNamedItem(const wchar_t *name) const;
    // Puts the attribute in place of the one of the same name, or last; returns the attribute
    // put (a copy for an attribute of another document). E_FAIL for a node that is not an
    // attribute or an attribute of another element.
    attribute_ptr setNamedItem(const node_ptr &attribute) const;
    // Returns the removed attribute, null when there is none.
    attribute_ptr removeNamedItem(const wchar_t *name) const;
    int32_t length() const;
    // Null outside 0 to length() - 1.
    attribute_ptr item(int32_t index) const;

    static bool accepts(const _xmlNode *node) noexcept;

protected:
    dom_named_node_map() noexcept = default;
    template <class> friend class dom_ptr;
};

template <class T> class dom_ptr
{
public:
    dom_ptr() noexcept = default;
    dom_ptr(std::nullptr_t) noexcept {}
    dom_ptr(const dom_ptr &other) { attach(other.m_ref.m_node); }
    dom_ptr(dom_ptr &&other) noexcept : dom_ptr() { std::swap(m_ref.m_node, other.m_ref.m_node); }
    // A handle of a more specific kind converts implicitly.
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) dom_ptr(const dom_ptr<U> &other)
    {
        attach(other.m_ref.m_node);
    }
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) dom_ptr(dom_ptr<U> &&other)
    noexcept { std::swap(m_ref.m_node, other.m_ref.m_node); }
    // A node handle converts explicitly to a more specific kind; null when the node is of
    // another kind.
    template <class U>
    requires(std::is_base_of_v<U, T> && !std::is_same_v<T, U> &&
             std::is_base_of_v<dom_node, U>) explicit dom_ptr(const dom_ptr<U> &other)
    {
        if (other.m_ref.m_node != nullptr && T::accepts(other.m_ref.m_node))
            attach(other.m_ref.m_node);
    }
    ~dom_ptr()
    {
        if (m_ref.m_node != nullptr)
            detail::release(m_ref.m_node);
    }

    dom_ptr &operator=(const dom_ptr &other)
    {
        dom_ptr copy(other);
        std::swap(m_ref.m_node, copy.m_ref.m_node);
        return *this;
    }
    dom_ptr &operator=(dom_ptr &&other) noexcept
    {
        dom_ptr moved(std::move(other));
        std::swap(m_ref.m_node, moved.m_ref.m_node);
        return *this;
    }
    dom_ptr &operator=(std::nullptr_t) noexcept
    {
        dom_ptr empty;
        std::swap(m_ref.m_node, empty.m_ref.m_node);
        return *this;
    }

    const T *operator->() const
    {
        if (m_ref.m_node == nullptr)
            detail::throw_null_handle();
        return &m_ref;
    }
    explicit operator bool() const noexcept { return m_ref.m_node != nullptr; }
    bool operator==(std::nullptr_t) const noexcept { return m_ref.m_node == nullptr; }

    template <class U> bool operator==(const dom_ptr<U> &other) const noexcept
    {
        return m_ref.m_node == other.m_ref.m_node;
    }

private:
    void attach(_xmlNode *node)
    {
        if (node != nullptr)
        {
            detail::acquire(node);
            m_ref.m_node = node;
        }
    }

    T m_ref;

    template <class> friend class dom_ptr;
    friend struct detail::access;
};

// A snapshot of nodes: later changes of the tree do not change it, so its nodes may be removed
// while it is walked.
class dom_node_list
{
public:
    int32_t length() const noexcept { return static_cast<int32_t>(m_items.size()); }
    // Null outside 0 to length() - 1.
    node_ptr item(int32_t index) const;

private:
    std::vector<node_ptr> m_items;
    friend struct detail::access;
};

class node_list_ptr
{
public:
    node_list_ptr() noexcept = default;
    node_list_ptr(std::nullptr_t) noexcept {}

    const dom_node_list *operator->() const
    {
        if (!m_list)
            detail::throw_null_handle();
        return m_list.get();
    }
    explicit operator bool() const noexcept { return static_cast<bool>(m_list); }
    bool operator==(const node_list_ptr &other) const noexcept { return m_list == other.m_list; }
    bool operator==(std::nullptr_t) const noexcept { return !m_list; }

private:
    std::shared_ptr<const dom_node_list> m_list;
    friend struct detail::access;
};

inline node_ptr dom_node_list::item(int32_t index) const
{
    if (index < 0 || index >= length())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

// A new empty document; raises E_OUTOFMEMORY when none can be made.
document_ptr create_document();

// Whether an XML 1.0 document can hold the character: TAB, LF, CR, U+0020 to U+D7FF, U+E000 to
// U+FFFD and U+10000 to U+10FFFF. A save refuses a document with any other.
constexpr bool can_hold(char32_t c) noexcept
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The qualified name of the first element of the file, read without building the document and
// without touching the network; none when the file cannot be opened or is not well formed up to
// its first element.
std::optional<std::wstring> read_root_element_name(const wchar_t *path);

// An element of a file read as a stream (read_top_children): its qualified name and its
// attributes as a loaded document gives them, the namespace declarations among them. It is valid
// during the call it is handed to.
class streamed_element
{
public:
    explicit streamed_element(_xmlNode *node) noexcept : m_node(node) {}
    std::wstring name() const;
    bool has_name(const wchar_t *name) const;
    // The value of the attribute of that qualified name; none when the element has none.
    std::optional<std::wstring> attribute(const wchar_t *name) const;

private:
    _xmlNode *m_node;
};

// The document element's children of a file, read without building its document (for files too
// big to hold as one, with no network, entities or DTD, as a load): `root` is handed the
// document element, then `child` each of its children that a load keeps, in order, other than
// comments and processing instructions: an element, or null for a text (the white space a load
// drops is left out here too), a CDATA section or an entity reference. Once `child` returns false
// it is handed no more, and the rest of the file is still read: false, with the failure as a load
// records it, when the file cannot be opened or is not well formed, whatever was handed on.
using streamed_root = std::function<void(const streamed_element &)>;
using streamed_child = std::function<bool(const streamed_element *)>;
bool read_top_children(const wchar_t *path, const streamed_root &root, const streamed_child &child,
                       parse_error *error = nullptr);
// The same of bytes in memory.
bool read_top_children(const void *bytes, size_t length, const streamed_root &root, const streamed_child &child,
                       parse_error *error = nullptr);
} // namespace platform::xml

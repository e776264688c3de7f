// Shared parts of the DOM over libxml2: who owns what, text conversion and error capture.
//
// Ownership: each xmlDoc carries a doc_state in its _private field, every other node its own
// handle count in _private. The state counts all handles into the document, and for each
// detached subtree (a tree whose top is not the document) the handles within it. The document
// is freed with its last handle; a detached subtree when the last handle within it goes, or when
// it is made detached without any. Handles hold only the node, and the document is found through
// the node, so a detached subtree can move to another document together with its handles.
//
// Nodes are linked and unlinked here, never with xmlAddChild and its relatives, which merge
// adjacent text nodes and free attributes of the same name, both of which would leave handles
// dangling.
#pragma once

#include <platform/utf.h>
#include <platform/xml_dom.h>

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::xml::detail
{
struct doc_state
{
    size_t handles = 0;
    std::unordered_map<xmlNodePtr, size_t> detached;
    parse_error error;
    // Loads take texts beyond the library's 10 MB (set_huge).
    bool huge = false;
};

inline doc_state &state_of(xmlDocPtr doc) noexcept
{
    return *static_cast<doc_state *>(doc->_private);
}

inline bool is_document(const xmlNode *node) noexcept
{
    return node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
}

// The top of the tree that holds the node: its document, or the root of a detached subtree.
inline xmlNodePtr top_of(xmlNodePtr node) noexcept
{
    while (node->parent != nullptr)
        node = node->parent;
    return node;
}

// Makes a document with its state; E_OUTOFMEMORY when it cannot.
xmlDocPtr new_document();
// Gives the document a state (a parsed or copied document).
void attach_state(xmlDocPtr doc);

// Handles on nodes made by this layer: the node is freed if no handle can be made.
node_ptr fresh_node(xmlNodePtr node);
template <class P> P handle_of(xmlNodePtr node);

// Moves node (with its subtree and handles) under parent before the given sibling (last when
// null), or, with a null parent, out of its tree to become a detached root (freed when no handle
// refers into it). Both are in one document. An attribute moves into parent's attribute list.
void move_node(xmlNodePtr node, xmlNodePtr parent, xmlNodePtr before);
// Links a node that is in no list as a child of parent (an attribute into an element's
// attributes) before the given sibling, or last; no count changes.
void link_child(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before) noexcept;
void link_attribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr before) noexcept;
// Makes every child of parent a detached root.
void clear_children(xmlNodePtr parent);
// Calls fn on the node and every node under it, its attributes and their texts included
// (never the inside of entity references or document types).
template <class Fn> void for_each_in_subtree(xmlNodePtr root, Fn fn);

// The value of an attribute node: its texts, with entity references as their text.
std::wstring attribute_value(xmlNodePtr attribute);

[[noreturn]] void throw_no_memory();

// Text in and out; a copy that cannot be made raises E_OUTOFMEMORY.
inline std::string utf8(const wchar_t *text)
{
    try
    {
        return text ? to_utf8(text) : std::string();
    }
    catch (const std::bad_alloc &)
    {
        throw_no_memory();
    }
}
inline std::wstring wide(const xmlChar *text)
{
    try
    {
        return text ? from_utf8(reinterpret_cast<const char *>(text)) : std::wstring();
    }
    catch (const std::bad_alloc &)
    {
        throw_no_memory();
    }
}
inline const xmlChar *xml_text(const std::string &text) noexcept
{
    return reinterpret_cast<const xmlChar *>(text.c_str());
}

[[noreturn]] void throw_failure(const wchar_t *message);
[[noreturn]] void throw_failure(const std::string &message);
template <class T> T *checked(T *allocated)
{
    if (allocated == nullptr)
        throw_no_memory();
    return allocated;
}

// Routes the library's messages on this thread to the object for its lifetime; the first
// message of an error (fatal errors first) is kept.
class error_capture
{
public:
    error_capture();
    ~error_capture();
    error_capture(const error_capture &) = delete;
    error_capture &operator=(const error_capture &) = delete;

    bool has_error() const noexcept { return m_has_error; }
    int code() const noexcept { return m_code; }
    int line() const noexcept { return m_line; }
    int column() const noexcept { return m_column; }
    // Trimmed of white space at both ends.
    const std::string &message() const noexcept { return m_message; }

    void record(const xmlError *error) noexcept;

private:
    xmlStructuredErrorFunc m_previous;
    void *m_previous_context;
    xmlGenericErrorFunc m_previous_generic;
    void *m_previous_generic_context;
    bool m_has_error = false;
    bool m_fatal = false;
    int m_code = 0;
    int m_line = 0;
    int m_column = 0;
    std::string m_message;
};

// Registers the encoding names the library needs beyond its own, once per process.
void initialise_library();

struct access
{
    template <class P> static P make(xmlNodePtr node)
    {
        P handle;
        handle.attach(node);
        return handle;
    }
    static xmlNodePtr node(const node_ref &ref) noexcept { return ref.m_node; }
    template <class T> static xmlNodePtr node(const dom_ptr<T> &handle) noexcept
    {
        return handle.m_ref.m_node;
    }
    static node_list_ptr list(std::vector<node_ptr> items);
};

template <class P> P handle_of(xmlNodePtr node)
{
    return access::make<P>(node);
}

template <class Fn> void for_each_in_subtree(xmlNodePtr root, Fn fn)
{
    xmlNodePtr node = root;
    while (node != nullptr)
    {
        fn(node);
        if (node->type == XML_ELEMENT_NODE)
            for (xmlAttrPtr a = node->properties; a != nullptr; a = a->next)
            {
                fn(reinterpret_cast<xmlNodePtr>(a));
                for (xmlNodePtr t = a->children; t != nullptr; t = t->next)
                    fn(t);
            }
        const bool enter =
            node->children != nullptr && node->type != XML_ENTITY_REF_NODE && node->type != XML_DTD_NODE;
        if (enter)
        {
            node = node->children;
            continue;
        }
        while (node != root && node->next == nullptr)
            node = node->parent;
        if (node == root)
            break;
        node = node->next;
    }
}
} // namespace platform::xml::detail

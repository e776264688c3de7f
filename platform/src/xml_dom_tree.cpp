// The DOM's tree: ownership of documents and detached subtrees, node operations, insertion and
// removal, copies and the attribute map.
#include "xml_dom_internal.h"

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <cstring>
#include <new>

namespace platform::xml
{
namespace detail
{
namespace
{
// The number of handles on a node is stored in its _private pointer as a plain integer, so
// counting allocates nothing. A document node keeps its doc_state pointer in that same field, so
// neither this function nor set_own_count may be used on a document.
size_t own_count(const xmlNode *node) noexcept
{
    return reinterpret_cast<uintptr_t>(node->_private);
}

void set_own_count(xmlNodePtr node, size_t count) noexcept
{
    node->_private = reinterpret_cast<void *>(static_cast<uintptr_t>(count));
}

// Walks the whole subtree. The sum is what has to move along with the subtree when it changes
// trees or documents.
size_t subtree_handles(xmlNodePtr root) noexcept
{
    size_t count = 0;
    for_each_in_subtree(root, [&count](xmlNodePtr n) { count += own_count(n); });
    return count;
}

// Runs once state.handles is 0. No detached tree is left by then, since each one is freed when its
// own count reaches 0, so xmlFreeDoc has only the document's own tree to free. The state goes
// first because the pointer to it lives in the document.
void destroy_document(xmlDocPtr doc) noexcept
{
    delete static_cast<doc_state *>(doc->_private);
    doc->_private = nullptr;
    xmlFreeDoc(doc);
}

// Frees the detached tree whose count has come to 0.
void drop_detached(doc_state &state, xmlNodePtr top) noexcept
{
    // The entry goes before the node, so the map never holds a key to freed memory. The top may
    // also be a lone attribute, which xmlFreeNode handles too.
    state.detached.erase(top);
    xmlFreeNode(top);
}

bool is_ancestor_or_self(const xmlNode *candidate, const xmlNode *node) noexcept
{
    for (; node != nullptr; node = node->parent)
        if (node == candidate)
            return true;
    return false;
}

// A document may hold one element at most. When a node is being replaced it is passed as except,
// so that the outgoing root does not count against the incoming one.
int32_t element_children(const xmlNode *parent, const xmlNode *except) noexcept
{
    int32_t count = 0;
    for (const xmlNode *c = parent->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && c != except)
            ++count;
    return count;
}

[[noreturn]] void throw_hierarchy()
{
    throw_failure(L"The node cannot be inserted at this point of the tree.");
}

[[noreturn]] void throw_not_a_child()
{
    throw dom_error(E_INVALIDARG, L"The node is not a child of this node.");
}

// Whether child may be put under parent (replacing except, which is not counted then).
void check_insertion(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr except)
{
    const xmlElementType kind = child->type;
    // Attributes enter through setNamedItem, not as children. The ancestor test keeps a node from
    // being put under itself or its own descendant, which would make a cycle and leave the walks
    // up to the top without an end.
    if (kind == XML_ATTRIBUTE_NODE || is_document(child) || kind == XML_DTD_NODE ||
        is_ancestor_or_self(child, parent))
        throw_hierarchy();
    if (kind == XML_DOCUMENT_FRAG_NODE)
    {
        // Each child is checked alone first, which cannot reveal that several elements arrive
        // together. The sum below does: for a fragment of two elements and an empty document each
        // child passes, then 2 + 0 > 1 throws.
        for (xmlNodePtr c = child->children; c != nullptr; c = c->next)
            check_insertion(parent, c, except);
        if (is_document(parent))
        {
            const int32_t elements = element_children(child, nullptr);
            if (elements > 0 && elements + element_children(parent, except) > 1)
                throw_hierarchy();
        }
        return;
    }
    switch (parent->type)
    {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        return;
    case XML_ATTRIBUTE_NODE:
        if (kind != XML_TEXT_NODE)
            throw_hierarchy();
        return;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        if (kind == XML_TEXT_NODE || kind == XML_CDATA_SECTION_NODE || kind == XML_ENTITY_REF_NODE)
            throw_hierarchy();
        // An element that is already a child of this document may move within it, for example the
        // root to a place before a comment, because the number of elements stays the same.
        if (kind == XML_ELEMENT_NODE && child->parent != parent && element_children(parent, except) > 0)
            throw_hierarchy();
        return;
    default:
        throw_hierarchy();
    }
}

// No handle refers to a node of a fresh copy, so its counts must start at 0. Otherwise
// subtree_handles would report handles that nobody will release, and the tree would never be
// freed.
void zero_counts(xmlNodePtr root) noexcept
{
    for_each_in_subtree(root, [](xmlNodePtr n) { set_own_count(n, 0); });
}

// Moves a detached root of another document, with the handles within it, into doc.
void adopt(xmlNodePtr node, xmlDocPtr doc)
{
    // The map entry is made before anything changes in either document, so running out of memory
    // here leaves both as they were.
    doc_state &target = state_of(doc);
    auto entry = target.detached.end();
    try
    {
        entry = target.detached.try_emplace(node, 0).first;
    }
    catch (const std::bad_alloc &)
    {
        throw_no_memory();
    }
    // Both the old document and the count are read before xmlSetTreeDoc, which overwrites the doc
    // pointers. With 3 handles in the source and 2 of them in this subtree, the source ends with 1
    // and the target gains 2.
    xmlDocPtr from = node->doc;
    doc_state &source = state_of(from);
    const size_t count = subtree_handles(node);
    source.detached.erase(node);
    source.handles -= count;
    xmlSetTreeDoc(node, doc);
    target.handles += count;
    entry->second = count;
    // The moved subtree may have held the last handles of its old document. The node has left that
    // document by now, so it survives the destruction.
    if (source.handles == 0)
        destroy_document(from);
}

// The node to insert under parent: the node itself, or one brought from another document.
node_ptr node_for(xmlNodePtr parent, const node_ptr &child)
{
    xmlNodePtr node = access::node(child);
    if (node->doc == parent->doc)
        return child;
    if (is_document(node))
        throw_hierarchy();
    // The root of a detached tree changes documents as it is, so existing handles on it and on its
    // descendants stay valid.
    if (top_of(node) == node)
    {
        adopt(node, parent->doc);
        return child;
    }
    // A node still inside a tree of another document is copied with its subtree and stays where it
    // was. The handle returned then differs from the one passed in, so callers must go on with the
    // result.
    xmlNodePtr copy = checked(xmlDocCopyNode(node, parent->doc, 1));
    zero_counts(copy);
    return fresh_node(copy);
}

xmlNodePtr checked_node(const node_ptr &handle)
{
    if (!handle)
        throw_null_handle();
    return access::node(handle);
}

// Inserts the node (not a fragment) under parent before reference (last when null).
void insert_one(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr reference)
{
    // A node placed before itself is already in position. Without this return, move_node would
    // unlink it and then link it to itself, losing its siblings.
    if (node == reference)
        return;
    move_node(node, parent, reference);
}

node_ptr insert(xmlNodePtr parent, const node_ptr &child, const node_ptr &reference, xmlNodePtr except)
{
    xmlNodePtr ref = access::node(reference);
    // An attribute's parent is its element too, but it sits in the property list and not among the
    // children, so it cannot mark a position there.
    if (ref != nullptr && (ref->parent != parent || ref->type == XML_ATTRIBUTE_NODE))
        throw_not_a_child();
    // The check comes before node_for, which may adopt or copy the node, so a refused insertion
    // changes nothing.
    check_insertion(parent, access::node(child), except);
    const node_ptr inserted = node_for(parent, child);
    xmlNodePtr node = access::node(inserted);
    if (node->type == XML_DOCUMENT_FRAG_NODE)
    {
        // Each pass takes the fragment's first child away, so the loop ends with an empty
        // fragment. All go before the same reference, which keeps their order: a, b before r gives
        // a, b, r. The handle in inserted keeps the fragment itself from being freed on the way.
        while (node->children != nullptr)
            insert_one(parent, node->children, ref);
        return inserted;
    }
    insert_one(parent, node, ref);
    return inserted;
}

bool names_equal(const xmlChar *a, const std::string &b) noexcept
{
    return a != nullptr && std::strcmp(reinterpret_cast<const char *>(a), b.c_str()) == 0;
}

// Compares the name field only, case included; the namespace plays no part. The first match in
// list order is returned, or null.
xmlAttrPtr find_attribute(xmlNodePtr element, const std::string &name) noexcept
{
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next)
        if (names_equal(a->name, name))
            return a;
    return nullptr;
}

// xmlValidateName returns 0 for a valid name, and its second argument of 0 means that blanks
// around the name are refused as well.
void check_name(const std::string &name)
{
    if (name.empty() || xmlValidateName(xml_text(name), 0) != 0)
        throw_failure(L"The name is not a valid XML name.");
}
} // namespace

std::wstring attribute_value(xmlNodePtr attribute)
{
    // A parsed attribute holds its value as one text: read in place, not joined into a copy first.
    const xmlNode *only = attribute->children;
    if (only == nullptr)
        return std::wstring();
    if (only->type == XML_TEXT_NODE && only->next == nullptr)
        return wide(only->content);
    // With several children or an entity reference the value has to be put together; the last
    // argument of 1 replaces references by their text. The string belongs to this function, so it
    // is freed on both paths, as the conversion may throw.
    xmlChar *value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    if (value == nullptr)
        return std::wstring();
    std::wstring out;
    try
    {
        out = wide(value);
    }
    catch (...)
    {
        xmlFree(value);
        throw;
    }
    xmlFree(value);
    return out;
}

// Requires an unlinked node of the same document, and before, when given, must be a child of
// parent. The pointers are set by hand because xmlAddChild may merge a text node into its
// neighbour and free it, which would leave handles on it dangling. With a given before,
// parent->last stays right, since the node is never the last one.
void link_child(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before) noexcept
{
    node->parent = parent;
    if (before != nullptr)
    {
        node->next = before;
        node->prev = before->prev;
        if (before->prev != nullptr)
            before->prev->next = node;
        else
            parent->children = node;
        before->prev = node;
        return;
    }
    node->next = nullptr;
    node->prev = parent->last;
    if (parent->last != nullptr)
        parent->last->next = node;
    else
        parent->children = node;
    parent->last = node;
}

// Works as link_child does, but on the property list. An element keeps no pointer to its last
// attribute, so appending walks the list.
void link_attribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr before) noexcept
{
    attribute->parent = element;
    if (before != nullptr)
    {
        attribute->next = before;
        attribute->prev = before->prev;
        if (before->prev != nullptr)
            before->prev->next = attribute;
        else
            element->properties = attribute;
        before->prev = attribute;
        return;
    }
    attribute->next = nullptr;
    attribute->prev = nullptr;
    if (element->properties == nullptr)
    {
        element->properties = attribute;
        return;
    }
    xmlAttrPtr last = element->properties;
    while (last->next != nullptr)
        last = last->next;
    last->next = attribute;
    attribute->prev = last;
}

// Up to three counts rise for one handle: the node's own, that of the detached tree it is in, and
// the document's. Two handles on a text and one on the detached element around it give own counts
// of 2 and 1, a tree count of 3 and 3 in handles. A handle on the document raises only the last.
void acquire(_xmlNode *node)
{
    doc_state &state = state_of(node->doc);
    if (!is_document(node))
    {
        xmlNodePtr top = top_of(node);
        if (!is_document(top))
        {
            auto it = state.detached.find(top);
            // A detached top without an entry has no handle in its tree yet, so the count starts
            // at 1. This insertion comes before the other counts are raised, so that a failure
            // leaves them correct.
            if (it == state.detached.end())
            {
                try
                {
                    state.detached.emplace(top, 1);
                }
                catch (const std::bad_alloc &)
                {
                    throw_no_memory();
                }
            }
            else
            {
                ++it->second;
            }
        }
        set_own_count(node, own_count(node) + 1);
    }
    ++state.handles;
}

void release(_xmlNode *node) noexcept
{
    // The document is read first because dropping the detached tree below may free the node. The
    // steps undo those of acquire, and the document goes last, since freeing a tree still needs
    // it.
    xmlDocPtr doc = node->doc;
    doc_state &state = state_of(doc);
    if (!is_document(node))
    {
        set_own_count(node, own_count(node) - 1);
        xmlNodePtr top = top_of(node);
        if (!is_document(top))
        {
            auto it = state.detached.find(top);
            if (--it->second == 0)
                drop_detached(state, top);
        }
    }
    if (--state.handles == 0)
        destroy_document(doc);
}

void throw_null_handle()
{
    throw dom_error(E_POINTER, L"Invalid pointer");
}

void throw_no_memory()
{
    throw dom_error(E_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation.");
}

void throw_failure(const wchar_t *message)
{
    throw dom_error(E_FAIL, message);
}

void throw_failure(const std::string &message)
{
    throw dom_error(E_FAIL, from_utf8(message));
}

xmlDocPtr new_document()
{
    // Until attach_state succeeds there is no doc_state, so a failure frees the document directly
    // and not through destroy_document.
    xmlDocPtr doc = checked(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0")));
    try
    {
        attach_state(doc);
    }
    catch (...)
    {
        xmlFreeDoc(doc);
        throw;
    }
    return doc;
}

void attach_state(xmlDocPtr doc)
{
    doc_state *state = new (std::nothrow) doc_state;
    if (state == nullptr)
        throw_no_memory();
    doc->_private = state;
}

// Takes over a node that has no parent and no handle. If the handle cannot be made, nothing else
// would free the node, so it is freed here.
node_ptr fresh_node(xmlNodePtr node)
{
    try
    {
        return handle_of<node_ptr>(node);
    }
    catch (...)
    {
        xmlFreeNode(node);
        throw;
    }
}

// Moves a node under parent, before the given sibling or last when that is null; a null parent
// detaches it. It keeps the rule that a detached tree has an entry in state.detached with the
// number of handles inside it, and that a tree without handles is freed.
void move_node(xmlNodePtr node, xmlNodePtr parent, xmlNodePtr before)
{
    doc_state &state = state_of(node->doc);
    xmlNodePtr old_top = top_of(node);
    if (parent == nullptr && old_top == node)
        return;
    const size_t count = subtree_handles(node);
    // The one allocation comes first, so that a failure leaves everything as it was.
    auto root_entry = state.detached.end();
    if (parent == nullptr && count > 0)
    {
        try
        {
            root_entry = state.detached.try_emplace(node, 0).first;
        }
        catch (const std::bad_alloc &)
        {
            throw_no_memory();
        }
    }
    // A node that was itself a detached top loses its entry, as it now becomes part of another
    // tree. Otherwise its handles are taken off the tree it leaves: a tree count of 3 with 2
    // handles in the subtree becomes 1.
    if (old_top == node)
        state.detached.erase(node);
    else if (!is_document(old_top))
        state.detached.find(old_top)->second -= count;
    xmlUnlinkNode(node);
    if (parent != nullptr)
    {
        if (node->type == XML_ATTRIBUTE_NODE)
            link_attribute(parent, reinterpret_cast<xmlAttrPtr>(node), reinterpret_cast<xmlAttrPtr>(before));
        else
            link_child(parent, node, before);
        xmlNodePtr new_top = top_of(parent);
        if (!is_document(new_top))
            state.detached.find(new_top)->second += count;
    }
    else if (count == 0)
    {
        // Nobody holds a handle in this subtree, so it is freed at once. A caller that needs the
        // node after detaching it must hold a handle during the call.
        xmlFreeNode(node);
    }
    else
    {
        root_entry->second = count;
    }
    // The tree the node left may hold no handle any more.
    if (old_top != node && !is_document(old_top))
    {
        // The test comes after the count was added to the new tree, so a move within one detached
        // tree is seen with its final number. If the only handle is on a child and that child
        // moves to another tree, the old count goes from 1 to 0 and the rest is freed.
        auto it = state.detached.find(old_top);
        if (it->second == 0)
            drop_detached(state, old_top);
    }
}

// Ends because each call takes the first child away. Children with handles in them live on as
// detached trees; the others are freed.
void clear_children(xmlNodePtr parent)
{
    while (parent->children != nullptr)
        move_node(parent->children, nullptr, nullptr);
}

node_list_ptr access::list(std::vector<node_ptr> items)
{
    std::shared_ptr<dom_node_list> list;
    try
    {
        list = std::make_shared<dom_node_list>();
    }
    catch (const std::bad_alloc &)
    {
        throw_no_memory();
    }
    list->m_items = std::move(items);
    node_list_ptr out;
    out.m_list = std::move(list);
    return out;
}
} // namespace detail

using detail::access;
using detail::checked;
using detail::utf8;
using detail::wide;

bool dom_element::accepts(const _xmlNode *node) noexcept
{
    return node->type == XML_ELEMENT_NODE;
}

bool dom_attribute::accepts(const _xmlNode *node) noexcept
{
    return node->type == XML_ATTRIBUTE_NODE;
}

bool dom_document::accepts(const _xmlNode *node) noexcept
{
    return detail::is_document(node);
}

// The attribute list has no node of its own in libxml2, so a map is a handle on the element, and
// keeps that element alive.
bool dom_named_node_map::accepts(const _xmlNode *node) noexcept
{
    return node->type == XML_ELEMENT_NODE;
}

// --- node ---------------------------------------------------------------------------------------

std::wstring dom_node::nodeName() const
{
    switch (m_node->type)
    {
    case XML_TEXT_NODE:
        return L"#text";
    case XML_CDATA_SECTION_NODE:
        return L"#cdata-section";
    case XML_COMMENT_NODE:
        return L"#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return L"#document";
    case XML_DOCUMENT_FRAG_NODE:
        return L"#document-fragment";
    default:
        return wide(m_node->name);
    }
}

std::wstring dom_node::baseName() const
{
    switch (m_node->type)
    {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
    {
        std::wstring name = wide(m_node->name);
        // A name created as "a:b" is stored whole, colon included, and gives "b" here.
        const size_t colon = name.find(L':');
        return colon == std::wstring::npos ? name : name.substr(colon + 1);
    }
    default:
        return std::wstring();
    }
}

node_type dom_node::nodeType() const
{
    // The numbers libxml2 uses for the other DOM kinds are those of the DOM, such as 1 for an
    // element and 9 for a document, so a cast is enough. Its own numbers for DTD and HTML document
    // nodes lie outside that range and are mapped by hand.
    if (m_node->type == XML_DTD_NODE || m_node->type == XML_DOCUMENT_TYPE_NODE)
        return NODE_DOCUMENT_TYPE;
    if (m_node->type == XML_HTML_DOCUMENT_NODE)
        return NODE_DOCUMENT;
    return static_cast<node_type>(m_node->type);
}

std::optional<std::wstring> dom_node::nodeValue() const
{
    switch (m_node->type)
    {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return wide(m_node->content);
    case XML_ATTRIBUTE_NODE:
        return detail::attribute_value(m_node);
    default:
        return std::nullopt;
    }
}

void dom_node::put_nodeValue(const wchar_t *value) const
{
    const std::string text = utf8(value);
    switch (m_node->type)
    {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        xmlNodeSetContent(m_node, detail::xml_text(text));
        // A failed allocation shows only as missing content after a text that was not empty.
        if (!text.empty() && m_node->content == nullptr)
            detail::throw_no_memory();
        return;
    case XML_ATTRIBUTE_NODE:
    {
        // The new text is created before the old children go, so failing to create it keeps the
        // old value. It is built as a text node because xmlNodeSetContent on an attribute would
        // parse entity references, while here an ampersand stays literal.
        const node_ptr child =
            detail::fresh_node(checked(xmlNewDocText(m_node->doc, detail::xml_text(text))));
        detail::clear_children(m_node);
        detail::move_node(access::node(child), m_node, nullptr);
        return;
    }
    default:
        detail::throw_failure(L"This operation is not supported for this kind of node.");
    }
}

node_ptr dom_node::firstChild() const
{
    // The child pointer of an entity reference leads to the entity's declaration, which belongs to
    // the DTD and not to this node.
    if (m_node->type == XML_ENTITY_REF_NODE || m_node->type == XML_DTD_NODE)
        return nullptr;
    return detail::handle_of<node_ptr>(m_node->children);
}

node_ptr dom_node::nextSibling() const
{
    // For an attribute the next pointer leads to the element's next attribute, which is not a
    // sibling in the DOM. In the same way parentNode hides the owning element.
    if (m_node->type == XML_ATTRIBUTE_NODE)
        return nullptr;
    return detail::handle_of<node_ptr>(m_node->next);
}

node_ptr dom_node::parentNode() const
{
    if (m_node->type == XML_ATTRIBUTE_NODE)
        return nullptr;
    return detail::handle_of<node_ptr>(m_node->parent);
}

node_list_ptr dom_node::childNodes() const
{
    std::vector<node_ptr> items;
    // The list is a snapshot: later changes to the tree do not show in it, and its handles keep
    // the listed nodes alive.
    for (node_ptr child = firstChild(); child; child = child->nextSibling())
        items.push_back(child);
    return access::list(std::move(items));
}

named_node_map_ptr dom_node::attributes() const
{
    if (m_node->type != XML_ELEMENT_NODE)
        return nullptr;
    return detail::handle_of<named_node_map_ptr>(m_node);
}

node_ptr dom_node::appendChild(const node_ptr &child) const
{
    return insertBefore(child, nullptr);
}

node_ptr dom_node::insertBefore(const node_ptr &child, const node_ptr &reference) const
{
    detail::checked_node(child);
    return detail::insert(m_node, child, reference, nullptr);
}

node_ptr dom_node::removeChild(const node_ptr &child) const
{
    xmlNodePtr node = detail::checked_node(child);
    if (node->parent != m_node || node->type == XML_ATTRIBUTE_NODE)
        detail::throw_not_a_child();
    // This handle keeps the subtree's count at 1 or more, so move_node detaches the node and does
    // not free it.
    node_ptr removed(child);
    detail::move_node(node, nullptr, nullptr);
    return removed;
}

node_ptr dom_node::replaceChild(const node_ptr &child, const node_ptr &old_child) const
{
    detail::checked_node(child);
    xmlNodePtr old = detail::checked_node(old_child);
    if (old->parent != m_node || old->type == XML_ATTRIBUTE_NODE)
        detail::throw_not_a_child();
    // Without this return the insertion would do nothing and the removal after it would take the
    // node out of the tree.
    if (child == old_child)
        return old_child;
    node_ptr replaced(old_child);
    // The old node marks the position, so it leaves only after the new one is in, and a refused
    // insertion keeps it in place. Passing it as except lets a document's root element be replaced
    // although both are present for a moment.
    detail::insert(m_node, child, old_child, old);
    detail::move_node(old, nullptr, nullptr);
    return replaced;
}

node_ptr dom_node::cloneNode(bool deep) const
{
    if (detail::is_document(m_node))
    {
        xmlDocPtr copy = checked(xmlCopyDoc(reinterpret_cast<xmlDocPtr>(m_node), deep ? 1 : 0));
        try
        {
            detail::attach_state(copy);
        }
        catch (...)
        {
            xmlFreeDoc(copy);
            throw;
        }
        for (xmlNodePtr c = copy->children; c != nullptr; c = c->next)
            detail::zero_counts(c);
        return detail::handle_of<node_ptr>(reinterpret_cast<xmlNodePtr>(copy));
    }
    if (m_node->type == XML_DTD_NODE)
        detail::throw_failure(L"This operation is not supported for this kind of node.");
    // In xmlDocCopyNode 1 copies the whole subtree and 2 only the attributes and namespaces, so a
    // shallow copy of an element still has its attributes. The copy is a detached tree of the same
    // document.
    xmlNodePtr copy = checked(xmlDocCopyNode(m_node, m_node->doc, deep ? 1 : 2));
    detail::zero_counts(copy);
    return detail::fresh_node(copy);
}

// --- attribute map ------------------------------------------------------------------------------

attribute_ptr dom_named_node_map::getNamedItem(const wchar_t *name) const
{
    return detail::handle_of<attribute_ptr>(
        reinterpret_cast<xmlNodePtr>(detail::find_attribute(m_node, utf8(name))));
}

attribute_ptr dom_named_node_map::setNamedItem(const node_ptr &attribute) const
{
    xmlNodePtr given = detail::checked_node(attribute);
    if (given->type != XML_ATTRIBUTE_NODE)
        detail::throw_failure(L"The node is not an attribute.");
    if (given->parent == m_node)
        return attribute_ptr(attribute);
    // An attribute still on an element of another document is accepted, as node_for makes a copy
    // of it.
    if (given->parent != nullptr && given->doc == m_node->doc)
        detail::throw_failure(L"The attribute belongs to another element.");
    const attribute_ptr put(detail::node_for(m_node, attribute));
    xmlNodePtr node = access::node(put);
    // The old attribute is looked up before the new one is linked, as afterwards both would match
    // the name. The new one goes in front of it, taking its place in the order, and then the old
    // one is detached, or freed if it has no handle.
    xmlAttrPtr same = detail::find_attribute(m_node, reinterpret_cast<const char *>(node->name));
    detail::move_node(node, m_node, reinterpret_cast<xmlNodePtr>(same));
    if (same != nullptr)
        detail::move_node(reinterpret_cast<xmlNodePtr>(same), nullptr, nullptr);
    return put;
}

attribute_ptr dom_named_node_map::removeNamedItem(const wchar_t *name) const
{
    xmlAttrPtr found = detail::find_attribute(m_node, utf8(name));
    if (found == nullptr)
        return nullptr;
    // The handle has to exist before the attribute is detached, since move_node frees a subtree
    // without handles.
    attribute_ptr removed = detail::handle_of<attribute_ptr>(reinterpret_cast<xmlNodePtr>(found));
    detail::move_node(reinterpret_cast<xmlNodePtr>(found), nullptr, nullptr);
    return removed;
}

int32_t dom_named_node_map::length() const
{
    int32_t count = 0;
    for (xmlAttrPtr a = m_node->properties; a != nullptr; a = a->next)
        ++count;
    return count;
}

attribute_ptr dom_named_node_map::item(int32_t index) const
{
    if (index < 0)
        return nullptr;
    xmlAttrPtr a = m_node->properties;
    // An index past the end runs the list out: with two attributes, index 2 leaves a null after
    // two steps.
    for (; a != nullptr && index > 0; a = a->next)
        --index;
    return detail::handle_of<attribute_ptr>(reinterpret_cast<xmlNodePtr>(a));
}

// --- document: creation -------------------------------------------------------------------------

document_ptr create_document()
{
    detail::initialise_library();
    // A handle on a document node never allocates.
    return detail::handle_of<document_ptr>(reinterpret_cast<xmlNodePtr>(detail::new_document()));
}

element_ptr dom_document::documentElement() const
{
    return detail::handle_of<element_ptr>(xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(m_node)));
}

// As with the other create functions, the new node belongs to this document but is in no tree
// until it is inserted. Until then only its handles keep it alive.
element_ptr dom_document::createElement(const wchar_t *name) const
{
    const std::string text = utf8(name);
    detail::check_name(text);
    xmlNodePtr node =
        checked(xmlNewDocNode(reinterpret_cast<xmlDocPtr>(m_node), nullptr, detail::xml_text(text), nullptr));
    return element_ptr(detail::fresh_node(node));
}

node_ptr dom_document::createTextNode(const wchar_t *text) const
{
    const std::string content = utf8(text);
    return detail::fresh_node(
        checked(xmlNewDocText(reinterpret_cast<xmlDocPtr>(m_node), detail::xml_text(content))));
}

attribute_ptr dom_document::createAttribute(const wchar_t *name) const
{
    const std::string text = utf8(name);
    detail::check_name(text);
    // Without a value the attribute gets no child, so it reads as an empty string until
    // put_nodeValue gives it a text.
    xmlAttrPtr attribute =
        checked(xmlNewDocProp(reinterpret_cast<xmlDocPtr>(m_node), detail::xml_text(text), nullptr));
    return attribute_ptr(detail::fresh_node(reinterpret_cast<xmlNodePtr>(attribute)));
}

node_ptr dom_document::createDocumentFragment() const
{
    return detail::fresh_node(checked(xmlNewDocFragment(reinterpret_cast<xmlDocPtr>(m_node))));
}

node_ptr dom_document::createProcessingInstruction(const wchar_t *target, const wchar_t *data) const
{
    const std::string name = utf8(target);
    const std::string content = utf8(data);
    detail::check_name(name);
    return detail::fresh_node(checked(
        xmlNewDocPI(reinterpret_cast<xmlDocPtr>(m_node), detail::xml_text(name), detail::xml_text(content))));
}

parse_error dom_document::parseError() const
{
    return detail::state_of(reinterpret_cast<xmlDocPtr>(m_node)).error;
}
} // namespace platform::xml

// Expansion of "include" elements in a DOM document. An element named exactly "include" is
// replaced by a deep copy of the element its "pointer" (an XPath from the document node) selects,
// in the same document or, with "href", in that file (relative to the including file's folder);
// an href without a pointer takes the root element. The selected element's own includes are
// expanded first, in place, so a file included twice is loaded once and both copies show its
// expanded form.
//
// A context accompanies one expansion: it caches every document loaded on the way by full path
// (folded comparison), keeps the chain of nested levels that guards against circular references,
// and holds the message of the last failure. Every failure gives null and leaves its message in
// the context; nothing is logged here (loading logs as the configuration document does). DOM
// failures other than an invalid pointer raise dom_error. A context and its levels are used by one
// thread and live on the expanding code's stack.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/xml_document.h>

#include <map>

namespace ORVA::xml
{
class CConfiguration;

class CInclusion
{
public:
    class CContext
    {
    public:
        CContext() = default;
        // Copies share the documents.
        CContext(const CContext &) = default;
        CContext &operator=(const CContext &) = default;
        ~CContext() = default;

        // Makes the level the head and returns the previous head.
        CInclusion *Push(CInclusion *level) noexcept;
        // Stores the document under the full path, in place of one of that path; returns it.
        const document_ptr &Add(const pathname &path, const document_ptr &document);
        // The cached document of the full path, else the file loaded (any root element) and cached;
        // null on failure, the message then being the load's.
        document_ptr EnsureDocument(const pathname &path);
        // Whether the node is inside the include element that the level or a level outer to it is
        // expanding.
        bool IsProcessing(const CInclusion *level, const node_ptr &node) const;
        const CStringW &GetMessageW() const noexcept { return m_message; }

    private:
        std::map<pathname, document_ptr> m_documents;
        CInclusion *m_head = nullptr;
        CStringW m_message;

        friend class CInclusion;
    };

    // A level over the document of the path (made full), pushed as the context's head.
    CInclusion(CContext &context, const document_ptr &document, const pathname &path);
    // The same over the configuration's document and file name.
    CInclusion(CContext &context, const CConfiguration &configuration);
    // The same members, not pushed.
    CInclusion(const CInclusion &other);
    CInclusion &operator=(const CInclusion &) = delete;
    // A pushed level gives the head back to its outer level.
    ~CInclusion();

    // Expands the root element and returns it.
    node_ptr Process();
    // Expands the element the XPath selects from the document node and returns it.
    node_ptr Process(const wchar_t *pointer);
    // Expands the node (E_POINTER for null): the node itself when it is an include, then every
    // include below it in document order. Returns the node, or its copy when it was an include.
    node_ptr Process(node_ptr node);
    // Whether the node is the include element this level is expanding, or lies inside it.
    bool IsProcessing(const node_ptr &node) const;

    const pathname &path() const noexcept { return m_path; }

private:
    bool ProcessIncludeNode(node_ptr &target, const node_ptr &include);
    bool Fail(unsigned id, const wchar_t *first, const wchar_t *second = nullptr);

    const document_ptr &m_document;
    pathname m_path;
    CStringW m_folder;
    CContext &m_context;
    CInclusion *m_outer;
    node_ptr m_current;
};
} // namespace ORVA::xml

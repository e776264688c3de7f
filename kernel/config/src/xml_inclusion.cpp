// Expansion of "include" elements.
#include <orva/xml_inclusion.h>

#include <orva/format.h>
#include <orva/kernel_strings.h>
#include <orva/xml_configuration.h>
#include <orva/xml_node_io.h>

namespace ORVA::xml
{
namespace
{
// The match is exact and case-sensitive, like the XPath ".//include" that gathers the nested ones,
// so an element named "Include" is left alone by both.
bool is_include(const node_ptr &node)
{
    return node->nodeType() == platform::xml::NODE_ELEMENT && node->nodeName() == L"include";
}
} // namespace

// --- context ---------------------------------------------------------------------------------------

CInclusion *CInclusion::CContext::Push(CInclusion *level) noexcept
{
    // The previous head goes back to the new level as its m_outer. The levels therefore form a
    // stack threaded through the objects themselves, and the destructor undoes this step.
    CInclusion *previous = m_head;
    m_head = level;
    return previous;
}

const document_ptr &CInclusion::CContext::Add(const pathname &path, const document_ptr &document)
{
    // An entry already held under this path is replaced. Levels and EnsureDocument both use full
    // pathnames as keys, so one file has one entry.
    return m_documents[path] = document;
}

document_ptr CInclusion::CContext::EnsureDocument(const pathname &path)
{
    // Reusing the loaded document matters for more than speed: circular references are found by
    // comparing nodes, and a file loaded twice would give different nodes for the same include.
    const auto found = m_documents.find(path);
    if (found != m_documents.end())
        return found->second;
    CConfiguration loader;
    LoadErrorInfo info;
    if (!loader.loadDocument(path, &info, false, false, nullptr))
    {
        // A failed load is not cached, so a later include of the same path tries the file again.
        m_message = info.getMessage();
        return nullptr;
    }
    return Add(path, loader.document());
}

bool CInclusion::CContext::IsProcessing(const CInclusion *level, const node_ptr &node) const
{
    // The walk goes from the innermost level outwards. If A includes B and B includes A, the third
    // level works on the cached A and meets the include that the first level still holds as
    // m_current.
    for (; level != nullptr; level = level->m_outer)
        if (level->IsProcessing(node))
            return true;
    return false;
}

// --- level -----------------------------------------------------------------------------------------

CInclusion::CInclusion(CContext &context, const document_ptr &document, const pathname &path)
    : m_document(document), m_path(path.get_full_pathname()), m_context(context), m_outer(nullptr)
{
    // Registering the document first lets an include that leads back to this file find this very
    // tree instead of loading it again.
    m_context.Add(m_path, m_document);
    const pathname folder = m_path.dirname();
    if (!folder.empty())
        m_folder = folder.string() + L'\\';
    // Pushed last, so that a constructor that raises leaves no dead level as the head.
    m_outer = m_context.Push(this);
}

CInclusion::CInclusion(CContext &context, const CConfiguration &configuration)
    : CInclusion(context, configuration.document(), pathname(configuration.fileName()))
{
}

CInclusion::CInclusion(const CInclusion &other)
    : m_document(other.m_document), m_path(other.m_path), m_folder(other.m_folder),
      m_context(other.m_context), m_outer(other.m_outer), m_current(other.m_current)
{
}

CInclusion::~CInclusion()
{
    // A copy was never pushed, so it must not take the head from the level it was copied from.
    if (m_context.m_head == this)
        m_context.m_head = m_outer;
}

bool CInclusion::IsProcessing(const node_ptr &node) const
{
    // m_current is null until the level reaches its first include. Afterwards the node itself or
    // one of its ancestors may match, so content inside the include counts too.
    if (!m_current)
        return false;
    for (node_ptr at = node; at; at = at->parentNode())
        if (at == m_current)
            return true;
    return false;
}

// The message goes to the shared context, where it outlives the level that failed. The result is
// false in every case, so boolean callers can return the call directly.
bool CInclusion::Fail(unsigned id, const wchar_t *first, const wchar_t *second)
{
    const wchar_t *args[] = {first, second};
    m_context.m_message = FormatString(kernel_string(id), args, 2);
    return false;
}

node_ptr CInclusion::Process()
{
    return Process(node_ptr(m_document->documentElement()));
}

node_ptr CInclusion::Process(const wchar_t *pointer)
{
    node_ptr found;
    try
    {
        // An expression that cannot be evaluated raises dom_error, while a valid one without a
        // match gives null. The two get different messages, as does a match that is an attribute
        // or text node.
        found = m_document->selectSingleNode(pointer);
    }
    catch (const dom_error &)
    {
        Fail(kstr_invalidPointer, pointer);
        return nullptr;
    }
    if (!found)
    {
        Fail(kstr_pointerReferenceNotFound, pointer);
        return nullptr;
    }
    if (found->nodeType() != platform::xml::NODE_ELEMENT)
    {
        Fail(kstr_pointerReferenceIsNotAnElement, pointer);
        return nullptr;
    }
    return Process(found);
}

// Expands node and everything below it in place and returns the element that now stands there. If
// node is itself an include it has been replaced, so callers must go on with the result. On
// failure, includes expanded earlier stay expanded.
node_ptr CInclusion::Process(node_ptr node)
{
    // A null node raises E_POINTER at its first use.
    if (is_include(node) && !ProcessIncludeNode(node, node))
        return nullptr;
    const node_list_ptr includes = node->selectNodes(L".//include");
    const int32_t count = safeGetLength(includes);
    for (int32_t i = 0; i < count; ++i)
        if (!ProcessIncludeNode(node, includes->item(i)))
            return nullptr;
    return node;
}

bool CInclusion::ProcessIncludeNode(node_ptr &target, const node_ptr &include)
{
    // This check must come before m_current is set to the include, or every include would find
    // itself and be reported as circular.
    if (m_context.IsProcessing(this, include))
        return Fail(kstr_circularReference, m_path, getXPathFromNode(include));
    const node_ptr parent = include->parentNode();
    // An inner level may already have replaced an include from this level's list: if the first
    // include points at an element holding the second, expanding the first detaches the second,
    // which is then skipped here.
    if (!parent)
        return true;
    m_current = include;

    const CXmlAttributeReader attributes(include);
    pathname href;
    attributes.getPathName(L"href", href);
    const CStringW pointer = textNodeValue(include->attributes(), L"pointer").trimmedString();

    node_ptr found;
    if (href.empty())
    {
        if (pointer.IsEmpty())
            return Fail(kstr_pointerUnspecified, m_path, getXPathFromNode(include));
        // A level of its own over this document, so that the chain holds this level's include
        // while the pointer is expanded: two includes that point at each other's elements are
        // then caught as circular instead of recursing without end.
        CInclusion same(m_context, m_document, m_path);
        found = same.Process(pointer);
    }
    else
    {
        // A relative href is taken from the folder of the including document, and the full form
        // matches the keys of the document cache.
        const pathname file = href.combine(pathname(m_folder)).get_full_pathname();
        const document_ptr document = m_context.EnsureDocument(file);
        if (!document)
            return false;
        CInclusion other(m_context, document, file);
        found = other.Process(pointer.IsEmpty() ? L"/*" : pointer.GetString());
    }
    if (!found)
        return false;

    // The found element is already expanded and must stay in its own document, where later
    // includes can use it again; inserting it directly would move it out.
    const node_ptr copy = found->cloneNode(true);
    parent->replaceChild(copy, include);
    // Only a top-level include is its own target. This assignment comes last because include may
    // then refer to the same variable as target.
    if (target == include)
        target = copy;
    return true;
}
} // namespace ORVA::xml

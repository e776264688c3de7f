// The DOM's way in and out: parsing files and bytes, saving, XPath selection, the root-element
// test, and the library's error messages and encoding names.
#include "xml_dom_internal.h"

#include <platform/com_stream.h>
#include <platform/file_replace.h>
#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/system_messages.h>

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace platform::xml
{
namespace detail
{
namespace
{
// Loading takes no network, no entity substitution, no DTD and no XInclude; the library's
// limits on sizes and depths stay in force. Names are not shared through a dictionary, so
// nodes can move between documents.
constexpr int parse_options = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// The nesting that a load with huge texts still accepts (the library's bound without the option).
constexpr size_t kMaxHugeDepth = 256;

bool is_white(char c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

std::string trimmed(const char *text)
{
    if (text == nullptr)
        return std::string();
    const char *first = text;
    while (is_white(*first))
        ++first;
    const char *last = first + std::strlen(first);
    while (last > first && is_white(last[-1]))
        --last;
    return std::string(first, last);
}

std::wstring errno_text(int err)
{
    char buffer[256];
    return from_utf8(strerror_r(err, buffer, sizeof buffer));
}

// The system's text of a Win32 code, without its line end.
std::wstring system_text(uint32_t code)
{
    const wchar_t *text = system_message_text(code);
    std::wstring out = text != nullptr ? text : L"The file cannot be written.";
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r'))
        out.pop_back();
    return out;
}

class file_descriptor
{
public:
    explicit file_descriptor(int fd) noexcept : m_fd(fd) {}
    ~file_descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    file_descriptor(const file_descriptor &) = delete;
    file_descriptor &operator=(const file_descriptor &) = delete;

    int get() const noexcept { return m_fd; }
    // The result of close, for a descriptor that was written.
    int close() noexcept
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// Opens a path of the system for reading; -1 with errno set when it cannot.
int open_for_reading(const wchar_t *path)
{
    std::string name;
    if (!to_os_name(path ? path : L"", name))
    {
        errno = ENOENT;
        return -1;
    }
    int fd;
    do
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int read_descriptor(void *context, char *buffer, int length)
{
    const int fd = *static_cast<const int *>(context);
    ssize_t n;
    do
        n = ::read(fd, buffer, static_cast<size_t>(length));
    while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

struct memory_source
{
    const char *next;
    size_t left;
};

int read_memory(void *context, char *buffer, int length)
{
    memory_source &source = *static_cast<memory_source *>(context);
    const size_t n = source.left < static_cast<size_t>(length) ? source.left : static_cast<size_t>(length);
    std::memcpy(buffer, source.next, n);
    source.next += n;
    source.left -= n;
    return static_cast<int>(n);
}

// --- after a parse -------------------------------------------------------------------------------

std::string qualified_name(const xmlNs *ns, const xmlChar *name)
{
    std::string out;
    if (ns != nullptr && ns->prefix != nullptr)
    {
        out = reinterpret_cast<const char *>(ns->prefix);
        out += ':';
    }
    out += reinterpret_cast<const char *>(name);
    return out;
}

// Namespaces are not interpreted: every prefixed name is written into the node's name and each
// declaration becomes an attribute, in front of the element's other attributes.
void flatten_namespaces(xmlDocPtr doc)
{
    for (xmlNodePtr top = doc->children; top != nullptr; top = top->next)
        for_each_in_subtree(top,
                            [](xmlNodePtr n)
                            {
                                if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE)
                                    return;
                                if (n->ns != nullptr && n->ns->prefix != nullptr)
                                {
                                    const std::string name = qualified_name(n->ns, n->name);
                                    xmlNodeSetName(n, xml_text(name));
                                    if (n->name == nullptr)
                                        throw_no_memory();
                                }
                                n->ns = nullptr;
                            });
    for (xmlNodePtr top = doc->children; top != nullptr; top = top->next)
        for_each_in_subtree(top,
                            [doc](xmlNodePtr n)
                            {
                                if (n->type != XML_ELEMENT_NODE || n->nsDef == nullptr)
                                    return;
                                xmlAttrPtr first = n->properties;
                                for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next)
                                {
                                    std::string name = "xmlns";
                                    if (ns->prefix != nullptr)
                                        name.append(":").append(reinterpret_cast<const char *>(ns->prefix));
                                    xmlAttrPtr a = checked(xmlNewDocProp(doc, xml_text(name), nullptr));
                                    xmlNodePtr text = xmlNewDocText(doc, ns->href);
                                    if (text == nullptr)
                                    {
                                        xmlFreeProp(a);
                                        throw_no_memory();
                                    }
                                    a->children = a->last = text;
                                    text->parent = reinterpret_cast<xmlNodePtr>(a);
                                    // Not xmlAddChild, which would free an attribute of the same name.
                                    link_attribute(n, a, first);
                                }
                                xmlFreeNsList(n->nsDef);
                                n->nsDef = nullptr;
                            });
}

bool is_blank(const xmlChar *text) noexcept
{
    if (text != nullptr)
        for (; *text != 0; ++text)
            if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
                return false;
    return true;
}

// Whether a name of the tree is the qualified name as a load writes it.
bool has_qualified_name(const xmlNs *ns, const xmlChar *name, const std::string &wanted) noexcept
{
    const char *local = reinterpret_cast<const char *>(name);
    if (ns == nullptr || ns->prefix == nullptr)
        return local != nullptr && wanted == local;
    const char *prefix = reinterpret_cast<const char *>(ns->prefix);
    const size_t length = std::strlen(prefix);
    return wanted.size() > length && wanted.compare(0, length, prefix) == 0 && wanted[length] == ':' &&
           local != nullptr && wanted.compare(length + 1, std::string::npos, local) == 0;
}

// Written so once a load flattened the names, and as a prefix and a name in a tree read as a stream.
const std::string xml_space = "xml:space";

// The xml:space setting an element gives its content: 1 preserve, 0 default, -1 inherited.
int space_setting(const xmlNode *element) noexcept
{
    for (const xmlAttr *a = element->properties; a != nullptr; a = a->next)
        if (has_qualified_name(a->ns, a->name, xml_space) &&
            a->children != nullptr && a->children->type == XML_TEXT_NODE && a->children->next == nullptr)
        {
            const char *value = reinterpret_cast<const char *>(a->children->content);
            if (value != nullptr && std::strcmp(value, "preserve") == 0)
                return 1;
            if (value != nullptr && std::strcmp(value, "default") == 0)
                return 0;
        }
    return -1;
}

void drop_blank_text(xmlNodePtr element, bool preserve)
{
    const int setting = space_setting(element);
    if (setting >= 0)
        preserve = setting == 1;
    xmlNodePtr child = element->children;
    while (child != nullptr)
    {
        xmlNodePtr next = child->next;
        if (child->type == XML_ELEMENT_NODE)
        {
            drop_blank_text(child, preserve);
        }
        else if (!preserve && child->type == XML_TEXT_NODE && is_blank(child->content))
        {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

// Moves the parsed content into doc (whose own content has been made detached).
void take_content(xmlDocPtr doc, xmlDocPtr parsed)
{
    while (parsed->children != nullptr)
    {
        xmlNodePtr node = parsed->children;
        xmlUnlinkNode(node);
        xmlSetTreeDoc(node, doc);
        link_child(reinterpret_cast<xmlNodePtr>(doc), node, nullptr);
        if (node->type == XML_DTD_NODE)
            doc->intSubset = reinterpret_cast<xmlDtdPtr>(node);
    }
}

// What a load that takes no entity declarations saw of them: the names its DTD declared, and the
// first of those that the document then used, so that the refusal names the real cause instead of
// an entity the library calls undefined.
struct entity_watch
{
    std::set<std::string> declared;
    std::string used;
};

// What the parser saw beside the tree it built: the entities (loads with huge texts), and whether
// any name had a prefix or any element declared a namespace, without which there is nothing to
// flatten and the walk over the whole tree is left out.
struct parse_watch
{
    entity_watch entities;
    bool namespaces = false;
};

parse_watch *parse_watch_of(void *context) noexcept
{
    const auto parser = static_cast<xmlParserCtxtPtr>(context);
    return parser != nullptr ? static_cast<parse_watch *>(parser->_private) : nullptr;
}

entity_watch *watch_of(void *context) noexcept
{
    parse_watch *watch = parse_watch_of(context);
    return watch != nullptr ? &watch->entities : nullptr;
}

void start_element(void *context, const xmlChar *name, const xmlChar *prefix, const xmlChar *uri,
                   int namespace_count, const xmlChar **namespaces, int attribute_count, int defaulted,
                   const xmlChar **attributes)
{
    if (parse_watch *watch = parse_watch_of(context); watch != nullptr && !watch->namespaces)
    {
        bool seen = prefix != nullptr || namespace_count > 0;
        // Five pointers an attribute: its name, prefix, namespace, value and value's end.
        for (int i = 0; i < attribute_count && !seen; ++i)
            seen = attributes[5 * i + 1] != nullptr;
        watch->namespaces = seen;
    }
    xmlSAX2StartElementNs(context, name, prefix, uri, namespace_count, namespaces, attribute_count, defaulted,
                          attributes);
}

void note_entity_declaration(void *context, const xmlChar *name, int, const xmlChar *, const xmlChar *, xmlChar *)
{
    entity_watch *watch = watch_of(context);
    if (watch != nullptr && name != nullptr && watch->declared.size() < 64)
        watch->declared.insert(reinterpret_cast<const char *>(name));
}

xmlEntityPtr no_entity(void *context, const xmlChar *name)
{
    entity_watch *watch = watch_of(context);
    if (watch != nullptr && name != nullptr && watch->used.empty() &&
        watch->declared.count(reinterpret_cast<const char *>(name)) != 0)
        watch->used = reinterpret_cast<const char *>(name);
    return nullptr;
}

// The deepest element nesting of a parsed document, walked without recursion.
size_t element_depth(xmlDocPtr doc) noexcept
{
    size_t deepest = 0, depth = 0;
    xmlNodePtr node = doc->children;
    while (node != nullptr)
    {
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr)
        {
            node = node->children;
            deepest = std::max(deepest, ++depth);
            continue;
        }
        while (node != nullptr && node->next == nullptr)
        {
            node = node->parent;
            if (node == nullptr || node == reinterpret_cast<xmlNodePtr>(doc))
                return deepest;
            --depth;
        }
        node = node->next;
    }
    return deepest;
}

// Parses from the reader into doc, replacing its content; records the failure.
bool parse_into(xmlDocPtr doc, xmlInputReadCallback reader, void *context, const char *url)
{
    doc_state &state = state_of(doc);
    state.error = parse_error();
    clear_children(reinterpret_cast<xmlNodePtr>(doc));
    xmlParserCtxtPtr parser = checked(xmlNewParserCtxt());
    // The huge option also lifts the library's bound on what entity references amplify to; such
    // loads take no entity declarations and find no entity but the predefined ones, so a reference
    // to a declared one is an undefined entity. (Lookups are cut as well as declarations: after an
    // early error the library declares entities itself, and still expands them while it checks the
    // rest of the document.)
    parse_watch watch;
    entity_watch &entities = watch.entities;
    if (parser->sax != nullptr && parser->sax->startElementNs == xmlSAX2StartElementNs)
    {
        parser->_private = &watch;
        parser->sax->startElementNs = start_element;
    }
    else
        watch.namespaces = true;
    if (state.huge && parser->sax != nullptr)
    {
        parser->_private = &watch;
        parser->sax->entityDecl = note_entity_declaration;
        parser->sax->getEntity = no_entity;
        parser->sax->getParameterEntity = no_entity;
    }
    xmlDocPtr parsed = nullptr;
    {
        error_capture capture;
        parsed = xmlCtxtReadIO(parser, reader, nullptr, context, url, nullptr,
                               state.huge ? parse_options | XML_PARSE_HUGE : parse_options);
        // The library's own bound on nesting is lifted with its huge option; the walks of this
        // layer and of its callers keep to the usual one.
        if (parsed != nullptr && parser->wellFormed && state.huge && element_depth(parsed) > kMaxHugeDepth)
        {
            xmlFreeDoc(parsed);
            xmlFreeParserCtxt(parser);
            state.error.errorCode = XML_ERR_INTERNAL_ERROR;
            state.error.reason =
                L"The elements are nested more than " + std::to_wstring(kMaxHugeDepth) + L" levels deep.";
            return false;
        }
        if (parsed == nullptr || !parser->wellFormed)
        {
            if (parsed != nullptr)
                xmlFreeDoc(parsed);
            parsed = nullptr;
            state.error.errorCode = capture.has_error() ? capture.code() : XML_ERR_DOCUMENT_EMPTY;
            state.error.line = capture.line();
            state.error.linepos = capture.column();
            state.error.reason = from_utf8(capture.has_error() ? capture.message() : "Document is empty");
            if (!entities.used.empty())
                state.error.reason = L"The document uses the entity \"" + from_utf8(entities.used.c_str()) +
                                     L"\" that its DTD declares: entities declared in a DTD are not accepted.";
        }
    }
    xmlFreeParserCtxt(parser);
    if (parsed == nullptr)
        return false;
    try
    {
        if (watch.namespaces)
            flatten_namespaces(parsed);
        for (xmlNodePtr top = parsed->children; top != nullptr; top = top->next)
            if (top->type == XML_ELEMENT_NODE)
                drop_blank_text(top, false);
    }
    catch (...)
    {
        xmlFreeDoc(parsed);
        throw;
    }
    take_content(doc, parsed);
    xmlFreeDoc(parsed);
    return true;
}

// --- saving --------------------------------------------------------------------------------------

int write_to_string(void *context, const char *bytes, int length)
{
    try
    {
        static_cast<std::string *>(context)->append(bytes, static_cast<size_t>(length));
        return length;
    }
    catch (...)
    {
        return -1;
    }
}

bool is_declaration(const xmlNode *node) noexcept
{
    return node->type == XML_PI_NODE && node->name != nullptr &&
           xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar *>("xml")) == 0;
}

// The first character in UTF-8 text that XML 1.0 cannot hold: a C0 control other than tab, line
// feed and carriage return, U+FFFE or U+FFFF (the text is well formed: the DOM makes it from wide
// text). 0 when there is none.
uint32_t first_unwritable(const xmlChar *text) noexcept
{
    for (const xmlChar *p = text; p != nullptr && *p != 0; ++p)
    {
        if (*p < 0x20 && *p != 0x09 && *p != 0x0A && *p != 0x0D)
            return *p;
        if (p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
            return p[2] == 0xBE ? 0xFFFE : 0xFFFF;
    }
    return 0;
}

// "/a/b/c": the element and its ancestors, for messages.
std::wstring element_path(const xmlNode *node)
{
    std::wstring path;
    for (; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent)
        path = L"/" + wide(node->name) + path;
    return path.empty() ? L"/" : path;
}

// A file that XML cannot read back must never be written: a character it cannot hold, in a
// text, an attribute, a comment or a processing instruction, refuses the save and names the
// node.
void check_writable(xmlNodePtr top)
{
    for_each_in_subtree(
        top,
        [](xmlNodePtr node)
        {
            if (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE)
                return;
            const uint32_t c = first_unwritable(node->content);
            if (c == 0)
                return;
            const xmlNode *parent = node->parent;
            std::wstring where;
            if (parent != nullptr && parent->type == XML_ATTRIBUTE_NODE)
                where = L"The attribute \"" + wide(parent->name) + L"\" of " + element_path(parent->parent);
            else if (node->type == XML_COMMENT_NODE)
                where = L"A comment in " + element_path(parent);
            else if (node->type == XML_PI_NODE)
                where = L"A processing instruction in " + element_path(parent);
            else
                where = L"The text of " + element_path(parent);
            wchar_t code[16];
            std::swprintf(code, 16, L"U+%04X", c);
            throw dom_error(E_FAIL, where + L" holds the character " + code +
                                        L", which an XML file cannot hold; the document is not saved.");
        });
}

std::string serialise(xmlDocPtr doc)
{
    for (xmlNodePtr child = doc->children; child != nullptr; child = child->next)
        check_writable(child);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    error_capture capture;
    xmlSaveCtxtPtr saver =
        xmlSaveToIO(write_to_string, nullptr, &out, "UTF-8",
                    XML_SAVE_FORMAT | XML_SAVE_NO_DECL | XML_SAVE_NO_XHTML | XML_SAVE_AS_XML);
    if (saver == nullptr)
        throw_no_memory();
    bool failed = false;
    for (xmlNodePtr child = doc->children; child != nullptr && !failed; child = child->next)
    {
        if (is_declaration(child))
            continue;
        failed = xmlSaveTree(saver, child) < 0 || xmlSaveFlush(saver) < 0;
        if (!failed)
            out += '\n';
    }
    if (xmlSaveClose(saver) < 0 || failed)
    {
        if (capture.has_error())
            throw_failure(capture.message());
        throw_no_memory();
    }
    return out;
}

// Replaces the file with the bytes; a failure raises with the system's code and text.
void write_file(const wchar_t *path, const std::string &bytes, int move_attempts)
{
    std::string name;
    if (!to_os_name(path ? path : L"", name))
    {
        const uint32_t code = get_last_error();
        throw dom_error(static_cast<HRESULT>(0x80070000u | (code & 0xFFFFu)), L"The path cannot be written.");
    }
    if (!replace_file(name, bytes, move_attempts))
    {
        const uint32_t code = get_last_error();
        throw dom_error(static_cast<HRESULT>(0x80070000u | (code & 0xFFFFu)), system_text(code));
    }
}

// --- selection -----------------------------------------------------------------------------------

class xpath_result
{
public:
    xpath_result(xmlNodePtr node, const wchar_t *expression)
    {
        if (expression == nullptr)
            throw_null_handle();
        const std::string text = utf8(expression);
        xmlXPathContextPtr context = checked(xmlXPathNewContext(node->doc));
        context->node = node;
        error_capture capture;
        m_object = xmlXPathEvalExpression(xml_text(text), context);
        xmlXPathFreeContext(context);
        if (m_object == nullptr)
        {
            if (capture.has_error())
                throw_failure(capture.message());
            throw_no_memory();
        }
        if (m_object->type != XPATH_NODESET)
        {
            xmlXPathFreeObject(m_object);
            throw_failure(L"The expression does not select nodes.");
        }
    }
    ~xpath_result() { xmlXPathFreeObject(m_object); }
    xpath_result(const xpath_result &) = delete;
    xpath_result &operator=(const xpath_result &) = delete;

    // The nodes the DOM shows (namespace nodes are left out), in document order.
    template <class Fn> void for_each(Fn fn) const
    {
        const xmlNodeSet *set = m_object->nodesetval;
        if (set == nullptr)
            return;
        for (int i = 0; i < set->nodeNr; ++i)
            if (set->nodeTab[i]->type != XML_NAMESPACE_DECL && !fn(set->nodeTab[i]))
                return;
    }

private:
    xmlXPathObjectPtr m_object;
};

// --- reading as a stream ------------------------------------------------------------------------

// A read as a stream: the parser of a load builds the tree as a load does, and each time the
// children of the document element are complete (a child element starts or ends, or the document
// element ends) they are handed on and freed, so that only one child is held at a time.
struct stream_state
{
    const streamed_root *root = nullptr;
    const streamed_child *child = nullptr;
    xmlNodePtr top = nullptr;
    bool preserve = false;
    bool wanted = true;
    std::exception_ptr failure;
};

stream_state &stream_of(void *context) noexcept
{
    return *static_cast<stream_state *>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// Hands on the children of the document element, which are complete, as drop_blank_text would
// leave them, and frees them.
void hand_on_children(stream_state &state)
{
    xmlNodePtr node = state.top->children;
    while (node != nullptr)
    {
        xmlNodePtr next = node->next;
        if (state.wanted)
            switch (node->type)
            {
            case XML_ELEMENT_NODE:
            {
                const streamed_element element(node);
                state.wanted = (*state.child)(&element);
                break;
            }
            case XML_COMMENT_NODE:
            case XML_PI_NODE:
                break;
            case XML_TEXT_NODE:
                if (state.preserve || !is_blank(node->content))
                    state.wanted = (*state.child)(nullptr);
                break;
            default:
                state.wanted = (*state.child)(nullptr);
                break;
            }
        xmlUnlinkNode(node);
        xmlFreeNode(node);
        node = next;
    }
}

// A failure of the caller's stops the parser and is raised once it returned.
template <class Fn> void guarded(void *context, Fn fn) noexcept
{
    stream_state &state = stream_of(context);
    if (state.failure)
        return;
    try
    {
        fn(state);
    }
    catch (...)
    {
        state.failure = std::current_exception();
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    }
}

void stream_start_element(void *context, const xmlChar *name, const xmlChar *prefix, const xmlChar *uri,
                          int namespace_count, const xmlChar **namespaces, int attribute_count, int defaulted,
                          const xmlChar **attributes)
{
    const auto parser = static_cast<xmlParserCtxtPtr>(context);
    guarded(context,
            [&](stream_state &state)
            {
                if (state.top != nullptr && parser->node == state.top)
                    hand_on_children(state);
            });
    xmlSAX2StartElementNs(context, name, prefix, uri, namespace_count, namespaces, attribute_count, defaulted,
                          attributes);
    guarded(context,
            [&](stream_state &state)
            {
                if (state.top != nullptr || parser->node == nullptr)
                    return;
                state.top = parser->node;
                state.preserve = space_setting(state.top) == 1;
                (*state.root)(streamed_element(state.top));
            });
}

void stream_end_element(void *context, const xmlChar *name, const xmlChar *prefix, const xmlChar *uri)
{
    const auto parser = static_cast<xmlParserCtxtPtr>(context);
    const xmlNodePtr ending = parser->node;
    xmlSAX2EndElementNs(context, name, prefix, uri);
    guarded(context,
            [&](stream_state &state)
            {
                if (state.top != nullptr && (ending == state.top || parser->node == state.top))
                    hand_on_children(state);
            });
}

// Reads the input as a load parses it; false when it is not well formed (a load's failure).
bool stream_top_children(xmlInputReadCallback read, void *context, const char *url, const streamed_root &root,
                         const streamed_child &child, parse_error *error)
{
    initialise_library();
    stream_state state;
    state.root = &root;
    state.child = &child;
    xmlParserCtxtPtr parser = checked(xmlNewParserCtxt());
    if (parser->sax == nullptr)
    {
        xmlFreeParserCtxt(parser);
        throw_no_memory();
    }
    parser->_private = &state;
    parser->sax->startElementNs = stream_start_element;
    parser->sax->endElementNs = stream_end_element;
    xmlDocPtr parsed = nullptr;
    bool well_formed = false;
    {
        error_capture capture;
        parsed = xmlCtxtReadIO(parser, read, nullptr, context, url, nullptr, parse_options);
        well_formed = parsed != nullptr && parser->wellFormed && state.top != nullptr;
        if (!well_formed && !state.failure && error != nullptr)
        {
            *error = parse_error();
            error->errorCode = capture.has_error() ? capture.code() : XML_ERR_DOCUMENT_EMPTY;
            error->line = capture.line();
            error->linepos = capture.column();
            error->reason = from_utf8(capture.has_error() ? capture.message() : "Document is empty");
        }
    }
    if (parsed != nullptr)
        xmlFreeDoc(parsed);
    else if (parser->myDoc != nullptr)
        xmlFreeDoc(parser->myDoc);
    parser->myDoc = nullptr;
    xmlFreeParserCtxt(parser);
    if (state.failure)
        std::rethrow_exception(state.failure);
    return well_formed;
}

void ignore_message(void *, const char *, ...) {}

std::once_flag g_initialised;
} // namespace

error_capture::error_capture()
    : m_previous(xmlStructuredError), m_previous_context(xmlStructuredErrorContext),
      m_previous_generic(xmlGenericError), m_previous_generic_context(xmlGenericErrorContext)
{
    xmlSetStructuredErrorFunc(this, [](void *self, auto error)
                              { static_cast<error_capture *>(self)->record(error); });
    xmlSetGenericErrorFunc(nullptr, ignore_message);
}

error_capture::~error_capture()
{
    xmlSetStructuredErrorFunc(m_previous_context, m_previous);
    xmlSetGenericErrorFunc(m_previous_generic_context, m_previous_generic);
}

void error_capture::record(const xmlError *error) noexcept
{
    if (error == nullptr || error->level < XML_ERR_ERROR || error->domain == XML_FROM_NAMESPACE)
        return;
    const bool fatal = error->level == XML_ERR_FATAL;
    if (m_has_error && (m_fatal || !fatal))
        return;
    try
    {
        m_message = trimmed(error->message);
    }
    catch (...)
    {
        m_message.clear();
    }
    m_has_error = true;
    m_fatal = fatal;
    m_code = error->code;
    m_line = error->line;
    m_column = error->int2;
}

void initialise_library()
{
    std::call_once(g_initialised,
                   []
                   {
                       xmlInitParser();
                       // The Shift_JIS names go to Microsoft's code page 932: the plain Shift_JIS of the C
                       // library turns 0x5C into a yen sign (every backslash of a path) and refuses the
                       // extension characters that files made on Windows hold.
                       for (const char *alias : {"Shift_JIS", "SHIFT-JIS", "SJIS", "x-sjis", "MS_Kanji",
                                                 "csShiftJIS", "Windows-31J"})
                           xmlAddEncodingAlias("CP932", alias);
                   });
}
} // namespace detail

using detail::access;

bool dom_document::load(const wchar_t *path) const
{
    xmlDocPtr doc = reinterpret_cast<xmlDocPtr>(m_node);
    detail::file_descriptor file(detail::open_for_reading(path));
    if (file.get() < 0)
    {
        const int err = errno;
        detail::doc_state &state = detail::state_of(doc);
        detail::clear_children(m_node);
        state.error = parse_error();
        state.error.errorCode = XML_IO_LOAD_ERROR;
        state.error.reason = detail::errno_text(err);
        return false;
    }
    int fd = file.get();
    const std::string url = detail::utf8(path);
    return detail::parse_into(doc, detail::read_descriptor, &fd, url.c_str());
}

void dom_document::set_huge(bool huge) const
{
    detail::state_of(reinterpret_cast<xmlDocPtr>(m_node)).huge = huge;
}

bool dom_document::load(const void *bytes, size_t length) const
{
    detail::memory_source source{static_cast<const char *>(bytes), bytes != nullptr ? length : 0};
    return detail::parse_into(reinterpret_cast<xmlDocPtr>(m_node), detail::read_memory, &source, nullptr);
}

bool dom_document::load(IStream *stream) const
{
    xmlInputReadCallback read = [](void *context, char *buffer, int length) -> int
    {
        uint32_t done = 0;
        const HRESULT hr =
            static_cast<IStream *>(context)->Read(buffer, static_cast<uint32_t>(length), &done);
        return hr < 0 ? -1 : static_cast<int>(done);
    };
    if (stream == nullptr)
        throw dom_error(E_POINTER, L"No stream to read from.");
    return detail::parse_into(reinterpret_cast<xmlDocPtr>(m_node), read, stream, nullptr);
}

void dom_document::save(const wchar_t *path, int move_attempts) const
{
    detail::write_file(path, detail::serialise(reinterpret_cast<xmlDocPtr>(m_node)), move_attempts);
}

void dom_document::save(IStream *stream) const
{
    if (stream == nullptr)
        throw dom_error(E_POINTER, L"No stream to write to.");
    const std::string bytes = detail::serialise(reinterpret_cast<xmlDocPtr>(m_node));
    size_t written = 0;
    while (written < bytes.size())
    {
        const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(bytes.size() - written, 0x40000000u));
        uint32_t done = 0;
        const HRESULT hr = stream->Write(bytes.data() + written, piece, &done);
        if (hr < 0)
            throw dom_error(hr, L"The stream cannot be written.");
        if (hr != S_OK || done != piece)
            throw dom_error(E_FAIL, L"The stream cannot be written.");
        written += piece;
    }
}

node_list_ptr dom_node::selectNodes(const wchar_t *expression) const
{
    const detail::xpath_result result(m_node, expression);
    std::vector<node_ptr> items;
    result.for_each(
        [&items](xmlNodePtr n)
        {
            items.push_back(detail::handle_of<node_ptr>(n));
            return true;
        });
    return access::list(std::move(items));
}

node_ptr dom_node::selectSingleNode(const wchar_t *expression) const
{
    const detail::xpath_result result(m_node, expression);
    node_ptr first;
    result.for_each(
        [&first](xmlNodePtr n)
        {
            first = detail::handle_of<node_ptr>(n);
            return false;
        });
    return first;
}

std::optional<std::wstring> read_root_element_name(const wchar_t *path)
{
    detail::initialise_library();
    detail::file_descriptor file(detail::open_for_reading(path));
    if (file.get() < 0)
        return std::nullopt;
    detail::error_capture capture;
    xmlTextReaderPtr reader = xmlReaderForFd(file.get(), nullptr, nullptr, detail::parse_options);
    if (reader == nullptr)
        return std::nullopt;
    std::optional<std::wstring> name;
    try
    {
        while (xmlTextReaderRead(reader) == 1)
            if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT)
            {
                name = detail::wide(xmlTextReaderConstName(reader));
                break;
            }
    }
    catch (...)
    {
        xmlFreeTextReader(reader);
        throw;
    }
    xmlFreeTextReader(reader);
    return name;
}

std::wstring streamed_element::name() const
{
    return detail::wide(detail::xml_text(detail::qualified_name(m_node->ns, m_node->name)));
}

bool streamed_element::has_name(const wchar_t *name) const
{
    return detail::has_qualified_name(m_node->ns, m_node->name, detail::utf8(name));
}

std::optional<std::wstring> streamed_element::attribute(const wchar_t *name) const
{
    const std::string wanted = detail::utf8(name);
    for (xmlAttrPtr a = m_node->properties; a != nullptr; a = a->next)
        if (detail::has_qualified_name(a->ns, a->name, wanted))
            return detail::attribute_value(reinterpret_cast<xmlNodePtr>(a));
    // A load makes each declaration an attribute named as written.
    for (const xmlNs *ns = m_node->nsDef; ns != nullptr; ns = ns->next)
    {
        const std::string declared =
            ns->prefix != nullptr ? "xmlns:" + std::string(reinterpret_cast<const char *>(ns->prefix)) : "xmlns";
        if (declared == wanted)
            return detail::wide(ns->href);
    }
    return std::nullopt;
}

bool read_top_children(const wchar_t *path, const streamed_root &root, const streamed_child &child,
                       parse_error *error)
{
    detail::file_descriptor file(detail::open_for_reading(path));
    if (file.get() < 0)
    {
        const int err = errno;
        if (error != nullptr)
        {
            *error = parse_error();
            error->errorCode = XML_IO_LOAD_ERROR;
            error->reason = detail::errno_text(err);
        }
        return false;
    }
    int fd = file.get();
    const std::string url = detail::utf8(path);
    return detail::stream_top_children(detail::read_descriptor, &fd, url.c_str(), root, child, error);
}

bool read_top_children(const void *bytes, size_t length, const streamed_root &root, const streamed_child &child,
                       parse_error *error)
{
    detail::memory_source source{static_cast<const char *>(bytes), bytes != nullptr ? length : 0};
    return detail::stream_top_children(detail::read_memory, &source, nullptr, root, child, error);
}
} // namespace platform::xml

// The settings document: loading from a file or bytes with the root check, creating, the safe
// save, entries read and written as strings, deletes, lists and queries.
#include "default_text.h"

#include <orva/xml_configuration.h>

#include <orva/format.h>
#include <orva/kernel_strings.h>
#include <orva/syslog.h>

#include <platform/last_error.h>

namespace ORVA::xml
{
namespace
{
// The white space of the value texts.
constexpr const wchar_t *kWhiteSpace = L" \t\n\v\f\r";
// Settings files may be held for a moment by another program: the move is tried this often.
constexpr int kMoveAttempts = 10;

// Running out of memory is never swallowed as a failed operation.
void rethrow_memory(const dom_error &error)
{
    // Called first in the handlers, so a lack of memory leaves them before anything is logged or
    // turned into a false result. With another code the call returns and the handler goes on to
    // report the error.
    if (error.code == platform::E_OUTOFMEMORY)
        throw error;
}

// The arguments pass through an untyped list, so callers hand over plain pointers and numbers, by
// c_str() or GetString(), and not the string objects.
void log_error(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    ORVASysLogV(syslog_error, format, args);
    va_end(args);
}
} // namespace

// --- Load error records ----------------------------------------------------------------------

void LoadErrorInfo::clear()
{
    *this = LoadErrorInfo();
}

// Keeps the parser's code and position next to its text. The text is trimmed so that the line
// breaks in getMessage() come from its own layout and not from the parser.
void LoadErrorInfo::setInfo(const wchar_t *path, const parse_error &error)
{
    errorCode = error.errorCode;
    line = error.line;
    linepos = error.linepos;
    reason = error.reason.c_str();
    reason.Trim(kWhiteSpace);
    url = path;
}

// For failures without a position. clear() drops the position of an earlier error; since it runs
// first, neither argument may point into this record.
void LoadErrorInfo::setInfo(const wchar_t *path, const wchar_t *text)
{
    clear();
    url = path;
    reason = text;
}

CStringW LoadErrorInfo::getMessage() const
{
    CStringW message;
    // Without a url the message is empty. That includes a failed buffer load, which records an
    // empty path but still fills the reason.
    if (url.IsEmpty())
        return message;
    const bool no_position = line <= 0 || linepos < 0;
    if (kernel_strings_loaded())
    {
        const small_format_buffer<32> line_text(L"%ld", line);
        const small_format_buffer<32> linepos_text(L"%ld", linepos);
        // The array holds pointers only, so the two number buffers are named locals that live
        // until FormatString has returned.
        const wchar_t *args[] = {url, reason, line_text, linepos_text};
        return FormatString(kernel_string(no_position ? kstr_loadXmlError : kstr_parseXmlError), args, 4);
    }
    // Reached while the kernel's own texts are not loaded, for instance when loading them is what
    // failed.
    if (no_position)
        message.Format(L"%s:\n%s", url.GetString(), reason.GetString());
    else
        message.Format(L"%s\nline:%ld  linepos:%ld\n%s", url.GetString(), line, linepos, reason.GetString());
    return message;
}

// --- Lifecycle ---------------------------------------------------------------------------------

CConfiguration::~CConfiguration() = default;

void CConfiguration::makeEmptyDocument()
{
    // The document is built in full before it is stored, so an error on the way leaves m_document
    // as the caller set it. m_rootNodeName must be set first, as it names the one element created.
    document_ptr doc = xml::createDocument(L"UTF-8");
    appendRootElement(doc, doc->createElement(m_rootNodeName));
    m_document = doc;
}

// Ties the document to its root name: the section and entry paths start with m_rootNodeName, so
// under another root they would find nothing. An empty name takes over that of the root found;
// otherwise the two must match. On a mismatch or a missing root the document is dropped again.
bool CConfiguration::postLoadDocument(const wchar_t *path, LoadErrorInfo *info)
{
    const element_ptr root = m_document->documentElement();
    if (root && m_rootNodeName.IsEmpty())
    {
        m_rootNodeName = root->nodeName().c_str();
        return true;
    }
    if (root && root->nodeName() == m_rootNodeName.GetString())
        return true;
    log_error(L"loadXml: Unexpected root element: %s\n", path);
    if (info != nullptr)
        info->setInfo(path, kernel_strings_loaded() ? kernel_string(kstr_unexpectedRootElement).GetString()
                                                    : L"Unexpected root element");
    m_document = nullptr;
    return false;
}

// The result says whether a document is held at the end, not whether the file was read: with
// createOnFailure, a parse error or a wrong root is recorded in info, and the empty document made
// instead still gives true.
bool CConfiguration::loadDocument(const pathname &path, LoadErrorInfo *info, bool createOnFailure,
                                  bool onlyIfExists, const wchar_t *root)
{
    if (info != nullptr)
        info->clear();
    // Path and root name are set before the load, so a document created after a failed one belongs
    // to this path and has the expected root.
    m_fileName = path.c_str();
    m_rootNodeName = root != nullptr ? root : L"";
    m_document = nullptr;
    try
    {
        // With onlyIfExists a missing file is passed over without an error record or a log line,
        // and createOnFailure alone decides what follows.
        if (!onlyIfExists || path.exists())
        {
            const document_ptr doc = platform::xml::create_document();
            if (doc->load(path))
            {
                // Stored before the root check because postLoadDocument() works on m_document and
                // clears it on a mismatch.
                m_document = doc;
                if (postLoadDocument(path, info))
                    return true;
            }
            else
            {
                LoadErrorInfo local;
                // The log line below needs the trimmed record even when the caller passed no info,
                // so a local one stands in.
                LoadErrorInfo &record = info != nullptr ? *info : local;
                record.setInfo(path, doc->parseError());
                log_error(L"loadXml: %s: %d: %d: %08x: %s\n", path.c_str(), record.line, record.linepos,
                          record.errorCode, record.reason.GetString());
            }
        }
        if (!createOnFailure)
            return false;
        makeEmptyDocument();
        return true;
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"loadXml: %s: %s\n", path.c_str(), error.message.c_str());
        if (info != nullptr)
            info->setInfo(path, error.message.c_str());
        m_document = nullptr;
        return false;
    }
}

bool CConfiguration::ensureDocument(const pathname &path, bool createOnFailure, bool onlyIfExists,
                                    const wchar_t *root)
{
    return loadDocument(path, nullptr, createOnFailure, onlyIfExists, root);
}

bool CConfiguration::loadDocument(const xbuffer &buffer, LoadErrorInfo *info, const wchar_t *root)
{
    if (info != nullptr)
        info->clear();
    // Bytes have no file: with the name empty, saveDocument() answers false and closeDocument()
    // does not save, while saving to a given path still works.
    m_fileName.Empty();
    m_rootNodeName = root != nullptr ? root : L"";
    m_document = nullptr;
    try
    {
        const document_ptr doc = platform::xml::create_document();
        if (!doc->load(buffer.data(), buffer.size()))
        {
            LoadErrorInfo local;
            LoadErrorInfo &record = info != nullptr ? *info : local;
            record.setInfo(L"", doc->parseError());
            log_error(L"loadXml buffer: %d: %d: %08x: %s\n", record.line, record.linepos, record.errorCode,
                      record.reason.GetString());
            return false;
        }
        m_document = doc;
        // No empty document takes the place of a bad one here, so the answer of the root check is
        // the answer of the load.
        return postLoadDocument(L"", info);
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"loadXml buffer: %s\n", error.message.c_str());
        if (info != nullptr)
            info->setInfo(L"", error.message.c_str());
        m_document = nullptr;
        return false;
    }
}

bool CConfiguration::createDocument(const pathname &path, LoadErrorInfo *info, const wchar_t *root)
{
    // The document is built in memory only; a file at this path is neither read nor replaced until
    // a save.
    m_fileName = path.c_str();
    m_rootNodeName = root != nullptr ? root : L"";
    if (info != nullptr)
        info->clear();
    m_document = nullptr;
    try
    {
        makeEmptyDocument();
        return true;
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"createDocument: %s: %s\n", path.c_str(), error.message.c_str());
        if (info != nullptr)
            info->setInfo(path, error.message.c_str());
        m_document = nullptr;
        return false;
    }
}

void CConfiguration::closeDocument(bool discard)
{
    // The conditions run left to right, so a save is tried only for a modified document that has a
    // file name and is not to be discarded. It must come before the release below, which happens
    // whatever the save answered.
    if (!discard && !m_fileName.IsEmpty() && m_modified && saveDocument(pathname(m_fileName)))
        m_modified = false;
    m_document = nullptr;
}

bool CConfiguration::saveDocument()
{
    if (m_fileName.IsEmpty())
        return false;
    // An unmodified document counts as saved, so the file is not rewritten.
    if (!m_modified)
        return true;
    if (!saveDocument(pathname(m_fileName)))
        return false;
    m_modified = false;
    return true;
}

bool CConfiguration::saveDocument(const pathname &path)
{
    // This overload leaves m_modified alone, since path need not be the document's own file. The
    // callers that save to m_fileName clear the flag after success.
    if (!m_document)
        return false;
    // The temporary file lies in the target's own folder, so the move is a rename there; a
    // missing folder fails here rather than leaving the file elsewhere.
    pathname folder = path.dirname();
    if (folder.empty())
        folder = pathname(path.c_str(), 1);
    if (!folder.is_directory())
    {
        // Set here so that a caller who asks for the last error finds the missing path and not
        // some earlier failure.
        platform::set_last_error(platform::ERROR_PATH_NOT_FOUND);
        return false;
    }
    // The document replaces the file whole, with up to ten attempts at the move 50 ms apart
    // (another program may hold the file for a moment); the attempts end early when the folder
    // has gone. A failure leaves the file as it was and removes the temporary file: the
    // document stays modified, so nothing written is lost.
    try
    {
        m_document->save(path, kMoveAttempts);
        return true;
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"saveXml: %s: %s\n", path.c_str(), error.message.c_str());
        return false;
    }
}

// --- Nodes and queries -----------------------------------------------------------------------

node_ptr CConfiguration::queryNode(const wchar_t *xpath) const
{
    // The path is used as given, whereas selectNode() puts the root name in front.
    return xml::queryNode(m_document, xpath);
}

node_list_ptr CConfiguration::queryNodes(const wchar_t *xpath) const
{
    return xml::queryNodes(m_document, xpath);
}

node_ptr CConfiguration::selectNode(const wchar_t *section) const
{
    if (section == nullptr)
        return nullptr;
    // The section is pasted into the path as text: under a root named settings, display gives
    // /settings/display, and a nested path such as display/colours works as well.
    return queryNode(small_format_buffer<256>(L"/%s/%s", m_rootNodeName.GetString(), section));
}

node_list_ptr CConfiguration::selectNodes(const wchar_t *section) const
{
    if (section == nullptr)
        return nullptr;
    return queryNodes(small_format_buffer<256>(L"/%s/%s", m_rootNodeName.GetString(), section));
}

node_ptr CConfiguration::selectNode(const wchar_t *section, const wchar_t *path) const
{
    if (section == nullptr || path == nullptr)
        return nullptr;
    // path follows the section unchanged, so it may also be a relative XPath with a predicate.
    return queryNode(small_format_buffer<256>(L"/%s/%s/%s", m_rootNodeName.GetString(), section, path));
}

node_list_ptr CConfiguration::selectNodes(const wchar_t *section, const wchar_t *path) const
{
    if (section == nullptr || path == nullptr)
        return nullptr;
    return queryNodes(small_format_buffer<256>(L"/%s/%s/%s", m_rootNodeName.GetString(), section, path));
}

// Finding and creating differ in what they accept: a nested path can select a node, but
// createElement needs a single element name. A new section becomes the last child of the root.
// Creating it does not set m_modified; putString() does that when it stores a text. DOM errors
// pass on to the caller.
node_ptr CConfiguration::getSectionNode(const wchar_t *section, bool create)
{
    if (!m_document || section == nullptr)
        return nullptr;
    const small_format_buffer<256> path(L"/%s/%s", m_rootNodeName.GetString(), section);
    if (node_ptr node = m_document->selectSingleNode(path))
        return node;
    if (!create)
        return nullptr;
    const element_ptr root = m_document->documentElement();
    if (!root)
        return nullptr;
    return root->appendChild(m_document->createElement(section));
}

element_ptr CConfiguration::createElement(const wchar_t *name)
{
    if (!m_document)
        return nullptr;
    // The element belongs to the document but hangs nowhere yet; it is saved only after the caller
    // has appended it to a node of the tree.
    return m_document->createElement(name);
}

bool CConfiguration::getNode(const wchar_t *section, const wchar_t *entry, textNodeValue &value) const
{
    // Cleared first, so value keeps nothing from an earlier call when this one returns early.
    value.clear();
    if (!m_document || section == nullptr || entry == nullptr)
        return false;
    try
    {
        const small_format_buffer<256> path(L"/%s/%s/%s", m_rootNodeName.GetString(), section, entry);
        const node_ptr node = m_document->selectSingleNode(path);
        if (!node)
            return false;
        value.init(node);
        const wchar_t *text = value;
        // An entry that exists but is empty answers false, which makes getString() return its
        // default.
        return text != nullptr && text[0] != 0;
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"getNode: %s: %s: %s\n", section, entry, error.message.c_str());
        value.clear();
        return false;
    }
}

// Finds the entry or creates it, and tells which through found. For a missing section view and
// entry zoom, both elements are created in turn and found stays false. Null means a null name, no
// document or no root element. The new entry has no text yet.
node_ptr CConfiguration::getNode(const wchar_t *section, const wchar_t *entry, bool &found)
{
    found = false;
    if (!m_document || section == nullptr || entry == nullptr)
        return nullptr;
    const small_format_buffer<256> path(L"/%s/%s/%s", m_rootNodeName.GetString(), section, entry);
    if (node_ptr node = m_document->selectSingleNode(path))
    {
        found = true;
        return node;
    }
    const node_ptr parent = getSectionNode(section, true);
    if (!parent)
        return nullptr;
    return parent->appendChild(m_document->createElement(entry));
}

// --- Strings, deletes and lists ----------------------------------------------------------------

CStringW CConfiguration::getString(const wchar_t *section, const wchar_t *entry, bool *found,
                                   const wchar_t *def) const
{
    textNodeValue value;
    const bool present = getNode(section, entry, value);
    if (found != nullptr)
        *found = present;
    // A present text is trimmed; an absent and an empty entry both give the default, with found
    // false.
    return present ? value.trimmedString() : detail::default_text(def);
}

CStringW CConfiguration::getString(const wchar_t *section, const wchar_t *entry, const wchar_t *def) const
{
    return getString(section, entry, nullptr, def);
}

bool CConfiguration::putString(const wchar_t *section, const wchar_t *entry, const wchar_t *text)
{
    try
    {
        bool found = false;
        const node_ptr node = getNode(section, entry, found);
        if (!node)
            return false;
        if (text == nullptr)
            text = L"";
        // Writing the same text again changes nothing and leaves m_modified alone, so it causes no
        // save. A new entry skips this test, so even an empty text is stored and marks the
        // document.
        if (found)
        {
            const textNodeValue current(node);
            if (static_cast<const wchar_t *>(current) != nullptr && current == text)
                return true;
        }
        const node_ptr text_node = m_document->createTextNode(text);
        // Only the first child is replaced: an entry holding the text 5 becomes 7 in place. A new
        // or empty entry has no child yet, so the text is appended.
        if (const node_ptr first = node->firstChild())
            node->replaceChild(text_node, first);
        else
            node->appendChild(text_node);
        // Set after the text is in place; an error thrown earlier leaves the flag as it was.
        m_modified = true;
        return true;
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"putString: %s: %s: %s\n", section ? section : L"", entry ? entry : L"", error.message.c_str());
        return false;
    }
}

namespace
{
// Removes the first node the path selects; nothing selected is nothing to delete.
bool delete_first(const document_ptr &doc, const wchar_t *path, bool &modified)
{
    try
    {
        const node_ptr node = doc->selectSingleNode(path);
        if (!node)
            return true;
        const node_ptr parent = node->parentNode();
        // Removal goes through the parent, so a node without one cannot be deleted.
        if (!parent)
            return false;
        parent->removeChild(node);
        modified = true;
        return true;
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"deleteNode: %s: %s\n", path, error.message.c_str());
        return false;
    }
}
} // namespace

bool CConfiguration::deleteEntry(const wchar_t *section, const wchar_t *entry)
{
    if (section == nullptr || entry == nullptr || !m_document)
        return false;
    // Removes one entry even if several have this name; deleteEntries() is for all of them.
    return delete_first(m_document, small_format_buffer<256>(L"/%s/%s/%s", m_rootNodeName.GetString(), section, entry),
                        m_modified);
}

bool CConfiguration::deleteSection(const wchar_t *section)
{
    if (section == nullptr || !m_document)
        return false;
    return delete_first(m_document, small_format_buffer<256>(L"/%s/%s", m_rootNodeName.GetString(), section),
                        m_modified);
}

bool CConfiguration::deleteEntries(const wchar_t *section, const wchar_t *entry)
{
    if (section == nullptr || entry == nullptr)
        return false;
    const small_format_buffer<256> path(L"/%s/%s/%s", m_rootNodeName.GetString(), section, entry);
    const node_list_ptr list = queryNodes(path);
    if (!list)
        return true;
    try
    {
        for (int32_t i = 0; i < list->length(); ++i)
        {
            const node_ptr node = list->item(i);
            if (const node_ptr parent = node->parentNode())
            {
                parent->removeChild(node);
                // Set at each removal, so a delete that fails halfway still counts as a change to
                // be saved.
                m_modified = true;
            }
        }
        return true;
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"deleteNodes: %s: %s\n", path.text, error.message.c_str());
        return false;
    }
}

bool CConfiguration::deleteChildren(const wchar_t *section)
{
    if (section == nullptr || !m_document)
        return false;
    const small_format_buffer<256> path(L"/%s/%s", m_rootNodeName.GetString(), section);
    try
    {
        const node_ptr node = m_document->selectSingleNode(path);
        if (!node)
            return true;
        // The first child is fetched anew each time, so no index shifts as nodes go. The section
        // element itself and its attributes stay. A section without children leaves m_modified
        // alone.
        while (const node_ptr child = node->firstChild())
        {
            node->removeChild(child);
            m_modified = true;
        }
        return true;
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"deleteChildNodes: %s: %s\n", path.text, error.message.c_str());
        return false;
    }
}

bool CConfiguration::getStrings(const wchar_t *section, const wchar_t *entry, std::vector<CStringW> &list,
                                bool trim) const
{
    // The texts are appended to what list already holds. An empty entry yields an empty string and
    // is not skipped, so the new items match the nodes one to one: the entries a, empty and b add
    // three. After an error the items added so far stay in the list.
    const node_list_ptr nodes = selectNodes(section, entry);
    if (!nodes)
        return false;
    try
    {
        const int32_t count = nodes->length();
        list.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const textNodeValue value(nodes->item(i));
            const wchar_t *text = value;
            list.push_back(trim ? value.trimmedString() : text != nullptr ? CStringW(text) : CStringW());
        }
        return true;
    }
    catch (const dom_error &error)
    {
        rethrow_memory(error);
        log_error(L"getStrings: %s: %s: %s\n", section, entry, error.message.c_str());
        return false;
    }
}
} // namespace ORVA::xml

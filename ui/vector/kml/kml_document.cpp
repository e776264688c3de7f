// Loading a KML document from a ".kml" or ".kmz" file or address, with the encoding retries for
// files that do not say how they are encoded, and saving it as ".kml" or ".kmz".
//
// The whole file is held in memory and handed to the XML parser through a stream over two blocks:
// a replacement XML declaration (empty at first) and the file's bytes, so a retry with another
// encoding replaces only the small first block. A save builds the whole file, or the whole
// archive, in memory and only then replaces the target in one step.
#include <orva/ui/kml/kml_document.h>

#include "kml_paths.h"

#include <orva/encoding.h>
#include <orva/http_download.h>
#include <orva/stream_adapters.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/view_resources.h>

#include <platform/codepage.h>
#include <platform/file_replace.h>
#include <platform/os_path.h>
#include <platform/system_messages.h>
#include <platform/user_language.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace ORVA::KML
{
namespace
{
// String resource ids: set_message passes each one to formatString together with the path of the
// file concerned.
constexpr uint32_t kNotAValidKml = 138;
constexpr uint32_t kCreateKmlFailed = 140;
constexpr uint32_t kZipKmlFailed = 141;
constexpr uint32_t kUnzipKmlFailed = 142;
constexpr uint32_t kOpenKmlFailed = 143;

// libxml2's number for bytes that are not characters of the encoding in force.
constexpr int32_t kInvalidCharacter = 9;
// Second argument of both SetRange calls. Loading counts bytes and saving counts objects, so only
// the first argument differs.
constexpr int kProgressSteps = 500;
// Written as the root's default namespace on save, and one of the namespaces is_kml_root accepts
// behind a prefix.
constexpr const wchar_t *kKmlNamespace = L"http://www.opengis.net/kml/2.2";
// finish_text compares the writer's output with this text byte for byte, so a change in quoting,
// spacing or letter case here makes a save fail.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A read-only stream over a few memory blocks, read one after the other as one buffer.
class CKmlInputBufferStream : public CORVAStreamBase
{
public:
    // A block only points at its bytes. The owner of the memory has to keep it unchanged until the
    // stream has been read.
    struct block
    {
        const char *start;
        size_t count;
    };

    // The array itself is not copied either, so both it and the memory its entries point to must
    // outlive the stream.
    CKmlInputBufferStream(const block *blocks, size_t block_count) noexcept
        : m_blocks(blocks), m_block_count(block_count)
    {
    }

    // At most the rest of the current block; S_OK with 0 bytes after the last one.
    HRESULT Read(void *buffer, uint32_t count, uint32_t *done) override
    {
        if (buffer == nullptr || done == nullptr)
            return platform::E_POINTER;
        *done = 0;
        // Steps over used-up blocks and also over blocks of length zero. That is how the empty
        // declaration of the first parse attempt is passed without its pointer being read.
        while (m_current < m_block_count && m_offset >= m_blocks[m_current].count)
        {
            ++m_current;
            m_offset = 0;
        }
        if (m_current >= m_block_count)
            return platform::S_OK;
        // A read never crosses into the next block. With blocks of 55 and 1000 bytes, a request
        // for 4000 gives 55 and the next one gives 1000. The result is no larger than count, so
        // the narrowing to 32 bits below loses nothing.
        const size_t n = std::min<size_t>(count, m_blocks[m_current].count - m_offset);
        std::memcpy(buffer, m_blocks[m_current].start + m_offset, n);
        m_offset += n;
        *done = static_cast<uint32_t>(n);
        return platform::S_OK;
    }

private:
    const block *m_blocks;
    size_t m_block_count;
    // Index of the block being read, with m_offset as the position inside it. Both only move
    // forward, so a second pass over the data needs a new stream.
    size_t m_current = 0;
    size_t m_offset = 0;
};

// A stream that reports the bytes it has handed out to a progress.
template <class Stream> class CProgressStream : public Stream
{
public:
    template <class... Args>
    explicit CProgressStream(CORVAFrameProgress *progress, Args &&...args)
        : Stream(std::forward<Args>(args)...), m_progress(progress)
    {
    }

    // Counts what the base stream really delivered, not what was asked for. Failed reads add
    // nothing, and the progress pointer may be null.
    HRESULT Read(void *buffer, uint32_t count, uint32_t *done) override
    {
        const HRESULT result = Stream::Read(buffer, count, done);
        if (result == platform::S_OK && done != nullptr)
        {
            m_done += *done;
            if (m_progress != nullptr)
                m_progress->SetPos(static_cast<int64_t>(m_done));
        }
        return result;
    }

private:
    CORVAFrameProgress *m_progress;
    // Belongs to this stream alone, so each retry of the parser starts its progress from zero
    // again.
    uint64_t m_done = 0;
};

// Holds one reference of a stream made with new.
template <class T> class stream_ref
{
public:
    explicit stream_ref(T *stream) : m_stream(stream) { m_stream->AddRef(); }
    ~stream_ref() { m_stream->Release(); }
    // A copy would hold the same pointer without a reference of its own, and the two destructors
    // would release one reference twice.
    stream_ref(const stream_ref &) = delete;
    stream_ref &operator=(const stream_ref &) = delete;
    T *get() const noexcept { return m_stream; }

private:
    T *m_stream;
};

bool user_is_japanese()
{
    return platform::PRIMARYLANGID(platform::GetUserDefaultLangID()) == 0x11;
}

// Picks the first text available: the system's wording for the code, then the fallback, then the
// bare number in hexadecimal. Trailing line ends are cut so that callers can show or extend the
// text.
CStringW system_text(HRESULT code, const std::wstring &fallback)
{
    CStringW text;
    if (const wchar_t *known = platform::system_message_text(static_cast<uint32_t>(code)))
        text = known;
    else if (!fallback.empty())
        text = fallback.c_str();
    else
        text.Format(L"Error: 0x%lx", static_cast<uint32_t>(code));
    text.TrimRight(L"\r\n");
    return text;
}

// Runs a load or save with the library's resources current; a DOM failure or exhausted memory
// becomes the system's text of its code and a false result.
template <class Body> bool guarded(CStringW &message, Body &&body)
{
    const scoped_resource_module module(view_module_handle());
    try
    {
        // When the body returns false it has set the message itself, and that message stays as it
        // is. Exceptions of types other than the two below pass through to the caller.
        return body();
    }
    catch (const xml::dom_error &error)
    {
        message = system_text(error.code, error.message);
    }
    catch (const std::bad_alloc &)
    {
        message = system_text(platform::E_OUTOFMEMORY, std::wstring());
    }
    return false;
}

// Fetches a web document under the size limit for documents. The limit is in force during the
// transfer and checked again on the result, and out is assigned only on success.
bool download_document(const pathname &path, xbuffer &out)
{
    xbuffer bytes;
    const scoped_download_limit bounded(Kml::kMaxDocumentBytes);
    if (!bytes.load_http(path.c_str(), nullptr, true, false) || bytes.size() > Kml::kMaxDocumentBytes)
        return false;
    out = bytes;
    return true;
}

// The root "kml", or "p:kml" with the prefix bound to a KML namespace on the root.
bool is_kml_root(const xml::element_ptr &root)
{
    const std::wstring name = root->nodeName();
    // An unprefixed root is accepted by name alone, whatever its namespace. Only a prefixed one
    // has to prove its binding.
    if (name == L"kml")
        return true;
    const size_t colon = name.find(L':');
    if (colon == std::wstring::npos || name.compare(colon + 1, std::wstring::npos, L"kml") != 0)
        return false;
    const xml::named_node_map_ptr attributes = root->attributes();
    // For a root "k:kml" the colon is at 1, the rest "kml" matches, and the attribute looked up is
    // "xmlns:k". A binding declared anywhere but on the root does not exist at this point.
    const xml::attribute_ptr binding =
        attributes ? attributes->getNamedItem((L"xmlns:" + name.substr(0, colon)).c_str())
                   : xml::attribute_ptr();
    if (!binding)
        return false;
    const std::wstring uri = binding->nodeValue().value_or(std::wstring());
    // 28 and 27 are the lengths of the two prefixes, so every version below them matches. A
    // shorter address compares unequal instead of reading past its end.
    return uri == kKmlNamespace || uri.compare(0, 28, L"http://earth.google.com/kml/") == 0 ||
           uri.compare(0, 27, L"http://www.opengis.net/kml/") == 0;
}

bool is_kml_entry(const UnzipEntry &entry)
{
    // 0x10 is the directory bit of the DOS file attributes, so a folder named "x.kml" is not taken
    // for a document.
    if ((entry.attributes & 0x10) != 0)
        return false;
    const size_t length = std::strlen(entry.name);
    // An entry called just ".kml" has length 4 and is refused. The check also keeps the tail
    // pointer below inside the string.
    if (length <= 4)
        return false;
    const char *tail = entry.name + length - 4;
    // Setting bit 0x20 turns an ASCII capital into its small letter ('K' 0x4B becomes 'k' 0x6B),
    // so ".KML" and ".Kml" match too.
    return tail[0] == '.' && (tail[1] | 0x20) == 'k' && (tail[2] | 0x20) == 'm' && (tail[3] | 0x20) == 'l';
}

// The serialised document as the file holds it: the declaration ends in CR LF and so does the
// document; the lines between keep the writer's line feeds.
bool finish_text(xbuffer &text)
{
    const size_t declaration = sizeof kDeclaration - 1;
    // The size test comes first, so both the comparison and the look at the byte after the
    // declaration stay inside the buffer.
    if (text.size() <= declaration || std::memcmp(text.cdata(), kDeclaration, declaration) != 0 ||
        text[declaration] != '\n')
        return false;
    size_t end = text.size();
    // Drops all line ends at the end of the text, however many there are, so that exactly one CR
    // LF is put back. The bound stops the scan at the start of the body.
    while (end > declaration + 1 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    xbuffer out;
    // The result takes end + 3 bytes: one line feed after the declaration is left out and two CR
    // LF pairs are added. The reservation covers that.
    out.reserve(end + 4, 1);
    out.append(text.cdata(), declaration);
    out.append("\r\n", 2);
    out.append(text.cdata() + declaration + 1, end - declaration - 1);
    out.append("\r\n", 2);
    text = out;
    return true;
}

// Fails before the file system is touched when the path has no form the system can use. Callers
// turn false into their own message.
bool replace_target(const pathname &path, const xbuffer &bytes)
{
    std::string name;
    return platform::to_os_name(std::wstring_view(path.c_str(), static_cast<size_t>(path.length())), name) &&
           platform::replace_file(name, std::string_view(bytes.cdata(), bytes.size()));
}
} // namespace

// The folder of locally installed KML icons: empty until the settings give one.
pathname Kml::m_icon_folder;

Kml::Kml() = default;
Kml::~Kml()
{
    // A web icon that arrives from now on finds no one to tell.
    m_icon_arrivals->disconnect();
    // The window and its page first, then the folder with whatever else is left in it.
    m_balloon.reset();
    if (!m_temp_folder.empty())
        m_temp_folder.delete_files(-1);
}

void Kml::set_message(uint32_t id, const pathname &path, read_failure why) const
{
    // Replaces any earlier message. An unreadable file gets just this first line, while the two
    // other reasons add a second one.
    m_error_message = view_resource_mgr().formatString(id, path.c_str());
    if (why == read_failure::not_regular)
        m_error_message +=
            L"\nIt is not a regular file (a FIFO, a device or a folder); only regular files are read.";
    else if (why == read_failure::too_large)
        m_error_message.AppendFormat(
            L"\nThe document is larger than %u MB, the largest KML document that is read.",
            static_cast<unsigned>(kMaxDocumentBytes >> 20));
}

// --- Loading ----------------------------------------------------------------------------------

bool Kml::load(const pathname &path, CORVAFrameProgress *progress)
{
    return guarded(m_error_message,
                   [&]
                   {
                       const xml::document_ptr dom = platform::xml::create_document();
                       // The suffix alone decides, in any letter case. A zip archive named ".kml"
                       // goes to the XML parser, and plain KML named ".kmz" goes to the unzipper.
                       const bool read = has_suffix_nocase(path, L"kmz") ? load_from_kmz(path, dom, progress)
                                                                         : load_from_kml(path, dom, progress);
                       if (!read)
                           return false;
                       const xml::element_ptr root = dom->documentElement();
                       if (!root || !is_kml_root(root))
                       {
                           set_message(kNotAValidKml, path);
                           return false;
                       }
                       if (!parse(root))
                           return false;
                       // The entry name waits in m_loading_entry until the document has been read
                       // completely. A failed load therefore leaves m_kmz_entry and m_filename
                       // describing the document still held, which a later save relies on.
                       m_kmz_entry = m_loading_entry;
                       m_filename = path;
                       m_modified = false;
                       return true;
                   });
}

bool Kml::load_from_kml(const pathname &path, const xml::document_ptr &dom, CORVAFrameProgress *progress)
{
    // A plain KML file has no entry name. Without this, the name from an earlier archive would be
    // taken over by load and carry_entries would treat this file as an archive.
    m_loading_entry.Empty();
    xbuffer bytes;
    // Only read_file_limited can change this reason. A failed download keeps it, and its message
    // has no second line.
    read_failure why = read_failure::unreadable;
    const bool read = IsHttpScheme(path.c_str()) != 0
                          ? download_document(path, bytes)
                          : read_file_limited(path, kMaxDocumentBytes, bytes, &why);
    if (!read)
    {
        set_message(kOpenKmlFailed, path, why);
        return false;
    }
    return parse(bytes, dom, progress);
}

bool Kml::load_from_kmz(const pathname &path, const xml::document_ptr &dom, CORVAFrameProgress *progress)
{
    CUnzip archive;
    xbuffer archive_bytes;
    bool opened;
    if (IsHttpScheme(path.c_str()) != 0)
        opened = download_document(path, archive_bytes) && archive.open(archive_bytes);
    else if (is_special_file(path))
    {
        set_message(kOpenKmlFailed, path, read_failure::not_regular);
        return false;
    }
    else
        opened = archive.open(path);
    if (!opened)
    {
        set_message(kOpenKmlFailed, path);
        return false;
    }
    UnzipEntry entry{};
    bool found = false;
    // Once a match is found the step expression no longer calls get_next_item, so entry still
    // describes the match after the loop. The first KML entry in archive order wins, in whatever
    // folder it lies.
    for (bool more = archive.get_first_item(entry); more && !found;
         more = !found && archive.get_next_item(entry))
        found = is_kml_entry(entry);
    if (!found)
    {
        set_message(kNotAValidKml, path);
        return false;
    }
    xbuffer bytes;
    // Judged by the size the archive's directory states, before anything is unpacked, so that a
    // huge entry does not first fill the memory.
    if (entry.uncompressed_size > kMaxDocumentBytes)
    {
        set_message(kUnzipKmlFailed, path, read_failure::too_large);
        return false;
    }
    if (!archive.extract(entry, bytes))
    {
        set_message(kUnzipKmlFailed, path);
        return false;
    }
    m_loading_entry = entry_name_of(entry);
    return parse(bytes, dom, progress);
}

bool Kml::parse(const xbuffer &bytes, const xml::document_ptr &dom, CORVAFrameProgress *progress)
{
    // Text without a declaration from Windows is mostly CP1252 (quotes and dashes in 0x80-0x9F,
    // where ISO-8859-1 has control characters); a byte CP1252 leaves undefined ends in ISO-8859-1.
    static constexpr const char *kCandidates[] = {"Shift_JIS", "windows-1252", "ISO-8859-1"};
    // Index of the next encoding to try. The first attempt uses none of them, so a Japanese user
    // gets up to four attempts (as is, Shift_JIS, windows-1252, ISO-8859-1) and others up to
    // three.
    size_t candidate = user_is_japanese() ? 0 : 1;
    std::string declaration;
    const char *body = bytes.cdata();
    size_t body_size = bytes.size();
    // Coordinates of a large line are one text; the whole document is bounded by kMaxDocumentBytes.
    dom->set_huge(true);
    for (;;)
    {
        // Rebuilt on every turn because declaration and body may have changed. The stream is
        // declared after the blocks and so is destroyed before them.
        const CKmlInputBufferStream::block blocks[2] = {{declaration.data(), declaration.size()},
                                                        {body, body_size}};
        const stream_ref<CProgressStream<CKmlInputBufferStream>> stream(
            new CProgressStream<CKmlInputBufferStream>(progress, blocks, size_t(2)));
        // The total includes the replacement declaration, which passes through the same counting
        // stream as the body.
        if (progress != nullptr)
            progress->SetRange(static_cast<int64_t>(declaration.size() + body_size), kProgressSteps);
        if (dom->load(stream.get()))
            return true;

        const xml::parse_error error = dom->parseError();
        const auto fail = [&]
        {
            m_error_message = error.reason.c_str();
            m_error_message.TrimRight(L"\r\n");
            if (m_error_message.IsEmpty())
                m_error_message = system_text(platform::E_FAIL, std::wstring());
            return false;
        };
        // Only bad characters justify another encoding. For other errors, such as a missing end
        // tag, a retry would fail in the same way and could replace the useful message.
        if (candidate >= std::size(kCandidates) || error.errorCode != kInvalidCharacter)
            return fail();
        if (bytes.size() >= 5 && std::memcmp(bytes.cdata(), "<?xml", 5) == 0)
        {
            // The file's own declaration gives way to the replacement.
            const char *data = bytes.cdata();
            size_t at = 5;
            // Finds the first question mark after "<?xml". In a file starting with <?xml
            // version="1.0"?> it is at index 19, so the body begins at 21. The search uses the
            // original bytes each time, so a second retry arrives at the same body.
            while (at + 1 < bytes.size() && data[at] != '?')
                ++at;
            // A declaration that does not end in "?>" cannot be cut off cleanly, so the parser's
            // error is reported instead of guessing where the content starts.
            if (at + 1 >= bytes.size() || data[at + 1] != '>')
                return fail();
            body = data + at + 2;
            body_size = bytes.size() - at - 2;
        }
        // Moves candidate on as it is used, so each encoding is tried once and the loop must end.
        declaration = std::string("<?xml version=\"1.0\" encoding=\"") + kCandidates[candidate++] + "\"?>";
    }
}

// Builds the objects from the parsed tree. Everything is collected in local variables and reaches
// the members only at the end, so an exception on the way leaves the previous feature, namespaces
// and kept elements in place.
bool Kml::parse(const xml::element_ptr &root)
{
    const std::wstring root_name = root->nodeName();
    const size_t colon = root_name.find(L':');
    // Makes the root's prefix known while the children are read, so that element names in a file
    // written as "k:kml" can be compared with the plain tag names below.
    const Object::reading_scope scope(colon != std::wstring::npos ? root_name.substr(0, colon)
                                                                  : std::wstring());
    std::vector<std::pair<std::wstring, std::wstring>> namespaces;
    if (const xml::named_node_map_ptr attributes = root->attributes())
        for (int32_t i = 0; i < attributes->length(); ++i)
        {
            const xml::attribute_ptr attribute = attributes->item(i);
            const std::wstring name = attribute->nodeName();
            // Takes only prefixed declarations. The plain "xmlns" is left out because save writes
            // its own, and these prefixes are still needed by kept elements that use them.
            if (name.compare(0, 6, L"xmlns:") == 0)
                namespaces.emplace_back(name, attribute->nodeValue().value_or(std::wstring()));
        }
    std::vector<Object::kept_element> kept;
    // Place among the root's element children, counted over features and kept elements alike. For
    // GroundOverlay, Document, NetworkLinkControl the kept ones get 0 and 2, and the Document uses
    // up 1.
    size_t position = 0;
    intrusive_ptr<Feature> last;
    for (xml::node_ptr child = root->firstChild(); child; child = child->nextSibling())
    {
        if (child->nodeType() != xml::node_type::NODE_ELEMENT)
            continue;
        const std::wstring name = Object::element_name(child).GetString();
        intrusive_ptr<Feature> feature;
        if (name == Document::XmlTagName())
            feature = new Document;
        else if (name == Folder::XmlTagName())
            feature = new Folder;
        else if (name == Placemark::XmlTagName())
            feature = new Placemark;
        else
        {
            // A GroundOverlay or NetworkLink at the root, a NetworkLinkControl: kept, not read.
            kept.push_back(Object::kept_element{Object::keep_copy(child), position++, nullptr});
            continue;
        }
        feature->parse(child);
        last = feature;
        ++position;
    }
    if (!kept.empty())
        Object::describe_siblings(root, kept, 0);
    m_feature = last;
    m_root_namespaces = std::move(namespaces);
    m_root_kept = std::move(kept);
    return true;
}

// --- Saving -----------------------------------------------------------------------------------

namespace
{
bool holds_unwritable(const std::optional<std::wstring> &text)
{
    return text && std::any_of(text->begin(), text->end(),
                               [](wchar_t c) { return !platform::xml::can_hold(static_cast<char32_t>(c)); });
}

// The text of the element's first <name> child, with what XML cannot hold shown as spaces.
std::wstring feature_name(const xml::node_ptr &feature)
{
    // Joins all text pieces of the element, as a name may be split over several nodes. Bad
    // characters are replaced because this name goes into the message about them.
    std::wstring name;
    for (xml::node_ptr child = feature->firstChild(); child; child = child->nextSibling())
    {
        if (child->nodeType() != xml::node_type::NODE_ELEMENT || child->nodeName() != L"name")
            continue;
        for (xml::node_ptr text = child->firstChild(); text; text = text->nextSibling())
            if (const std::optional<std::wstring> value = text->nodeValue())
                name += *value;
        break;
    }
    for (wchar_t &c : name)
        if (!platform::xml::can_hold(static_cast<char32_t>(c)))
            c = L' ';
    return name;
}

// The innermost feature element (its tag and name) around the first text or attribute holding a
// character XML cannot hold, so that a refused save tells the user which feature to mend; empty
// when the node and its subtree hold none.
std::wstring feature_with_unwritable(const xml::node_ptr &node, const std::wstring &around)
{
    // Children inherit this label until a feature further in replaces it. A bad character in the
    // description of Placemark "B" inside Folder "A" is thus reported as The Placemark "B".
    std::wstring here = around;
    if (node->nodeType() == xml::node_type::NODE_ELEMENT)
    {
        static constexpr const wchar_t *kFeatureTags[] = {L"Document",    L"Folder",        L"Placemark",
                                                          L"NetworkLink", L"GroundOverlay", L"ScreenOverlay",
                                                          L"PhotoOverlay"};
        const std::wstring tag = node->nodeName();
        if (std::find(std::begin(kFeatureTags), std::end(kFeatureTags), tag) != std::end(kFeatureTags))
            here = L"The " + tag + L" \"" + feature_name(node) + L"\"";
        if (const xml::named_node_map_ptr attributes = node->attributes())
            for (int32_t i = 0; i < attributes->length(); ++i)
                if (holds_unwritable(attributes->item(i)->nodeValue()))
                    return here;
    }
    else if (holds_unwritable(node->nodeValue()))
        return here;
    for (xml::node_ptr child = node->firstChild(); child; child = child->nextSibling())
    {
        std::wstring found = feature_with_unwritable(child, here);
        if (!found.empty())
            return found;
    }
    return std::wstring();
}
} // namespace

// Copies the other entries of the archive the document was loaded from into the new one, such as
// pictures the program did not load. It must run before the target is replaced, because source and
// target are often the same file.
bool Kml::carry_entries(CZip &zip, const std::vector<CStringW> &written) const
{
    if (m_kmz_entry.IsEmpty() || IsHttpScheme(m_filename.c_str()) != 0 || is_special_file(m_filename))
        return true;
    CUnzip source;
    if (!source.open(m_filename))
        return true; // gone since it was read: there is nothing left to carry
    UnzipEntry entry{};
    for (bool more = source.get_first_item(entry); more; more = source.get_next_item(entry))
    {
        const CStringW name = entry_name_of(entry);
        // Left out are folders, the old main document and names already written. The last are
        // compared without regard to case, so "Icon.PNG" does not join "icon.png".
        if ((entry.attributes & 0x10) != 0 || name == m_kmz_entry ||
            std::any_of(written.begin(), written.end(),
                        [&](const CStringW &w) { return w.CompareNoCase(name) == 0; }))
            continue;
        const std::string stored = to_entry_name(name);
        // A name that fails this check is skipped quietly, whereas an entry that cannot be read or
        // added below stops the save, so that content is not lost unnoticed.
        if (!CUnzip::is_safe_entry_name(stored.c_str(), platform::CP_UTF8))
            continue;
        xbuffer bytes;
        if (entry.uncompressed_size > kMaxDocumentBytes || !source.extract(entry, bytes) ||
            !zip.add(stored.c_str(), bytes))
            return false;
    }
    return true;
}

bool Kml::save(const pathname &path, CORVAFrameProgress *progress, const wchar_t *entry_name) const
{
    return guarded(
        m_error_message,
        [&]
        {
            const xml::document_ptr dom = platform::xml::create_document();
            const xml::node_ptr fragment = dom->createDocumentFragment();
            const xml::element_ptr root = dom->createElement(L"kml");
            root->attributes()->setNamedItem(Object::create_attribute(dom, L"xmlns", kKmlNamespace));
            if (progress != nullptr && m_feature)
            {
                uint64_t count = 0;
                m_feature->count_objects(count);
                progress->SetRange(static_cast<int64_t>(count), kProgressSteps);
            }
            // These names all start with "xmlns:", so they cannot replace the default namespace
            // set above.
            for (const auto &[name, value] : m_root_namespaces)
                root->attributes()->setNamedItem(Object::create_attribute(dom, name.c_str(), value.c_str()));
            if (m_feature)
                m_feature->save(dom, root, progress);
            // Runs after the feature has been written, since the recorded positions refer to the
            // root's children as a whole.
            Object::insert_kept(root, m_root_kept);
            fragment->appendChild(root);
            dom->appendChild(fragment);

            xbuffer text;
            {
                const stream_ref<CORVABufferStream> stream(new CORVABufferStream(text));
                try
                {
                    dom->save(stream.get());
                }
                catch (const xml::dom_error &error)
                {
                    // The tree is searched only after the writer has refused it, so a normal save
                    // does not pay for the walk. If no bad character turns up, the original error
                    // goes on unchanged.
                    const std::wstring feature = feature_with_unwritable(root, L"The document");
                    if (feature.empty())
                        throw;
                    throw xml::dom_error(error.code, feature + L": " + error.message);
                }
            }
            if (!finish_text(text))
                throw xml::dom_error(platform::E_FAIL, L"The XML writer gave no declaration.");

            if (!has_suffix_nocase(path, L"kmz"))
            {
                if (!replace_target(path, text))
                {
                    set_message(kCreateKmlFailed, path);
                    return false;
                }
                // The file now has no archive behind it, so the next save must not look for
                // entries to carry over.
                m_kmz_entry.Empty();
            }
            else
            {
                CStringW entry = entry_name != nullptr ? CStringW(entry_name) : CStringW();
                entry.Trim();
                // A missing name and one made of blanks are treated alike: the entry is named
                // after the target file.
                if (entry.IsEmpty())
                {
                    pathname file = path.filename();
                    file.append_suffix(L".kml", true);
                    entry = file.string();
                }
                xbuffer archive_bytes;
                CZip zip(static_cast<int32_t>(platform::CP_UTF8));
                if (!zip.create(archive_bytes))
                {
                    set_message(kCreateKmlFailed, path);
                    return false;
                }
                const std::string name = to_entry_name(entry);
                // Names the new archive already provides. Cached images without bytes are not
                // listed, so the copy in the old archive can still be carried over.
                std::vector<CStringW> names{entry};
                for (const auto &[key, item] : m_image_cache.entries())
                    if (!item.raw.empty())
                        names.push_back(key);
                // The document is added first because load takes the first KML entry, and carried
                // entries may include further ones. The chain stops at the first failure.
                const bool written = CUnzip::is_safe_entry_name(name.c_str(), platform::CP_UTF8) &&
                                     zip.add(name.c_str(), text) && m_image_cache.save(zip) &&
                                     carry_entries(zip, names);
                // close stands first so that it is called even when adding an entry has failed.
                if (!zip.close() || !written)
                {
                    set_message(kZipKmlFailed, path);
                    return false;
                }
                if (!replace_target(path, archive_bytes))
                {
                    set_message(kCreateKmlFailed, path);
                    return false;
                }
                // Set only after the target has been replaced, like the members below. A failed
                // save keeps the old file name, entry and modified mark, so it can be tried again.
                m_kmz_entry = entry;
            }
            m_modified = false;
            m_filename = path;
            return true;
        });
}
} // namespace ORVA::KML

// The project data manager: identifiers in GUID form, data objects loaded on demand and written
// to the work data folder when released, every object written into the new data folder when the
// project is saved, and the data files copied for copies within a project and for imports.
#include <orva/ui/project.h>
#include <orva/ui/view_resources.h>

#include <orva/frame.h>
#include <orva/shared_pathname.h>
#include <orva/text_scan.h>

#include <uuid/uuid.h>

#include <chrono>
#include <algorithm>
#include <cwchar>

namespace ORVA
{
namespace
{
// The all-zero value means "no identifier": an entry with a zero load_id has no file to read, one
// with a zero save_id has no name yet.
bool is_zero(const platform::GUID &id) noexcept
{
    return id == platform::GUID{};
}

// The project hands out an object with an empty path after it failed to create its work folder, so
// a null test alone is not enough.
bool has_folder(const intrusive_ptr<shared_pathname_impl> &folder) noexcept
{
    return folder != nullptr && !folder->path().empty();
}

void show_copy_failed()
{
    ORVAMessageBox(view_resource_mgr().getString(L"copyDataFileFailed").GetString(), platform::MB_ICONINFORMATION);
}

// One piece of an identifier text: exactly count hexadecimal characters.
template <class T> bool hex_piece(const wchar_t *text, size_t count, T &out)
{
    // Room for eight digits and the terminator, so count must not exceed 8.
    wchar_t piece[9] = {};
    for (size_t i = 0; i < count; ++i)
    {
        const wchar_t c = text[i];
        // Testing each character keeps out signs, blanks and prefixes that a number parser may
        // accept.
        const bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
        if (!hex)
            return false;
        piece[i] = c;
    }
    uint32_t value = 0;
    if (!parse_number(piece, value, 16))
        return false;
    // Callers ask for two digits per byte of T, so the cast loses nothing: "1f" gives 31 in a
    // uint8_t.
    out = static_cast<T>(value);
    return true;
}
} // namespace

// ---- identifiers --------------------------------------------------------------------------------

CORVAProjectDataMgr::CIdentifierGenerator::CIdentifierGenerator()
{
    // The file-time number: 100-ns units since 1601-01-01.
    constexpr uint64_t unix_epoch_in_filetime = 116444736000000000ull;
    const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Nanoseconds divided by 100 give file-time units. One second after the Unix epoch adds
    // 10000000 and gives 116444736010000000.
    const uint64_t now = unix_epoch_in_filetime + static_cast<uint64_t>(since_epoch > 0 ? since_epoch : 0) / 100;
    m_counter = std::min<uint64_t>(now, 0x8000000000000000ull);
}

void CORVAProjectDataMgr::CIdentifierGenerator::NewIdentifier(platform::GUID &out, bool sequential)
{
    if (!sequential)
    {
        uuid_t u;
        uuid_generate_random(u);
        // Laid out so that the text form equals uuid_unparse_lower's.
        out.Data1 = (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | u[3];
        // The most significant byte comes first: 0x12 and 0x34 give 0x1234, printed as "1234".
        out.Data2 = static_cast<uint16_t>((u[4] << 8) | u[5]);
        out.Data3 = static_cast<uint16_t>((u[6] << 8) | u[7]);
        for (int i = 0; i < 8; ++i)
            out.Data4[i] = u[8 + i];
        return;
    }
    // A counter of zero would produce the all-zero identifier, so wrap-around goes to 1.
    if (++m_counter == 0)
        m_counter = 1;
    out = platform::GUID{};
    // The least significant byte comes first: counter 0x0102 is printed as
    // 00000000-0000-0000-0201-000000000000.
    for (int i = 0; i < 8; ++i)
        out.Data4[i] = static_cast<uint8_t>(m_counter >> (8 * i));
}

bool CORVAProjectDataMgr::ParseIdentifier(const wchar_t *text, platform::GUID &out)
{
    // The exact length keeps the fixed offsets below inside the text; the last piece reads
    // characters 34 and 35.
    if (text == nullptr || std::wcslen(text) != 36)
        return false;
    platform::GUID id{};
    if (!hex_piece(text, 8, id.Data1) || !hex_piece(text + 9, 4, id.Data2) || !hex_piece(text + 14, 4, id.Data3) ||
        !hex_piece(text + 19, 2, id.Data4[0]) || !hex_piece(text + 21, 2, id.Data4[1]))
        return false;
    for (int i = 0; i < 6; ++i)
        if (!hex_piece(text + 24 + 2 * i, 2, id.Data4[2 + i]))
            return false;
    // Written only after all pieces were read, so a failed parse leaves out untouched.
    out = id;
    return true;
}

// Cuts the text to fit and terminates it; the whole identifier needs a buffer of 37 characters.
void CORVAProjectDataMgr::FormatIdentifier(const platform::GUID &id, wchar_t *buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    const CStringW text = FormatIdentifier(id);
    const size_t n = std::min(size - 1, static_cast<size_t>(text.GetLength()));
    std::wmemcpy(buffer, text.GetString(), n);
    buffer[n] = 0;
}

// The result is both the data file's name and the text stored in the project file, so
// ParseIdentifier must be able to read these zero-padded groups back.
CStringW CORVAProjectDataMgr::FormatIdentifier(const platform::GUID &id)
{
    CStringW text;
    text.Format(L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned>(id.Data1),
                static_cast<unsigned>(id.Data2), static_cast<unsigned>(id.Data3), unsigned{id.Data4[0]},
                unsigned{id.Data4[1]}, unsigned{id.Data4[2]}, unsigned{id.Data4[3]}, unsigned{id.Data4[4]},
                unsigned{id.Data4[5]}, unsigned{id.Data4[6]}, unsigned{id.Data4[7]});
    return text;
}

// ---- the manager --------------------------------------------------------------------------------

CORVAProjectDataMgr::CORVAProjectDataMgr(CORVAProjectImpl *project) : m_project(project) {}

// loaded is a plain pointer that owns nothing. An object still held elsewhere outlives the manager
// and has to be told.
CORVAProjectDataMgr::~CORVAProjectDataMgr()
{
    for (auto &[identifier, info] : m_entries)
        if (info.loaded != nullptr)
            info.loaded->OnUnmanaged();
}

// The key is the address of the identifier property, not its GUID, which can be zero or change. A
// property must stay at one address while it is registered.
CORVAProjectDataMgr::DataInfo *CORVAProjectDataMgr::find_info(const CORVAPropertyProjectDataIdentifierBase &identifier)
{
    const auto at = m_entries.find(&identifier);
    return at != m_entries.end() ? &at->second : nullptr;
}

const CORVAProjectDataMgr::DataInfo *
CORVAProjectDataMgr::GetDataInfo(const CORVAPropertyProjectDataIdentifierBase &identifier) const
{
    const auto at = m_entries.find(&identifier);
    return at != m_entries.end() ? &at->second : nullptr;
}

// An entry made while LoadProjectFile reads the items takes the project's data folder as its load
// folder. A property that is already registered keeps its entry, and the result is false.
bool CORVAProjectDataMgr::Add(const CORVAPropertyProjectDataIdentifierBase &identifier)
{
    DataInfo info;
    info.load_folder = m_loading_folder;
    return m_entries.emplace(&identifier, std::move(info)).second;
}

bool CORVAProjectDataMgr::Remove(const CORVAPropertyProjectDataIdentifierBase &identifier)
{
    const auto at = m_entries.find(&identifier);
    if (at == m_entries.end())
        return false;
    if (at->second.loaded != nullptr)
        at->second.loaded->OnUnmanaged();
    m_entries.erase(at);
    return true;
}

intrusive_ptr<CORVAProjectDataImpl> CORVAProjectDataMgr::IsLoaded(const CORVAPropertyProjectDataIdentifierBase &identifier)
{
    const DataInfo *info = find_info(identifier);
    return intrusive_ptr<CORVAProjectDataImpl>(info != nullptr ? info->loaded : nullptr);
}

bool CORVAProjectDataMgr::IsLoadFailed(const CORVAPropertyProjectDataIdentifierBase &identifier) const
{
    const DataInfo *info = GetDataInfo(identifier);
    return info != nullptr && info->load_failed;
}

// Takes in an object whose content did not come from its file. It is marked modified so that
// Unload writes it, and the old load source is dropped. save_id stays, so a name given earlier is
// used again.
bool CORVAProjectDataMgr::Initialized(const intrusive_ptr<CORVAProjectDataImpl> &data)
{
    if (data == nullptr || data->DataIdentifier() == nullptr)
        return false;
    DataInfo *info = find_info(*data->DataIdentifier());
    if (info == nullptr)
        return false;
    data->SetModified(true);
    info->loaded = data.get();
    info->load_failed = false;
    info->load_id = platform::GUID{};
    info->load_folder = nullptr;
    return true;
}

// Returns the object in memory if there is one, else reads its file. An entry with no file gives
// null without setting load_failed, so IsLoadFailed tells "could not be read" from "nothing
// there".
intrusive_ptr<CORVAProjectDataImpl> CORVAProjectDataMgr::Load(const CORVAPropertyProjectDataIdentifierBase &identifier,
                                                              const factory_type &factory, void *param)
{
    DataInfo *info = find_info(identifier);
    if (info == nullptr)
        return nullptr;
    if (info->loaded != nullptr)
        return intrusive_ptr<CORVAProjectDataImpl>(info->loaded);
    if (!has_folder(info->load_folder) || is_zero(info->load_id))
        return nullptr;
    // Built before the factory runs, because info may not be valid afterwards.
    const pathname path = info->load_folder->path() + FormatIdentifier(info->load_id).GetString();
    if (!factory)
        throw std::bad_function_call();
    intrusive_ptr<CORVAProjectDataImpl> data = factory(*this, identifier);
    // The factory may have touched the map; the entry is looked up again.
    info = find_info(identifier);
    // The object is entered in loaded only once its file was read. Unload refuses an object that
    // is not entered, so a half-read one is not written out.
    if (data != nullptr && info != nullptr && data->LoadFile(path, param))
    {
        // Reading may have marked the object as modified; without this, merely looking at data
        // could cause a write on release.
        data->SetModified(false);
        info->loaded = data.get();
        info->load_failed = false;
        return data;
    }
    if (info != nullptr)
        info->load_failed = true;
    return nullptr;
}

// Passing false lets the project create the folder at first need. The result can be null or have
// an empty path, so callers test it with has_folder.
intrusive_ptr<shared_pathname_impl> CORVAProjectDataMgr::work_folder()
{
    if (m_project == nullptr)
        return nullptr;
    return m_project->WorkDataFolder(false);
}

// Writes to output_folder or, the first time, to the work folder. The data files of the project on
// disk stay as they are until a project save.
bool CORVAProjectDataMgr::Save(const CORVAPropertyProjectDataIdentifierBase &identifier, void *param, unsigned option)
{
    DataInfo *info = find_info(identifier);
    if (info == nullptr || info->loaded == nullptr)
        return false;
    CORVAProjectDataImpl *data = info->loaded;
    // True here means that nothing needed writing.
    if ((option & SaveProjectData_Always) == 0 && !data->IsModified())
        return true;
    if ((option & SaveProjectData_Retry) == 0 && data->IsSaveFailed())
        return true;
    intrusive_ptr<shared_pathname_impl> target = info->output_folder != nullptr ? info->output_folder : work_folder();
    // work_folder calls into the project, so the entry is looked up again before use.
    info = find_info(identifier);
    if (info == nullptr || !has_folder(target))
        return false;
    if (is_zero(info->save_id))
        NewSaveIdentifier(info->save_id);
    const pathname path = target->path() + FormatIdentifier(info->save_id).GetString();
    data->SetSaveFailed(true);
    if (!data->SaveFile(path, param))
        return false;
    data->SetModified(false);
    // A later Load reads the file just written. Data read as A from the project's folder and saved
    // as B ends with both identifiers at B, while file A still belongs to the project on disk.
    info->load_folder = target;
    info->output_folder = target;
    info->load_id = info->save_id;
    return true;
}

// delete_self calls this just before the object goes. An object that the entry does not point to
// is refused.
bool CORVAProjectDataMgr::Unload(const CORVAPropertyProjectDataIdentifierBase &identifier, CORVAProjectDataImpl *data)
{
    DataInfo *info = find_info(identifier);
    if (info == nullptr || info->loaded != data)
        return false;
    Save(identifier, nullptr, SaveProjectData_Default);
    // Cleared whatever Save returned, since the object is about to be deleted and the pointer
    // would dangle.
    if ((info = find_info(identifier)) != nullptr)
        info->loaded = nullptr;
    return true;
}

// Aims at the copy written under output_folder, not at load_folder, and is refused while the
// object is in memory.
bool CORVAProjectDataMgr::DeleteFile(const CORVAPropertyProjectDataIdentifierBase &identifier)
{
    const DataInfo *info = find_info(identifier);
    if (info == nullptr || info->loaded != nullptr)
        return false;
    if (!has_folder(info->output_folder) || is_zero(info->save_id))
        return false;
    (info->output_folder->path() + FormatIdentifier(info->save_id).GetString()).delete_file();
    return true;
}

// Fills the new folder, whose path must end in a separator: objects in memory are written even
// when unmodified, the others are copied from where they were last. Load folders and load
// identifiers stay unchanged, so the caller can still discard the folder; UpdateLoadPaths follows
// once it is in place.
bool CORVAProjectDataMgr::ProjectSave(const pathname &folder)
{
    for (auto &[identifier, info] : m_entries)
    {
        // An entry named while the XML was written keeps that name, so the text and the file
        // agree.
        if (is_zero(info.save_id))
            NewSaveIdentifier(info.save_id);
        const pathname target = folder + FormatIdentifier(info.save_id).GetString();
        if (info.loaded != nullptr)
        {
            info.loaded->SetSaveFailed(true);
            if (!info.loaded->SaveFile(target, nullptr))
                return false;
            info.loaded->SetSaveFailed(false);
        }
        else if (has_folder(info.load_folder) && !is_zero(info.load_id))
        {
            const pathname source = info.load_folder->path() + FormatIdentifier(info.load_id).GetString();
            // A missing source is no failure: an entry can have an identifier without ever having
            // had data.
            if (source.exists() && !source.copy_file(target, true))
            {
                show_copy_failed();
                return false;
            }
        }
    }
    return true;
}

// To be called only when folder holds the files ProjectSave wrote, because those are named by
// save_id.
void CORVAProjectDataMgr::UpdateLoadPaths(const intrusive_ptr<shared_pathname_impl> &folder)
{
    for (auto &[identifier, info] : m_entries)
    {
        info.load_folder = folder;
        info.load_id = info.save_id;
    }
}

// Finds an identifier that no entry here uses for loading or saving, so that two items do not
// write to one file.
void CORVAProjectDataMgr::NewSaveIdentifier(platform::GUID &out)
{
    bool sequential = false;
    bool rejected_before = false;
    platform::GUID rejected{};
    for (;;)
    {
        platform::GUID candidate{};
        m_generator.NewIdentifier(candidate, sequential);
        bool collides = is_zero(candidate);
        for (const auto &[identifier, info] : m_entries)
            collides = collides || candidate == info.load_id || candidate == info.save_id;
        if (!collides)
        {
            out = candidate;
            return;
        }
        // The same rejected candidate twice: the random source repeats itself, count instead.
        if (rejected_before && candidate == rejected)
            sequential = true;
        // If the random source gives X, which is taken, and then X again, the third round uses the
        // counter, whose values keep changing, so the loop ends.
        rejected = candidate;
        rejected_before = true;
    }
}

// In mode 0 the text names the file that the next project save writes, and a name is given out if
// there is none. Otherwise it is load_id, so a copied item refers to the file its original reads.
const wchar_t *CORVAProjectDataMgr::GetSaveIdentifier(const CORVAPropertyProjectDataIdentifierBase &identifier,
                                                      CStringW &out)
{
    DataInfo *info = find_info(identifier);
    if (info == nullptr)
    {
        out.Empty();
        return out.GetString();
    }
    if (m_mode == 0)
    {
        if (is_zero(info->save_id))
            NewSaveIdentifier(info->save_id);
        out = FormatIdentifier(info->save_id);
    }
    else
        out = FormatIdentifier(info->load_id);
    return out.GetString();
}

// Malformed or null text is stored as "no file" and still returns true; false means that the
// property is not registered.
bool CORVAProjectDataMgr::SetLoadIdentifier(const CORVAPropertyProjectDataIdentifierBase &identifier, const wchar_t *text)
{
    DataInfo *info = find_info(identifier);
    if (info == nullptr)
        return false;
    platform::GUID id{};
    // Only a well-formed text names a file; the name is always formatted again from the value.
    if (!ParseIdentifier(text, id))
        id = platform::GUID{};
    info->load_id = id;
    // Marks the entry for EndCopyMode or EndImportMode, which skip entries without the mark.
    info->set_in_mode = m_mode == 1;
    return true;
}

void CORVAProjectDataMgr::BeginCopyMode()
{
    // A second call must not clear the marks collected since the first.
    if (m_mode == 1)
        return;
    m_mode = 1;
    for (auto &[identifier, info] : m_entries)
        info.set_in_mode = false;
}

const CORVAProjectDataMgr::DataInfo *CORVAProjectDataMgr::FindOriginal(const CORVAPropertyProjectDataIdentifierBase *copy,
                                                                      const platform::GUID &id) const
{
    for (const auto &[identifier, info] : m_entries)
        if (identifier != copy && info.load_id == id)
            return &info;
    return nullptr;
}

// Ties each entry filled during the mode to another entry with the same load_id. If both read file
// A, both lose their save_id, and the next project save copies A under two new names.
void CORVAProjectDataMgr::EndCopyMode()
{
    if (m_mode == 0)
        return;
    m_mode = 0;
    for (auto &[identifier, info] : m_entries)
    {
        if (!info.set_in_mode)
            continue;
        info.set_in_mode = false;
        auto at = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first != identifier && it->second.load_id == info.load_id)
            {
                at = it;
                break;
            }
        if (at == m_entries.end())
            continue;
        // Both read the one file until each is written under a name of its own.
        at->second.save_id = platform::GUID{};
        info.save_id = platform::GUID{};
        info.load_folder = at->second.load_folder;
    }
}

// Leaves the mode without matching anything: the marks are dropped, folders and identifiers stay.
void CORVAProjectDataMgr::EndTempOutputMode()
{
    if (m_mode != 1)
        return;
    m_mode = 0;
    for (auto &[identifier, info] : m_entries)
        info.set_in_mode = false;
}

// Searches by save_id because that is what the source project wrote into the XML being imported.
const CORVAProjectDataMgr::DataInfo *CORVAProjectDataMgr::FindSourceInfo(const platform::GUID &id) const
{
    for (const auto &[identifier, info] : m_entries)
        if (info.save_id == id)
            return &info;
    return nullptr;
}

bool CORVAProjectDataMgr::ImportData(DataInfo &entry, const CORVAProjectDataMgr &, const DataInfo &source_entry)
{
    if (!has_folder(source_entry.load_folder) || is_zero(source_entry.load_id))
        return true;
    // The copy goes to the work area; the next project save carries it into the data folder.
    intrusive_ptr<shared_pathname_impl> target = entry.output_folder != nullptr ? entry.output_folder : work_folder();
    if (!has_folder(target))
        return false;
    platform::GUID id{};
    NewSaveIdentifier(id);
    const pathname source = source_entry.load_folder->path() + FormatIdentifier(source_entry.load_id).GetString();
    const pathname copy = target->path() + FormatIdentifier(id).GetString();
    // Every entry of a saved project is named in its file, also one whose item never had data:
    // with no source file there is nothing to copy, as in a project save.
    if (!source.exists())
    {
        entry.load_id = platform::GUID{};
        return true;
    }
    if (!source.copy_file(copy, true))
        return false;
    // Changed only after the copy worked, so all four fields name the new file together.
    entry.output_folder = target;
    entry.load_folder = target;
    entry.load_id = id;
    entry.save_id = id;
    return true;
}

bool CORVAProjectDataMgr::EndImportMode(CORVAProjectDataMgr *source)
{
    if (source == nullptr)
    {
        m_mode = 0;
        return true;
    }
    if (m_mode == 0)
        return false;
    m_mode = 0;
    for (auto &[identifier, info] : m_entries)
    {
        if (!info.set_in_mode)
            continue;
        info.set_in_mode = false;
        // Until ImportData replaces it, load_id still holds an identifier of the source project.
        const DataInfo *source_entry = source->FindSourceInfo(info.load_id);
        if (source_entry == nullptr)
            continue;
        // The first failure ends the import of data; entries copied before it keep their files.
        if (!ImportData(info, *source, *source_entry))
        {
            show_copy_failed();
            return false;
        }
    }
    return true;
}

// ---- data objects -------------------------------------------------------------------------------

CORVAProjectDataImpl::CORVAProjectDataImpl(CORVAProjectDataMgr *manager,
                                           const CORVAPropertyProjectDataIdentifierBase *identifier)
    : m_manager(manager), m_identifier(identifier)
{
}

CORVAProjectDataImpl::~CORVAProjectDataImpl() = default;

bool CORVAProjectDataImpl::Save(void *param, unsigned option)
{
    if (m_manager == nullptr || m_identifier == nullptr)
        return false;
    return m_manager->Save(*m_identifier, param, option);
}

void CORVAProjectDataImpl::delete_self()
{
    // Saving inside Unload can lead back here; the flag keeps the object from being deleted twice.
    if (m_deleting)
        return;
    m_deleting = true;
    // A modified object is written out before it leaves memory, so edits survive until the save.
    if (m_manager != nullptr && m_identifier != nullptr)
        m_manager->Unload(*m_identifier, this);
    delete this;
}

// ---- identifier property ------------------------------------------------------------------------

CORVAPropertyProjectDataIdentifierBase::CORVAPropertyProjectDataIdentifierBase(CORVAProjectItemImpl *item) : m_item(item)
{
    // Registration lasts as long as the property, whose destructor removes the entry. An item
    // without a project has no manager, so nothing is registered.
    if (CORVAProjectDataMgr *mgr = manager())
        mgr->Add(*this);
}

CORVAPropertyProjectDataIdentifierBase::~CORVAPropertyProjectDataIdentifierBase()
{
    if (CORVAProjectDataMgr *mgr = manager())
        mgr->Remove(*this);
}

CORVAProjectDataMgr *CORVAPropertyProjectDataIdentifierBase::manager() const
{
    CORVAProjectImpl *project = m_item != nullptr ? m_item->Project() : nullptr;
    return project != nullptr ? &project->DataMgr() : nullptr;
}

// Reading the text can change the manager, since the first request may give the entry its name.
// What is written as a save identifier comes back through SetTextRaw as a load identifier.
const wchar_t *CORVAPropertyProjectDataIdentifierBase::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    CORVAProjectDataMgr *mgr = manager();
    if (mgr == nullptr)
    {
        buf.Empty();
        return buf.GetString();
    }
    return mgr->GetSaveIdentifier(*this, buf);
}

const wchar_t *CORVAPropertyProjectDataIdentifierBase::GetDisplayText(uint32_t, int64_t, CStringW &buf,
                                                                      const EllipsisInfo *) const
{
    buf.Format(L"(%s)", view_resource_mgr().getString(L"propertyAttributeTable").GetString());
    return buf.GetString();
}

bool CORVAPropertyProjectDataIdentifierBase::SetTextRaw(uint32_t, int64_t, const wchar_t *text)
{
    CORVAProjectDataMgr *mgr = manager();
    return mgr != nullptr && mgr->SetLoadIdentifier(*this, text);
}
} // namespace ORVA

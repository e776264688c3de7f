// The project document: its file name and the folders that follow from it, loading with the
// hardened parse, saving through temporary names with backups and a rollback, importing another
// project's items with their data files, closing, command routing to the selected item, the
// modified mark, and keeping the project tree and the property grid in step.
#include <orva/ui/browse.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/handler_mgr.h>
#include <orva/ui/module.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/project.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/view_resources.h>

#include <orva/format.h>
#include <orva/frame.h>
#include <orva/shared_pathname.h>
#include <orva/syslog.h>
#include <orva/xml_document.h>

#include <cstring>
#include <functional>
#include <vector>

namespace ORVA
{
namespace
{
bool rename_without_replacing(const pathname &from, const pathname &to)
{
    return from.rename_file(to, false);
}

// The moves of a save and of its rollback all go through this pointer, which all projects share.
detail::project_move_function g_project_move = &rename_without_replacing;

// A folder path as the file system names it: without its trailing separator.
pathname without_separator(const pathname &path)
{
    CStringW text(path.c_str());
    // Data folder names end in a separator that the rename must not see. The length test keeps a
    // lone separator from becoming an empty path.
    while (text.GetLength() > 1 && (text[text.GetLength() - 1] == L'\\' || text[text.GetLength() - 1] == L'/'))
        text.Truncate(text.GetLength() - 1);
    return pathname(text.GetString());
}

bool move_path(const pathname &from, const pathname &to)
{
    return g_project_move(without_separator(from), without_separator(to));
}

pathname with_separator(pathname path)
{
    path.append_sepchar(L'\\');
    return path;
}

bool is_name_blank(wchar_t c) noexcept
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'.';
}
} // namespace

// Returns the function set before, so that a caller can put it back; null restores the default.
detail::project_move_function detail::set_project_move_function(project_move_function move)
{
    return std::exchange(g_project_move, move != nullptr ? move : &rename_without_replacing);
}

// With the counter starting at zero, the first call gives the plain name and the second adds
// "(2)"; there is no "(1)".
CStringW CORVAProjectSequence::GenerateName()
{
    ++m_counter;
    const CStringW base = view_resource_mgr().getString(L"newProject");
    if (m_counter < 2)
        return base;
    CStringW name;
    name.Format(L"%s(%d)", base.GetString(), m_counter);
    return name;
}

// ---- construction -------------------------------------------------------------------------------

CORVAProjectImpl::CORVAProjectImpl(CORVAModule &module, const CStringW &name, int flags)
    : CORVAProjectItemMgrImpl(nullptr, name), m_module(&module), m_data_mgr(this), m_flags(flags)
{
    // A project is its own project. The pointer also tells whether it is still open, because
    // CloseProject clears it.
    m_project = this;
}

CORVAProjectImpl::~CORVAProjectImpl()
{
    // Keeps a project that was closed earlier from being closed a second time.
    if (m_project == this)
        CORVAProjectImpl::CloseProject();
}

// The pointers in args need to last only for this call, so callers may pass text of temporary
// strings.
void CORVAProjectImpl::message(const wchar_t *key, std::initializer_list<const wchar_t *> args, unsigned type) const
{
    const CStringW pattern = view_resource_mgr().getString(key);
    const CStringW text = FormatString(pattern.GetString(), args.begin(), static_cast<unsigned>(args.size()));
    ORVAMessageBox(text.GetString(), type);
}

void CORVAProjectImpl::frame_modified_mark() const
{
    // CloseProject takes the tree away first, so changes made while closing no longer reach the
    // frame.
    if (m_tree == nullptr || m_module == nullptr)
        return;
    if (CORVAFrameWnd *frame = m_module->mgr().frame())
        frame->UpdateModifiedMark(IsModified());
}

void CORVAProjectImpl::SetModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    frame_modified_mark();
}

bool CORVAProjectImpl::IsModified() const
{
    return m_modified;
}

// ---- overridable defaults -----------------------------------------------------------------------

void CORVAProjectImpl::OnAfterSaveProject() {}
// An override that returns false stops SaveProjectFile before the project is renamed or a file is
// written.
bool CORVAProjectImpl::OnQuerySaveProject(const pathname &)
{
    return true;
}
void CORVAProjectImpl::OnProjectItemRemoved(CORVAProjectItemImpl *) {}
void CORVAProjectImpl::OnBeforeImportProject() {}
void CORVAProjectImpl::OnAfterImportProject() {}
void CORVAProjectImpl::OnBeforeSaveActiveProject() {}
void CORVAProjectImpl::OnAfterLoadActiveProject() {}
void CORVAProjectImpl::OnAfterNewActiveProject() {}
void CORVAProjectImpl::OnAfterCreateProject() {}
int CORVAProjectImpl::DefaultFolderCloseImage() const
{
    return -1;
}
int CORVAProjectImpl::DefaultFolderOpenImage() const
{
    return -1;
}
bool CORVAProjectImpl::HasProjectFolder() const
{
    return true;
}
int CORVAProjectImpl::GetDisabledOverlayImage() const
{
    return 0;
}
bool CORVAProjectImpl::HasImportState() const
{
    return false;
}
bool CORVAProjectImpl::AutoExpandTree() const
{
    return true;
}
bool CORVAProjectImpl::CanStartHandler() const
{
    return true;
}
bool CORVAProjectImpl::SaveAsNeeded() const
{
    return false;
}
const wchar_t *CORVAProjectImpl::ProjectEncoding() const
{
    return L"UTF-8";
}
// Null or empty text means that CreateWorkDataFolder makes no folder, and data objects then have
// no place to be written between project saves.
const wchar_t *CORVAProjectImpl::WorkDataFolderPrefix() const
{
    return nullptr;
}
// An override may change the path. LoadProjectFile then takes the project's file name and folders
// from the changed path and marks the project modified.
void CORVAProjectImpl::OnAfterLoadXmlDocument(xml::document_ptr &, pathname &) {}

bool CORVAProjectImpl::LoadXmlDocument(xml::document_ptr &doc, const pathname &path) const
{
    // The DOM's load reads no network resource, substitutes no entity and loads no DTD.
    return doc->load(path.c_str());
}

// An override can return false to report failure; SaveProjectFile then rolls back, as it does for
// a dom_error.
bool CORVAProjectImpl::SaveXmlDocument(xml::document_ptr &doc, const pathname &path) const
{
    xml::saveDocument(doc, path);
    return true;
}

// Milder than CanDeleteItems: an active handler is accepted here if the manager reports it as
// terminatable. Without a handler manager both allow the action.
bool CORVAProjectImpl::CanDefineItems() const
{
    const CORVAHandlerMgr *handlers = m_module != nullptr ? m_module->mgr().handler_mgr() : nullptr;
    return handlers == nullptr || handlers->is_handler_terminatable();
}

// Needs a moment with no active handler at all; CanSaveProject uses the same rule.
bool CORVAProjectImpl::CanDeleteItems() const
{
    const CORVAHandlerMgr *handlers = m_module != nullptr ? m_module->mgr().handler_mgr() : nullptr;
    return handlers == nullptr || handlers->active_handler() == nullptr;
}

bool CORVAProjectImpl::CanSaveProject() const
{
    return CanDeleteItems();
}

// ---- names and folders --------------------------------------------------------------------------

void CORVAProjectImpl::NormalizePath(pathname &path)
{
    // Each step works on the result of the one before. A step that yields an empty path is passed
    // over, so a name that cannot be resolved keeps its last usable form.
    path.slash_to_backsl();
    pathname full = path.get_full_pathname();
    if (!full.empty())
        path = full;
    pathname long_form = path.get_long_pathname();
    if (!long_form.empty())
        path = long_form;
}

void CORVAProjectImpl::DataFolderFromFileName(pathname &out, const pathname &file)
{
    // The extension stays in the name, so two files that differ only there do not share a folder:
    // C:\p\a.prj gives C:\p\a.prj.data\.
    out = file + L".data\\";
}

bool CORVAProjectImpl::SelectProjectFolder(pathname &folder)
{
    return ORVASelectSpecificFolder(folder, view_resource_mgr().getString(L"projectFolder").GetString(), nullptr,
                                    nullptr);
}

// Works out the names without touching the project, so SaveProjectFile can use them long before it
// knows that the save will succeed. CommitSetFileName puts them into effect.
void CORVAProjectImpl::SetupSetFileName(const pathname &path, SetFileNameData &data) const
{
    data.file_name = path;
    NormalizePath(data.file_name);
    // The folder as the caller gave it, not normalised.
    data.project_folder = with_separator(path.dirname());
    pathname folder;
    DataFolderFromFileName(folder, data.file_name);
    data.data_folder = intrusive_ptr<shared_pathname_impl>(new shared_pathname_impl(folder));
}

void CORVAProjectImpl::CommitSetFileName(SetFileNameData &data)
{
    // A new shared object replaces the old one, so data entries keep the old folder until
    // UpdateLoadPaths. The file name is swapped inside the object behind m_file_name, so those who
    // hold that object see the new name.
    m_data_folder = data.data_folder;
    m_file_name->swap(data.file_name);
    m_project_folder.swap(data.project_folder);
}

void CORVAProjectImpl::SetFileName(const pathname &path)
{
    SetFileNameData data;
    SetupSetFileName(path, data);
    CommitSetFileName(data);
}

// True also covers the case where no folder is wanted; m_work_data_folder then stays null.
bool CORVAProjectImpl::CreateWorkDataFolder()
{
    const wchar_t *prefix = WorkDataFolderPrefix();
    if (!m_data_mgr.IsEnabled() || prefix == nullptr || *prefix == 0)
        return true;
    pathname temp;
    pathname folder;
    if (temp.get_temp_path() && folder.create_temporary_directory(prefix, temp.c_str(), false))
    {
        NormalizePath(folder);
        // The separator is added last, because data file names are joined directly to this path.
        m_work_data_folder = intrusive_ptr<shared_pathname_impl>(new shared_pathname_impl(with_separator(folder)));
        return true;
    }
    // An empty path: no second attempt is made.
    m_work_data_folder = intrusive_ptr<shared_pathname_impl>(new shared_pathname_impl());
    return false;
}

const intrusive_ptr<shared_pathname_impl> &CORVAProjectImpl::WorkDataFolder(bool no_create)
{
    // Null means not tried yet. After a failed attempt the pointer is set but its path is empty,
    // so the attempt is not repeated.
    if (m_work_data_folder == nullptr && !no_create)
        CreateWorkDataFolder();
    return m_work_data_folder;
}

// ---- load ---------------------------------------------------------------------------------------

bool CORVAProjectImpl::LoadProjectFile(const pathname &path, bool &keep_in_recent)
{
    keep_in_recent = false;
    if (!path.exists())
    {
        message(L"loadProjectFailed", {path.c_str(), view_resource_mgr().getString(L"fileNotFoundNoFileNames").GetString()});
        return false;
    }
    try
    {
        xml::document_ptr doc = xml::createDocument(nullptr);
        if (!LoadXmlDocument(doc, path))
        {
            const xml::parse_error error = doc->parseError();
            // A pathname is used here just for its trim; the reason is not a path.
            pathname reason_path(error.reason.c_str());
            CStringW reason = reason_path.trim().c_str();
            ORVASysLog(syslog_error, L"LoadProjectFile: %s: %d: %d: %s\n", path.c_str(), error.line, error.linepos,
                       reason.GetString());
            CStringW shown = reason;
            if (error.line >= 1 && error.linepos >= 0)
            {
                CStringW line, column;
                line.Format(L"%ld", static_cast<int32_t>(error.line));
                column.Format(L"%ld", static_cast<int32_t>(error.linepos));
                const wchar_t *args[] = {reason.GetString(), line.GetString(), column.GetString()};
                shown = FormatString(view_resource_mgr().getString(L"parseXmlErrorReason").GetString(), args, 3);
            }
            message(L"loadProjectFailed", {path.c_str(), shown.GetString()});
            return false;
        }
        pathname copy = path;
        OnAfterLoadXmlDocument(doc, copy);
        const xml::element_ptr root = doc->documentElement();
        const std::wstring root_name = root != nullptr ? root->nodeName() : std::wstring();
        // Checked before SetFileName, so a file of another kind leaves the project's name and
        // folders unchanged.
        if (root == nullptr || TagName() == nullptr || root_name != TagName())
        {
            ORVASysLog(syslog_error, L"LoadProjectFile: Unexpected root element: %s: %s\n", path.c_str(),
                       root_name.c_str());
            message(L"loadProjectFailed",
                    {path.c_str(), view_resource_mgr().getString(L"unexpectedRootElement").GetString()});
            return false;
        }
        // The data folder follows from the file name, and entries take it over as the items are
        // created, so both calls must come before Load.
        SetFileName(copy);
        m_data_mgr.SetLoadingDataFolder(m_data_folder);
        try
        {
            Load(root);
        }
        catch (...)
        {
            // Entries made later must not take this folder as their source, so it is withdrawn on
            // failure too. The rethrow lets the outer handler report a dom_error.
            m_data_mgr.SetLoadingDataFolder(nullptr);
            throw;
        }
        m_data_mgr.SetLoadingDataFolder(nullptr);
        OnAfterLoadProject();
        // Sets the final state after whatever marks loading made: unmodified, unless
        // OnAfterLoadXmlDocument changed the path.
        SetModified(path != copy);
        if (m_prop_ctrl != nullptr && m_prop_ctrl->GetCurrentProperty().get() == this)
            m_prop_ctrl->Invalidate();
        return true;
    }
    catch (const xml::dom_error &error)
    {
        ORVASysLog(syslog_error, L"LoadProjectFile: %s: %s\n", path.c_str(), error.message.c_str());
        message(L"loadProjectFailed", {path.c_str(), error.message.c_str()});
        return false;
    }
}

// ---- save ---------------------------------------------------------------------------------------

namespace
{
// The names of one save and what it has done so far, so that an unfinished save is undone.
struct save_attempt
{
    pathname target;      // T
    pathname data_folder; // D
    pathname backup;      // B, set when T existed
    pathname backup_data; // BD, set when D existed
    pathname temp_file;   // TF
    pathname temp_data;   // TD
    bool with_data = false;
    // Set only after the old file was really moved, so rollback does not take a backup left by an
    // earlier save for one of its own.
    bool made_backup = false;
    bool made_backup_data = false;
    // Once set, rollback does nothing, because the new files are in place and the backups may be
    // gone.
    bool committed = false;
};
} // namespace

// Writes everything under temporary names, moves the old file and data folder to backup names,
// moves the new ones in and then deletes the backups. A failure reported before the commit goes
// through rollback, which puts moved originals back.
bool CORVAProjectImpl::SaveProjectFile(const pathname &path, const wchar_t *name)
{
    if (!OnQuerySaveProject(path))
        return false;
    // Renamed before the XML is built, so that the file contains the new name.
    if (name != nullptr && *name != 0 && Name() != name)
    {
        Rename(name);
        OnProjectNameChanged();
    }
    OnBeforeSaveProject();

    SetFileNameData data;
    // The names are only worked out here; the project keeps its old ones until the save is
    // committed.
    SetupSetFileName(path, data);
    save_attempt s;
    s.with_data = m_data_mgr.IsEnabled();
    s.target = data.file_name;
    // Temporary and backup names lie beside the target, so the moves below are renames within one
    // folder.
    const pathname folder = with_separator(s.target.dirname());
    DataFolderFromFileName(s.data_folder, s.target);
    // For C:\p\a.prj the backups are C:\p\~TMP.a.prj and C:\p\~TMP.a.prj.data\.
    const pathname backup_name = folder + L"~TMP." + s.target.filename();
    if (s.target.exists())
        s.backup = backup_name;
    if (s.with_data && s.data_folder.exists())
        s.backup_data = backup_name + L".data\\";

    // Captures by reference, so each call sees how far the save has got and undoes just that.
    const auto rollback = [&] {
        if (s.committed)
            return;
        if (!s.temp_file.empty() && s.temp_file.exists())
            s.temp_file.delete_file();
        if (s.made_backup && !s.target.empty() && s.backup.exists())
        {
            // A target found here is the new file, since the old one is under the backup name; it
            // has to go before the old one can move back.
            if (s.target.exists())
                s.target.delete_file();
            if (!move_path(s.backup, s.target))
                message(L"revertBackupFileFailed", {s.target.c_str()});
        }
        if (s.with_data)
        {
            if (!s.temp_data.empty() && s.temp_data.exists())
                s.temp_data.delete_files(-1);
            if (s.made_backup_data && !s.data_folder.empty() && s.backup_data.exists())
            {
                if (s.data_folder.exists())
                    s.data_folder.delete_files(-1);
                if (!move_path(s.backup_data, s.data_folder))
                    message(L"revertBackupDataFolderFailed", {s.data_folder.c_str()});
            }
        }
    };

    // Backups left by an interrupted save hold the last good project: never removed unasked.
    if ((!s.backup.empty() && s.backup.exists()) || (!s.backup_data.empty() && s.backup_data.exists()))
    {
        const wchar_t *args[] = {s.target.c_str()};
        const CStringW question = FormatString(view_resource_mgr().getString(L"backupFilesExists").GetString(), args, 1);
        if (ORVAMessageBox(question.GetString(), platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return false;
    }
    if (!s.temp_file.temporary_file_name(folder.c_str(), L"tmp"))
    {
        message(L"createTempFileFailed", {folder.c_str()});
        return false;
    }
    if (s.with_data)
    {
        if (!s.temp_data.create_temporary_directory(L"TMP", folder.c_str(), false))
        {
            // Emptied so that rollback does not look for a folder that was not created.
            s.temp_data.erase();
            message(L"createTempFolderFailed", {folder.c_str()});
            rollback();
            return false;
        }
        s.temp_data.append_sepchar(L'\\');
    }

    const pathname *previous_saving = m_saving_project_folder;
    // Points into the local data, so it is valid only during this call.
    m_saving_project_folder = &data.project_folder;
    struct restore_saving
    {
        const pathname *&slot;
        const pathname *value;
        // Runs on each return and on exceptions. Being declared after data, the object is
        // destroyed first, so the member does not keep a dangling pointer; the earlier value comes
        // back if saves are nested.
        ~restore_saving() { slot = value; }
    } restore{m_saving_project_folder, previous_saving};

    try
    {
        xml::document_ptr doc = xml::createDocument(ProjectEncoding());
        const xml::node_ptr fragment = doc->createDocumentFragment();
        // Must come before ProjectSave: writing the identifier texts gives entries their save_id,
        // and ProjectSave names the data files by it.
        Save(doc, fragment);
        doc->appendChild(fragment);
        if (!SaveXmlDocument(doc, s.temp_file))
        {
            ORVASysLog(syslog_error, L"SaveProjectFile: %s\n", path.c_str());
            message(L"saveProjectFailed", {path.c_str(), L""});
            rollback();
            return false;
        }
        // A data file that cannot be written must not be committed over the old data folder:
        // the old project stays as it was and the save reports its failure.
        if (s.with_data && !m_data_mgr.ProjectSave(s.temp_data))
        {
            message(L"saveProjectFailed", {path.c_str(), L""});
            rollback();
            return false;
        }

        if (!s.backup.empty())
        {
            // An old backup is removed only now, when the new file and data are fully written and
            // the user has agreed above.
            if (s.backup.exists())
                s.backup.delete_file();
            if (s.target.exists())
            {
                if (!move_path(s.target, s.backup))
                {
                    message(L"createBackupFileFailed", {s.target.c_str()});
                    rollback();
                    return false;
                }
                // From here on, rollback has to move the old file back.
                s.made_backup = true;
            }
        }
        if (!s.backup_data.empty())
        {
            if (s.backup_data.exists())
                s.backup_data.delete_files(-1);
            if (s.data_folder.exists())
            {
                if (!move_path(s.data_folder, s.backup_data))
                {
                    message(L"createBackupDataFolderFailed", {s.data_folder.c_str()});
                    rollback();
                    return false;
                }
                s.made_backup_data = true;
            }
        }
        if (!move_path(s.temp_file, s.target))
        {
            message(L"createFileFailed", {s.target.c_str()});
            rollback();
            return false;
        }
        // The file now has its final name. Clearing the temporary name keeps rollback from looking
        // for it.
        s.temp_file.erase();
        // If this fails after the file was moved, old file and old data must return together,
        // since the identifiers in one name the files in the other.
        if (s.with_data && !move_path(s.temp_data, s.data_folder))
        {
            message(L"createDataFolderFailed", {s.data_folder.c_str()});
            rollback();
            return false;
        }
        s.temp_data.erase();
        // Set before the backups are deleted, because from then on there may be nothing to go back
        // to. A dom_error thrown further down no longer undoes the save.
        s.committed = true;
        if (s.made_backup)
            s.backup.delete_file();
        if (s.made_backup_data)
            s.backup_data.delete_files(-1);

        SetFileName(path);
        // Needs the folder that SetFileName has just set. Entries now read from the new data
        // folder under the names ProjectSave used.
        m_data_mgr.UpdateLoadPaths(m_data_folder);
        if (m_modified)
            SetModified(false);
        if (m_prop_ctrl != nullptr && m_prop_ctrl->GetCurrentProperty().get() == this)
            m_prop_ctrl->Invalidate();
        OnAfterSaveProject();
        return true;
    }
    catch (const xml::dom_error &error)
    {
        ORVASysLog(syslog_error, L"SaveProjectFile: %s: %s\n", path.c_str(), error.message.c_str());
        message(L"saveProjectFailed", {path.c_str(), error.message.c_str()});
        rollback();
        return false;
    }
}

// ---- import -------------------------------------------------------------------------------------

bool CORVAProjectImpl::ImportProject(intrusive_ptr<CORVAProjectImpl> &source)
{
    if (source == nullptr)
        return false;
    const bool previous_importing = m_importing;
    try
    {
        xml::document_ptr doc = xml::createDocument(ProjectEncoding());
        const xml::node_ptr fragment = doc->createDocumentFragment();
        // The source is written to XML in memory, not to disk. Its manager gives out save
        // identifiers, by which EndImportMode finds the entries again.
        const xml::element_ptr root = source->Save(doc, fragment);
        // Clears the flag on the items already here before new ones come in.
        ModifyMiscFlagsHierarchically(kProjectItemImportState, 0);
        // Set before loading, so a project that took in part of the items before an error counts
        // as modified too.
        SetModified(true);
        OnBeforeImportProject();
        // Must precede Load, so that identifiers read from the XML are marked as imported.
        m_data_mgr.BeginCopyMode();
        m_importing = true;
        Load(root);
        m_importing = previous_importing;
        OnAfterImport();
        // Copies the source's data files, so the source and its folders must still exist at this
        // point.
        const bool copied = m_data_mgr.EndImportMode(&source->DataMgr());
        m_data_mgr.m_mode = 0;
        // The items stay in the project although their data could not all be copied; only the
        // final hook is left out.
        if (!copied)
            return false;
        OnAfterImportProject();
        return true;
    }
    catch (const xml::dom_error &error)
    {
        // Without this reset, later identifier texts would be treated as part of an import. Marks
        // left on entries are cleared by the next BeginCopyMode.
        m_importing = previous_importing;
        m_data_mgr.m_mode = 0;
        ORVASysLog(syslog_error, L"ImportProject: %s\n", error.message.c_str());
        message(L"importProjectFailed", {error.message.c_str()});
        return false;
    }
}

// ---- close --------------------------------------------------------------------------------------

void CORVAProjectImpl::CloseProject()
{
    // Both pointers are cleared first, so calls made by the hooks below find no tree or grid to
    // update.
    CORVATreeCtrl *tree = std::exchange(m_tree, nullptr);
    CORVAPropertyCtrl *prop = std::exchange(m_prop_ctrl, nullptr);
    if (prop != nullptr)
    {
        // The grid is emptied only if it shows this project or one of its items. The test relies
        // on Project(), so it must come before m_project is cleared.
        const auto *shown = dynamic_cast<const CORVAProjectItemImpl *>(prop->GetCurrentProperty().get());
        if (shown != nullptr && (shown == this || shown->Project() == this))
            prop->SetProperty(nullptr);
    }
    OnProjectClosed();
    if (tree != nullptr && tree->IsWindow())
        tree->DeleteAllItems();
    // The empty path left by a failed creation must not be passed to the delete. This comes after
    // OnProjectClosed, which may still need the files.
    if (m_work_data_folder != nullptr && !m_work_data_folder->path().empty())
        m_work_data_folder->path().delete_files(-1);
    // Tells the destructor that closing is done.
    m_project = nullptr;
}

// ---- commands and names -------------------------------------------------------------------------

bool CORVAProjectImpl::OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info)
{
    // The selected item is asked first, then its parents upwards, so the nearest item that handles
    // the command wins.
    if (m_tree != nullptr)
        for (CORVATreeItem node = m_tree->GetSelectedItem(); node; node = node.GetParent())
        {
            auto *item = dynamic_cast<CORVAProjectItemImpl *>(node.GetRawItemPtr());
            // The project itself is skipped, because calling its own OnCmdMsg from here would
            // recurse without end; the base class call below covers it.
            if (item != nullptr && item != this && item->OnCmdMsg(id, code, extra, info))
                return true;
        }
    return CORVAProjectItemMgrImpl::OnCmdMsg(id, code, extra, info);
}

bool CORVAProjectImpl::OnPropValidate(CORVAPropertyExchange &px)
{
    if (!CORVAProjectItemMgrImpl::OnPropValidate(px))
        return false;
    // Only an edit of the project name is checked further.
    if (!px(m_name))
        return true;
    const auto *edit = dynamic_cast<const CORVAPropertyExchangeEdit *>(&px);
    if (edit == nullptr || edit->m_text == nullptr)
        return true;
    // The name becomes a file name: blanks and full stops at either end do not count.
    const wchar_t *begin = edit->m_text;
    const wchar_t *end = begin + std::wcslen(begin);
    while (begin < end && is_name_blank(*begin))
        ++begin;
    while (end > begin && is_name_blank(end[-1]))
        --end;
    if (begin == end)
        return false;
    // Only the check uses the trimmed text: " a.b. " is tested as "a.b", and the edit's own text
    // is not changed here.
    const CStringW trimmed(begin, static_cast<int>(end - begin));
    return pathname::is_valid_filename(trimmed.GetString());
}

void CORVAProjectImpl::OnPropAfterEdit(CORVAPropertyExchange &px)
{
    CORVAProjectItemMgrImpl::OnPropAfterEdit(px);
    // The base class runs first; then the frame title and the tree follow the new name.
    if (px(m_name))
        OnProjectNameChanged();
}

void CORVAProjectImpl::OnProjectNameChanged()
{
    if (m_tree == nullptr)
        return;
    if (CORVAFrameWnd *frame = m_module != nullptr ? m_module->mgr().frame() : nullptr)
        frame->SetDocumentName(Name());
    RenameTree(this);
}

// ---- tree and property grid ---------------------------------------------------------------------

CORVATreeItem CORVAProjectImpl::FindNode(const CORVAProjectItemImpl *item) const
{
    // Without a tree or an item the result is empty. Callers that got a node may therefore use
    // m_tree without testing it.
    if (m_tree == nullptr || item == nullptr)
        return CORVATreeItem();
    return m_tree->GetRootItem().FindItem(item);
}

void CORVAProjectImpl::RefreshTree() const
{
    if (m_tree == nullptr)
        return;
    if (CORVAFrameWnd *frame = m_module != nullptr ? m_module->mgr().frame() : nullptr)
    {
        frame->UpdateModifiedMark(IsModified());
        frame->SetDocumentName(Name());
    }
    // The grid lets go of its property before the tree is emptied and built anew.
    if (m_prop_ctrl != nullptr)
        m_prop_ctrl->SetProperty(nullptr);
    const bool window = m_tree->IsWindow();
    // Painting is held back during the rebuild to avoid flicker, and there is no return before it
    // is switched on again.
    if (window)
        m_tree->SendMessage(platform::WM_SETREDRAW, 0);
    m_tree->DeleteAllItems();
    const CORVATreeItem node = InsertTree(m_tree->GetRootItem(), nullptr);
    if (node && m_tree->GetItemHandler() != nullptr)
    {
        m_tree->UpdateStateBelow(node);
        // Bit 0 of the handler's mode stops the change from spreading to the parents; the nodes
        // below are updated either way.
        if ((m_tree->GetItemHandler()->PreventPropagationMode(node) & 1) == 0)
            m_tree->UpdateStateAbove(node.GetParent());
    }
    if (window)
    {
        m_tree->Invalidate(true);
        m_tree->SendMessage(platform::WM_SETREDRAW, 1);
    }
}

void CORVAProjectImpl::UpdateState(const CORVAProjectItemImpl *item) const
{
    const CORVATreeItem node = FindNode(item);
    if (!node || m_tree->GetItemHandler() == nullptr)
        return;
    m_tree->UpdateStateBelow(node);
    if ((m_tree->GetItemHandler()->PreventPropagationMode(node) & 1) == 0)
        m_tree->UpdateStateAbove(node.GetParent());
}

void CORVAProjectImpl::RedrawTree(const CORVAProjectItemImpl *item) const
{
    const CORVATreeItem node = FindNode(item);
    if (!node)
        return;
    // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle it fills. memcpy
    // puts it there without treating the RECT as another type.
    RECT row{};
    HTREEITEM handle = node.TreeItem();
    std::memcpy(&row, &handle, sizeof handle);
    // The message returns zero when the item is not visible, and then there is nothing to repaint.
    if (m_tree->SendMessage(platform::TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) != 0)
        m_tree->InvalidateRect(&row, false);
}

bool CORVAProjectImpl::RenameTree(const CORVAProjectItemImpl *item)
{
    const CORVATreeItem node = FindNode(item);
    // A null item gives an empty node, so item->Name() is not reached with a null pointer.
    if (!node || !m_tree->SetItemText(node.TreeItem(), item->Name().GetString()))
        return false;
    if (m_prop_ctrl != nullptr)
        m_prop_ctrl->Invalidate();
    return true;
}

bool CORVAProjectImpl::SetOverlayImage(const CORVAProjectItemImpl *item, int index)
{
    const CORVATreeItem node = FindNode(item);
    // The tree control keeps the overlay index in bits 8 to 11 of the state: index 2 becomes
    // 0x200, and 0 removes the overlay.
    return node && m_tree->SetItemState(node.TreeItem(), static_cast<unsigned>(index) << 8, platform::TVIS_OVERLAYMASK);
}

bool CORVAProjectImpl::UpdateOverlayImage(CORVAProjectItemImpl *item)
{
    if (item == nullptr)
        return false;
    const int index = item->OverlayImageIndex();
    // A negative index leaves the present overlay alone.
    return index >= 0 && SetOverlayImage(item, index);
}

void CORVAProjectImpl::RefreshProperty(const CORVAProjectItemImpl *item) const
{
    if (m_prop_ctrl != nullptr && m_prop_ctrl->GetCurrentProperty().get() == item)
        m_prop_ctrl->Invalidate();
}

void CORVAProjectImpl::RefreshProperty(const CORVAProjectItemImpl *item, const CORVAPropertyValue &value) const
{
    // Passes on the one value that changed instead of repainting the whole grid.
    if (m_prop_ctrl != nullptr)
        m_prop_ctrl->refresh_item(item, &value);
}

intrusive_ptr<CORVAPropertyItemImpl> CORVAProjectImpl::GetCurrentProperty() const
{
    return m_prop_ctrl != nullptr ? m_prop_ctrl->GetCurrentProperty() : nullptr;
}

namespace
{
// Children before their parents, every node of the tree.
void walk_nodes_depth_first(CORVATreeCtrl &tree, HTREEITEM parent, const std::function<void(HTREEITEM)> &visit)
{
    // The next sibling is asked for after the visit, so visit must not remove the node it is
    // given.
    for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child))
    {
        walk_nodes_depth_first(tree, child, visit);
        visit(child);
    }
}
} // namespace

// Keeps the open nodes as flags on the items, so they survive a rebuild of the tree. The result is
// the selected item, or null, meant for RestoreTreeExpansion; it is a plain pointer and does not
// keep the item alive.
CORVAProjectItemImpl *CORVAProjectImpl::SaveTreeExpansion()
{
    // Old flags are cleared first, since the walk below only sets them.
    ModifyMiscFlagsHierarchically(kProjectItemExpanded, 0);
    if (m_tree == nullptr)
        return nullptr;
    walk_nodes_depth_first(*m_tree, platform::TVI_ROOT, [this](HTREEITEM node) {
        auto *item = dynamic_cast<CORVAProjectItemImpl *>(CORVATreeItem(node, m_tree).GetRawItemPtr());
        if (item != nullptr && m_tree->ItemHasChildren(node) &&
            (m_tree->GetItemState(node, platform::TVIS_EXPANDED) & platform::TVIS_EXPANDED) != 0)
            item->ModifyMiscFlags(kProjectItemExpanded, kProjectItemExpanded);
    });
    return dynamic_cast<CORVAProjectItemImpl *>(m_tree->GetSelectedItem().GetRawItemPtr());
}

void CORVAProjectImpl::RestoreTreeExpansion(CORVAProjectItemImpl *selection)
{
    if (m_tree == nullptr)
        return;
    walk_nodes_depth_first(*m_tree, platform::TVI_ROOT, [this](HTREEITEM node) {
        if (!m_tree->ItemHasChildren(node))
            return;
        auto *item = dynamic_cast<CORVAProjectItemImpl *>(CORVATreeItem(node, m_tree).GetRawItemPtr());
        // A node without a project item has no flag to read and is collapsed.
        const bool open = item != nullptr && item->HasMiscFlag(kProjectItemExpanded);
        m_tree->Expand(node, open ? platform::TVE_EXPAND : platform::TVE_COLLAPSE);
    });
    // Done last, because collapsing a node can move the selection away from its children. An item
    // no longer in the tree gives no node, and the selection is left alone.
    if (selection != nullptr)
        if (const CORVATreeItem node = FindNode(selection))
            m_tree->SelectItem(node.TreeItem());
}
} // namespace ORVA

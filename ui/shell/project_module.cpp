// The project module base: creation of the project pane, replacing the active project (new,
// open, recent, dropped files) after asking to save it, saving with a folder of its own or through
// the file dialog, importing, the recent-project menu and prompt, and the tree's notifications.
#include <orva/find_file.h>
#include <orva/frame.h>
#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/frame_wnd.h>
#include <orva/ui/menu.h>
#include <orva/ui/menu_loader.h>
#include <orva/ui/module_mgr.h>
#include <orva/ui/project_module.h>
#include <orva/ui/property_ctrl.h>
#include <orva/ui/save_project_dialog.h>
#include <orva/ui/ui_manager.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>

#include <platform/ui/window_table.h>
#include <platform/win32_codes.h>

#include "project_import_bridge.h"
#include "project_ui_seam.h"

#include <cwctype>
#include <map>
#include <memory>

namespace ORVA
{
namespace
{
// Keeps one active project in m_project and carries it through replacement, saving and closing for
// menu commands, dropped files and tree clicks. New and open build a candidate project first and
// close the old one only when the candidate is ready, so a failure leaves the current project
// active. NewProject and OpenProject do not ask about unsaved changes; the command handlers call
// SaveActiveProject beforehand. Import goes another way: it loads a second project and merges it
// into the active one through the nodes below. The recent list is read in OnCreate and written
// back in OnDestroy.
constexpr uint32_t kProjectPaneStyle = 0x56001440u;
constexpr uint32_t kProjectPaneTabbedStyle = 0x20u;
constexpr uint32_t kProjectPaneControlBarStyle = 0x0Fu;
constexpr uint32_t kSaveDialogFlags = 0x80080Eu;
constexpr uint32_t kOpenDialogFlags = 0x80180Cu;
const wchar_t *const kRecentSection = L"recentProjects";

CStringW view_text(const wchar_t *key)
{
    return view_resource_mgr().getString(key);
}

int project_box(const CStringW &text, unsigned type)
{
    return ORVAMessageBox(text.GetString(), type);
}

CStringW module_text(CORVAModule &module, int id)
{
    resource_mgr *res = module.get_resource_mgr();
    // A module without a resource manager yields an empty text, so callers carry on with an empty
    // caption or filter.
    return res != nullptr ? res->getString(static_cast<uint32_t>(id)) : CStringW();
}

// The file dialogs put the dot before their default extension themselves.
const wchar_t *dialog_extension(const wchar_t *suffix)
{
    // The result points into the argument, so it lives no longer than that: L".abc" gives L"abc",
    // while null or a text without a leading dot comes back unchanged.
    return suffix != nullptr && *suffix == L'.' ? suffix + 1 : suffix;
}

// Whether the name is the text alone or the text followed by decimal digits.
bool is_numbered_name(const CStringW &name, const CStringW &text)
{
    // The comparison is exact, case included. For the text "Project", the names "Project" and
    // "Project12" pass, while "Project 2" and "Project2a" fail in the digit loop.
    if (name.GetLength() < text.GetLength() || name.Left(text.GetLength()) != text)
        return false;
    for (int i = text.GetLength(); i < name.GetLength(); ++i)
        if (!std::iswdigit(static_cast<wint_t>(name[i])))
            return false;
    return true;
}
// The source project's items as the import dialog's nodes, one node per item for one run.
class project_nodes
{
public:
    // Creates the node on the first request for an item and returns the same one afterwards. The
    // reference stays valid as long as this object lives.
    project_import_bridge::node &of(CORVAProjectItemImpl *item);

private:
    // Owns the nodes but not the project items used as keys.
    std::map<CORVAProjectItemImpl *, std::unique_ptr<project_import_bridge::node>> m_nodes;
};

class project_node final : public project_import_bridge::node
{
public:
    // The node keeps a reference to the collection that owns it, so that it can hand out nodes for
    // other items of the same tree.
    project_node(CORVAProjectItemImpl *item, project_nodes &all) : m_item(item), m_all(all) {}
    uint32_t misc_flags() const override { return static_cast<uint32_t>(m_item->GetMiscFlags()); }
    bool has_import_state() const override { return m_item->HasImportState(); }
    void modify_flags(uint32_t remove, uint32_t add) override
    {
        // The call takes all bits concerned, then those that are to be set: remove 0x6 with add
        // 0x1 is passed as 0x7 and 0x1. A bit in both sets counts as added.
        m_item->ModifyMiscFlagsHierarchically(static_cast<int>(remove | add), static_cast<int>(add));
    }
    bool has_flag(uint32_t flag) const override { return m_item->HasMiscFlagHierarchically(static_cast<int>(flag)); }
    void insert_tree(CORVATreeCtrl &tree, HTREEITEM parent,
                     const std::function<uintptr_t(project_import_bridge::node &)> &data_of) override
    {
        // The project item builds its own rows first; relabel then walks them from the top row. If
        // nothing was inserted there is nothing to relabel.
        const CORVATreeItem top = m_item->InsertTree(CORVATreeItem(parent, &tree), nullptr);
        if (top)
            relabel(tree, top.m_hTreeItem, data_of);
    }
    bool remove_children(const std::function<bool(project_import_bridge::node &)> &remove) override
    {
        // Adapts the callback to the predicate interface of RemoveChildren. It holds only
        // references and lives on the stack, so it serves for this one call.
        struct by_node final : IORVAProjectItemPredicate
        {
            by_node(project_nodes &all, const std::function<bool(project_import_bridge::node &)> &remove)
                : m_all(all), m_remove(remove)
            {
            }
            bool Match(CORVAProjectItemImpl *item) override { return m_remove(m_all.of(item)); }
            project_nodes &m_all;
            const std::function<bool(project_import_bridge::node &)> &m_remove;
        } predicate(m_all, remove);
        return m_item->RemoveChildren(&predicate, nullptr);
    }

private:
    // The dialog's tree carries the dialog's items as data in place of the project items.
    void relabel(CORVATreeCtrl &tree, HTREEITEM at, const std::function<uintptr_t(project_import_bridge::node &)> &data_of)
    {
        // The project item has to be read from the row before SetItemData replaces it. Rows that
        // hold no project item keep their data, but their children are still visited.
        if (auto *item = dynamic_cast<CORVAProjectItemImpl *>(CORVATreeItem(at, &tree).GetRawItemPtr()))
            tree.SetItemData(at, data_of(m_all.of(item)));
        for (HTREEITEM child = tree.GetChildItem(at); child != nullptr; child = tree.GetNextSiblingItem(child))
            relabel(tree, child, data_of);
    }

    CORVAProjectItemImpl *m_item;
    project_nodes &m_all;
};

project_import_bridge::node &project_nodes::of(CORVAProjectItemImpl *item)
{
    // The lookup inserts an empty slot for an unknown item, which the next step fills. Since the
    // slot holds a pointer, later insertions do not move the node itself.
    std::unique_ptr<project_import_bridge::node> &slot = m_nodes[item];
    if (!slot)
        slot = std::make_unique<project_node>(item, *this);
    return *slot;
}
} // namespace

// The UI manager's share: the module's default image list, the tree's state images and the
// property pane. A module manager without a UI manager (a tool without the desktop) goes without.
namespace project_ui
{
bool build_image_list(CORVAModule &module)
{
    CORVAUIManager *ui = module.ui_mgr();
    // A missing UI manager counts as success, because OnCreate gives up when this returns false.
    return ui == nullptr || ui->build_image_list(module.default_image_list(), module.GetDefaultImageData());
}
platform::ui::CImageList *state_images(CORVAModule &module)
{
    CORVAUIManager *ui = module.ui_mgr();
    return ui != nullptr ? &ui->small_images() : nullptr;
}
CORVAPropertyCtrl *property_ctrl(CORVAModule &module)
{
    CORVAUIManager *ui = module.ui_mgr();
    return ui != nullptr ? &ui->property_ctrl() : nullptr;
}
void show_property(CORVAModule &module, CORVAPropertyItemImpl *item)
{
    // A null item is passed on too; DisplayProperty relies on that when no row is selected.
    if (CORVAPropertyCtrl *ctrl = property_ctrl(module))
        ctrl->SetProperty(intrusive_ptr<CORVAPropertyItemImpl>(item));
}
} // namespace project_ui

// The configuration is kept by address, so it must outlive the module. Its list of further
// suffixes ends with a null pointer.
CORVAProjectModule::CORVAProjectModule(const wchar_t *name, CORVAModuleMgr &mgr, platform::HINSTANCE resources,
                                       const ProjectConf &conf)
    : CORVAModule(name, mgr, resources), m_conf(&conf), m_pane(*this)
{
    AddSuffixInfo(conf.suffix);
    if (conf.further_suffixes != nullptr)
        for (const wchar_t *const *suffix = conf.further_suffixes; *suffix != nullptr; ++suffix)
            AddSuffixInfo(*suffix);
}

CORVAProjectModule::~CORVAProjectModule()
{
    m_suffixes.clear();
    m_project = nullptr;
}

void CORVAProjectModule::AddSuffixInfo(const wchar_t *suffix)
{
    // An empty suffix must stay out of the list: with length 0 it would match every file with a
    // non-empty name in MatchProjectSuffix.
    if (suffix != nullptr && *suffix != L'\0')
        m_suffixes.emplace_back(CStringW(suffix), static_cast<int>(std::wcslen(suffix)));
}

bool CORVAProjectModule::MatchProjectSuffix(const CStringW &file) const
{
    // Case is ignored and something must precede the suffix: with ".abc" registered, "plan.ABC"
    // matches but ".abc" alone does not.
    for (const auto &[suffix, length] : m_suffixes)
        if (file.GetLength() > length && file.Right(length).CompareNoCase(suffix) == 0)
            return true;
    return false;
}

unsigned CORVAProjectModule::RecentCount() const
{
    // Both ends of the range count: commands 100 to 109 give 10 entries. A last command one below
    // the first gives 0, the case OnCreate checks before setting the range.
    return *m_conf->last_recent_command - *m_conf->first_recent_command + 1;
}

bool CORVAProjectModule::CanReplaceProject() const
{
    // Without a project there is nothing to protect; otherwise the project itself decides. The
    // new, open and recent commands are enabled by this test.
    return m_project == nullptr || m_project->CanDeleteItems();
}

// ---- creation and destruction ----

bool CORVAProjectModule::OnCreate()
{
    if (!project_ui::build_image_list(*this))
        return false;
    CORVAFrameWnd *main = frame();
    if (main == nullptr)
        return false;
    const CStringW caption = module_text(*this, m_conf->caption);
    // Stays at 96 when no device context can be had, which gives the pane its unscaled size.
    int dpi = 96;
    {
        // The enclosing block releases the device context as soon as the resolution is read.
        CClientDC dc(main);
        if (dc.GetSafeHdc() != nullptr)
            dpi = dc.GetDeviceCaps(platform::ui::LOGPIXELSY);
    }
    // Scales 300 by 400 units from 96 dpi; adding 48, half the divisor, rounds to the nearest
    // pixel. At 100 dpi the width is 30048 / 96 = 313 and the height 40048 / 96 = 417.
    const CRect rect(0, 0, (dpi * 300 + 48) / 96, (dpi * 400 + 48) / 96);
    if (!m_pane.Create(caption.GetString(), rect, static_cast<int>(*m_conf->tree_id), kProjectPaneStyle, 0, true,
                       kProjectPaneTabbedStyle, kProjectPaneControlBarStyle))
        return false;
    m_pane.SetIcon(default_image_list(), m_conf->pane_icon);
    m_pane.SetImageList(&default_image_list(), project_ui::state_images(*this), m_conf->open_folder_image,
                        m_conf->folder_image);
    Tree().SetFolderImage(m_conf->folder_image, m_conf->open_folder_image);
    m_pane.EnableDocking(CBRS_ALIGN_ANY);
    main->LayoutPane(&m_pane);

    if (RecentCount() != 0)
        m_recent.SetRange(*m_conf->first_recent_command, RecentCount());
    m_recent.Load(moduleConfig(), kRecentSection);
    // The result is ignored on purpose of startup: when CreateProject yields nothing, the module
    // still comes up, with no active project.
    NewProject();
    return true;
}

bool CORVAProjectModule::OnDestroy()
{
    if (m_project != nullptr)
    {
        // The project is closed while the pane and the configuration are still at hand, and only
        // then released.
        m_project->CloseProject();
        m_project = nullptr;
    }
    // The list is written into the module configuration, so this must come before that document is
    // closed.
    m_recent.Save(moduleConfig(), kRecentSection);
    moduleConfig().closeDocument(false);
    defaultModuleConfig().closeDocument(true);
    return true;
}

// ---- the active project ----

void CORVAProjectModule::Activate(const intrusive_ptr<CORVAProjectImpl> &project)
{
    // The tree and property control are shared by successive projects, so callers close the old
    // project before coming here. The project is connected first and becomes the active one last.
    project->SetProjectTree(&Tree());
    project->SetPropCtrl(project_ui::property_ctrl(*this));
    m_project = project;
}

intrusive_ptr<CORVAProjectImpl> CORVAProjectModule::CreateProject(const CStringW &, int)
{
    // The base creates nothing, and callers treat null as failure. The second argument is 0 for a
    // project that is to become active and 1 for the source of an import.
    return nullptr;
}

bool CORVAProjectModule::NewProject()
{
    intrusive_ptr<CORVAProjectImpl> project = CreateProject(view_text(L"newProject"), 0);
    if (project == nullptr)
        return false;
    // Runs while the previous project is still open and active; the new one has no tree or
    // property control yet.
    project->OnAfterCreateProject();
    if (m_project != nullptr)
        m_project->CloseProject();
    Activate(project);
    project->UpdateView();
    project->RefreshTree();
    project->OnAfterNewActiveProject();
    return true;
}

bool CORVAProjectModule::OpenProject(const pathname &path, bool add_to_recent)
{
    intrusive_ptr<CORVAProjectImpl> project = CreateProject(CStringW(), 0);
    if (project == nullptr)
        return false;
    // Starts as false, so a failed load drops the recent entry unless LoadProjectFile sets it.
    bool keep = false;
    // Loading happens before the old project is touched, so a file that cannot be read costs the
    // user nothing.
    if (!project->LoadProjectFile(path, keep))
    {
        // A recent entry that no longer opens leaves the list.
        if (!keep && add_to_recent)
            m_recent.Remove(path);
        return false;
    }
    if (m_project != nullptr)
        m_project->CloseProject();
    Activate(project);
    project->UpdateView();
    project->RefreshTree();
    project->OnAfterLoadActiveProject();
    // Records the file name the project holds after loading, not the path that was passed in.
    if (add_to_recent)
        m_recent.Add(project->FileName());
    return true;
}

bool CORVAProjectModule::SaveProject(const pathname &path, const wchar_t *name)
{
    if (m_project == nullptr)
        return false;
    // Called ahead of the write, and therefore also when the write then fails.
    m_project->OnBeforeSaveActiveProject();
    if (!m_project->SaveProjectFile(path, name))
        return false;
    // Reached only after a successful save, so a failed one does not alter the recent list.
    m_recent.Add(path);
    return true;
}

bool CORVAProjectModule::SaveAsProject()
{
    if (m_project == nullptr)
        return false;
    // Projects with a folder of their own ask for a name and a place; the others use the ordinary
    // file dialog further down.
    if (m_project->HasProjectFolder())
    {
        CORVASaveProjectDialog dialog(frame());
        dialog.m_name = GetSaveName();
        dialog.m_place = GetSaveFolder();
        if (dialog.DoModal() != platform::IDOK)
            return false;
        // The name serves twice, as folder and as file: place C:\Work, name Demo and suffix ".abc"
        // lead to C:\Work\Demo\Demo.abc.
        pathname folder = dialog.m_place.get_full_pathname();
        folder.slash_to_backsl();
        folder.append_sepchar(L'\\');
        folder += dialog.m_name.GetString();
        // The folder must exist before the project file is written into it, so a failure is
        // reported and ends the save here.
        if (!folder.mkdirheir())
        {
            project_box(view_resource_mgr().formatString(51, folder.c_str()), platform::MB_ICONEXCLAMATION);
            return false;
        }
        pathname path(folder);
        path.append_sepchar(L'\\');
        path += dialog.m_name.GetString();
        path.append_suffix(m_conf->suffix, false);
        return SaveProject(path, dialog.m_name.GetString());
    }
    const CStringW filter = module_text(*this, m_conf->save_filter);
    CORVAFileDialog dialog(0, dialog_extension(m_conf->suffix), nullptr, filter.GetString(), kSaveDialogFlags, frame());
    dialog.SetInitialFolder(GetSaveFolder());
    if (dialog.DoModal() != platform::IDOK)
        return false;
    const pathname chosen = dialog.GetPathName();
    CStringW title(chosen.filename().c_str());
    const int dot = title.ReverseFind(L'.');
    // Only the last extension goes: "a.b.abc" becomes "a.b". The test also leaves a name without a
    // dot, or with its only dot in front, as it is.
    if (dot > 0)
        title = title.Left(dot);
    return SaveProject(chosen, title.GetString());
}

CStringW CORVAProjectModule::GetSaveName() const
{
    if (m_project == nullptr)
        return CStringW();
    // A project that has a file, or whose name differs from the default text, keeps its name. Only
    // an unsaved project with the default name gets a search for a free one.
    if (!m_project->FileName().empty())
        return m_project->Name();
    const CStringW text = view_text(L"newProject");
    if (m_project->Name() != text)
        return m_project->Name();
    std::vector<CStringW> taken;
    // The cast is needed because GetSaveFolder cannot be called on a const module.
    pathname &folder = const_cast<CORVAProjectModule *>(this)->GetSaveFolder();
    find_dir dirs;
    const CStringW pattern = text + L"*";
    for (bool found = dirs.find_first(folder.c_str(), pattern.GetString()); found; found = dirs.find_next())
    {
        // Only folders matter, because saving creates a folder of this name. The wildcard also
        // finds names such as "Project old", which is_numbered_name sorts out.
        if (!dirs.is_directory() || dirs.is_dots())
            continue;
        const CStringW name(dirs.get_filename());
        if (is_numbered_name(name, text))
            taken.push_back(name);
    }
    auto is_taken = [&](const CStringW &name) { return std::find(taken.begin(), taken.end(), name) != taken.end(); };
    if (!is_taken(text))
        return text;
    // Counting starts at 2, since the plain text stands for the first. With "Project" and
    // "Project2" taken the result is "Project3"; the loop ends because the list of taken names is
    // finite.
    for (int64_t n = 2;; ++n)
    {
        CStringW candidate;
        candidate.Format(L"%s%I64d", text.GetString(), n);
        if (!is_taken(candidate))
            return candidate;
    }
}

// True means that the caller may go ahead: nothing was modified, the save went through, or the
// user declined it. False means that the project must stay.
bool CORVAProjectModule::SaveActiveProject()
{
    if (m_project == nullptr || !m_project->IsModified())
        return true;
    const CStringW question = view_resource_mgr().formatString(58, m_project->Name().GetString());
    switch (project_box(question, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION))
    {
    case platform::IDYES:
        OnProjectSave();
        // OnProjectSave returns nothing, so the modified state tells the outcome. A save dialog
        // that was cancelled leaves the project modified and stops the caller too.
        return !m_project->IsModified();
    case platform::IDNO:
        return true;
    default:
        return false;
    }
}

bool CORVAProjectModule::OnQueryTerminate()
{
    return SaveActiveProject();
}

bool CORVAProjectModule::ImportProject(const pathname &path)
{
    if (m_project == nullptr)
        return false;
    intrusive_ptr<CORVAProjectImpl> source = CreateProject(CStringW(), 1);
    if (source == nullptr)
        return false;
    // Set before loading, so the source already knows its destination while it reads the file.
    source->SetDestinationProject(m_project.get());
    // Needed for the call only; an import does not touch the recent list, so the value is not
    // looked at.
    bool keep = false;
    if (!source->LoadProjectFile(path, keep))
        return false;
    // Must outlive the dialog, which works on references to these nodes. Cancelling it returns
    // before the active project has been changed.
    project_nodes nodes;
    if (!project_import_bridge::run_import_dialog(nodes.of(source.get()), frame(), &default_image_list()))
        return false;
    const bool imported = m_project->ImportProject(source);
    m_project->UpdateView();
    // The expansion is saved before the refresh and restored after it, with the returned item
    // carried between the two calls. This happens even if the import reported failure.
    CORVAProjectItemImpl *selection = m_project->SaveTreeExpansion();
    m_project->RefreshTree();
    m_project->RestoreTreeExpansion(selection);
    return imported;
}

void CORVAProjectModule::DisplayProperty()
{
    // Without a tree window or a selection the node is empty, and null goes to the property pane.
    CORVATreeItem node = Tree().m_hWnd != nullptr ? Tree().GetSelectedItem() : CORVATreeItem();
    project_ui::show_property(*this, node ? node.GetRawItemPtr() : nullptr);
}

// ---- commands ----

void CORVAProjectModule::OnProjectNew()
{
    if (SaveActiveProject())
        NewProject();
}

void CORVAProjectModule::OnUpdateProjectNew(CCmdUI *cmd)
{
    cmd->Enable(CanReplaceProject());
}

void CORVAProjectModule::OnProjectOpen()
{
    // The question comes before the file dialog, so a save made here stands even if the user then
    // cancels the choice of a file.
    if (!SaveActiveProject())
        return;
    const CStringW filter = module_text(*this, m_conf->open_filter);
    CORVAFileDialog dialog(1, dialog_extension(m_conf->suffix), nullptr, filter.GetString(), kOpenDialogFlags, frame());
    if (dialog.DoModal(GetOpenFolder()) == platform::IDOK)
        OpenProject(dialog.GetPathName(), true);
}

void CORVAProjectModule::OnUpdateProjectOpen(CCmdUI *cmd)
{
    cmd->Enable(CanReplaceProject());
}

void CORVAProjectModule::OnProjectSave()
{
    if (m_project == nullptr)
        return;
    // A project without a file has no path to save to, and SaveAsNeeded lets the project demand a
    // new one. Otherwise the known file is rewritten, with null for the name.
    if (m_project->FileName().empty() || m_project->SaveAsNeeded())
        SaveAsProject();
    else
        SaveProject(m_project->FileName(), nullptr);
}

void CORVAProjectModule::OnUpdateProjectSave(CCmdUI *cmd)
{
    cmd->Enable(m_project != nullptr && m_project->CanSaveProject());
}

void CORVAProjectModule::OnProjectSaveAs()
{
    SaveAsProject();
}

void CORVAProjectModule::OnUpdateProjectSaveAs(CCmdUI *cmd)
{
    cmd->Enable(m_project != nullptr && m_project->CanSaveProject());
}

void CORVAProjectModule::OnProjectImport()
{
    // No save question here: the active project stays open and only receives items.
    const CStringW filter = module_text(*this, m_conf->import_filter);
    CORVAFileDialog dialog(1, dialog_extension(m_conf->suffix), nullptr, filter.GetString(), kOpenDialogFlags, frame());
    dialog.SetTitle(view_text(L"importProject").GetString());
    if (dialog.DoModal(GetOpenFolder()) == platform::IDOK)
        ImportProject(dialog.GetPathName());
}

void CORVAProjectModule::OnUpdateProjectImport(CCmdUI *cmd)
{
    cmd->Enable(m_project != nullptr && m_project->CanDeleteItems());
}

void CORVAProjectModule::OnProjectMRU(unsigned id)
{
    // The command's offset is the index in the list: with first command 100, id 103 is entry 3. An
    // empty entry ends the command before the user is asked to save.
    const pathname entry = m_recent.Get(id - *m_conf->first_recent_command);
    if (!entry.empty() && SaveActiveProject())
        OpenProject(entry, true);
}

void CORVAProjectModule::OnUpdateProjectMRU(CCmdUI *cmd)
{
    // An id below the first command wraps to a huge unsigned value and so fails the size test as
    // well.
    const unsigned index = cmd->m_nID - *m_conf->first_recent_command;
    cmd->Enable(CanReplaceProject() && index < m_recent.size());
}

// ---- frame events ----

bool CORVAProjectModule::OnDropFiles(std::vector<CStringW> &files)
{
    if ((m_project != nullptr && !m_project->CanDeleteItems()) || m_suffixes.empty())
        return false;
    // Only the first matching file is taken; any others remain in the list. With no match the list
    // is left whole and the result is true.
    auto taken = std::find_if(files.begin(), files.end(), [this](const CStringW &file) { return MatchProjectSuffix(file); });
    if (taken == files.end())
        return true;
    // Copied out because erasing the element invalidates the iterator. The file is gone from the
    // list even if the user then cancels the save question.
    const CStringW file = *taken;
    // Later modules do not see the file this one opens.
    files.erase(taken);
    if (!SaveActiveProject())
        return false;
    return OpenProject(pathname(file.GetString()).get_full_pathname(), true);
}

void CORVAProjectModule::OnInitMenuPopup(CMenu *menu, unsigned, bool system)
{
    if (system || menu == nullptr)
        return;
    // Going from the end keeps the positions still to be visited valid when UpdateMenu changes the
    // number of entries at the current one.
    for (int position = menu->GetMenuItemCount() - 1; position >= 0; --position)
        if (menu->GetMenuItemID(position) == *m_conf->first_recent_command)
            m_recent.UpdateMenu(menu, position);
}

bool CORVAProjectModule::GetMessageString(unsigned command, CStringW &text)
{
    const unsigned first = *m_conf->first_recent_command;
    if (command < first || command > *m_conf->last_recent_command)
        return false;
    // All recent entries share the prompt of the first.
    if (first >= kFirstCommandId)
        if (const ORVACommandInfo *info = mgr().FindCommandInfo(first); info != nullptr && !info->guidance.IsEmpty())
            text = info->guidance;
    return true;
}

bool CORVAProjectModule::OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info)
{
    // The active project gets each command first; the module's own handlers see only what it
    // leaves.
    if (m_project != nullptr && m_project->OnCmdMsg(id, code, extra, info))
        return true;
    return CORVAModule::OnCmdMsg(id, code, extra, info);
}

// ---- tree notifications ----

void CORVAProjectModule::OnProjectTreeCheckStateChanged(NMHDR *header, LRESULT *result)
{
    *result = 0;
    const auto *check = reinterpret_cast<const NMORVATREECHECK *>(header);
    const CORVATreeItem node(check->item, &Tree());
    if (CORVAProjectItemImpl *item = ProjectTree::project_item(node))
        item->SetVisible(check->check);
    if (Tree().GetItemHandler() != nullptr)
    {
        // Rows below are always brought into line when there is an item handler. Rows above follow
        // only if bit 0 of the handler's mode is clear, starting from the parent.
        Tree().UpdateStateBelow(node);
        if ((Tree().GetItemHandler()->PreventPropagationMode(node) & 1) == 0)
            Tree().UpdateStateAbove(node.GetParent());
    }
}

void CORVAProjectModule::OnProjectTreeSelChange(NMHDR *, LRESULT *result)
{
    *result = 0;
    DisplayProperty();
}

void CORVAProjectModule::OnProjectTreePaneActivate(NMHDR *, LRESULT *result)
{
    *result = 0;
    DisplayProperty();
}

void CORVAProjectModule::OnProjectTreeRClick(NMHDR *, LRESULT *result)
{
    *result = 1;
    platform::ui::window_table *table = platform::ui::window_table::current();
    if (table == nullptr || Tree().m_hWnd == nullptr)
        return;
    // Both forms of the position are needed: client coordinates for the hit test and screen
    // coordinates for the popup menu.
    const POINT screen = table->message_pos();
    POINT at = screen;
    Tree().ScreenToClient(&at);
    CORVATreeItem node = Tree().HitTest(at);
    if (!node)
        return;
    // Selected before the menu opens, so that commands working on the selection meet the clicked
    // row.
    Tree().SelectItem(node.m_hTreeItem);
    CORVAProjectItemImpl *item = ProjectTree::project_item(node);
    const wchar_t *popup = item != nullptr ? item->OnPropContextMenu() : nullptr;
    resource_mgr *res = get_resource_mgr();
    if (popup == nullptr || res == nullptr)
        return;
    // An empty configuration for the loader; being static, it is built once and outlives each
    // loader.
    static const xml::CConfiguration no_global;
    xml::CConfigMenuLoader loader(mgr(), *res, no_global, this);
    CMenu menu;
    if (!loader.LoadPopupMenu(menu, L"popupMenus", popup))
        return;
    // The item cannot be null here, since without one there is no popup name and the method has
    // returned. It may adjust the loaded menu before it is shown.
    item->OnPropBeforePopupContextMenu(menu);
    CWnd *owner = frame();
    menu.TrackPopupMenu(0, screen.x, screen.y, owner != nullptr ? owner->m_hWnd : nullptr);
    menu.DestroyMenu();
}

void CORVAProjectModule::OnProjectTreeDblClk(NMHDR *, LRESULT *result)
{
    *result = 0;
    CORVATreeItem node = Tree().m_hWnd != nullptr ? Tree().GetSelectedItem() : CORVATreeItem();
    CORVAProjectItemImpl *item = node ? ProjectTree::project_item(node) : nullptr;
    // The result becomes 1 only if the item handled the double click itself; otherwise it stays 0.
    if (item != nullptr && item->OnPropDblClk())
        *result = 1;
}
} // namespace ORVA

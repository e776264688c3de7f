// The module base of plug-ins whose document is a project: the project pane with its tree, the
// active project, the recent project list, and the project commands (new, open, save, save as,
// import, recent projects), the question before a modified project is replaced or the program
// ends, project files dropped on the frame and the tree's notifications. A derived module binds
// the protected handlers to its command ids and to the tree's notifications in its message map,
// supplies a static ProjectConf, makes its project class in CreateProject and names the folders
// of the open and save dialogs.
#pragma once

#include <orva/ui/module.h>
#include <orva/ui/project.h>
#include <orva/ui/recent_file_list.h>
#include <orva/ui/tree_pane.h>

#include <utility>
#include <vector>

namespace ORVA
{
// The project tree: its own item handler over the project items of its nodes.
template <class Tree> class CORVAProjectTreeCtrlT : public Tree
{
public:
    CORVAProjectTreeCtrlT() { this->SetItemHandler(this); }

    static CORVAProjectItemImpl *project_item(const CORVATreeItem &node)
    {
        return dynamic_cast<CORVAProjectItemImpl *>(node.GetRawItemPtr());
    }
    int GetTreeItemState(const CORVATreeItem &node) override
    {
        const CORVAProjectItemImpl *item = project_item(node);
        if (item == nullptr)
            return 0;
        if (!item->HasVisibleState())
            return item->IsVisible() ? 10 : 9;
        if (item->IsRadioButton())
            return item->IsVisible() ? 6 : 5;
        return item->IsVisible() ? 2 : 1;
    }
    bool SetTreeItemState(const CORVATreeItem &node, bool fallback, bool check) override
    {
        CORVAProjectItemImpl *item = project_item(node);
        if (item == nullptr)
            return fallback;
        item->SetVisible(check);
        return item->IsVisible();
    }
    int PreventPropagationMode(const CORVATreeItem &node) override
    {
        const CORVAProjectItemImpl *item = project_item(node);
        return item != nullptr ? item->PreventPropagationMode() : 0;
    }
};

template <class Tree> class CORVATreePaneT : public CORVATreePane_Base
{
public:
    explicit CORVATreePaneT(CORVAModule &module) : CORVATreePane_Base(module, m_treeCtrl) {}
    ~CORVATreePaneT() override
    {
        if (m_hWnd != nullptr)
            DestroyWindow();
    }
    Tree m_treeCtrl;
};

template <class Tree> class CORVAProjectPaneT : public CORVATreePaneT<Tree>
{
public:
    using CORVATreePaneT<Tree>::CORVATreePaneT;
    PaneLayoutInfo LayoutInfo() const override { return 0; }
};

class CORVAProjectModule : public CORVAModule
{
public:
    // The derived module's static description.
    struct ProjectConf
    {
        const unsigned *tree_id;
        const unsigned *first_recent_command;
        const unsigned *last_recent_command;
        int pane_icon;
        int folder_image;
        int open_folder_image;
        const wchar_t *suffix;
        int open_filter;
        int save_filter;
        int import_filter;
        int caption;
        const wchar_t *const *further_suffixes;
    };
    using ProjectTree = CORVAProjectTreeCtrlT<CORVATreeCtrl>;
    using ProjectPane = CORVAProjectPaneT<ProjectTree>;

    bool OnCmdMsg(unsigned id, int code, void *extra, AFX_CMDHANDLERINFO *info) override;
    bool OnCreate() override;
    bool OnDropFiles(std::vector<CStringW> &files) override;
    bool OnDestroy() override;
    void OnInitMenuPopup(CMenu *menu, unsigned index, bool system) override;
    bool OnQueryTerminate() override;
    bool GetMessageString(unsigned command, CStringW &text) override;

    virtual bool NewProject();
    virtual bool OpenProject(const pathname &path, bool add_to_recent);
    virtual bool SaveProject(const pathname &path, const wchar_t *name);
    virtual bool SaveAsProject();
    virtual bool SaveActiveProject();
    virtual bool ImportProject(const pathname &path);
    virtual void DisplayProperty();
    virtual intrusive_ptr<CORVAProjectImpl> CreateProject(const CStringW &name, int flags);
    virtual pathname &GetOpenFolder() = 0;
    virtual pathname &GetSaveFolder() = 0;
    virtual CStringW GetSaveName() const;

    const intrusive_ptr<CORVAProjectImpl> &ActiveProject() const noexcept { return m_project; }
    CORVARecentFileList &RecentProjects() noexcept { return m_recent; }
    ProjectPane &Pane() noexcept { return m_pane; }
    ProjectTree &Tree() noexcept { return m_pane.m_treeCtrl; }
    const ProjectConf &Conf() const noexcept { return *m_conf; }

protected:
    CORVAProjectModule(const wchar_t *name, CORVAModuleMgr &mgr, platform::HINSTANCE resources, const ProjectConf &conf);
    ~CORVAProjectModule() override;

    bool MatchProjectSuffix(const CStringW &file) const;

    void OnProjectNew();
    void OnUpdateProjectNew(CCmdUI *cmd);
    void OnProjectOpen();
    void OnUpdateProjectOpen(CCmdUI *cmd);
    void OnProjectSave();
    void OnUpdateProjectSave(CCmdUI *cmd);
    void OnProjectSaveAs();
    void OnUpdateProjectSaveAs(CCmdUI *cmd);
    void OnProjectImport();
    void OnUpdateProjectImport(CCmdUI *cmd);
    void OnProjectMRU(unsigned id);
    void OnUpdateProjectMRU(CCmdUI *cmd);

    void OnProjectTreeCheckStateChanged(NMHDR *header, LRESULT *result);
    void OnProjectTreeSelChange(NMHDR *header, LRESULT *result);
    void OnProjectTreePaneActivate(NMHDR *header, LRESULT *result);
    void OnProjectTreeRClick(NMHDR *header, LRESULT *result);
    void OnProjectTreeDblClk(NMHDR *header, LRESULT *result);

private:
    void AddSuffixInfo(const wchar_t *suffix);
    // The project becomes the active one, bound to the tree and the property pane.
    void Activate(const intrusive_ptr<CORVAProjectImpl> &project);
    bool CanReplaceProject() const;
    unsigned RecentCount() const;

    const ProjectConf *m_conf;
    ProjectPane m_pane;
    intrusive_ptr<CORVAProjectImpl> m_project;
    CORVARecentFileList m_recent;
    std::vector<std::pair<CStringW, int>> m_suffixes;
};
} // namespace ORVA

// A project module of the kind a plug-in derives, for the tests: ".tprj" (and ".tprjx") project
// files of the test project class, the open and save folders set by the test, and the protected
// handlers reachable.
#pragma once

#include "test_project.h"

#include <orva/ui/project_module.h>

namespace ORVA::project_test
{
// Lets a test steer a project module from outside: the test sets flags and folders on the module,
// CreateProject copies the flags into the project it makes, and project() leads back to that
// project for checks. kConf holds the addresses of the constants beside it, so they have static
// lifetime and outlast any module built from it.
inline const unsigned kTreeId = 3300;
inline const unsigned kFirstRecent = 41000;
inline const unsigned kLastRecent = 41003;
// The null entry marks the end, since kConf receives the array as a bare pointer without a length.
inline const wchar_t *const kFurther[] = {L".tprjx", nullptr};
inline const CORVAProjectModule::ProjectConf kConf{&kTreeId, &kFirstRecent, &kLastRecent, 0, 0, 1, L".tprj",
                                                   0, 0, 0, 0, kFurther};

class module_project final : public test_project
{
public:
    using test_project::test_project;
    bool SaveAsNeeded() const override { return save_as_needed; }
    bool HasProjectFolder() const override { return project_folder; }
    bool save_as_needed = false;
    bool project_folder = true;
};

class project_module final : public CORVAProjectModule
{
public:
    explicit project_module(CORVAModuleMgr &mgr) : CORVAProjectModule(L"proj", mgr, nullptr, kConf) {}
    // The flags are copied once, at creation. A later change on the module reaches the next
    // project made, not the active one, which has to be changed through project().
    intrusive_ptr<CORVAProjectImpl> CreateProject(const CStringW &name, int flags) override
    {
        auto *project = new module_project(*this, name.GetString(), flags);
        project->save_as_needed = save_as_needed;
        project->project_folder = project_folder;
        return intrusive_ptr<CORVAProjectImpl>(project);
    }
    pathname &GetOpenFolder() override { return open_folder; }
    pathname &GetSaveFolder() override { return save_folder; }

    using CORVAProjectModule::MatchProjectSuffix;
    using CORVAProjectModule::OnProjectImport;
    using CORVAProjectModule::OnProjectMRU;
    using CORVAProjectModule::OnProjectNew;
    using CORVAProjectModule::OnProjectOpen;
    using CORVAProjectModule::OnProjectSave;
    using CORVAProjectModule::OnProjectSaveAs;
    using CORVAProjectModule::OnUpdateProjectMRU;
    using CORVAProjectModule::OnUpdateProjectImport;
    using CORVAProjectModule::OnUpdateProjectNew;
    using CORVAProjectModule::OnUpdateProjectSave;
    using CORVAProjectModule::OnProjectTreeCheckStateChanged;
    using CORVAProjectModule::OnProjectTreeDblClk;

    // The cast is unchecked and relies on CreateProject making nothing but module_project. The
    // result does not own the project and is null when none is active.
    module_project *project() const { return static_cast<module_project *>(ActiveProject().get()); }
    pathname open_folder;
    pathname save_folder;
    bool save_as_needed = false;
    bool project_folder = true;
};

} // namespace ORVA::project_test

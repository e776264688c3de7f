// The template substitution of the pane dialogs: installed for one creation, the manager rewrites
// the first dialog template created on its thread while it is installed (template ids 1 to
// 0xFFFF) with the texts of a module's resource file, and then lets every later one pass. It
// hands each call on to the manager installed before it.
#pragma once

#include <orva/resource_mgr.h>
#include <orva/ui/dialog.h>
#include <orva/ui/dialog_template.h>
#include <orva/ui/panes.h>

#include <cstddef>
#include <cstdint>

namespace ORVA
{
class CORVAOccManager
{
public:
    CORVAOccManager(const resource_mgr *res, uint64_t template_id);
    ~CORVAOccManager();
    CORVAOccManager(const CORVAOccManager &) = delete;
    CORVAOccManager &operator=(const CORVAOccManager &) = delete;

    // The template a dialog of the module is about to be made from; it may become the rewritten
    // copy, which lives as long as this manager.
    void PreCreateDialog(const void *&data, size_t &size, platform::HINSTANCE module);
    // The manager installed on the calling thread, null for none.
    static CORVAOccManager *current() noexcept;

private:
    CORVAOccManager *m_previous;
    const resource_mgr *m_res;
    uint64_t m_template_id;
    CORVADialogTemplate m_template;
};
} // namespace ORVA

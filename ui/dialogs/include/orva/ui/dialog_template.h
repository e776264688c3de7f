// Dialog templates rewritten from a module's resource XML before the dialog window is made.
//
// The "dialogs" section of a module's resource file overrides, per dialog, its caption, font and
// size, and per control its caption, location and size:
//
//   <resources><dialogs>
//     <defaults fontFace="Face A;Face B" fontSize="9" fontCharset="1">
//       <control id="ok" caption="OK"/>
//     </defaults>
//     <dialog id="key" caption="Title" size="200,100">
//       <control id="edtName" caption="..." location="7,7" size="50,14"/>
//     </dialog>
//   </dialogs></resources>
//
// Dialog keys come from the module's table (getDialogName), control keys from getControlName or,
// for the standard buttons 1 to 11, fixed names; a control may also be keyed by its decimal id.
// The resource file is data that may be edited by hand: every field of the stored template is
// read inside the resource's size, out-of-range sizes and locations are ignored one attribute at
// a time, and a failed rewrite is logged and leaves the stored template to be used.
#pragma once

#include <orva/resource_mgr.h>
#include <orva/string_type.h>
#include <orva/xml_node_io.h>
#include <platform/win32_codes.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ORVA
{
// Resource type of dialog templates.
inline constexpr uint16_t kRT_DIALOG = 5;
// Dialog styles the rewriting touches.
inline constexpr uint32_t kDS_SETFONT = 0x40;
inline constexpr uint32_t kDS_FIXEDSYS = 0x8;

// The two XML nodes that hold the overrides of one dialog.
class CDialogLoader
{
public:
    explicit CDialogLoader(const resource_mgr &res) : m_res(res) {}

    // Queries the module's defaults node and the dialog's own node; true when either exists.
    bool Init(unsigned int dialogId);

    const resource_mgr &Resources() const noexcept { return m_res; }
    const CXmlNodeReader &Defaults() const noexcept { return m_defaults; }
    const CXmlNodeReader &Dialog() const noexcept { return m_dialog; }

private:
    const resource_mgr &m_res;
    CXmlNodeReader m_defaults;
    CXmlNodeReader m_dialog;
};

// One rewritten copy of a dialog template, held in one heap block that the object frees.
class CORVADialogTemplate
{
public:
    CORVADialogTemplate() = default;
    ~CORVADialogTemplate() = default;
    CORVADialogTemplate(const CORVADialogTemplate &) = delete;
    CORVADialogTemplate &operator=(const CORVADialogTemplate &) = delete;

    // RT_DIALOG id found by the framework's resource search.
    bool Load(const resource_mgr &res, unsigned int id);
    // RT_DIALOG id of the module.
    bool Load(const resource_mgr &res, platform::HINSTANCE module, unsigned int id);
    // A template the caller holds in memory.
    bool Load(const resource_mgr &res, platform::HINSTANCE module, unsigned int id, const void *data,
              size_t size);
    // Each is true when a rewritten copy was made; it replaces any earlier copy.

    void Free() noexcept;
    const unsigned char *Data() const noexcept { return m_memory.get(); }
    size_t Size() const noexcept { return m_size; }
    platform::HINSTANCE Module() const noexcept { return m_module; }
    explicit operator bool() const noexcept { return m_memory != nullptr; }

private:
    bool Load(const CDialogLoader &loader, platform::HINSTANCE module, unsigned int id, const void *data,
              size_t size);

    std::unique_ptr<unsigned char[]> m_memory;
    size_t m_size = 0;
    platform::HINSTANCE m_module = nullptr;
};

// The template substitution of the pane dialogs: installed for one creation, the manager rewrites
// the first dialog template created on its thread while it is installed (template ids 1 to
// 0xFFFF) with the texts of a module's resource file, and then lets every later one pass. It
// hands each call on to the manager installed before it. Every dialog's creation asks it.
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

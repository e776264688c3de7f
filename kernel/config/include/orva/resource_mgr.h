// One module's table of localised texts. Each program and library that shows texts defines one
// static resource_mgr with its resource file name (such as "orvacore.res.xml") and its table of
// numeric ids and key names. The instances register in one process-wide list when their module
// loads; the path configuration loads all of them from the language folder once the language is
// known. The resource file is XML:
//
//   <resources><strings><string id="key">text</string>...</strings></resources>
//
// A text is found by its key as written (keys are plain identifiers, inserted into the query
// without escaping), stripped of white space at both ends; a missing or blank text stands as its
// key. Texts may hold the "{0}".."{9}" placeholders of AppendFormatString.
//
// Construction and destruction lock the registry, so modules may load and unload on any thread.
// Loading, releasing and reading happen on the starting thread before other threads read the
// texts; afterwards the texts are only read.
#pragma once

#include <orva/intrusive_list.h>
#include <orva/string_type.h>
#include <orva/xml_configuration.h>

#include <concepts>
#include <cstdint>
#include <map>
#include <vector>

namespace ORVA
{
struct resource_id_name_pair
{
    uint32_t id;
    const wchar_t *name; // may be null
};

// A module's static description. Each pair table ends in a pair with a null name, which its
// count includes; string_id_count is one more than the largest string id.
struct resource_initialize_data
{
    const resource_id_name_pair *strings;
    int string_count;
    int string_id_count;
    const resource_id_name_pair *dialogs;
    int dialog_count;
    const resource_id_name_pair *controls;
    int control_count;
};

class resource_mgr : public xml::CConfiguration
{
public:
    // Registers the instance as the newest of the registry. A file name up to 0xFFFF is the id of
    // a string resource whose text is the name; null gives an empty name. data must outlive the
    // instance.
    resource_mgr(const wchar_t *file_name, const resource_initialize_data &data);
    ~resource_mgr() override;
    resource_mgr(const resource_mgr &) = delete;
    resource_mgr &operator=(const resource_mgr &) = delete;

    // Loads the texts from the language-specific file (CPathConf::GetLangSpecificConfigFileName);
    // true at once when loaded. A failure fills info (may be null) and keeps the texts of an
    // earlier load.
    bool initialize(xml::LoadErrorInfo *info);
    // Releases the document; the texts and names stay readable. Always true.
    bool cleanup();
    explicit operator bool() const noexcept { return m_loaded; }

    // The text of id; empty for an id outside the table or before the first load.
    CStringW getString(uint32_t id) const;
    // The text of the first pair whose name equals key exactly; empty when none does. The second
    // argument is not used.
    CStringW getString(const wchar_t *key, const CStringW &unused = CStringW()) const;
    // The key name of a dialog or control id; null when the table has none.
    const wchar_t *getDialogName(uint32_t id) const;
    const wchar_t *getControlName(uint32_t id) const;

    // FormatString of the id's text; with the id alone only placeholders are removed and doubled
    // braces reduced.
    CStringW formatString(uint32_t id, const wchar_t *const *args, unsigned count) const;
    CStringW formatString(uint32_t id) const { return formatString(id, nullptr, 0); }
    template <class... Args>
    requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 10 &&
             (std::convertible_to<const Args &, const wchar_t *> && ...)) CStringW
        formatString(uint32_t id, const Args &...args)
    const
    {
        const wchar_t *const list[] = {static_cast<const wchar_t *>(args)...};
        return formatString(id, list, sizeof...(Args));
    }

    // AppendFormatString of the id's text to target, which is returned.
    CStringW &appendFormatString(CStringW &target, uint32_t id, const wchar_t *const *args,
                                 unsigned count) const;
    // These append to target too, and return a copy of it.
    CStringW appendFormatString(CStringW &target, uint32_t id) const
    {
        return appendFormatString(target, id, nullptr, 0);
    }
    template <class... Args>
    requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 10 &&
             (std::convertible_to<const Args &, const wchar_t *> && ...)) CStringW
        appendFormatString(CStringW &target, uint32_t id, const Args &...args)
    const
    {
        const wchar_t *const list[] = {static_cast<const wchar_t *>(args)...};
        return appendFormatString(target, id, list, sizeof...(Args));
    }

    // Loads every registered instance from the oldest to the newest; the first failure ends the
    // walk with false, leaving later instances unloaded. Loaded instances are skipped, so a
    // second call loads only those registered since. True without any instance.
    static bool initialize_instances(xml::LoadErrorInfo *info);
    // cleanup of every registered instance.
    static void cleanup_instances();

private:
    using name_map = std::map<uint32_t, const wchar_t *>;

    void init_strings();
    static void init_ids(name_map &map, const resource_id_name_pair *pairs, int count);
    static const wchar_t *getName(const name_map &map, uint32_t id);

    std::vector<CStringW> m_strings;
    name_map m_dialogNames;
    name_map m_controlNames;
    CStringW m_file;
    const resource_initialize_data *m_data;
    intrusive_node<resource_mgr> m_links;
    bool m_loaded = false;

    friend class resource_registry;
};

// The kernel's own table of "orvacore.res.xml": 77 string ids, no dialogs and no controls. Its
// instance is the first registered, and kernel strings (kernel_strings.h) read it.
const resource_initialize_data &kernel_resource_table();
} // namespace ORVA

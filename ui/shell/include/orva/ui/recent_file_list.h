// The most-recently-used file list: paths, most recent first, at most a maximum of them, shown as
// numbered menu items and kept as "fileName" elements under a section of a configuration
// document.
#pragma once

#include <orva/pathname.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ORVA
{
class CMenu;
class CORVAModule;
namespace xml
{
class CConfiguration;
}

class CORVARecentFileList
{
public:
    CORVARecentFileList() = default;

    // False, and nothing changes, for a maximum of 0. The module is not kept.
    bool Init(CORVAModule &module, unsigned first_id, size_t maximum);
    // The project module sets the two from its command range.
    void SetRange(unsigned first_id, size_t maximum) noexcept
    {
        m_first_id = first_id;
        m_maximum = maximum;
    }

    explicit operator bool() const noexcept { return m_first_id != 0; }
    size_t size() const noexcept { return m_entries.size(); }
    unsigned first_id() const noexcept { return m_first_id; }
    size_t maximum() const noexcept { return m_maximum; }
    bool is_modified() const noexcept { return m_modified; }

    // An empty path outside the list.
    pathname Get(size_t index) const;
    void Add(const pathname &path);
    bool Remove(size_t index);
    bool Remove(const pathname &path);
    void Trim();
    // The index of the first equal entry; all bits set when none.
    size_t Exists(const pathname &path) const;

    void UpdateMenu(CMenu *menu, int position);
    bool Load(xml::CConfiguration &document, const wchar_t *section);
    bool Save(xml::CConfiguration &document, const wchar_t *section) const;

private:
    std::vector<pathname> m_entries;
    uint32_t m_first_id = 0;
    size_t m_maximum = 0;
    mutable bool m_modified = false;
};
} // namespace ORVA

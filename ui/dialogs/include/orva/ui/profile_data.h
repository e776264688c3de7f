// Editable copies of path settings for settings pages: each is bound to one live path of the
// configuration, edits a private copy, checks it, browses for it and writes it back on Apply.
#pragma once

#include <orva/pathname.h>
#include <orva/resource_mgr.h>
#include <orva/string_type.h>

#include <cstdint>

namespace ORVA
{
class CWnd;

class CORVAProfileData
{
public:
    virtual bool Verify() const = 0;
    // False when the user chose nothing; the value then stays.
    virtual bool Browse(CWnd *parent) = 0;
    // The setting becomes the edited value.
    virtual void Apply();
    virtual const pathname &Value() const;
    // Stored without the white space around it.
    virtual void SetValue(const pathname &path);
    virtual void InitValue();
    virtual ~CORVAProfileData() = default;

    bool IsReadOnly() const noexcept { return m_read_only; }
    const resource_mgr &resMgr() const noexcept { return *m_resources; }
    uint32_t sid() const noexcept { return m_sid; }

protected:
    // The caption is text sid of the resources; the value starts as a copy of the setting.
    CORVAProfileData(uint32_t sid, const resource_mgr &resources, pathname &setting, bool read_only);
    CORVAProfileData(const CORVAProfileData &) = default;
    CORVAProfileData &operator=(const CORVAProfileData &) = default;

    CStringW m_caption;
    uint32_t m_sid;
    const resource_mgr *m_resources;
    pathname m_value;
    pathname *m_setting;
    bool m_read_only;
};

// A folder: an edited value must be a folder (a missing one is offered for creation).
class CORVAFolderData : public CORVAProfileData
{
public:
    CORVAFolderData(uint32_t sid, const resource_mgr &resources, pathname &setting, bool read_only = false)
        : CORVAProfileData(sid, resources, setting, read_only)
    {
    }
    bool Verify() const override;
    bool Browse(CWnd *parent) override;
};

// A file: an edited value must exist. The filter is the open dialog's ("text|patterns|...|").
class CORVAPathData : public CORVAProfileData
{
public:
    CORVAPathData(uint32_t sid, const resource_mgr &resources, pathname &setting, const wchar_t *filter,
                  bool read_only = false)
        : CORVAProfileData(sid, resources, setting, read_only), m_filter(filter != nullptr ? filter : L"")
    {
    }
    bool Verify() const override;
    bool Browse(CWnd *parent) override;

private:
    CStringW m_filter;
};
} // namespace ORVA

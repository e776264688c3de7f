// The attribution notices: the built-in table, loading one notice from a module, and the list of
// notices that programs and modules add.
#include "kernel_statics.h"

#include <orva/binary_resource.h>
#include <orva/frame.h>
#include <orva/license_data.h>
#include <orva/syslog.h>
#include <orva/xml_configuration.h>

#include <platform/string_resources.h>
#include <platform/utf.h>

#include <cstring>
#include <string>

namespace ORVA
{
namespace
{
// Brief strings arrive through a buffer of this many characters, terminator included.
constexpr size_t kBriefBuffer = 1024;

struct built_in_notice
{
    unsigned int brief;
    unsigned int text; // "TEXT" resource, 0: none
};

// Imagery, land cover, elevation, the JPEG library, libtiff, libgeotiff, Info-ZIP, MD5, zlib. No
// libgeotiff is linked, so its string 9 and resource 5 are absent and index 5 reads back empty.
constexpr built_in_notice kBuiltIn[9] = {
    {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 2}, {9, 5}, {6, 1}, {7, 0}, {8, 3},
};

// The brief lines of the kernel's string table. The library lines follow the copyright files of
// the Debian packages the kernel links.
constexpr platform::string_resource kBriefStrings[] = {
    {1, L"Satellite imagery: NASA Blue Marble, NASA Earth Observatory"},
    {2, L"Land cover: Global Land Cover Characterization (GLCC), U.S. Geological Survey"},
    {3, L"Elevation: Shuttle Radar Topography Mission (SRTM), NASA and the National Geospatial-Intelligence "
        L"Agency"},
    {4, L"This software is based in part on the work of the Independent JPEG Group."},
    {5, L"LibTIFF: Copyright (c) 1988-1997 Sam Leffler, Copyright (c) 1991-1997 Silicon Graphics, Inc."},
    {6, L"Info-ZIP Zip and UnZip: Copyright (c) 1990-2009 Info-ZIP.  All rights reserved."},
    {7, L"This software is derived from the RSA Data Security, Inc. MD5 Message-Digest Algorithm."},
    {8, L"zlib: Copyright (C) 1995-2013 Jean-loup Gailly and Mark Adler"},
};
} // namespace

const platform::string_resource *detail::kernel_brief_strings(size_t &count) noexcept
{
    count = sizeof kBriefStrings / sizeof kBriefStrings[0];
    return kBriefStrings;
}

bool LoadLicenseData(platform::HMODULE module, LicenseData &notice, unsigned int string_number,
                     unsigned int resource_number, const wchar_t *resource_type)
{
    std::wstring brief;
    if (!platform::load_string_resource(module, string_number, brief) || brief.empty())
        return false;
    if (brief.size() > kBriefBuffer - 1)
        brief.resize(kBriefBuffer - 1);
    notice.brief.SetString(brief.data(), static_cast<int>(brief.size()));
    if (resource_number == 0)
        return true;
    binary_resource resource(module, static_cast<int>(resource_number), resource_type);
    if (!resource)
        return true;
    // The bytes may sit at any address: copy them into units before reading them.
    std::u16string units(static_cast<size_t>(resource.size() / 2), u'\0');
    if (!units.empty())
        std::memcpy(units.data(), resource.data(), units.size() * sizeof(char16_t));
    const std::wstring text = platform::from_utf16(units);
    notice.text.SetString(text.data(), static_cast<int>(text.size()));
    return true;
}

void AddLicenseData(const LicenseData &notice)
{
    if (!notice.brief.IsEmpty())
        detail::added_notices().push_back(notice);
}

bool AddLicenseData(const xml::CConfiguration &configuration)
{
    const xml::node_list_ptr nodes = configuration.selectNodes(L"licenses", L"license");
    if (!nodes)
        return false;
    const int32_t count = nodes->length();
    for (int32_t i = 0; i < count; ++i)
    {
        try
        {
            const xml::node_ptr node = nodes->item(i);
            LicenseData notice;
            xml::textNodeValue brief(node->attributes(), L"brief");
            notice.brief = brief.trimmedString();
            xml::textNodeValue text(node);
            notice.text = text.trimmedString();
            if (!notice.brief.IsEmpty() || !notice.text.IsEmpty())
                detail::added_notices().push_back(std::move(notice));
        }
        catch (const xml::dom_error &error)
        {
            if (error.code == platform::E_OUTOFMEMORY)
                throw;
            ORVASysLog(syslog_error, L"AddLicenseData: %s\n", error.message.c_str());
        }
    }
    return true;
}

bool GetLicenseData(size_t index, LicenseData &notice)
{
    notice.brief.Empty();
    notice.text.Empty();
    if (index < 9)
    {
        LoadLicenseData(kernel_module_handle(), notice, kBuiltIn[index].brief, kBuiltIn[index].text, L"TEXT");
        return true;
    }
    const std::vector<LicenseData> &added = detail::added_notices();
    if (index - 9 >= added.size())
        return false;
    notice = added[index - 9];
    return true;
}
} // namespace ORVA

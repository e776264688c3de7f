// The kernel library's static objects, in the one order in which they are built when the library
// is loaded (and destroyed in reverse when it is unloaded). Objects of one translation unit are
// built in definition order, so they all live here; each service fills its slot when it joins the
// library, and other code reaches them through accessors.
#include "kernel_statics.h"
#include "aligned_block_cache.h"
#include "http_service.h"
#include "systime_fields.h"

#include <orva/frame.h>
#include <orva/geodata/handler.h>
#include <orva/geodata/landuse_data.h>
#include <orva/geodata/web_source.h>
#include <orva/geometry/ellipsoid.h>
#include <orva/kernel_strings.h>
#include <orva/path_conf.h>
#include <orva/resource_mgr.h>
#include <orva/syslog.h>

#include <platform/string_resources.h>

#include <clocale>

namespace ORVA
{
namespace
{
// 1. The platform's objects (the string-resource registry) are function-local statics, built
//    on first use.

// 2. The process-wide system log: the first kernel object built, so the last destroyed. Its
//    file is "<program>.log" in the per-user log folder that the compatibility marker picks. An
//    existing file is appended to, never deleted: loading the library is no reason to lose the
//    last run's log, and a program may use the same file as its own log (pvxsolve does), or run
//    twice at once.
syslog g_syslog(CPathConf::GetAppPathCSIDL(), syslog::option_program_name | syslog::option_keep, nullptr,
                L".log");

// 3. The kernel's own string-resource table, registered first so that resource lookups search
//    the kernel before any other module (its platform table holds the notices' brief lines). Then the kernel's table
//    of localised texts: the first resource_mgr made, so it creates the registry and stays its
//    oldest entry; kernel strings read it from here on.
struct kernel_string_table
{
    kernel_string_table()
    {
        size_t count = 0;
        const platform::string_resource *briefs = detail::kernel_brief_strings(count);
        platform::add_string_resources(kernel_module_handle(), briefs, count);
    }
};
const kernel_string_table g_kernel_string_table;

resource_mgr g_kernel_resources(L"orvacore.res.xml", kernel_resource_table());

CStringW kernel_resource_text(unsigned id)
{
    return g_kernel_resources.getString(id);
}
bool kernel_resources_loaded()
{
    return static_cast<bool>(g_kernel_resources);
}
constexpr kernel_string_source kKernelResourceSource{kernel_resource_text, kernel_resources_loaded};

struct kernel_strings_attachment
{
    kernel_strings_attachment() { attach_kernel_strings(&kKernelResourceSource); }
    ~kernel_strings_attachment()
    {
        // Detached only when nobody has put another source in its place.
        const kernel_string_source *current = attach_kernel_strings(nullptr);
        if (current != &kKernelResourceSource)
            attach_kernel_strings(current);
    }
};
const kernel_strings_attachment g_kernel_strings_attachment;

// 4. The C run time's locale: only the character classes are set, to UTF-8. Numbers keep the
//    "C" form, so "%.*g" and strtod read and write a decimal point whatever the user's language.
struct ctype_locale
{
    ctype_locale() { std::setlocale(LC_CTYPE, "C.UTF-8"); }
};
const ctype_locale g_ctype_locale;

// 5. Objects of the geodata services: the data-source factories join their chain, and the blank
//    tile of the web-map sources waits, empty, until the first of them prepares it.
struct data_source_registration
{
    data_source_registration() { register_data_source_factories(); }
};
const data_source_registration g_data_source_registration;

detail::web_blank_tile_slot g_web_blank_tile;
} // namespace

// The map tools' registered window messages, registered before any other name so that they get
// the first two numbers of the process.
extern const unsigned g_msgTerminateController = RegisterWindowMessageW(L"ORVA::TerminateController");
extern const unsigned g_msgPostStartController = RegisterWindowMessageW(L"ORVA::PostStartController");

namespace
{
// 6. The remaining dataset factories of the geodata services: the land-use dataset.
landuse_dataset_factory g_landuse_dataset_factory;
} // namespace

// 7. The path configuration's process-wide folders (empty until a program sets them) and its list
//    of offered user-interface languages (empty).
pathname CPathConf::g_confPath;
pathname CPathConf::g_langPath;
std::vector<CStringW> CPathConf::g_uiLanguages;

// 8. Objects of the projection services: the GRS80 and Bessel 1841 ellipsoids. Nothing built
//    before them reads them; the zone projections only hold their addresses.
const CSpheroid CSpheroid::m_GRS80(6378137.0, 298.257222101);
const CSpheroid CSpheroid::m_Bessel(6377397.155, 299.152813);

// 9. The zone's standard-time bias.
milliseconds systime::g_timezone = detail::standard_zone_bias(nullptr);

namespace
{
// 10. Objects of the download service: the URL-cache mutex, the in-flight list with its lock and
//     count, the connection gate, and the libcurl session, whose share object and global state
//     are released when the library unloads.
detail::download_service g_download_service;

// 11. The prepared out-of-memory exception of the hook record.
const bad_allocation g_no_memory_exception;

// 12. The attribution list and the tick count. Linux always has a 64-bit count of its own, so
//     the reader is bound to it and no wrap-counting fallback is needed.
std::vector<LicenseData> g_added_notices;
const detail::tick_count_reader g_tick_count = detail::boot_time_ms;

// 13. The block pool of the aligned buffers: its lists and lock need no construction, and what
//     it holds goes back to the system when the library unloads.
struct aligned_block_pool
{
    ~aligned_block_pool() { detail::close_aligned_block_cache(); }
};
const aligned_block_pool g_aligned_block_pool;
} // namespace

detail::download_service &detail::the_download_service()
{
    return g_download_service;
}

detail::web_blank_tile_slot &detail::the_web_blank_tile_slot()
{
    return g_web_blank_tile;
}

syslog &ORVAGetSysLog()
{
    return g_syslog;
}

const bad_allocation &prepared_no_memory_exception() noexcept
{
    return g_no_memory_exception;
}

std::vector<LicenseData> &detail::added_notices() noexcept
{
    return g_added_notices;
}

detail::tick_count_reader detail::tick_count_source() noexcept
{
    return g_tick_count;
}
} // namespace ORVA

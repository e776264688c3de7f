// Dataset definitions: a definition file read by the dataset manager, with the definitions it
// lists and the display attributes of each, as a definition file set in CP932. The input is up to
// eight files separated by NUL bytes, "0.def" (the one loaded) to "7.def"; every location, absolute
// or not, is served from those files in memory, so no definition reaches the disk or the network.
#include "support.h"

#include <orva/geodata/dataset_manager.h>

#include <map>
#include <string>

namespace
{
using namespace ORVA;

std::map<std::wstring, std::string> g_files;

// The file name after the last separator of either kind.
std::wstring leaf(const wchar_t *name)
{
    const std::wstring text = name;
    const size_t cut = text.find_last_of(L"/\\");
    return cut == std::wstring::npos ? text : text.substr(cut + 1);
}

class memory_source : public data_source_interface
{
public:
    explicit memory_source(const pathname &base) : m_base(base) {}
    bool read(const wchar_t *name, xbuffer &bytes, uint32_t, void **extra) override
    {
        if (extra != nullptr)
            *extra = nullptr;
        const auto it = g_files.find(leaf(name));
        if (it == g_files.end())
            return false;
        bytes.clear();
        bytes.append(it->second.data(), it->second.size());
        return true;
    }
    bool write(const wchar_t *, const xbuffer &) override { return false; }
    const pathname &location() const override { return m_base; }

private:
    pathname m_base;
};

// Asked before the kernel's own factories (the last made is asked first) and taking every
// location.
class memory_source_factory : public data_source_factory
{
public:
    void create(intrusive_ptr<data_source_interface> &result, data_source_interface *, const pathname &location,
                metadata_impl *) override
    {
        pathname base = location;
        base.append_sepchar(L'/');
        result = new memory_source(base);
    }
    bool accepts(const pathname &) override { return true; }
    bool is_absolute(const pathname &) override { return true; }
    bool exists(const pathname &location) override { return g_files.count(leaf(location.c_str())) != 0; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Made on first use, so that the other targets of the replay program keep the usual sources.
    static memory_source_factory factory;
    g_files.clear();
    size_t begin = 0;
    for (int k = 0; k < 8 && begin <= size; ++k)
    {
        size_t end = begin;
        while (end < size && data[end] != 0)
            ++end;
        g_files[std::to_wstring(k) + L".def"] = std::string(reinterpret_cast<const char *>(data) + begin, end - begin);
        begin = end + 1;
    }
    intrusive_ptr<dataset_mgr_impl> manager(new dataset_mgr_impl(nullptr));
    if (!manager->initialize())
        return 0;
    (void)manager->load(pathname(L"fuzz:/defs/0.def"), nullptr);
    for (size_t t = 1; t <= manager->dataset_count(); ++t)
        for (category_id c = 0; c < 4; ++c)
            (void)manager->attributes().get_attributes(ORVA::data_type(t), c);
    manager->terminate();
    return 0;
}

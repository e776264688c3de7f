// Reads one entry of the URL cache, as a second process sharing the cache would: prints its
// expire time and its bytes. Exit code 2 when the key has no entry.
#include <orva/http_download.h>
#include <orva/xbuffer.h>

#include <platform/utf.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 1;
    const std::wstring key = platform::from_utf8(argv[1]);
    ORVA::url_cache_entry lookup(key.c_str());
    const ORVA::url_cache_entry_info *entry = lookup.entry();
    if (entry == nullptr)
        return 2;
    ORVA::xbuffer bytes;
    if (!bytes.load(entry->local_file_name.c_str()))
        return 3;
    std::printf("%llu\n", static_cast<unsigned long long>(entry->expire_time));
    std::fwrite(bytes.cdata(), 1, bytes.size(), stdout);
    return 0;
}

// URL-cache entries: a metadata file "<md5>.entry" left by another run or process (the input),
// looked up, then replaced by a new entry as a download commits one. The cache folder is under a
// scratch XDG_CACHE_HOME; the key is "k", and a data file "<MD5>-data" exists beside the entry.
// The cache's limit is one byte, so every commit also reads the folder's entries to trim them.
#include "support.h"

#include <orva/http_download.h>
#include <orva/md5.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string digest = [] {
        const std::wstring home = orva_fuzz::scratch_named("cache-home-marker", nullptr, 0);
        ::setenv("XDG_CACHE_HOME", std::string(home.begin(), home.end()).c_str(), 1);
        ORVA::url_cache::set_size_limit(1);
        ORVA::MD5_CTX context;
        ORVA::MD5Init(&context);
        ORVA::MD5Update(&context, "k", 1);
        unsigned char bytes[16];
        ORVA::MD5Final(bytes, &context);
        char text[33];
        ORVA::MD5ToAscii(bytes, text);
        return std::string(text);
    }();
    ORVA::url_cache_lock lock;
    const std::string folder = ORVA::url_cache::folder();
    if (!lock || folder.empty())
        return 0;
    const std::string entry = digest + ".entry";
    const std::string data_file = digest + "-data";
    FILE *f = std::fopen((folder + entry).c_str(), "wb");
    if (f == nullptr)
        return 0;
    if (size != 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    if ((f = std::fopen((folder + data_file).c_str(), "wb")) != nullptr)
        std::fclose(f);

    ORVA::url_cache_entry_info info;
    (void)ORVA::url_cache::lookup(L"k", info);
    std::wstring fresh;
    if (ORVA::url_cache::create_entry(L"k", 0, L"bin", fresh))
        (void)ORVA::url_cache::commit_entry(L"k", fresh.c_str(), 1, 1);
    // Every input starts from an empty cache.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}

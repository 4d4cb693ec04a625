/*
 * Loads libcurl at run time and shares one table of its functions. Curl() fills the table on first
 * use, MakeCurlEasy makes handles whose deleter goes back to the same table, and CancelProgress
 * lets another thread end a transfer through an atomic flag.
 */
#include "framework/CurlLibrary.h"

#include <dlfcn.h>

namespace fw
{
namespace
{

template <typename F> bool Bind(void* lib, const char* name, F& to)
{
    to = reinterpret_cast<F>(::dlsym(lib, name));
    return to != nullptr;
}

std::unique_ptr<CurlApi> Load()
{
    // RTLD_NOW resolves the symbols here, so an unusable library fails now and not in
    // mid-transfer.
    void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr)
        return nullptr;
    auto api = std::make_unique<CurlApi>();
    CURLcode (*globalInit)(long) = nullptr;
    const bool bound = Bind(lib, "curl_global_init", globalInit) &&
                       Bind(lib, "curl_easy_init", api->easyInit) &&
                       Bind(lib, "curl_easy_cleanup", api->easyCleanup) &&
                       Bind(lib, "curl_easy_setopt", api->easySetopt) &&
                       Bind(lib, "curl_easy_perform", api->easyPerform) &&
                       Bind(lib, "curl_easy_getinfo", api->easyGetinfo) &&
                       Bind(lib, "curl_slist_append", api->slistAppend) &&
                       Bind(lib, "curl_slist_free_all", api->slistFreeAll);
    // The short circuit keeps globalInit from being called through a null pointer when a symbol
    // was missing.
    if (!bound || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        ::dlclose(lib);
        return nullptr;
    }
    // Once set up the library stays loaded for the program's life: handles may outlive callers.
    return api;
}

} // namespace

const CurlApi* Curl()
{
    // A function-local static: the global set-up runs once and never races a first transfer.
    static const std::unique_ptr<CurlApi> api = Load();
    return api.get();
}

CurlEasy MakeCurlEasy()
{
    const CurlApi* api = Curl();
    // A null handle never reaches the deleter, which would otherwise dereference a null table.
    return CurlEasy(api != nullptr ? api->easyInit() : nullptr);
}

int CancelProgress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
    // Any non-zero result makes libcurl abort the transfer.
    return flag != nullptr && flag->load() ? 1 : 0;
}

} // namespace fw

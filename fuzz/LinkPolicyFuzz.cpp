// Links from outside (server texts, chat, pages): the rules that decide what opens and what is
// signed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/LinkPolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    if (const auto host = fw::OpenableHost(url); host && host->empty())
        __builtin_trap();
    fw::ShouldSignUrl(url, "http://127.0.0.1/", {"hall.example", "a.b.example"});
    return 0;
}

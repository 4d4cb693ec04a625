// Chat lines come from the server as they are; the parser and the link map must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "controls/ChatMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ctl::ChatMarkupOptions options;
    options.linksEnabled = size % 2 == 0;
    options.heightCap = 300;
    ctl::ChatLinkMap links;
    for (const ctl::ChatRun& run : ctl::ParseChatMarkup(text, options)) {
        if (run.format.link)
            links.Store(run.text, run.format);
        if (run.format.height <= 0 || run.format.height > options.heightCap ||
            run.format.face.size() > ctl::kFaceNameMax ||
            run.format.linkTarget.size() > ctl::kLinkTargetMax)
            __builtin_trap();
        ctl::FindWebAddresses(run.text);
    }
    return 0;
}

// A skin.ini as a skin folder brings it: loaded, then asked for bitmaps and colours.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/gui/SkinLib.h"

namespace
{

const std::string& SkinFolder()
{
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ruvo-skinfuzz-XXXXXX").string();
        return std::string(::mkdtemp(pattern.data()));
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string ini = SkinFolder() + "/skin.ini";
    if (FILE* f = std::fopen(ini.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (SkinLoad(ini, 1) == 1) {
        for (const char* name : {"TableCloth", "TopPan0", "Pig", "DialogBK", "CommDlgBK"})
            (void)skinppGetBitmapRes(name);
        for (int i = 0; i < 4; ++i)
            (void)SkinGetColor(i);
    }
    SkinUnload();
    return 0;
}

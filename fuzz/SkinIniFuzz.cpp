// A skin.ini as a skin folder brings it: loaded, then asked for bitmaps and colours. The folder
// also holds the bitmaps asked for by their default names, as a skin's folder does, so the
// lookups read pictures rather than search the folder for files that are not there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/gui/SkinLib.h"

namespace
{

constexpr const char* kNames[] = {"TableCloth", "TopPan0", "Pig", "DialogBK", "CommDlgBK"};

// A 2 x 2 24-bit BMP file.
constexpr std::uint8_t kBitmap[] = {
    'B', 'M', 70, 0, 0,   0, 0, 0, 0, 0, 54,  0,   0,   0,                      // file header
    40,  0,   0,  0, 2,   0, 0, 0, 2, 0, 0,   0,   1,   0,   24, 0, 0, 0, 0, 0, // info header
    16,  0,   0,  0, 0,   0, 0, 0, 0, 0, 0,   0,   0,   0,   0,  0, 0, 0, 0, 0, //
    255, 0,   0,  0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0,  0, // pixels, rows of 8 bytes
};

static_assert(sizeof kBitmap == 70);

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// The skin engine reads a folder, so each process keeps one, in memory where the system has a
// memory file system, and removes it when the run ends.
class SkinFolder
{
public:
    SkinFolder()
    {
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                ? shm
                : std::filesystem::temp_directory_path(ec);
        std::string pattern = (base / "ruvo-skinfuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
        m_ini = m_folder + "/skin.ini";
        for (const char* name : kNames)
            WriteFile(m_folder + "/" + name + ".bmp", kBitmap, sizeof kBitmap);
    }
    ~SkinFolder()
    {
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
    }
    SkinFolder(const SkinFolder&) = delete;
    SkinFolder& operator=(const SkinFolder&) = delete;

    const std::string& Ini() const { return m_ini; }

private:
    std::string m_folder;
    std::string m_ini;
};

const SkinFolder kFolder;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& ini = kFolder.Ini();
    WriteFile(ini, data, size);
    if (SkinLoad(ini, 1) == 1) {
        for (const char* name : kNames)
            (void)skinppGetBitmapRes(name);
        for (int i = 0; i < 4; ++i)
            (void)SkinGetColor(i);
    }
    SkinUnload();
    return 0;
}

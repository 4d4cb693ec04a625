// The hall's allowed-domain list as it lies on disk, read with a fixed key: whatever the file
// holds, only lower-cased host names come back, at most one for each whole record.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/types.h>
#include <unistd.h>

#include "framework/LinkPolicy.h"

namespace
{

constexpr plat::Key128 kKey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The reader takes a path, so each process keeps one file, in memory where the system has a
// memory file system, rewritten for every input and removed when the run ends.
class ListFile
{
public:
    ListFile()
    {
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        const bool inMemory =
            std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0;
        std::string pattern =
            ((inMemory ? shm : std::filesystem::temp_directory_path(ec)) / "ruvo-domainfuzz-XXXXXX")
                .string();
        m_fd = ::mkstemp(pattern.data());
        if (m_fd >= 0)
            m_path = pattern;
    }
    ~ListFile()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_path.c_str());
        }
    }
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;

    const std::string& Path() const { return m_path; }
    void Write(const std::uint8_t* data, std::size_t size) const
    {
        if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
            return;
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }

private:
    int m_fd = -1;
    std::string m_path;
};

const ListFile kFile;

bool IsListedForm(const std::string& name)
{
    if (name.empty() || name.size() >= 64)
        return false;
    for (const char c : name)
        if (std::isupper(static_cast<unsigned char>(c)) != 0 ||
            (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '_' && c != '.'))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kFile.Write(data, size);
    const auto domains = fw::ReadDomainList(kFile.Path(), kKey);
    if (domains.size() > size / 64)
        __builtin_trap();
    for (const std::string& name : domains)
        if (!IsListedForm(name))
            __builtin_trap();
    return 0;
}

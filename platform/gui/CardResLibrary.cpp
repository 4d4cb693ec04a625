#include "platform/gui/CardResLibrary.h"

#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cardres/CardPack.h"
#include "platform/core/Paths.h"

namespace plat
{
namespace
{

// Our own library is a few hundred kilobytes of pictures; anything past this is not it.
constexpr off_t kMaxLibrarySize = 32 << 20;

class Fd
{
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The whole file, read once: a regular file of a plausible size, opened without blocking (a FIFO
// in its place must not hold the program in open). Empty on any failure.
std::vector<std::uint8_t> ReadLibraryFile(const std::string& path)
{
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {
    };
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(sizeof(Elf64_Ehdr)) || st.st_size > kMaxLibrarySize)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            return {}; // cut short while we read
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

// A shared object of this machine whose program headers, and every segment they map, lie inside
// the file: the loader maps what the headers say, and a page beyond the file's end faults.
bool IsLoadableElf(const std::vector<std::uint8_t>& bytes)
{
    Elf64_Ehdr eh;
    std::memcpy(&eh, bytes.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN ||
        eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0)
        return false;
#if defined(__x86_64__)
    if (eh.e_machine != EM_X86_64)
        return false;
#elif defined(__aarch64__)
    if (eh.e_machine != EM_AARCH64)
        return false;
#endif
    const std::uint64_t size = bytes.size();
    if (eh.e_phoff > size || std::uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr) > size - eh.e_phoff)
        return false;
    for (std::size_t i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, bytes.data() + eh.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_type != PT_LOAD && ph.p_type != PT_DYNAMIC)
            continue;
        if (ph.p_offset > size || ph.p_filesz > size - ph.p_offset || ph.p_filesz > ph.p_memsz)
            return false;
    }
    return true;
}

// The checked bytes in a sealed memory file of our own: a later change of the file on disk cannot
// reach the pages the loader maps. -1 on failure.
int PrivateCopy(const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::memfd_create("cardres", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        put += static_cast<std::size_t>(n);
    }
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

CardResLibrary::~CardResLibrary()
{
    Free();
}

bool CardResLibrary::Load(std::string_view path)
{
    Free();
    const std::vector<std::uint8_t> bytes = ReadLibraryFile(ResolveNoCase(path));
    if (bytes.empty() || !IsLoadableElf(bytes))
        return false;
    const Fd copy(PrivateCopy(bytes));
    if (copy.Get() < 0)
        return false;
    // The mapping outlives the descriptor, which is closed once the loader has it.
    const std::string name = "/proc/self/fd/" + std::to_string(copy.Get());
    m_handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return false;
    m_find = reinterpret_cast<FindFn>(dlsym(m_handle, kCardResFindSymbol));
    if (!m_find)
        Free();
    return m_find != nullptr;
}

void CardResLibrary::Free()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    m_find = nullptr;
}

Bitmap CardResLibrary::LoadBitmap(int id) const
{
    const unsigned char* data = nullptr;
    unsigned size = 0;
    if (!m_find || m_find(id, &data, &size) != 1 || !data)
        return Bitmap();
    // The decoders copy the pixels, so the bitmap outlives the library.
    return LoadBitmapBytes(std::span<const std::uint8_t>(data, size));
}

} // namespace plat

/*
 * Stateless helpers for numbers, C strings, paths, hex text and random bytes; nothing is kept
 * between calls. They build on each other in one place: an id is made by drawing random bytes,
 * turning them into hex text and keeping the front of it. Input that cannot be served is answered
 * by the return value or by leaving the output alone, without an exception of their own.
 */
#include "net/OxtUtil.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include <openssl/rand.h>
#include <sys/stat.h>

#include "platform/core/Paths.h"

int IntLog2(long long n)
{
    int count = 0;
    // Nine goes 9, 4, 2, 1, which is three halvings. Zero and negative values fail the test at
    // once and give 0.
    for (; n > 1; n >>= 1)
        ++count;
    return count;
}

std::uint32_t IntPow2(int n)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, so these counts are answered
    // before the shift.
    if (n >= 32)
        return 0;
    return n <= 0 ? 1u : 1u << n;
}

void CopyString(char* destination, const char* source, int maximum)
{
    if (!destination || !source)
        return;
    if (maximum == -1)
        std::strcpy(destination, source);
    else if (maximum > 0)
        std::strncpy(destination, source, static_cast<std::size_t>(maximum));
}

std::string GetPathParts(std::string_view path, int flags)
{
    std::string_view drive;
    // The drive comes off first so that it cannot end up in the name: "C:a.txt" has no separator,
    // and its name must be "a", not "C:a".
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view dir = path.substr(0, nameAt);
    std::string_view name = path.substr(nameAt);
    std::string_view ext;
    // Only the text after the last separator is searched, so a dot in a folder name starts no
    // extension. "x.y/a.tar.gz" gives directory "x.y/", name "a.tar" and extension ".gz".
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        ext = name.substr(dot);
        name = name.substr(0, dot);
    }

    std::string out;
    if (flags & kPathDrive)
        out += drive;
    if (flags & kPathDir)
        out += dir;
    if (flags & kPathName)
        out += name;
    if (flags & kPathExt)
        out += ext;
    return out;
}

bool PathExists(std::string_view path, bool wantDirectory)
{
    if (path.empty())
        return false;
    struct stat st {
    };
    if (::stat(plat::ResolveNoCase(path).c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) == wantDirectory;
}

std::string GetExeDir()
{
    return plat::ProgramDir() + '/';
}

void BytesToHex(std::span<const std::uint8_t> bytes, std::string& out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out.reserve(out.size() + bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
}

bool RandomBytes(std::span<std::uint8_t> out)
{
    while (!out.empty()) {
        // RAND_bytes takes its count as an int, so a longer span is filled in several steps.
        const std::size_t step = std::min<std::size_t>(out.size(), INT_MAX);
        if (RAND_bytes(out.data(), static_cast<int>(step)) != 1)
            return false;
        out = out.subspan(step);
    }
    return true;
}

bool MakeUniqueId(std::span<char> id)
{
    constexpr std::size_t kDigits = 30;
    if (id.size() <= kDigits || id[0] != '\0')
        return false;
    std::uint8_t random[32];
    if (!RandomBytes(random))
        return false;
    std::string hex;
    BytesToHex(random, hex);
    // The 32 random bytes give 64 digits; the first 30 are kept, which is 15 bytes or 120 random
    // bits.
    std::memcpy(id.data(), hex.data(), kDigits);
    id[kDigits] = '\0';
    return true;
}

int SplitOnBar(char* text, std::span<char*> parts, char** rest)
{
    if (rest)
        *rest = nullptr;
    if (!text)
        return 0;
    if (parts.empty()) {
        if (rest)
            *rest = text;
        return 0;
    }
    int count = 0;
    char* p = text;
    for (;;) {
        parts[static_cast<std::size_t>(count++)] = p;
        while (*p != '\0' && *p != '|')
            ++p;
        if (*p == '\0')
            return count;
        *p++ = '\0';
        // For "a|b|c" and two parts, this is reached with count 2 after "a" and "b", and *rest
        // points to "c". For "a|b" the scan meets the NUL first, so *rest stays null.
        if (static_cast<std::size_t>(count) == parts.size()) {
            if (rest)
                *rest = p;
            return count;
        }
    }
}

bool GetWindowsVersionFlags(std::uint32_t& flags)
{
    flags = kWinNtNewer | kWinWorkstation;
    return true;
}

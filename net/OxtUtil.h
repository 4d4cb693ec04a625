#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Small helpers of the transport library that other layers use too.

// Number of halvings until n <= 1 (floor of log2 n; 0 for n <= 1).
int IntLog2(long long n);
// 1 doubled n times in 32 bits (1 for n <= 0, 0 from n = 32 on).
std::uint32_t IntPow2(int n);

// strncpy rules: at most `maximum` characters, NUL-padded, not terminated when the source is as
// long or longer; maximum -1 copies the whole string with its NUL. Null pointers do nothing.
void CopyString(char* destination, const char* source, int maximum);

// Parts of a path chosen by GetPathParts' flags, written in this order.
constexpr int kPathDrive = 1;
constexpr int kPathDir = 2;
constexpr int kPathName = 4;
constexpr int kPathExt = 8;
// Splits the path into drive ("C:" when given so), directory (with its trailing separator), file
// name and extension (from the last '.', with it) and joins the parts that flags choose. Both '/'
// and '\\' separate.
std::string GetPathParts(std::string_view path, int flags);

// Whether the path exists (matched without regard to case) as a file (wantDirectory false) or as
// a directory (true).
bool PathExists(std::string_view path, bool wantDirectory);

// The folder of the running program, ending with '/'.
std::string GetExeDir();

// Appends two lower-case hex digits per byte.
void BytesToHex(std::span<const std::uint8_t> bytes, std::string& out);

// Unpredictable bytes from OpenSSL's generator; false when it cannot deliver.
bool RandomBytes(std::span<std::uint8_t> out);

// Only when id holds the empty text: writes 30 random hex digits and a NUL, true. Otherwise, or
// when id has room for fewer than 31 characters, false and id unchanged.
bool MakeUniqueId(std::span<char> id);

// Splits text in place at '|' into at most parts.size() parts (each '|' taken becomes NUL). When
// the count is reached before the end, the '|' where the scan stopped becomes NUL too and *rest
// points after it; otherwise *rest is null. Returns the part count, 0 for a null text.
int SplitOnBar(char* text, std::span<char*> parts, char** rest);

// The bits the system's version query gave; this platform always answers with the newest family,
// so every caller takes its newer-platform path.
constexpr std::uint32_t kWinNtNewer = 0x10000000;
constexpr std::uint32_t kWinWorkstation = 0x20000;
bool GetWindowsVersionFlags(std::uint32_t& flags);

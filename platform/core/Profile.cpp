/*
 * Reads and writes INI values straight from the file's text, with no cache between calls. A read
 * resolves the path, loads the whole file and scans its lines for the section and then the key;
 * the integer reader parses what the string reader returns. A write scans the same way, changes or
 * adds one line, copies the other lines with their original endings and swaps the new file in. The
 * parsed lines are views, so the loaded text must outlive them.
 */
#include "platform/core/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Paths.h"

namespace
{

// Text and ending together cover every byte of the line, so writing both back reproduces the file
// exactly.
struct Line {
    std::string_view text;   // without its line break
    std::string_view ending; // "\n", "\r\n" or "" for an unterminated last line
};

std::vector<Line> SplitLines(std::string_view data)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t nl = data.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.push_back({data.substr(pos), {}});
            break;
        }
        // For "a=1\r\n" the text becomes "a=1" and the ending "\r\n"; a lone '\r' elsewhere stays
        // in the text.
        std::size_t end = nl;
        if (end > pos && data[end - 1] == '\r')
            --end;
        lines.push_back({data.substr(pos, end - pos), data.substr(end, nl + 1 - end)});
        pos = nl + 1;
    }
    return lines;
}

std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    // The size test comes first because the views are not NUL-terminated and strncasecmp needs one
    // length valid for both.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    // Text after ']' is ignored, and a header without ']' still counts, with the rest of the line
    // as its name.
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return Trim(line.substr(1));
    return Trim(line.substr(1, close - 1));
}

std::optional<std::string_view> KeyOf(std::string_view line)
{
    // Only the first '=' splits the line, so a value may contain more of them. Lines without one
    // are no key.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(0, eq));
}

std::string_view ValueOf(std::string_view line)
{
    std::string_view value = Trim(line.substr(line.find('=') + 1));
    // Strips one matching pair of quotes after trimming, so "' a '" keeps its inner blanks. The
    // size test keeps a single quote character from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file whole through a temporary beside it, so a crash never leaves half a file;
// the file keeps its permission bits (the deployment settings are readable by their owner only).
bool ReplaceFile(const std::string& path, const std::string& data)
{
    // In the same folder, hence on the same file system, which rename needs to replace the target
    // in one step.
    const std::string temp = path + ".tmp";
    mode_t mode = 0644;
    struct stat st {
    };
    if (::stat(path.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Flushing before the rename brings out write errors while the old file is still in place;
    // fchmod sets the exact bits regardless of the umask.
    const bool flushed = std::fflush(f) == 0 && ::fchmod(fileno(f), mode) == 0;
    std::fclose(f);
    if (!written || !flushed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Refuses names that would not read back: a line break splits the entry, '=' ends a key early, a
// leading '[' makes it a header and ']' ends a section name early.
bool UsableName(std::string_view name, bool isKey)
{
    if (Trim(name).empty())
        return false;
    for (char c : name) {
        if (c == '\n' || c == '\r' || (isKey && (c == '=' || c == '[')) || (!isKey && c == ']'))
            return false;
    }
    return true;
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view file)
{
    const auto data = ReadFile(plat::ResolveNoCase(file));
    if (!data)
        return std::string(Trim(defaultValue));
    return GetProfileStringFromText(section, key, defaultValue, *data);
}

std::string GetProfileStringFromText(std::string_view section, std::string_view key,
                                     std::string_view defaultValue, std::string_view text)
{
    bool inSection = false;
    for (const Line& line : SplitLines(text)) {
        if (const auto name = SectionOf(line.text)) {
            // The next header ends the search, so of several sections with the same name only the
            // first is read.
            if (inSection)
                break;
            inSection = SameName(*name, Trim(section));
            continue;
        }
        if (!inSection)
            continue;
        // The first matching key wins. A key with nothing after '=' returns an empty string, not
        // the default.
        if (const auto k = KeyOf(line.text); k && SameName(*k, Trim(key)))
            return std::string(ValueOf(line.text));
    }
    return std::string(Trim(defaultValue));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         std::string_view file)
{
    const std::string value = GetPrivateProfileString(section, key, "", file);
    // A missing key and an empty value look alike here, and both give the default.
    if (value.empty())
        return defaultValue;
    const char* p = value.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Wraps like the 32-bit unsigned result it stood for.
    std::uint32_t result = 0;
    // Stops at the first character that is no digit of the base: "12abc" gives 12, "0x1F" gives 31
    // and "abc" gives 0, not the default.
    for (; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        result = result * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    // Negating in unsigned arithmetic is well defined for every value; "-1" becomes 0xFFFFFFFF and
    // then -1.
    if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view file)
{
    // A line break in the value would start a new line that later reads could take for a key or
    // section.
    if (!UsableName(section, false) || !UsableName(key, true) ||
        value.find_first_of("\r\n") != std::string_view::npos)
        return false;
    const std::string path = plat::ResolveNoCase(file);
    const std::string data = ReadFile(path).value_or(std::string());
    const std::vector<Line> lines = SplitLines(data);
    // One "\r\n" anywhere makes added lines use it; existing lines keep their own endings.
    const std::string newline = data.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string entry = std::string(Trim(key)) + "=" + std::string(value);

    // Find the section, the key's line in it, and the line after its last non-blank line.
    std::optional<std::size_t> sectionLine, keyLine, insertAt;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionOf(lines[i].text)) {
            if (sectionLine)
                break;
            if (SameName(*name, Trim(section))) {
                sectionLine = i;
                // A section with no entries takes the new key directly under its header.
                insertAt = i + 1;
            }
            continue;
        }
        if (!sectionLine)
            continue;
        if (const auto k = KeyOf(lines[i].text); k && SameName(*k, Trim(key))) {
            keyLine = i;
            break;
        }
        // Blank lines do not move the insertion point. With "[a]", "x=1", "", "[b]" it stays at 2,
        // so a new key lands under "x=1" and the gap before "[b]" remains.
        if (!Trim(lines[i].text).empty())
            insertAt = i + 1;
    }

    std::string out;
    out.reserve(data.size() + entry.size() + section.size() + 8);
    const auto append = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            out += lines[i].text;
            out += lines[i].ending;
        }
    };
    // Without this, a last line lacking its line break would run together with the added text.
    const auto endLine = [&] {
        if (!out.empty() && out.back() != '\n')
            out += newline;
    };
    if (keyLine) {
        append(0, *keyLine);
        out += entry;
        // The replaced line keeps its own ending, so an unterminated last line stays unterminated.
        out += lines[*keyLine].ending.empty() ? std::string_view() : lines[*keyLine].ending;
        append(*keyLine + 1, lines.size());
    } else if (insertAt) {
        append(0, *insertAt);
        endLine();
        out += entry + newline;
        append(*insertAt, lines.size());
    } else {
        // No such section yet: it goes at the end of the file, which may be empty or new.
        out = data;
        endLine();
        out += "[" + std::string(Trim(section)) + "]" + newline + entry + newline;
    }
    return ReplaceFile(path, out);
}

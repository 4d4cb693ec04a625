/*
 * Finds, reads and, when it is missing, makes the file that holds the deployment's keys. A caller
 * passes the path from DeploymentSettingsPath to LoadDeploymentSettings, which checks the opened
 * file and hands its text to ParseDeploymentSettings. When nothing is at the path, Create draws
 * random keys and links a finished file into place, and the loser of a race goes back to reading.
 * The caller's settings are assigned only on Ok or Created, so after another result they keep
 * their old value.
 */
#include "platform/core/DeploymentSettings.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat
{
namespace
{

// A larger file is refused as Malformed before its content is read, which also bounds the buffer.
constexpr std::size_t kMaxFile = 4096;

// An unset variable and an empty one give the same result, so callers test both with empty().
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A '\r' is cut only from the back, so lines ending in CRLF parse like plain ones. The result
// points into the caller's characters and must not outlive them.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Takes exactly 32 digits of either case. Bytes before a bad digit are already stored when this
// returns false, so the key must not be used then.
bool ParseKey(std::string_view hex, Key128& key)
{
    if (hex.size() != key.size() * 2)
        return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int hi = digit(hex[2 * i]);
        const int lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // For "a7", hi is 10 and lo is 7, which gives 10 * 16 + 7 = 167.
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

void AppendKey(std::string& out, std::string_view name, const Key128& key)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += name;
    out += '=';
    for (std::uint8_t b : key) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    out += '\n';
}

// Keys come from the kernel's generator: the process's seeded one is for deals and ids, and tests
// may seed it.
bool FillKey(Key128& key)
{
    std::size_t done = 0;
    while (done < key.size()) {
        // getrandom may fill less than asked or be interrupted by a signal. If 10 of the 16 bytes
        // came, the next call asks for 6 at offset 10.
        const ssize_t n = ::getrandom(key.data() + done, key.size() - done, 0);
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    return true;
}

// The text is wiped before it is freed, since it holds the keys.
struct SecretText {
    std::string text;
    ~SecretText() { ::explicit_bzero(text.data(), text.size()); }
};

} // namespace

// Unknown names are skipped, and a later line overrides an earlier one of the same name. That
// holds for a bad key too: a second HallKey that does not parse clears haveHall and makes the
// whole text Malformed.
SettingsResult ParseDeploymentSettings(std::string_view text, DeploymentSettings& out)
{
    DeploymentSettings s;
    bool haveConnection = false;
    bool haveHall = false;
    s.hallWebRoot = kDefaultHallWebRoot;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = Trim(text.substr(0, eol));
        // The newline goes with its line. A last line without one takes all that is left, which
        // ends the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Only the first '=' separates, so a value may contain more of them.
        const std::size_t eq = line.find('=');
        if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[' ||
            eq == std::string_view::npos)
            continue;
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        // An empty HallWebRoot leaves the default. A DomainListKey that does not parse is passed
        // over, and DomainListKey() then gives the hall key unless an earlier line set one.
        if (key == "ConnectionKey")
            haveConnection = ParseKey(value, s.connectionKey);
        else if (key == "HallKey")
            haveHall = ParseKey(value, s.hallKey);
        else if (key == "HallWebRoot" && !value.empty())
            s.hallWebRoot = value;
        else if (Key128 k{}; key == "DomainListKey" && ParseKey(value, k))
            s.domainListKey = k;
    }
    if (!haveConnection || !haveHall)
        return SettingsResult::Malformed;
    out = s;
    return SettingsResult::Ok;
}

namespace
{

// CannotRead means just one thing here: another program linked its file first.
// LoadDeploymentSettings takes it as the sign to read the path again.
SettingsResult Create(const std::string& path, DeploymentSettings& out)
{
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error code is not examined, because without the directory mkostemp fails and the result
    // is CannotWrite.
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    DeploymentSettings s;
    if (!FillKey(s.connectionKey) || !FillKey(s.hallKey))
        return SettingsResult::CannotWrite;
    s.hallWebRoot = kDefaultHallWebRoot;
    SecretText file;
    file.text = "# Keys of this deployment. Keep this file private (mode 0600).\n";
    AppendKey(file.text, "ConnectionKey", s.connectionKey);
    AppendKey(file.text, "HallKey", s.hallKey);
    file.text += "HallWebRoot=" + s.hallWebRoot + "\n";

    // Written whole under a private temporary name, then linked into place: link does not
    // replace, so when two programs start at once one file wins and nobody reads half of it.
    std::string temp = path + ".XXXXXX";
    // The temporary file lies beside the final one because link cannot cross file systems.
    // mkostemp writes the chosen name into temp, which link and unlink then use.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return SettingsResult::CannotWrite;
    // All three steps must succeed before the link, so the final name never leads to a file that
    // was cut short. fchmod sets the mode whatever the umask is.
    const bool written =
        ::fchmod(fd, 0600) == 0 &&
        ::write(fd, file.text.data(), file.text.size()) == static_cast<ssize_t>(file.text.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    const int linked = written ? ::link(temp.c_str(), path.c_str()) : -1;
    // Saved before unlink, which may change errno.
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked != 0)
        return written && linkError == EEXIST ? SettingsResult::CannotRead
                                              : SettingsResult::CannotWrite;
    out = s;
    return SettingsResult::Created;
}

} // namespace

// explicit_bzero is used because a compiler may drop a plain memset on memory that is about to
// die. This also wipes the local settings in ParseDeploymentSettings and Create after they were
// copied out.
DeploymentSettings::~DeploymentSettings()
{
    ::explicit_bzero(connectionKey.data(), connectionKey.size());
    ::explicit_bzero(hallKey.data(), hallKey.size());
    if (domainListKey)
        ::explicit_bzero(domainListKey->data(), domainListKey->size());
}

std::string DeploymentSettingsPath()
{
    // This variable names the file itself, while the two below name directories to which the rest
    // is added.
    std::string path = Env("RUVO_SETTINGS");
    if (!path.empty())
        return path;
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty())
        config = Env("HOME") + "/.config";
    return config + "/ruvo/deployment.ini";
}

SettingsResult LoadDeploymentSettings(const std::string& path, DeploymentSettings& out)
{
    // Without O_NONBLOCK a FIFO at the path would hold the program in open() for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // Only a missing file leads to Create. A symbolic link as the last part of the path fails
        // with ELOOP through O_NOFOLLOW and ends here as CannotRead.
        if (errno != ENOENT)
            return SettingsResult::CannotRead;
        const SettingsResult made = Create(path, out);
        // Lost the race to make it: the other program's file is read as any other.
        return made == SettingsResult::CannotRead ? LoadDeploymentSettings(path, out) : made;
    }
    struct stat st {
    };
    SettingsResult result = SettingsResult::CannotRead;
    SecretText file;
    // Asking the descriptor and not the path means the file checked is the file read, even if the
    // path is renamed meanwhile. Mode 0640 gives 0640 & 077 = 040 and is refused, while 0600 and
    // 0400 pass.
    if (::fstat(fd, &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            result = SettingsResult::NotRegular;
        } else if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
            result = SettingsResult::NotPrivate;
        } else if (st.st_size <= static_cast<off_t>(kMaxFile)) {
            // An empty file reads 0 of 0 bytes and is then Malformed for want of keys. A short
            // read leaves the result at CannotRead.
            file.text.resize(static_cast<std::size_t>(st.st_size));
            if (::read(fd, file.text.data(), file.text.size()) == st.st_size)
                result = ParseDeploymentSettings(file.text, out);
        } else {
            result = SettingsResult::Malformed;
        }
    }
    ::close(fd);
    return result;
}

const char* DescribeSettingsResult(SettingsResult result)
{
    // Without a default label, compilers can warn when a new result has no text. The return after
    // the switch covers values outside the enumeration.
    switch (result) {
    case SettingsResult::Ok:
        return "deployment settings read";
    case SettingsResult::Created:
        return "deployment settings made with new random keys";
    case SettingsResult::CannotRead:
        return "the deployment settings file cannot be read";
    case SettingsResult::CannotWrite:
        return "the deployment settings file cannot be made";
    case SettingsResult::NotPrivate:
        return "the deployment settings file may be read by others: it must be the user's own "
               "file with mode 0600";
    case SettingsResult::NotRegular:
        return "the deployment settings path is not a regular file";
    case SettingsResult::Malformed:
        return "the deployment settings file lacks a key of 32 hexadecimal digits";
    }
    return "deployment settings: unknown result";
}

} // namespace plat

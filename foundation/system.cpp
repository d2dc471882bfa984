/*
 * Wraps POSIX and C library calls for host, user, process, date, directories and heap in static
 * methods that share no state. Both user names come from withUserEntry(), which looks up the
 * account and hands it to a callback. mkdir() first asks parentsRequested() whether the leading
 * directories are wanted too.
 */
#include "foundation/system.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Calls fn with the user database entry of the effective user; false if none.
template <class Fn>
bool withUserEntry(Fn fn)
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() gives -1 when the system names no size; the buffer then starts at 16384 bytes.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        int status = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small. It doubles up to 16 MiB, ten times from 16384;
        // after that the lookup counts as failed.
        if (status == ERANGE && buffer.size() < (std::size_t(1) << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0 || found == nullptr) return false;
        // The entry's texts lie in the local buffer, so the callback must copy what it wants to
        // keep.
        fn(*found);
        return true;
    }
}

bool parentsRequested(const std::string& options)
{
    std::string::size_type pos = 0;
    while (pos < options.size()) {
        std::string::size_type begin = options.find_first_not_of(' ', pos);
        if (begin == std::string::npos) break;
        std::string::size_type end = options.find(' ', begin);
        if (end == std::string::npos) end = options.size();
        std::string word = options.substr(begin, end - begin);
        if (word == "--parents") return true;
        // Bundled short options count, so "-vp" asks for parents; a lone "-" and other words
        // starting with "--" do not.
        if (word.size() > 1 && word[0] == '-' && word[1] != '-' && word.find('p') != std::string::npos) return true;
        pos = end;
    }
    return false;
}

} // namespace

System::System() = default;

System::~System() = default;

std::string System::hostName()
{
    char buffer[256 + 1];
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return std::string();
    // A name cut to fit may arrive without its end mark, so the last byte is kept back for one.
    buffer[sizeof buffer - 1] = '\0';
    return std::string(buffer);
}

std::string System::userName()
{
    std::string name;
    withUserEntry([&name](const struct passwd& entry) {
        if (entry.pw_name) name = entry.pw_name;
    });
    return name;
}

std::string System::realUserName()
{
    std::string name;
    withUserEntry([&name](const struct passwd& entry) {
        if (entry.pw_gecos) name = entry.pw_gecos;
    });
    return name;
}

int System::processID()
{
    return static_cast<int>(::getpid());
}

std::string System::today()
{
    std::time_t now = std::time(nullptr);
    struct tm local;
    if (::localtime_r(&now, &local) == nullptr) return std::string();
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0: 116, 4 and day 3 give "2016.05.03".
    std::snprintf(text, sizeof text, "%4d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return std::string(text);
}

std::string System::compilationDate()
{
    return __DATE__;
}

void System::ensureDirSeparator(std::string& path)
{
    // An empty path stays empty, as a slash would turn it into the root directory.
    if (!path.empty() && path.back() != '/') path += '/';
}

void System::mkdir(const std::string& path, const std::string& options)
{
    const mode_t mode = 0777; // narrowed by the umask
    if (parentsRequested(options)) {
        // Every leading component in turn; existing ones are passed over.
        std::string::size_type slash = path.find('/', 1);
        while (slash != std::string::npos) {
            // A slash after another slash ends no new component. "/a//b/c" creates "/a" and
            // "/a//b" here, and the full path in the last call.
            if (path[slash - 1] != '/') ::mkdir(path.substr(0, slash).c_str(), mode);
            slash = path.find('/', slash + 1);
        }
    }
    ::mkdir(path.c_str(), mode);
}

void System::releaseFreeMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

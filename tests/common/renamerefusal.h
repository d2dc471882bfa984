#ifndef TESTS_COMMON_RENAMEREFUSAL_H
#define TESTS_COMMON_RENAMEREFUSAL_H

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include <fcntl.h>

// While it lives, renames onto the given name (every one, or the first times ones)
// fail with EPERM, as the system
// refuses it for an immutable file, a file of another user in a sticky directory or
// on a network file system that declines. Root can make no such refusal on every file
// system, so the test executable brings its own rename, which the library's calls
// reach; one source of the executable defines it as
//     extern "C" int rename(const char* from, const char* to) noexcept
//     { return RenameRefusal::rename(from, to); }
class RenameRefusal
{
public:
    explicit RenameRefusal(std::string target, int times = -1)
    {
        refused() = std::move(target);
        left() = times;
    }
    ~RenameRefusal() { refused().clear(); }
    RenameRefusal(const RenameRefusal&) = delete;
    RenameRefusal& operator=(const RenameRefusal&) = delete;

    static int rename(const char* from, const char* to)
    {
        if (!refused().empty() && refused() == to && left() != 0) {
            if (left() > 0) --left();
            errno = EPERM;
            return -1;
        }
        return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
    }

private:
    static int& left()
    {
        static int times = -1;
        return times;
    }
    static std::string& refused()
    {
        static std::string name;
        return name;
    }
};

#endif

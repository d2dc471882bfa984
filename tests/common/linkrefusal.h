#ifndef TESTS_COMMON_LINKREFUSAL_H
#define TESTS_COMMON_LINKREFUSAL_H

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// While one that is on lives, hard links fail with EPERM, as on a file system without
// them (a FAT file system answers so). Root can make no such refusal on every file
// system, so the test executable brings its own link, which the library's calls
// reach; one source of the executable defines it as
//     extern "C" int link(const char* from, const char* to) noexcept
//     { return LinkRefusal::link(from, to); }
class LinkRefusal
{
public:
    explicit LinkRefusal(bool on = true) { refused() = on; }
    ~LinkRefusal() { refused() = false; }
    LinkRefusal(const LinkRefusal&) = delete;
    LinkRefusal& operator=(const LinkRefusal&) = delete;

    static int link(const char* from, const char* to)
    {
        if (refused()) {
            errno = EPERM;
            return -1;
        }
        return ::linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
    }

private:
    static bool& refused()
    {
        static bool on = false;
        return on;
    }
};

#endif

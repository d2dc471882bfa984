#ifndef TESTS_COMMON_SMALLTMPFS_H
#define TESTS_COMMON_SMALLTMPFS_H

#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A small file system of its own on an empty directory, for running out of room
// (tmpfs, which needs the right to mount: mounted() is false where it is refused).
class SmallTmpfs
{
public:
    SmallTmpfs(const std::string& directory, std::uint64_t bytes) : directory_(directory)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", directory_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallTmpfs()
    {
        if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }

    // Fills the file system with the file filler until only room for a file of bytes
    // is left (at least one block); true when that succeeded.
    bool leaveRoomFor(const std::string& filler, std::uint64_t bytes) const
    {
        struct statvfs info;
        if (::statvfs(directory_.c_str(), &info) != 0) return false;
        const std::uint64_t block = info.f_frsize;
        const std::uint64_t room = (bytes + block - 1) / block * block;
        const std::uint64_t free = std::uint64_t(info.f_bavail) * block;
        if (free < room) return false;
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::string page(block, 'f');
        bool ok = true;
        for (std::uint64_t done = 0; ok && done < free - room; done += block)
            ok = ::write(fd, page.data(), page.size()) == ssize_t(page.size());
        ::close(fd);
        return ok;
    }

private:
    std::string directory_;
    bool mounted_ = false;
};

#endif

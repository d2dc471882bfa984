#include "foundation/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <locale>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/exception.h"

namespace {

std::string directoryOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a write to path ends in: symbolic links are followed (relative targets
// from the link's own directory) until a non-link or a missing name is reached.
std::string finalTarget(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string link(static_cast<std::string::size_type>(info.st_size > 0 ? info.st_size : 0) + 256, '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::string::size_type>(length) >= link.size()) return current;
        link.resize(static_cast<std::string::size_type>(length));
        if (link.empty()) return current;
        current = link[0] == '/' ? link : directoryOf(current) + "/" + link;
    }
    return current;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& fileName, const std::string& where)
    : fileName_(fileName), where_(where), committed_(false)
{
    targetName_ = finalTarget(fileName_);

    // Created with 0666 so that a new file gets the umask's usual bits; a replaced
    // file passes its own permission bits on.
    struct stat old;
    const bool replaces = ::stat(targetName_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::random_device seed;
    std::mt19937 random(seed());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string name = targetName_ + ".tmp-";
        for (int k = 0; k < 6; ++k) name += letters[random() % (sizeof(letters) - 1)];
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            tempName_ = name;
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0) raiseFile<FileWriteError>(where_, "Cannot open file for writing", fileName_);
    const bool modeSet = !replaces || ::fchmod(fd, old.st_mode & 07777) == 0;
    ::close(fd);
    if (!modeSet) {
        std::remove(tempName_.c_str());
        raiseFile<FileWriteError>(where_, "Cannot open file for writing", fileName_);
    }
    out_.open(tempName_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out_.is_open()) {
        std::remove(tempName_.c_str());
        raiseFile<FileWriteError>(where_, "Cannot open file for writing", fileName_);
    }
    out_.imbue(std::locale::classic());
}

AtomicFile::~AtomicFile()
{
    if (!committed_) {
        // A writer may have left an exception mask on the stream: closing after a
        // failed write must not raise again while an error unwinds.
        out_.exceptions(std::ios_base::goodbit);
        if (out_.is_open()) out_.close();
        std::remove(tempName_.c_str());
    }
}

void AtomicFile::commit(const std::function<void()>& beforeReplace)
{
    out_.exceptions(std::ios_base::goodbit);
    if (!out_) raiseFile<FileWriteError>(where_, "Error writing file", fileName_);
    out_.close();
    if (out_.fail()) raiseFile<FileWriteError>(where_, "Error closing file", fileName_);
    // The data reaches the disk before the name does.
    const int fd = ::open(tempName_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) raiseFile<FileWriteError>(where_, "Error closing file", fileName_);
    if (beforeReplace) beforeReplace();
    if (std::rename(tempName_.c_str(), targetName_.c_str()) != 0)
        raiseFile<FileWriteError>(where_, "Cannot replace file", fileName_);
    committed_ = true;
    const int directory = ::open(directoryOf(targetName_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

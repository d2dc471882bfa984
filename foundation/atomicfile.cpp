#include "foundation/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <locale>
#include <random>
#include <utility>
#include <vector>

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

std::string randomLetters()
{
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    for (int k = 0; k < 6; ++k) text += letters[random() % (sizeof(letters) - 1)];
    return text;
}

bool present(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// A file system that cannot hold modes (FAT through a user-space driver, some network
// mounts) refuses to set them: the file is then written without.
bool modeUnsupported(int error)
{
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP;
}

bool setMode(int fd, mode_t mode)
{
    return ::fchmod(fd, mode) == 0 || modeUnsupported(errno);
}

// Set-ID bits, which a write by a saver without CAP_FSETID clears: bits that hold them
// are set again once the file is written.
bool hasSetId(mode_t mode)
{
    return (mode & (S_ISUID | S_ISGID)) != 0;
}

// The permission bits of a file that takes the place of one of another group: its
// group's bits no wider than those the old file gave its group or everyone else, and
// no set-group-ID bit, which would lend the new group to whoever runs it.
mode_t withoutGroupGain(mode_t mode)
{
    return (mode & ~(S_ISGID | S_IRWXG)) | (mode & S_IRWXG & ((mode & S_IRWXO) << 3));
}

// Creates the new file name, open for writing, to take the place of the file whose
// status is old: in old's group, with old's permission bits set after the group (a
// change of group can clear set-ID bits). Where the group cannot be given (the saver is
// not a member of it), the file stays in the saver's group with withoutGroupGain's
// bits. It is created with created less the umask, the bits kept where the file system
// refuses modes; a file that comes into being in another group than old's is made
// again with those bits narrowed before anything is written, so that no one holds it
// open through bits its group should not have. mode receives the bits given. -1 with
// errno set when that fails, and nothing of name left.
int createReplacement(const std::string& name, const struct stat& old, mode_t created, mode_t& mode)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int fd = ::open(name.c_str(), flags, created);
    if (fd < 0) return -1;
    struct stat made;
    int error = ::fstat(fd, &made) == 0 ? 0 : errno;
    if (error == 0 && made.st_gid != old.st_gid) {
        ::close(fd);
        ::unlink(name.c_str());
        fd = ::open(name.c_str(), flags, withoutGroupGain(created));
        if (fd < 0) return -1;
    }
    if (error == 0) {
        const bool grouped = made.st_gid == old.st_gid || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        mode = grouped ? old.st_mode & 07777 : withoutGroupGain(old.st_mode & 07777);
        if (!setMode(fd, mode)) error = errno;
    }
    if (error == 0) return fd;
    ::close(fd);
    ::unlink(name.c_str());
    errno = error;
    return -1;
}

// Copies source to the new file target with source's group and permission bits
// (createReplacement), synced; on failure nothing of target stays and errno tells why.
bool copyFile(const std::string& source, const std::string& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info;
    mode_t mode = 0;
    const int out = ::fstat(in, &info) == 0 ? createReplacement(target, info, info.st_mode & 07777, mode) : -1;
    int error = out < 0 ? errno : 0;
    char buffer[65536];
    for (ssize_t n = 1; error == 0 && n > 0;) {
        n = ::read(in, buffer, sizeof buffer);
        if (n < 0) error = errno;
        for (ssize_t done = 0; error == 0 && done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) error = errno;
            else done += w;
        }
    }
    if (error == 0 && hasSetId(mode) && !setMode(out, mode)) error = errno;
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (out >= 0 && ::close(out) != 0 && error == 0) error = errno;
    ::close(in);
    if (error != 0 && out >= 0) ::unlink(target.c_str());
    errno = error;
    return error == 0;
}

// The backups of one commit: made before the rename, and either kept (the oldest
// dropped) once it succeeded or undone.
class Backups
{
public:
    // Moves name~1 ... name~(count - 1) one number up, the last one aside, and makes
    // name~1 of file. False (with nothing changed and errno set) when that fails.
    bool make(const std::string& name, const std::string& file, int count)
    {
        for (int i = count; i >= 1; --i) {
            const std::string from = name + "~" + std::to_string(i);
            if (!present(from)) continue;
            std::string to = name + "~" + std::to_string(i + 1);
            if (i == count) {
                do to = from + ".tmp-" + randomLetters();
                while (present(to));
                dropped_ = to;
            }
            if (std::rename(from.c_str(), to.c_str()) != 0) return fail();
            moves_.emplace_back(from, to);
        }
        const std::string first = name + "~1";
        if (::link(file.c_str(), first.c_str()) != 0 && !copyFile(file, first)) return fail();
        made_ = first;
        return true;
    }
    // Puts everything back as it was; errno is kept.
    void undo()
    {
        const int error = errno;
        if (!made_.empty()) ::unlink(made_.c_str());
        made_.clear();
        for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) std::rename(move->second.c_str(), move->first.c_str());
        moves_.clear();
        dropped_.clear();
        errno = error;
    }
    // Drops the oldest backup; one that cannot go (a directory, a refused deletion)
    // stays under the name it was set aside under, as its number now holds a newer one.
    void keep()
    {
        if (!dropped_.empty()) ::unlink(dropped_.c_str());
    }

private:
    bool fail()
    {
        undo();
        return false;
    }
    std::vector<std::pair<std::string, std::string>> moves_;
    std::string dropped_;
    std::string made_;
};

}  // namespace

AtomicFile::AtomicFile(const std::string& fileName, const std::string& where)
    : fileName_(fileName), where_(where), committed_(false), backups_(0), setIdMode_(0)
{
    targetName_ = finalTarget(fileName_);

    // Created with 0666 so that a new file gets the umask's usual bits; a replaced
    // file passes its own group and permission bits on, at creation (less the umask,
    // so that a private file stays private where fchmod is refused) and exactly after
    // the group (createReplacement).
    struct stat old;
    const bool replaces = ::stat(targetName_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // The owner may write the file it is about to reopen, whatever the old bits.
    const mode_t created = replaces ? (old.st_mode & 0777) | S_IRUSR | S_IWUSR : 0666;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const std::string name = targetName_ + ".tmp-" + randomLetters();
        mode_t mode = 0;
        fd = replaces ? createReplacement(name, old, created, mode)
                      : ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
        if (fd >= 0) {
            tempName_ = name;
            if (hasSetId(mode)) setIdMode_ = mode;
        } else if (errno != EEXIST)
            break;
    }
    if (fd < 0) raiseFile<FileWriteError>(where_, "Cannot open file for writing", fileName_);
    ::close(fd);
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

void AtomicFile::setBackups(int count, std::function<bool(const std::string& reason)> replaceWithoutBackup)
{
    backups_ = count;
    replaceWithoutBackup_ = std::move(replaceWithoutBackup);
}

void AtomicFile::commit()
{
    out_.exceptions(std::ios_base::goodbit);
    if (!out_) raiseFile<FileWriteError>(where_, "Error writing file", fileName_);
    out_.close();
    if (out_.fail()) raiseFile<FileWriteError>(where_, "Error closing file", fileName_);
    // The data reaches the disk before the name does, with the set-ID bits the
    // writes may have cleared.
    const int fd = ::open(tempName_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && (setIdMode_ == 0 || setMode(fd, setIdMode_)) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) raiseFile<FileWriteError>(where_, "Error closing file", fileName_);

    // Only a regular file that is there has a version to keep.
    Backups backups;
    struct stat old;
    if (backups_ > 0 && ::stat(targetName_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        !backups.make(fileName_, targetName_, backups_)) {
        const int error = errno;
        const bool replace = replaceWithoutBackup_ && replaceWithoutBackup_(std::strerror(error));
        errno = error;
        if (!replace) raiseFile<FileWriteError>(where_, "Cannot back up file", fileName_);
    }
    if (std::rename(tempName_.c_str(), targetName_.c_str()) != 0) {
        backups.undo();
        raiseFile<FileWriteError>(where_, "Cannot replace file", fileName_);
    }
    committed_ = true;
    backups.keep();
    const int directory = ::open(directoryOf(targetName_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

#include "foundation/atomicfile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/linkrefusal.h"
#include "tests/common/renamerefusal.h"
#include "tests/common/smalltmpfs.h"
#include "tests/common/tempdir.h"

// The library's renames pass through the refusal of the tests (its hard links through
// LinkRefusal, by the link that atomicfileset_test.cpp defines).
extern "C" int rename(const char* from, const char* to) noexcept
{
    return RenameRefusal::rename(from, to);
}

// Failures that root cannot bring about on every file system, made on demand: the
// library's fchmod and unlink reach the test executable's own, which fail while a
// refusal lives.
namespace atomicfile_test {

// Every fchmod fails with the given errno, as on a file system without modes.
class ModeRefusal
{
public:
    explicit ModeRefusal(int error) { refused() = error; }
    ~ModeRefusal() { refused() = 0; }
    ModeRefusal(const ModeRefusal&) = delete;
    ModeRefusal& operator=(const ModeRefusal&) = delete;

    static int fchmod(int fd, mode_t mode)
    {
        if (refused() != 0) {
            errno = refused();
            return -1;
        }
        return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
    }

private:
    static int& refused()
    {
        static int error = 0;
        return error;
    }
};

// Deletions of the names that begin with prefix fail with EBUSY.
class UnlinkRefusal
{
public:
    explicit UnlinkRefusal(std::string prefix) { refused() = std::move(prefix); }
    ~UnlinkRefusal() { refused().clear(); }
    UnlinkRefusal(const UnlinkRefusal&) = delete;
    UnlinkRefusal& operator=(const UnlinkRefusal&) = delete;

    static int unlink(const char* name)
    {
        if (!refused().empty() && std::string(name).rfind(refused(), 0) == 0) {
            errno = EBUSY;
            return -1;
        }
        return ::unlinkat(AT_FDCWD, name, 0);
    }

private:
    static std::string& refused()
    {
        static std::string prefix;
        return prefix;
    }
};

}  // namespace atomicfile_test

extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    return atomicfile_test::ModeRefusal::fchmod(fd, mode);
}

extern "C" int unlink(const char* name) noexcept
{
    return atomicfile_test::UnlinkRefusal::unlink(name);
}

// This source's names, kept apart from those of the other sources of its unity batch.
namespace atomicfile_test {

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary);
    out << text;
}

mode_t modeOf(const std::string& name)
{
    struct stat info;
    EXPECT_EQ(::stat(name.c_str(), &info), 0);
    return info.st_mode & 07777;
}

void save(const std::string& name, const std::string& text)
{
    AtomicFile file(name, "save");
    file.stream() << text;
    file.commit();
}

// Only the target file is left in the directory: no temporary file stays behind.
int entries(const fs::path& directory)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(directory)) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(AtomicFile, NewFileGetsTheUmaskMode)
{
    const TempDir dir;
    const std::string name = dir.file("new.txt");
    const mode_t previous = ::umask(022);
    save(name, "one");
    ::umask(027);
    save(dir.file("other.txt"), "two");
    ::umask(previous);
    EXPECT_EQ(contents(name), "one");
    EXPECT_EQ(modeOf(name), 0644u);
    EXPECT_EQ(modeOf(dir.file("other.txt")), 0640u);
}

TEST(AtomicFile, ReplacedFileKeepsItsMode)
{
    const TempDir dir;
    const std::string name = dir.file("kept.txt");
    for (const mode_t mode : {0600u, 0640u, 0755u, 0604u}) {
        writeFile(name, "old");
        ASSERT_EQ(::chmod(name.c_str(), mode), 0);
        save(name, "new");
        EXPECT_EQ(contents(name), "new");
        EXPECT_EQ(modeOf(name), mode);
    }
    EXPECT_EQ(entries(dir.path()), 1);
}

// A file system that refuses modes (ENOSYS from a user-space FAT driver, EPERM from a
// network mount, EOPNOTSUPP) still takes the save, the file with the old mode less the
// umask, as it was created; any other refusal fails it and leaves the old file.
TEST(AtomicFile, AModeTheFileSystemCannotHoldDoesNotStopTheSave)
{
    const TempDir dir;
    const std::string name = dir.file("kept.txt");
    const mode_t previous = ::umask(022);
    for (const int error : {ENOSYS, EPERM, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(error));
        writeFile(name, "old");
        ASSERT_EQ(::chmod(name.c_str(), 0600), 0);
        {
            const ModeRefusal refusal(error);
            save(name, "new");
        }
        EXPECT_EQ(contents(name), "new");
        EXPECT_EQ(modeOf(name), 0600u);
        EXPECT_EQ(entries(dir.path()), 1);
    }
    ::umask(previous);
    writeFile(name, "old");
    try {
        const ModeRefusal refusal(EIO);
        save(name, "new");
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhat(), "Cannot open file for writing");
        EXPECT_EQ(e.getFile(), name);
    }
    EXPECT_EQ(contents(name), "old");
    EXPECT_EQ(entries(dir.path()), 1);
}

// Where modes are refused, a private file stays private whatever the umask lets
// through: the temporary file is created with the old mode, not opened up to 0666.
TEST(AtomicFile, APrivateFileStaysPrivateWhereModesAreRefused)
{
    const TempDir dir;
    const std::string name = dir.file("private.txt");
    const mode_t previous = ::umask(0);
    for (const mode_t mask : {0u, 02u, 022u}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        writeFile(name, "old");
        ASSERT_EQ(::chmod(name.c_str(), 0600), 0);
        {
            const ModeRefusal refusal(EPERM);
            save(name, "new");
        }
        EXPECT_EQ(contents(name), "new");
        EXPECT_EQ(modeOf(name) & 077, 0u);
        EXPECT_EQ(modeOf(name), 0600u);
        EXPECT_EQ(entries(dir.path()), 1);
    }
    // A new file is still created with 0666 less the umask.
    ::umask(02);
    {
        const ModeRefusal refusal(EPERM);
        save(dir.file("new.txt"), "one");
    }
    ::umask(previous);
    EXPECT_EQ(modeOf(dir.file("new.txt")), 0664u);
}

TEST(AtomicFile, SymbolicLinkStaysALink)
{
    const TempDir dir;
    fs::create_directory(dir.path() / "data");
    const std::string target = dir.file("data/real.txt");
    writeFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // A relative link, and a link to that link.
    fs::create_symlink("data/real.txt", dir.path() / "link.txt");
    fs::create_symlink("link.txt", dir.path() / "link2.txt");

    save(dir.file("link.txt"), "first");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
    EXPECT_EQ(contents(target), "first");
    EXPECT_EQ(modeOf(target), 0640u);

    save(dir.file("link2.txt"), "second");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link2.txt"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
    EXPECT_EQ(contents(target), "second");
    EXPECT_EQ(entries(dir.path()), 3);
    EXPECT_EQ(entries(dir.path() / "data"), 1);
}

TEST(AtomicFile, DanglingLinkCreatesItsTarget)
{
    const TempDir dir;
    fs::create_symlink("made.txt", dir.path() / "link.txt");
    save(dir.file("link.txt"), "text");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
    EXPECT_EQ(contents(dir.file("made.txt")), "text");
}

TEST(AtomicFile, FailedOrAbandonedWriteLeavesTheOldFile)
{
    const TempDir dir;
    const std::string name = dir.file("old.txt");
    writeFile(name, "previous");
    try {
        AtomicFile file(name, "save");
        file.stream() << "partial";
        file.stream().setstate(std::ios::badbit);
        file.commit();
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhere(), "save");
        EXPECT_EQ(e.getFile(), name);
    }
    EXPECT_EQ(contents(name), "previous");
    {
        AtomicFile file(name, "save");
        file.stream() << "never committed";
    }
    EXPECT_EQ(contents(name), "previous");
    EXPECT_EQ(entries(dir.path()), 1);
}

TEST(AtomicFile, WritesPastTheFileSizeLimitFailCleanly)
{
    const TempDir dir;
    const std::string name = dir.file("old.txt");
    writeFile(name, "previous");
    const std::string block(10000, 'x');
    // A stream left with an exception mask after a failed write: abandoning the
    // file must not raise again while the error unwinds.
    const LimitedCall abandoned = callUnderFileSizeLimit(4096, [&] {
        AtomicFile file(name, "save");
        file.stream().exceptions(std::ios::badbit | std::ios::failbit);
        try {
            for (int i = 0; i < 100; ++i) file.stream() << block.substr(0, 100) << std::endl;
        } catch (const std::exception&) {
            raiseFile<FileWriteError>("save", "Error writing file", name);
        }
    });
    EXPECT_TRUE(abandoned.returned);
    EXPECT_EQ(abandoned.outcome, "FileWriteError");
    // A failure that commit finds, whatever mask the writer left.
    for (const bool masked : {false, true}) {
        const LimitedCall committed = callUnderFileSizeLimit(4096, [&] {
            AtomicFile file(name, "save");
            if (masked) file.stream().exceptions(std::ios::badbit);
            try {
                file.stream() << block.substr(0, 4000);
                file.stream() << block.substr(0, 4000);
            } catch (const std::exception&) {
                // The writer's own mask reported it; commit still has to.
            }
            file.commit();
        });
        EXPECT_TRUE(committed.returned) << masked;
        EXPECT_EQ(committed.outcome, "FileWriteError") << masked;
        EXPECT_EQ(committed.file, name);
    }
    EXPECT_EQ(contents(name), "previous");
    EXPECT_EQ(entries(dir.path()), 1);
}

// Backups numbered 1 to 6 beside name, each holding "b" and its number; number 0 is
// the file itself.
std::map<int, std::string> backupsOf(const std::string& name)
{
    std::map<int, std::string> found;
    for (int i = 0; i <= 6; ++i) {
        const std::string file = i == 0 ? name : name + "~" + std::to_string(i);
        if (fs::exists(fs::symlink_status(file))) found[i] = contents(file);
    }
    return found;
}

void makeBackups(const std::string& name, const std::map<int, std::string>& files)
{
    for (const auto& [i, text] : files) writeFile(i == 0 ? name : name + "~" + std::to_string(i), text);
}

ino_t inodeOf(const std::string& name)
{
    struct stat info;
    EXPECT_EQ(::stat(name.c_str(), &info), 0) << name;
    return info.st_ino;
}

// Makes a file immutable while it lives, where the file system and the process's
// rights allow it (ext4 as root; not tmpfs, not without CAP_LINUX_IMMUTABLE).
class Immutable
{
public:
    explicit Immutable(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC))
    {
        int flags = 0;
        made_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
                (flags |= FS_IMMUTABLE_FL, ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
    }
    ~Immutable()
    {
        int flags = 0;
        if (made_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool made() const { return made_; }

private:
    int fd_;
    bool made_ = false;
};

// Backups kept with count, before and after a save.
struct BackupCase {
    int count;
    std::map<int, std::string> before;
    std::map<int, std::string> after;
};

// The replaced version becomes ~1, the others move one number up as far as count, the
// last one dropped; numbers that do not exist stay free, and numbers past count stay.
// ~1 is the replaced file itself (its inode, its mode), not a copy.
TEST(AtomicFile, BackupsMoveUpWithTheReplacement)
{
    const BackupCase cases[] = {
        {5,
         {{0, "old"}, {1, "b1"}, {2, "b2"}, {3, "b3"}, {4, "b4"}, {5, "b5"}},
         {{0, "new"}, {1, "old"}, {2, "b1"}, {3, "b2"}, {4, "b3"}, {5, "b4"}}},
        {5, {{0, "old"}, {1, "b1"}, {3, "b3"}}, {{0, "new"}, {1, "old"}, {2, "b1"}, {4, "b3"}}},
        {5, {{0, "old"}, {6, "b6"}}, {{0, "new"}, {1, "old"}, {6, "b6"}}},
        {3, {{0, "old"}, {1, "b1"}, {2, "b2"}, {3, "b3"}, {4, "b4"}}, {{0, "new"}, {1, "old"}, {2, "b1"}, {3, "b2"}, {4, "b4"}}},
        {1, {{0, "old"}, {1, "b1"}, {2, "b2"}}, {{0, "new"}, {1, "old"}, {2, "b2"}}},
        {0, {{0, "old"}, {1, "b1"}}, {{0, "new"}, {1, "b1"}}},
        {-2, {{0, "old"}, {1, "b1"}}, {{0, "new"}, {1, "b1"}}},
        // A first save has no version to keep.
        {5, {{2, "b2"}}, {{0, "new"}, {2, "b2"}}},
    };
    for (const auto& k : cases) {
        const TempDir dir;
        const std::string name = dir.file("F");
        makeBackups(name, k.before);
        const bool replaces = k.before.count(0) > 0;
        if (replaces) ::chmod(name.c_str(), 0640);
        const ino_t old = replaces ? inodeOf(name) : 0;
        AtomicFile file(name, "save");
        file.setBackups(k.count, [](const std::string&) {
            ADD_FAILURE() << "asked";
            return false;
        });
        file.stream() << "new";
        file.commit();
        EXPECT_EQ(backupsOf(name), k.after) << k.count;
        EXPECT_EQ(entries(dir.path()), int(k.after.size()));
        if (replaces && k.count > 0) {
            EXPECT_EQ(inodeOf(name + "~1"), old);
            EXPECT_EQ(modeOf(name + "~1"), 0640u);
            EXPECT_EQ(fs::hard_link_count(name + "~1"), 1u);
        }
        if (replaces) {
            EXPECT_EQ(modeOf(name), 0640u);
        }
    }
}

// A symbolic link: its target is replaced and the backups go beside the link, named
// after it, holding the target's previous text.
TEST(AtomicFile, BackupsOfALinkAreNamedAfterTheLink)
{
    const TempDir dir;
    fs::create_directory(dir.path() / "data");
    writeFile(dir.file("data/real.txt"), "old");
    writeFile(dir.file("link.txt~1"), "b1");
    fs::create_symlink("data/real.txt", dir.path() / "link.txt");
    AtomicFile file(dir.file("link.txt"), "save");
    file.setBackups(5);
    file.stream() << "new";
    file.commit();
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
    EXPECT_EQ(contents(dir.file("data/real.txt")), "new");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "link.txt~1"));
    EXPECT_EQ(contents(dir.file("link.txt~1")), "old");
    EXPECT_EQ(contents(dir.file("link.txt~2")), "b1");
    EXPECT_EQ(entries(dir.path() / "data"), 1);
}

// A commit that does not replace the file leaves it and every backup as they were:
// a failed write, a write past the size limit, a refused rename (with its reason in
// errno), a backup that cannot be made and is not agreed to.
TEST(AtomicFile, ACommitThatDoesNotReplaceLeavesEveryBackup)
{
    const TempDir dir;
    const std::string name = dir.file("F");
    const std::map<int, std::string> before{{0, "old"}, {1, "b1"}, {2, "b2"}, {3, "b3"}, {4, "b4"}, {5, "b5"}};
    makeBackups(name, before);
    const auto expectUnchanged = [&](const char* what) {
        EXPECT_EQ(backupsOf(name), before) << what;
        EXPECT_EQ(entries(dir.path()), 6) << what;
    };
    try {
        AtomicFile file(name, "save");
        file.setBackups(5);
        file.stream() << "partial";
        file.stream().setstate(std::ios::badbit);
        file.commit();
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError&) {
    }
    expectUnchanged("bad stream");
    const LimitedCall limited = callUnderFileSizeLimit(4096, [&] {
        AtomicFile file(name, "save");
        file.setBackups(5);
        file.stream() << std::string(10000, 'x');
        file.commit();
    });
    EXPECT_EQ(limited.outcome, "FileWriteError");
    expectUnchanged("size limit");

    for (int round = 0; round < 3; ++round) {
        const RenameRefusal refusal(name);
        try {
            AtomicFile file(name, "save");
            file.setBackups(5);
            file.stream() << "refused";
            errno = 0;
            file.commit();
            ADD_FAILURE() << "no error raised";
        } catch (const FileWriteError& e) {
            EXPECT_EQ(errno, EPERM);
            EXPECT_EQ(e.getWhat(), "Cannot replace file");
            EXPECT_EQ(e.getFile(), name);
        }
        expectUnchanged("refused rename");
    }

    // A backup that cannot move (its rename refused half-way through the rotation): the
    // question comes with everything back in place. Refused, nothing changes; agreed,
    // the file is replaced and the backups stay as they were.
    std::map<int, std::string> expected = before;
    for (const bool agreed : {false, true}) {
        // Once: moving ~3 back is not refused.
        const RenameRefusal refusal(name + "~3", 1);
        std::vector<std::string> reasons;
        try {
            AtomicFile file(name, "save");
            file.setBackups(5, [&](const std::string& reason) {
                reasons.push_back(reason);
                EXPECT_EQ(backupsOf(name), expected);
                EXPECT_EQ(entries(dir.path()), 7);
                return agreed;
            });
            file.stream() << "without backup";
            file.commit();
            EXPECT_TRUE(agreed);
        } catch (const FileWriteError& e) {
            EXPECT_FALSE(agreed);
            EXPECT_EQ(e.getWhat(), "Cannot back up file");
            EXPECT_EQ(errno, EPERM);
        }
        EXPECT_EQ(reasons, std::vector<std::string>{std::strerror(EPERM)});
        if (agreed) expected[0] = "without backup";
        EXPECT_EQ(backupsOf(name), expected) << agreed;
        EXPECT_EQ(entries(dir.path()), 6);
    }
    // No function to ask: the same as a refusal.
    {
        const RenameRefusal refusal(name + "~3", 1);
        EXPECT_THROW(
            {
                AtomicFile file(name, "save");
                file.setBackups(5);
                file.stream() << "unasked";
                file.commit();
            },
            FileWriteError);
    }
    EXPECT_EQ(backupsOf(name), expected);
}

// The oldest backup, set aside, cannot be deleted once the file is replaced: it stays
// under the name it was set aside under (name~count.tmp-XXXXXX), and the backup that
// has taken its number, with one backup the version just replaced, stays whole.
TEST(AtomicFile, AnOldestBackupThatCannotGoStaysApart)
{
    const BackupCase cases[] = {
        {1, {{0, "old"}, {1, "b1"}}, {{0, "new"}, {1, "old"}}},
        {3, {{0, "old"}, {1, "b1"}, {2, "b2"}, {3, "b3"}}, {{0, "new"}, {1, "old"}, {2, "b1"}, {3, "b2"}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.count);
        const TempDir dir;
        const std::string name = dir.file("F");
        makeBackups(name, k.before);
        const std::string setAside = "F~" + std::to_string(k.count) + ".tmp-";
        {
            const UnlinkRefusal refusal(name + "~" + std::to_string(k.count) + ".tmp-");
            AtomicFile file(name, "save");
            file.setBackups(k.count);
            file.stream() << "new";
            file.commit();
        }
        EXPECT_EQ(backupsOf(name), k.after);
        std::vector<std::string> apart;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(setAside, 0) == 0 && file.size() == setAside.size() + 6) apart.push_back(contents(entry.path()));
        }
        EXPECT_EQ(apart, std::vector<std::string>{k.before.rbegin()->second});
        EXPECT_EQ(entries(dir.path()), int(k.after.size()) + 1);
    }
}

// A link whose name leaves no room for "~1" in a file name: no backup can be made,
// neither linked nor copied; the question names the reason.
TEST(AtomicFile, ABackupNameTooLongIsAskedAbout)
{
    const TempDir dir;
    writeFile(dir.file("real"), "old");
    const std::string link = dir.file(std::string(NAME_MAX - 1, 'n'));
    fs::create_symlink("real", link);
    for (const bool agreed : {false, true}) {
        std::vector<std::string> reasons;
        try {
            AtomicFile file(link, "save");
            file.setBackups(1, [&](const std::string& reason) {
                reasons.push_back(reason);
                return agreed;
            });
            file.stream() << "new";
            file.commit();
            EXPECT_TRUE(agreed);
        } catch (const FileWriteError& e) {
            EXPECT_FALSE(agreed);
            EXPECT_EQ(errno, ENAMETOOLONG);
        }
        EXPECT_EQ(reasons, std::vector<std::string>{std::strerror(ENAMETOOLONG)});
        EXPECT_EQ(contents(dir.file("real")), agreed ? "new" : "old");
        EXPECT_EQ(entries(dir.path()), 2);
    }
}

// An immutable file refuses the link, so ~1 is a copy, and the rename: every backup
// stays. Only where immutable files can be made.
TEST(AtomicFile, AnImmutableFileKeepsEveryBackup)
{
    const TempDir dir;
    const std::string name = dir.file("F");
    const std::map<int, std::string> before{{0, "old"}, {1, "b1"}, {2, "b2"}, {3, "b3"}, {4, "b4"}, {5, "b5"}};
    makeBackups(name, before);
    {
        const Immutable immutable(name);
        if (!immutable.made()) GTEST_SKIP() << "no immutable file can be made here";
        for (int round = 0; round < 3; ++round) {
            AtomicFile file(name, "save");
            file.setBackups(5);
            file.stream() << "new";
            EXPECT_THROW(file.commit(), FileWriteError);
            EXPECT_EQ(errno, EPERM);
            EXPECT_EQ(backupsOf(name), before);
        }
    }
    EXPECT_EQ(entries(dir.path()), 6);
}

// On a nearly full file system, room for the new file is enough: the backups move by
// renames and ~1 is a link. Five backups; then only ~1 and ~2 with one free block.
TEST(AtomicFile, BackupsNeedNoRoom)
{
    const TempDir dir;
    const std::string root = dir.file("small");
    fs::create_directory(root);
    const SmallTmpfs tmpfs(root, 256 * 1024);
    if (!tmpfs.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string name = root + "/F";
    const std::string big(20000, 'o');
    for (const bool few : {false, true}) {
        std::map<int, std::string> files{{0, big}, {1, "b1" + big}, {2, "b2" + big}};
        if (!few)
            for (int i = 3; i <= 5; ++i) files[i] = "b" + std::to_string(i) + big;
        makeBackups(name, files);
        const std::string text = few ? "new" : std::string(19000, 'n');
        ASSERT_TRUE(tmpfs.leaveRoomFor(root + "/filler", text.size()));
        AtomicFile file(name, "save");
        file.setBackups(5);
        file.stream() << text;
        file.commit();
        std::map<int, std::string> expected{{0, text}, {1, files[0]}};
        for (int i = 1; i <= (few ? 2 : 4); ++i) expected[i + 1] = files[i];
        EXPECT_EQ(backupsOf(name), expected) << few;
        fs::remove(root + "/filler");
        for (int i = 0; i <= 6; ++i) fs::remove(i == 0 ? name : name + "~" + std::to_string(i));
    }
}

gid_t groupOf(const std::string& name)
{
    struct stat info;
    EXPECT_EQ(::stat(name.c_str(), &info), 0) << name;
    return info.st_gid;
}

// A group of the system other than the process's and nobody's, for files of another
// group; none where the system has no such group.
std::optional<gid_t> otherGroup()
{
    const passwd* nobody = ::getpwnam("nobody");
    for (const char* name : {"daemon", "users", "bin", "sys", "adm"}) {
        const group* found = ::getgrnam(name);
        if (found && found->gr_gid != ::getegid() && (!nobody || found->gr_gid != nobody->pw_gid)) return found->gr_gid;
    }
    return std::nullopt;
}

// Sets the umask while it lives.
class Umask
{
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

// A file of another group keeps its group and its mode, set-ID bits too (a change of
// group clears them), and so does its backup, a link or a copy; a link's target too.
TEST(AtomicFile, ASaveKeepsTheFilesGroup)
{
    const std::optional<gid_t> group = otherGroup();
    if (!group) GTEST_SKIP() << "no group other than the process's";
    const Umask mask(022);
    for (const mode_t mode : {0640u, 0660u, 02750u, 06710u}) {
        for (const bool copied : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::oct << mode << (copied ? " copied" : " linked"));
            const TempDir dir;
            const std::string name = dir.file("F");
            writeFile(name, "old");
            if (::chown(name.c_str(), static_cast<uid_t>(-1), *group) != 0)
                GTEST_SKIP() << "files of another group cannot be made here";
            ASSERT_EQ(::chmod(name.c_str(), mode), 0);
            const ino_t old = inodeOf(name);
            {
                const LinkRefusal links(copied);
                AtomicFile file(name, "save");
                file.setBackups(1);
                file.stream() << "new";
                file.commit();
            }
            EXPECT_EQ(contents(name), "new");
            EXPECT_EQ(groupOf(name), *group);
            EXPECT_EQ(modeOf(name), mode);
            EXPECT_EQ(contents(name + "~1"), "old");
            EXPECT_EQ(inodeOf(name + "~1") != old, copied);
            EXPECT_EQ(groupOf(name + "~1"), *group);
            EXPECT_EQ(modeOf(name + "~1"), mode);
            EXPECT_EQ(entries(dir.path()), 2);
        }
    }
    const TempDir dir;
    fs::create_directory(dir.path() / "data");
    const std::string target = dir.file("data/real.txt");
    writeFile(target, "old");
    ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), *group), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
    fs::create_symlink("data/real.txt", dir.path() / "link.txt");
    save(dir.file("link.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(groupOf(target), *group);
    EXPECT_EQ(modeOf(target), 0660u);
    EXPECT_EQ(entries(dir.path() / "data"), 1);
}

// The group and mode of a saved file and of its backup, as a child process found them.
struct SavedAs {
    bool saved = false;
    int exitStatus = -1;
    gid_t gid = 0;
    mode_t mode = 0;
    gid_t backupGid = 0;
    mode_t backupMode = 0;
};

// Saves name with one backup, a copy (links refused), in a child process that runs as
// the user uid with the group gid and the supplementary groups extra, umask 022, with
// modes refused where asked.
SavedAs saveAs(uid_t uid, gid_t gid, const std::vector<gid_t>& extra, bool modesRefused, const std::string& name)
{
    SavedAs result;
    int channel[2];
    if (::pipe(channel) != 0) return result;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        int status = 1;
        SavedAs found;
        if (::setgroups(extra.size(), extra.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0) {
            ::umask(022);
            status = 2;
            try {
                const LinkRefusal links;
                std::optional<ModeRefusal> refusal;
                if (modesRefused) refusal.emplace(EPERM);
                AtomicFile file(name, "save");
                file.setBackups(1);
                file.stream() << "new";
                file.commit();
                struct stat saved, backup;
                if (::stat(name.c_str(), &saved) == 0 && ::stat((name + "~1").c_str(), &backup) == 0) {
                    found.saved = true;
                    found.gid = saved.st_gid;
                    found.mode = saved.st_mode & 07777;
                    found.backupGid = backup.st_gid;
                    found.backupMode = backup.st_mode & 07777;
                    status = 0;
                }
            } catch (...) {
                status = 3;
            }
        }
        const bool sent = ::write(channel[1], &found, sizeof found) == static_cast<ssize_t>(sizeof found);
        ::_exit(sent ? status : 4);
    }
    ::close(channel[1]);
    SavedAs found;
    const bool received = child > 0 && ::read(channel[0], &found, sizeof found) == static_cast<ssize_t>(sizeof found);
    ::close(channel[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        if (received) result = found;
        result.exitStatus = WEXITSTATUS(status);
        result.saved = result.saved && result.exitStatus == 0;
    }
    return result;
}

// A saver who may not give the file its group (one it is not a member of) saves it
// and its copied backup in its own group, which gains nothing: no bits wider than the
// old file gave its group or everyone else, no set-group-ID bit; where modes are
// refused, the bits it was created with are as narrow. A member keeps group and mode.
TEST(AtomicFile, AGroupThatCannotBeKeptGainsNothing)
{
    const passwd* nobody = ::getpwnam("nobody");
    const std::optional<gid_t> group = otherGroup();
    if (::geteuid() != 0 || !nobody || !group) GTEST_SKIP() << "needs root, the user nobody and another group";
    const uid_t uid = nobody->pw_uid;
    const gid_t own = nobody->pw_gid;
    struct Case {
        mode_t mode;
        bool member;
        bool modesRefused;
        mode_t expected;
    };
    const Case cases[] = {
        {0640, false, false, 0600},
        {0660, false, false, 0600},
        {0664, false, false, 0644},
        {0674, false, false, 0644},
        {0646, false, false, 0646},
        {0666, false, false, 0666},
        {02770, false, false, 0700},
        {0640, false, true, 0600},
        {0664, false, true, 0644},
        {0640, true, false, 0640},
        {0660, true, false, 0660},
        {02750, true, false, 02750},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << k.mode << (k.member ? " member" : "")
                                        << (k.modesRefused ? " modes refused" : ""));
        const TempDir dir;
        ASSERT_EQ(::chown(dir.path().c_str(), uid, own), 0);
        const std::string name = dir.file("F");
        writeFile(name, "old");
        ASSERT_EQ(::chown(name.c_str(), uid, *group), 0);
        ASSERT_EQ(::chmod(name.c_str(), k.mode), 0);
        const SavedAs saved =
            saveAs(uid, own, k.member ? std::vector<gid_t>{*group} : std::vector<gid_t>{}, k.modesRefused, name);
        ASSERT_TRUE(saved.saved) << "exit status " << saved.exitStatus;
        const gid_t expectedGroup = k.member ? *group : own;
        EXPECT_EQ(saved.gid, expectedGroup);
        EXPECT_EQ(saved.mode, k.expected) << std::oct << saved.mode;
        EXPECT_EQ(saved.backupGid, expectedGroup);
        EXPECT_EQ(saved.backupMode, k.expected) << std::oct << saved.backupMode;
        EXPECT_EQ(contents(name), "new");
        EXPECT_EQ(contents(name + "~1"), "old");
        EXPECT_EQ(entries(dir.path()), 2);
    }
}

TEST(AtomicFile, MissingDirectoryRaises)
{
    const TempDir dir;
    const std::string name = dir.file("absent/file.txt");
    try {
        AtomicFile file(name, "save");
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhat(), "Cannot open file for writing");
        EXPECT_EQ(e.getFile(), name);
    }
}

}  // namespace

}  // namespace atomicfile_test

#include "foundation/atomicfile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/tempdir.h"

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

// The hook runs once the new text is complete in the temporary file and the target
// still holds the old one; a failed write never runs it, and its error keeps the old file.
TEST(AtomicFile, BeforeReplaceRunsOnlyForACompleteFile)
{
    const TempDir dir;
    const std::string name = dir.file("old.txt");
    writeFile(name, "previous");
    int runs = 0;
    std::string seenTarget, seenTemporary;
    {
        AtomicFile file(name, "save");
        file.stream() << "new text";
        file.commit([&] {
            ++runs;
            seenTarget = contents(name);
            for (const auto& entry : fs::directory_iterator(dir.path()))
                if (entry.path().filename() != "old.txt") seenTemporary = contents(entry.path().string());
        });
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seenTarget, "previous");
    EXPECT_EQ(seenTemporary, "new text");
    EXPECT_EQ(contents(name), "new text");

    // A failed write: the hook is not run.
    try {
        AtomicFile file(name, "save");
        file.stream() << "partial";
        file.stream().setstate(std::ios::badbit);
        file.commit([&] { ++runs; });
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError&) {
    }
    EXPECT_EQ(runs, 1);
    const LimitedCall limited = callUnderFileSizeLimit(4096, [&] {
        AtomicFile file(name, "save");
        file.stream() << std::string(10000, 'x');
        bool ran = false;
        try {
            file.commit([&] { ran = true; });
        } catch (const FileWriteError&) {
        }
        return ran;
    });
    EXPECT_TRUE(limited.returned);
    EXPECT_EQ(limited.outcome, "false");

    // An error raised by the hook leaves the old file and no temporary file.
    try {
        AtomicFile file(name, "save");
        file.stream() << "refused";
        file.commit([] { raise<UsageError>("hook", "refused"); });
        ADD_FAILURE() << "no error raised";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.getWhat(), "refused");
    }
    EXPECT_EQ(contents(name), "new text");
    EXPECT_EQ(entries(dir.path()), 1);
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

/*
 * Checks path handling in two groups: functions that work on the text of a path alone, and
 * functions that ask the file system. The text group covers splitting names, tokenizing,
 * simplifying and cleaning file names, mostly through tables of inputs and expected results. The
 * other group builds real files, links, FIFOs and directories inside a TempDir, since existence,
 * file type and relative paths depend on what is on disk. Several operations come both as
 * class-wide functions taking a path and as members using the path given to the constructor, and
 * both forms must agree.
 */
#include "foundation/fileinfo.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/exception.h"
#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace fileinfo_test {

namespace {

using Tokens = std::vector<std::string>;

// The expected parts of one path. The directory keeps its trailing slash, so in each row dirName
// followed by fileName gives the path back.
struct NameCase
{
    const char* path;
    const char* fileName;
    const char* baseName;
    const char* suffixName;
    const char* dirName;
};

class FileInfoNames : public testing::TestWithParam<NameCase>
{
};

TEST_P(FileInfoNames, ClassWideAndMemberAgree)
{
    const NameCase c = GetParam();
    EXPECT_EQ(FileInfo::fileName(c.path), c.fileName);
    EXPECT_EQ(FileInfo::baseName(c.path), c.baseName);
    EXPECT_EQ(FileInfo::suffixName(c.path), c.suffixName);
    EXPECT_EQ(FileInfo::dirName(c.path), c.dirName);
    FileInfo info(c.path);
    EXPECT_EQ(info.fileName(), c.fileName);
    EXPECT_EQ(info.baseName(), c.baseName);
    EXPECT_EQ(info.suffixName(), c.suffixName);
    EXPECT_EQ(info.dirName(), c.dirName);
}

// The name starts after the last slash and the suffix after the last dot of that name. So
// "archive.tar.gz" has the suffix "gz", the dot in "/a.d/file" does not count, and ".hidden" is
// all suffix with an empty base. A backslash is an ordinary character.
INSTANTIATE_TEST_SUITE_P(Paths, FileInfoNames,
                         testing::Values(NameCase{"/a/b/c.txt", "c.txt", "c", "txt", "/a/b/"},
                                         NameCase{"c.txt", "c.txt", "c", "txt", ""},
                                         NameCase{"/a/b/", "", "", "", "/a/b/"},
                                         NameCase{"/a/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz", "/a/"},
                                         NameCase{"/a.d/file", "file", "file", "", "/a.d/"},
                                         NameCase{".hidden", ".hidden", "", "hidden", ""},
                                         NameCase{"x.tif", "x.tif", "x", "tif", ""},
                                         NameCase{"name.", "name.", "name", "", ""},
                                         NameCase{"/c.txt", "c.txt", "c", "txt", "/"},
                                         NameCase{"a\\b.c", "a\\b.c", "a\\b", "c", ""},
                                         NameCase{"", "", "", "", ""}));

TEST(FileInfo, AbsoluteAndRelative)
{
    EXPECT_FALSE(FileInfo::isAbsolutePath(""));
    // An empty path counts as relative, so exactly one of the two questions is true for it.
    EXPECT_TRUE(FileInfo::isRelativePath(""));
    EXPECT_TRUE(FileInfo::isAbsolutePath("/x"));
    EXPECT_FALSE(FileInfo::isRelativePath("/x"));
    EXPECT_FALSE(FileInfo::isAbsolutePath("x/"));
    EXPECT_FALSE(FileInfo::isAbsolutePath("\\x"));
    EXPECT_TRUE(FileInfo("/").isAbsolutePath());
    EXPECT_TRUE(FileInfo("./a").isRelativePath());
}

TEST(FileInfo, Tokenize)
{
    EXPECT_EQ(FileInfo::tokenize(""), Tokens{});
    EXPECT_EQ(FileInfo::tokenize("///"), Tokens{});
    // Empty components vanish, and with them the leading slash: tokens alone do not tell whether
    // the path was absolute.
    EXPECT_EQ(FileInfo::tokenize("//a///b//"), (Tokens{"a", "b"}));
    EXPECT_EQ(FileInfo::tokenize("./a/../b"), (Tokens{"b"}));
    EXPECT_EQ(FileInfo::tokenize("../../a"), (Tokens{"..", "..", "a"}));
    // The first two ".." cancel b and a. The third has nothing left to cancel and is kept, because
    // it climbs above the starting point.
    EXPECT_EQ(FileInfo::tokenize("a/b/../../.."), (Tokens{".."}));
    EXPECT_EQ(FileInfo::tokenize("/usr/lib/x/.."), (Tokens{"usr", "lib"}));
}

TEST(FileInfo, SimplifyTokensInPlace)
{
    // Step by step: "a" is cancelled by the first "..", the second ".." finds nothing before it
    // and stays, then "c" is cancelled by the last "..". Each "." is dropped, which leaves "..",
    // "b".
    Tokens tokens = {".", "a", ".", "..", "..", "b", "c", "..", "."};
    FileInfo::simplifyPath(tokens);
    EXPECT_EQ(tokens, (Tokens{"..", "b"}));

    // A ".." cancels only an ordinary name before it, never another "..", so the two leading ones
    // survive and just "x" goes.
    Tokens climbing = {"..", "..", "x", ".."};
    FileInfo::simplifyPath(climbing);
    EXPECT_EQ(climbing, (Tokens{"..", ".."}));

    Tokens dots = {".", "."};
    FileInfo::simplifyPath(dots);
    EXPECT_EQ(dots, Tokens{});
}

TEST(FileInfo, Detokenize)
{
    EXPECT_EQ(FileInfo::detokenize({}), "");
    // A leading slash is put before the tokens unless the first one is "." or "..". A trailing
    // slash is added in both cases, but an empty list gives an empty text.
    EXPECT_EQ(FileInfo::detokenize({"a", "b"}), "/a/b/");
    EXPECT_EQ(FileInfo::detokenize({"..", "a"}), "../a/");
    EXPECT_EQ(FileInfo::detokenize({".", "a"}), "./a/");
}

TEST(FileInfo, SimplifyPathText)
{
    EXPECT_EQ(FileInfo::simplifyPath("/usr//lib/./x/../"), "/usr/lib/");
    EXPECT_EQ(FileInfo::simplifyPath("../a/b/.."), "../a/");
    // Both the root and a path that cancels itself out leave no tokens, so they give the same
    // empty text.
    EXPECT_EQ(FileInfo::simplifyPath("/"), "");
    EXPECT_EQ(FileInfo::simplifyPath("a/.."), "");
}

TEST(FileInfo, FileExists)
{
    TempDir dir;
    const std::string name = dir.file("present.txt");
    EXPECT_FALSE(FileInfo::fileExists(name));
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the next check looks for it.
    std::ofstream(name) << "x";
    EXPECT_TRUE(FileInfo::fileExists(name));
    EXPECT_TRUE(FileInfo(name).fileExists());
    // A missing parent directory is answered with false, not with an exception.
    EXPECT_FALSE(FileInfo(dir.file("missing/x")).fileExists());
    EXPECT_FALSE(FileInfo::fileExists(""));
    // A FIFO without a writer exists, and asking does not wait for one.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(FileInfo::fileExists(fifo));
}

TEST(FileInfo, OnlyRegularFilesAndMissingPathsPass)
{
    TempDir dir;
    const std::string regular = dir.file("a.txt");
    std::ofstream(regular) << "x";
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir.file("link");
    // Links are judged by their target: this one leads to a regular file and passes, while the one
    // to /dev/null below is refused.
    std::filesystem::create_symlink(regular, link);
    const std::string device = dir.file("device");
    std::filesystem::create_symlink("/dev/null", device);
    const char* where = "reader";
    // A missing path passes too, so a caller cannot take a quiet return as proof that the file
    // exists.
    for (const std::string& passes : {regular, link, dir.file("missing")})
        EXPECT_NO_THROW(FileInfo::requireRegularFile(passes, where)) << passes;
    for (const std::string& refused : {fifo, device, dir.path().string()}) {
        try {
            FileInfo::requireRegularFile(refused, where);
            // ADD_FAILURE records the problem and lets the loop go on to the remaining paths,
            // where FAIL would leave the test.
            ADD_FAILURE() << refused;
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.getWhere(), where);
            EXPECT_EQ(e.getWhat(), "Not a regular file");
            EXPECT_EQ(e.getFile(), refused);
        }
    }
}

TEST(FileInfo, SafeFileNamesStayOneComponent)
{
    const struct
    {
        std::string name, safe;
    } rows[] = {
        {"cells", "cells"},
        {"", "_"},
        {"a/b", "a_b"},
        {"../../etc/x", "______etc_x"},
        {"..", "__"},
        {"...", "__."},
        {".hidden", ".hidden"},
        {"a.b.c", "a.b.c"},
        {"line\nbreak\r\t", "line_break__"},
        {std::string("nul\0x", 5), "nul_x"},
        {"\x7f", "_"},
        {"w\\i:n*d?o\"w<s>|", "w_i_n_d_o_w_s__"},
        {"caf\xC3\xA9 \xC2\xB5m", "caf\xC3\xA9 \xC2\xB5m"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FileInfo::safeFileName(row.name), row.safe) << row.name;
        // Cleaning a name that is already clean must change nothing, so applying the function
        // twice gives the same name as applying it once.
        EXPECT_EQ(FileInfo::safeFileName(row.safe), row.safe) << row.safe;
    }
}

TEST(FileInfo, RelativePathBetweenRealDirectories)
{
    TempDir dir;
    const std::filesystem::path root = dir.path();
    // The directories have to exist, because relativePath resolves absolute paths on disk and
    // raises an error for one it cannot resolve.
    std::filesystem::create_directories(root / "data" / "stack" / "images");
    std::filesystem::create_directories(root / "data" / "raw" / "images");
    const std::string stack = (root / "data" / "stack").string();

    EXPECT_EQ(FileInfo::relativePath(stack, (root / "data/stack/images").string()), "images/");
    // The two paths share everything up to "data". One ".." leaves "stack", then "raw/images"
    // leads down to the target.
    EXPECT_EQ(FileInfo::relativePath(stack, (root / "data/raw/images").string()), "../raw/images/");
    EXPECT_EQ(FileInfo::relativePath(stack, stack), "");
    EXPECT_EQ(FileInfo::relativePath(stack, stack + "/images/../"), "");
    EXPECT_EQ(FileInfo::relativePath((root / "data/raw/images").string(), stack), "../../stack/");
    // The member form uses its own path as the reference and takes the target as argument.
    EXPECT_EQ(FileInfo(stack).relativePath((root / "data").string()), "../");

    // With the root as reference every component stays.
    std::string expected;
    // The temporary directory may itself lie behind a link, so the expected text is built from its
    // canonical path, as the result is.
    for (const std::string& token : FileInfo::tokenize(std::filesystem::canonical(root).string()))
        expected += token + "/";
    EXPECT_EQ(FileInfo::relativePath("/", (root / "data").string()), expected + "data/");
}

TEST(FileInfo, RelativePathFollowsLinks)
{
    TempDir dir;
    const std::filesystem::path root = dir.path();
    std::filesystem::create_directories(root / "real" / "sub");
    std::filesystem::create_directory_symlink(root / "real", root / "link");
    // The link resolves to "real" before the comparison, so the target counts as lying below the
    // reference and no ".." appears.
    EXPECT_EQ(FileInfo::relativePath((root / "real").string(), (root / "link" / "sub").string()), "sub/");
}

TEST(FileInfo, RelativePathOfRelativeIsUnchanged)
{
    // A relative target comes back as it is, without its trailing slash being added, and the
    // nonexistent reference raises no error.
    EXPECT_EQ(FileInfo::relativePath("/does/not/exist", "images/x"), "images/x");
    EXPECT_EQ(FileInfo::relativePath("/does/not/exist", ""), "");
}

TEST(FileInfo, RelativePathEmptyReferenceIsWorkingDirectory)
{
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(FileInfo::relativePath("", here), "");
}

TEST(FileInfo, RelativePathUnresolvableRaisesWithFileName)
{
    TempDir dir;
    const std::string missing = dir.file("missing");
    try {
        // The target is missing here and the reference in the second block. In both cases the
        // error must carry the path that could not be resolved, not the other one.
        FileInfo::relativePath(dir.path().string(), missing);
        FAIL() << "no error raised";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.getFile(), missing);
        EXPECT_EQ(e.getWhere(), "std::string FileInfo::relativePath(const std::string&, const std::string&)");
    }
    try {
        FileInfo::relativePath(missing, dir.path().string());
        FAIL() << "no error raised";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.getFile(), missing);
    }
}

} // namespace

}  // namespace fileinfo_test

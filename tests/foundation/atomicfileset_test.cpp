#include "foundation/atomicfileset.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "tests/common/linkrefusal.h"
#include "tests/common/renamerefusal.h"
#include "tests/common/tempdir.h"

// The library's hard links pass through the refusal of the tests.
extern "C" int link(const char* from, const char* to) noexcept
{
    return LinkRefusal::link(from, to);
}

// This source's names, kept apart from those of the other sources of its unity batch.
namespace atomicfileset_test {

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> entries(const TempDir& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
    return names;
}

mode_t modeOf(const std::string& name)
{
    struct stat info;
    EXPECT_EQ(::stat(name.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// The directory of the cases: "a" (mode 0640) and the link "c" to "cdata" hold earlier
// versions; "b" does not exist yet.
struct Files {
    Files()
    {
        std::ofstream(dir.file("a"), std::ios::binary) << "old a";
        ::chmod(dir.file("a").c_str(), 0640);
        std::ofstream(dir.file("cdata"), std::ios::binary) << "old c";
        fs::create_symlink("cdata", dir.file("c"));
    }
    TempDir dir;
};

} // namespace

// The set replaces every member or none, whichever of them fails: a write that failed,
// a replacement the system refuses, a directory where a member goes; also where the
// file system makes no hard links. Nothing of the set stays behind beside the files,
// a replaced file keeps its mode and a link stays a link, and the error names the
// member that failed.
TEST(AtomicFileSet, ReplacesEveryFileOrNone)
{
    enum Failure { none, badStream, refusedRename, directoryInPlace };
    const struct {
        const char* name;
        Failure failure;
        const char* failing;  // the member that fails
        const char* what;
        bool noLinks;  // the earlier versions are kept by moving them aside
    } cases[] = {
        {"all written", none, "", "", false},
        {"a write failed", badStream, "c", "Error writing file", false},
        {"the last replacement refused", refusedRename, "b", "Cannot replace file", false},
        {"a replacement of an earlier version refused", refusedRename, "c", "Cannot replace file", false},
        {"a directory where the last goes", directoryInPlace, "b", "Cannot replace file", false},
        {"no links, all written", none, "", "", true},
        {"no links, the last replacement refused", refusedRename, "b", "Cannot replace file", true},
        {"no links, a replacement of an earlier version refused", refusedRename, "c", "Cannot replace file", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const LinkRefusal noLinks(k.noLinks);
        Files files;
        const std::string a = files.dir.file("a"), b = files.dir.file("b"), c = files.dir.file("c");
        std::unique_ptr<RenameRefusal> refusal;
        // The rename onto the failing member's file is refused once (a link's file is its target).
        if (k.failure == refusedRename)
            refusal = std::make_unique<RenameRefusal>(files.dir.file(std::string(k.failing) == "c" ? "cdata" : k.failing), 1);
        if (k.failure == directoryInPlace) fs::create_directory(b);
        std::set<std::string> before = entries(files.dir);
        bool raised = false;
        {
            AtomicFileSet set("where");
            set.add(a) << "new a";
            std::ofstream& cStream = set.add(c);
            cStream << "new c";
            set.add(b) << "new b";
            if (k.failure == badStream) cStream.setstate(std::ios::badbit);
            try {
                set.commit();
            } catch (const FileWriteError& e) {
                raised = true;
                EXPECT_EQ(e.getWhat(), k.what);
                EXPECT_EQ(e.getWhere(), "where");
                EXPECT_EQ(e.getFile(), files.dir.file(k.failing));
            }
        }
        EXPECT_EQ(raised, k.failure != none);
        if (k.failure != none) {
            EXPECT_EQ(contents(a), "old a");
            EXPECT_EQ(contents(c), "old c");
            EXPECT_FALSE(fs::is_regular_file(b));
            EXPECT_EQ(fs::is_directory(b), k.failure == directoryInPlace);
            EXPECT_EQ(entries(files.dir), before);
        } else {
            EXPECT_EQ(contents(a), "new a");
            EXPECT_EQ(contents(b), "new b");
            EXPECT_EQ(contents(c), "new c");
            before.insert("b");
            EXPECT_EQ(entries(files.dir), before);
        }
        EXPECT_EQ(modeOf(a), 0640u);
        EXPECT_TRUE(fs::is_symlink(c));
        EXPECT_EQ(fs::read_symlink(c), "cdata");
    }
}

} // namespace atomicfileset_test

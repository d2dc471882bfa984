#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stack/stack.h"
#include "stack/stackreader.h"
#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stackreaderrefusal_test {

namespace {

using Strings = std::vector<std::string>;

// The address sanitizer keeps freed blocks and their shadow resident, so that the
// resident memory no longer shows what the reader holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryTells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool residentMemoryTells = false;
#else
constexpr bool residentMemoryTells = true;
#endif
#else
constexpr bool residentMemoryTells = true;
#endif

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The peak resident memory of the process so far, in bytes.
long long peakResident()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

class StackReaderRefusal : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return dir.file(name); }

    TempDir dir;
    StackReader reader;
};

}  // namespace

// Text that never ends a statement is refused as a whole, with one fatal line; text
// left unfinished after statements, or comments alone, are read as before.
TEST_F(StackReaderRefusal, TextWithoutStatementsIsNotAStackDescription)
{
    struct Case {
        std::string text;
        bool refused;
        std::string name;
    };
    const Case cases[] = {
        {"Notes for the lab\n\nThe sections were cut at 40 um, stained and scanned.\n", true, ""},
        {"# a comment first\nthen words, and no statement end", true, ""},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true, ""},
        {"   \n\t\n", false, ""},
        {"# only\n# comments\n", false, ""},
        {"STACK a;\nwords after the last statement\n", false, "a"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        Stack stack;
        writeFile(path("t.sdf"), c.text);
        ASSERT_TRUE(reader.read(stack, path("t.sdf")));
        const Strings expected =
            c.refused ? Strings{"Error: " + path("t.sdf") + ": Not a stack description file."} : Strings{};
        EXPECT_EQ(reader.getLog(), expected) << c.text;
        EXPECT_EQ(reader.getNumFatalErrors(), c.refused ? 1 : 0) << c.text;
        EXPECT_EQ(stack.getNumSlices(), 0);
        EXPECT_EQ(stack.getName(), c.name);
    }
}

// A file of zeros without a line feed, one line longer than the bound: refused with
// the bound in the log, having held the line at most once (the file is sparse, so
// that it costs no disk).
TEST_F(StackReaderRefusal, AStatementLongerThanTheBoundIsRefusedBeforeItIsCopied)
{
    const long long bound = static_cast<long long>(StackReader::MaxStatementLength);
    EXPECT_EQ(bound, 256LL << 20);
    const std::string file = path("zeros.sdf");
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, bound + (1 << 20)), 0);
        ::close(fd);
    }
    const long long before = peakResident();
    Stack stack;
    ASSERT_TRUE(reader.read(stack, file));
    const long long grown = peakResident() - before;
    EXPECT_EQ(reader.getLog(), Strings{"Error: " + file + ": Statement longer than 268435456 bytes."});
    EXPECT_EQ(reader.getNumFatalErrors(), 1);
    EXPECT_EQ(stack.getNumSlices(), 0);
    // The line once, and half of it while the buffer last grew.
    if (residentMemoryTells) {
        EXPECT_LT(grown, bound * 8 / 5);
    }
}

// Many short lines of one statement without its end: refused once their sum passes
// the bound; the statements before it were read.
TEST_F(StackReaderRefusal, ManyLinesOfOneStatementAreBoundedToo)
{
    const std::string file = path("lines.sdf");
    {
        std::ofstream out(file, std::ios::binary);
        out << "STACK a;\nAnnotation \"";
        const std::string line(1 << 20, 'x');
        for (long long k = 0; k <= static_cast<long long>(StackReader::MaxStatementLength >> 20); ++k)
            out << line << '\n';
        out << "\";\nSTACK b;\n";
        ASSERT_TRUE(out.good());
    }
    Stack stack;
    ASSERT_TRUE(reader.read(stack, file));
    EXPECT_EQ(reader.getLog(), Strings{"Error: " + file + ": Statement longer than 268435456 bytes."});
    EXPECT_EQ(reader.getNumFatalErrors(), 1);
    EXPECT_EQ(stack.getName(), "a");
}

}  // namespace stackreaderrefusal_test

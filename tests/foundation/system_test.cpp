/*
 * Compares what System reports about host, user, process and dates with the answers of the
 * operating system, then checks its path and directory helpers. The mkdir tests work inside a
 * TempDir and look at the file system afterwards, since mkdir does not report failures.
 */
#include "foundation/system.h"

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace system_test {

namespace {

TEST(System, HostName)
{
    // Zero-filled and passed one byte short, so the name ends in a NUL even if it is cut off.
    char expected[512] = {};
    ASSERT_EQ(::gethostname(expected, sizeof expected - 1), 0);
    EXPECT_EQ(System::hostName(), std::string(expected));
}

TEST(System, UserNamesOfEffectiveUser)
{
    const struct passwd* entry = ::getpwuid(::geteuid());
    // A user id need not have an entry in the user database; both names are then empty.
    if (entry == nullptr) {
        EXPECT_EQ(System::userName(), "");
        EXPECT_EQ(System::realUserName(), "");
        return;
    }
    EXPECT_EQ(System::userName(), std::string(entry->pw_name));
    // The whole field is expected, including any commas in it.
    EXPECT_EQ(System::realUserName(), std::string(entry->pw_gecos ? entry->pw_gecos : ""));
}

TEST(System, ProcessID)
{
    EXPECT_EQ(System::processID(), static_cast<int>(::getpid()));
}

std::string localDate(std::time_t when)
{
    struct tm local;
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y.%m.%d", &local);
    return text;
}

TEST(System, TodayIsLocalDateWithDots)
{
    // Taken on both sides of the call, so the test still holds when midnight falls in between.
    const std::string before = localDate(std::time(nullptr));
    const std::string today = System::today();
    const std::string after = localDate(std::time(nullptr));
    EXPECT_TRUE(std::regex_match(today, std::regex("[0-9]{4}\\.(0[1-9]|1[0-2])\\.(0[1-9]|[12][0-9]|3[01])")))
        << today;
    EXPECT_TRUE(today == before || today == after) << today;
}

TEST(System, CompilationDateInCompilerForm)
{
    const std::string date = System::compilationDate();
    // A day below ten is padded with a space, so two spaces then follow the month.
    EXPECT_TRUE(std::regex_match(
        date, std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ( [1-9]|[12][0-9]|3[01]) [0-9]{4}")))
        << date;
}

TEST(System, EnsureDirSeparator)
{
    std::string path = "/a";
    System::ensureDirSeparator(path);
    EXPECT_EQ(path, "/a/");
    System::ensureDirSeparator(path);
    EXPECT_EQ(path, "/a/");
    // An empty path stays empty; adding a separator would turn it into the root directory.
    std::string empty;
    System::ensureDirSeparator(empty);
    EXPECT_EQ(empty, "");
    std::string relative = "images";
    System::ensureDirSeparator(relative);
    EXPECT_EQ(relative, "images/");
}

TEST(System, MkdirTakesThePathAsOneName)
{
    TempDir dir;
    // A shell would split or expand this name at its spaces, semicolon, quotes and $(x), and might
    // read the trailing -p as an option.
    const std::string odd = dir.file("a b; echo $(x) 'q' \"*\" -p");
    System::mkdir(odd, "");
    EXPECT_TRUE(std::filesystem::is_directory(odd));
    // Exactly one entry shows that the name was not split into several directories.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              1);
}

TEST(System, MkdirCreatesParentsOnlyWhenAsked)
{
    TempDir dir;
    const std::string nested = dir.file("x/y/z");
    System::mkdir(nested, "");
    // The parent x is missing, so the call without -p creates nothing at all.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
    System::mkdir(nested, "-p");
    EXPECT_TRUE(std::filesystem::is_directory(nested));

    // Doubled and trailing slashes in the path are accepted, as are extra blanks and the long
    // option name in the options.
    const std::string other = dir.file("p//q/r/");
    System::mkdir(other, " -v  --parents ");
    EXPECT_TRUE(std::filesystem::is_directory(other));

    // Existing directories and failures are not reported.
    System::mkdir(nested, "-p");
    System::mkdir(nested, "");
    System::mkdir("", "");
    EXPECT_TRUE(std::filesystem::is_directory(nested));
}

} // namespace

}  // namespace system_test

/*
 * Gives a test a private place for its files, under a name that mkdtemp makes unique, for as long
 * as the object is in scope.
 */
#ifndef TESTS_COMMON_TEMPDIR_H
#define TESTS_COMMON_TEMPDIR_H

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh temporary directory, removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the X's in place, so the pattern must be writable.
        std::string pattern = (std::filesystem::temp_directory_path() / "serivo-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? std::filesystem::path(made) : std::filesystem::path();
    }
    ~TempDir()
    {
        // The error_code overload reports a failed removal without throwing from the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

#endif

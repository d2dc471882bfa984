#ifndef TESTS_COMMON_FILESIZELIMIT_H
#define TESTS_COMMON_FILESIZELIMIT_H

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <type_traits>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/exception.h"

// What a call did in a child process whose files may not grow past a limit.
struct LimitedCall
{
    // The child returned from the call (no signal, no std::terminate).
    bool returned = false;
    // "FileWriteError", "Exception", "other", or, when nothing was raised,
    // "done" (or "true"/"false" for a call that answers a bool).
    std::string outcome;
    std::string where;
    std::string what;
    std::string file;
};

// Runs f in a child process with RLIMIT_FSIZE at limit bytes and SIGXFSZ ignored,
// so that every write past the limit fails with EFBIG, as on a full disk.
template <class F>
LimitedCall callUnderFileSizeLimit(rlim_t limit, F f)
{
    LimitedCall result;
    int channel[2];
    if (::pipe(channel) != 0) return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        std::string report;
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) {
            report = "setrlimit failed";
        } else {
            try {
                if constexpr (std::is_same_v<decltype(f()), bool>)
                    report = f() ? "true" : "false";
                else {
                    f();
                    report = "done";
                }
            } catch (const FileWriteError& e) {
                report = "FileWriteError\n" + e.getWhere() + "\n" + e.getWhat() + "\n" + e.getFile();
            } catch (const FileError& e) {
                report = "Exception\n" + e.getWhere() + "\n" + e.getWhat() + "\n" + e.getFile();
            } catch (const Exception& e) {
                report = "Exception\n" + e.getWhere() + "\n" + e.getWhat() + "\n";
            } catch (...) {
                report = "other\n\n\n";
            }
        }
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(channel[1], report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
    result.returned = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.empty();
    std::string fields[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? report.find('\n', start) : std::string::npos;
        fields[i] = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    result.outcome = fields[0];
    result.where = fields[1];
    result.what = fields[2];
    result.file = fields[3];
    return result;
}

// Makes every write past the limit fail with EFBIG, as on a full disk, while it lives
// (in this process: for code that must stay in the test's process, such as widgets).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit size = saved_;
        size.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &size);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// The names in a directory, for checking that no temporary file stayed behind.
inline std::set<std::string> namesIn(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

#endif

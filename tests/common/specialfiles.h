#ifndef TESTS_COMMON_SPECIALFILES_H
#define TESTS_COMMON_SPECIALFILES_H

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO, and a thread that keeps opening and closing its writing end while a
// reader waits on it: a reader that opens the FIFO sees an empty stream instead
// of blocking for ever.
class UnblockedFifo
{
public:
    explicit UnblockedFifo(const std::string& path) : path_(path), made_(::mkfifo(path.c_str(), 0600) == 0)
    {
        if (made_) writer_ = std::thread([this] { unblock(); });
    }
    ~UnblockedFifo()
    {
        stop_ = true;
        if (writer_.joinable()) writer_.join();
        ::unlink(path_.c_str());
    }
    UnblockedFifo(const UnblockedFifo&) = delete;
    UnblockedFifo& operator=(const UnblockedFifo&) = delete;

    bool made() const { return made_; }

private:
    void unblock()
    {
        while (!stop_) {
            // Succeeds only while some reader holds (or waits on) the reading end.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string path_;
    bool made_;
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

#endif

#ifndef FOUNDATION_SYSTEM_H
#define FOUNDATION_SYSTEM_H

#include <string>

// Host, user, process and date services. Failures give empty texts.
class System
{
public:
    System();
    ~System();

    static std::string hostName();
    // Login name of the effective user.
    static std::string userName();
    // Full comment field of the effective user's entry.
    static std::string realUserName();
    static int processID();
    // Local date as YYYY.MM.DD.
    static std::string today();
    // Build date in the compiler's form, e.g. "May  3 2016".
    static std::string compilationDate();
    static void ensureDirSeparator(std::string& path);
    // Creates the directory; "-p" (or "--parents") among the blank-separated
    // options also creates missing parents. Reports nothing.
    static void mkdir(const std::string& path, const std::string& options);
    // Gives the heap's free pages back to the system, where the C library can
    // (glibc); elsewhere does nothing. The heap keeps what it frees otherwise.
    static void releaseFreeMemory();
};

#endif

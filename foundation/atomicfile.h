#ifndef FOUNDATION_ATOMICFILE_H
#define FOUNDATION_ATOMICFILE_H

#include <fstream>
#include <functional>
#include <string>

// Writes a file through a temporary file in the same directory, renamed over the
// target by commit(); until then (and when anything fails) the previous version of
// the target stays as it was. A replaced file keeps its permission bits, a new one
// gets 0666 less the umask; a symbolic link stays a link and its target is replaced.
// Failures raise FileWriteError with the target's name and the given where text.
class AtomicFile
{
public:
    AtomicFile(const std::string& fileName, const std::string& where);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The stream to write to, in the classic locale.
    std::ofstream& stream() { return out_; }

    // Checks every write, closes and syncs the temporary file and renames it over the
    // target. beforeReplace, when given, runs once the temporary file is complete, just
    // before the rename; an error it raises leaves the target as it was.
    void commit(const std::function<void()>& beforeReplace = {});

private:
    std::string fileName_;
    std::string where_;
    std::string targetName_;
    std::string tempName_;
    std::ofstream out_;
    bool committed_;
};

#endif

#ifndef FOUNDATION_ATOMICFILE_H
#define FOUNDATION_ATOMICFILE_H

#include <fstream>
#include <functional>
#include <string>

// Writes a file through a temporary file in the same directory, renamed over the
// target by commit(); until then (and when anything fails) the previous version of
// the target stays as it was. A replaced file keeps its group where the saver may
// give it (elsewhere it is in the saver's group, whose bits are then no wider than
// those the old file gave its group or everyone else, without set-group-ID) and its
// permission bits where the file system can hold them (elsewhere, those bits less the
// umask); a new one gets 0666 less the umask; a symbolic link stays a link and its
// target is replaced.
// Failures raise FileWriteError with the target's name and the given where text.
// With backups, the replaced version is kept as name~1 and the older backups move up,
// in one step with the replacement: a commit that does not replace the target leaves
// every backup as it was.
class AtomicFile
{
public:
    AtomicFile(const std::string& fileName, const std::string& where);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The stream to write to, in the classic locale.
    std::ofstream& stream() { return out_; }

    // Keep count backups of a replaced file, named after the file name as given (for a
    // link, beside the link): name~1 the version just replaced, up to name~count, the
    // oldest dropped (one that cannot be deleted stays as name~count.tmp-XXXXXX);
    // numbers that do not exist stay free. Backups move by renames and name~1 is a
    // hard link of the replaced file (a copy where links are refused, in its group and
    // with its bits as a replaced file keeps them), so a full disk does not stop them.
    // When they cannot be made, replaceWithoutBackup is asked with the reason: true
    // replaces the file and leaves the backups as they were; false, or no function,
    // raises FileWriteError ("Cannot back up file").
    void setBackups(int count, std::function<bool(const std::string& reason)> replaceWithoutBackup = {});

    // Checks every write, closes and syncs the temporary file, makes the backups and
    // renames it over the target. Any failure leaves the target and every backup as
    // they were, with errno telling why.
    void commit();

private:
    std::string fileName_;
    std::string where_;
    std::string targetName_;
    std::string tempName_;
    std::ofstream out_;
    bool committed_;
    int backups_;
    // The bits of a replaced file that hold set-ID bits, set again once it is written;
    // 0 for none.
    unsigned int setIdMode_;
    std::function<bool(const std::string&)> replaceWithoutBackup_;
};

#endif

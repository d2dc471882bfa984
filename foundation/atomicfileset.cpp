#include "foundation/atomicfileset.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/exception.h"

namespace {

// The file a write to name ends in (links followed); empty when there is none.
std::string existingTarget(const std::string& name)
{
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (!resolved) return std::string();
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// What one commit replaced, and how to put it back.
struct Replaced {
    std::string name;    // the member's name
    std::string target;  // its regular file before the commit, empty when there was none
    std::string kept;    // that file's version, under a name of its own
    bool moved = false;  // kept by moving it, not by a link
    bool committed = false;

    // Keeps the version of the file the member's name ends in under a free name beside
    // it: a hard link, so that the target stays in place, or where links are refused,
    // the file itself moved there.
    bool keep(const std::string& member)
    {
        name = member;
        struct stat info;
        if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
        target = existingTarget(name);
        if (target.empty()) return false;
        for (int i = 1; i <= 1000; ++i) {
            const std::string candidate = target + ".old-" + std::to_string(i);
            if (::lstat(candidate.c_str(), &info) == 0) continue;
            if (errno != ENOENT) return false;
            if (::link(target.c_str(), candidate.c_str()) != 0) {
                if (errno == EEXIST) continue;
                if (std::rename(target.c_str(), candidate.c_str()) != 0) return false;
                moved = true;
            }
            kept = candidate;
            return true;
        }
        return false;
    }
    // Puts the previous state back: the kept version over the target, or no file
    // where there was none.
    void undo() const
    {
        if (!kept.empty() && (committed || moved))
            std::rename(kept.c_str(), target.c_str());
        else if (!kept.empty())
            ::unlink(kept.c_str());
        else if (committed) {
            const std::string made = existingTarget(name);
            if (!made.empty()) ::unlink(made.c_str());
        }
    }
    void drop() const
    {
        if (!kept.empty()) ::unlink(kept.c_str());
    }
};

}  // namespace

AtomicFileSet::AtomicFileSet(const std::string& where) : where_(where) {}

AtomicFileSet::~AtomicFileSet() = default;

std::ofstream& AtomicFileSet::add(const std::string& fileName)
{
    files_.push_back(std::make_unique<AtomicFile>(fileName, where_));
    names_.push_back(fileName);
    return files_.back()->stream();
}

void AtomicFileSet::commit()
{
    // Everything written has reached the temporary files before any target changes.
    for (std::size_t k = 0; k < files_.size(); ++k) {
        std::ofstream& out = files_[k]->stream();
        out.exceptions(std::ios_base::goodbit);
        if (!out.flush()) raiseFile<FileWriteError>(where_, "Error writing file", names_[k]);
    }
    std::vector<Replaced> replaced;
    replaced.reserve(files_.size());
    try {
        for (std::size_t k = 0; k < files_.size(); ++k) {
            replaced.emplace_back();
            if (!replaced.back().keep(names_[k])) raiseFile<FileWriteError>(where_, "Cannot replace file", names_[k]);
            files_[k]->commit();
            replaced.back().committed = true;
        }
    } catch (...) {
        const int error = errno;
        for (auto r = replaced.rbegin(); r != replaced.rend(); ++r) r->undo();
        errno = error;
        throw;
    }
    for (const Replaced& r : replaced) r.drop();
}

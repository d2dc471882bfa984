#ifndef FOUNDATION_ATOMICFILESET_H
#define FOUNDATION_ATOMICFILESET_H

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class AtomicFile;

// Writes several files that belong together, each through an AtomicFile, and replaces
// all of them or none: every file is written to its temporary file first, and commit()
// then replaces the targets in the order they were added. When anything fails, the
// targets already replaced get their previous versions back (a target that did not
// exist is removed again), so every target is as it was; the FileWriteError of the
// file that failed is raised.
class AtomicFileSet
{
public:
    explicit AtomicFileSet(const std::string& where);
    ~AtomicFileSet();
    AtomicFileSet(const AtomicFileSet&) = delete;
    AtomicFileSet& operator=(const AtomicFileSet&) = delete;

    // A new member file; the stream to write it to, in the classic locale.
    std::ofstream& add(const std::string& fileName);

    void commit();

private:
    std::string where_;
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<AtomicFile>> files_;
};

#endif

#include "foundation/atomicfile.h"

#include <cstdio>
#include <cstdlib>
#include <locale>
#include <vector>

#include <unistd.h>

#include "foundation/exception.h"

AtomicFile::AtomicFile(const std::string& fileName, const std::string& where)
    : fileName_(fileName), where_(where), committed_(false)
{
    std::vector<char> pattern(fileName.begin(), fileName.end());
    const std::string suffix = ".tmp-XXXXXX";
    pattern.insert(pattern.end(), suffix.begin(), suffix.end());
    pattern.push_back('\0');
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) raiseFile<FileWriteError>(where_, "Cannot open file for writing", fileName_);
    ::close(fd);
    tempName_ = pattern.data();
    out_.open(tempName_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out_.is_open()) {
        std::remove(tempName_.c_str());
        raiseFile<FileWriteError>(where_, "Cannot open file for writing", fileName_);
    }
    out_.imbue(std::locale::classic());
}

AtomicFile::~AtomicFile()
{
    if (!committed_) {
        if (out_.is_open()) out_.close();
        std::remove(tempName_.c_str());
    }
}

void AtomicFile::commit()
{
    if (!out_) raiseFile<FileWriteError>(where_, "Error writing file", fileName_);
    out_.close();
    if (out_.fail()) raiseFile<FileWriteError>(where_, "Error closing file", fileName_);
    if (std::rename(tempName_.c_str(), fileName_.c_str()) != 0)
        raiseFile<FileWriteError>(where_, "Cannot replace file", fileName_);
    committed_ = true;
}

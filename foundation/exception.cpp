/*
 * Holds the texts of an error and prints them. A new object starts with default texts, which the
 * setters replace, while addWhere extends a numbered trail that callStack puts after the where
 * text. Streaming an error goes through the virtual print, so a file error held by a reference to
 * Exception still shows its file name.
 */
#include "foundation/exception.h"

#include <ostream>

Exception::Exception() : where_("<unknown>"), what_("Undocumented error"), calls_("<unknown>"), numCalls_(0) {}

Exception::~Exception() = default;

void Exception::setWhere(const std::string& where)
{
    where_ = where;
}

void Exception::setWhat(const std::string& what)
{
    what_ = what;
}

void Exception::addWhere(const std::string& call)
{
    // Numbers start at 1 because callStack gives [0] to the where text. The first entry replaces
    // the placeholder in calls_, later ones go on new lines: adding a, then b, leaves "[1] a" and
    // "[2] b".
    ++numCalls_;
    std::string entry = "[" + std::to_string(numCalls_) + "] " + call;
    if (numCalls_ <= 1)
        calls_ = entry;
    else
        calls_ += "\n" + entry;
}

void Exception::addCall(const std::string& call)
{
    addWhere(call);
}

std::string Exception::callStack() const
{
    std::string list = "[0] " + where_;
    if (numCalls_ != 0) list += "\n" + calls_;
    return list;
}

void Exception::print(std::ostream& out) const
{
    out << "Exception raised:" << std::endl;
    out << "  What: " << what_ << std::endl;
    out << "  Where: " << where_ << std::endl;
    out << "  Calls: " << callStack() << std::endl;
}

std::ostream& operator<<(std::ostream& out, const Exception& e)
{
    e.print(out);
    return out;
}

FileError::FileError()
{
    setWhat("Undocumented file error");
}

FileError::~FileError() = default;

void FileError::setFile(const std::string& file)
{
    file_ = file;
}

void FileError::print(std::ostream& out) const
{
    Exception::print(out);
    out << "  Filename: " << file_ << std::endl;
}

// A kind's constructor body runs after those of its bases, so its own sentence is the one that
// stays: RangeError overwrites the text ValueError has just set.
#define SERIVO_ERROR_KIND(Kind, Sentence) \
    Kind::Kind()                          \
    {                                     \
        setWhat(Sentence);                \
    }                                     \
    Kind::~Kind() = default;

SERIVO_ERROR_KIND(FileFormatError, "Undocumented file format error")
SERIVO_ERROR_KIND(FileReadError, "Undocumented file read error")
SERIVO_ERROR_KIND(FileWriteError, "Undocumented file write error")
SERIVO_ERROR_KIND(MathError, "Undocumented mathematical error")
SERIVO_ERROR_KIND(NameError, "Undocumented name error")
SERIVO_ERROR_KIND(ProgramError, "Undocumented program error")
SERIVO_ERROR_KIND(SizeError, "Undocumented size error")
SERIVO_ERROR_KIND(TypeError, "Undocumented type error")
SERIVO_ERROR_KIND(UsageError, "Undocumented usage error")
SERIVO_ERROR_KIND(ValueError, "Undocumented value error")
SERIVO_ERROR_KIND(RangeError, "Undocumented range error")

#ifndef FOUNDATION_EXCEPTION_H
#define FOUNDATION_EXCEPTION_H

#include <iosfwd>
#include <string>

// Base of the error family: where the error was raised, what went wrong and the
// numbered trail of the operations that passed it on. Thrown by value, caught by
// reference; a copy made as a base kind loses its own kind.
class Exception
{
public:
    Exception();
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    virtual ~Exception();

    void setWhere(const std::string& where);
    const std::string& getWhere() const { return where_; }
    void setWhat(const std::string& what);
    const std::string& getWhat() const { return what_; }

    // Appends one numbered entry to the call trail; the two names are synonyms.
    void addWhere(const std::string& call);
    void addCall(const std::string& call);

    // "[0] " and the where text, then the trail when it has entries.
    std::string callStack() const;

    virtual void print(std::ostream& out) const;

private:
    std::string where_;
    std::string what_;
    std::string calls_;
    int numCalls_;
};

std::ostream& operator<<(std::ostream& out, const Exception& e);

class FileError : public Exception
{
public:
    FileError();
    FileError(const FileError&) = default;
    FileError& operator=(const FileError&) = default;
    ~FileError() override;

    void setFile(const std::string& file);
    const std::string& getFile() const { return file_; }

    void print(std::ostream& out) const override;

private:
    std::string file_;
};

#define SERIVO_ERROR_KIND(Kind, Base)               \
    class Kind : public Base                        \
    {                                               \
    public:                                         \
        Kind();                                     \
        Kind(const Kind&) = default;                \
        Kind& operator=(const Kind&) = default;     \
        ~Kind() override;                           \
    };

SERIVO_ERROR_KIND(FileFormatError, FileError)
SERIVO_ERROR_KIND(FileReadError, FileError)
SERIVO_ERROR_KIND(FileWriteError, FileError)
SERIVO_ERROR_KIND(MathError, Exception)
SERIVO_ERROR_KIND(NameError, Exception)
SERIVO_ERROR_KIND(ProgramError, Exception)
SERIVO_ERROR_KIND(SizeError, Exception)
SERIVO_ERROR_KIND(TypeError, Exception)
SERIVO_ERROR_KIND(UsageError, Exception)
SERIVO_ERROR_KIND(ValueError, Exception)
SERIVO_ERROR_KIND(RangeError, ValueError)

#undef SERIVO_ERROR_KIND

// Raises an error of the given kind with its where and what texts (the idiom of
// every raising site: default-construct, set the texts, throw by value).
template <class E>
[[noreturn]] void raise(const std::string& where, const std::string& what)
{
    E e;
    e.setWhere(where);
    e.setWhat(what);
    throw e;
}

// The same for file errors, which also name the file.
template <class E>
[[noreturn]] void raiseFile(const std::string& where, const std::string& what, const std::string& file)
{
    E e;
    e.setWhere(where);
    e.setWhat(what);
    e.setFile(file);
    throw e;
}

#endif

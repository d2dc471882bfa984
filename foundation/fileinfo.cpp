/*
 * Takes paths apart, tidies them and answers a few questions about the files they name. The
 * splitting and simplifying work on the text alone, with '/' as separator, while fileExists,
 * requireRegularFile and relativePath ask the file system. The overloads without a path argument
 * pass path_ to those that take one. Relative paths are built by resolving both ends, cutting them
 * into tokens and comparing these from the front.
 */
#include "foundation/fileinfo.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/exception.h"

namespace {

// Canonical absolute form of an existing path.
std::string canonicalPath(const std::string& path)
{
    // With a null buffer realpath allocates the result, so free has to release it, also when
    // building the string throws. Every part of the path must exist, or the result is null and the
    // error is raised.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        raiseFile<FileReadError>("std::string FileInfo::relativePath(const std::string&, const std::string&)",
                                 "Cannot resolve the path", path);
    return std::string(resolved.get());
}

} // namespace

FileInfo::FileInfo(const std::string& path) : path_(path) {}

FileInfo::~FileInfo() = default;

// Needs read permission, and a directory that can be opened counts as well.
bool FileInfo::fileExists(const std::string& path)
{
    // Whether an input stream would open, asked without waiting: a FIFO without
    // a writer would otherwise block the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool FileInfo::fileExists() const
{
    return fileExists(path_);
}

// Raises only for something that is there and is not a regular file after links are followed. A
// path stat fails on passes silently, so returning does not prove that the file exists.
void FileInfo::requireRegularFile(const std::string& path, const std::string& where)
{
    struct stat s;
    if (::stat(path.c_str(), &s) == 0 && !S_ISREG(s.st_mode)) raiseFile<FileReadError>(where, "Not a regular file", path);
}

std::string FileInfo::safeFileName(const std::string& name)
{
    std::string s = name;
    for (char& c : s) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, do not compare as negative and
        // get replaced as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || std::strchr("/\\:*?\"<>|", c)) c = '_';
    }
    // Breaks up double dots, so "a..b" becomes "a__b"; a single dot before a suffix stays.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '.' && s[i + 1] == '.') s[i] = s[i + 1] = '_';
    return s.empty() ? std::string("_") : s;
}

std::string FileInfo::fileName(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileInfo::fileName() const
{
    return fileName(path_);
}

// Only the last dot of the last path component counts: "x.d/a.tar.gz" gives "a.tar" here and "gz"
// from suffixName.
std::string FileInfo::baseName(const std::string& path)
{
    std::string name = fileName(path);
    std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileInfo::baseName() const
{
    return baseName(path_);
}

std::string FileInfo::suffixName(const std::string& path)
{
    std::string name = fileName(path);
    std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FileInfo::suffixName() const
{
    return suffixName(path_);
}

// Keeps the closing slash, so dirName followed by fileName gives the path back unchanged.
std::string FileInfo::dirName(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileInfo::dirName() const
{
    return dirName(path_);
}

bool FileInfo::isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

bool FileInfo::isAbsolutePath() const
{
    return isAbsolutePath(path_);
}

bool FileInfo::isRelativePath(const std::string& path)
{
    return !isAbsolutePath(path);
}

bool FileInfo::isRelativePath() const
{
    return isRelativePath(path_);
}

std::vector<std::string> FileInfo::tokenize(const std::string& path)
{
    std::vector<std::string> tokens;
    std::string::size_type pos = 0;
    while (pos < path.size()) {
        std::string::size_type begin = path.find_first_not_of('/', pos);
        if (begin == std::string::npos) break;
        std::string::size_type end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        tokens.push_back(path.substr(begin, end - begin));
        pos = end;
    }
    simplifyPath(tokens);
    return tokens;
}

void FileInfo::simplifyPath(std::vector<std::string>& tokens)
{
    std::size_t i = 0;
    while (i < tokens.size()) {
        // A ".." removes itself and the name before it, but leading ones have nothing to cancel
        // and stay. After the erase the next unread token sits at i - 1, hence the step back: a,
        // b, .., c becomes a, c with i at c.
        if (i > 0 && tokens[i] == ".." && tokens[i - 1] != "..") {
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i - 1),
                         tokens.begin() + static_cast<std::ptrdiff_t>(i + 1));
            --i;
        } else if (tokens[i] == ".") {
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

std::string FileInfo::detokenize(const std::vector<std::string>& tokens)
{
    std::string path;
    // tokenize drops the leading slash, so it is put back here: a, b gives "/a/b/", while .., a
    // gives "../a/".
    if (!tokens.empty() && tokens.front() != ".." && tokens.front() != ".") path.push_back('/');
    for (const std::string& token : tokens) {
        path.append(token);
        path.push_back('/');
    }
    return path;
}

std::string FileInfo::simplifyPath(const std::string& path)
{
    std::vector<std::string> tokens = tokenize(path);
    simplifyPath(tokens);
    return detokenize(tokens);
}

std::string FileInfo::relativePath(const std::string& reference, const std::string& path)
{
    if (isRelativePath(path)) return path;
    // An empty reference means the current directory. Both ends are resolved first, as one
    // directory reached through different links would otherwise not compare equal.
    std::vector<std::string> from = tokenize(canonicalPath(reference.empty() ? std::string(".") : reference));
    std::vector<std::string> to = tokenize(canonicalPath(path));

    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;

    std::string relative;
    // One step up for each directory of the reference below the common part, then down to the
    // target: from /data/a/b to /data/c gives "../../c/". Equal paths give an empty string.
    for (std::size_t k = common; k < from.size(); ++k) relative += "../";
    for (std::size_t k = common; k < to.size(); ++k) relative += to[k] + "/";
    return relative;
}

std::string FileInfo::relativePath(const std::string& path) const
{
    return relativePath(path_, path);
}

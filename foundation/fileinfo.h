#ifndef FOUNDATION_FILEINFO_H
#define FOUNDATION_FILEINFO_H

#include <string>
#include <vector>

// Functions on slash-separated path texts, class-wide and as members applied to
// the path the object was built with. Only relativePath looks at the file system.
class FileInfo
{
public:
    FileInfo(const std::string& path);
    ~FileInfo();

    static bool fileExists(const std::string& path);
    bool fileExists() const;
    // Raises FileReadError "Not a regular file" with the path when the path names
    // something other than a regular file (links followed): a FIFO or a device
    // would block a reader or feed it without end. A missing path passes, for the
    // reader's own open to report.
    static void requireRegularFile(const std::string& path, const std::string& where);
    // A name from a document as one file-name component that stays in its
    // directory: path separators, control characters and the characters file
    // systems refuse become '_', and so does every pair of dots; never empty.
    static std::string safeFileName(const std::string& name);
    static std::string fileName(const std::string& path);
    std::string fileName() const;
    static std::string baseName(const std::string& path);
    std::string baseName() const;
    static std::string suffixName(const std::string& path);
    std::string suffixName() const;
    static std::string dirName(const std::string& path);
    std::string dirName() const;
    static bool isAbsolutePath(const std::string& path);
    bool isAbsolutePath() const;
    static bool isRelativePath(const std::string& path);
    bool isRelativePath() const;

    // Components of the path, simplified; leading and trailing slashes dropped.
    static std::vector<std::string> tokenize(const std::string& path);
    // Drops "." and folds "x/.." in place; ".." remain only at the front.
    static void simplifyPath(std::vector<std::string>& tokens);
    // Absolute unless the first token is ".." or "."; ends with a slash.
    static std::string detokenize(const std::vector<std::string>& tokens);
    static std::string simplifyPath(const std::string& path);

    // The directory path expressed from the reference directory, both resolved on
    // the file system: empty for the same directory, else ending with a slash.
    // A relative path is returned unchanged. Raises FileReadError when a
    // directory cannot be resolved.
    static std::string relativePath(const std::string& reference, const std::string& path);
    std::string relativePath(const std::string& path) const;

private:
    std::string path_;
};

#endif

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

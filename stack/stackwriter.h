#ifndef STACK_STACKWRITER_H
#define STACK_STACKWRITER_H

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

#include "stack/stackio.h"

class PixelCalibration;
class Stack;
template <class T>
class VoxelMatrix;

// The end of every statement of a stack description file.
inline constexpr char EOL[] = ";\n";

// Writes a stack as a stack description file: the stack's settings, then one block
// per slice, per model (with its items) and per pose. Image directories are written
// relative to the stack file's directory, or absolute under the absolute policy or
// when they no longer exist. Names, paths and annotations are encoded so that they
// read back as they are.
class StackWriter : public StackIO
{
public:
    StackWriter();
    ~StackWriter() override;

    // Writes the file under exactly this name, through a temporary file renamed over
    // it once everything was written: false (and any previous file untouched) when
    // the file cannot be written or a getter of the stack raises an error. A stack
    // whose items lie on a slice that shares its name with another slice cannot be
    // read back: UsageError naming the slices, before anything is written.
    bool write(const Stack& stack, const std::string& filename);

    // Numbered backups of the file that write replaces, made with the replacement
    // (AtomicFile::setBackups); none by default.
    void setBackups(int count, std::function<bool(const std::string& reason)> replaceWithoutBackup = {})
    {
        backups_ = count;
        replaceWithoutBackup_ = std::move(replaceWithoutBackup);
    }

    // The three parts of the body. stackDirectory is the stack file's directory, empty
    // or ending with "/"; a relative one is taken from the working directory.
    void writeSlices(const Stack& stack, const std::string& stackDirectory, std::ostream& out);
    void writeModels(const Stack& stack, std::ostream& out);
    void writePoses(const Stack& stack, std::ostream& out);

    // saveVolumeAsStack<T> (stackvolume.h), for int, float, double and long double.
    template <class T>
    void saveAsStack(const VoxelMatrix<T>& volume, const std::string& name, const std::string& imagesDirectory,
                     const std::string& stackDirectory, const PixelCalibration& calibration, float spacing) const;

private:
    int backups_ = 0;
    std::function<bool(const std::string&)> replaceWithoutBackup_;
};

#endif

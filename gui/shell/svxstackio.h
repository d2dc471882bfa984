#ifndef GUI_SHELL_SVXSTACKIO_H
#define GUI_SHELL_SVXSTACKIO_H

#include <string>

#include <QtCore/QString>

#include "foundation/progressproxy.h"

class QWidget;
class SVXStack;

// The operations on whole stacks with their dialogs, questions and messages: new
// stacks from image files or from the planes of a voxel-matrix file, opening,
// saving with numbered backups, closing with the prompt for unsaved changes and
// inserting slices as one undo step. Relays the reader's and writer's progress.
// No error leaves an operation: each shows it and leaves nothing half made.
class SVXStackIO : public ProgressProxy
{
public:
    explicit SVXStackIO(QWidget* parent);

    SVXStack* newStack();
    SVXStack* newStackFromFile();
    SVXStack* newStackFromFile(const std::string& file);
    SVXStack* newStackFromVoxelMatrixFile(const std::string& file);
    SVXStack* openStack();
    SVXStack* openStack(const std::string& file);
    void saveStack(SVXStack& stack);
    void saveStackAs(SVXStack& stack);
    bool writeStack(SVXStack& stack, const std::string& file);
    // file~1 (newest) to file~N; copies, never renames. False when a copy or removal
    // failed; the rotation goes on regardless.
    bool makeBackups(const std::string& file) const;
    // False when the user cancelled.
    bool closeStack(SVXStack& stack);
    // Last opened first; false at the first refusal.
    bool closeAllStacks();
    bool insertSlice(SVXStack& stack, int position);
    bool insertSlice(SVXStack& stack);

    // File names between the toolkit and the library, in the file system's encoding.
    static std::string toFileName(const QString& name);
    static QString fromFileName(const std::string& name);

private:
    // What a write through the writer came to.
    struct Written
    {
        bool written = false;
        // The writer refused the stack (reason is its refusal), rather than the file
        // failing (reason is the system's, possibly empty).
        bool refused = false;
        QString reason;
        // The backups were due but could not all be made.
        bool backupFailed = false;
    };
    // Writes the stack to file, relaying the writer's progress when relay is set. When
    // rotate is set, the backups rotate once the writer has checked the stack and
    // written the new file whole, just before it replaces the old one, and rotate is
    // cleared: a refused or failed write leaves every backup as it was.
    Written write(SVXStack& stack, const std::string& file, bool relay, bool& rotate);
    // Asks for a ".sdf" name and, for an existing file, whether to overwrite it;
    // false when refused. The output directory is stored once the dialog was accepted.
    bool chooseSaveName(std::string& name);
    // Said in the status bar when the backups before a save could not all be made;
    // the save goes on.
    void reportFailedBackup(const std::string& file);

    QWidget* parent_;
};

#endif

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
        // The backups could not be made and the user chose not to save without them.
        bool declined = false;
    };
    // Writes the stack to file with the preferred number of backups (file~1 the newest),
    // relaying the writer's progress when relay is set. The backups rotate only with a
    // replacement of the file: a refused, failed or declined write leaves the file and
    // every backup as they were.
    Written write(SVXStack& stack, const std::string& file, bool relay);
    // Asks whether to save although the file could not be backed up (Cancel the default).
    bool saveWithoutBackup(const std::string& file, const std::string& reason);
    // Asks for a ".sdf" name and, for an existing file, whether to overwrite it;
    // false when refused. The output directory is stored once the dialog was accepted.
    bool chooseSaveName(std::string& name);

    QWidget* parent_;
};

#endif

/*
 * Creates, opens, saves and closes stacks, together with the dialogs and error boxes these need. A
 * new stack is built under a unique_ptr and released to the shared stack server once it is
 * complete, so a failure on the way discards it and the caller gets null. Saving and closing both
 * pass through write, which returns its outcome as a Written value; writeStack and closeStack turn
 * that into a message or a choice to retry. File names are kept as encoded std::string and
 * converted with toFileName and fromFileName.
 */
#include "gui/shell/svxstackio.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionstepguard.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxsettings.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackserver.h"
#include "gui/framework/svxwaitcursor.h"
#include "gui/shell/svxfilechooser.h"
#include "gui/shell/svxnewstackdialog.h"
#include "gui/shell/svxstackerrordialog.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagesourcevoxelmatrixplane.h"
#include "imaging/voxelmatrix.h"
#include "stack/stack.h"
#include "stack/stackreader.h"
#include "stack/stackslice.h"
#include "stack/stackwriter.h"

namespace {

// Runs a modal box and returns the button chosen. The text is set to plain because it often
// contains file or stack names, which could otherwise be read as markup.
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // Making the default button the escape button too gives Return and Escape the same answer, so
    // callers pass the choice that changes nothing.
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
        box.setEscapeButton(defaultButton);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// "File: ...\n\nError: ..." + tail; the file of a file error, else the one given.
void showFailure(QWidget* parent, const std::string& file, const std::string& what, const QString& tail = QString())
{
    ask(parent, QMessageBox::Critical, QStringLiteral("Error"),
        QStringLiteral("File: ") + SVXStackIO::fromFileName(file) + QStringLiteral("\n\nError: ") +
            QString::fromStdString(what) + tail,
        QMessageBox::Ok);
}

void showFailure(QWidget* parent, const std::string& file, const Exception& e, const QString& tail = QString())
{
    const auto* fileError = dynamic_cast<const FileError*>(&e);
    showFailure(parent, fileError && !fileError->getFile().empty() ? fileError->getFile() : file, e.getWhat(), tail);
}

// The image source of a file, its header read.
std::unique_ptr<ImageSourceFile> imageSource(const QString& file)
{
    // The path is made absolute, so the source does not depend on the working directory. A failure
    // leaves as an exception, which the callers catch in order to name the file.
    const QFileInfo info(file);
    auto source = std::make_unique<ImageSourceFile>();
    source->setFilename(SVXStackIO::toFileName(info.absolutePath() + QStringLiteral("/") + info.fileName()));
    return source;
}

// The name itself when no slice of the stack has it, else the first free one of
// name-2, name-3, ...: the writer refuses a stack whose slices share a name.
std::string uniqueSliceName(const Stack& stack, const std::string& name)
{
    const auto taken = [&stack](const std::string& candidate) {
        for (int i = 0; i < stack.getNumSlices(); ++i)
            if (stack.getSlice(i)->getName() == candidate) return true;
        return false;
    };
    if (!taken(name)) return name;
    // With "cell" and "cell-2" taken, this returns "cell-3". The loop ends because a stack has a
    // finite number of slices. Slices added earlier must already be in the stack, or their names
    // would not be seen.
    for (int k = 2;; ++k) {
        const std::string candidate = name + "-" + std::to_string(k);
        if (!taken(candidate)) return candidate;
    }
}

// One line per slice whose image could not be read: its name and the full path of
// the file it was looked for in.
std::vector<std::string> unreadImages(Stack& stack)
{
    std::vector<std::string> lines;
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        StackSlice& slice = *stack.getSlice(i);
        const ImageSource* source = slice.getModifiableImageSource();
        // A size of 0 in either direction marks an image that was not read. A slice without an
        // image source has nothing to report.
        if (!source || (source->getSize1() > 0 && source->getSize2() > 0)) continue;
        std::string image;
        if (const auto* file = dynamic_cast<const ImageSourceFile*>(source))
            image = file->getFilename();
        else if (const auto* plane = dynamic_cast<const ImageSourceVoxelMatrixPlane*>(source))
            image = plane->getVoxelMatrixFilename();
        // A source of another kind, or one without a file name, gives no line.
        if (image.empty()) continue;
        const QFileInfo info(SVXStackIO::fromFileName(image));
        const std::string path = SVXStackIO::toFileName(QDir::cleanPath(info.absoluteFilePath()));
        lines.push_back("Slice \"" + slice.getName() + "\": " +
                        (info.exists() ? "cannot read its image file " : "its image file does not exist: ") + path);
    }
    return lines;
}


// Gives "a.sdf" for "a" and leaves "a.sdf" alone. The length test comes first because the
// subtraction would wrap around for names shorter than the suffix.
std::string withSuffix(const std::string& file)
{
    const std::string suffix = ".sdf";
    if (file.size() >= suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
        return file;
    return file + suffix;
}

} // namespace

SVXStackIO::SVXStackIO(QWidget* parent) : parent_(parent) {}

// Uses the encoding of the file system, which need not be UTF-8, so a name converted here must
// come back through fromFileName and not through QString::fromStdString.
std::string SVXStackIO::toFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QString SVXStackIO::fromFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// The dialog object stays alive after it is accepted: its values are read throughout, and it is
// the parent of the error box.
SVXStack* SVXStackIO::newStack()
{
    SVXNewStackDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    auto stack = std::make_unique<SVXStack>();
    stack->setName(dialog.getName());
    stack->setDefaultRelativePosition(dialog.getSliceSpacing());
    stack->setDefaultPixelCalibration(dialog.getPixelCalibration());
    stack->setInvertedZAxis(dialog.getInvertedZAxis());
    stack->setAbsoluteImagesPathPolicy(dialog.getAbsoluteImagesPathPolicy());
    const QStringList files = dialog.getImageList();
    // The directory of the first file in the list becomes the images path, even when other files
    // come from elsewhere.
    if (!files.isEmpty())
        stack->setImagesPath(toFileName(QFileInfo(files.front()).absolutePath() + QStringLiteral("/")));
    for (int i = 0; i < files.size(); ++i) {
        std::unique_ptr<ImageSourceFile> source;
        try {
            source = imageSource(files[i]);
        } catch (const Exception& e) {
            // One unreadable image cancels the whole creation, and the unfinished stack goes with
            // the unique_ptr.
            showFailure(&dialog, toFileName(files[i]), e, QStringLiteral("\n\nStack creation canceled."));
            return nullptr;
        }
        auto* slice = new StackSlice;
        // Files /a/img.tif and /b/img.tif share a base name, so their slices become "img" and
        // "img-2".
        slice->setName(uniqueSliceName(*stack, toFileName(QFileInfo(files[i]).completeBaseName())));
        // The calibration is taken from the source here because the source is moved away in the
        // next statement.
        slice->setPixelCalibration(dialog.useImageFileCalibration() ? source->getPixelCalibration()
                                                                    : stack->getDefaultPixelCalibration());
        slice->setImageSource(std::move(source));
        stack->addSlice(slice);
        // These are steps and not running sums: with a default of 0.5, three slices get 0, 0.5 and
        // 0.5.
        slice->setRelativePosition(i == 0 ? 0.0f : stack->getDefaultRelativePosition());
    }
    // Marked as modified so that closeStack offers to save a stack that has no file yet.
    stack->setModified(true);
    // From here on the unique_ptr no longer deletes the stack.
    SVXStack* registered = stack.release();
    SVXStackServer::stackServer.addStack(*registered);
    return registered;
}

SVXStack* SVXStackIO::newStackFromFile()
{
    const SVXFileChooser::Choice choice =
        SVXFileChooser::chooseExisting(parent_, QStringLiteral("Open image stack"), QStringLiteral("*.vm"),
                                       SVXSettings::settings.getInputDirectory(), SVXSettings::getOpenStackDialogSize());
    if (!choice.accepted)
        return nullptr;
    // A file that fails does not stop the ones after it; the result is that of the final file.
    SVXStack* last = nullptr;
    for (const QString& file : choice.files)
        last = newStackFromFile(toFileName(file));
    // Directory and dialog size are remembered after an accepted choice, whether or not its files
    // could be opened; a canceled dialog changes neither.
    SVXSettings::settings.setInputDirectory(choice.directory);
    SVXSettings::setOpenStackDialogSize(choice.size);
    return last;
}

SVXStack* SVXStackIO::newStackFromFile(const std::string& file)
{
    // The suffix is the part after the last dot and its case matters: "a.b.vm" passes, "a.VM" does
    // not.
    if (QFileInfo(fromFileName(file)).suffix() != QStringLiteral("vm")) {
        showFailure(parent_, file, "File format error");
        return nullptr;
    }
    return newStackFromVoxelMatrixFile(file);
}

SVXStack* SVXStackIO::newStackFromVoxelMatrixFile(const std::string& file)
{
    try {
        VoxelMatrix<float> volume;
        // The header supplies the calibration and the number of planes, which is all that is
        // needed here; the slices refer to the file by its name and a plane index.
        volume.loadHeader(file);
        const VoxelCalibration& voxel = volume.getVoxelCalibration();
        PixelCalibration calibration;
        calibration.setLengthUnit(voxel.getLengthUnit());
        calibration.setPixelWidth(voxel.getVoxelWidth());
        calibration.setPixelHeight(voxel.getVoxelHeight());
        auto stack = std::make_unique<SVXStack>();
        stack->setName(toFileName(QFileInfo(fromFileName(file)).completeBaseName()));
        stack->setDefaultPixelCalibration(calibration);
        stack->setDefaultRelativePosition(voxel.getVoxelDepth());
        stack->setModified(true);
        ImageSourceVoxelMatrixPlane source;
        source.setVoxelMatrixFilename(file);
        for (int p = 0; p < volume.getSize3(); ++p) {
            source.setPlane(p);
            auto* slice = new StackSlice;
            // Plane 7 becomes "0007". Plane numbers differ, so these names need no
            // uniqueSliceName, and from 10000 on they just grow longer.
            slice->setName(QString::asprintf("%04d", p).toStdString());
            slice->setImageSource(source);
            stack->addSlice(slice);
        }
        SVXStack* registered = stack.release();
        SVXStackServer::stackServer.addStack(*registered);
        return registered;
    } catch (const Exception& e) {
        showFailure(parent_, file, e);
    } catch (const std::exception& e) {
        showFailure(parent_, file, e.what());
    }
    return nullptr;
}

SVXStack* SVXStackIO::openStack()
{
    const SVXFileChooser::Choice choice =
        SVXFileChooser::chooseExisting(parent_, QStringLiteral("Open stack"), QStringLiteral("*.sdf"),
                                       SVXSettings::settings.getInputDirectory(), SVXSettings::getOpenStackDialogSize());
    if (!choice.accepted)
        return nullptr;
    SVXStack* last = nullptr;
    for (const QString& file : choice.files)
        last = openStack(toFileName(file));
    SVXSettings::settings.setInputDirectory(choice.directory);
    SVXSettings::setOpenStackDialogSize(choice.size);
    return last;
}

SVXStack* SVXStackIO::openStack(const std::string& file)
{
    auto stack = std::make_unique<SVXStack>();
    StackReader reader;
    reader.addMonitor(*this);
    try {
        // The cursor object belongs to the try block, so it is destroyed before a handler runs and
        // the error box does not appear under the wait cursor.
        const SVXWaitCursor cursor;
        if (!reader.read(*stack, file))
            return nullptr;
    } catch (const Exception& e) {
        showFailure(parent_, file, e);
        return nullptr;
    }
    // The reader's "Reading ..." is over, whatever becomes of the stack.
    notifyFinished(" ");
    // A stack read from "a" is given the name "a.sdf", which is where saveStack will write it.
    const std::string name = withSuffix(file);
    stack->setFilename(name);
    if (!reader.getLog().empty()) {
        std::vector<std::string> log = reader.getLog();
        for (std::string& line : unreadImages(*stack)) log.push_back(std::move(line));
        if (reader.getNumFatalErrors() > 0) log.push_back("The stack is not opened.");
        SVXStackErrorDialog dialog(parent_);
        dialog.setBanner(QStringLiteral("In ") + fromFileName(file) + QStringLiteral(":"));
        dialog.setLog(log);
        dialog.exec();
    }
    // Tested after the dialog, so the user has seen the reasons. A log without fatal errors is
    // shown as well, but the stack still opens.
    if (reader.getNumFatalErrors() > 0)
        return nullptr;
    SVXStack* registered = stack.release();
    SVXStackServer::stackServer.addStack(*registered);
    SVXSettings::addRecentFile(QFileInfo(fromFileName(name)).absoluteFilePath());
    return registered;
}

void SVXStackIO::saveStack(SVXStack& stack)
{
    if (!stack.getFilename().empty())
        writeStack(stack, stack.getFilename());
    else
        saveStackAs(stack);
}

// Sets name when it returns true and leaves it untouched otherwise.
bool SVXStackIO::chooseSaveName(std::string& name)
{
    const SVXFileChooser::Choice choice =
        SVXFileChooser::chooseSaveName(parent_, QStringLiteral("Save stack as..."), QStringLiteral("*.sdf"),
                                       SVXSettings::settings.getOutputDirectory(), QSize(400, 300));
    if (!choice.accepted || choice.files.isEmpty())
        return false;
    SVXSettings::settings.setOutputDirectory(choice.directory);
    QString chosen = choice.files.front();
    // The suffix is added before the existence test, so that the overwrite question is about the
    // file that will really be written.
    if (!(chosen.size() > 3 && chosen.endsWith(QStringLiteral(".sdf"))))
        chosen += QStringLiteral(".sdf");
    // Return and Escape answer Cancel: the existing file stays.
    if (QFileInfo::exists(chosen) &&
        ask(parent_, QMessageBox::Warning, QStringLiteral("Confirm overwrite"),
            chosen + QStringLiteral("\n\n already exists. Do you wish to overwrite it? "),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return false;
    name = toFileName(chosen);
    return true;
}

void SVXStackIO::saveStackAs(SVXStack& stack)
{
    std::string name;
    if (chooseSaveName(name))
        writeStack(stack, name);
}

// Has four outcomes: written; declined, when the user would not save without a backup; refused,
// with the text of an exception; or none of these, when the write failed and the reason comes from
// errno if it was set. The callers word the message. relay passes the writer's progress on to this
// object: writeStack wants it, closeStack does not.
SVXStackIO::Written SVXStackIO::write(SVXStack& stack, const std::string& file, bool relay)
{
    Written result;
    try {
        StackWriter writer;
        if (relay) writer.addMonitor(*this);
        // The writer calls this when a backup fails, and true lets the save go on. The captured
        // references hold because the writer is destroyed before result and file go away.
        writer.setBackups(SVXPreferences::getMaxNumBackups(), [this, &file, &result](const std::string& reason) {
            result.declined = !saveWithoutBackup(file, reason);
            return !result.declined;
        });
        // Successful calls do not reset errno, so without this an old error could be reported as
        // the reason. It is copied right after the write, before another call can change it.
        errno = 0;
        result.written = writer.write(stack, file);
        const int error = errno;
        if (!result.written && error != 0) result.reason = QString::fromLocal8Bit(std::strerror(error));
    } catch (const Exception& e) {
        result.refused = true;
        result.reason = QString::fromStdString(e.getWhat());
    } catch (const std::exception& e) {
        result.refused = true;
        result.reason = QString::fromLocal8Bit(e.what());
    }
    // Changed after a successful write alone: a failed "save as" leaves the stack with its former
    // file name and its modified mark.
    if (result.written) {
        stack.setModified(false);
        stack.setFilename(file);
    }
    return result;
}

bool SVXStackIO::saveWithoutBackup(const std::string& file, const std::string& reason)
{
    // The question is not asked under the wait cursor of the save.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    // The answer is taken before the arrow is popped, which brings back whatever cursor was set
    // before. The writer's reason is in the local 8-bit encoding, unlike the file name.
    const QMessageBox::StandardButton answer =
        ask(parent_, QMessageBox::Warning, QStringLiteral("Backup error"),
            QStringLiteral("Could not back up ") + fromFileName(file) + QStringLiteral(": ") +
                QString::fromLocal8Bit(reason.c_str()) + QStringLiteral(". Save anyway?"),
            QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
    QApplication::restoreOverrideCursor();
    return answer == QMessageBox::Save;
}

bool SVXStackIO::writeStack(SVXStack& stack, const std::string& file)
{
    Written result;
    {
        // The inner block ends the wait cursor before any message box opens.
        const SVXWaitCursor cursor;
        notifyStarted("Saving " + file + "...");
        result = write(stack, file, true);
        notifyFinished(" ");
    }
    // After declined there is no message, since the user has just made that choice.
    if (result.written || result.declined)
        return result.written;
    // Why the stack was not saved: the library's refusal, or the system's reason
    // for the write that failed.
    QString text = (result.refused ? QStringLiteral("Error: cannot save to ") : QStringLiteral("Error: cannot write to ")) +
                   fromFileName(file);
    if (!result.reason.isEmpty()) text += QStringLiteral("\n\n") + result.reason;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), text, QMessageBox::NoButton, parent_);
    box.setTextFormat(Qt::PlainText);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return false;
}

// Returns true once the stack has left the server, and false when it stays open.
bool SVXStackIO::closeStack(SVXStack& stack)
{
    if (!stack.isModified()) {
        SVXStackServer::stackServer.removeStack(stack);
        return true;
    }
    const QString name = QString::fromStdString(stack.getName());
    QMessageBox::StandardButton answer =
        ask(parent_, QMessageBox::Warning, QStringLiteral("Closing stack..."),
            QStringLiteral("Stack \"") + name + QStringLiteral("\" has been modified."),
            QMessageBox::Save | QMessageBox::Ignore | QMessageBox::Cancel);
    // Save and Retry run the body. After a failed write, Retry writes again, Discard leaves the
    // loop towards the removal below, and Cancel keeps the stack. A stack without a file name is
    // asked for one on each pass, because write stores the name after success alone.
    while (answer == QMessageBox::Save || answer == QMessageBox::Retry) {
        std::string file = stack.getFilename();
        if (file.empty() && !chooseSaveName(file))
            return false;
        const Written result = write(stack, file, false);
        // Refusing to save without a backup also keeps the stack open, with its changes.
        if (result.declined)
            return false;
        if (result.written) {
            SVXStackServer::stackServer.removeStack(stack);
            return true;
        }
        QString text = QStringLiteral("Stack ") + name + QStringLiteral(":\nCould not write file ") + fromFileName(file);
        if (!result.reason.isEmpty()) text += QStringLiteral("\n\n") + result.reason;
        answer = ask(parent_, QMessageBox::Warning, QStringLiteral("Write error"), text,
                     QMessageBox::Retry | QMessageBox::Cancel | QMessageBox::Discard);
    }
    if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton)
        return false;
    // Reached with Ignore or Discard, so the unsaved changes are dropped.
    SVXStackServer::stackServer.removeStack(stack);
    return true;
}

bool SVXStackIO::closeAllStacks()
{
    // Counting down keeps the remaining indexes valid while closeStack removes stacks. With three
    // stacks and a refusal at index 1, stack 2 is already closed, and 1 and 0 stay.
    for (int i = SVXStackServer::stackServer.getNumStacks() - 1; i >= 0; --i)
        if (!closeStack(*SVXStackServer::stackServer.getStack(i)))
            return false;
    return true;
}

bool SVXStackIO::insertSlice(SVXStack& stack, int position)
{
    const QStringList files = SVXFileChooser::chooseImages(parent_);
    if (files.isEmpty())
        return false;
    // Every header is read before the step opens, so a failure inserts nothing.
    std::vector<std::unique_ptr<ImageSourceFile>> sources;
    for (const QString& file : files) {
        try {
            sources.push_back(imageSource(file));
        } catch (const Exception& e) {
            showFailure(parent_, toFileName(file), e);
            return false;
        }
    }
    try {
        // One step spans all chosen files; close is reached when each of them has been inserted.
        SVXActionStepGuard step(stack.history());
        for (int i = 0; i < files.size(); ++i) {
            auto slice = std::make_unique<StackSlice>();
            slice->setImageSource(std::move(sources[static_cast<std::size_t>(i)]));
            // Earlier files of this loop are already in the stack, so two with the same base name
            // still get different slice names.
            slice->setName(uniqueSliceName(stack, FileInfo::baseName(toFileName(files[i]))));
            slice->setStack(&stack);
            auto action = std::make_unique<SVXSliceInsertionDeletionAction>(*slice);
            // Given up after the action exists, so the slice is still freed if building the action
            // throws.
            slice.release();
            action->setInsertionMode();
            // Three files inserted at position 2 go to 2, 3 and 4, which keeps their order.
            action->setSlicePosition(position + i);
            action->apply();
            // Pushed after apply has succeeded, so an action that throws never enters the history.
            stack.history().push(action.release(), false);
        }
        step.close();
    } catch (const Exception& e) {
        showFailure(parent_, std::string(), e);
        return false;
    }
    stack.setModified(true);
    return true;
}

bool SVXStackIO::insertSlice(SVXStack& stack)
{
    return insertSlice(stack, 0);
}

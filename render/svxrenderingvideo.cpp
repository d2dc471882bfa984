/*
 * Records the canvas as a video: frames are saved as numbered PNG files in a temporary directory,
 * which ffmpeg then joins. initialize must come first, as it sets the canvas and opens the dialog
 * whose signals drive the rest. runVideo prepares directory, writer and timer; on each tick
 * saveImage grabs a frame and has the writer thread store it; stopVideo asks for a name and
 * encodes, while cleanVideo discards the frames. counter_, the number of the next frame, is shared
 * by these steps.
 */
#include "render/svxrenderingvideo.h"

#include <algorithm>

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtOpenGLWidgets/QOpenGLWidget>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>

#include "render/svxcreatevideodialog.h"

// ffmpeg applies options to the file named after them, so the first -r is the rate at which the
// images are read and the second that of the output. -y suppresses the overwrite question, which
// stopVideo has already asked.
QStringList videoEncoderArguments(int framesPerSecond, const QString& frameDirectory, const QString& output)
{
    const QString rate = QString::number(framesPerSecond);
    QString pattern = frameDirectory;
    // ffmpeg reads % in an image path as the start of a number format, so a directory a%b must be
    // passed as a%%b.
    pattern.replace(QLatin1Char('%'), QLatin1String("%%"));
    pattern += QLatin1String("/%04d.png");
    // 4:2:0 chroma, which common players expect, needs even dimensions.
    return {QStringLiteral("-r"),       rate,
            QStringLiteral("-i"),       pattern,
            QStringLiteral("-b:v"),     QStringLiteral("10000k"),
            QStringLiteral("-an"),      QStringLiteral("-vf"),
            QStringLiteral("scale=trunc(iw/2)*2:trunc(ih/2)*2"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-r"),       rate,
            QStringLiteral("-y"),       output};
}

QString videoFramePath(const QString& frameDirectory, unsigned int index)
{
    // Has to match the %04d above: index 7 gives 0007.png, and 12345 gives 12345.png in both.
    return frameDirectory + QStringLiteral("/%1.png").arg(index, 4, 10, QLatin1Char('0'));
}

QString videoEncoderProgram() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

namespace {

void showFailure(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("QMessageBox::critical()"), text, QMessageBox::Ok, parent);
    // The text may hold paths and encoder output, which Qt could otherwise take for rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool confirmOverwrite(QWidget* parent, const QString& file)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Confirm overwrite"),
                    QObject::tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(file)),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

QString withVideoSuffix(const QString& file)
{
    // ffmpeg picks the container by the suffix: clip becomes clip.mp4, while clip.avi and also
    // clip.v2 stay as they are.
    return QFileInfo(file).suffix().isEmpty() ? file + QStringLiteral(".mp4") : file;
}

SVXRenderingVideoThread::SVXRenderingVideoThread() : image_(nullptr), frameIndex_(0), frameRecord_(20) {}

void SVXRenderingVideoThread::run()
{
    if (image_) image_->save(videoFramePath(tmpDir_, frameIndex_), "PNG");
}

// Blocks until the encoder ends. An empty result means success or cancellation, anything else is
// the message to show. Directory, file name and rate must be set beforehand; without a progress
// parent there is no window and no way to cancel.
QString SVXRenderingVideoThread::makeVideo(QWidget* progressParent, int frames)
{
    const QString program = videoEncoderProgram();
    if (program.isEmpty()) return QObject::tr("The video encoder ffmpeg is not on the search path.");
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::SeparateChannels);
    encoder.setStandardOutputFile(QProcess::nullDevice());
    encoder.start(program, videoEncoderArguments(frameRecord_, tmpDir_, fileName_));
    if (!encoder.waitForStarted(-1)) return QObject::tr("The video encoder could not be started.");
    QByteArray errors;
    bool canceled = false;
    if (progressParent) {
        // The window keeps responding while the encoder runs; its frame counts show the progress.
        QProgressDialog progress(QObject::tr("Encoding video..."), QObject::tr("Cancel"), 0, frames > 0 ? frames : 0,
                                 progressParent);
        progress.setWindowTitle(QObject::tr("Encoding video"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setValue(0);
        QEventLoop loop;
        const QRegularExpression frameCount(QStringLiteral("frame=\\s*(\\d+)"));
        QObject::connect(&encoder, &QProcess::readyReadStandardError, &loop, [&] {
            const QByteArray chunk = encoder.readAllStandardError();
            errors += chunk;
            QRegularExpressionMatchIterator it = frameCount.globalMatch(QString::fromLocal8Bit(chunk));
            int done = -1;
            while (it.hasNext()) done = it.next().captured(1).toInt();
            // Stops one short of the end, at 99 of 100 frames, because QProgressDialog resets and
            // closes itself at its maximum while the encoder may still be finishing.
            if (done >= 0 && frames > 0) progress.setValue(std::min(done, frames - 1));
        });
        QObject::connect(&encoder, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            canceled = true;
            encoder.kill();
        });
        // If the encoder has already ended, no finished signal would come to leave the loop.
        if (encoder.state() != QProcess::NotRunning) loop.exec();
        encoder.waitForFinished(-1);
    } else {
        encoder.waitForFinished(-1);
    }
    // Picks up what the handler did not read; without a progress window that is the whole error
    // output.
    errors += encoder.readAllStandardError();
    // Tested before the exit status, because kill makes the encoder look crashed.
    if (canceled) {
        QFile::remove(fileName_);
        return QString();
    }
    QString lastLine;
    // ffmpeg ends its status lines with a carriage return alone, so both characters split; the
    // last line that is not blank goes into the message.
    const QStringList lines = QString::fromLocal8Bit(errors).split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) lastLine = line.trimmed();
    if (encoder.exitStatus() != QProcess::NormalExit)
        return QObject::tr("The video encoder crashed.\n%1").arg(lastLine);
    if (encoder.exitCode() != 0)
        return QObject::tr("The video encoder failed with status %1.\n%2").arg(encoder.exitCode()).arg(lastLine);
    if (!QFileInfo::exists(fileName_)) return QObject::tr("The video encoder wrote no file.\n%1").arg(lastLine);
    return QString();
}

void SVXRenderingVideoThread::cleanTempDirectory()
{
    // QDir takes an empty path as the working directory, which would then be deleted.
    if (!tmpDir_.isEmpty()) QDir(tmpDir_).removeRecursively();
}

SVXRenderingVideo::SVXRenderingVideo()
    : timer_(new QTimer(this)), dialog_(nullptr), canvas_(nullptr), homeDir_(QDir::homePath()), counter_(0),
      frameRate_(20), recordingRate_(20)
{
    connect(timer_, &QTimer::timeout, this, &SVXRenderingVideo::saveImage);
}

SVXRenderingVideo::~SVXRenderingVideo()
{
    timer_->stop();
    delete dialog_;
    // A QThread must not be destroyed while it runs.
    if (writer_) writer_->wait();
}

QString SVXRenderingVideo::frameDirectory() const { return tmpDir_ ? tmpDir_->path() : QString(); }

void SVXRenderingVideo::initialize(QOpenGLWidget& canvas)
{
    canvas_ = &canvas;
    startDialog();
}

void SVXRenderingVideo::startDialog()
{
    delete dialog_;
    dialog_ = new SVXCreateVideoDialog(canvas_);
    dialog_->setModal(false);
    frameRate_ = dialog_->getFrame();
    // Rounds an odd width or height up, 641 to 642, since the encoder's scaling rounds down to
    // even sizes.
    canvas_->resize(canvas_->width() + canvas_->width() % 2, canvas_->height() + canvas_->height() % 2);
    connect(dialog_, &SVXCreateVideoDialog::videoStartClicked, this, &SVXRenderingVideo::runVideo);
    connect(dialog_, &SVXCreateVideoDialog::videoStopClicked, this, &SVXRenderingVideo::stopVideo);
    connect(dialog_, &QDialog::rejected, this, &SVXRenderingVideo::cleanVideo);
    connect(dialog_, &SVXCreateVideoDialog::frameChanged, this, &SVXRenderingVideo::setFrame);
    dialog_->show();
    dialog_->activateWindow();
}

void SVXRenderingVideo::setFrame(int framesPerSecond) { frameRate_ = framesPerSecond; }

void SVXRenderingVideo::runVideo()
{
    releaseWriter();
    // A fresh owner-only directory of its own for each recording.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/serivo-video-XXXXXX"));
    if (!dir->isValid()) {
        showFailure(canvas_, tr("The directory for the video frames could not be made:\n%1").arg(dir->errorString()));
        return;
    }
    // Deletion is explicit, through cleanTempDirectory or releaseWriter; resetting tmpDir_ alone
    // leaves the files on disk.
    dir->setAutoRemove(false);
    tmpDir_ = std::move(dir);
    writer_ = std::make_unique<SVXRenderingVideoThread>();
    QString path = tmpDir_->path();
    writer_->setTmpDir(path);
    writer_->setHomeDir(homeDir_);
    counter_ = 0;
    recordingRate_ = frameRate_;
    // The period is in whole milliseconds, 33 at 30 frames per second; the rate must not be 0.
    timer_->start(1000 / frameRate_);
    clock_.start();
}

void SVXRenderingVideo::saveImage()
{
    if (!writer_ || !canvas_) return;
    QImage image = canvas_->grabFramebuffer();
    // A tick of the timer stands for the time since the start: ticks lost while a
    // frame took longer than its period are filled with copies of this frame, so that
    // the frames keep the recording's rate in real time. A frame asked for directly is
    // one frame.
    const bool tick = sender() == timer_;
    const qint64 due = tick && clock_.isValid() ? clock_.elapsed() * recordingRate_ / 1000 : 0;
    // With counter_ 3, a rate of 20 and 400 ms elapsed, due is 8: frame 3 is written and copied to
    // 4 through 7, and counter_ becomes 8. A call adds at least one frame and at most 10000.
    const int last = static_cast<int>(std::max<qint64>(counter_ + 1, std::min<qint64>(due, counter_ + 10000)));
    dialog_->setFrameRecord(last);
    writer_->setImage(image);
    writer_->setFrameIndex(static_cast<unsigned int>(counter_));
    writer_->start();
    // Waiting keeps the local image in scope while the thread may use it, completes the file
    // before it is copied, and leaves the thread idle for the next start, which a running QThread
    // ignores.
    writer_->wait();
    const QString written = videoFramePath(frameDirectory(), static_cast<unsigned int>(counter_));
    for (int i = counter_ + 1; i < last; ++i) QFile::copy(written, videoFramePath(frameDirectory(), static_cast<unsigned int>(i)));
    counter_ = last;
}

void SVXRenderingVideo::stopVideo()
{
    // Stopped first, as the chooser's event loop would otherwise go on delivering ticks and adding
    // frames.
    timer_->stop();
    if (!writer_) return;
    QString output;
    QString start = homeDir_;
    // Refusing to replace a file asks again in that file's directory; leaving the chooser discards
    // the frames.
    for (;;) {
        QFileDialog chooser(this, tr("Save video"), start);
        chooser.setNameFilters({QStringLiteral("*.mp4"), QStringLiteral("*.flv"), QStringLiteral("*.mov"),
                                QStringLiteral("*.avi"), QStringLiteral("*.mpg")});
        chooser.setFileMode(QFileDialog::AnyFile);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        // Replacing is asked below, once the name has its suffix.
        chooser.setOption(QFileDialog::DontConfirmOverwrite);
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.resize(400, 300);
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
            cleanVideo();
            return;
        }
        output = withVideoSuffix(chooser.selectedFiles().first());
        if (!QFileInfo::exists(output) || confirmOverwrite(canvas_, output)) break;
        start = QFileInfo(output).absolutePath();
    }
    // Frames were taken at the recording's rate, whatever the dialog shows now.
    writer_->setFrameRecord(recordingRate_);
    writer_->setFileName(output);
    const QString failure = writer_->makeVideo(canvas_, counter_);
    if (!failure.isEmpty()) showFailure(canvas_, failure);
    // The frames go whether encoding succeeded, failed or was cancelled; the writer stays until
    // the next recording or cleanVideo.
    writer_->cleanTempDirectory();
    tmpDir_.reset();
    counter_ = 0;
}

// Ends a recording without a video, when the dialog is rejected or the save chooser is cancelled;
// does nothing without a writer.
void SVXRenderingVideo::cleanVideo()
{
    if (!writer_) return;
    timer_->stop();
    writer_->cleanTempDirectory();
    releaseWriter();
    counter_ = 0;
}

void SVXRenderingVideo::releaseWriter()
{
    // The thread has to finish before its object and the directory it writes to are removed.
    if (writer_) writer_->wait();
    writer_.reset();
    if (tmpDir_) tmpDir_->remove();
    tmpDir_.reset();
}

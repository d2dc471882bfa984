#include "render/svxrenderingvideo.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtOpenGLWidgets/QOpenGLWidget>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include "render/svxcreatevideodialog.h"

QStringList videoEncoderArguments(int framesPerSecond, const QString& frameDirectory, const QString& output)
{
    const QString rate = QString::number(framesPerSecond);
    QString pattern = frameDirectory;
    pattern.replace(QLatin1Char('%'), QLatin1String("%%"));
    pattern += QLatin1String("/%04d.png");
    return {QStringLiteral("-r"),   rate,          QStringLiteral("-i"), pattern, QStringLiteral("-b:v"),
            QStringLiteral("10000k"), QStringLiteral("-an"), QStringLiteral("-r"), rate, QStringLiteral("-y"),
            output};
}

QString videoFramePath(const QString& frameDirectory, unsigned int index)
{
    return frameDirectory + QStringLiteral("/%1.png").arg(index, 4, 10, QLatin1Char('0'));
}

QString videoEncoderProgram() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

namespace {

void showFailure(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("QMessageBox::critical()"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

SVXRenderingVideoThread::SVXRenderingVideoThread() : image_(nullptr), frameIndex_(0), frameRecord_(20) {}

void SVXRenderingVideoThread::run()
{
    if (image_) image_->save(videoFramePath(tmpDir_, frameIndex_), "PNG");
}

QString SVXRenderingVideoThread::makeVideo()
{
    const QString program = videoEncoderProgram();
    if (program.isEmpty()) return QObject::tr("The video encoder ffmpeg is not on the search path.");
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::SeparateChannels);
    encoder.setStandardOutputFile(QProcess::nullDevice());
    encoder.start(program, videoEncoderArguments(frameRecord_, tmpDir_, fileName_));
    if (!encoder.waitForStarted(-1)) return QObject::tr("The video encoder could not be started.");
    encoder.waitForFinished(-1);
    QString lastLine;
    const QStringList lines = QString::fromLocal8Bit(encoder.readAllStandardError()).split(QLatin1Char('\n'));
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
    if (!tmpDir_.isEmpty()) QDir(tmpDir_).removeRecursively();
}

SVXRenderingVideo::SVXRenderingVideo()
    : timer_(new QTimer(this)), dialog_(nullptr), canvas_(nullptr), homeDir_(QDir::homePath()), counter_(0),
      frameRate_(20)
{
    connect(timer_, &QTimer::timeout, this, &SVXRenderingVideo::saveImage);
}

SVXRenderingVideo::~SVXRenderingVideo()
{
    timer_->stop();
    delete dialog_;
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
    dir->setAutoRemove(false);
    tmpDir_ = std::move(dir);
    writer_ = std::make_unique<SVXRenderingVideoThread>();
    QString path = tmpDir_->path();
    writer_->setTmpDir(path);
    writer_->setHomeDir(homeDir_);
    counter_ = 0;
    timer_->start(1000 / frameRate_);
}

void SVXRenderingVideo::saveImage()
{
    if (!writer_ || !canvas_) return;
    QImage image = canvas_->grabFramebuffer();
    dialog_->setFrameRecord(counter_ + 1);
    writer_->setImage(image);
    writer_->setFrameIndex(static_cast<unsigned int>(counter_));
    writer_->start();
    writer_->wait();
    ++counter_;
}

void SVXRenderingVideo::stopVideo()
{
    timer_->stop();
    if (!writer_) return;
    QFileDialog chooser(this, tr("Save video"), homeDir_);
    chooser.setNameFilters({QStringLiteral("*.flv"), QStringLiteral("*.mov"), QStringLiteral("*.avi"),
                            QStringLiteral("*.mpg")});
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.resize(400, 300);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        cleanVideo();
        return;
    }
    QString output = chooser.selectedFiles().first();
    writer_->setFrameRecord(frameRate_);
    writer_->setFileName(output);
    const QString failure = writer_->makeVideo();
    if (!failure.isEmpty()) showFailure(canvas_, failure);
    writer_->cleanTempDirectory();
    tmpDir_.reset();
    counter_ = 0;
}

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
    if (writer_) writer_->wait();
    writer_.reset();
    if (tmpDir_) tmpDir_->remove();
    tmpDir_.reset();
}

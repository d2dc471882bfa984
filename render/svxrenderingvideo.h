#ifndef RENDER_SVXRENDERINGVIDEO_H
#define RENDER_SVXRENDERINGVIDEO_H

#include <memory>

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>

class QImage;
class QOpenGLWidget;
class QTemporaryDir;
class QTimer;
class SVXCreateVideoDialog;

// The encoder's arguments for the numbered PNG frames of a directory at the given
// rate, written to output. A "%" in the directory is doubled in the frame pattern.
QStringList videoEncoderArguments(int framesPerSecond, const QString& frameDirectory, const QString& output);

// The output name with ".mp4" added when it has no suffix.
QString withVideoSuffix(const QString& file);

// The video encoder found on the search path, or an empty text.
QString videoEncoderProgram();

// The path of frame i in a frame directory: four digits at least.
QString videoFramePath(const QString& frameDirectory, unsigned int index);

// Writes one frame of a recording as a PNG file, and encodes the frames at the end.
class SVXRenderingVideoThread : public QThread
{
    Q_OBJECT

public:
    SVXRenderingVideoThread();

    // The image stays owned by the caller and valid while the thread runs.
    void setImage(QImage& image) { image_ = &image; }
    void setFrameIndex(unsigned int index) { frameIndex_ = index; }
    void setTmpDir(QString& dir) { tmpDir_ = dir; }
    void setHomeDir(QString& dir) { homeDir_ = dir; }
    void setFileName(QString& name) { fileName_ = name; }
    void setFrameRecord(int framesPerSecond) { frameRecord_ = framesPerSecond; }

    // Runs the encoder on the frames and waits for it; an empty text on success (or
    // when cancelled), otherwise what went wrong. With a parent, the wait shows a
    // progress dialog over it, counting the given number of frames, whose Cancel
    // stops the encoder and removes its file; events are processed meanwhile.
    QString makeVideo(QWidget* progressParent = nullptr, int frames = 0);
    // Deletes the frames and the frame directory.
    void cleanTempDirectory();

protected:
    void run() override;

private:
    QImage* image_;
    QString tmpDir_;
    QString homeDir_;
    QString fileName_;
    unsigned int frameIndex_;
    int frameRecord_;
};

// Records what a canvas shows: a frame at each tick while recording, encoded into a
// video file at the end. Never shown; it parents the output-file dialog.
class SVXRenderingVideo : public QWidget
{
    Q_OBJECT

public:
    SVXRenderingVideo();
    ~SVXRenderingVideo() override;

    // Keeps the canvas and opens the control dialog.
    void initialize(QOpenGLWidget& canvas);

    SVXCreateVideoDialog* dialog() const { return dialog_; }
    // Empty when no recording is under way.
    QString frameDirectory() const;
    int frameRate() const { return frameRate_; }
    int frameCount() const { return counter_; }

protected slots:
    void saveImage();
    void runVideo();
    void stopVideo();
    void cleanVideo();
    void setFrame(int framesPerSecond);

private:
    void startDialog();
    void releaseWriter();

    QTimer* timer_;
    SVXCreateVideoDialog* dialog_;
    QOpenGLWidget* canvas_;
    std::unique_ptr<SVXRenderingVideoThread> writer_;
    std::unique_ptr<QTemporaryDir> tmpDir_;
    QString homeDir_;
    int counter_;
    int frameRate_;
    // The rate of the recording under way, and its clock.
    int recordingRate_;
    QElapsedTimer clock_;
};

#endif

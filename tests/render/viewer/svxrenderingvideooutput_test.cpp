#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "render/svxcreatevideodialog.h"
#include "render/svxrenderingvideo.h"
#include "tests/render/viewer/viewerfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxrenderingvideooutput_test {

using namespace viewerfixture;

namespace {

QString ffprobe() { return QStandardPaths::findExecutable(QStringLiteral("ffprobe")); }

// The probe's key=value lines of the first video stream, frames counted.
QMap<QString, QString> probe(const QString& file)
{
    QProcess p;
    p.start(ffprobe(), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames,r_frame_rate,pix_fmt:format=duration", "-of",
                        "default=noprint_wrappers=1", file});
    p.waitForFinished(-1);
    QMap<QString, QString> values;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) values[line.left(eq)] = line.mid(eq + 1).trimmed();
    }
    return values;
}

// A painter that takes longer to draw than a frame period at 20 frames per second.
class SlowPainter : public ProbePainter
{
public:
    using ProbePainter::ProbePainter;
    void glDraw() const override
    {
        ProbePainter::glDraw();
        QThread::msleep(120);
    }
};

struct Recorder {
    ViewerCanvasGL canvas;
    SVXRenderingVideo video;
    ProbePainter fast{0, true, cube(-1, 1)};
    SlowPainter slow{1, true, cube(-1, 1)};
    explicit Recorder(bool slowDrawing)
    {
        if (slowDrawing)
            canvas.addPainter(slow);
        else
            canvas.addPainter(fast);
        canvas.resize(320, 240);
        canvas.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        video.initialize(canvas);
        QApplication::processEvents();
    }
    void record(int frames)
    {
        QTest::mouseClick(&video.dialog()->recordButton(), Qt::LeftButton);
        for (int i = 0; i < frames; ++i) QMetaObject::invokeMethod(&video, "saveImage", Qt::DirectConnection);
    }
    // Stop and choose the file; an existing file's question is answered with Yes or No,
    // and No brings the chooser back, which is then cancelled.
    void stop(const QString& file, bool replace, QString* question = nullptr)
    {
        windowtest::answerModal<QFileDialog>([this, file, replace, question](QFileDialog& chooser) {
            if (QFileInfo::exists(withVideoSuffix(file)))
                windowtest::answerModal<QMessageBox>([this, replace, question](QMessageBox& box) {
                    if (question) *question = box.windowTitle() + QStringLiteral("|") + box.text();
                    windowtest::screenshot(box, QStringLiteral("video-confirm-overwrite"));
                    if (!replace)
                        windowtest::answerModal<QFileDialog>([](QFileDialog& again) { again.reject(); });
                    box.button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                });
            windowtest::chooseFile(chooser, file);
            QMetaObject::invokeMethod(&chooser, "accept", Qt::DirectConnection);
        });
        QTest::mouseClick(&video.dialog()->stopButton(), Qt::LeftButton);
    }
};

} // namespace

TEST(VideoOutputName, AFileWithoutSuffixGetsMp4)
{
    EXPECT_EQ(withVideoSuffix(QStringLiteral("/tmp/a b/film")), QStringLiteral("/tmp/a b/film.mp4"));
    EXPECT_EQ(withVideoSuffix(QStringLiteral("/tmp/film.avi")), QStringLiteral("/tmp/film.avi"));
    EXPECT_EQ(withVideoSuffix(QStringLiteral("/tmp/v.1/film")), QStringLiteral("/tmp/v.1/film.mp4"));
}

// Written in 4:2:0 at the rate given, to a name with ".mp4" added; an existing file is
// replaced only once the user confirms.
TEST(SVXRenderingVideoOutput, PlayableFileReplacedOnlyAfterConfirmation)
{
    if (videoEncoderProgram().isEmpty() || ffprobe().isEmpty()) GTEST_SKIP() << "no ffmpeg";
    QTemporaryDir out;
    const QString name = out.filePath(QStringLiteral("clip"));
    const QString file = name + QStringLiteral(".mp4");
    {
        Recorder r(false);
        r.record(30);
        r.stop(name, true);
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_FALSE(QFileInfo::exists(name));
        const QMap<QString, QString> info = probe(file);
        EXPECT_EQ(info.value("pix_fmt"), QStringLiteral("yuv420p"));
        EXPECT_EQ(info.value("r_frame_rate"), QStringLiteral("20/1"));
        EXPECT_EQ(info.value("nb_read_frames"), QStringLiteral("30"));
        EXPECT_NEAR(info.value("duration").toDouble(), 30.0 / 20, 0.06);
    }
    const qint64 first = QFileInfo(file).size();
    {
        // Declined: the chooser comes back, is cancelled, and the file stays as it was.
        Recorder r(false);
        r.record(5);
        const QString frames = r.video.frameDirectory();
        QString question;
        r.stop(name, false, &question);
        EXPECT_EQ(question, QStringLiteral("Confirm overwrite|") + file +
                                QStringLiteral(" already exists.\nDo you want to replace it?"));
        EXPECT_EQ(QFileInfo(file).size(), first);
        EXPECT_EQ(probe(file).value("nb_read_frames"), QStringLiteral("30"));
        EXPECT_FALSE(QFileInfo::exists(frames));
    }
    {
        Recorder r(false);
        r.record(5);
        QString question;
        r.stop(file, true, &question);
        EXPECT_TRUE(question.startsWith(QStringLiteral("Confirm overwrite|")));
        EXPECT_EQ(probe(file).value("nb_read_frames"), QStringLiteral("5"));
    }
}

// Frames slower than their period do not shorten the video: the ticks they cost are
// filled, so the video lasts about as long as the recording did.
TEST(SVXRenderingVideoOutput, SlowFramesKeepTheRecordingsLength)
{
    if (videoEncoderProgram().isEmpty() || ffprobe().isEmpty()) GTEST_SKIP() << "no ffmpeg";
    Recorder r(true);
    QElapsedTimer clock;
    QTest::mouseClick(&r.video.dialog()->recordButton(), Qt::LeftButton);
    clock.start();
    QTest::qWait(1500);
    const qint64 elapsed = clock.elapsed();
    const int frames = r.video.frameCount();
    // The last tick may come a slow frame and a period before the stop.
    EXPECT_GE(frames, (elapsed - 120 - 50 - 100) * 20 / 1000) << elapsed;
    EXPECT_LE(frames, elapsed * 20 / 1000 + 1) << elapsed;
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("slow.mp4"));
    r.stop(file, true);
    const QMap<QString, QString> info = probe(file);
    EXPECT_EQ(info.value("r_frame_rate"), QStringLiteral("20/1"));
    EXPECT_EQ(info.value("nb_read_frames").toInt(), frames);
    EXPECT_NEAR(info.value("duration").toDouble(), frames / 20.0, 0.06);
}

}  // namespace svxrenderingvideooutput_test

/*
 * Checks how a canvas is recorded and turned into a video, from the encoder's arguments and the
 * dialog's counters up to a real encoder run. Recording opens the recorder on a shown canvas,
 * takes frames by calling the slot directly instead of waiting for the timer, and answers the
 * output dialog when Stop is clicked. The frames are numbered PNG files in a directory that must
 * be gone after Stop, whether the video was written, cancelled or failed. Tests that run the
 * encoder are skipped where it is not found.
 */
#include <memory>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include "gui/framework/qinputbox.h"
#include "render/svxcreatevideodialog.h"
#include "render/svxrenderingvideo.h"
#include "tests/gui/questionkeys.h"
#include "tests/render/viewer/viewerfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxrenderingvideo_test {

using namespace viewerfixture;

TEST(VideoEncoderArguments, FollowTheInputWithTheBitRate)
{
    struct Case {
        int rate;
        QString dir;
        QString output;
        QString pattern;
    };
    // ffmpeg reads the input name as a number pattern, so a percent sign in the directory is
    // doubled: /tmp/50%done becomes /tmp/50%%done. The output name is an argument of its own,
    // hence it keeps its space and semicolon unquoted.
    const Case cases[] = {
        {20, "/tmp/x", "/home/u/a b;c.avi", "/tmp/x/%04d.png"},
        {15, "/tmp/50%done", "out.mpg", "/tmp/50%%done/%04d.png"},
    };
    for (const Case& c : cases) {
        const QString n = QString::number(c.rate);
        // An option counts for the file named after it, so the rate stands before both input and
        // output. yuv420p needs even sides, which the scale filter ensures by cutting 641 to 640.
        EXPECT_EQ(videoEncoderArguments(c.rate, c.dir, c.output),
                  (QStringList{"-r", n, "-i", c.pattern, "-b:v", "10000k", "-an", "-vf",
                               "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-pix_fmt", "yuv420p", "-r", n, "-y", c.output}));
    }
    EXPECT_EQ(videoFramePath("/d", 0), QStringLiteral("/d/0000.png"));
    EXPECT_EQ(videoFramePath("/d", 44), QStringLiteral("/d/0044.png"));
    // Four digits are the least width, as in %04d, so frame 12345 keeps all five.
    EXPECT_EQ(videoFramePath("/d", 12345), QStringLiteral("/d/12345.png"));
}

TEST(SVXCreateVideoDialog, StartsAtTwentyAndCountsWholeSeconds)
{
    SVXCreateVideoDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create Video Dialog"));
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.getFrame(), 20);
    EXPECT_FALSE(dialog.stopButton().isEnabled());
    EXPECT_TRUE(dialog.cancelButton().isDefault());
    // 45 frames at 20 a second last 2.25 seconds, of which the whole 2 are shown.
    dialog.setFrameRecord(45);
    EXPECT_EQ(dialog.frameCountLabel().text(), QStringLiteral("45"));
    EXPECT_EQ(dialog.durationLabel().text(), QStringLiteral("2"));
}

namespace {

bool haveEncoder() { return !videoEncoderProgram().isEmpty(); }

// A recorder on a shown canvas of the given size, its dialog open.
struct Recording {
    // Declared before the recorder and therefore destroyed after it, as the recorder works on this
    // canvas.
    ViewerCanvasGL canvas;
    SVXRenderingVideo video;
    ProbePainter probe{0, true, cube(-1, 1)};
    explicit Recording(int width = 320, int height = 240)
    {
        canvas.addPainter(probe);
        canvas.resize(width, height);
        canvas.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        video.initialize(canvas);
        QApplication::processEvents();
    }
    void record(int frames)
    {
        QTest::mouseClick(&video.dialog()->recordButton(), Qt::LeftButton);
        // Called by name, the slot runs at once in this thread and each pass takes one frame. A
        // renamed slot would still compile and fail only at run time.
        for (int i = 0; i < frames; ++i) QMetaObject::invokeMethod(&video, "saveImage", Qt::DirectConnection);
    }
    // Stop, answering the output dialog with the file, or cancelling with an empty one.
    void stop(const QString& file)
    {
        windowtest::answerModal<QFileDialog>([file](QFileDialog& chooser) {
            if (file.isEmpty()) {
                chooser.reject();
                return;
            }
            windowtest::chooseFile(chooser, file);
            // accept is protected in QFileDialog, so it is called through the meta-object.
            QMetaObject::invokeMethod(&chooser, "accept", Qt::DirectConnection);
        });
        QTest::mouseClick(&video.dialog()->stopButton(), Qt::LeftButton);
    }
};

} // namespace

TEST(SVXRenderingVideo, OpeningMakesTheCanvasEven)
{
    Recording r(641, 480);
    // The odd width is raised to the next even number; the even height stays.
    EXPECT_EQ(r.canvas.size(), QSize(642, 480));
    windowtest::screenshot(*r.video.dialog(), QStringLiteral("video-dialog"));
}

TEST(SVXRenderingVideo, RecordsFramesAndEncodesThem)
{
    if (!haveEncoder()) GTEST_SKIP() << "no ffmpeg";
    Recording r;
    r.record(45);
    EXPECT_EQ(r.video.dialog()->frameCountLabel().text(), QStringLiteral("45"));
    EXPECT_EQ(r.video.dialog()->durationLabel().text(), QStringLiteral("2"));
    const QString frames = r.video.frameDirectory();
    ASSERT_FALSE(frames.isEmpty());
    for (int i = 0; i < 45; ++i) EXPECT_TRUE(QFileInfo::exists(videoFramePath(frames, i))) << i;
    // Numbering starts at 0, so the 45th frame is 0044.png and 0045.png must not exist.
    EXPECT_FALSE(QFileInfo::exists(videoFramePath(frames, 45)));

    // No pass of the event loop before Stop: a timer tick would add a frame.
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("a b;c.avi"));
    r.stop(file);
    EXPECT_FALSE(QFileInfo::exists(frames));
    ASSERT_TRUE(QFileInfo::exists(file));
    QProcess probe;
    // With -count_frames the stream is decoded and its frames counted, so 45 is what the file
    // holds and not a figure from its header.
    probe.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=nb_read_frames,r_frame_rate", "-of", "default=noprint_wrappers=1", file});
    ASSERT_TRUE(probe.waitForFinished(-1));
    const QString info = QString::fromLocal8Bit(probe.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QStringLiteral("r_frame_rate=20/1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("nb_read_frames=45"))) << info.toStdString();
}

TEST(SVXRenderingVideo, CancelledOutputRemovesTheFrames)
{
    Recording r;
    r.record(3);
    windowtest::screenshot(*r.video.dialog(), QStringLiteral("video-dialog-recording"));
    const QString frames = r.video.frameDirectory();
    ASSERT_TRUE(QFileInfo::exists(videoFramePath(frames, 2)));
    r.stop(QString());
    EXPECT_FALSE(QFileInfo::exists(frames));
    EXPECT_EQ(r.video.frameCount(), 0);
    r.record(1);
    // The second recording gets a directory of its own, and its numbering starts again at 0.
    EXPECT_NE(r.video.frameDirectory(), frames);
    EXPECT_TRUE(QFileInfo::exists(videoFramePath(r.video.frameDirectory(), 0)));
    r.stop(QString());
}

// Return and Escape on the question about replacing an existing video answer No: the
// file stays, and the output dialog that comes back can be cancelled.
TEST(SVXRenderingVideo, ReturnOrEscapeOnTheReplaceQuestionKeepsTheFile)
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("old.avi"));
    {
        // The inner scope closes the file, so its content is written out before the recorder meets
        // it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        Recording r;
        r.record(1);
        auto pressed = std::make_shared<questionkeys::Pressed>();
        pressed->screenshot = QStringLiteral("video-replace-question");
        windowtest::answerModal<QFileDialog>([&](QFileDialog& chooser) {
            // Arranged before accept, which raises the question. The inner answer closes the
            // chooser that returns after No; left open, it would keep the click below from
            // returning.
            questionkeys::pressOnNextBox(key, QMessageBox::No, pressed, [] {
                windowtest::answerModal<QFileDialog>([](QFileDialog& again) { again.reject(); });
            });
            windowtest::chooseFile(chooser, file);
            QMetaObject::invokeMethod(&chooser, "accept", Qt::DirectConnection);
        });
        QTest::mouseClick(&r.video.dialog()->stopButton(), Qt::LeftButton);
        EXPECT_TRUE(pressed->asked);
        EXPECT_EQ(pressed->title, QStringLiteral("Confirm overwrite"));
        EXPECT_EQ(pressed->button, QMessageBox::No);
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(SVXRenderingVideo, EncoderFailureShowsTheBoxAndRemovesTheFrames)
{
    if (!haveEncoder()) GTEST_SKIP() << "no ffmpeg";
    Recording r;
    // MPEG-1 video, ffmpeg's default for .mpg, has no rate of 15 frames a second, so the name
    // chosen below makes the encoder fail.
    r.video.dialog()->frameRateBox().slider().setValue(15);
    EXPECT_EQ(r.video.frameRate(), 15);
    r.record(5);
    const QString frames = r.video.frameDirectory();
    QTemporaryDir out;
    bool shown = false;
    windowtest::answerModal<QFileDialog>([&shown, &out](QFileDialog& chooser) {
        windowtest::answerModal<QMessageBox>([&shown](QMessageBox& box) {
            shown = true;
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
            EXPECT_TRUE(box.text().contains(QStringLiteral("status"))) << box.text().toStdString();
            box.accept();
        });
        windowtest::chooseFile(chooser, out.filePath(QStringLiteral("slow.mpg")));
        QMetaObject::invokeMethod(&chooser, "accept", Qt::DirectConnection);
    });
    QTest::mouseClick(&r.video.dialog()->stopButton(), Qt::LeftButton);
    // Without this flag the checks inside the answer could go unrun unnoticed.
    EXPECT_TRUE(shown);
    EXPECT_FALSE(QFileInfo::exists(frames));
}

}  // namespace svxrenderingvideo_test

/*
 * Runs a canvas, a pose panel and a mediator together in one window and checks that a change made
 * in one reaches the others without coming back. The cases use real input, such as drags, typed
 * numbers, sliders, menu actions and dialogs, and then compare the state on both sides. An echo
 * would do harm because the panel holds whole degrees and would overwrite the canvas's exact
 * angles. Motion settings outlive a viewer through QSettings, so the fixture clears their keys
 * around the cases.
 */
#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include "gui/framework/qinputbox.h"
#include "render/shapeviewerpaintergl.h"
#include "render/vieweranimation.h"
#include "render/viewermediator.h"
#include "render/viewerposepanel.h"
#include "render/viewerrandommotion.h"
#include "render/viewerspinningmotion.h"
#include "stack/pose.h"
#include "tests/render/viewer/viewerfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace viewermediator_test {

using namespace viewerfixture;

namespace {

// A viewer as a window builds it: canvas and panel side by side, the mediator
// wired to both and initialised.
struct Viewer {
    // Parent of the canvas, panel and mediator, which it deletes with itself; the pointers below
    // are therefore not deleted here.
    QWidget window;
    ViewerCanvasGL* canvas;
    ViewerPosePanel* panel;
    ViewerMediator* mediator;
    ProbePainter probe{0, true, cube(-1, 1)};

    Viewer()
    {
        auto* layout = new QHBoxLayout(&window);
        canvas = new ViewerCanvasGL(&window);
        canvas->setFixedSize(300, 300);
        panel = new ViewerPosePanel(&window);
        layout->addWidget(canvas);
        layout->addWidget(panel);
        mediator = new ViewerMediator(&window);
        // The mediator has to know both canvas and panel before initialize, which brings them to
        // the same start values.
        mediator->setCanvas(*canvas);
        mediator->setPosePanel(*panel);
        canvas->addPainter(probe);
        mediator->initialize();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
};

int shown(QInputBox& box) { return box.getValue(); }

// The boxes hold whole degrees while the canvas keeps floats, so this equals the canvas rotation
// only after rounding.
std::vector<int> panelRotation(const ViewerPosePanel& panel)
{
    return {panel.rotationBox(0).getValue(), panel.rotationBox(1).getValue(), panel.rotationBox(2).getValue()};
}

std::vector<float> values(const Vector<float>& v) { return {v[0], v[1], v[2]}; }

// Counts every signal of the panel and the canvas's rotation-carrying signals.
struct EchoCounter {
    // Counts the rotation, translation, zoom and ambient light signals together.
    int panelSignals = 0;
    int canvasPoses = 0;
    int motionSteps = 0;
    // The connections keep the counter's address and have no receiver object, so the counter has
    // to stay where it was built while the viewer emits.
    EchoCounter(Viewer& v)
    {
        auto countPanel = [this] { ++panelSignals; };
        QObject::connect(v.panel, &ViewerPosePanel::rotationChanged, countPanel);
        QObject::connect(v.panel, &ViewerPosePanel::translationChanged, countPanel);
        QObject::connect(v.panel, &ViewerPosePanel::zoomChanged, countPanel);
        QObject::connect(v.panel, &ViewerPosePanel::ambientLightChanged, countPanel);
        QObject::connect(v.canvas, &ViewerCanvasGL::poseChanged, [this] { ++canvasPoses; });
        QObject::connect(v.canvas, &ViewerCanvasGL::rotationChanged, [this] { ++canvasPoses; });
        QObject::connect(&v.mediator->randomMotion(), &ViewerMotion::rotationChanged, [this] { ++motionSteps; });
        QObject::connect(&v.mediator->spinningMotion(), &ViewerMotion::rotationChanged, [this] { ++motionSteps; });
    }
};

class ViewerMediatorTest : public ViewerTest
{
protected:
    // Removing "viewer" takes out the motion angle and timeout stored under it, but not
    // "viewerCanvas", a separate group that the base class removes. Otherwise the start values of
    // 1 degree and 50 ms would depend on the case before.
    void SetUp() override
    {
        ViewerTest::SetUp();
        QSettings().remove(QStringLiteral("viewer"));
    }
    void TearDown() override
    {
        QSettings().remove(QStringLiteral("viewer"));
        ViewerTest::TearDown();
    }
};

} // namespace

// Both sides start from the same values in their own units: the panel shows zoom in percent and
// light levels up to 255, the canvas holds factors, so 100 becomes 1.0 and 80 becomes 80 / 255.
TEST_F(ViewerMediatorTest, StartValuesReachCanvasAndPanel)
{
    Viewer v;
    EXPECT_EQ(panelRotation(*v.panel), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(v.panel->translationBox(0).getValue(), 0);
    EXPECT_EQ(v.panel->translationBox(1).getValue(), 0);
    EXPECT_EQ(shown(v.panel->zoomBox()), 100);
    EXPECT_EQ(shown(v.panel->scalingBox()), 110);
    EXPECT_EQ(shown(v.panel->ambientBox()), 80);
    EXPECT_EQ(shown(v.panel->diffuseBox()), 128);
    EXPECT_EQ(shown(v.panel->specularBox()), 128);
    EXPECT_EQ(values(v.canvas->getRotation()), (std::vector<float>{0, 0, 0}));
    EXPECT_FLOAT_EQ(v.canvas->getZoom(), 1.0f);
    EXPECT_EQ(v.canvas->getBoundingBoxScaling(), 110);
    EXPECT_FLOAT_EQ(v.canvas->getAmbientLight(), 80.0f / 255.0f);
    EXPECT_FLOAT_EQ(v.canvas->getDiffuseLight(), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(v.canvas->getSpecularLight(), 128.0f / 255.0f);
    EXPECT_EQ(v.mediator->getRandomMotionAngle(), 1);
    EXPECT_EQ(v.mediator->getMotionTimeout(), 50);
    EXPECT_EQ(v.mediator->parentWidget(), &v.window);
    windowtest::screenshot(v.window, QStringLiteral("viewer-with-pose-panel"));
    windowtest::screenshot(*v.panel, QStringLiteral("viewer-pose-panel"));
}

// The canvas emits, the mediator passes the rotation to the panel and both motions, and nothing
// may be sent back. The motions get the exact angles, the panel rounded ones.
TEST_F(ViewerMediatorTest, DragUpdatesPanelAndMotionsWithoutEcho)
{
    Viewer v;
    EchoCounter count(v);
    drag(*v.canvas, QPoint(150, 150), QPoint(190, 150));
    const Vector<float> turned = v.canvas->getRotation();
    ASSERT_NE(values(turned), (std::vector<float>{0, 0, 0}));
    std::vector<int> rounded;
    // Rounds to the nearest degree below zero too: -2.7 gives floor(-2.2) = -3, where the cast
    // alone would cut -2.2 to -2.
    for (int i = 0; i < 3; ++i) rounded.push_back(static_cast<int>(std::floor(turned[i] + 0.5f)));
    EXPECT_EQ(panelRotation(*v.panel), rounded);
    EXPECT_EQ(values(v.mediator->randomMotion().getRotation()), values(turned));
    EXPECT_EQ(values(v.mediator->spinningMotion().getRotation()), values(turned));
    EXPECT_EQ(count.panelSignals, 0);
    EXPECT_EQ(count.motionSteps, 0);
}

// The opposite direction of the drag case: the panel emits, and the canvas and motions take the
// value over without signals of their own.
TEST_F(ViewerMediatorTest, PanelChangeReachesCanvasAndMotionsWithoutEcho)
{
    Viewer v;
    EchoCounter count(v);
    v.panel->rotationBox(1).spinBox().setFocus();
    // With the text selected, the typed 45 replaces the 0 that stands there.
    v.panel->rotationBox(1).spinBox().selectAll();
    QTest::keyClicks(&v.panel->rotationBox(1).spinBox(), QStringLiteral("45"));
    QTest::keyClick(&v.panel->rotationBox(1).spinBox(), Qt::Key_Return);
    EXPECT_EQ(values(v.canvas->getRotation()), (std::vector<float>{0, 45, 0}));
    EXPECT_EQ(values(v.mediator->randomMotion().getRotation()), (std::vector<float>{0, 45, 0}));
    EXPECT_EQ(values(v.mediator->spinningMotion().getRotation()), (std::vector<float>{0, 45, 0}));
    EXPECT_EQ(count.canvasPoses, 0);
    EXPECT_EQ(count.motionSteps, 0);
    // The number of signals sent while typing is left open, so it is kept as a base. The two
    // slider changes below then have to add exactly one each.
    const int rotationSignals = count.panelSignals;
    EXPECT_GE(rotationSignals, 1);

    // Lights and zoom through the sliders.
    v.panel->ambientBox().slider().setValue(60);
    EXPECT_FLOAT_EQ(v.canvas->getAmbientLight(), 60.0f / 255.0f);
    v.panel->zoomBox().slider().setValue(200);
    EXPECT_FLOAT_EQ(v.canvas->getZoom(), 2.0f);
    EXPECT_EQ(count.canvasPoses, 0);
    EXPECT_EQ(count.panelSignals, rotationSignals + 2);
}

// Runs one step without waiting for the timer: step is called by name and, with a direct
// connection, has finished on return. The count of 1 means that the spinning motion emitted and
// the random motion took the rotation over silently.
TEST_F(ViewerMediatorTest, MotionStepTurnsCanvasPanelAndTheOtherMotion)
{
    Viewer v;
    EchoCounter count(v);
    QMetaObject::invokeMethod(&v.mediator->spinningMotion(), "step", Qt::DirectConnection);
    const std::vector<float> turned = values(v.mediator->spinningMotion().getRotation());
    EXPECT_EQ(values(v.canvas->getRotation()), turned);
    EXPECT_EQ(values(v.mediator->randomMotion().getRotation()), turned);
    EXPECT_EQ(count.motionSteps, 1);
    EXPECT_EQ(count.panelSignals, 0);
    EXPECT_EQ(count.canvasPoses, 0);
}

// A standard pose sets the rotation and puts the zoom back, here from 300 to 100, but leaves the
// lights alone. These are first moved off their start values, since a reset to 80, 128 and 128
// would otherwise go unnoticed.
TEST_F(ViewerMediatorTest, StandardPosesKeepTheLights)
{
    Viewer v;
    v.panel->ambientBox().slider().setValue(60);
    v.panel->diffuseBox().slider().setValue(100);
    v.panel->specularBox().slider().setValue(140);
    v.panel->zoomBox().slider().setValue(300);
    QMenu menu;
    v.mediator->populatePoseMenu(menu);
    // Stays null if no action has this text, and the ASSERT then ends the case before the pointer
    // is used.
    QAction* reverse2 = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == QLatin1String("Reverse standard pose 2")) reverse2 = action;
    ASSERT_NE(reverse2, nullptr);
    reverse2->trigger();
    EXPECT_EQ(values(v.canvas->getRotation()), (std::vector<float>{0, -90, 0}));
    EXPECT_EQ(panelRotation(*v.panel), (std::vector<int>{0, -90, 0}));
    const Pose pose = v.canvas->getPose();
    EXPECT_EQ(pose.getZoom(), 100);
    EXPECT_EQ(pose.getXTranslation(), 0);
    EXPECT_EQ(pose.getYTranslation(), 0);
    EXPECT_EQ(shown(v.panel->zoomBox()), 100);
    EXPECT_EQ(pose.getAmbientLight(), 60);
    EXPECT_EQ(pose.getDiffuseLight(), 100);
    EXPECT_EQ(pose.getSpecularLight(), 140);
    EXPECT_EQ(shown(v.panel->ambientBox()), 60);
    EXPECT_EQ(shown(v.panel->diffuseBox()), 100);
    EXPECT_EQ(shown(v.panel->specularBox()), 140);
}

// The order matters beyond looks: the recording case triggers the third file action by its
// position. Separators appear as a bar so that their place is checked as well.
TEST_F(ViewerMediatorTest, MenusHoldTheActionsInOrder)
{
    Viewer v;
    QMenu file;
    QMenu pose;
    v.mediator->populateFileMenu(file);
    v.mediator->populatePoseMenu(pose);
    QStringList fileTexts;
    for (QAction* a : file.actions()) fileTexts << a->text();
    QStringList poseTexts;
    for (QAction* a : pose.actions()) poseTexts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(fileTexts, (QStringList{"Snapshot", "Snapshot (cropped)", "Record"}));
    EXPECT_EQ(poseTexts, (QStringList{"Standard pose 1", "Standard pose 2", "Standard pose 3", "Reverse standard pose 1",
                                      "Reverse standard pose 2", "Reverse standard pose 3", "|", "Toggle animation",
                                      "Toggle random motion", "Toggle spinning motion", "Set motion angle...",
                                      "Set motion timeout..."}));
    for (QAction* a : file.actions() + pose.actions()) {
        EXPECT_FALSE(a->isCheckable());
        EXPECT_TRUE(a->shortcut().isEmpty());
    }
}

// At most one of the two motions runs: starting one stops the other, and stopping one does not
// bring the other back. Here R switches from spinning to random motion, and Shift+R leaves both
// off.
TEST_F(ViewerMediatorTest, KeysAndMotionToggles)
{
    Viewer v;
    ViewerMotion& random = v.mediator->randomMotion();
    ViewerMotion& spinning = v.mediator->spinningMotion();
    const std::vector<float> before = values(v.canvas->getRotation());

    v.mediator->toggleSpinningMotion();
    ASSERT_TRUE(spinning.isActive());
    QTest::keyClick(v.canvas, Qt::Key_R);
    EXPECT_TRUE(random.isActive());
    EXPECT_FALSE(spinning.isActive());
    QTest::keyClick(v.canvas, Qt::Key_R, Qt::ShiftModifier);
    EXPECT_FALSE(random.isActive());
    EXPECT_FALSE(spinning.isActive());

    QTest::keyClick(v.canvas, Qt::Key_Delete);
    // The rotation was read before the motions started, so a timer step in between would show here
    // as well as a reaction to Delete.
    EXPECT_EQ(values(v.canvas->getRotation()), before);

    v.mediator->toggleRandomMotion();
    v.mediator->toggleSpinningMotion();
    EXPECT_FALSE(random.isActive());
    EXPECT_TRUE(spinning.isActive());
    v.mediator->toggleSpinningMotion();
    EXPECT_FALSE(random.isActive());
    EXPECT_FALSE(spinning.isActive());
}

// The first viewer lives in a block of its own and is gone before the second is built, so 5 and 80
// have to come from QSettings.
TEST_F(ViewerMediatorTest, MotionDialogsStoreTheirValuesForTheNextViewer)
{
    {
        Viewer v;
        windowtest::answerModal<QInputDialog>([](QInputDialog& dialog) {
            EXPECT_EQ(dialog.labelText(), QStringLiteral("Enter motion angle (in degrees):"));
            EXPECT_EQ(dialog.intMinimum(), -180);
            EXPECT_EQ(dialog.intMaximum(), 180);
            EXPECT_EQ(dialog.intValue(), 1);
            windowtest::screenshot(dialog, QStringLiteral("viewer-motion-angle-dialog"), 2);
            dialog.setIntValue(5);
            dialog.accept();
        });
        v.mediator->runRandomMotionAngleDialog();
        EXPECT_EQ(v.mediator->randomMotion().getAngle(), 5);
        EXPECT_EQ(v.mediator->spinningMotion().getAngle(), 5);
        EXPECT_EQ(QSettings().value(QStringLiteral("viewer/motion/angle")).toInt(), 5);

        windowtest::answerModal<QInputDialog>([](QInputDialog& dialog) {
            EXPECT_EQ(dialog.labelText(), QStringLiteral("Enter motion interval (msec):"));
            EXPECT_EQ(dialog.intMinimum(), 0);
            EXPECT_EQ(dialog.intMaximum(), 10000);
            dialog.setIntValue(80);
            dialog.accept();
        });
        v.mediator->runRandomMotionTimeoutDialog();
        EXPECT_EQ(v.mediator->spinningMotion().getTimeout(), 80);

        windowtest::answerModal<QInputDialog>([](QInputDialog& dialog) {
            // The value is changed before the reject, to show that a cancelled dialog leaves the 5
            // in force.
            dialog.setIntValue(9);
            dialog.reject();
        });
        v.mediator->runRandomMotionAngleDialog();
        EXPECT_EQ(v.mediator->getRandomMotionAngle(), 5);
    }
    Viewer next;
    EXPECT_EQ(next.mediator->getRandomMotionAngle(), 5);
    EXPECT_EQ(next.mediator->spinningMotion().getAngle(), 5);
    EXPECT_EQ(next.mediator->getMotionTimeout(), 80);
}

// The panel's controls are used one after another, and each step builds on the state the one
// before has left in the canvas.
TEST_F(ViewerMediatorTest, ProjectionAndBackgroundControls)
{
    Viewer v;
    QComboBox& projection = v.panel->projectionTypeBox();
    QSignalSpy projections(v.panel, &ViewerPosePanel::projectionChanged);
    projection.setFocus();
    QTest::keyClick(&projection, Qt::Key_Down);
    EXPECT_EQ(projection.currentText(), QStringLiteral("Orthographic"));
    EXPECT_TRUE(v.canvas->getProjection().isOrthographic());
    EXPECT_FALSE(v.panel->strengthBox().isEnabled());
    // Setting the disabled box sends no signal. The 3 reaches the canvas with the next projection
    // change, the switch back to perspective.
    v.panel->strengthBox().setValue(3);
    QTest::keyClick(&projection, Qt::Key_Up);
    EXPECT_TRUE(v.canvas->getProjection().isPerspective());
    EXPECT_FLOAT_EQ(v.canvas->getProjection().getPerspectiveStrength(), 3.0f);
    EXPECT_TRUE(v.panel->strengthBox().isEnabled());
    v.panel->strengthBox().slider().setValue(5);
    EXPECT_FLOAT_EQ(v.canvas->getProjection().getPerspectiveStrength(), 5.0f);
    // Down, Up and the slider make three; setValue(3) adds none.
    EXPECT_EQ(projections.count(), 3);

    QComboBox& type = v.panel->backgroundTypeBox();
    type.setFocus();
    QTest::keyClick(&type, Qt::Key_Down);
    EXPECT_FALSE(v.canvas->getBackground().isGradientEnabled());
    const Vector<int>& colour = v.canvas->getBackground().getColor();
    EXPECT_EQ((std::vector<int>{colour[0], colour[1], colour[2]}), (std::vector<int>{85, 170, 255}));

    windowtest::answerModal<QColorDialog>([](QColorDialog& dialog) {
        EXPECT_EQ(dialog.currentColor(), QColor(85, 170, 255));
        dialog.setCurrentColor(QColor(10, 20, 30));
        dialog.accept();
    });
    QTest::mouseClick(&v.panel->colorButton(), Qt::LeftButton);
    const Vector<int>& chosen = v.canvas->getBackground().getColor();
    EXPECT_EQ((std::vector<int>{chosen[0], chosen[1], chosen[2]}), (std::vector<int>{10, 20, 30}));
    EXPECT_FALSE(v.canvas->getBackground().isGradientEnabled());

    windowtest::answerModal<QColorDialog>([](QColorDialog& dialog) { dialog.reject(); });
    QTest::mouseClick(&v.panel->colorButton(), Qt::LeftButton);
    EXPECT_EQ(v.canvas->getBackground().getColor()[0], 10);

    QSignalSpy toggles(v.panel, &ViewerPosePanel::boundingBoxToggled);
    // A check box reacts on its indicator and label alone, so the click goes near the left edge;
    // the middle of a stretched box could be empty.
    QTest::mouseClick(&v.panel->boundingBoxCheck(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(toggles.count(), 1);
    EXPECT_FALSE(toggles.at(0).at(0).toBool());
    EXPECT_FALSE(v.panel->scalingBox().isEnabled());
}

// With a painter selected, the step size and timeout come from the dialogs. With none selected the
// animation still starts, but the answers 4 and 300 leave it at the 1 and 700 of the run before.
TEST_F(ViewerMediatorTest, AnimationDialogsWithAndWithoutSelectedPainters)
{
    Viewer v;
    ShapeViewerPainterGL first;
    ShapeViewerPainterGL second;
    second.setSelected(true);
    v.canvas->addPainter(first);
    v.canvas->addPainter(second);
    ViewerAnimation& animation = v.mediator->animation();

    // Both dialogs are of the same class, so the reply for the second is set up inside the first
    // one's reply and cannot be used on the wrong one. The numbers are captured by value because
    // the replies run after answer has returned.
    auto answer = [](int step, int timeout) {
        windowtest::answerModal<QInputDialog>([step, timeout](QInputDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Animation step size"));
            EXPECT_EQ(dialog.labelText(), QStringLiteral("Enter animation step size"));
            EXPECT_EQ(dialog.intMinimum(), -2147483647);
            dialog.setIntValue(step);
            dialog.accept();
            windowtest::answerModal<QInputDialog>([timeout](QInputDialog& next) {
                EXPECT_EQ(next.windowTitle(), QStringLiteral("Animation timeout"));
                EXPECT_EQ(next.labelText(), QStringLiteral("Enter animation timeout"));
                next.setIntValue(timeout);
                next.accept();
            });
        });
    };
    answer(1, 700);
    v.mediator->toggleAnimation();
    EXPECT_TRUE(animation.isRunning());
    EXPECT_EQ(animation.getStepSize(), 1);
    EXPECT_EQ(animation.getTimeout(), 700);
    v.mediator->toggleAnimation();
    EXPECT_FALSE(animation.isRunning());

    second.setSelected(false);
    answer(4, 300);
    v.mediator->toggleAnimation();
    EXPECT_TRUE(animation.isRunning());
    EXPECT_EQ(animation.getStepSize(), 1);
    EXPECT_EQ(animation.getTimeout(), 700);
    v.mediator->toggleAnimation();
    // The canvas lists painters by address, and these two are destroyed before v, so they are
    // taken out first.
    v.canvas->removePainter(first);
    v.canvas->removePainter(second);
}

// The search path points to an empty folder, so the encoder is not found there even on a machine
// that has it installed.
TEST_F(ViewerMediatorTest, RecordWithoutEncoderShowsTheBox)
{
    Viewer v;
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    // The checks in the reply run only if the box appears; the flag shows that it did.
    bool asked = false;
    windowtest::answerModal<QMessageBox>([&asked](QMessageBox& box) {
        asked = true;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("QMessageBox::critical()"));
        EXPECT_TRUE(box.text().startsWith(QStringLiteral("Please install ffmpeg software  https://")));
        EXPECT_EQ(box.standardButtons(), QMessageBox::Abort);
        windowtest::screenshot(box, QStringLiteral("viewer-record-no-encoder"), 2);
        box.button(QMessageBox::Abort)->click();
    });
    QMenu file;
    v.mediator->populateFileMenu(file);
    file.actions().at(2)->trigger();
    // The path belongs to the whole process, so it is put back for the cases that follow.
    qputenv("PATH", path);
    EXPECT_TRUE(asked);
}

}  // namespace viewermediator_test

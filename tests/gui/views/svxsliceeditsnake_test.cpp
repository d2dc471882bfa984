/*
 * These tests run the snake fit on synthetic slices showing a disc of radius 40, starting from a
 * selected circle of radius 55, and check that the result settles on the disc's rim. A run goes
 * through the mediator's action: the configuration dialog comes first, then for a stack run the
 * number of slices, then the fit itself, which lets events through so that it can be watched and
 * cancelled. The fixture arms the answers to those dialogs before the action is triggered and
 * checks at the end that every armed answer was used. The last test exercises the configuration
 * dialog's editor alone, without a canvas.
 */
#include <cmath>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QSpinBox>

#include "foundation/progressmonitor.h"
#include "gui/views/svxsliceeditwidgetmediatorsnakedelegate.h"
#include "gui/views/svxsnakeconfig.h"
#include "imaging/snakeconfig.h"
#include "stack/model.h"
#include "tests/gui/views/sliceeditfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsliceeditsnake_test {

namespace {

using namespace sliceedit;
using stackfixture::addItem;
using stackfixture::addModel;

// The circle of radius r around (100, 100), 24 vertices.
Points circle(double r)
{
    // The vertices are 15 degrees apart and rounded to whole pixels. For radius 55, index 0 is
    // (155, 100) and index 18 is (100, 45).
    Points points;
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * 3.14159265358979 * i / 24;
        points.emplace_back(static_cast<int>(std::lround(100 + r * std::cos(a))),
                            static_cast<int>(std::lround(100 + r * std::sin(a))));
    }
    return points;
}

void expectOnRim(const ModelItem& item)
{
    // The size check matters because the loop would accept an item without vertices. Centre and
    // radius must match the disc drawn by `prepare`; a radius between 36.5 and 43.5 passes.
    EXPECT_GE(item.getSize(), 3);
    for (const auto& [x, y] : pointsOf(item)) EXPECT_NEAR(std::hypot(x - 100, y - 100), 40, 3.5) << x << ", " << y;
}

// The progress texts a run sends.
class Texts : public ProgressMonitor
{
public:
    // Messages are kept in the order of arrival, so the list also shows the order in which slices
    // are visited.
    void subjectProgressed(const std::string& message) override { texts.push_back(message); }
    std::vector<std::string> texts;
};

class SnakeTest : public SliceEditTest
{
protected:
    // Slices of discs; the contour, a circle of radius 55, selected on slice `at`.
    ModelItem* prepare(int slices, int at, const Points& contour = circle(55))
    {
        // Slice i is named "s" followed by i, which ties the progress texts to indices in `all`.
        for (int i = 0; i < slices; ++i) {
            all.push_back(addDiscSlice(*stack, dir, files, 8, 100, 100, 40));
            all.back()->setName("s" + std::to_string(i));
        }
        model = addModel(*stack, "cells", Polygon);
        return showSelected(addItem(model, all[static_cast<std::size_t>(at)], contour));
    }
    // Answers the configuration dialog: its editor is set by the setter, then OK (or Cancel).
    void answerConfig(std::function<void(SVXSnakeConfigEditor&)> set, bool ok = true, int slicesEachSide = -1)
    {
        // Call this before triggering the action: the dialog is modal, so an answer armed
        // afterwards would come too late. `asked` counts here and `answered` when the dialog
        // really appears.
        ++asked;
        windowtest::answerModal<SVXSnakeConfigDialog>([=, this](SVXSnakeConfigDialog& dialog) {
            ++answered;
            // The proposal is stored before the setter changes the editor, so `proposed` holds
            // what the dialog opened with, and the setter itself may already read it.
            proposed = dialog.getConfig();
            set(dialog.editor());
            if (!shot) {
                windowtest::screenshot(dialog, QStringLiteral("sliceedit-snake-parameters"));
                shot = true;
            }
            // The answer to the slice count dialog is armed before the first dialog is accepted,
            // since accepting is what leads to it. With the default of -1 no such dialog is
            // expected.
            if (slicesEachSide >= 0)
                windowtest::answerModal<QInputDialog>([slicesEachSide](QInputDialog& input) {
                    EXPECT_EQ(input.windowTitle(), QStringLiteral("nSlices"));
                    EXPECT_EQ(input.intValue(), 10);
                    input.setIntValue(slicesEachSide);
                    input.accept();
                });
            ok ? dialog.accept() : dialog.reject();
        });
    }
    int itemsOn(int i) { return all[static_cast<std::size_t>(i)]->getNumItems(); }

    std::vector<StackSlice*> all;
    Model* model = nullptr;
    SVXSnakeConfig proposed;
    bool shot = false;
    int asked = 0;
    int answered = 0;
    void TearDown() override
    {
        // A dialog that never opened leaves `answered` behind `asked`, so its skipped checks
        // cannot go unnoticed.
        EXPECT_EQ(answered, asked);
        SliceEditTest::TearDown();
    }
};

TEST_F(SnakeTest, OneSliceRunSettlesOnTheRimInOneStep)
{
    ModelItem* item = prepare(1, 0);
    const Points start = pointsOf(*item);
    answerConfig([](SVXSnakeConfigEditor&) {});
    bool seenLive = false;
    QTimer probe;
    probe.setInterval(1);
    // The trigger below returns only when the run is over, so the live contour and the edit mode
    // can be seen only from a timer that fires during it.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (canvas().getExtraItem() && canvas().getExtraItem()->getSize() > 0) {
            seenLive = true;
            EXPECT_EQ(editMode(), QStringLiteral("SNAKE"));
        }
    });
    probe.start();
    mediator().snakeAction()->trigger();
    probe.stop();
    EXPECT_TRUE(seenLive);
    // These proposals are not the dialog's own defaults: a bare editor starts with threshold 20
    // and maximum weight 1, as the last test shows.
    EXPECT_FLOAT_EQ(proposed.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(proposed.getGradThreshold(), 7.0f);
    EXPECT_FLOAT_EQ(proposed.getRegMax(), 2.5f);
    EXPECT_EQ(proposed.getScale(), 1u);
    // The result is added as a second item and the start contour keeps its vertices, so undo has
    // just the new item to remove.
    ASSERT_EQ(itemsOn(0), 2);
    EXPECT_EQ(pointsOf(*item), start);
    expectOnRim(*all[0]->getItem(1));
    EXPECT_EQ(canvas().getExtraItem(), nullptr);
    EXPECT_EQ(editMode(), QStringLiteral("READY"));
    EXPECT_FALSE(mediator().getSnakeDelegate()->isActive());
    // The model keeps what was accepted, with the fixed distance and minimum weight.
    ASSERT_TRUE(model->hasSnakeConfig());
    EXPECT_EQ(model->getSnakeConfig()->getDistance(), 50);
    EXPECT_FLOAT_EQ(model->getSnakeConfig()->getRegMin(), 1.25f);
    // Drawn where the data lie (zoom 1, origin 0; integer coordinates at pixel centres,
    // so an outline may fall on either pixel of a tie): the result on the disc's rim, the
    // start contour, still selected, 15 pixels outside it.
    const QImage shot = windowtest::screenshot(canvas(), QStringLiteral("sliceedit-snake-result"));
    // Looks for a mostly red pixel in the 3 x 3 block around the position, which allows one pixel
    // of rounding in the drawn outline.
    const auto drawnNear = [&shot](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = shot.pixelColor(x + dx, y + dy);
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100) return true;
            }
        return false;
    };
    for (const auto& [x, y] : pointsOf(*all[0]->getItem(1))) EXPECT_TRUE(drawnNear(x, y)) << x << ", " << y;
    EXPECT_TRUE(drawnNear(107, 46));  // between the start vertices (100, 45) and (114, 47)
    EXPECT_TRUE(windowtest::near(shot, 100, 100, QColor(40, 40, 40)));
    // This point is 48 above the centre, between the result at 40 and the start contour at 55, so
    // it must show plain background.
    EXPECT_TRUE(windowtest::near(shot, 100, 100 - 48, QColor(200, 200, 200)));
    history().undo();
    EXPECT_EQ(itemsOn(0), 1);
    EXPECT_FALSE(history().isUndoable());

    // Scale 2: the fit on the halved image comes back at full size.
    item->selection.set(true);
    answerConfig([](SVXSnakeConfigEditor& editor) { editor.scaleBox().setValue(2); });
    mediator().snakeAction()->trigger();
    EXPECT_FLOAT_EQ(proposed.getRegMax(), 2.5f);  // from the model
    ASSERT_EQ(itemsOn(0), 2);
    // If the fit were not scaled back up, its radius would be about 20, far outside the 3.5 pixels
    // allowed.
    expectOnRim(*all[0]->getItem(1));
}

TEST_F(SnakeTest, StackRunVisitsDownwardThenUpward)
{
    ModelItem* item = prepare(9, 5);
    Texts texts;
    mediator().getSnakeDelegate()->addMonitor(texts);
    answerConfig([](SVXSnakeConfigEditor& editor) { editor.allSliceBox().setChecked(true); }, true, 2);
    mediator().snakeAction()->trigger();
    mediator().getSnakeDelegate()->removeMonitor(texts);
    // Starting on slice 5 with 2 on each side covers slices 3 to 7. The run does the start slice,
    // goes down to 3, then continues with 6 and goes up to 7.
    EXPECT_EQ(texts.texts, (std::vector<std::string>{"Running snake on slice s5...", "Running snake on slice s4...",
                                                     "Running snake on slice s3...", "Running snake on slice s6...",
                                                     "Running snake on slice s7..."}));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(itemsOn(i), i == 5 ? 2 : (i >= 3 && i <= 7 ? 1 : 0)) << i;
    expectOnRim(*all[7]->getItem(0));
    // The stack flags are not stored in the model.
    EXPECT_TRUE(model->hasSnakeConfig());
    // All five results form one history step.
    history().undo();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(itemsOn(i), i == 5 ? 1 : 0);
    EXPECT_FALSE(history().isUndoable());

    // 0 each side: the whole stack, with propagation.
    item->selection.set(true);
    answerConfig(
        [this](SVXSnakeConfigEditor& editor) {
            // The previous run was accepted with the stack box checked, yet the dialog opens with
            // it cleared.
            EXPECT_FALSE(editor.allSliceBox().isChecked());
            EXPECT_FALSE(proposed.getRunOverStack());
            editor.allSliceBox().setChecked(true);
            editor.propagationBox().setChecked(true);
        },
        true, 0);
    mediator().snakeAction()->trigger();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(itemsOn(i), i == 5 ? 2 : 1) << i;
}

TEST_F(SnakeTest, CancelStopsBothKindsOfRun)
{
    prepare(4, 1);
    answerConfig([](SVXSnakeConfigEditor&) {});
    // "Cancel" once the fit is seen.
    QTimer escape;
    escape.setInterval(1);
    QObject::connect(&escape, &QTimer::timeout, [&] {
        // Cancelling waits for the live contour, so that the fit is certain to have begun.
        if (canvas().getExtraItem()) mediator().cancelAction()->trigger();
    });
    escape.start();
    mediator().snakeAction()->trigger();
    escape.stop();
    EXPECT_EQ(itemsOn(1), 1);
    EXPECT_EQ(canvas().getExtraItem(), nullptr);
    EXPECT_FALSE(history().isUndoable());

    // "Cancel" also cleared the selection.
    all[1]->getItem(0)->selection.set(true);
    announce(*all[1]);
    answerConfig([](SVXSnakeConfigEditor& editor) { editor.allSliceBox().setChecked(true); }, true, 0);
    // "Cancel" at the first events let in during the run, once the input dialog is gone.
    bool asked = false;
    // The earlier handler stays connected, so a live contour triggers a cancel as well. The local
    // `asked` hides the fixture's counter; it ensures that the moment before the dialogs open is
    // not taken for the run.
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) asked = true;
        else if (asked && !QApplication::activeModalWidget()) mediator().cancelAction()->trigger();
    });
    escape.start();
    mediator().snakeAction()->trigger();
    escape.stop();
    int made = 0;
    for (int i = 0; i < 4; ++i) made += itemsOn(i);
    // The one remaining item is the start contour on slice 1, so no slice received a result.
    EXPECT_EQ(made, 1);  // the first slice cut short, the others skipped
    EXPECT_FALSE(mediator().getSnakeDelegate()->isActive());

    // A cancelled configuration dialog records nothing.
    all[1]->getItem(0)->selection.set(true);
    announce(*all[1]);
    // The state is compared with the one before, because earlier steps of this test may have left
    // something in the history.
    const bool before = history().isUndoable();
    answerConfig([](SVXSnakeConfigEditor&) {}, false);
    mediator().snakeAction()->trigger();
    EXPECT_EQ(history().isUndoable(), before);
}

TEST_F(SnakeTest, CollapsingContourShowsTheAbortMessage)
{
    // Shorter than 3 pixels.
    prepare(1, 0, {{10, 10}, {11, 10}, {11, 10}});
    answerConfig([](SVXSnakeConfigEditor&) {});
    MessageAnswerer answers;
    // The contour has three vertices and is fully selected, so the action is enabled and the
    // dialog appears; its length of 1 + 0 + 1 = 2 pixels is rejected only by the run.
    EXPECT_TRUE(mediator().snakeAction()->isEnabled());
    mediator().snakeAction()->trigger();
    EXPECT_TRUE(shot);
    EXPECT_EQ(answers.last.count, 1);
    EXPECT_EQ(answers.last.title, QStringLiteral("Snake"));
    EXPECT_EQ(answers.last.text, QStringLiteral("The snake has aborted. Suggestions:\n- change the original contour;\n"
                                                "- change the snake parameters."));
    EXPECT_EQ(itemsOn(0), 1);
    EXPECT_FALSE(history().isUndoable());
}

TEST(SnakeConfigEditor, DefaultsClampingAndEnabling)
{
    SVXSnakeConfigDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Snake parameters"));
    SVXSnakeConfigEditor& editor = dialog.editor();
    EXPECT_DOUBLE_EQ(editor.alphaBox().value(), 1.0);
    EXPECT_DOUBLE_EQ(editor.thresholdBox().value(), 20.0);
    EXPECT_DOUBLE_EQ(editor.regMaxBox().value(), 1.0);
    EXPECT_EQ(editor.scaleBox().value(), 1);
    EXPECT_FALSE(editor.adaptiveBox().isChecked());
    EXPECT_FALSE(editor.allSliceBox().isChecked());
    EXPECT_FALSE(editor.propagationBox().isChecked());
    EXPECT_FALSE(editor.propagationBox().isEnabled());
    EXPECT_EQ(editor.alphaBox().size(), QSize(50, 25));

    SVXSnakeConfig config;
    config.setAlpha(8.0f);
    config.setGradThreshold(0.2f);
    config.setRegMax(30.0f);
    config.setScale(20);
    // Values outside an editor's range are moved to its nearest limit: 8 becomes 5, 0.2 becomes 1,
    // 30 becomes 10 and scale 20 becomes 10.
    editor.setConfig(config);
    const SVXSnakeConfig back = editor.getConfig();
    EXPECT_FLOAT_EQ(back.getAlpha(), 5.0f);
    EXPECT_FLOAT_EQ(back.getGradThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(back.getRegMax(), 10.0f);
    EXPECT_EQ(back.getScale(), 10u);

    editor.allSliceBox().setChecked(true);
    EXPECT_TRUE(editor.propagationBox().isEnabled());
    editor.propagationBox().setChecked(true);
    editor.allSliceBox().setChecked(false);
    EXPECT_FALSE(editor.propagationBox().isEnabled());
    // Disabling the box does not uncheck it, and the configuration still reports propagation. Code
    // using it has to look at the stack flag too.
    EXPECT_TRUE(editor.propagationBox().isChecked());
    EXPECT_TRUE(editor.getConfig().isPropagationEnabled());

    SnakeConfig core;
    core.setAlpha(2.0f);
    // A configuration built from the core type takes over its values, while the two stack flags,
    // which are not stored with a model, start as false.
    const SVXSnakeConfig fromModel(core);
    EXPECT_FLOAT_EQ(fromModel.getAlpha(), 2.0f);
    EXPECT_FALSE(fromModel.getRunOverStack());
    EXPECT_FALSE(fromModel.isPropagationEnabled());
}

} // namespace

}  // namespace svxsliceeditsnake_test

/*
 * Drives the spot extraction from its settings dialog through filters, threshold dialog and live
 * preview to the models it adds, first on a process built in the test and then through the "Find
 * spots" action of the main window. A test queues its answers to the coming dialogs before it
 * starts the run, so the checks on a dialog happen inside callbacks while the run waits for that
 * dialog. The settings live in the static SVXSpotExtractionProcess::config, which outlives a
 * process, so results depend on what it holds when a run begins. Expected pixel counts and names
 * follow from the squares that threeSquares() draws.
 */
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "foundation/exception.h"
#include "gui/analysis/svxspotextractionconfigdialog.h"
#include "gui/framework/svxprogressdialog.h"
#include "gui/shell/svxrootsliceeditwidget.h"
#include "gui/shell/svxrootwindow.h"
#include "tests/gui/analysis/spotfixture.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace spotextractionrun_test {

using namespace spottest;

namespace {

// Three slices of 40 x 32 pixels at grey 20 with squares of side 3: one of 200 over
// slices 0 and 1, one of 120 over slices 1 and 2, one of 200 on slice 2 only.
Picture threeSquares()
{
    // The squares share no pixel and do not touch, so the order of the tests does not matter and
    // they stay three separate spots. For example (26, 21, 1) lies within 1 of (25, 20) and gives
    // 120, while (27, 21, 1) is 2 columns away and gives 20. A threshold of 100 keeps all three
    // squares, one of 150 drops the square of 120.
    return [](int x, int y, int z) {
        auto in = [&](int cx, int cy, int first, int last) {
            return std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1 && z >= first && z <= last;
        };
        if (in(10, 10, 0, 1)) return 200;
        if (in(25, 20, 1, 2)) return 120;
        if (in(30, 5, 2, 2)) return 200;
        return 20;
    };
}

// Finds a box by its exact title, so a trailing space such as the one in "Channel selector " has
// to be passed too. ADD_FAILURE records the failure without ending the test, which is why a
// missing title still needs the null return.
QGroupBox* group(QWidget& dialog, const QString& title)
{
    for (QGroupBox* g : dialog.findChildren<QGroupBox*>())
        if (g->title() == title) return g;
    ADD_FAILURE() << "no group " << title.toStdString();
    return nullptr;
}

// With the three filters off the threshold works on the grey values as drawn, so the counts of 9
// and 18 pixels can be predicted by hand. It has to be called before "&Run" is pressed, because
// the run takes its settings from the dialog.
void untickFilters(QWidget& dialog)
{
    for (const char* title : {"Smoothing filter", "Top-hat filter", "Isotropy filter"})
        group(dialog, QString::fromLatin1(title))->setChecked(false);
}

// The text is compared with its mnemonic mark, so callers pass "&Run" and not "Run".
void press(QWidget& dialog, const char* text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QString::fromLatin1(text)) {
            // The click may end the dialog, so the function returns at once and touches no other
            // button of the list.
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << text;
}

std::vector<std::string> modelNames(const Stack& stack)
{
    std::vector<std::string> names;
    for (int i = 0; i < stack.getNumModels(); ++i) names.push_back(stack.getModel(i)->getName());
    return names;
}

// The item lines agree with threeSquares(): the square at (10, 10) gives 9 pixels on slices 0 and
// 1, the one at (25, 20) 9 on slices 1 and 2, and the one at (30, 5) 9 on slice 2. The list also
// fixes the order: all models are created before the first item.
const std::vector<std::string> threeSpotEvents = {
    "model spot000",    "model spot001",    "model spot002",    "item spot000 0 9",
    "item spot000 1 9", "item spot001 1 9", "item spot001 2 9", "item spot002 2 9"};

} // namespace

using SpotRunTest = SpotTest;

// Filters off: the threshold dialog works on the loaded channel; each value repaints
// the preview of the canvas's slice; the accepted threshold gives one model per spot.
TEST_F(SpotRunTest, AcceptedRunAddsTheSpots)
{
    SpotStack tiffs(3, 40, 32, threeSquares());
    RecordingCanvas canvas;
    // Slice 1 is the one slice that holds both a square of 200 and the square of 120, so
    // thresholds of 150 and 100 give different previews on it.
    canvas.setSlice(*tiffs.stack.getSlice(1));
    SVXSpotExtractionProcess process;
    process.setCanvas(canvas);
    ProgressRecorder recorder;
    process.addMonitor(recorder);
    CreationRecorder events;

    ModalAnswers answers;
    answers.then<SVXSpotExtractionConfigDialog>([&](SVXSpotExtractionConfigDialog& d) {
        // The stack's size, rows first; a grey stack reads its intensity.
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("xSize"))->value(), 32);
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("ySize"))->value(), 40);
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("zSize"))->value(), 3);
        EXPECT_EQ(d.getChannel(), 0);
        EXPECT_FALSE(group(d, QStringLiteral("Channel selector "))->isEnabled());
        // A fresh program's settings.
        EXPECT_FALSE(group(d, QStringLiteral("Resizing volume"))->isVisible());
        for (const char* title : {"Smoothing filter", "Top-hat filter", "Isotropy filter"})
            EXPECT_TRUE(group(d, QString::fromLatin1(title))->isChecked()) << title;
        // text() includes the suffix of the spin box, so the unit is checked together with the
        // number.
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("smoothingRadius"))->text(), QStringLiteral("1 voxels"));
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("tophatRadius"))->text(), QStringLiteral("3 voxels"));
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("isotropyRadius"))->text(), QStringLiteral("4 voxels"));
        const SVXSpotExtractionConfig shown = d.getConfig();
        EXPECT_EQ(shown.getSmoothingFilterType(), SpotMedianSmoothing);
        EXPECT_EQ(shown.getTophatFilterType(), SpotSphericalTopHat);
        EXPECT_TRUE(shown.isSeparateModelsEnabled());
        EXPECT_FALSE(shown.isEquivalentSpheresEnabled());
        EXPECT_EQ(shown.getBasename(), "spot");
        untickFilters(d);
        press(d, "&Run");
    });
    // A copy taken before any value is set, which separates the repaint made by opening the dialog
    // from those made by changing the threshold.
    std::vector<int> atShow;
    answers.then<QInputDialog>([&](QInputDialog& d) {
        // The background of 20 is the smallest grey value and the bright squares of 200 the
        // largest. The dialog starts at the minimum, so at first all 40 * 32 pixels of the slice
        // pass.
        EXPECT_EQ(d.labelText(), QStringLiteral("Minimum: 20\nMaximum: 200\n\nThreshold:"));
        EXPECT_EQ(d.intValue(), 20);
        atShow = canvas.repaints;
        windowtest::screenshot(d, QStringLiteral("spotextraction-threshold"));
        d.setIntValue(150);
        // The last value set is the one accepted. Had 150 stayed, the square of 120 would fall
        // below the threshold and give no spot.
        d.setIntValue(100);
        d.accept();
    });
    process.run(tiffs.stack);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.unexpected, 0);
    // The first preview marks every pixel at or above 20; 150 only the bright square,
    // 100 both squares of slice 1.
    EXPECT_EQ(atShow, (std::vector<int>{40 * 32}));
    EXPECT_EQ(canvas.repaints, (std::vector<int>{40 * 32, 9, 18}));
    // The preview is taken off the canvas by the time the run returns.
    EXPECT_EQ(canvas.getExtraItem(), nullptr);

    EXPECT_EQ(modelNames(tiffs.stack), (std::vector<std::string>{"spot000", "spot001", "spot002"}));
    EXPECT_EQ(events.events, threeSpotEvents);
    // No filter text may come before these two, which shows that the unticked filters were really
    // skipped.
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"Thresholding...", "Labelling connected components..."}));
    // The settings carry the stack's size and resolution, and what the dialog gave.
    const SVXSpotExtractionConfig& c = SVXSpotExtractionProcess::config;
    EXPECT_FALSE(c.isSmoothingFilterEnabled());
    EXPECT_EQ(c.getBasename(), "spot");
    EXPECT_EQ(c.getNewSize()[0], 32);
    // The recorder is declared after the process and so destroyed before it; it is taken off while
    // both still exist.
    process.removeMonitor(recorder);
}

TEST_F(SpotRunTest, SettingsCarryOverAndACancelledDialogKeepsThem)
{
    SpotStack tiffs(3, 40, 32, threeSquares());
    SVXSpotExtractionProcess first;
    ModalAnswers answers;
    answers.then<SVXSpotExtractionConfigDialog>([&](SVXSpotExtractionConfigDialog& d) {
        // A radius of 2 differs from the initial 1, so finding it again in the next dialog proves
        // that it was carried over.
        d.findChild<QSpinBox*>(QStringLiteral("smoothingRadius"))->setValue(2);
        group(d, QStringLiteral("Top-hat filter"))->setChecked(false);
        group(d, QStringLiteral("Isotropy filter"))->setChecked(false);
        d.findChild<QLineEdit*>(QStringLiteral("basename"))->setText(QStringLiteral("cell"));
        press(d, "&Run");
    });
    // The threshold dialog cancelled: no model.
    answers.then<QInputDialog>([](QInputDialog& d) { d.reject(); });
    first.run(tiffs.stack);
    // Cancelling at the threshold discards the models but not the settings: these were already
    // stored when "&Run" was pressed, as the second dialog shows.
    EXPECT_EQ(tiffs.stack.getNumModels(), 0);

    // Shown again, but the basename; changed and cancelled: nothing runs.
    SVXSpotExtractionProcess second;
    ProgressRecorder recorder;
    second.addMonitor(recorder);
    answers.then<SVXSpotExtractionConfigDialog>([&](SVXSpotExtractionConfigDialog& d) {
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("smoothingRadius"))->value(), 2);
        EXPECT_FALSE(group(d, QStringLiteral("Top-hat filter"))->isChecked());
        EXPECT_TRUE(group(d, QStringLiteral("Smoothing filter"))->isChecked());
        // The basename is the exception: "cell" was accepted in the first run, yet the next dialog
        // starts from "spot" again.
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("basename"))->text(), QStringLiteral("spot"));
        // A change that must get lost. If the cancelled dialog wrote to the shared settings, the
        // third dialog would show 3 instead of 2.
        d.findChild<QSpinBox*>(QStringLiteral("smoothingRadius"))->setValue(3);
        press(d, "&Cancel");
    });
    second.run(tiffs.stack);
    second.removeMonitor(recorder);
    EXPECT_TRUE(recorder.texts.empty());
    bool progressShown = false;
    // topLevelWidgets() lists hidden windows as well, so this checks that no progress dialog
    // exists at all, not just that none is visible.
    for (QWidget* w : QApplication::topLevelWidgets()) progressShown |= qobject_cast<SVXProgressDialog*>(w) != nullptr;
    EXPECT_FALSE(progressShown);

    SVXSpotExtractionProcess third;
    answers.then<SVXSpotExtractionConfigDialog>([&](SVXSpotExtractionConfigDialog& d) {
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("smoothingRadius"))->value(), 2);
        press(d, "&Cancel");
    });
    third.run(tiffs.stack);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.unexpected, 0);
    EXPECT_EQ(tiffs.stack.getNumModels(), 0);
    EXPECT_EQ(SVXSpotExtractionProcess::config.getSmoothingFilterRadius(), 2);
    // Sizes are stored rows first, so index 1 is the 40 columns. The value comes from the first
    // run, the only one whose settings were accepted.
    EXPECT_EQ(SVXSpotExtractionProcess::config.getVolumeSize()[1], 40);
}

// Cancel clicked while the median filter reports its first progress: the filter runs
// to its end, then the run stops before the top-hat.
TEST_F(SpotRunTest, CancelDuringTheMedianStopsBeforeTheTopHat)
{
    SpotStack tiffs(3, 40, 32, threeSquares());
    SVXSpotExtractionProcess process;
    ProgressRecorder recorder;
    bool clicked = false;
    // The click is set up from inside the run: the text of the median filter arrives when that
    // step starts, and the hook then looks for the progress dialog among the top-level widgets.
    // Other texts are ignored, so a later step would be recorded but would not trigger a click.
    recorder.onText = [&](const std::string& text) {
        if (text != "Running: median filter...") return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<SVXProgressDialog*>(w)) {
                auto* bar = dialog->findChild<QProgressBar*>();
                // Passing the dialog as context ends the connection when the dialog is destroyed,
                // so the lambda cannot run with a dangling pointer to it.
                QObject::connect(bar, &QProgressBar::valueChanged, dialog, [dialog, &clicked] {
                    // The bar changes its value many times during a filter; the flag lets the
                    // first change alone schedule a click.
                    if (clicked) return;
                    clicked = true;
                    // A timer of 0 ms moves the click out of the signal of the bar to the next
                    // time events are processed. The label checked inside therefore also shows
                    // that the median filter was still the current step at that moment.
                    QTimer::singleShot(0, dialog, [dialog] {
                        EXPECT_EQ(dialog->labelText(), QStringLiteral("Running: median filter..."));
                        windowtest::screenshot(*dialog, QStringLiteral("spotextraction-progress"));
                        for (QPushButton* b : dialog->findChildren<QPushButton*>()) b->click();
                    });
                });
            }
    };
    process.addMonitor(recorder);
    CreationRecorder events;
    ModalAnswers answers;
    answers.then<SVXSpotExtractionConfigDialog>([](SVXSpotExtractionConfigDialog& d) { press(d, "&Run"); });
    process.run(tiffs.stack);
    process.removeMonitor(recorder);
    // Without this check the test could not tell a cancelled run from one where the progress
    // dialog never reported a value.
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(answers.done());
    // No threshold dialog.
    EXPECT_EQ(answers.unexpected, 0);
    // One text proves both halves: the median filter was started, and neither the top-hat nor the
    // thresholding followed it.
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"Running: median filter..."}));
    EXPECT_EQ(tiffs.stack.getNumModels(), 0);
    EXPECT_TRUE(events.events.empty());
}

// A stack of one slice, or one whose later slice is shifted or rotated: no settings
// dialog and nothing changed, but a box that tells why.
TEST_F(SpotRunTest, OneSliceOrShiftedStackTellsWhyItCannotRun)
{
    const char* const lead = "Find spots cannot run on this stack: ";
    const std::string registered = std::string(lead) +
                                   "its slices are registered (shifted or rotated). Find spots needs an unregistered stack.";
    // Indexed by variant: 0 is the single slice, 1 the shift by 2, and 2 the rotation by 3
    // degrees. The last two share one message.
    const std::string expected[] = {std::string(lead) + "it needs at least two slices.", registered, registered};
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        SpotStack tiffs(variant == 0 ? 1 : 3, 40, 32, threeSquares());
        if (variant > 0) {
            Registration shifted;
            if (variant == 1)
                shifted.setHorShift(2);
            else
                shifted.setRotationAngle(3.0f);
            // The last of the three slices is changed while the first two stay unregistered, so a
            // look at the first slice alone would not be enough to refuse the stack.
            tiffs.stack.getSlice(2)->setRegistration(shifted);
        }
        SVXSpotExtractionProcess process;
        ModalAnswers answers;
        QString title, text;
        answers.then<QMessageBox>([&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            if (variant == 1) windowtest::screenshot(box, QStringLiteral("find-spots-refused"));
            box.accept();
        });
        process.run(tiffs.stack);
        // Events still queued when run() returns are delivered here, before the checks on title,
        // text and unexpected dialogs.
        QApplication::processEvents();
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.unexpected, 0);
        EXPECT_EQ(title, QStringLiteral("Find spots"));
        EXPECT_EQ(text.toStdString(), expected[variant]);
        EXPECT_EQ(tiffs.stack.getNumModels(), 0);
        // An empty size vector means that no stack's size was written to the shared settings, so
        // the refusal comes before they are touched. This relies on the test starting from fresh
        // settings.
        EXPECT_EQ(SVXSpotExtractionProcess::config.getVolumeSize().getSize(), 0);
    }
}

// The resize flag, kept on in code: resampled to the shown size and back to the source size.
TEST_F(SpotRunTest, ResamplingThereAndBack)
{
    SpotStack tiffs(3, 40, 32, threeSquares());
    // Set before the run, since the settings dialog seen in AcceptedRunAddsTheSpots keeps its
    // resizing group hidden.
    SVXSpotExtractionProcess::config.setResizeState(true);
    SVXSpotExtractionProcess process;
    ProgressRecorder recorder;
    process.addMonitor(recorder);
    ModalAnswers answers;
    answers.then<SVXSpotExtractionConfigDialog>([](SVXSpotExtractionConfigDialog& d) {
        untickFilters(d);
        // xSize counts rows, so this doubles the 32 rows to 64 and leaves the columns and planes
        // alone.
        d.findChild<QSpinBox*>(QStringLiteral("xSize"))->setValue(64);
        press(d, "&Run");
    });
    int rows = 0;
    answers.then<QInputDialog>([&](QInputDialog& d) {
        // Read while the threshold dialog is open, after both resamplings. 32 rows instead of 64
        // show that the volume is back at its source size before thresholding.
        rows = process.getVolume().getSize1();
        d.reject();
    });
    process.run(tiffs.stack);
    process.removeMonitor(recorder);
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(SVXSpotExtractionProcess::config.getResizeState());
    EXPECT_EQ(SVXSpotExtractionProcess::config.getNewSize()[0], 64);
    // The same text appears twice, once for the way to 64 rows and once for the way back. No
    // thresholding text follows because the threshold dialog was rejected.
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"Running: resizing volume...", "Running: resizing volume..."}));
    EXPECT_EQ(rows, 32);
}

// Pixels 1 wide and 2 high: the run works on the images at their own size, in the
// frame of the slices' items, with the resolution of each axis; the spots' points and
// equivalent-sphere sizes follow from that frame by hand.
TEST_F(SpotRunTest, NonSquarePixelsWorkOnTheImagesAsTheyAre)
{
    // Three squares of 3 x 3 pixels as before, and one of 7 x 7 pixels over two slices.
    const Picture picture = [](int x, int y, int z) {
        if (std::abs(x - 30) <= 3 && std::abs(y - 27) <= 3 && z <= 1) return 200;
        return threeSquares()(x, y, z);
    };
    SpotStack tiffs(3, 40, 32, picture, 2.0f);
    // The slice reports a width of 20 although its image has 40 columns, so the 40 expected below
    // has to come from the image and not from the slice.
    ASSERT_EQ(tiffs.stack.getSlice(0)->width(), 20);
    SVXSpotExtractionProcess::config.setEquivalentSpheresEnabled(true);
    SVXSpotExtractionProcess process;
    ModalAnswers answers;
    answers.then<SVXSpotExtractionConfigDialog>([](SVXSpotExtractionConfigDialog& d) {
        // Rows, columns and planes of the images; pixel height, pixel width, spacing.
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("xSize"))->value(), 32);
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("ySize"))->value(), 40);
        EXPECT_EQ(d.findChild<QSpinBox*>(QStringLiteral("zSize"))->value(), 3);
        EXPECT_DOUBLE_EQ(d.findChild<QDoubleSpinBox*>(QStringLiteral("xResolution"))->value(), 2.0);
        EXPECT_DOUBLE_EQ(d.findChild<QDoubleSpinBox*>(QStringLiteral("yResolution"))->value(), 1.0);
        EXPECT_DOUBLE_EQ(d.findChild<QDoubleSpinBox*>(QStringLiteral("zResolution"))->value(), 1.0);
        untickFilters(d);
        press(d, "&Run");
    });
    Vector<int> size;
    answers.then<QInputDialog>([&](QInputDialog& d) {
        size = process.getVolume().getSize();
        d.setIntValue(100);
        d.accept();
    });
    process.run(tiffs.stack);
    EXPECT_TRUE(answers.done());
    // An ASSERT, because the lines below index the vector and must not run on a shorter one.
    ASSERT_EQ(size.getSize(), 3);
    EXPECT_EQ(size[0], 32);
    EXPECT_EQ(size[1], 40);
    EXPECT_EQ(size[2], 3);
    // Spots in row-major order of their first voxel: centres (x, y), voxel counts, and
    // the equivalent sphere's radius r = (3 n w h d / 4 pi)^(1/3) with w = 1, h = 2,
    // d = 1, in pixel widths, rounded: 18 voxels give 2.05, 9 give 1.63, 98 give 3.60.
    struct Spot {
        int x, y;
        float size;
    };
    const Spot expected[] = {{30, 5, 2}, {10, 10, 2}, {25, 20, 2}, {30, 27, 4}};
    std::vector<Spot> found;
    // Walks all items of all models, so the check does not depend on how the spots are spread over
    // models. With equivalent spheres a spot is a single point whose point size holds the rounded
    // radius.
    for (int i = 0; i < tiffs.stack.getNumModels(); ++i)
        for (int n = 0; n < tiffs.stack.getModel(i)->getNumItems(); ++n) {
            const ModelItem& item = *tiffs.stack.getModel(i)->getItem(n);
            ASSERT_EQ(item.getSize(), 1);
            found.push_back({item.getVertices()[0][0], item.getVertices()[0][1], item.getProperties().getPointSize()});
        }
    // Equal counts plus a match for each expected spot make a one-to-one match, since no two
    // expected spots share a centre. The order in which the spots were found does not matter.
    ASSERT_EQ(found.size(), std::size(expected));
    for (const Spot& e : expected) {
        bool matched = false;
        for (const Spot& f : found) matched = matched || (f.x == e.x && f.y == e.y && f.size == e.size);
        EXPECT_TRUE(matched) << e.x << " " << e.y << " " << e.size;
    }
}

// "Find spots" in the main window, once the entry point gave it what it runs.
class FindSpotsCommandTest : public roottest::RootWindowTest
{
protected:
    // The settings are static and would otherwise carry over from an earlier test, for example
    // with filters off or another radius.
    void SetUp() override
    {
        RootWindowTest::SetUp();
        SVXSpotExtractionProcess::config = SVXSpotExtractionConfig();
    }
    void TearDown() override
    {
        // The opener is static as well. Clearing it lets the next test start with a command that
        // has nothing to run, which the first checks on isEnabled() rely on.
        SVXRootMediator::setSpotExtractionOpener({});
        SVXSpotExtractionProcess::config = SVXSpotExtractionConfig();
        RootWindowTest::TearDown();
    }
    // Stands in for the program's entry point. A new process is made for each call and lives until
    // its run returns; what has to last between calls is kept in the static settings.
    static void giveOpener()
    {
        SVXRootMediator::setSpotExtractionOpener([](Stack& stack, SVXSliceEditWidgetCanvas& canvas) {
            SVXSpotExtractionProcess process;
            process.setCanvas(canvas);
            process.run(stack);
        });
    }
};

TEST_F(FindSpotsCommandTest, RunsOnTheCurrentStackWithThePreviewOnTheSliceView)
{
    SpotStack tiffs(3, 40, 32, threeSquares());
    // The window opens its own stack from this written file, so the checks below look at
    // stackAt(0) and not at tiffs.stack.
    const QString file = tiffs.write();
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    QAction* find = m.getAction(QStringLiteral("Find spots"));
    ASSERT_NE(find, nullptr);
    EXPECT_FALSE(find->isEnabled());
    giveOpener();
    // The command needs both an opener and a current stack: it stays disabled with the opener
    // alone and becomes enabled once the stack is open.
    EXPECT_FALSE(find->isEnabled());
    m.openStack(file);
    ASSERT_EQ(numStacks(), 1);
    SVXStack& stack = stackAt(0);
    EXPECT_TRUE(find->isEnabled());
    m.setSlice(*stack.getSlice(1));
    auto& canvas = static_cast<SVXSliceEditWidgetCanvas&>(window.findChild<SVXRootSliceEditWidget*>()->getCanvas());
    CreationRecorder events;

    ModalAnswers answers;
    answers.then<SVXSpotExtractionConfigDialog>([](SVXSpotExtractionConfigDialog& d) {
        untickFilters(d);
        press(d, "&Run");
    });
    answers.then<QInputDialog>([&](QInputDialog& d) {
        d.setIntValue(100);
        // The slice view shows the passing pixels in yellow.
        ASSERT_NE(canvas.getExtraItem(), nullptr);
        // Slice 1 was made current above, so at 100 its two squares of 9 pixels each pass.
        EXPECT_EQ(canvas.getExtraItem()->getSize(), 18);
        QWidget& view = *window.findChild<SVXRootSliceEditWidget*>();
        // Lets the pending repaint of the view happen before the picture is taken.
        QApplication::processEvents();
        const QImage shot = windowtest::screenshot(view, QStringLiteral("spotextraction-preview"));
        // The number of yellow screen pixels depends on the scale of the view, so the test asks
        // for some and leaves the exact count to the item's size of 18.
        int yellow = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) yellow += windowtest::near(shot, x, y, QColor(255, 255, 0), 40);
        EXPECT_GT(yellow, 0);
        windowtest::screenshot(window, QStringLiteral("spotextraction-mainwindow"));
        d.accept();
    });
    // trigger() returns after the whole run, dialogs included, so the results can be checked
    // directly below.
    find->trigger();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.unexpected, 0);
    EXPECT_EQ(canvas.getExtraItem(), nullptr);
    EXPECT_EQ(modelNames(stack), (std::vector<std::string>{"spot000", "spot001", "spot002"}));
    EXPECT_EQ(events.events, threeSpotEvents);
    EXPECT_TRUE(stack.isModified());
}

// An error of the loading reaches the command's guard and is shown; no model is added.
TEST_F(FindSpotsCommandTest, LoadingErrorIsShown)
{
    SpotStack tiffs(3, 40, 32, threeSquares());
    const QString file = tiffs.write();
    SVXRootWindow& window = open();
    SVXRootMediator& m = window.getMediator();
    giveOpener();
    m.openStack(file);
    ASSERT_EQ(numStacks(), 1);
    QString text;
    ModalAnswers answers;
    // The last image goes while the settings are shown.
    answers.then<SVXSpotExtractionConfigDialog>([&](SVXSpotExtractionConfigDialog& d) {
        // The file must exist while the stack is opened and be gone before "&Run" is pressed. The
        // failure then arises in the loading done by the run, not in openStack().
        EXPECT_TRUE(QFile::remove(tiffs.dir.filePath(QStringLiteral("s3.tif"))));
        press(d, "&Run");
    });
    answers.then<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        box.accept();
    });
    m.getAction(QStringLiteral("Find spots"))->trigger();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.unexpected, 0);
    // The message has to name the file that could not be read, so the user can tell which image is
    // gone.
    EXPECT_TRUE(text.contains(QStringLiteral("s3.tif"))) << text.toStdString();
    EXPECT_EQ(stackAt(0).getNumModels(), 0);
}

}  // namespace spotextractionrun_test

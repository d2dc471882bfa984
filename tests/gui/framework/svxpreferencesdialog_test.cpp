/*
 * Drives the preferences dialog with clicks, keys and chosen colours, then compares three things:
 * the state of its controls, the static values in SVXPreferences, and the preferences events a
 * listening client received. Edits stay in the controls until Apply or OK stores them all and
 * sends one event. The preferences are shared by the whole process, so the fixture sets them
 * before each case and puts values back afterwards. Modal dialogs are answered by a function
 * registered before the call that opens them, since that call returns only after the dialog has
 * closed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "gui/framework/colorselector.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxpreferencesdialog.h"
#include "gui/framework/svxpreferenceseditor.h"
#include "tests/gui/framework/recordingclient.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxpreferencesdialog_test {

namespace {

// Every case starts from preferences that differ from the defaults, and counts the
// preferences events on the bus.
struct Preferences : testing::Test {
    std::vector<Delivery> log;
    // Declared after the log it writes to, so the log is built before the listener and destroyed
    // after it.
    RecordingClient listener{"listener", log};
    // What the background colour was when the event came.
    std::vector<QColor> backgroundsSeen;

    // The log is not cleared afterwards, so the event counts in the cases also rely on these
    // setters sending no event themselves.
    void SetUp() override
    {
        SVXPreferences::setMaxNumBackups(3);
        SVXPreferences::enableAutoDecimation(true);
        SVXPreferences::setPanoramaLabelEnabled(false);
        SVXPreferences::setClickTolerance(7);
        SVXPreferences::setImageCanvasBackgroundColor(QColor(20, 30, 40));
        SVXPreferences::setSelectionColor(QColor(200, 100, 0));
        SVXPreferences::setHighlightSelectedItems(false);
        // Reads the stored colour at the moment of delivery, which lets a case tell whether the
        // values were stored before the event went out or after it.
        listener.hook = [this](const std::string& handler) {
            if (handler == "preferencesEvent") backgroundsSeen.push_back(SVXPreferences::getImageCanvasBackgroundColor());
        };
    }
    void TearDown() override
    {
        // The values are static and would carry over into later tests; the two colours are set
        // explicitly besides constructing the object.
        SVXPreferences reset;
        SVXPreferences::setImageCanvasBackgroundColor(QColor(128, 128, 128));
        SVXPreferences::setSelectionColor(QColor(85, 170, 255));
    }
    // Counts only preferences events that carry no sender; other deliveries in the log are
    // ignored.
    int events() const
    {
        int n = 0;
        for (const Delivery& d : log) n += d.handler == "preferencesEvent" && d.sender == nullptr ? 1 : 0;
        return n;
    }
    // Repeats the literals of SetUp, so a change there has to be made here as well. Used by the
    // cases in which nothing may have changed.
    static void expectValuesOfSetUp()
    {
        EXPECT_EQ(SVXPreferences::getMaxNumBackups(), 3);
        EXPECT_TRUE(SVXPreferences::autoDecimationEnabled());
        EXPECT_FALSE(SVXPreferences::isPanoramaLabelEnabled());
        EXPECT_EQ(SVXPreferences::getClickTolerance(), 7);
        EXPECT_EQ(SVXPreferences::getImageCanvasBackgroundColor(), QColor(20, 30, 40));
        EXPECT_EQ(SVXPreferences::getSelectionColor(), QColor(200, 100, 0));
        EXPECT_FALSE(SVXPreferences::getHighlightSelectedItems());
    }
    // Chooses the colour in the chooser that the click on the selector opens.
    static void chooseColour(ColorSelector& selector, const QColor& colour)
    {
        // Registered before the click, because the chooser is modal and the click does not return
        // until it has been closed.
        windowtest::answerModal<QColorDialog>([colour](QColorDialog& dialog) {
            dialog.setCurrentColor(colour);
            dialog.accept();
        });
        QTest::mouseClick(&selector.button(), Qt::LeftButton);
    }
};

// Finds a row's label by position: its vertical centre must equal the control's exactly and it
// must start further left. This needs a dialog that has been shown, since geometry means nothing
// before the layout has run. Without a match the result is an empty string, which fails the
// comparison with the expected text.
QString labelLeftOf(const QWidget& control)
{
    for (QLabel* label : control.parentWidget()->findChildren<QLabel*>())
        if (label->geometry().center().y() == control.geometry().center().y() && label->x() < control.x())
            return label->text();
    return QString();
}

} // namespace

TEST_F(Preferences, DialogShowsTheCurrentValuesInTheLaidOutControls)
{
    SVXPreferencesDialog dialog;
    dialog.show();
    // The checks below compare positions, which are final only once the window is up and its
    // layouts have been applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    EXPECT_EQ(dialog.parent(), nullptr);
    const SVXPreferencesEditor& editor = dialog.editor();
    EXPECT_EQ(editor.frameStyle(), QFrame::WinPanel | QFrame::Raised);
    EXPECT_EQ(editor.backups().value(), 3);
    EXPECT_TRUE(editor.autoDecimation().isChecked());
    EXPECT_FALSE(editor.panoramaLabels().isChecked());
    EXPECT_EQ(editor.clickTolerance().value(), 7);
    EXPECT_EQ(editor.backgroundColor().value(), QColor(20, 30, 40));
    EXPECT_EQ(editor.selectionColor().value(), QColor(200, 100, 0));
    EXPECT_FALSE(editor.highlight().isChecked());

    EXPECT_EQ(editor.autoDecimation().text(), "Automatic contour decimation");
    EXPECT_EQ(editor.panoramaLabels().text(), "Display image labels in panoramas");
    EXPECT_EQ(editor.highlight().text(), "Highlight selected items");
    EXPECT_EQ(labelLeftOf(editor.backups()), "Maximum number of backup files");
    EXPECT_EQ(labelLeftOf(editor.clickTolerance()), "Mouse click tolerance");
    EXPECT_EQ(labelLeftOf(editor.backgroundColor()), "Background color");
    EXPECT_EQ(labelLeftOf(editor.selectionColor()), "Selection color");
    const QString selectionTip = "Sets the color used when drawing selection rectangles and lines";
    EXPECT_EQ(editor.selectionColor().toolTip(), selectionTip);
    // The label must carry the same tip as its control. The loop checks nothing if no label has
    // this text, but the labelLeftOf check above has already required one.
    for (QLabel* label : editor.findChildren<QLabel*>()) {
        if (label->text() == "Selection color") {
            EXPECT_EQ(label->toolTip(), selectionTip);
        }
    }
    EXPECT_EQ(editor.highlight().toolTip(),
              "Selected items (contours or points) are drawn using thicker lines when this option is checked.");
    // Top to bottom in the order of the rows.
    const QWidget* order[] = {&editor.autoDecimation(), &editor.panoramaLabels(), &editor.backups(),
                              &editor.clickTolerance(), &editor.backgroundColor(), &editor.selectionColor(),
                              &editor.highlight()};
    // Strictly increasing, so two controls sharing a row would fail as well; i tells which
    // neighbouring pair is wrong.
    for (std::size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1]->y(), order[i]->y()) << i;
    // Buttons below the editor, left to right.
    EXPECT_GT(dialog.cancelButton().y(), editor.geometry().bottom());
    EXPECT_EQ(dialog.cancelButton().text(), "Cancel");
    EXPECT_EQ(dialog.applyButton().text(), "Apply");
    EXPECT_EQ(dialog.okButton().text(), "OK");
    EXPECT_LT(dialog.cancelButton().x(), dialog.applyButton().x());
    EXPECT_LT(dialog.applyButton().x(), dialog.okButton().x());
    windowtest::screenshot(dialog, QStringLiteral("preferences-dialog"));
}

TEST_F(Preferences, SpinBoxesKeepToTheirRanges)
{
    SVXPreferencesDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    struct Case {
        // A reference, so the key presses reach the editor's own spin box.
        QSpinBox& box;
        int minimum, maximum;
    };
    for (const Case& c : {Case{dialog.editor().backups(), 0, 10}, Case{dialog.editor().clickTolerance(), 1, 50}}) {
        c.box.setFocus();
        // Sixty presses exceed either range: backups need 7 steps from 3 to 10, the tolerance 43
        // from 7 to 50 and then 49 down to 1. The surplus presses show that the value stops at the
        // limit and does not wrap round.
        for (int i = 0; i < 60; ++i) QTest::keyClick(&c.box, Qt::Key_Up);
        EXPECT_EQ(c.box.value(), c.maximum);
        for (int i = 0; i < 60; ++i) QTest::keyClick(&c.box, Qt::Key_Down);
        EXPECT_EQ(c.box.value(), c.minimum);
        EXPECT_EQ(c.box.singleStep(), 1);
    }
}

TEST_F(Preferences, OkAtOnceStoresTheUnchangedValuesAndSendsOneEvent)
{
    SVXPreferencesDialog dialog;
    // Both start as true, the opposite of what is expected, so the checks fail if the answering
    // function never ran.
    bool cancelEnabled = true, applyEnabled = true;
    windowtest::answerModal<SVXPreferencesDialog>([&](SVXPreferencesDialog& shown) {
        cancelEnabled = shown.cancelButton().isEnabled();
        applyEnabled = shown.applyButton().isEnabled();
        QTest::mouseClick(&shown.okButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(cancelEnabled);
    EXPECT_FALSE(applyEnabled);
    // OK sends its event even though nothing was edited.
    EXPECT_EQ(events(), 1);
    expectValuesOfSetUp();
}

TEST_F(Preferences, AnEditEnablesApplyAndCancelAndApplySendsOneEventAfterAllValues)
{
    SVXPreferencesDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SVXPreferencesEditor& editor = dialog.editor();
    QSignalSpy changes(&editor, &SVXPreferencesEditor::preferencesChanged);
    QTest::mouseClick(&editor.autoDecimation(), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(dialog.applyButton().isEnabled());
    EXPECT_TRUE(dialog.cancelButton().isEnabled());
    // The box is already unchecked, but the stored preference keeps its old value until Apply.
    EXPECT_TRUE(SVXPreferences::autoDecimationEnabled());

    editor.backups().setFocus();
    QTest::keyClick(&editor.backups(), Qt::Key_Up);
    QTest::mouseClick(&editor.panoramaLabels(), Qt::LeftButton);
    QTest::mouseClick(&editor.highlight(), Qt::LeftButton);
    editor.clickTolerance().setFocus();
    QTest::keyClick(&editor.clickTolerance(), Qt::Key_Down);
    chooseColour(editor.backgroundColor(), QColor(250, 240, 230));
    chooseColour(editor.selectionColor(), QColor(0, 255, 0));
    // One change for the first click and one for each of the six edits since: backups, panorama
    // labels, highlight, tolerance and the two colours. None of them has sent an event yet.
    EXPECT_EQ(changes.count(), 7);
    EXPECT_EQ(events(), 0);

    QTest::mouseClick(&dialog.applyButton(), Qt::LeftButton);
    EXPECT_EQ(events(), 1);
    // The listener already saw the new background when the event came, so the values were stored
    // first; a client may read the preferences from within its handler.
    ASSERT_EQ(backgroundsSeen.size(), 1u);
    EXPECT_EQ(backgroundsSeen[0], QColor(250, 240, 230));
    // One key press from the values of SetUp: 3 + 1 here, and 7 - 1 for the tolerance below.
    EXPECT_EQ(SVXPreferences::getMaxNumBackups(), 4);
    EXPECT_FALSE(SVXPreferences::autoDecimationEnabled());
    EXPECT_TRUE(SVXPreferences::isPanoramaLabelEnabled());
    EXPECT_EQ(SVXPreferences::getClickTolerance(), 6);
    EXPECT_EQ(SVXPreferences::getImageCanvasBackgroundColor(), QColor(250, 240, 230));
    EXPECT_EQ(SVXPreferences::getSelectionColor(), QColor(0, 255, 0));
    EXPECT_TRUE(SVXPreferences::getHighlightSelectedItems());
    // The applied values are the new starting point, so there is nothing left to apply or cancel,
    // and the dialog stays open for more edits.
    EXPECT_FALSE(dialog.applyButton().isEnabled());
    EXPECT_FALSE(dialog.cancelButton().isEnabled());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(Preferences, CancelAfterApplyKeepsTheAppliedColourAndDropsLaterEdits)
{
    SVXPreferencesDialog dialog;
    windowtest::answerModal<SVXPreferencesDialog>([](SVXPreferencesDialog& shown) {
        chooseColour(shown.editor().backgroundColor(), QColor(0, 0, 255));
        QTest::mouseClick(&shown.applyButton(), Qt::LeftButton);
        // Edits made after Apply: yellow and the 9 backups live only in the controls and are lost
        // with Cancel.
        chooseColour(shown.editor().backgroundColor(), QColor(255, 255, 0));
        shown.editor().backups().setValue(9);
        windowtest::screenshot(shown, QStringLiteral("preferences-dialog-edited"));
        QTest::mouseClick(&shown.cancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(events(), 1);
    // Cancel does not take back what Apply stored: blue stays, not the colour of SetUp. The
    // backups are still 3, since the 9 was never applied.
    EXPECT_EQ(SVXPreferences::getImageCanvasBackgroundColor(), QColor(0, 0, 255));
    EXPECT_EQ(SVXPreferences::getMaxNumBackups(), 3);
}

TEST_F(Preferences, ClosingTheWindowLeavesThePreferencesUnchanged)
{
    SVXPreferencesDialog dialog;
    windowtest::answerModal<SVXPreferencesDialog>([](SVXPreferencesDialog& shown) {
        shown.editor().clickTolerance().setValue(40);
        QTest::mouseClick(&shown.editor().highlight(), Qt::LeftButton);
        // Closing the window must count as Cancel: the dialog agrees to close, exec() returns
        // Rejected, and neither edit is stored.
        EXPECT_TRUE(shown.close());
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(events(), 0);
    expectValuesOfSetUp();
    // Asks for the close button in the title bar, the way a user would get to this path.
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(Preferences, ReopenedDialogShowsTheAppliedValues)
{
    {
        // The inner scope destroys the first dialog, so the second can get its values only from
        // the stored preferences.
        SVXPreferencesDialog dialog;
        dialog.editor().clickTolerance().setValue(33);
        dialog.editor().backups().setValue(0);
        QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    }
    SVXPreferencesDialog again;
    EXPECT_EQ(again.editor().clickTolerance().value(), 33);
    EXPECT_EQ(again.editor().backups().value(), 0);
    // Filling the controls with the stored values must not count as an edit, or Apply would be
    // enabled from the start.
    EXPECT_FALSE(again.applyButton().isEnabled());
    // The one event comes from OK in the first dialog; opening another adds none.
    EXPECT_EQ(events(), 1);
}

}  // namespace svxpreferencesdialog_test

/*
 * Drives two small Qt widgets with simulated clicks and keys and reads their state back. One is a
 * channel selector whose radio buttons are locked or opened by an image's colour content; the
 * other is a combo box of five transparency modes that reports the user's picks by a signal. The
 * helpers reach the editor's inner widgets through Qt's object tree, so the tests depend on its
 * single group box and the order of the buttons in it. The signal checks gather in one spy, so
 * each expected list contains the earlier picks too.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxchanneleditor.h"
#include "gui/framework/svximagetransparencymodecombobox.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxchanneleditor_test {

namespace {

// The buttons come in the order of the box's children, which the tests use as an index: 0 for
// intensity up to 3 for blue. The group box must exist, since the result of findChild is
// dereferenced without a test.
QList<QRadioButton*> buttons(const SVXChannelEditor& editor)
{
    return editor.findChild<QGroupBox*>()->findChildren<QRadioButton*>();
}

// With no button checked the result is a null string, which Qt compares as equal to "".
QString checkedText(const SVXChannelEditor& editor)
{
    for (const QRadioButton* button : buttons(editor))
        if (button->isChecked()) return button->text();
    return QString();
}

// The modes that the box's signal carried.
QList<int> modes(const QSignalSpy& spy)
{
    // A spy is itself a list with one entry per emission, so the order of the modes is the order
    // of the signals.
    QList<int> list;
    for (const QList<QVariant>& arguments : spy) list << int(arguments.at(0).value<ImageTransparencyMode>());
    return list;
}

} // namespace

// Before any setChannel the lock sits on the group box while the editor stays enabled. Channel 0
// is reported although nothing is checked, so a 0 alone does not tell "intensity" from "no choice
// yet".
TEST(SVXChannelEditor, StartsDisabledWithNothingChecked)
{
    SVXChannelEditor editor;
    const QGroupBox* box = editor.findChild<QGroupBox*>();
    // Fatal, because the lines below dereference the box.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title(), "Channel selector ");
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(editor.isEnabled());
    QStringList texts;
    for (const QRadioButton* button : buttons(editor)) texts << button->text();
    EXPECT_EQ(texts, QStringList({"Intensity", "Red channel", "Green channel", "Blue channel"}));
    EXPECT_EQ(checkedText(editor), "");
    EXPECT_EQ(editor.getChannel(), 0);
    const auto* layout = qobject_cast<QVBoxLayout*>(box->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 5);
    EXPECT_EQ(layout->contentsMargins(), QMargins(5, 5, 5, 5));
}

// Contents of a single component lock the selector on their own channel. Colour and undefined
// contents open it and go back to intensity.
TEST(SVXChannelEditor, ColourContentSetsTheChoice)
{
    const struct {
        ImageColorContent content;
        bool open;
        const char* checked;
        int channel;
    } cases[] = {
        {COLOR_CONTENT_GRAY, false, "Intensity", 0},      {COLOR_CONTENT_RED, false, "Red channel", 1},
        {COLOR_CONTENT_GREEN, false, "Green channel", 2}, {COLOR_CONTENT_BLUE, false, "Blue channel", 3},
        {COLOR_CONTENT_COLOR, true, "Intensity", 0},      {COLOR_CONTENT_UNDEFINED, true, "Intensity", 0},
    };
    SVXChannelEditor editor;
    for (const auto& k : cases) {
        // From a different state each time.
        editor.setChannel(k.open ? COLOR_CONTENT_BLUE : COLOR_CONTENT_COLOR);
        // The call before this one left the opposite lock state. For the red row the box was open
        // on channel 0, so both the lock and channel 1 must come from this call.
        editor.setChannel(k.content);
        EXPECT_EQ(editor.findChild<QGroupBox*>()->isEnabled(), k.open) << k.content;
        EXPECT_EQ(checkedText(editor), k.checked) << k.content;
        EXPECT_EQ(editor.getChannel(), k.channel) << k.content;
    }
    // Another value changes nothing.
    editor.setChannel(COLOR_CONTENT_RED);
    // The red state set just before must survive whole: box locked, channel 1.
    editor.setChannel(static_cast<ImageColorContent>(6));
    EXPECT_FALSE(editor.findChild<QGroupBox*>()->isEnabled());
    EXPECT_EQ(editor.getChannel(), 1);
}

TEST(SVXChannelEditor, UserPicksAChannelOfColourImages)
{
    SVXChannelEditor editor;
    editor.setChannel(COLOR_CONTENT_COLOR);
    editor.show();
    const QList<QRadioButton*> list = buttons(editor);
    QTest::mouseClick(list[3], Qt::LeftButton);
    EXPECT_EQ(editor.getChannel(), 3);
    // Intensity was checked by the colour content, so its loss shows that the buttons exclude each
    // other.
    EXPECT_FALSE(list[0]->isChecked());
    QTest::mouseClick(list[2], Qt::LeftButton);
    EXPECT_EQ(editor.getChannel(), 2);
    EXPECT_FALSE(list[3]->isChecked());
    windowtest::screenshot(editor, QStringLiteral("svxchanneleditor"));

    // Disabling reaches the selector only.
    editor.setEnabled(false);
    EXPECT_TRUE(editor.isEnabled());
    EXPECT_FALSE(editor.findChild<QGroupBox*>()->isEnabled());
    // Qt gives a disabled button no click, so the green channel chosen above stays.
    QTest::mouseClick(list[1], Qt::LeftButton);
    EXPECT_EQ(editor.getChannel(), 2);
    editor.setEnabled(true);
    EXPECT_TRUE(editor.findChild<QGroupBox*>()->isEnabled());
}

TEST(SVXImageTransparencyModeComboBox, FiveModesInOrderTheFirstCurrent)
{
    SVXImageTransparencyModeComboBox box;
    EXPECT_FALSE(box.isEditable());
    // Fatal, because the loop below reads rows 0 to 4.
    ASSERT_EQ(box.count(), 5);
    const char* const texts[] = {"Addition", "Subtraction", "Multiplication", "Minimum", "Maximum"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(box.itemText(i), texts[i]);
        EXPECT_TRUE(box.itemIcon(i).isNull());
        // The mode travels as item data and its number equals the row, which the signal test uses
        // when it compares modes with rows.
        EXPECT_EQ(int(box.itemData(i).value<ImageTransparencyMode>()), i);
    }
    EXPECT_EQ(box.currentIndex(), 0);
    // The type must be registered under its plain name, so that a lookup by name finds the same
    // meta type as the compiler does.
    EXPECT_EQ(QMetaType::fromName("ImageTransparencyMode"), QMetaType::fromType<ImageTransparencyMode>());
}

// The signal stands for a user's act and not for a change of index, so picking the current row
// counts as well.
TEST(SVXImageTransparencyModeComboBox, ActivationEmitsTheModeAlsoForTheCurrentEntry)
{
    SVXImageTransparencyModeComboBox box;
    QSignalSpy spy(&box, &SVXImageTransparencyModeComboBox::activated);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    // Picking "Minimum" in the list.
    const auto pick = [&box](int row) {
        // The popup may need some turns of the event loop to open and to close, hence the two
        // waits. The row's rectangle is in viewport coordinates, so the click goes to the viewport
        // and not to the view.
        box.showPopup();
        QAbstractItemView* view = box.view();
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        EXPECT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
    };
    pick(3);
    EXPECT_EQ(box.currentIndex(), 3);
    EXPECT_EQ(modes(spy), QList<int>({3}));
    // The entry already current, again.
    pick(3);
    EXPECT_EQ(modes(spy), QList<int>({3, 3}));
    // The keyboard moves and activates.
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::keyClick(&box, Qt::Key_Up);
    // From row 3, Down gives 4 and the two Ups give 3 and 2; these follow the two picks of 3.
    EXPECT_EQ(modes(spy), QList<int>({3, 3, 4, 3, 2}));
    // Set from the program: no signal.
    box.setCurrentIndex(0);
    // Still the two picks and three keys.
    EXPECT_EQ(spy.count(), 5);
    windowtest::screenshot(box, QStringLiteral("svximagetransparencymodecombobox"));
}

}  // namespace svxchanneleditor_test

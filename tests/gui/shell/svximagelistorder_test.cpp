/*
 * Checks that images chosen for a new stack are ordered by the numbers in their names, both in the
 * list editor and in the stack made from it. The tests write small images, answer the file dialogs
 * with names in another order and drive the real buttons. The first looks at the editor's list
 * after several additions, the second at the slices that come out of the new stack dialog.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "gui/shell/svxnewstackdialog.h"
#include "gui/shell/svxstackimagelisteditor.h"
#include "gui/shell/svxstackio.h"
#include "stack/stackslice.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/shellfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svximagelistorder_test {

// The images of a new stack in natural order: numbers in names compare as numbers.

namespace {

using namespace shelltest;

class ImageListOrder : public ShellTest
{
};

TEST_F(ImageListOrder, NumbersInNamesCompareAsNumbers)
{
    // This is plain character order, which puts img10 before img2, so a simple text sort would
    // leave it unchanged and fail.
    const QStringList chosen = {"img1.tif", "img10.tif", "img11.tif", "img12.tif", "img2.tif", "img3.tif"};
    for (const QString& name : chosen) writeImage(path(name));
    writeImage(path("img4.tiff"));
    writeImage(path("img20.TIFF"));
    SVXStackImageListEditor editor;
    editor.show();
    QStringList filters;
    answerFiles({path("img1.tif"), path("img10.tif"), path("img11.tif"), path("img12.tif"), path("img2.tif"),
                 path("img3.tif")},
                [&](QFileDialog& d) { filters = d.nameFilters(); });
    // The click returns only after the file dialog has closed, so the answer is set up before it
    // and filters is filled after it.
    QTest::mouseClick(&editor.addButton(), Qt::LeftButton);
    // Added later, one at a time: each goes to its place.
    answerFiles({path("img20.TIFF")});
    QTest::mouseClick(&editor.addButton(), Qt::LeftButton);
    answerFiles({path("img4.tiff")});
    QTest::mouseClick(&editor.addButton(), Qt::LeftButton);
    QStringList expected;
    for (const char* name :
         {"img1.tif", "img2.tif", "img3.tif", "img4.tiff", "img10.tif", "img11.tif", "img12.tif", "img20.TIFF"})
        expected << path(QString::fromLatin1(name));
    EXPECT_EQ(editor.getImageList(), expected);
    ASSERT_EQ(filters.size(), 1);
    // Splitting at spaces leaves brackets attached, so a piece such as "(*.tif" would not match:
    // the filter has to be bare patterns.
    const QStringList patterns = filters.front().split(QLatin1Char(' '));
    for (const char* pattern : {"*.tif", "*.TIF", "*.tiff", "*.TIFF", "*.img"})
        EXPECT_TRUE(patterns.contains(QString::fromLatin1(pattern))) << pattern;
    windowtest::screenshot(editor, QStringLiteral("stack-image-list-natural-order"));
}

TEST_F(ImageListOrder, NewStackSlicesFollowTheList)
{
    for (const char* name : {"s10.tif", "s9.tif", "s100.tif"}) writeImage(path(QString::fromLatin1(name)));
    // The dialogs are nested: the file dialog opens from within this one, so its answer is set up
    // here, just before the add button is pressed. Done follows once the list is filled.
    windowtest::answerModal<SVXNewStackDialog>([this](SVXNewStackDialog& d) {
        answerFiles({path("s10.tif"), path("s9.tif"), path("s100.tif")});
        d.imageListEditor().addButton().click();
        d.doneButton().click();
    });
    SVXStackIO io(nullptr);
    SVXStack* stack = io.newStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->getNumSlices(), 3);
    // The order given was 10, 9, 100; the slices come out as 9, 10, 100, named after their files
    // without the extension.
    EXPECT_EQ(stack->getSlice(0)->getName(), "s9");
    EXPECT_EQ(stack->getSlice(1)->getName(), "s10");
    EXPECT_EQ(stack->getSlice(2)->getName(), "s100");
}

} // namespace

}  // namespace svximagelistorder_test

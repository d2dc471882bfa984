#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include "gui/analysis/svxanalysiswindow.h"
#include "gui/analysis/svxmodelanalysistable.h"
#include "gui/analysis/svxmodelanalysiswidget.h"
#include "gui/analysis/svxmodelitemanalysistable.h"
#include "gui/analysis/svxmodelitemanalysiswidget.h"
#include "gui/analysis/svxsliceanalysistable.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxmodelnameeditor.h"
#include "gui/shell/svxmodeldialog.h"
#include "tests/gui/analysis/analysisfixture.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/modelfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxanalysisfollowsmodels_test {

using namespace analysistest;

namespace {

// The analysis window and the model dialog open side by side on one stack of three
// slices at depths 0, 1 and 2 (64 x 64 pixels of unit size): closed models A (squares
// of side 4 on s1 and s2), C (squares of side 2 on every slice), twins T (a square of
// side 6 on s3) and T (a square of side 3 on s2), and point model P (three points on
// s2), in this order.
class FollowsModels : public AnalysisTest
{
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        for (int i = 0; i < 3; ++i) b.slice(float(i));
        Model* a = b.model("A", Polygon);
        C = b.model("C", Polygon);
        Model* t = b.model("T", Polygon);
        Model* t2 = b.model("T", Polygon);
        Model* p = b.model("P", Polypoint);
        b.item(a, 0, square(0, 0, 4));
        b.item(a, 1, square(0, 0, 4));
        for (int i = 0; i < 3; ++i) b.item(C, i, square(10, 10, 2));
        b.item(t, 2, square(20, 20, 6));
        b.item(t2, 1, square(30, 30, 3));
        b.item(p, 1, {{1, 1}, {2, 2}, {3, 3}});
        window = SVXAnalysisWindow::open(*b.stack);
        window->move(0, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        dialog = std::make_unique<SVXModelDialog>(nullptr);
        dialog->setStack(*b.stack);
        dialog->move(1300, 0);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override
    {
        dialog.reset();
        if (window) window->close();
        AnalysisTest::TearDown();
    }

    SVXModelItemAnalysisWidget& items() const { return window->itemSheet(); }
    SVXModelListWidget& list() const { return items().modelList(); }
    const SVXModelAnalysisTable& closed() const { return window->modelSheet().table(0); }

    // Clicks the row of the list, as a user does.
    static void clickRow(QListWidget& list, const QString& text)
    {
        const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list.scrollToItem(found.front());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(found.front()).center());
    }
    static void click(QPushButton& button)
    {
        ASSERT_TRUE(button.isEnabled()) << button.text().toStdString();
        QTest::mouseClick(&button, Qt::LeftButton);
    }
    // Renames the dialog's row, as a user types the name and applies it.
    void rename(const QString& row, const QString& name)
    {
        clickRow(dialog->modelList(), row);
        QLineEdit& edit = dialog->nameEditor().lineEdit();
        edit.selectAll();
        QTest::keyClicks(&edit, name);
        click(dialog->applyButton());
        QApplication::processEvents();
    }
    // The rows of the item table after a click on the list's row.
    QStringList itemRows(const QString& text)
    {
        clickRow(list(), text);
        QStringList rows;
        for (int r = 0; r < items().table().rowCount(); ++r) rows << row(items().table(), r).join(QLatin1Char(' '));
        return rows;
    }

    StackBuilder b;
    Model* C = nullptr;
    QPointer<SVXAnalysisWindow> window;
    std::unique_ptr<SVXModelDialog> dialog;
};

// Items of closed contours: slice, vertices, length, area, centroid x, y and slice z.
const QString rowA1 = "s1 4 16 16 2 2 0";
const QString rowA2 = "s2 4 16 16 2 2 1";
const QString rowT = "s3 4 24 36 23 23 2";
const QString rowT2 = "s2 4 12 9 31.5 31.5 1";
const QStringList rowsP{"s2 1 1 1", "s2 2 2 1", "s2 3 3 1"};
// Closed models in the reconstruction's frame (centred, rows upwards): name, vertices,
// centroid, contours, side area and slab volume (contour areas times the spacing of 1).
const QStringList modelA{"A", "8", "-30", "30", "0.5", "2", "16", "32"};
const QStringList modelT{"4", "-9", "9", "2", "1", "0", "36"};
const QStringList modelT2{"4", "-0.5", "0.5", "1", "1", "0", "9"};

} // namespace

TEST_F(FollowsModels, EverySheetFollowsDeletionCreationAndRenamesAndNumbersTwinsAlike)
{
    // Twins are told apart by one rule in every sheet.
    EXPECT_EQ(modeltest::rows(list()), (QStringList{"A", "C", "P", "T", "T (2)"}));
    EXPECT_EQ(headers(window->sliceSheet()), (QStringList{"Slice", "A", "C", "T", "T (2)", "P"}));
    EXPECT_EQ(column(closed(), 0), (QStringList{"A", "C", "T", "T (2)"}));
    EXPECT_EQ(itemRows("T"), QStringList{rowT});
    EXPECT_EQ(itemRows("T (2)"), QStringList{rowT2});

    // C shown, then deleted in the model dialog: its sheet is cleared and its row,
    // column and line are gone.
    EXPECT_EQ(itemRows("C").size(), 3);
    windowtest::screenshot(*window, QStringLiteral("analysis-follows-before-deletion"));
    {
        modeltest::ModalWatcher boxes(QStringLiteral("Delete"));
        clickRow(dialog->modelList(), QStringLiteral("C"));
        click(dialog->deleteButton());
        EXPECT_EQ(boxes.titles, QStringList{"Confirm deletion"});
    }
    QApplication::processEvents();
    ASSERT_EQ(b.stack->findModel(std::string("C")), -1);
    EXPECT_EQ(items().table().columnCount(), 0);
    EXPECT_EQ(items().table().rowCount(), 0);
    EXPECT_EQ(modeltest::rows(list()), (QStringList{"A", "P", "T", "T (2)"}));
    EXPECT_EQ(headers(window->sliceSheet()), (QStringList{"Slice", "A", "T", "T (2)", "P"}));
    EXPECT_EQ(row(window->sliceSheet(), 0), (QStringList{"s1", "1", "0", "0", "0"}));
    EXPECT_EQ(row(window->sliceSheet(), 1), (QStringList{"s2", "1", "0", "1", "3"}));
    EXPECT_EQ(row(window->sliceSheet(), 2), (QStringList{"s3", "0", "1", "0", "0"}));
    ASSERT_EQ(closed().rowCount(), 3);
    EXPECT_EQ(row(closed(), 0), modelA);
    EXPECT_EQ(row(closed(), 1), QStringList{"T"} + modelT);
    EXPECT_EQ(row(closed(), 2), QStringList{"T (2)"} + modelT2);

    // A new model, which may take the freed model's place in memory, is a row of its own.
    const void* freed = C;
    click(dialog->newButton());
    click(dialog->applyButton());
    QApplication::processEvents();
    ASSERT_EQ(b.stack->getNumModels(), 5);
    const Model* created = b.stack->getModel(4);
    ASSERT_EQ(created->getName(), "Model 5");
    if (created == freed) std::cout << "[          ] the new model took the deleted model's address\n";
    EXPECT_EQ(modeltest::rows(list()), (QStringList{"A", "Model 5", "P", "T", "T (2)"}));
    EXPECT_TRUE(list().findItems(QStringLiteral("C"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(headers(window->sliceSheet()), (QStringList{"Slice", "A", "T", "T (2)", "P", "Model 5"}));
    for (int r = 0; r < 3; ++r) EXPECT_EQ(row(window->sliceSheet(), r).last(), "0");
    ASSERT_EQ(closed().rowCount(), 4);
    EXPECT_EQ(row(closed(), 3), (QStringList{"Model 5", "0", "0", "0", "0", "0", "0", "0"}));

    // Every row shows the model it names.
    EXPECT_EQ(itemRows("A"), (QStringList{rowA1, rowA2}));
    EXPECT_EQ(itemRows("Model 5"), QStringList{});
    EXPECT_EQ(headers(items().table()).first(), "Slice");
    EXPECT_EQ(itemRows("P"), rowsP);
    EXPECT_EQ(itemRows("T"), QStringList{rowT});
    EXPECT_EQ(itemRows("T (2)"), QStringList{rowT2});

    // Renames reach every sheet: the first twin renamed, the second takes the bare name.
    rename(QStringLiteral("T"), QStringLiteral("U"));
    rename(QStringLiteral("A"), QStringLiteral("Alpha"));
    EXPECT_EQ(modeltest::rows(list()), (QStringList{"Alpha", "Model 5", "P", "T", "U"}));
    EXPECT_EQ(headers(window->sliceSheet()), (QStringList{"Slice", "Alpha", "U", "T", "P", "Model 5"}));
    EXPECT_EQ(column(closed(), 0), (QStringList{"Alpha", "U", "T", "Model 5"}));
    EXPECT_EQ(itemRows("Alpha"), (QStringList{rowA1, rowA2}));
    EXPECT_EQ(itemRows("U"), QStringList{rowT});
    EXPECT_EQ(itemRows("T"), QStringList{rowT2});

    // The saved model sheet says the same.
    window->tabs().setCurrentIndex(2);
    ASSERT_TRUE(activate(*window));
    const QString file = b.dir.filePath(QStringLiteral("models.tsv"));
    answerSave(file);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(file), "\"Model\"\t\"Vertices\"\t\"AverageX [\xb5m]\"\t\"AverageY [\xb5m]\"\t\"AverageZ [\xb5m]\"\t"
                               "\"Contours\"\t\"Area [\xb5m^2]\"\t\"Volume [\xb5m^3]\"\n"
                               "Alpha\t8\t-30\t30\t0.5\t2\t16\t32\n"
                               "U\t4\t-9\t9\t2\t1\t0\t36\n"
                               "T\t4\t-0.5\t0.5\t1\t1\t0\t9\n"
                               "Model 5\t0\t0\t0\t0\t0\t0\t0");
    window->tabs().setCurrentIndex(0);
    windowtest::screenshot(*window, QStringLiteral("analysis-follows-after-new-model"));
    windowtest::screenshot(*dialog, QStringLiteral("analysis-follows-model-dialog"));
}

TEST_F(FollowsModels, ARowStaysWithItsModelWhenAnotherIsDeleted)
{
    // A shown, T (2) deleted: A stays shown and selected; the remaining twin keeps its name.
    EXPECT_EQ(itemRows("A"), (QStringList{rowA1, rowA2}));
    {
        modeltest::ModalWatcher boxes(QStringLiteral("Delete"));
        clickRow(dialog->modelList(), QStringLiteral("T (2)"));
        click(dialog->deleteButton());
    }
    QApplication::processEvents();
    EXPECT_EQ(modeltest::rows(list()), (QStringList{"A", "C", "P", "T"}));
    ASSERT_EQ(list().selectedModels(), QStringList{"A"});
    EXPECT_EQ(row(items().table(), 0).join(QLatin1Char(' ')), rowA1);
    EXPECT_EQ(items().table().rowCount(), 2);
    EXPECT_EQ(column(closed(), 0), (QStringList{"A", "C", "T"}));
    EXPECT_EQ(row(closed(), 2), QStringList{"T"} + modelT);
    EXPECT_EQ(itemRows("T"), QStringList{rowT});
}

}  // namespace svxanalysisfollowsmodels_test

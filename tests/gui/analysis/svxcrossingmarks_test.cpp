#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QTabWidget>

#include "gui/analysis/svxanalysiswindow.h"
#include "gui/analysis/svxmodelanalysistable.h"
#include "gui/analysis/svxmodelanalysiswidget.h"
#include "gui/analysis/svxmodelitemanalysistable.h"
#include "gui/analysis/svxmodelitemanalysiswidget.h"
#include "gui/analysis/svxsliceanalysistable.h"
#include "gui/framework/svxmodellistwidget.h"
#include "stack/stackexporter.h"
#include "tests/gui/analysis/analysisfixture.h"
#include "tests/gui/qtprinters.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxcrossingmarks_test {

using namespace analysistest;

namespace {

// Eleven slices s1 to s11 at depths 0 to 10, pixels of unit size. Closed model
// "crossmid": squares of side 8 at (20, 20) on every slice but s6, which holds a
// figure-eight whose lobes enclose 8 and 32 (signed area -24 in the pixel frame).
// Closed model "touch": squares of side 8 on s1 and s2, and on s3 two triangles of
// area 16 meeting at a point. Closed model "sound": squares on s1 to s3. Open model
// "open": a straight line on s5 and a crossing one on s6.
class CrossingMarks : public AnalysisTest
{
protected:
    void SetUp() override
    {
        AnalysisTest::SetUp();
        for (int i = 0; i < 11; ++i) b.slice(float(i));
        Model* crossmid = b.model("crossmid", Polygon);
        Model* touch = b.model("touch", Polygon);
        Model* sound = b.model("sound", Polygon);
        Model* open = b.model("open", Polyline);
        for (int i = 0; i < 11; ++i)
            b.item(crossmid, i, i == 5 ? Points{{20, 20}, {32, 28}, {32, 20}, {20, 24}} : square(20, 20, 8));
        b.item(touch, 0, square(0, 40, 8));
        b.item(touch, 1, square(0, 40, 8));
        b.item(touch, 2, {{0, 40}, {4, 44}, {8, 40}, {8, 48}, {4, 44}, {0, 48}});
        for (int i = 0; i < 3; ++i) b.item(sound, i, square(40, 0, 8));
        b.item(open, 4, {{0, 60}, {10, 60}, {20, 60}});
        b.item(open, 5, {{0, 56}, {10, 62}, {10, 56}, {0, 62}});
        window = SVXAnalysisWindow::open(*b.stack);
        window->move(0, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        if (window) window->close();
        AnalysisTest::TearDown();
    }

    // The item sheet showing the model of the list's row.
    SVXModelItemAnalysisTable& showItems(const QString& name)
    {
        SVXModelListWidget& list = window->itemSheet().modelList();
        const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty())
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                              list.visualItemRect(found.front()).center());
        return window->itemSheet().table();
    }
    static QString toolTip(const QTableWidget& table, int r, int c)
    {
        const QTableWidgetItem* cell = table.item(r, c);
        return cell ? cell->toolTip() : QStringLiteral("no cell");
    }
    QString saveCurrentSheet(const QString& name)
    {
        EXPECT_TRUE(activate(*window));
        const QString file = b.dir.filePath(name);
        answerSave(file);
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        return QString::fromLatin1(readBytes(file));
    }

    StackBuilder b;
    QPointer<SVXAnalysisWindow> window;
};

const QString eight = QStringLiteral("contour of slice 6 crosses itself");
const QString pinched = QStringLiteral("contour of slice 3 crosses itself");

} // namespace

TEST_F(CrossingMarks, MeasuresOnAContourCrossingOrTouchingItselfAreMarkedAsTheExportNamesIt)
{
    // The STL export leaves the two models out for these very reasons.
    QTemporaryDir out;
    const std::vector<StackExporter::LeftOut> leftOut =
        StackExporter().export2AsciiSTL(*b.stack, QFile::encodeName(out.path()).toStdString(), false);
    ASSERT_EQ(leftOut, (std::vector<StackExporter::LeftOut>{{"crossmid", eight.toStdString()},
                                                            {"touch", pinched.toStdString()}}));

    // Items: the area of the figure-eight's row alone, with its slice named.
    const SVXModelItemAnalysisTable& items = showItems(QStringLiteral("crossmid"));
    ASSERT_EQ(items.rowCount(), 11);
    const QString length = QString::number(std::sqrt(208.0) + 8 + std::sqrt(160.0) + 4, 'g', 6);
    EXPECT_EQ(row(items, 5), (QStringList{"s6", "4", length, "-24 (" + eight + ")", "26", "23", "5"}));
    EXPECT_EQ(toolTip(items, 5, 3), eight);
    for (int r = 0; r < 11; ++r) {
        if (r == 5) continue;
        EXPECT_EQ(row(items, r).mid(1, 3), (QStringList{"4", "32", "64"})) << r;
        EXPECT_EQ(toolTip(items, r, 3), QString()) << r;
    }
    windowtest::screenshot(*window, QStringLiteral("analysis-crossing-items"));
    const QString itemText = saveCurrentSheet(QStringLiteral("items.tsv"));
    EXPECT_TRUE(itemText.contains("\ns6\t4\t" + length + "\t-24 (" + eight + ")\t26\t23\t5\n")) << itemText.toStdString();
    EXPECT_EQ(itemText.count(QStringLiteral("crosses itself")), 1);

    const SVXModelItemAnalysisTable& touched = showItems(QStringLiteral("touch"));
    ASSERT_EQ(touched.rowCount(), 3);
    EXPECT_EQ(row(touched, 2)[3], "32 (" + pinched + ")");
    EXPECT_EQ(row(touched, 1)[3], "64");
    showItems(QStringLiteral("sound"));
    EXPECT_EQ(column(items, 3), (QStringList{"64", "64", "64"}));

    // Slices: counts of contours, no measure, so nothing to mark.
    window->tabs().setCurrentIndex(1);
    const SVXSliceAnalysisTable& slices = window->sliceSheet();
    EXPECT_EQ(headers(slices), (QStringList{"Slice", "crossmid", "touch", "sound", "open"}));
    EXPECT_EQ(row(slices, 5), (QStringList{"s6", "1", "0", "0", "1"}));
    EXPECT_EQ(row(slices, 2), (QStringList{"s3", "1", "1", "1", "0"}));
    EXPECT_EQ(toolTip(slices, 5, 1), QString());
    windowtest::screenshot(*window, QStringLiteral("analysis-crossing-slices"));

    // Models: surface and volume of both, the slab volume 9 x 64 + 24 + 64 = 664 (the
    // enclosed areas would give 680); the sound model and the open one unmarked.
    window->tabs().setCurrentIndex(2);
    const SVXModelAnalysisTable& closed = window->modelSheet().table(0);
    ASSERT_EQ(closed.rowCount(), 3);
    const QStringList crossmid = row(closed, 0);
    EXPECT_EQ(crossmid.mid(0, 2), (QStringList{"crossmid", "44"}));
    EXPECT_EQ(crossmid[5], "11");
    EXPECT_TRUE(crossmid[6].endsWith(" (" + eight + ")")) << crossmid[6].toStdString();
    EXPECT_GT(crossmid[6].section(QLatin1Char(' '), 0, 0).toDouble(), 0);
    EXPECT_EQ(crossmid[7], "664 (" + eight + ")");
    EXPECT_EQ(toolTip(closed, 0, 6), eight);
    EXPECT_EQ(toolTip(closed, 0, 7), eight);
    EXPECT_EQ(row(closed, 1)[7], "160 (" + pinched + ")");
    // A prism of side 8 over a height of 2, and three slabs of 64.
    EXPECT_EQ(row(closed, 2).mid(6), (QStringList{"64", "192"}));
    EXPECT_EQ(toolTip(closed, 2, 7), QString());
    windowtest::screenshot(*window, QStringLiteral("analysis-crossing-models"));
    const QString modelText = saveCurrentSheet(QStringLiteral("models.tsv"));
    EXPECT_TRUE(modelText.contains("\t664 (" + eight + ")\ntouch\t")) << modelText.toStdString();
    EXPECT_TRUE(modelText.endsWith("\t64\t192")) << modelText.toStdString();

    const SVXModelAnalysisTable& open = window->modelSheet().table(1);
    ASSERT_EQ(open.rowCount(), 1);
    EXPECT_FALSE(row(open, 0).join(QLatin1Char(' ')).contains(QStringLiteral("crosses"))) << row(open, 0).join(' ').toStdString();
}

}  // namespace svxcrossingmarks_test

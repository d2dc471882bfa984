/*
 * Tests how a table of shapes stays in step with the painters it lists, first alone with hand-made
 * painters and then inside a live normalisation window. In the window tests a shape goes in
 * through the mediator, which yields a viewer painter; that painter's proxy holds the drawing
 * attributes, and the row's first cell holds the painter and a swatch of its colour. Selecting
 * rows loads the attribute editor, and edits there flow back to the proxies of the selected rows.
 * Rows move when sorted, so the tests look them up by painter pointer and not by row number.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QColor>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "geometry/vertices.h"
#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"
#include "gui/normalisation/svxfusionwindow.h"
#include "gui/normalisation/svxfusionwindowmediator.h"
#include "gui/normalisation/svxfusionwindowshapetable.h"
#include "imaging/colormap.h"
#include "linalg/vorlavector.h"
#include "render/shapepaintergl.h"
#include "render/verticespaintergl.h"
#include "render/shapeviewerattributeseditor.h"
#include "render/viewercanvasgl.h"
#include "stack/modelitemproperties.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionwindowshapetable_test {

namespace {

Vector<int> rgb(int r, int g, int b)
{
    Vector<int> c(3);
    c[0] = r;
    c[1] = g;
    c[2] = b;
    return c;
}

// Expected colours are read from the colormap itself, one component from each channel array, so
// the tests fix which entry is used and not its numbers. The entry counts from 0 and is not
// range-checked here.
Vector<int> flagEntry(int entry)
{
    const Colormap flag = Colormap::flag();
    return rgb(flag.getRed()[entry], flag.getGreen()[entry], flag.getBlue()[entry]);
}

// Gives an opaque QColor, so it equals a swatch pixel only if that pixel is opaque too. Components
// must lie in 0 to 255.
QColor colorOf(const Vector<int>& c) { return QColor(c[0], c[1], c[2]); }

// A point list of three points, named.
std::unique_ptr<Vertices<float>> points(const std::string& name, float offset = 0.0f)
{
    auto shape = std::make_unique<Vertices<float>>(3, 0, 3, 3);
    shape->setName(name);
    Vector<float> p(3);
    // Each list is a short slanted line, shifted along the first axis by the offset: with offset 2
    // the points are (2, 0, 1), (3, 2, 1) and (4, 4, 1).
    for (int i = 0; i < 3; ++i) {
        p[0] = offset + static_cast<float>(i);
        p[1] = 2.0f * static_cast<float>(i);
        p[2] = 1.0f;
        shape->append(p);
    }
    return shape;
}

// The centre pixel of a row's swatch.
QColor swatchColor(const QTableWidgetItem& item, int size)
{
    // An icon may hand back a pixmap of another size than the one asked for, so the centre is
    // taken from the image itself. For 9 pixels that is (4, 4), well inside the black outline.
    const QImage image = item.icon().pixmap(size, size).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A normalisation window whose shapes the test adds itself; the shapes outlive it.
class FusionShapeTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Stored settings go before the window is built, so that nothing left by an earlier run
        // can affect its starting state.
        QSettings().remove(QStringLiteral("fusionWindow"));
        window_ = new SVXFusionWindow;
        window_->show();
        // A fatal failure here skips the test body, but TearDown still runs and deletes the
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }
    void TearDown() override
    {
        // The window goes first, while the shapes its painters refer to still exist: shapes_ is
        // destroyed only with the fixture, after TearDown. The settings are cleared last, so
        // anything written while the window closes is removed as well.
        delete window_.data();
        QSettings().remove(QStringLiteral("fusionWindow"));
    }

    SVXFusionWindowMediator& mediator() const { return window_->mediator(); }
    SVXFusionWindowShapeTable& table() const { return window_->shapeTable(); }
    ShapeViewerAttributesEditor& editor() const { return window_->attributeEditor(); }

    // Adds a named point list of the stack, without colour unless given.
    SVXFusionShapeViewerPainterGL& add(const std::string& name, const std::string& stack,
                                       const ModelItemProperties& properties = ModelItemProperties())
    {
        // The offset is computed before the list grows, so the first shape gets 0, the second 1
        // and so on, and no two lists coincide. The vector holds pointers, so its growth never
        // moves a shape the mediator was given.
        shapes_.push_back(points(name, static_cast<float>(shapes_.size())));
        mediator().addShape(*shapes_.back(), stack, properties);
        // Relies on the mediator putting the newest painter at the end of its list.
        return *mediator().getPainters().back();
    }
    // The first cell of the row that shows the painter.
    QTableWidgetItem* rowOf(const SVXFusionShapeViewerPainterGL& painter) const
    {
        // Searches by pointer on each call, because sorting can change the row between calls.
        // Gives null if no row shows the painter; callers here dereference the result at once, so
        // they must pass a painter that is in the table.
        for (int r = 0; r < table().rowCount(); ++r)
            if (SVXFusionWindowShapeTable::painterOf(*table().item(r, 0)) == &painter) return table().item(r, 0);
        return nullptr;
    }
    void select(const std::vector<const SVXFusionShapeViewerPainterGL*>& painters) const
    {
        // Selecting an item adds to the selection, so the old one is cleared first. Events are
        // then processed so that posted reactions to the change are done before the caller checks
        // the editor.
        table().clearSelection();
        for (const SVXFusionShapeViewerPainterGL* p : painters) rowOf(*p)->setSelected(true);
        QApplication::processEvents();
    }

    // Becomes null if the window is deleted by other means, which makes the delete in TearDown
    // harmless in that case.
    QPointer<SVXFusionWindow> window_;
    std::vector<std::unique_ptr<Vertices<float>>> shapes_;
};

} // namespace

TEST(SVXFusionShapeViewerPainterGLTest, CarriesAStackNameBesideTheViewerFields)
{
    SVXFusionShapeViewerPainterGL painter;
    EXPECT_EQ(painter.getStackName(), "");
    EXPECT_EQ(painter.getNameCounter(), 1);
    EXPECT_FALSE(painter.isSelected());
    EXPECT_EQ(painter.getProxy(), nullptr);
    painter.setStackName("embryo3");
    EXPECT_EQ(painter.getStackName(), "embryo3");
    // Binding to the base reference compiles only while the painter derives publicly from
    // ShapeViewerPainterGL.
    ShapeViewerPainterGL& base = painter;
    EXPECT_TRUE(base.isOpaque());
}

TEST(SVXFusionWindowShapeTableTest, SwatchIsAFilledSquareOutlinedInBlack)
{
    const QImage image = SVXFusionWindowShapeTable::buildTableItemPixmap(9, rgb(200, 100, 50)).toImage();
    ASSERT_EQ(image.size(), QSize(9, 9));
    // With 9 pixels a side, indices 0 and 8 are the outline and 1 to 7 the filling. The two loops
    // together cover the whole image, so an outline of two pixels or a gap at a corner would show.
    for (int i = 0; i < 9; ++i)
        for (QPoint p : {QPoint(i, 0), QPoint(i, 8), QPoint(0, i), QPoint(8, i)})
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x) EXPECT_EQ(image.pixelColor(x, y), QColor(200, 100, 50)) << x << "," << y;
}

TEST(SVXFusionWindowShapeTableTest, StartsEmptyWithTwoColumnsOfWholeRowSelection)
{
    SVXFusionWindowShapeTable table(nullptr);
    // A lookup by name succeeds only for a registered type, so equality shows that the pointer
    // type is known under exactly this name. The rows store their painter in a QVariant of this
    // type.
    EXPECT_EQ(QMetaType::fromName("SVXFusionShapeViewerPainterGL*"), QMetaType::fromType<SVXFusionShapeViewerPainterGL*>());
    EXPECT_EQ(table.rowCount(), 0);
    ASSERT_EQ(table.columnCount(), 2);
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), "Shapes");
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), "Stacks");
    EXPECT_EQ(table.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_TRUE(table.verticalHeader()->isHidden());
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(table.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(table.isSortingEnabled());
    EXPECT_GT(table.swatchSize(), 0);
    EXPECT_TRUE(table.selectedShapes().empty());
}

TEST(SVXFusionWindowShapeTableTest, RowsCarryTheirPainterAndFollowThePainterList)
{
    // The order of these declarations matters: a painter refers to its proxy and a proxy to its
    // shape. Locals are destroyed in reverse, so the table declared further down goes first, then
    // painters, proxies and shapes.
    std::vector<std::unique_ptr<Vertices<float>>> shapes;
    std::vector<std::unique_ptr<ShapePainterGL<float>>> proxies;
    std::vector<std::unique_ptr<SVXFusionShapeViewerPainterGL>> painters;
    const std::vector<std::pair<std::string, std::string>> rows = {{"nucleus", "b"}, {"cell", "a"}, {"cell", "mean"}};
    for (const auto& [shape, stack] : rows) {
        shapes.push_back(points(shape));
        auto* proxy = new VerticesPainterGL<float>;
        proxy->setShape(*shapes.back());
        ShapePainterAttributesGL a;
        // The proxy is not yet in the list, so the red component is 0, 10 and 20 for the three
        // rows. The swatch check on the second row below expects (10, 20, 30) for that reason.
        a.setColor(rgb(10 * static_cast<int>(proxies.size()), 20, 30));
        proxy->setAttributes(a);
        proxies.emplace_back(proxy);
        painters.push_back(std::make_unique<SVXFusionShapeViewerPainterGL>());
        painters.back()->setProxy(proxy);
        painters.back()->setStackName(stack);
    }
    SVXFusionWindowShapeTable table(nullptr);
    table.addPainter(*painters[0]);
    // Adding a single painter turns sorting off, so rows stay in the order they were added:
    // "nucleus" keeps row 0 although "cell" would sort before it.
    EXPECT_FALSE(table.isSortingEnabled());
    table.addPainter(*painters[1]);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.item(0, 0)->text(), "nucleus");
    EXPECT_EQ(table.item(0, 1)->text(), "b");
    // Only the first column carries the painter; the stack's cell yields null, so code that needs
    // the painter must ask column 0.
    EXPECT_EQ(SVXFusionWindowShapeTable::painterOf(*table.item(1, 0)), painters[1].get());
    EXPECT_EQ(SVXFusionWindowShapeTable::painterOf(*table.item(1, 1)), nullptr);
    EXPECT_EQ(table.item(1, 0)->data(Qt::UserRole).metaType().name(), QByteArray("SVXFusionShapeViewerPainterGL*"));
    for (int c = 0; c < 2; ++c) EXPECT_FALSE(table.item(0, c)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(swatchColor(*table.item(1, 0), table.swatchSize()), QColor(10, 20, 30));
    EXPECT_TRUE(table.item(0, 1)->icon().isNull());

    // The list replaces the rows and is sorted by the shapes' names.
    std::vector<SVXFusionShapeViewerPainterGL*> list;
    for (auto& p : painters) list.push_back(p.get());
    // Two rows are already there and three painters are passed: a count of 3, not 5, shows that
    // the old rows were dropped.
    table.setPainters(list);
    EXPECT_TRUE(table.isSortingEnabled());
    ASSERT_EQ(table.rowCount(), 3);
    QStringList names;
    // Two of the shapes are called "cell", so a name cannot tell their rows apart; the rows wanted
    // later are found by painter.
    int nucleus = -1, mean = -1;
    for (int r = 0; r < 3; ++r) {
        const SVXFusionShapeViewerPainterGL* painter = SVXFusionWindowShapeTable::painterOf(*table.item(r, 0));
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ(table.item(r, 1)->text().toStdString(), painter->getStackName());
        EXPECT_EQ(table.item(r, 0)->text().toStdString(), painter->getProxy()->getShape()->getName());
        names << table.item(r, 0)->text();
        if (painter == painters[0].get()) nucleus = r;
        if (painter == painters[2].get()) mean = r;
    }
    // Either sort direction is accepted: the expected names are sorted upwards and turned round if
    // the header shows descending order.
    QStringList sorted = names;
    sorted.sort();
    if (table.horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder) std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(table.minimumSize(), table.minimumSizeHint());

    // Selection order, not row order.
    table.item(mean, 0)->setSelected(true);
    // The "mean" row was selected first, so its shape, shapes[2], must come before the nucleus,
    // shapes[0], wherever sorting has put the two rows.
    table.item(nucleus, 0)->setSelected(true);
    const std::vector<const Shape<float>*> selected = table.selectedShapes();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], shapes[2].get());
    EXPECT_EQ(selected[1], shapes[0].get());

    // Emptying the table must leave the painters alone: they belong to the caller and still have
    // their proxies.
    table.removePainters();
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(painters[0]->getProxy(), proxies[0].get());
}

TEST_F(FusionShapeTableTest, ShapesWithoutColourCycleThroughTheFlagTableFromEntryTwo)
{
    std::vector<SVXFusionShapeViewerPainterGL*> added;
    // Sixteen shapes are enough to pass the end of the cycle: shape 13 takes entry 15, shape 14
    // starts again at entry 2 and shape 15 takes entry 3. The cases below lie on both sides of
    // that step.
    for (int k = 0; k < 16; ++k) added.push_back(&add("s" + std::to_string(k), "stack"));
    // k mod 14, plus 2.
    const std::vector<std::pair<int, int>> cases = {{0, 2}, {1, 3}, {13, 15}, {14, 2}, {15, 3}};
    for (const auto& [k, entry] : cases) {
        const ShapePainterAttributesGL& a = added[static_cast<std::size_t>(k)]->getProxy()->getAttributes();
        ASSERT_TRUE(a.useColor());
        EXPECT_EQ(a.getColor(), flagEntry(entry)) << "shape " << k;
        EXPECT_EQ(swatchColor(*rowOf(*added[static_cast<std::size_t>(k)]), table().swatchSize()),
                  colorOf(flagEntry(entry)))
            << "shape " << k;
        // Size 3 and the cube are what a shape gets when its item properties set neither.
        EXPECT_EQ(a.getSymbolSize(), 3.0f);
        EXPECT_EQ(a.getVertexSymbol(), SymbolCube);
    }
    // Every shape painter is drawn by the canvas; the viewer painters are the table's.
    EXPECT_EQ(window_->canvas().getPainters().size(), 16u);
    EXPECT_EQ(window_->canvas().getPainters()[3], added[3]->getProxy());
    EXPECT_EQ(added[3]->getNameCounter(), 1);
    EXPECT_EQ(added[3]->getStackName(), "stack");
}

TEST_F(FusionShapeTableTest, ItemPropertiesGiveColourAndSymbolSize)
{
    ModelItemProperties properties;
    properties.setColor(rgb(1, 2, 3));
    properties.setPointSize(7.0f);
    SVXFusionShapeViewerPainterGL& own = add("a", "s1", properties);
    SVXFusionShapeViewerPainterGL& plain = add("b", "s1");
    EXPECT_EQ(own.getProxy()->getAttributes().getColor(), rgb(1, 2, 3));
    // The point size of the item properties arrives as the painter's symbol size.
    EXPECT_EQ(own.getProxy()->getAttributes().getSymbolSize(), 7.0f);
    // The second painter of the list: entry 3, whatever the first one's colour.
    EXPECT_EQ(plain.getProxy()->getAttributes().getColor(), flagEntry(3));
}

TEST_F(FusionShapeTableTest, SelectionShowsTheCommonAttributesAndEditsApplyToTheSelectedShapes)
{
    ModelItemProperties red;
    red.setColor(rgb(255, 0, 0));
    red.setPointSize(4.0f);
    SVXFusionShapeViewerPainterGL& a = add("a", "s1", red);
    // The same properties object is changed and used again, so the two shapes share the colour red
    // but differ in size, 4 against 9. That gives the selection one common and one mixed
    // attribute.
    red.setPointSize(9.0f);
    SVXFusionShapeViewerPainterGL& b = add("b", "s2", red);
    SVXFusionShapeViewerPainterGL& c = add("c", "s3");
    // A copy, not a reference: it keeps the state before the edits, to compare with the unselected
    // shape afterwards.
    const ShapePainterAttributesGL before = c.getProxy()->getAttributes();
    table().setSortingEnabled(true);
    EXPECT_FALSE(editor().isEnabled());

    select({&a});
    EXPECT_TRUE(editor().isEnabled());
    EXPECT_EQ(editor().symbolSizeBox().value(), 4);

    // The same colour, different symbol sizes: the colour, a blank size.
    select({&a, &b});
    EXPECT_TRUE(editor().isEnabled());
    // An attribute on which the selected shapes disagree is reported as not in use, and its box
    // shows -1 as the sign for blank.
    const ShapePainterAttributesGL shown = editor().getAttributes();
    ASSERT_TRUE(shown.useColor());
    EXPECT_EQ(shown.getColor(), rgb(255, 0, 0));
    EXPECT_FALSE(shown.useSymbolSize());
    EXPECT_EQ(editor().symbolSizeBox().value(), -1);

    // A line width typed in the editor: only the line width of both changes.
    editor().lineWidthBox().setValue(5);
    for (const SVXFusionShapeViewerPainterGL* p : {&a, &b}) {
        EXPECT_EQ(p->getProxy()->getAttributes().getLineWidth(), 5.0f);
        EXPECT_EQ(p->getProxy()->getAttributes().getColor(), rgb(255, 0, 0));
    }
    // The blank size must not be written back with the line width: the shapes keep their own 4 and
    // 9.
    EXPECT_EQ(a.getProxy()->getAttributes().getSymbolSize(), 4.0f);
    EXPECT_EQ(b.getProxy()->getAttributes().getSymbolSize(), 9.0f);
    const ShapePainterAttributesGL after = c.getProxy()->getAttributes();
    // The width is compared only if it is in use; otherwise it is enough that the edit has not
    // switched it on for the unselected shape.
    ASSERT_EQ(after.useLineWidth(), before.useLineWidth());
    if (before.useLineWidth()) {
        EXPECT_EQ(after.getLineWidth(), before.getLineWidth());
    }

    table().clearSelection();
    QApplication::processEvents();
    EXPECT_FALSE(editor().isEnabled());
}

TEST_F(FusionShapeTableTest, ColourEditRefreshesTheSelectedSwatchesAndASizeEditNone)
{
    std::vector<SVXFusionShapeViewerPainterGL*> all;
    for (const char* name : {"a", "b", "c", "d"}) all.push_back(&add(name, "s"));
    table().setSortingEnabled(true);
    select({all[0], all[1], all[2]});
    std::vector<qint64> keys;
    // An icon's cache key stays the same until the icon is replaced or altered, so equal keys
    // later mean the swatch was not rebuilt, which comparing colours could not show.
    for (auto* p : all) keys.push_back(rowOf(*p)->icon().cacheKey());

    editor().symbolSizeBox().setValue(6);
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(rowOf(*all[i])->icon().cacheKey(), keys[i]) << i;
    EXPECT_EQ(all[0]->getProxy()->getAttributes().getSymbolSize(), 6.0f);
    EXPECT_EQ(all[3]->getProxy()->getAttributes().getSymbolSize(), 3.0f);

    // The answer is set up before the click, because a modal dialog can hold up the click until it
    // is closed.
    windowtest::answerModal<QColorDialog>([](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(12, 34, 56));
        dialog.accept();
    });
    QTest::mouseClick(&editor().colorButton(), Qt::LeftButton);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i]->getProxy()->getAttributes().getColor(), rgb(12, 34, 56)) << i;
        EXPECT_EQ(swatchColor(*rowOf(*all[i]), table().swatchSize()), QColor(12, 34, 56)) << i;
        // Refreshing a swatch must not drop the row from the selection, or the next edit would
        // miss that shape.
        EXPECT_TRUE(rowOf(*all[i])->isSelected()) << i;
    }
    EXPECT_EQ(rowOf(*all[3])->icon().cacheKey(), keys[3]);
    // The unselected fourth shape keeps its colour from the cycle: index 3 plus 2 is entry 5.
    EXPECT_EQ(all[3]->getProxy()->getAttributes().getColor(), flagEntry(5));
    mediator().setStatusDisplaying();
    windowtest::screenshot(table(), QStringLiteral("fusion-shape-table"));
}

TEST_F(FusionShapeTableTest, SortingByStacksKeepsEachPainterWithItsRow)
{
    // Sorting by stack gives mean, s1, s2, s3, while sorting by shape gives s3, s2, mean, s1.
    // Neither direction of one matches the other, so a table still sorted by shape would fail.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"b", "s2"}, {"a", "s3"}, {"c", "mean"}, {"d", "s1"}};
    for (const auto& [shape, stack] : rows) add(shape, stack);
    table().setSortingEnabled(true);
    // A disabled table would ignore the mouse, so the window is put in its displaying state before
    // the header is clicked.
    mediator().setStatusDisplaying();
    ASSERT_TRUE(table().isEnabled());
    table().resizeColumnsToContents();
    QApplication::processEvents();
    QHeaderView* header = table().horizontalHeader();
    // The click aims at the middle of the second header section, away from the edges where
    // dragging resizes it. That point must lie inside the visible header, or the click would miss.
    ASSERT_LT(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->viewport()->width());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    QApplication::processEvents();
    // Shows that the click reached the stack column before the order of the rows is judged.
    ASSERT_EQ(header->sortIndicatorSection(), 1);
    QStringList stacks;
    for (int r = 0; r < table().rowCount(); ++r) {
        const SVXFusionShapeViewerPainterGL* painter = SVXFusionWindowShapeTable::painterOf(*table().item(r, 0));
        ASSERT_NE(painter, nullptr);
        stacks << table().item(r, 1)->text();
        EXPECT_EQ(table().item(r, 1)->text().toStdString(), painter->getStackName());
        EXPECT_EQ(table().item(r, 0)->text().toStdString(), painter->getProxy()->getShape()->getName());
        EXPECT_EQ(swatchColor(*table().item(r, 0), table().swatchSize()),
                  colorOf(painter->getProxy()->getAttributes().getColor()));
    }
    QStringList sorted = stacks;
    sorted.sort();
    if (header->sortIndicatorOrder() == Qt::DescendingOrder) std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(stacks, sorted);
}

}  // namespace svxfusionwindowshapetable_test

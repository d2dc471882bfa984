/*
 * Gives density map tests their input and their hands: helpers send key and mouse events to Qt
 * widgets and run the pending events, builders return small named shapes with known coordinates,
 * and ShapeRun owns such shapes together with their painters. A test adds built shapes to a
 * ShapeRun, passes on the list from painters(), and later finds the shapes in a table by the names
 * it gave the builders. That list holds raw pointers, so the ShapeRun has to outlive whatever uses
 * them.
 */
#ifndef TESTS_GUI_NORMALISATION_DENSITYFIXTURE_H
#define TESTS_GUI_NORMALISATION_DENSITYFIXTURE_H

// Driving the density map editors as a user does: entries of lists chosen from
// their pop-ups, numbers typed into fields.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>

#include "foundation/progressmonitor.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/trimesh.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"
#include "gui/normalisation/svxfusionwindowshapetable.h"
#include "linalg/vorlavector.h"
#include "render/curvepaintergl.h"
#include "render/curvestackpaintergl.h"
#include "render/quadmeshpaintergl.h"
#include "render/trimeshpaintergl.h"
#include "render/vertexstackpaintergl.h"
#include "render/verticespaintergl.h"

namespace densityfixture {

// Opens the list's pop-up and picks entry index with Return, as a click would: the
// list reports the choice even when the entry is already the current one.
inline void choose(QComboBox& box, int index)
{
    // The pop-up has to be open before the key is sent: setting the view's current index only
    // moves the highlight, and Return in the open pop-up makes the box take the entry.
    box.showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = box.view();
    view->setCurrentIndex(box.model()->index(index, box.modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
}

// Replaces the field's text by the typed one and commits it with Return.
inline void typeInto(QAbstractSpinBox& box, const QString& text)
{
    // The selection leaves out a prefix or suffix, so a unit shown after the number survives
    // Delete and the typed digits land in front of it.
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
    QTest::keyClick(&box, Qt::Key_Return);
    QApplication::processEvents();
}

// Sends no Return, unlike the spin box version: a line edit lets Return travel on to its dialog,
// where it could press the default button. An empty text just clears the field.
inline void typeInto(QLineEdit& field, const QString& text)
{
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
    QApplication::processEvents();
}

// Narrows to float, so a coordinate such as 0.1 reads back as the nearest float and not as the
// double that was passed.
inline Vector<float> point(double x, double y, double z)
{
    Vector<float> p(3);
    p[0] = static_cast<float>(x);
    p[1] = static_cast<float>(y);
    p[2] = static_cast<float>(z);
    return p;
}

inline Vector<int> rgbOf(int r, int g, int b)
{
    Vector<int> c(3);
    c[0] = r;
    c[1] = g;
    c[2] = b;
    return c;
}

using Points = std::vector<std::vector<double>>;

// Each point needs at least three numbers; further ones are ignored.
inline std::unique_ptr<Vertices<float>> pointSet(const std::string& name, const Points& points)
{
    const int n = static_cast<int>(points.size());
    auto shape = std::make_unique<Vertices<float>>(3, n, n, 10);
    for (int i = 0; i < n; ++i) shape->vertex(i) = point(points[i][0], points[i][1], points[i][2]);
    shape->setName(name);
    return shape;
}

// One level per point list, the lists of one length, on one vertex server.
inline std::unique_ptr<VertexStack<float>> pointStack(const std::string& name, const std::vector<Points>& levels)
{
    // The first level sets the width for all, so there must be at least one level, and no later
    // one may be shorter than it.
    const int height = static_cast<int>(levels.size()), width = static_cast<int>(levels.front().size());
    auto shape = std::make_unique<VertexStack<float>>(3, height, width, 0, 10);
    for (int l = 0; l < height; ++l)
        for (int j = 0; j < width; ++j) {
            const std::vector<double>& p = levels[l][j];
            (*shape)[l].vertex(j) = point(p[0], p[1], p[2]);
        }
    shape->setName(name);
    return shape;
}

// A closed surface of revolution about the z axis through (cx, cy), radius r, from
// z0 to z1, with caps; open meshes have none.
inline std::unique_ptr<QuadMesh<float>> surface(const std::string& name, double cx, double cy, double r, double z0,
                                                double z1, bool open = false)
{
    // Level l lies at z0 + (z1 - z0) * l / 5, so both ends are met: from 0 to 10 the levels are at
    // 0, 2, 4, 6, 8 and 10.
    const int height = 6, width = 16;
    auto mesh = std::make_unique<QuadMesh<float>>(3, height, width, 0, 0, open);
    for (int l = 0; l < height; ++l)
        for (int j = 0; j < width; ++j) {
            // The last angle is 15/16 of a turn, so the first vertex is not repeated. Between
            // vertices the wall is a chord, which comes as near to the axis as r * cos(pi / 16),
            // about 0.98 r; test points close to the wall must allow for that.
            const double a = 2 * M_PI * j / width;
            (*mesh)[l].vertex(j) = point(cx + r * std::cos(a), cy + r * std::sin(a), z0 + (z1 - z0) * l / (height - 1));
        }
    // Caps come after the loop, once the end levels have their final positions.
    if (!open) mesh->buildCaps();
    mesh->setName(name);
    return mesh;
}

// The points are (0, 0, 1), (1, 1, 1) and (2, 4, 1): not on one line, so the closed form encloses
// an area.
inline std::unique_ptr<Curve<float>> curve(const std::string& name, bool open)
{
    auto shape = std::make_unique<Curve<float>>(3, 3, 3, 10, open);
    for (int i = 0; i < 3; ++i) shape->vertex(i) = point(i, i * i, 1);
    shape->setName(name);
    return shape;
}

// Level 0 runs from (0, 0, 0) to (2, 0, 2) and level 1 from (0, 1, 1) to (2, 1, 3), so z varies
// within a level as well as between the two.
inline std::unique_ptr<CurveStack<float>> curveStack(const std::string& name, bool open)
{
    auto shape = std::make_unique<CurveStack<float>>(3, 2, 3, 0, 10, open);
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < 3; ++i) (*shape)[l].vertex(i) = point(i, l, i + l);
    shape->setName(name);
    return shape;
}

// A tetrahedron.
inline std::unique_ptr<TriMesh<float>> triangles(const std::string& name)
{
    auto mesh = std::make_unique<TriMesh<float>>(3, 4, 4, 10);
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) mesh->vertex(i) = point(corners[i][0], corners[i][1], corners[i][2]);
    // Each face is wound counterclockwise seen from outside: 0, 2, 1 gives a normal along -z, away
    // from the fourth corner. Swapping two indices would turn that face inwards.
    const unsigned int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& f : faces) mesh->addTriangle(f[0], f[1], f[2]);
    mesh->computeNormals();
    mesh->setName(name);
    return mesh;
}

// The shapes of a normalisation run with their painters, as the window hands them on.
class ShapeRun
{
public:
    // S must be the shape's concrete type, since it selects the painterFor overload at compile
    // time; a pointer to the base Shape<float> matches none.
    template <class S>
    SVXFusionShapeViewerPainterGL& add(std::unique_ptr<S> shape, const std::string& stack = "stack1")
    {
        auto proxy = painterFor(*shape);
        auto painter = std::make_unique<SVXFusionShapeViewerPainterGL>();
        painter->setProxy(proxy.get());
        painter->setStackName(stack);
        // Moving the pointers into the vectors leaves the objects where they are, so what setShape
        // and setProxy were given stays valid, as does the returned reference when later calls
        // grow the vectors.
        shapes_.push_back(std::move(shape));
        proxies_.push_back(std::move(proxy));
        painters_.push_back(std::move(painter));
        return *painters_.back();
    }

    // Lists the painters in the order of the add calls; shapes added afterwards are not in a list
    // already taken.
    std::vector<SVXFusionShapeViewerPainterGL*> painters() const
    {
        std::vector<SVXFusionShapeViewerPainterGL*> list;
        for (const auto& p : painters_) list.push_back(p.get());
        return list;
    }
    // Counts from 0 in the order of the add calls, unchecked, and matches the index in painters().
    Shape<float>& shape(std::size_t i) const { return *shapes_[i]; }

private:
    // The painter of the shape's kind.
    template <class P, class S>
    static std::unique_ptr<ShapePainterGL<float>> painted(const S& shape)
    {
        // The painter gets its shape while both concrete types are known, then is returned as the
        // base so that all kinds fit in one vector.
        auto painter = std::make_unique<P>();
        painter->setShape(shape);
        return painter;
    }
    static auto painterFor(const Vertices<float>& s) { return painted<VerticesPainterGL<float>>(s); }
    static auto painterFor(const VertexStack<float>& s) { return painted<VertexStackPainterGL<float>>(s); }
    static auto painterFor(const QuadMesh<float>& s) { return painted<QuadMeshPainterGL<float>>(s); }
    static auto painterFor(const Curve<float>& s) { return painted<CurvePainterGL<float>>(s); }
    static auto painterFor(const CurveStack<float>& s) { return painted<CurveStackPainterGL<float>>(s); }
    static auto painterFor(const TriMesh<float>& s) { return painted<TriMeshPainterGL<float>>(s); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // viewer painters go before their proxies and the proxies before the shapes.
    std::vector<std::unique_ptr<Shape<float>>> shapes_;
    std::vector<std::unique_ptr<ShapePainterGL<float>>> proxies_;
    std::vector<std::unique_ptr<SVXFusionShapeViewerPainterGL>> painters_;
};

// The row of the table whose shape has the name, or -1.
inline int rowOf(const QTableWidget& table, const QString& name)
{
    // The name is matched exactly in column 0; of several equal names the first row wins, and rows
    // without an item there are skipped.
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.item(row, 0) && table.item(row, 0)->text() == name) return row;
    return -1;
}

// Clicks the rows of the named shapes, the first alone, the others with Control.
inline void selectShapes(QTableWidget& table, const std::vector<QString>& names)
{
    // Cell rectangles depend on the view's layout, so the table is shown and its events are run
    // before any position is asked for.
    if (!table.isVisible()) table.show();
    QApplication::processEvents();
    if (names.empty()) {
        table.clearSelection();
        QApplication::processEvents();
        return;
    }
    bool first = true;
    for (const QString& name : names) {
        const int row = rowOf(table, name);
        // A missing name is recorded as a failure, but the remaining names are still clicked.
        EXPECT_GE(row, 0) << name.toStdString();
        if (row < 0) continue;
        // The rectangle is in viewport coordinates, which is why the click goes to the viewport
        // and not to the table.
        const QRect cell = table.visualItemRect(table.item(row, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                          cell.center());
        // Reached only after a real click, so if the first name is missing, the next one found
        // gets the plain click that drops the old selection.
        first = false;
    }
    QApplication::processEvents();
}

// Sorted, so that comparisons do not depend on the row order; every row needs an item in column 0.
inline QStringList names(const QTableWidget& table)
{
    QStringList list;
    for (int row = 0; row < table.rowCount(); ++row) list << table.item(row, 0)->text();
    list.sort();
    return list;
}

// Records what a subject reports.
class ProgressLog : public ProgressMonitor
{
public:
    void subjectStarted(const std::string& message) override { lines.push_back("started " + message); }
    void subjectFinished(const std::string& message) override { lines.push_back("finished " + message); }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        // Keeps the reports as text in order of arrival, for example "progressed 3/10".
        lines.push_back("progressed " + std::to_string(done) + "/" + std::to_string(total));
    }
    std::vector<std::string> lines;
};

} // namespace densityfixture

#endif

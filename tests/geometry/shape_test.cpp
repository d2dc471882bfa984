/*
 * Checks what the shape base class does for copying, assignment, attached shapes, printing and
 * default walks, using a minimal concrete shape that adds almost nothing. Reference counts on the
 * shared point storage show who holds it after each step. A shape set lists shapes without owning
 * them until clear is called, so the tests call clear only on shapes created with new. A last test
 * covers the defaults of the mask surface.
 */
#include "geometry/shape.h"

#include <sstream>

#include <gtest/gtest.h>

#include "geometry/concreteedgeiterator.h"
#include "geometry/constvertexiterator.h"
#include "geometry/masksurface.h"
#include "geometry/shapeset.h"
#include "geometry/vertexiterator.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shape_test {

namespace {

// A shape class without a walk of its own: it keeps the base factories.
class Bare : public Shape<double>
{
public:
    Bare() = default;
    Bare(int space, int size) : Shape<double>(space, size, 0, 0) {}
    Bare(const Bare& other) = default;
    using Shape<double>::operator=;
    // Goes through the copy constructor, so a clone shares the server of its source. The caller
    // owns the returned object.
    Bare* clone() const override { return new Bare(*this); }
    int getNumVertices() const override { return 0; }
    int getShapeType() const override { return 6; }
    bool isComposite() const override { return false; }
    // Any index leads to the first stored vector. The server is dereferenced unchecked, so a
    // default-constructed Bare, which has none, must not be indexed.
    Vector<double>& operator[](const Vector<unsigned int>&) override { return (*getServer())[0]; }
    const Vector<double>& operator[](const Vector<unsigned int>&) const override { return (*getServer())[0]; }
    int read(std::istream&) override { return 6; }
    void write(std::ostream&) const override {}
};

} // namespace

TEST(ShapeBase, DefaultShapeHasNothing)
{
    Bare s;
    EXPECT_EQ(s.getSpace(), 0);
    EXPECT_EQ(s.getServer(), nullptr);
    EXPECT_FALSE(s.hasExtensions());
    EXPECT_EQ(s.getName(), "");
    EXPECT_EQ(s.getSize(), 0);
}

TEST(ShapeBase, CopyKeepsServerButNotNameOrExtensions)
{
    Bare a(3, 2);
    a.setName("cell");
    Bare attached(2, 1);
    a.getExtensions().addShape(&attached, false);
    EXPECT_TRUE(a.hasExtensions());
    EXPECT_EQ(a.getSpace(), 3);

    Bare b(a);
    EXPECT_EQ(b.getName(), "");
    EXPECT_FALSE(b.hasExtensions());
    EXPECT_EQ(b.getServer(), a.getServer());
    EXPECT_EQ(a.getServer()->getRefs(), 2);

    std::unique_ptr<Shape<double>> c(a.clone());
    EXPECT_EQ(c->getName(), "");
    EXPECT_FALSE(c->hasExtensions());
    // The storage now has three holders: a, b and the clone c.
    EXPECT_EQ(a.getServer()->getRefs(), 3);
}

TEST(ShapeBase, AssignmentKeepsTargetNameAndExtensions)
{
    Bare a(3, 2);
    Bare b(2, 1);
    b.setName("target");
    Bare attached(2, 1);
    b.getExtensions().addShape(&attached, true);
    // Assigning through a base reference selects the operator of Shape<double> and not the copy
    // assignment generated for Bare.
    Shape<double>& target = b;
    target = a;
    EXPECT_EQ(b.getName(), "target");
    EXPECT_TRUE(b.hasExtensions());
    EXPECT_EQ(b.getExtensions()[0], &attached);
    EXPECT_EQ(b.getServer(), a.getServer());
    EXPECT_EQ(a.getServer()->getRefs(), 2);
}

TEST(ShapeBase, DestroyingAShapeLeavesItsExtensions)
{
    auto* cap = new Bare(2, 1);
    {
        Bare s(2, 1);
        s.getExtensions().addShape(cap, false);
    }
    // Reading the count is only valid if cap outlived s. It is still 1, because being attached to
    // a shape takes no reference on the storage.
    EXPECT_EQ(cap->getServer()->getRefs(), 1);
    ShapeSet<double> owner;
    owner.addShape(cap, false);
    // A null entry is allowed in the set, and clear has to cope with it.
    owner.addShape(nullptr, false);
    owner.clear();  // the only operation that deletes shapes
    EXPECT_EQ(owner.getSize(), 0);
}

TEST(ShapeBase, ShapeSetCopyListsTheSameShapes)
{
    Bare a(2, 1), b(2, 1);
    // The listed shapes live on the stack, so clear must not be called on this set or its copy: it
    // would delete them.
    ShapeSet<double> set;
    set.setName("set");
    set.addShape(&a, true);
    set.addShape(&b, false);
    {
        ShapeSet<double> copy(set);
        EXPECT_EQ(copy.getName(), "set");
        ASSERT_EQ(copy.getSize(), 2);
        EXPECT_EQ(copy[0], &a);
        EXPECT_EQ(copy[1], &b);
    }
    EXPECT_EQ(set.getSize(), 2);
    EXPECT_EQ(a.getServer()->getRefs(), 1);
}

TEST(ShapeBase, PrintWritesTitleNameAndServer)
{
    Bare s;
    s.setName("n");
    std::ostringstream os;
    s.print("", os);
    EXPECT_EQ(os.str(), "Shape: n\n Server: (nil)\n");
    std::ostringstream os2;
    Bare t(2, 0);
    t.print("Title", os2);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The rest is left out because the address differs between runs.
    EXPECT_EQ(os2.str().rfind("Title\nShape: \n Server:\n  address  = ", 0), 0u);
}

TEST(ShapeBase, DefaultWalksAreEmpty)
{
    // The shape does hold three points; its walks are empty because the factories of the base
    // class do not visit them.
    Bare s(2, 3);
    {
        ConstVertexIterator<double> it(s);
        EXPECT_EQ(it.current(), nullptr);
        EXPECT_EQ(it.currentServerIndex(), -1);
        EXPECT_EQ(it.locator().getSize(), 0);
        // Stepping and rewinding an empty walk must be harmless and leave it without a current
        // vertex.
        it++;
        it.rewind();
        EXPECT_EQ(it.current(), nullptr);
    }
    {
        VertexIterator<double> it(s);
        EXPECT_EQ(it.current(), nullptr);
    }
    std::unique_ptr<ConcreteEdgeIterator<double>> edges(s.edgeIterator());
    EXPECT_EQ(edges->current(), nullptr);
    (*edges)++;
    edges->rewind();
    EXPECT_EQ(edges->current(), nullptr);
    // The const reference selects the const overload of edgeIterator, which returns a walk of its
    // own for the caller to delete.
    const Bare& cs = s;
    std::unique_ptr<ConcreteEdgeIterator<double>> constEdges(cs.edgeIterator());
    EXPECT_EQ(constEdges->current(), nullptr);
}

TEST(MaskSurfaceTest, DefaultsAndSetters)
{
    MaskSurface<float> m;
    EXPECT_EQ(m.getTriMesh(), nullptr);
    EXPECT_TRUE(m.isInsideMask());
    m.setInsideMask(false);
    EXPECT_FALSE(m.isInsideMask());
}

}  // namespace shape_test

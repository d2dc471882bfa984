/*
 * Checks how ShapeSet and ShapeSetGroup keep, own, average, flatten and save shapes, mostly with
 * small shapes whose results can be worked out by hand. A set holds plain pointers with a
 * reference flag for each slot, so most shapes here are locals that must outlive their set, and
 * only clear() deletes what a set lists. Tests that get new shapes back, from clone() or an
 * average, therefore have to free them explicitly. The group tests build on the same slots,
 * averaging several sets slot by slot. The save tests write to a temporary directory and compare
 * both the file names and the reloaded vertices.
 */
#include "geometry/shapeset.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shapesetgroup.h"
#include "tests/common/errors.h"
#include "tests/common/tempdir.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapeset_test {

namespace {

// Shared by the tests of every coordinate type in this source, so a test that reads it must set it
// to 0 first.
int deaths = 0;

// Counts its destructions, to tell deleted shapes from dropped pointers.
template <class T>
class Counted : public Vertices<T>
{
public:
    Counted() : Vertices<T>(1, 0, 0, 0) { this->append(vectorOf<T>({1})); }
    ~Counted() override { ++deaths; }
};

// Neither a point list nor a vertex stack.
template <class T>
class Odd : public Shape<T>
{
public:
    Odd* clone() const override { return new Odd; }
    int getNumVertices() const override { return 0; }
    // 6 is also the number that sets of Vertices answer to in onlyShapeType, so code that went by
    // the number alone would take this for a point list. Only the dynamic type tells them apart.
    int getShapeType() const override { return 6; }
    bool isComposite() const override { return false; }
    Vector<T>& operator[](const Vector<unsigned int>&) override { return (*this->getServer())[0]; }
    const Vector<T>& operator[](const Vector<unsigned int>&) const override { return (*this->getServer())[0]; }
    int read(std::istream&) override { return 6; }
    void write(std::ostream&) const override {}
};

// The first argument becomes level 0. The listed shapes are gone once the caller's full expression
// ends, so the returned stack has to keep the vertex data alive by itself.
template <class T>
VertexStack<T> stackOf(std::initializer_list<Vertices<T>> levels)
{
    VertexStack<T> s;
    for (const Vertices<T>& l : levels) s.append(l);
    return s;
}

using Values = std::vector<long double>;

// Returns the last path component of each direct entry, subdirectories included but not descended
// into. A set is used because directory iteration has no fixed order.
std::set<std::string> filesIn(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Every vertex of two shapes, in walk order.
template <class T>
std::vector<Values> allCoords(const Shape<T>& s)
{
    // Level boundaries are lost here: stacks with levels of 1 and 2 vertices or of 2 and 1 can
    // give the same result. Compare the shape type or the levels separately where they matter.
    std::vector<Values> r;
    for (ConstVertexIterator<T> it(s); it.current(); it++) r.push_back(coords(*it.current()));
    return r;
}

} // namespace

template <class T>
class ShapeSetTest : public testing::Test
{
};
// The list includes int, so expected values in these tests must either be exact in integers or
// allow for truncation.
TYPED_TEST_SUITE(ShapeSetTest, GeometryTypes);

TYPED_TEST(ShapeSetTest, SlotsFlagsAndCounts)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(2, {{0, 0}, {1, 1}});
    Vertices<T> b = pointsOf<T>(2, {{2, 2}, {3, 3}, {4, 4}});
    ShapeSet<T> set;
    // An empty set answers false to both queries, rather than true for want of a counterexample.
    EXPECT_FALSE(set.onlyReference());
    EXPECT_FALSE(set.onlyShapeType(6));
    set.setName("cells");
    set.addShape(&a, true);
    set.addShape(nullptr, true);
    set.addShape(&b, false);
    EXPECT_EQ(set.getName(), "cells");
    EXPECT_EQ(set.getSize(), 3);
    EXPECT_EQ(set.getNumShapes(), 3);
    // 2 + 0 + 3: the empty slot takes part in the slot count but adds no vertices.
    EXPECT_EQ(set.numVertices(), 5);
    EXPECT_EQ(set[1], nullptr);
    EXPECT_TRUE(set.isReference(1));
    EXPECT_FALSE(set.isReference(2));
    EXPECT_FALSE(set.onlyReference());
    EXPECT_FALSE(set.onlyShapeType(6)); // the empty slot reports no type

    // Picks slots 0 and 1 by their flags, the empty one included. The pointers are passed on
    // without cloning, and the name is not.
    ShapeSet<T> refs = set.referenceShapeSet();
    EXPECT_EQ(refs.getName(), "");
    ASSERT_EQ(refs.getSize(), 2);
    EXPECT_EQ(refs[0], &a);
    EXPECT_EQ(refs[1], nullptr);
    EXPECT_TRUE(refs.onlyReference());

    // A null argument matches an empty slot. Its flag goes with it, so b moves from slot 2 to slot
    // 1 and still reads as no reference.
    set.removeShape(nullptr);
    ASSERT_EQ(set.getSize(), 2);
    EXPECT_TRUE(set.onlyShapeType(6));
    EXPECT_FALSE(set.onlyShapeType(7));
    EXPECT_FALSE(set.isReference(1));

    // A pointer held twice: only the first slot goes, with its own flag.
    set.addShape(&a, false);
    // The slots before this are a (true), b (false), a (false). Removing the later a instead would
    // leave a in slot 0.
    set.removeShape(&a);
    ASSERT_EQ(set.getSize(), 2);
    EXPECT_EQ(set[0], &b);
    EXPECT_EQ(set[1], &a);
    EXPECT_FALSE(set.isReference(1));
    set.removeShape(nullptr); // no empty slot: nothing
    EXPECT_EQ(set.getSize(), 2);
}

TYPED_TEST(ShapeSetTest, OnlyClearDeletesShapes)
{
    using T = TypeParam;
    deaths = 0;
    {
        ShapeSet<T> set;
        set.addShape(new Counted<T>, false);
        set.addShape(nullptr, false);
        set.addShape(new Counted<T>, true);
        {
            // Copying a set copies pointers, unlike clone(). Both sets list the same shapes, so if
            // the copy's destructor deleted them, the original would be left with dangling
            // pointers.
            ShapeSet<T> copy(set);
            EXPECT_EQ(copy[0], set[0]);
        }
        EXPECT_EQ(deaths, 0);
        set.setName("kept");
        set.clear();
        // Both shapes die although only one is flagged as a reference: the flag does not affect
        // deletion, and the empty slot is passed over.
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(set.getSize(), 0);
        EXPECT_EQ(set.getName(), "kept");
    }
    EXPECT_EQ(deaths, 2);
}

// A shape listed in several slots (or by several sets' slots of one clear) dies once.
TYPED_TEST(ShapeSetTest, ClearDeletesAShapeListedTwiceOnce)
{
    using T = TypeParam;
    deaths = 0;
    ShapeSet<T> set;
    // Ends up in slots 0, 2 and 4, under both flag values. With the other shape in slot 1 and the
    // null in slot 3, five slots name just two objects, and a plain delete per slot would free
    // this one three times.
    Counted<T>* twice = new Counted<T>;
    set.addShape(twice, false);
    set.addShape(new Counted<T>, false);
    set.addShape(twice, true);
    set.addShape(nullptr, false);
    set.addShape(twice, false);
    set.clear();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(set.getSize(), 0);
}

TYPED_TEST(ShapeSetTest, CloneCopiesSlotsWithNewShapes)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(2, {{0, 1}});
    a.setName("a");
    ShapeSet<T> set;
    set.setName("src");
    set.addShape(&a, true);
    set.addShape(nullptr, false);
    std::unique_ptr<ShapeSet<T>> copy(set.clone());
    EXPECT_EQ(copy->getName(), "src");
    ASSERT_EQ(copy->getSize(), 2);
    ASSERT_NE((*copy)[0], nullptr);
    EXPECT_NE((*copy)[0], &a);
    EXPECT_EQ((*copy)[0]->getServer(), a.getServer()); // a clone shares storage
    EXPECT_EQ((*copy)[1], nullptr);
    EXPECT_TRUE(copy->isReference(0));
    EXPECT_FALSE(copy->isReference(1));
    // The unique_ptr frees only the set object, so the cloned shape must be deleted here. The
    // reference count falling back to 1 shows that the clone has released its share of the
    // storage.
    copy->clear();
    EXPECT_EQ(a.getServer()->getRefs(), 1);
}

TYPED_TEST(ShapeSetTest, AsVertexStackTakesLevelsInSlotOrder)
{
    using T = TypeParam;
    Vertices<T> list = pointsOf<T>(1, {{1}, {2}});
    VertexStack<T> stack = stackOf<T>({pointsOf<T>(1, {{3}}), pointsOf<T>(1, {{4}, {5}, {6}})});
    Vertices<T> attached = pointsOf<T>(1, {{7}});
    // A shape attached through the extensions becomes a level of its own, directly after the shape
    // that carries it.
    list.getExtensions().addShape(&attached, false);
    ShapeSet<T> set;
    set.addShape(&list, false);
    set.addShape(nullptr, false);
    set.addShape(&stack, false);

    VertexStack<T> all = set.asVertexStack();
    ASSERT_EQ(all.getHeight(), 4);
    // Level by level: the list (2 vertices), its attached shape (1), then the stack's two levels
    // (1 and 3). The empty slot yields no level, which makes 4 in all.
    const std::vector<int> sizes{2, 1, 1, 3};
    const Values firsts{1, 7, 3, 4};
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(all[l].getSize(), sizes[static_cast<std::size_t>(l)]);
        EXPECT_EQ(static_cast<long double>(all[l][0][0]), firsts[static_cast<std::size_t>(l)]);
    }
    EXPECT_EQ(set.getSize(), 3);
    EXPECT_EQ(list.getSize(), 2);

    Odd<T> odd;
    ShapeSet<T> bad;
    bad.addShape(&odd, false);
    // The type number 6 does not get the shape through; the conversion fails on its real type.
    EXPECT_THROW(bad.asVertexStack(), std::bad_cast);
}

TYPED_TEST(ShapeSetTest, AverageOfOneShapeIsADetachedCopy)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(2, {{1, 2}, {3, 4}});
    a.setName("a");
    ShapeSet<T> set;
    set.addShape(&a, false);
    // average() returns a reference to a heap object that the caller must delete, so its address
    // goes straight into a unique_ptr.
    std::unique_ptr<Shape<T>> mean(&set.average());
    auto& m = dynamic_cast<Vertices<T>&>(*mean);
    // A clone would still share the server at this point. Here the storage must already be
    // separate, or the write below would change a as well.
    EXPECT_NE(m.getServer(), a.getServer());
    EXPECT_EQ(m.getName(), "");
    EXPECT_EQ(coords(m[1]), (Values{3, 4}));
    m[0][0] = T(9);
    EXPECT_EQ(static_cast<long double>(a[0][0]), 1);
}

TYPED_TEST(ShapeSetTest, AverageDividesTheSumBySlotCount)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(1, {{1}, {-1}});
    Vertices<T> b = pointsOf<T>(1, {{2}, {-2}});
    ShapeSet<T> set;
    set.addShape(&a, false);
    set.addShape(&b, false);
    std::unique_ptr<Shape<T>> mean(&set.average());
    auto& m = dynamic_cast<Vertices<T>&>(*mean);
    // int truncates toward zero.
    const bool integral = std::is_integral_v<T>;
    // The sums are 3 and -3 over 2 slots: 1.5 and -1.5 for real types, 1 and -1 for int. Rounding
    // down would give -2 for the second.
    EXPECT_EQ(static_cast<long double>(m[0][0]), integral ? 1.0L : 1.5L);
    EXPECT_EQ(static_cast<long double>(m[1][0]), integral ? -1.0L : -1.5L);
    EXPECT_EQ(static_cast<long double>(a[0][0]), 1);

    VertexStack<T> s1 = stackOf<T>({pointsOf<T>(1, {{2}}), pointsOf<T>(1, {{4}, {6}})});
    VertexStack<T> s2 = stackOf<T>({pointsOf<T>(1, {{4}}), pointsOf<T>(1, {{8}, {10}})});
    ShapeSet<T> stacks;
    stacks.addShape(&s1, false);
    stacks.addShape(&s2, false);
    std::unique_ptr<Shape<T>> ms(&stacks.average());
    auto& st = dynamic_cast<VertexStack<T>&>(*ms);
    ASSERT_EQ(st.getHeight(), 2);
    // Stacks are averaged level by level: (2 + 4) / 2 = 3 here and (6 + 10) / 2 = 8 below. The sum
    // must not build up in the first stack, whose last vertex is checked to be 6 still.
    EXPECT_EQ(static_cast<long double>(st[0][0][0]), 3);
    EXPECT_EQ(static_cast<long double>(st[1][1][0]), 8);
    EXPECT_EQ(static_cast<long double>(s1[1][1][0]), 6);
}

TYPED_TEST(ShapeSetTest, AverageRefusesWhatCannotBeAveraged)
{
    using T = TypeParam;
    const std::string where = "Shape<T>& ShapeSet<T>::average() const";
    ShapeSet<T> empty;
    expectError<SizeError>([&] { (void)empty.average(); }, where, "This shape set is empty");

    Vertices<T> a = pointsOf<T>(1, {{1}});
    VertexStack<T> s = stackOf<T>({pointsOf<T>(1, {{1}})});
    // Both shapes hold a single vertex of the same value, so only the difference in type can cause
    // the refusal.
    ShapeSet<T> mixed;
    mixed.addShape(&a, false);
    mixed.addShape(&s, false);
    expectError<UsageError>([&] { (void)mixed.average(); }, where, "Shapes in this set are not of the same type");

    // An empty slot also makes onlyShapeType answer false, so average() has to tell this case from
    // mixed types to give the right message.
    ShapeSet<T> gap;
    gap.addShape(&a, false);
    gap.addShape(nullptr, false);
    expectError<UsageError>([&] { (void)gap.average(); }, where, "This shape set has an empty slot");

    Vertices<T> longer = pointsOf<T>(1, {{1}, {2}});
    ShapeSet<T> sizes;
    sizes.addShape(&a, false);
    sizes.addShape(&longer, false);
    // Unequal vertex counts are found by the addition itself, so the error names operator+= and
    // not average(). It strikes after summing has begun, hence the check that a is unchanged.
    expectError<UsageError>([&] { (void)sizes.average(); }, "void Shape<T>::operator+=(const Shape&)",
                            "Shapes are not compatible for addition");
    EXPECT_EQ(static_cast<long double>(a[0][0]), 1);
}

// Runs without int, unlike ShapeSetTest.
template <class T>
class ShapeSetGroupTest : public testing::Test
{
};
using GroupTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(ShapeSetGroupTest, GroupTypes);

TYPED_TEST(ShapeSetGroupTest, EntriesAddedAndRemoved)
{
    using T = TypeParam;
    ShapeSet<T> x;
    ShapeSet<T> y;
    ShapeSetGroup<T> group;
    group.addShapeSet(x);
    group.addShapeSet(y);
    group.addShapeSet(x);
    EXPECT_EQ(group.getNumShapeSets(), 3);
    EXPECT_EQ(&group[2], &x);
    // Removes every entry for x, both 0 and 2, whereas ShapeSet::removeShape takes out only the
    // first match. Entries are matched by address: y is just as empty as x and stays.
    group.removeShapeSet(x);
    ASSERT_EQ(group.getNumShapeSets(), 1);
    EXPECT_EQ(&group[0], &y);
    ShapeSet<T> z;
    group.removeShapeSet(z);
    EXPECT_EQ(group.getNumShapeSets(), 1);
    EXPECT_EQ(group.average().getSize(), 0); // a first set without slots
    ShapeSetGroup<T> none;
    // A group without sets averages to an empty set, while ShapeSet::average() throws when there
    // are no slots.
    EXPECT_EQ(none.average().getSize(), 0);
}

TYPED_TEST(ShapeSetGroupTest, AverageIsSlotWiseWithJointFlags)
{
    using T = TypeParam;
    Vertices<T> a0 = pointsOf<T>(2, {{0, 0}, {2, 4}});
    Vertices<T> a1 = pointsOf<T>(1, {{10}});
    Vertices<T> b0 = pointsOf<T>(2, {{2, 2}, {4, 0}});
    Vertices<T> b1 = pointsOf<T>(1, {{20}});
    ShapeSet<T> a;
    a.addShape(&a0, true);
    a.addShape(&a1, true);
    ShapeSet<T> b;
    b.addShape(&b0, true);
    b.addShape(&b1, false);
    ShapeSetGroup<T> group;
    group.addShapeSet(a);
    group.addShapeSet(b);

    ShapeSet<T> mean = group.average();
    ASSERT_EQ(mean.getSize(), 2);
    EXPECT_EQ(mean.getName(), "");
    EXPECT_TRUE(mean.isReference(0));
    // A slot of the mean is a reference only if it is one in all the sets: true and true for slot
    // 0, true and false for slot 1.
    EXPECT_FALSE(mean.isReference(1));
    auto& m0 = dynamic_cast<Vertices<T>&>(*mean[0]);
    // Slot 0 gives (0 + 2) / 2 = 1 twice, then (2 + 4) / 2 = 3 and (4 + 0) / 2 = 2. Slot 1 gives
    // (10 + 20) / 2 = 15.
    EXPECT_EQ(coords(m0[0]), (Values{1, 1}));
    EXPECT_EQ(coords(m0[1]), (Values{3, 2}));
    EXPECT_EQ(coords(dynamic_cast<Vertices<T>&>(*mean[1])[0]), (Values{15}));
    EXPECT_NE(mean[0], &a0);
    // The averaged shapes are new and belong to the caller, and the set's destructor would not
    // delete them. The inputs must survive this call.
    mean.clear();
    EXPECT_EQ(coords(a0[1]), (Values{2, 4}));
}

TYPED_TEST(ShapeSetGroupTest, AverageErrorsPassThrough)
{
    using T = TypeParam;
    Vertices<T> p = pointsOf<T>(1, {{1}});
    Vertices<T> q = pointsOf<T>(1, {{1}, {2}});
    ShapeSet<T> a;
    a.addShape(&p, false);
    a.addShape(&p, false);
    ShapeSet<T> b;
    b.addShape(&p, false);
    // Slot 1 pairs p with q, one vertex against two, while slot 0 pairs p with itself and adds up
    // without trouble.
    b.addShape(&q, false);
    ShapeSetGroup<T> group;
    group.addShapeSet(a);
    group.addShapeSet(b);
    // Slot 0 averages, slot 1 fails: the partial result is dropped without a leak.
    expectError<UsageError>([&] { (void)group.average(); }, "void Shape<T>::operator+=(const Shape&)",
                            "Shapes are not compatible for addition");

    ShapeSet<T> shorter;
    shorter.addShape(&p, false);
    ShapeSetGroup<T> uneven;
    // The order matters: the first set fixes the slot count at 2, and the second is the one found
    // to be short.
    uneven.addShapeSet(a);
    uneven.addShapeSet(shorter);
    expectError<SizeError>([&] { (void)uneven.average(); }, "ShapeSet<T> ShapeSetGroup<T>::average() const",
                           "A shape set of this group has fewer slots than the first");
}

TYPED_TEST(ShapeSetTest, SaveWritesOneFilePerShapeThatLoadsBackEqual)
{
    using T = TypeParam;
    TempDir tmp;
    const std::string dir = tmp.path().string();
    Vertices<T> cell = pointsOf<T>(3, {{1, 2, 3}, {-4, 5, 6}});
    cell.setName("cell");
    VertexStack<T> nucleus = stackOf<T>({pointsOf<T>(3, {{0, 0, 1}}), pointsOf<T>(3, {{7, 8, 9}, {1, 1, 2}})});
    nucleus.setName("nucleus");
    Vertices<T> named = pointsOf<T>(3, {{5, 5, 5}});
    // The name already ends in the extension, which must not be doubled: the file is mean-x.vx,
    // not mean-x.vx.vx.
    named.setName("x.vx");
    ShapeSet<T> set;
    set.setName("mean");
    set.addShape(&cell, true);
    set.addShape(nullptr, false);
    set.addShape(&nucleus, false);
    set.addShape(&named, false);
    set.save(dir, false);
    // Files are named after the set, a hyphen and the shape, with .vx for point lists and .vs for
    // stacks. The empty slot writes nothing, and the reference flag makes no difference.
    const std::set<std::string> expected{"mean-cell.vx", "mean-nucleus.vs", "mean-x.vx"};
    EXPECT_EQ(filesIn(tmp.path()), expected);

    for (const Shape<T>* s : {static_cast<const Shape<T>*>(&cell), static_cast<const Shape<T>*>(&nucleus)}) {
        const std::string file = tmp.file("mean-" + s->getName() + (s->isComposite() ? ".vs" : ".vx"));
        std::unique_ptr<Shape<T>> back(Shape<T>::loadFile(file));
        EXPECT_EQ(back->getShapeType(), s->getShapeType());
        // The reloaded shape bears the prefixed name of its file, not the name it was saved from.
        EXPECT_EQ(back->getName(), "mean-" + s->getName());
        EXPECT_EQ(allCoords(*back), allCoords(*s));
    }

    // The same names with a final slash; existing files are refused without overwrite.
    expectError<FileWriteError>([&] { set.save(dir + "/", false); }, "void Shape::save(const string&,const bool) const",
                                "File already exists");
    // Repeats the refused call to read the path from the exception. It is the first slot's file,
    // and the final slash of the directory is not doubled.
    try {
        set.save(dir + "/", false);
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getFile(), dir + "/mean-cell.vx");
    }
    // A changed coordinate distinguishes a rewritten file from the one left by the first save.
    cell[0][0] = T(42);
    set.save(dir + "/", true);
    EXPECT_EQ(filesIn(tmp.path()), expected);
    std::unique_ptr<Shape<T>> back(Shape<T>::loadFile(tmp.file("mean-cell.vx")));
    EXPECT_EQ(allCoords(*back), allCoords(cell));
}

TYPED_TEST(ShapeSetTest, SaveKeepsHostileNamesInsideTheDirectory)
{
    using T = TypeParam;
    TempDir tmp;
    const std::filesystem::path dir = tmp.path() / "out";
    std::filesystem::create_directory(dir);
    std::vector<Vertices<T>> shapes;
    // Each dot and slash turns into an underscore and an empty name becomes a single one, so ".."
    // gives "__". Slots 0, 3 and 5 all end up as a_b and need the suffixes -2 and -3 to stay
    // apart.
    const std::vector<std::string> names{"a/b", "", "..", "a_b", "../../etc/x", "a/b"};
    shapes.reserve(names.size()); // copies of shapes drop their names
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The slot index serves as the only coordinate, so each file read back shows which shape
        // it came from.
        shapes.push_back(pointsOf<T>(1, {{static_cast<long double>(i)}}));
        shapes.back().setName(names[i]);
    }
    ShapeSet<T> set;
    set.setName("../x");
    // Takes addresses into the vector, which must not grow from here on, as reallocation would
    // leave the set with dangling pointers.
    for (Vertices<T>& s : shapes) set.addShape(&s, false);
    set.save(dir.string(), false);

    const std::set<std::string> expected{"___x-a_b.vx", "___x-_.vx",   "___x-__.vx",
                                         "___x-a_b-2.vx", "___x-______etc_x.vx", "___x-a_b-3.vx"};
    EXPECT_EQ(filesIn(dir), expected);
    // The set name "../x", taken literally, would have put files beside the out directory. Finding
    // nothing else there shows that none got out.
    EXPECT_EQ(filesIn(tmp.path()), std::set<std::string>{"out"});
    // Slot order decides which of the colliding names gets the plain file.
    const std::vector<std::string> files{"___x-a_b.vx", "___x-_.vx", "___x-__.vx", "___x-a_b-2.vx",
                                         "___x-______etc_x.vx", "___x-a_b-3.vx"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::unique_ptr<Shape<T>> back(Shape<T>::loadFile((dir / files[i]).string()));
        EXPECT_EQ(allCoords(*back), allCoords(shapes[i])) << files[i];
    }

    ShapeSet<T> unnamed;
    unnamed.addShape(&shapes[1], false);
    unnamed.save(dir.string(), false);
    // An empty set name is replaced by an underscore, just like an empty shape name.
    EXPECT_TRUE(filesIn(dir).count("_-_.vx"));

    // An empty directory text saves into the working directory.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is restored both on the normal
    // path and in the handler. Otherwise later tests would run inside this test's temporary
    // directory.
    std::filesystem::current_path(dir);
    set.setName("here");
    try {
        set.save("", false);
    } catch (...) {
        std::filesystem::current_path(before);
        throw;
    }
    std::filesystem::current_path(before);
    // This is the file of the last slot, so the save went through the whole set. The new prefix
    // keeps it apart from the files written earlier.
    EXPECT_TRUE(filesIn(dir).count("here-a_b-3.vx"));
}

}  // namespace shapeset_test

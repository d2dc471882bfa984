#include "geometry/vertexserver.h"

#include <algorithm>
#include <memory>
#include <new>
#include <sstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/vertexclient.h"
#include "tests/common/errors.h"
#include "tests/common/heapprobe.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vertexserver_test {

template <class T>
class VertexServerTest : public testing::Test {};
TYPED_TEST_SUITE(VertexServerTest, GeometryTypes);

TEST(VertexServerGrowth, CapacityGrowsByWholeSteps)
{
    struct Case {
        int space, size, capacity, growth;
        std::vector<int> sizes, capacities;
        int finalGrowth;
    };
    const std::vector<Case> cases = {
        {2, 0, 0, 0, {1, 2, 3}, {1, 2, 3}, 0},
        {3, 10, 0, 0, {11, 5}, {20, 20}, 10},
        {3, 5, 8, 4, {9, 13}, {12, 16}, 4},
        {3, 2, 0, 5, {30}, {32}, 5},
    };
    for (const Case& c : cases) {
        VertexServer<double> s(c.space, c.size, c.capacity, c.growth);
        EXPECT_EQ(s.getGrowth(), c.finalGrowth);
        EXPECT_EQ(s.getRefs(), 0);
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            s.setSize(c.sizes[i]);
            EXPECT_EQ(s.getSize(), c.sizes[i]);
            EXPECT_EQ(s.getCapacity(), c.capacities[i]);
            EXPECT_GE(s.getCapacity(), s.getSize());
        }
        for (int i = 0; i < s.getCapacity(); ++i) EXPECT_EQ(s[i].getSize(), c.space);
    }
}

TEST(VertexServerGrowth, NonPositiveGrowthCountsAsOne)
{
    VertexServer<float> s(2, 3, 0, 0);
    s.setGrowth(-4);
    s.setSize(5);
    EXPECT_EQ(s.getCapacity(), 5);
    EXPECT_EQ(s.getGrowth(), -4);
}

TEST(VertexServerGrowth, CapacityBelowSizeIsRaisedToSize)
{
    VertexServer<int> s(2, 6, 3, 0);
    EXPECT_EQ(s.getCapacity(), 6);
    EXPECT_EQ(s.getSize(), 6);
}

TYPED_TEST(VertexServerTest, CapacityChangesKeepVectorObjects)
{
    VertexServer<TypeParam> s(3, 6, 10, 0);
    std::vector<const Vector<TypeParam>*> before;
    for (int i = 0; i < 6; ++i) {
        s[i] = vectorOf<TypeParam>({i, i + 1, i + 2});
        before.push_back(&s[i]);
    }
    s.setSize(25);  // grows
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(&s[i], before[static_cast<std::size_t>(i)]);
        EXPECT_EQ(coords(s[i]), (std::vector<long double>{i + 0.0L, i + 1.0L, i + 2.0L}));
    }
    s.setCapacity(4);
    EXPECT_EQ(s.getCapacity(), 4);
    EXPECT_EQ(s.getSize(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(&s[i], before[static_cast<std::size_t>(i)]);
    EXPECT_THROW(s.setCapacity(-1), std::bad_alloc);
    EXPECT_EQ(s.getCapacity(), 4);
    s.setCapacity(4);
    EXPECT_EQ(s.getCapacity(), 4);
}

TYPED_TEST(VertexServerTest, OneAtATimeStaysAmortised)
{
    // Growth 1 grows one vector per vertex; pointers taken early stay valid.
    VertexServer<TypeParam> s(3, 0, 0, 0);
    s.setSize(1);
    Vector<TypeParam>* first = &s[0];
    (*first)[0] = 7;
    for (int n = 2; n <= 5000; ++n) s.setSize(n);
    EXPECT_EQ(s.getCapacity(), 5000);
    EXPECT_EQ(&s[0], first);
    EXPECT_EQ(s[0][0], TypeParam(7));
}

TYPED_TEST(VertexServerTest, CopyIsDeepWithZeroRefs)
{
    VertexServer<TypeParam> s(2, 2, 5, 3);
    s[0] = vectorOf<TypeParam>({1, 2});
    s[1] = vectorOf<TypeParam>({3, 4});
    s.ref();
    s.ref();
    VertexServer<TypeParam> copy(s);
    EXPECT_EQ(copy.getRefs(), 0);
    EXPECT_EQ(copy.getSpace(), 2);
    EXPECT_EQ(copy.getSize(), 2);
    EXPECT_EQ(copy.getCapacity(), 5);
    EXPECT_EQ(copy.getGrowth(), 3);
    EXPECT_NE(&copy[0], &s[0]);
    EXPECT_EQ(coords(copy[1]), (std::vector<long double>{3, 4}));
    copy[1][0] = 9;
    EXPECT_EQ(s[1][0], TypeParam(3));
    copy = copy;
    EXPECT_EQ(copy.getSize(), 2);
    s.deref();
    EXPECT_EQ(s.getRefs(), 1);
    copy.deref();  // already 0: neither negative nor deleted
    EXPECT_EQ(copy.getRefs(), 0);
    EXPECT_EQ(copy.getSize(), 2);
}

TYPED_TEST(VertexServerTest, AppendCopiesUsedVertices)
{
    VertexServer<TypeParam> a(2, 1, 0, 0);
    a[0] = vectorOf<TypeParam>({1, 1});
    VertexServer<TypeParam> b(2, 2, 6, 0);
    b[0] = vectorOf<TypeParam>({2, 3});
    b[1] = vectorOf<TypeParam>({4, 5});
    a.append(b);
    EXPECT_EQ(a.getSize(), 3);
    EXPECT_EQ(coords(a[1]), (std::vector<long double>{2, 3}));
    EXPECT_EQ(coords(a[2]), (std::vector<long double>{4, 5}));
    VertexServer<TypeParam> empty(2, 0, 0, 0);
    a.append(empty);
    EXPECT_EQ(a.getSize(), 3);

    VertexServer<TypeParam> other(3, 1, 0, 0);
    const std::string where = "void VertexServer<T>::append(const VertexServer&)";
    expectError<ValueError>([&] { a.append(other); }, where, "Incompatible server space dimension");
    expectError<ValueError>([&] { a.append(a); }, where, "Cannot append server to itself");
    EXPECT_EQ(a.getSize(), 3);
}

// Addresses of the vertex objects and of their coordinates, position by position.
template <class T>
std::vector<std::pair<const void*, const void*>> addressesOf(const VertexServer<T>& s, int n)
{
    std::vector<std::pair<const void*, const void*>> a;
    for (int i = 0; i < n; ++i) a.emplace_back(&s[i], s[i].data());
    return a;
}

TYPED_TEST(VertexServerTest, VerticesAndTheirDataNeverMove)
{
    using T = TypeParam;
    VertexClient<T> owner(3, 0, 0, 1);
    VertexServer<T>& s = *owner.getServer();
    for (int n = 1; n <= 300; ++n) {
        s.setSize(n);
        s[n - 1] = vectorOf<T>({n, -n, 2 * n});
    }
    const auto before = addressesOf(s, 300);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(s.coordinates(i), s[i].data());

    // Growth by steps and by whole blocks, appends, shrinking and regrowing, and
    // another client detaching from the shared server.
    s.setSize(5000);
    VertexServer<T> more(3, 40, 0, 0);
    s.append(more);
    s.setCapacity(1000);
    s.setSize(20000);
    s.setCapacity(300);
    VertexClient<T> other(owner);
    other.detach();
    s.setSize(301);
    EXPECT_EQ(addressesOf(s, 300), before);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(coords(s[i]), (std::vector<long double>{i + 1.0L, -i - 1.0L, 2 * i + 2.0L}));
    // Coordinates of positions built by growth read as zeros.
    s.setCapacity(100000);
    EXPECT_EQ(coords(s[99999]), (std::vector<long double>{0, 0, 0}));
}

TYPED_TEST(VertexServerTest, SlotResizedByAssignmentKeepsItsSize)
{
    using T = TypeParam;
    VertexServer<T> s(2, 3, 0, 0);
    s[0] = vectorOf<T>({1, 2});
    const Vector<T>* object = &s[1];
    const T* pooled = s[1].data();
    // A point list appends vectors of any dimension: the slot takes it, as the same object.
    s[1] = vectorOf<T>({5, 6, 7});
    EXPECT_EQ(&s[1], object);
    EXPECT_NE(s[1].data(), pooled);
    EXPECT_EQ(coords(s[1]), (std::vector<long double>{5, 6, 7}));
    EXPECT_EQ(s.coordinates(1), s[1].data());
    s[2].setSize(1);
    s[2][0] = 4;

    VertexServer<T> copy(s);
    EXPECT_EQ(coords(copy[1]), (std::vector<long double>{5, 6, 7}));
    EXPECT_EQ(coords(copy[2]), (std::vector<long double>{4}));
    EXPECT_EQ(coords(copy[0]), (std::vector<long double>{1, 2}));
    // Assigning a vector of the slot's old size again keeps its own array.
    s[1] = vectorOf<T>({8, 9});
    EXPECT_EQ(coords(s[1]), (std::vector<long double>{8, 9}));
    EXPECT_EQ(coords(copy[1]), (std::vector<long double>{5, 6, 7}));
    // Shrinking destroys the resized slots with their arrays (the sanitizer sees any leak).
    s.setCapacity(1);
    copy.setCapacity(2);
    EXPECT_EQ(coords(s[0]), (std::vector<long double>{1, 2}));
    EXPECT_EQ(coords(copy[1]), (std::vector<long double>{5, 6, 7}));
    copy.clear();
    EXPECT_EQ(copy.getCapacity(), 0);
}

TYPED_TEST(VertexServerTest, CopiesShareNothing)
{
    using T = TypeParam;
    VertexServer<T> s(3, 0, 0, 0);
    for (int n = 1; n <= 200; ++n) {
        s.setSize(n);
        s[n - 1] = vectorOf<T>({n, n, n});
    }
    s.setCapacity(250);
    auto copy = std::make_unique<VertexServer<T>>(s);
    EXPECT_EQ(copy->getCapacity(), 250);
    EXPECT_EQ(copy->getSize(), 200);
    // No object and no coordinate of the copy lies in the original's storage.
    std::vector<const void*> mine;
    for (int i = 0; i < 250; ++i) {
        mine.push_back(&s[i]);
        mine.push_back(s[i].data());
    }
    std::sort(mine.begin(), mine.end());
    for (int i = 0; i < 250; ++i) {
        EXPECT_FALSE(std::binary_search(mine.begin(), mine.end(), static_cast<const void*>(&(*copy)[i])));
        EXPECT_FALSE(std::binary_search(mine.begin(), mine.end(), static_cast<const void*>((*copy)[i].data())));
    }
    for (int i = 0; i < 200; ++i) (*copy)[i][1] = T(-1);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(coords(s[i]), (std::vector<long double>{i + 1.0L, i + 1.0L, i + 1.0L}));
    // Each lives without the other; a copy of the copy grows on its own.
    VertexServer<T> second(*copy);
    copy.reset();
    second.setSize(1000);
    EXPECT_EQ(coords(second[199]), (std::vector<long double>{200, -1, 200}));
    EXPECT_EQ(coords(s[199]), (std::vector<long double>{200, 200, 200}));
}

// Positions made again in the room of a block, after a shrink or in a copy's last
// block, read as zeros like every new position, not as what lay there before.
TYPED_TEST(VertexServerTest, PositionsMadeAgainReadAsZeros)
{
    using T = TypeParam;
    VertexServer<T> s(3, 100, 0, 0);
    for (int i = 0; i < 100; ++i) s[i] = vectorOf<T>({i + 1, i + 2, i + 3});
    s.setCapacity(50);
    s.setSize(100);
    for (int i = 50; i < 100; ++i) ASSERT_EQ(coords(s[i]), (std::vector<long double>{0, 0, 0})) << i;
    VertexServer<T> grown(3, 0, 0, 1);
    for (int n = 1; n <= 1000; ++n) {
        grown.setSize(n);
        grown[n - 1] = vectorOf<T>({-1, -1, -1});
    }
    VertexServer<T> copy(grown);
    copy.setSize(1100);
    for (int i = 1000; i < 1100; ++i) ASSERT_EQ(coords(copy[i]), (std::vector<long double>{0, 0, 0})) << i;
}

// Large storages freed and made again, of the same size and of somewhat less, read as
// zeros, whatever their memory held before.
TYPED_TEST(VertexServerTest, LargeStoragesMadeAgainReadAsZeros)
{
    using T = TypeParam;
    for (int size : {40000, 40000, 30000}) {
        auto s = std::make_unique<VertexServer<T>>(3, size, 0, 0);
        for (int i = 0; i < size; ++i) ASSERT_EQ(coords((*s)[i]), (std::vector<long double>{0, 0, 0})) << i;
        ASSERT_TRUE(s->inPlace());
        for (int i = 0; i < size; ++i) (*s)[i] = vectorOf<T>({i + 1, -1, 7});
    }
}

// Every position read through the cursor: the very coordinates of its vertex.
template <class T>
void expectCursorMatchesVertices(const VertexServer<T>& s)
{
    typename VertexServer<T>::template Cursor<const T> at(s);
    // Out of order, so that the cursor moves between blocks both ways.
    for (int step : {1, 7919}) {
        for (int k = 0; k < s.getCapacity(); ++k) {
            const int i = static_cast<int>((static_cast<long long>(k) * step) % s.getCapacity());
            ASSERT_EQ(at(i), s[i].data()) << i;
        }
    }
}

TYPED_TEST(VertexServerTest, CursorReadsEveryVertexInPlace)
{
    using T = TypeParam;
    // Many blocks: growth one at a time, then a copy of them, then a shrink.
    VertexServer<T> s(3, 0, 0, 1);
    for (int n = 1; n <= 20000; ++n) {
        s.setSize(n);
        s[n - 1] = vectorOf<T>({n, -n, 2 * n});
    }
    ASSERT_TRUE(s.inPlace());
    expectCursorMatchesVertices(s);
    const VertexServer<T> copy(s);
    ASSERT_TRUE(copy.inPlace());
    expectCursorMatchesVertices(copy);
    s.setCapacity(12345);
    ASSERT_TRUE(s.inPlace());
    expectCursorMatchesVertices(s);
    // Written through the cursor, read through the objects.
    typename VertexServer<T>::template Cursor<T> to(s);
    to(12344)[2] = T(5);
    EXPECT_EQ(s[12344][2], T(5));
    // Equal sizes keep a slot in place, whether assigned or swapped.
    Vector<T> other = vectorOf<T>({9, 9, 9});
    s[3] = other;
    s[4].swap(other);
    EXPECT_TRUE(s.inPlace());
    // Without a dimension there is nothing in place.
    EXPECT_FALSE((VertexServer<T>(0, 3, 0, 0).inPlace()));
}

TYPED_TEST(VertexServerTest, ResizedSlotTakesTheServerOutOfPlace)
{
    using T = TypeParam;
    VertexServer<T> s(2, 300, 0, 0);
    VertexServer<T> bystander(2, 10, 0, 0);
    ASSERT_TRUE(s.inPlace());
    ASSERT_TRUE(bystander.inPlace());
    // Resized by assignment, by setSize, by a swap of other sizes.
    const auto resizes = {+[](Vector<T>& v) { v = vectorOf<T>({1, 2, 3}); }, +[](Vector<T>& v) { v.setSize(1); },
                          +[](Vector<T>& v) {
                              Vector<T> w(4u);
                              v.swap(w);
                          }};
    for (const auto& resize : resizes) {
        VertexServer<T> t(s);
        ASSERT_TRUE(t.inPlace());
        resize(t[150]);
        EXPECT_FALSE(t.inPlace());
        // A copy takes the slot's own array along: not in place either.
        EXPECT_FALSE(VertexServer<T>(t).inPlace());
        // Growth keeps the answer; a shrink below the slot brings the server back.
        t.setCapacity(400);
        EXPECT_FALSE(t.inPlace());
        t.setCapacity(150);
        EXPECT_TRUE(t.inPlace());
        expectCursorMatchesVertices(t);
    }
    // The other servers' vertices stayed where they were.
    EXPECT_TRUE(s.inPlace());
    EXPECT_TRUE(bystander.inPlace());
    s.clear();
    EXPECT_TRUE(s.inPlace());
}

// Whatever the path, the accessor of withCoordinates gives each vertex's own data.
TYPED_TEST(VertexServerTest, WithCoordinatesGivesEachVertexData)
{
    using T = TypeParam;
    VertexServer<T> s(2, 100, 0, 0);
    for (int pass = 0; pass < 2; ++pass) {
        const bool placed = s.inPlace();
        EXPECT_EQ(placed, pass == 0);
        const int same = s.withCoordinates([&](auto at) {
            int count = 0;
            for (int i = 0; i < 100; ++i) count += at(i) == s.coordinates(i);
            return count;
        });
        EXPECT_EQ(same, 100);
        s[40] = vectorOf<T>({1, 2, 3});
    }
}

TEST(VertexServerAllocation, StepOfOneMakesFewAllocations)
{
    HeapProbe probe;
    VertexServer<double> s(3, 0, 0, 1);
    for (int n = 1; n <= 100000; ++n) {
        s.setSize(n);
        s[n - 1][0] = n;
    }
    // Geometric reserves of the list and blocks of a growing share of the capacity:
    // a few dozen allocations, not one per vertex.
    EXPECT_LT(probe.count(), 100);
    EXPECT_EQ(s.getCapacity(), 100000);
    EXPECT_EQ(s[99999][0], 100000.0);
}

TYPED_TEST(VertexServerTest, ExhaustedMemoryLeavesTheServerAsItWas)
{
    using T = TypeParam;
    VertexServer<T> s(2, 0, 0, 0);
    for (int n = 1; n <= 70; ++n) {
        s.setSize(n);
        s[n - 1] = vectorOf<T>({n, 0});
    }
    const auto before = addressesOf(s, 70);
    const int capacity = s.getCapacity();
    // The list's reserve, then the blocks: whichever fails, nothing has changed.
    for (int failing = 1; failing <= 3; ++failing) {
        {
            HeapProbe probe;
            probe.failAt(failing);
            EXPECT_THROW(s.setSize(4000), std::bad_alloc) << failing;
        }
        EXPECT_EQ(s.getSize(), 70);
        EXPECT_EQ(s.getCapacity(), capacity);
        EXPECT_EQ(addressesOf(s, 70), before);
        for (int i = 0; i < 70; ++i) EXPECT_EQ(coords(s[i]), (std::vector<long double>{i + 1.0L, 0}));
    }
    for (int failing = 1; failing <= 2; ++failing) {
        HeapProbe probe;
        probe.failAt(failing);
        EXPECT_THROW(VertexServer<T> copy(s), std::bad_alloc) << failing;
    }
    s.setSize(4000);
    EXPECT_EQ(addressesOf(s, 70), before);
}

// A copy of a server whose slots took arrays of their own fails at each of its
// allocations in turn: what it made is freed (the sanitizer sees any leak), the
// original stays as it was.
TYPED_TEST(VertexServerTest, CopyOfResizedSlotsFailingHalfWayFreesWhatItMade)
{
    using T = TypeParam;
    VertexServer<T> s(2, 300, 0, 0);
    for (int i = 0; i < 300; i += 50) s[i] = vectorOf<T>({i, 1, 2});
    ASSERT_FALSE(s.inPlace());
    for (int failing = 1; failing <= 8; ++failing) {
        HeapProbe probe;
        probe.failAt(failing);
        EXPECT_THROW(VertexServer<T> copy(s), std::bad_alloc) << failing;
    }
    const VertexServer<T> copy(s);
    for (int i = 0; i < 300; ++i) {
        const std::vector<long double> expected =
            i % 50 ? std::vector<long double>{0, 0} : std::vector<long double>{i + 0.0L, 1, 2};
        EXPECT_EQ(coords(copy[i]), expected) << i;
    }
}

TEST(VertexServerPrint, DumpsFieldsInOrder)
{
    VertexServer<int> s(2, 0, 3, 4);
    std::ostringstream os;
    s.print("T", os);
    std::ostringstream address;
    address << static_cast<const void*>(&s);
    EXPECT_EQ(os.str(), "T\n  address  = " + address.str() +
                            "\n  refs     = 0\n  space    = 2\n  capacity = 3\n  size     = 0\n  growth   = 4\n");
}

TEST(VertexServerClear, EmptiesTheListKeepingSpaceAndGrowth)
{
    VertexServer<double> s(3, 4, 0, 2);
    s.clear();
    EXPECT_EQ(s.getCapacity(), 0);
    EXPECT_EQ(s.getSize(), 0);
    EXPECT_EQ(s.getSpace(), 3);
    EXPECT_EQ(s.getGrowth(), 2);
}

TYPED_TEST(VertexServerTest, ClientsShareAndDetach)
{
    VertexClient<TypeParam> a(3, 4, 0, 0);
    VertexServer<TypeParam>* first = a.getServer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRefs(), 1);
    for (int i = 0; i < 4; ++i) (*first)[i] = vectorOf<TypeParam>({i, 2 * i, 3 * i});
    {
        VertexClient<TypeParam> b(a);
        EXPECT_EQ(b.getServer(), first);
        EXPECT_EQ(first->getRefs(), 2);
        b.detach();
        EXPECT_EQ(first->getRefs(), 1);
        ASSERT_NE(b.getServer(), first);
        EXPECT_EQ(b.getServer()->getRefs(), 1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(coords((*b.getServer())[i]), coords((*first)[i]));
        VertexServer<TypeParam>* second = b.getServer();
        b.detach();
        EXPECT_EQ(b.getServer(), second);
        (*second)[0][0] = 42;
        EXPECT_EQ((*first)[0][0], TypeParam(0));
    }
    EXPECT_EQ(first->getRefs(), 1);

    VertexClient<TypeParam> c;
    EXPECT_EQ(c.getServer(), nullptr);
    c = a;
    EXPECT_EQ(first->getRefs(), 2);
    c.setServer(*first);
    EXPECT_EQ(first->getRefs(), 2);
    c = c;
    EXPECT_EQ(first->getRefs(), 2);
    VertexClient<TypeParam> none;
    c = none;
    EXPECT_EQ(c.getServer(), nullptr);
    EXPECT_EQ(first->getRefs(), 1);
    c.detach();
    EXPECT_EQ(c.getServer(), nullptr);
}

TEST(VertexClientServer, SetServerReleasesTheOldOne)
{
    // A server made directly is bound later; the last release deletes it (checked
    // by the sanitized run).
    auto* s = new VertexServer<float>(2, 1, 0, 0);
    VertexClient<float> a(2, 1, 0, 0);
    a.setServer(*s);
    EXPECT_EQ(s->getRefs(), 1);
    {
        VertexClient<float> b;
        b.setServer(*s);
        EXPECT_EQ(s->getRefs(), 2);
    }
    EXPECT_EQ(s->getRefs(), 1);
}

TEST(VertexClientPrint, DumpWithAndWithoutServer)
{
    VertexClient<double> none;
    std::ostringstream os;
    none.print("Client", os);
    EXPECT_EQ(os.str(), "Client\n Server: (nil)\n");
    std::ostringstream os2;
    none.print("", os2);
    EXPECT_EQ(os2.str(), " Server: (nil)\n");
    VertexClient<double> some(2, 0, 0, 0);
    std::ostringstream os3;
    some.print("", os3);
    EXPECT_EQ(os3.str().rfind(" Server:\n  address  = ", 0), 0u);
    EXPECT_NE(os3.str().find("  refs     = 1\n"), std::string::npos);
}

}  // namespace vertexserver_test

/*
 * Checks the settings shared by neighbourhood filters and the offset tables for discs and balls.
 * The settings are stored as given, except that ball mode can be switched on only after it has
 * been accepted. The tables are compared with known point counts for radii 0 to 4, and for radius
 * 1 with the exact offsets in lexicographic order. Negative radii must give empty tables.
 */
#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/iteratedfilter.h"
#include "imaging/neighbourhoodfilter.h"
#include "linalg/vorlavector.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace neighbourhoodfilter_test {

TEST(NeighbourhoodFilter, DefaultsAndStoredValues)
{
    NeighbourhoodFilter f;
    EXPECT_EQ(f.getHalfSize(), 1);
    EXPECT_EQ(f.getRadius(), 1);
    EXPECT_FALSE(f.ballMode());
    EXPECT_FALSE(f.acceptBallMode());
    // Setting a negative half size is neither refused nor clamped.
    f.setHalfSize(-3);
    EXPECT_EQ(f.getHalfSize(), -3);
    IteratedFilter it;
    EXPECT_EQ(it.getNumIterations(), 1);
    it.setNumIterations(0);
    EXPECT_EQ(it.getNumIterations(), 0);
}

TEST(NeighbourhoodFilter, BallModeOnlyWhereAccepted)
{
    NeighbourhoodFilter f;
    // Switching ball mode off is allowed even where the filter does not accept it. A refused
    // attempt to switch it on leaves the mode as it was.
    f.setBallMode(false);
    expectError<ProgramError>([&] { f.setBallMode(true); }, "void NeighbourhoodFilter::setBallMode(const bool)",
                              "This filter does not accept ball mode");
    EXPECT_FALSE(f.ballMode());
    f.setAcceptBallMode(true);
    f.setBallMode(true);
    EXPECT_TRUE(f.ballMode());
}

TEST(NeighbourhoodFilter, DiscsInLexicographicOrderWithTheirBoundary)
{
    // These are the numbers of integer points with a² + b² <= r², the circle itself included.
    // Radius 1 has the centre and four neighbours, hence 5.
    const int sizes[] = {1, 5, 13, 29, 49};
    for (int r = 0; r <= 4; ++r) {
        Vector<int> a, b;
        NeighbourhoodFilter::initCircularNeighborhood(r, a, b);
        ASSERT_EQ(a.getSize(), sizes[r]);
        ASSERT_EQ(b.getSize(), sizes[r]);
        for (int k = 0; k < a.getSize(); ++k) {
            EXPECT_LE(a[k] * a[k] + b[k] * b[k], r * r);
            if (k > 0) {
                // The comparison is strict, so it also rules out an offset that appears twice.
                EXPECT_TRUE(a[k - 1] < a[k] || (a[k - 1] == a[k] && b[k - 1] < b[k]));
            }
        }
    }
    // The vectors start with seven elements to show that they are resized to the five offsets and
    // keep no old tail.
    Vector<int> a(7u), b(7u);
    NeighbourhoodFilter::initCircularNeighborhood(1, a, b);
    const int ea[] = {-1, 0, 0, 0, 1}, eb[] = {0, -1, 0, 1, 0};
    ASSERT_EQ(a.getSize(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(a[k], ea[k]);
        EXPECT_EQ(b[k], eb[k]);
    }
    // Radius 0 still yields the centre, whereas a negative radius must empty vectors that were
    // filled before.
    NeighbourhoodFilter::initCircularNeighborhood(-1, a, b);
    EXPECT_EQ(a.getSize(), 0);
    EXPECT_EQ(b.getSize(), 0);
}

TEST(NeighbourhoodFilter, Balls)
{
    // The same count in three dimensions: radius 1 has the centre and its six face neighbours,
    // hence 7.
    const int sizes[] = {1, 7, 33, 123, 257};
    for (int r = 0; r <= 4; ++r) {
        Vector<int> a, b, c;
        NeighbourhoodFilter::initSphericalNeighborhood(r, a, b, c);
        ASSERT_EQ(a.getSize(), sizes[r]);
        ASSERT_EQ(c.getSize(), sizes[r]);
    }
    Vector<int> a, b, c;
    NeighbourhoodFilter::initSphericalNeighborhood(1, a, b, c);
    // The third offset varies fastest, so the three points on the last axis stand together in the
    // middle of the table.
    const int ea[] = {-1, 0, 0, 0, 0, 0, 1}, eb[] = {0, -1, 0, 0, 0, 1, 0}, ec[] = {0, 0, -1, 0, 1, 0, 0};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(a[k], ea[k]);
        EXPECT_EQ(b[k], eb[k]);
        EXPECT_EQ(c[k], ec[k]);
    }
    NeighbourhoodFilter::initSphericalNeighborhood(-2, a, b, c);
    EXPECT_EQ(a.getSize() + b.getSize() + c.getSize(), 0);
}

}  // namespace neighbourhoodfilter_test

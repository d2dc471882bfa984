/*
 * Checks the constant marching cubes tables against each other and against the geometry of a cube,
 * without building a surface. A tiling run is a list of codes, three to a triangle, where 0 to 11
 * name cube edges and 12 names the inside vertex. The earlier tests look at the codes, case
 * indexes and test codes on their own. The last one follows a case index through T::cases to the
 * runs that choices() lists, then compares their edges with the corner bits of the index.
 */
#include "geometry/marchingcubestables.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

// This source's names, kept apart from those of the other sources of its unity batch.
namespace marchingcubestables_test {

namespace {

using T = MarchingCubesTables;

// Flat view of one tiling table, so that tables of two and three dimensions go through the same
// loop. The codes pointer leads into the table itself and owns nothing.
struct TilingTable
{
    const char* name;
    const signed char* codes;
    int size;  // all edge codes of the table
    bool insideVertex;
};

// sizeof gives bytes, which equals the number of codes because a signed char is one byte.
#define RUN(table, inside) {#table, &T::table[0][0], static_cast<int>(sizeof T::table), inside}
// Takes one more subscript, since the first code of a three-dimensional table lies one level
// deeper.
#define RUN3(table, inside) {#table, &T::table[0][0][0], static_cast<int>(sizeof T::table), inside}

const TilingTable kTilings[] = {
    RUN(tiling1, false),       RUN(tiling2, false),        RUN(tiling3_1, false),     RUN(tiling3_2, false),
    RUN(tiling4_1, false),     RUN(tiling4_2, false),      RUN(tiling5, false),       RUN(tiling6_1_1, false),
    RUN(tiling6_1_2, false),   RUN(tiling6_2, false),      RUN(tiling7_1, false),     RUN3(tiling7_2, false),
    RUN3(tiling7_3, true),     RUN(tiling7_4_1, false),    RUN(tiling7_4_2, false),   RUN(tiling8, false),
    RUN(tiling9, false),       RUN(tiling10_1_1, false),   RUN(tiling10_1_1_, false), RUN(tiling10_1_2, false),
    RUN(tiling10_2, true),     RUN(tiling10_2_, true),     RUN(tiling11, false),      RUN(tiling12_1_1, false),
    RUN(tiling12_1_1_, false), RUN(tiling12_1_2, false),   RUN(tiling12_2, true),     RUN(tiling12_2_, true),
    RUN(tiling13_1, false),    RUN(tiling13_1_, false),    RUN3(tiling13_2, false),   RUN3(tiling13_2_, false),
    RUN3(tiling13_3, true),    RUN3(tiling13_3_, true),    RUN3(tiling13_4, true),    RUN3(tiling13_5_1, false),
    RUN3(tiling13_5_2, false), RUN(tiling14, false),
};

}  // namespace

TEST(MarchingCubesTables, EdgeCodesAndTheInsideVertex)
{
    int withInside = 0;
    for (const TilingTable& run : kTilings) {
        bool inside = false;
        for (int i = 0; i < run.size; ++i) {
            ASSERT_GE(run.codes[i], 0) << run.name;
            ASSERT_LE(run.codes[i], 12) << run.name;
            inside = inside || run.codes[i] == 12;
        }
        // The flag has to match both ways: a table marked true must use code 12 somewhere, and one
        // marked false may not use it at all.
        EXPECT_EQ(inside, run.insideVertex) << run.name;
        withInside += inside;
    }
    EXPECT_EQ(withInside, 8);
}

TEST(MarchingCubesTables, CaseIndexes)
{
    // Empty and full cubes have no surface; every other index names a case and a
    // configuration that its case's tables hold.
    const int configurations[15] = {1, 16, 24, 24, 8, 48, 48, 16, 6, 8, 6, 12, 24, 2, 12};
    EXPECT_EQ(T::cases[0][0], 0);
    EXPECT_EQ(T::cases[0][1], -1);
    EXPECT_EQ(T::cases[255][0], 0);
    EXPECT_EQ(T::cases[255][1], -1);
    std::set<std::pair<int, int>> seen;
    for (int index = 1; index < 255; ++index) {
        const int c = T::cases[index][0];
        const int k = T::cases[index][1];
        // These checks are fatal because c subscripts configurations just below, so a value
        // outside 1 to 14 must not get that far.
        ASSERT_GE(c, 1) << index;
        ASSERT_LE(c, 14) << index;
        ASSERT_GE(k, 0) << index;
        ASSERT_LT(k, configurations[c]) << index;
        // insert reports false for a pair already present, which catches two indexes that share a
        // case and configuration.
        EXPECT_TRUE(seen.insert({c, k}).second) << index;
    }
    // Each configuration of each case occurs once.
    int total = 0;
    for (int c = 1; c < 15; ++c) total += configurations[c];
    // The counts for cases 1 to 14 add up to 254, as many as the indexes from 1 to 254. With each
    // pair in range and none repeated, equal totals mean that no configuration is left out.
    EXPECT_EQ(static_cast<int>(seen.size()), total);
    // One corner at or above the level: corner 0 alone joins edges 0, 8 and 3.
    EXPECT_EQ(T::cases[1][0], 1);
    const signed char* run = T::tiling1[T::cases[1][1]];
    EXPECT_EQ(run[0], 0);
    EXPECT_EQ(run[1], 8);
    EXPECT_EQ(run[2], 3);
}

TEST(MarchingCubesTables, SubcaseSixOneTwoIsSixTwoAndTheFaceTriangles)
{
    const signed char faces[3][6] = {{1, 9, 5, 10, 1, 5}, {7, 8, 3, 7, 3, 11}, {5, 9, 1, 5, 1, 10}};
    const int rows[3] = {0, 1, 47};
    for (int c = 0; c < 48; ++c) {
        // A row of 6_1_2 has seven triangles, 21 codes: the first 15 repeat the five triangles of
        // 6_2, and the last six are the two triangles on the face.
        EXPECT_EQ(std::memcmp(T::tiling6_1_2[c], T::tiling6_2[c], 15), 0) << c;
        for (int e : {15, 16, 17, 18, 19, 20}) EXPECT_LT(T::tiling6_1_2[c][e], 12) << c;
    }
    for (int r = 0; r < 3; ++r) EXPECT_EQ(std::memcmp(T::tiling6_1_2[rows[r]] + 15, faces[r], 6), 0) << rows[r];
}

TEST(MarchingCubesTables, TestCodes)
{
    // Face codes are 1 to 6 with either sign. Zero is refused because it cannot carry a sign, and
    // magnitude 7 stays outside the range, so the two kinds of test code cannot be confused.
    auto face = [](int code) { return code != 0 && code >= -6 && code <= 6; };
    for (int c = 0; c < 24; ++c) EXPECT_TRUE(face(T::test3[c]));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(std::abs(T::test4[c]), 7);
    for (int c = 0; c < 48; ++c) {
        EXPECT_TRUE(face(T::test6[c][0]));
        EXPECT_EQ(std::abs(T::test6[c][1]), 7);
        EXPECT_LT(T::test6[c][2], 12);
    }
    for (int c = 0; c < 16; ++c) {
        for (int e = 0; e < 3; ++e) EXPECT_TRUE(face(T::test7[c][e]));
        EXPECT_EQ(std::abs(T::test7[c][3]), 7);
        EXPECT_LT(T::test7[c][4], 12);
    }
    for (int c = 0; c < 2; ++c) {
        for (int e = 0; e < 6; ++e) EXPECT_TRUE(face(T::test13[c][e]));
        EXPECT_EQ(std::abs(T::test13[c][6]), 7);
    }
    std::set<int> subcases;
    for (int s = 0; s < 64; ++s) {
        EXPECT_GE(T::subconfig13[s], -1);
        EXPECT_LE(T::subconfig13[s], 45);
        if (T::subconfig13[s] >= 0) {
            EXPECT_TRUE(subcases.insert(T::subconfig13[s]).second) << s;
        }
    }
    // Entries run from -1 to 45 and those from 0 up may not repeat, so 46 distinct values mean
    // that 0 to 45 each occur once. The remaining 18 of the 64 entries are -1.
    EXPECT_EQ(subcases.size(), 46u);
}

namespace {

// One run of a tiling table: the first 3 * triangles codes from the pointer belong to it. The
// pointer refers to table storage, so a Choice can be copied freely.
struct Choice
{
    const signed char* codes;
    int triangles;
};

// Every run the case resolution can choose for a case index, whatever its tests say.
std::vector<Choice> choices(int caseIndex)
{
    const int n = T::cases[caseIndex][0], k = T::cases[caseIndex][1];
    switch (n) {
    case 1: return {{T::tiling1[k], 1}};
    case 2: return {{T::tiling2[k], 2}};
    case 3: return {{T::tiling3_1[k], 2}, {T::tiling3_2[k], 4}};
    case 4: return {{T::tiling4_1[k], 2}, {T::tiling4_2[k], 6}};
    case 5: return {{T::tiling5[k], 3}};
    case 6: return {{T::tiling6_2[k], 5}, {T::tiling6_1_1[k], 3}, {T::tiling6_1_2[k], 7}};
    case 7: {
        std::vector<Choice> c{{T::tiling7_1[k], 3}, {T::tiling7_4_1[k], 5}, {T::tiling7_4_2[k], 9}};
        for (int s = 0; s < 3; ++s) c.push_back({T::tiling7_2[k][s], 5}), c.push_back({T::tiling7_3[k][s], 9});
        return c;
    }
    case 8: return {{T::tiling8[k], 2}};
    case 9: return {{T::tiling9[k], 4}};
    case 10:
        return {{T::tiling10_1_1[k], 4}, {T::tiling10_1_1_[k], 4}, {T::tiling10_1_2[k], 8}, {T::tiling10_2[k], 8}, {T::tiling10_2_[k], 8}};
    case 11: return {{T::tiling11[k], 4}};
    case 12:
        return {{T::tiling12_1_1[k], 4}, {T::tiling12_1_1_[k], 4}, {T::tiling12_1_2[k], 8}, {T::tiling12_2[k], 8}, {T::tiling12_2_[k], 8}};
    case 13: {
        std::vector<Choice> c{{T::tiling13_1[k], 4}, {T::tiling13_1_[k], 4}};
        for (int s = 0; s < 6; ++s) c.push_back({T::tiling13_2[k][s], 6}), c.push_back({T::tiling13_2_[k][s], 6});
        for (int s = 0; s < 12; ++s) c.push_back({T::tiling13_3[k][s], 10}), c.push_back({T::tiling13_3_[k][s], 10});
        // The three loops and the two runs before them give 2 + 12 + 24 + 12 = 50 runs for a
        // configuration of case 13.
        for (int s = 0; s < 4; ++s)
            c.push_back({T::tiling13_4[k][s], 12}), c.push_back({T::tiling13_5_1[k][s], 6}), c.push_back({T::tiling13_5_2[k][s], 10});
        return c;
    }
    case 14: return {{T::tiling14[k], 4}};
    // Case 0, the empty and the full cube, ends here, so its configuration of -1 is never used as
    // a subscript.
    default: return {};
    }
}

}  // namespace

// The extractor reads the vertex of an edge only when the cube's corner bits say the
// edge crosses, and reserves for no more triangles per cube than crossing edges: every
// run of every case index names only crossing edges (or the inside vertex), and has
// no more triangles than the cube has crossing edges.
TEST(MarchingCubesTables, RunsNameOnlyCrossingEdges)
{
    const int corners[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int caseIndex = 0; caseIndex < 256; ++caseIndex) {
        int crossing = 0;
        // An edge crosses when its two corner bits differ. For case index 1 just corner 0 is set,
        // so edges 0, 3 and 8 count and crossing is 3.
        for (const auto& c : corners) crossing += ((caseIndex >> c[0]) ^ (caseIndex >> c[1])) & 1;
        const std::vector<Choice> runs = choices(caseIndex);
        // Without this check, an index with no runs would pass the loop below with nothing
        // compared.
        EXPECT_EQ(runs.empty(), caseIndex == 0 || caseIndex == 255) << caseIndex;
        for (const Choice& run : runs) {
            // The longest run, the 12 triangles of tiling13_4, passes only if all twelve edges of
            // the cube cross.
            EXPECT_LE(run.triangles, crossing) << "case index " << caseIndex;
            for (int t = 0; t < 3 * run.triangles; ++t) {
                const int e = run.codes[t];
                // The inside vertex lies on no edge and has no row in corners, so it must be
                // skipped before the lookup.
                if (e == 12) continue;
                EXPECT_TRUE(((caseIndex >> corners[e][0]) ^ (caseIndex >> corners[e][1])) & 1)
                    << "case index " << caseIndex << " edge " << e;
            }
        }
    }
}

}  // namespace marchingcubestables_test

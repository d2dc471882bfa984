/*
 * Declares constant lookup tables for turning one cube of a scalar grid into triangles. The lookup
 * goes from the cube's corner pattern to a case and configuration, through that case's tests where
 * it has them, to one row of a tiling, read as consecutive triples. The extents here have to agree
 * with the generated definitions; a row given too few values would be filled with 0 by the
 * language, and 0 is itself a valid edge code.
 */
#pragma once

// Case tables of the marching cubes with the 33 topological cases: for each case
// and configuration, the triangles as runs of edge codes (0-11 cube edges, 12 the
// inside vertex), and the face and interior tests that choose a subcase.
// The definitions are generated at build time from geometry/data/marching-cubes-tables.txt.
struct MarchingCubesTables
{
    // Eight corners, each on one side of the surface or the other, give 2^8 = 256 rows.
    static const signed char cases[256][2];
    // The last extent is three times the triangle count: 3 is one triangle, the 12 of tiling3_2
    // four.
    static const signed char tiling1[16][3];
    static const signed char tiling2[24][6];
    static const signed char test3[24];
    static const signed char tiling3_1[24][6];
    static const signed char tiling3_2[24][12];
    static const signed char test4[8];
    static const signed char tiling4_1[8][6];
    static const signed char tiling4_2[8][18];
    static const signed char tiling5[48][9];
    static const signed char test6[48][3];
    static const signed char tiling6_1_1[48][9];
    static const signed char tiling6_1_2[48][21];
    static const signed char tiling6_2[48][15];
    static const signed char test7[16][5];
    static const signed char tiling7_1[16][9];
    static const signed char tiling7_2[16][3][15];
    static const signed char tiling7_3[16][3][27];
    static const signed char tiling7_4_1[16][15];
    static const signed char tiling7_4_2[16][27];
    static const signed char tiling8[6][6];
    static const signed char tiling9[8][12];
    static const signed char test10[6][3];
    static const signed char tiling10_1_1[6][12];
    static const signed char tiling10_1_1_[6][12];
    static const signed char tiling10_1_2[6][24];
    static const signed char tiling10_2[6][24];
    static const signed char tiling10_2_[6][24];
    static const signed char tiling11[12][12];
    static const signed char test12[24][4];
    static const signed char tiling12_1_1[24][12];
    static const signed char tiling12_1_1_[24][12];
    static const signed char tiling12_1_2[24][24];
    static const signed char tiling12_2[24][24];
    static const signed char tiling12_2_[24][24];
    static const signed char test13[2][7];
    static const signed char subconfig13[64];
    static const signed char tiling13_1[2][12];
    static const signed char tiling13_1_[2][12];
    static const signed char tiling13_2[2][6][18];
    static const signed char tiling13_2_[2][6][18];
    static const signed char tiling13_3[2][12][30];
    static const signed char tiling13_3_[2][12][30];
    // 36 codes make twelve triangles, the longest run in these tables.
    static const signed char tiling13_4[2][4][36];
    static const signed char tiling13_5_1[2][4][18];
    static const signed char tiling13_5_2[2][4][30];
    static const signed char tiling14[12][12];
};

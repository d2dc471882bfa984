/*
 * Pins down the keyword table and the text escapes that StackIO offers for stack files. A table
 * written out by hand is compared with the map StackIO returns, from keyword to spelling and back.
 * The escape tests run from text to encoded form and back again: encodeText and decodeText handle
 * what lexing would alter, and exportString and importString also cover semicolons, line breaks
 * and quotes. These functions are called without an object; one is needed just for the version,
 * the log and the error count.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stack/stackio.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stackio_test {

namespace {

// The first spelling of a row is the one getString and spelling() must return, so the order inside
// a row matters: row 12 has to give "ImagesPath", not one of its two other forms.
struct KeywordCase {
    int value;
    std::vector<std::string> spellings;
};

// The keyword table of the file format: value, written spelling, other spellings.
const std::vector<KeywordCase> keywordTable = {
    {0, {"Annotation"}},
    {1, {"BeginCap"}},
    {2, {"BRILLIANCY"}},
    {3, {"CALIBRATIONCURVE"}},
    {4, {"COLOR", "KRVCOLOR"}},
    {5, {"ECORENDERING"}},
    {6, {"EndCap"}},
    {7, {"FileFormatVersion"}},
    {8, {"FILLEDIN", "KRVFILLEDIN"}},
    {9, {"FIT"}},
    {10, {"HIDDEN3D", "KRVHIDDEN3D"}},
    {11, {"IMAGE"}},
    {12, {"ImagesPath", "IMAGESPATH", "IMAGESDIR"}},
    {13, {"InvertZAxis"}},
    {14, {"AbsoluteImagesPathPolicy"}},
    {15, {"LASTSEGMENTEDSLICE"}},
    {16, {"LASTREGISTEREDSLICE"}},
    {17, {"LengthUnitScale"}},
    {18, {"MODEL", "KRVCLASS"}},
    {19, {"MODELITEM", "KRVITEM"}},
    {20, {"MODELITEMDATA", "KRVDATA"}},
    {21, {"PIXASPECT", "ASPRATIO", "ASPECT"}},
    {22, {"PIXHEIGHT"}},
    {23, {"PIXWIDTH"}},
    {24, {"POINTSIZE", "KRVRADIUS"}},
    {25, {"POSE"}},
    {26, {"POSEROTATION"}},
    {27, {"POSESHIFT"}},
    {28, {"POSEZOOM"}},
    {29, {"AMBIENTLIGHT"}},
    {30, {"DIFFUSELIGHT"}},
    {31, {"SPECULARLIGHT"}},
    {32, {"POSITION", "DEPTH"}},
    {33, {"PRIMITIVE", "KRVPRIMITIVE"}},
    {34, {"RELPOSITION", "RELDEPTH"}},
    {35, {"RENDERINGMODE"}},
    {36, {"RESAMPLING"}},
    {37, {"ROTATE"}},
    {38, {"SAMPLE"}},
    {39, {"SAMPLECOORDS"}},
    {40, {"SAMPLEVALUE"}},
    {41, {"SHIFT"}},
    {42, {"SLICE"}},
    {43, {"SliceSize1"}},
    {44, {"SliceSize2"}},
    {45, {"STACK"}},
    {46, {"StackSlice"}},
    {47, {"STANDARDIMAGE"}},
    {48, {"THICKNESS", "KRVTHICKNESS"}},
    {49, {"TRANSPARENCY"}},
    {50, {"VERTEXSYMBOL"}},
};

}  // namespace

TEST(StackIO, KeywordTableHoldsEverySpellingInOrder)
{
    ASSERT_EQ(keywordTable.size(), 51u);
    const StackIO::KeywordMap& map = StackIO::keywordMap();
    ASSERT_EQ(map.size(), 51u);
    for (const KeywordCase& row : keywordTable) {
        SCOPED_TRACE(row.spellings.front());
        const auto keyword = static_cast<StackIO::Keyword>(row.value);
        // The count is asserted first because at() throws on a key that is absent; a failure here
        // ends the test with the row named by the trace.
        ASSERT_EQ(map.count(keyword), 1u);
        EXPECT_EQ(map.at(keyword), row.spellings);
        EXPECT_EQ(StackIO::getString(keyword), row.spellings.front());
        EXPECT_EQ(StackIO::spelling(keyword), row.spellings.front());
        for (const std::string& s : row.spellings) EXPECT_EQ(StackIO::getKeyword(s), keyword) << s;
    }
    // The unknown marker sits one past the last keyword, 50. Adding a keyword therefore moves this
    // number, both sizes above and the table together.
    EXPECT_EQ(StackIO::KeywordUnknown, 51);
    EXPECT_EQ(StackIO::KeywordVertexSymbol, 50);
}

TEST(StackIO, KeywordsMatchTheWholeTokenCaseCounting)
{
    // Near misses: other case, one letter short or long, a blank at either end, the empty text.
    // None may fall back to the closest keyword.
    for (const char* text : {"imagespath", "Imagespath", "STAC", "STACKS", "STACK ", " STACK", "", "color", "KRV",
                             "MODELITEMDAT", "__keywordMap", "Unknown"}) {
        EXPECT_EQ(StackIO::getKeyword(text), StackIO::KeywordUnknown) << '"' << text << '"';
    }
    // A view into a longer text is matched by its own length only.
    const std::string statement = "SLICEX";
    // The view ends before the X with no terminator there, so a lookup reading on to the end of
    // the string would see SLICEX and fail.
    EXPECT_EQ(StackIO::getKeyword(std::string_view(statement).substr(0, 5)), StackIO::KeywordSlice);
}

TEST(StackIO, TableOutlivesEveryObject)
{
    {
        // Both objects are destroyed at the end of this block; the checks after it would fail if a
        // destructor emptied the shared table.
        StackIO a;
        StackIO b;
    }
    // No object alive: the table is still there, unchanged.
    EXPECT_EQ(StackIO::getKeyword("KRVCLASS"), StackIO::KeywordModel);
    EXPECT_EQ(StackIO::keywordMap().size(), 51u);
    StackIO c;
    EXPECT_EQ(StackIO::getString(StackIO::KeywordImagesPath), "ImagesPath");
}

TEST(StackIO, FreshObject)
{
    StackIO io;
    EXPECT_FLOAT_EQ(io.getFileFormatVersion(), 1.03f);
    // EXPECT_FLOAT_EQ accepts a float a few units in the last place away; this check asks for the
    // very same value.
    EXPECT_EQ(io.getFileFormatVersion(), 1.03f);
    EXPECT_TRUE(io.getLog().empty());
    EXPECT_EQ(io.getNumFatalErrors(), 0);
}

TEST(StackIO, VersionToleranceOfOneHundredThousandth)
{
    struct Case {
        float version;
        double atLeast;
        bool expected;
    };
    // 1.009999 misses 1.01 by 0.000001 and passes, 1.0099 misses it by 0.0001 and fails. The
    // tolerance is also needed for equal versions: 1.03f as a float lies slightly below the double
    // 1.03.
    const Case cases[] = {
        {1.009999f, 1.01, true}, {1.0099f, 1.01, false}, {1.0f, 1.01, false},  {1.01f, 1.01, true},
        {1.03f, 1.01, true},     {1.03f, 1.03, true},    {1.02f, 1.03, false}, {1.0f, 1.0, true},
    };
    StackIO io;
    for (const Case& c : cases) {
        io.setFileFormatVersion(c.version);
        EXPECT_EQ(io.getFileFormatVersion(), c.version);
        EXPECT_EQ(io.ensureFileFormatVersion(c.atLeast), c.expected) << c.version << " >= " << c.atLeast;
    }
}

TEST(StackIO, ReplaceNeverScansAReplacementAgain)
{
    struct Case {
        std::string text, from, to, expected;
    };
    // Matches are taken left to right without overlap: "aaaa" holds two pairs and gives "aa",
    // where a second scan would shrink it to "a". Growing "a" to "aa" would never end if the new
    // text were searched again. An empty search text changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"abab", "ab", "b", "bb"},
        {"aaaa", "aa", "a", "aa"},
        {"x;y;", ";", "__SC__", "x__SC__y__SC__"},
        {"none", "z", "y", "none"},
        {"", "a", "b", ""},
        {"keep", "", "x", "keep"},
        {"__SC____SC__", "__SC__", ";", ";;"},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        StackIO::replace(s, c.from, c.to);
        EXPECT_EQ(s, c.expected) << c.text << " / " << c.from << " -> " << c.to;
    }
}

TEST(StackIO, AnnotationEscapes)
{
    EXPECT_EQ(StackIO::exportString("a;b\nc\"d"), "a__SC__b__NL__c__DQ__d");
    EXPECT_EQ(StackIO::importString("a__SC__b__NL__c__DQ__d"), "a;b\nc\"d");
    EXPECT_EQ(StackIO::exportString(""), "");
    EXPECT_EQ(StackIO::exportString("plain text, one space each"), "plain text, one space each");
    // Files of older writers carry the three escapes only.
    EXPECT_EQ(StackIO::importString("two__NL__lines"), "two\nlines");
    // Neighbouring escapes meet in a run of four underscores, and each must use up two of them.
    EXPECT_EQ(StackIO::importString("__DQ____DQ__"), "\"\"");
    // A line break then a quote: each keeps its own escape.
    EXPECT_EQ(StackIO::exportString("\n\""), "__NL____DQ__");
    EXPECT_EQ(StackIO::importString("__NL____DQ__"), "\n\"");
}

TEST(StackIO, TextEncodingOfWhatTheLexingWouldSpoil)
{
    struct Case {
        std::string text, encoded;
    };
    // A blank is encoded at the start, after another blank or after a quote; a single inner or
    // closing blank stays. A literal "__X" gets its first underscore encoded, so "__X41__" becomes
    // "__X5F__" followed by "_X41__" and is not taken for an encoded byte on the way back.
    const Case cases[] = {
        {"a#b", "a__X23__b"},
        {" a", "__X20__a"},
        {"a  b", "a __X20__b"},
        {"a   b", "a __X20____X20__b"},
        {"a\tb", "a__X09__b"},
        {"a\rb\nc\vd\fe", "a__X0D__b__X0A__c__X0B__d__X0C__e"},
        {"a\" b", "a\"__X20__b"},
        {"a b", "a b"},
        {"a ", "a "},
        {"#", "__X23__"},
        {"__X41__", "__X5F___X41__"},
        {"__XAB\t", "__X5F___XAB__X09__"},
        {"_#", "___X23__"},
        {"__X", "__X5F___X"},
        {"a;b", "a;b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StackIO::encodeText(c.text), c.encoded) << c.text;
        EXPECT_EQ(StackIO::decodeText(c.encoded), c.text) << c.encoded;
    }
}

TEST(StackIO, DecodingLeavesAnythingButFullSequences)
{
    EXPECT_EQ(StackIO::decodeText("__X2a__"), "*");
    EXPECT_EQ(StackIO::decodeText("__x41__"), "__x41__");
    EXPECT_EQ(StackIO::decodeText("__X4G__"), "__X4G__");
    EXPECT_EQ(StackIO::decodeText("__X41_"), "__X41_");
    EXPECT_EQ(StackIO::decodeText("__X41_x"), "__X41_x");
    EXPECT_EQ(StackIO::decodeText("__X4"), "__X4");
    // The first "__X" has no hex digits after it and stays as text; the search must go on right
    // behind it to find "__X23__".
    EXPECT_EQ(StackIO::decodeText("__X__X23__"), "__X#");
    EXPECT_EQ(StackIO::decodeText("___X23__"), "_#");
    // The decoded byte is zero, so the size is checked: a C string literal would end at that byte.
    EXPECT_EQ(StackIO::decodeText("__X00__").size(), 1u);
    EXPECT_EQ(StackIO::decodeText("__XFF__"), std::string(1, '\xff'));
}

TEST(StackIO, AnnotationsRoundTripWithEveryCharacter)
{
    std::string all;
    // The counter is an int because an unsigned char would wrap at 255 and never end the loop.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    const std::vector<std::string> texts = {
        all, " leading", "two  spaces", "tab\there", "a#b", "quote\" then blank", "__X23__ literal", "x_",
        "ends with blank ",
    };
    for (const std::string& t : texts) {
        EXPECT_EQ(StackIO::decodeText(StackIO::encodeText(t)), t);
        const std::string exported = StackIO::exportString(t);
        // The exported form must hold none of the characters that end a statement, start a comment
        // or count as a blank other than the plain space.
        EXPECT_EQ(exported.find_first_of(";\n\"#\t\r\v\f"), std::string::npos);
        EXPECT_EQ(StackIO::importString(exported), t);
    }
}

}  // namespace stackio_test

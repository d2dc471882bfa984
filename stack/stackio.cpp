/*
 * Holds the keyword spellings in one table that is built on first use, and turns text to and from
 * the escaped form that survives being cut into statements. A spelling is looked up through a hash
 * index that points into the table, and a keyword's written form through a vector indexed by its
 * number. The escaping works in two layers: exportString puts its own marks for three characters
 * and passes the result to encodeText, and importString goes back the same way. The log and the
 * version belong to each object, the table to all of them.
 */
#include "stack/stackio.h"

#include <unordered_map>

namespace {

// One line of the table: the first spelling is the one written, the others are accepted on reading
// only.
struct KeywordRow {
    StackIO::Keyword keyword;
    std::vector<std::string> spellings;
};

// The keyword table and its spelling index, built once.
struct KeywordTables {
    // The other two members point into the strings of this map, so it must not change once they
    // are filled.
    StackIO::KeywordMap map;
    std::vector<const std::string*> written;
    std::unordered_map<std::string_view, StackIO::Keyword> bySpelling;

    // Fills map first and then the two indexes, since these keep pointers and views into its
    // strings.
    KeywordTables()
    {
        const KeywordRow rows[] = {
            {StackIO::KeywordAnnotation, {"Annotation"}},
            {StackIO::KeywordBeginCap, {"BeginCap"}},
            {StackIO::KeywordBrilliancy, {"BRILLIANCY"}},
            {StackIO::KeywordCalibrationCurve, {"CALIBRATIONCURVE"}},
            {StackIO::KeywordColor, {"COLOR", "KRVCOLOR"}},
            {StackIO::KeywordEcoRendering, {"ECORENDERING"}},
            {StackIO::KeywordEndCap, {"EndCap"}},
            {StackIO::KeywordFileFormatVersion, {"FileFormatVersion"}},
            {StackIO::KeywordFilledIn, {"FILLEDIN", "KRVFILLEDIN"}},
            {StackIO::KeywordFit, {"FIT"}},
            {StackIO::KeywordHidden3D, {"HIDDEN3D", "KRVHIDDEN3D"}},
            {StackIO::KeywordImage, {"IMAGE"}},
            {StackIO::KeywordImagesPath, {"ImagesPath", "IMAGESPATH", "IMAGESDIR"}},
            {StackIO::KeywordInvertZAxis, {"InvertZAxis"}},
            {StackIO::KeywordAbsoluteImagesPathPolicy, {"AbsoluteImagesPathPolicy"}},
            {StackIO::KeywordLastSegmentedSlice, {"LASTSEGMENTEDSLICE"}},
            {StackIO::KeywordLastRegisteredSlice, {"LASTREGISTEREDSLICE"}},
            {StackIO::KeywordLengthUnitScale, {"LengthUnitScale"}},
            {StackIO::KeywordModel, {"MODEL", "KRVCLASS"}},
            {StackIO::KeywordModelItem, {"MODELITEM", "KRVITEM"}},
            {StackIO::KeywordModelItemData, {"MODELITEMDATA", "KRVDATA"}},
            {StackIO::KeywordPixAspect, {"PIXASPECT", "ASPRATIO", "ASPECT"}},
            {StackIO::KeywordPixHeight, {"PIXHEIGHT"}},
            {StackIO::KeywordPixWidth, {"PIXWIDTH"}},
            {StackIO::KeywordPointSize, {"POINTSIZE", "KRVRADIUS"}},
            {StackIO::KeywordPose, {"POSE"}},
            {StackIO::KeywordPoseRotation, {"POSEROTATION"}},
            {StackIO::KeywordPoseShift, {"POSESHIFT"}},
            {StackIO::KeywordPoseZoom, {"POSEZOOM"}},
            {StackIO::KeywordAmbientLight, {"AMBIENTLIGHT"}},
            {StackIO::KeywordDiffuseLight, {"DIFFUSELIGHT"}},
            {StackIO::KeywordSpecularLight, {"SPECULARLIGHT"}},
            {StackIO::KeywordPosition, {"POSITION", "DEPTH"}},
            {StackIO::KeywordPrimitive, {"PRIMITIVE", "KRVPRIMITIVE"}},
            {StackIO::KeywordRelPosition, {"RELPOSITION", "RELDEPTH"}},
            {StackIO::KeywordRenderingMode, {"RENDERINGMODE"}},
            {StackIO::KeywordResampling, {"RESAMPLING"}},
            {StackIO::KeywordRotate, {"ROTATE"}},
            {StackIO::KeywordSample, {"SAMPLE"}},
            {StackIO::KeywordSampleCoords, {"SAMPLECOORDS"}},
            {StackIO::KeywordSampleValue, {"SAMPLEVALUE"}},
            {StackIO::KeywordShift, {"SHIFT"}},
            {StackIO::KeywordSlice, {"SLICE"}},
            {StackIO::KeywordSliceSize1, {"SliceSize1"}},
            {StackIO::KeywordSliceSize2, {"SliceSize2"}},
            {StackIO::KeywordStack, {"STACK"}},
            {StackIO::KeywordStackSlice, {"StackSlice"}},
            {StackIO::KeywordStandardImage, {"STANDARDIMAGE"}},
            {StackIO::KeywordThickness, {"THICKNESS", "KRVTHICKNESS"}},
            {StackIO::KeywordTransparency, {"TRANSPARENCY"}},
            {StackIO::KeywordVertexSymbol, {"VERTEXSYMBOL"}},
        };
        for (const KeywordRow& row : rows) map.emplace(row.keyword, row.spellings);
        written.reserve(map.size());
        // The map runs in ascending keyword order and the keywords count from 0 without gaps, so
        // written[k] belongs to keyword k. A new keyword needs a row above, or every later entry
        // shifts by one.
        for (const auto& [keyword, spellings] : map) {
            written.push_back(&spellings.front());
            // The map's strings never move again: views of them are stable keys.
            for (const std::string& s : spellings) bySpelling.emplace(std::string_view(s), keyword);
        }
    }
};

const KeywordTables& tables()
{
    // A function-local static is initialised once even when several threads get here together.
    static const KeywordTables t;
    return t;
}

// A fixed set of characters, so that the result does not depend on the locale as isspace does.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Gives 0 to 15, or -1 for any other character; lower-case digits are read too, though
// appendEncoded writes upper case.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The unsigned parameter keeps c >> 4 within 0 to 15 for bytes above 127. A tab, 0x09, becomes
// "__X09__".
void appendEncoded(std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "__X";
    out += digits[c >> 4];
    out += digits[c & 15];
    out += "__";
}

// The bound is checked first, so an underscore among the last two characters is never the start of
// a sequence.
bool startsEscape(const std::string& text, std::size_t i)
{
    return i + 2 < text.size() && text[i] == '_' && text[i + 1] == '_' && text[i + 2] == 'X';
}

}  // namespace

StackIO::StackIO() : version_(1.03f), numFatalErrors_(0)
{
    // Builds the table now rather than at the first lookup.
    tables();
}

StackIO::~StackIO() = default;

const StackIO::KeywordMap& StackIO::keywordMap()
{
    return tables().map;
}

StackIO::Keyword StackIO::getKeyword(std::string_view text)
{
    const auto& index = tables().bySpelling;
    const auto found = index.find(text);
    return found == index.end() ? KeywordUnknown : found->second;
}

std::string StackIO::getString(Keyword keyword)
{
    return spelling(keyword);
}

const std::string& StackIO::spelling(Keyword keyword)
{
    // The keyword is used as an index as it is, so KeywordUnknown must not be passed.
    return *tables().written[static_cast<std::size_t>(keyword)];
}

void StackIO::replace(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) return;
    std::size_t found = text.find(from);
    // Without a match the text is left alone and nothing is allocated.
    if (found == std::string::npos) return;
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    while (found != std::string::npos) {
        result.append(text, start, found - start);
        result += to;
        // The search goes on in the source text behind the match, so a replacement that contains
        // from is not expanded again.
        start = found + from.size();
        found = text.find(from, start);
    }
    result.append(text, start, std::string::npos);
    text.swap(result);
}

std::string StackIO::encodeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool encode;
        if (c == '#') {
            encode = true;
        } else if (c == ' ') {
            // Statement assembly drops leading blanks and reduces a run to one space, so only the
            // first space of a run may stay plain: "a", two spaces, "b" becomes "a __X20__b".
            encode = i == 0 || isBlank(text[i - 1]) || text[i - 1] == '"';
        } else if (isBlank(c)) {
            encode = true;
        } else {
            // Only the first underscore is encoded: "__X" becomes "__X5F___X", which decodes to
            // "_" followed by the untouched "_X".
            encode = c == '_' && startsEscape(text, i);
        }
        if (encode) {
            appendEncoded(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out;
}

std::string StackIO::decodeText(const std::string& text)
{
    std::size_t found = text.find("__X");
    if (found == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (found != std::string::npos) {
        // A sequence takes seven characters, so found + 6 must lie inside the text before any of
        // them is read.
        const int high = found + 6 < text.size() ? hexValue(text[found + 3]) : -1;
        const int low = high >= 0 ? hexValue(text[found + 4]) : -1;
        if (low >= 0 && text[found + 5] == '_' && text[found + 6] == '_') {
            out.append(text, start, found - start);
            out += static_cast<char>(high * 16 + low);
            start = found + 7;
            // Resuming behind the whole sequence keeps its closing underscores from being taken as
            // the start of another one.
            found = text.find("__X", start);
        } else {
            // Not a sequence: start stays, so these characters are copied with the next piece. In
            // "__X__X41__" the first "__X" remains and the second gives "A", for "__XA".
            found = text.find("__X", found + 1);
        }
    }
    out.append(text, start, std::string::npos);
    return out;
}

std::string StackIO::exportString(const std::string& text)
{
    std::string s = text;
    // These three go before encodeText, which would otherwise write a line feed as "__X0A__"
    // instead of "__NL__".
    replace(s, ";", "__SC__");
    replace(s, "\n", "__NL__");
    replace(s, "\"", "__DQ__");
    return encodeText(s);
}

std::string StackIO::importString(const std::string& text)
{
    std::string s = decodeText(text);
    replace(s, "__SC__", ";");
    replace(s, "__NL__", "\n");
    replace(s, "__DQ__", "\"");
    return s;
}

bool StackIO::ensureFileFormatVersion(double x) const
{
    // 1.01 stored as a float is slightly below the double 1.01, so an exact comparison would
    // refuse a file of just that version.
    return static_cast<double>(version_) + 0.00001 >= x;
}

void StackIO::addFatalError()
{
    // Stops at the largest int, since signed overflow is undefined.
    if (numFatalErrors_ < 2147483647) ++numFatalErrors_;
}

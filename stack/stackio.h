#ifndef STACK_STACKIO_H
#define STACK_STACKIO_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/progresssubject.h"

// Common base of the stack description file reader and writer: the keyword table
// with every accepted spelling, the text escapes, the file format version, the log
// of problems met while reading and the count of fatal ones.
//
// The keyword table is class-wide and immutable: it is built once, on first use,
// and may be read from any thread.
class StackIO : public ProgressSubject
{
public:
    // Keywords in the order of the table; the value after the last stands for an
    // unknown keyword.
    enum Keyword : int {
        KeywordAnnotation = 0,
        KeywordBeginCap = 1,
        KeywordBrilliancy = 2,
        KeywordCalibrationCurve = 3,
        KeywordColor = 4,
        KeywordEcoRendering = 5,
        KeywordEndCap = 6,
        KeywordFileFormatVersion = 7,
        KeywordFilledIn = 8,
        KeywordFit = 9,
        KeywordHidden3D = 10,
        KeywordImage = 11,
        KeywordImagesPath = 12,
        KeywordInvertZAxis = 13,
        KeywordAbsoluteImagesPathPolicy = 14,
        KeywordLastSegmentedSlice = 15,
        KeywordLastRegisteredSlice = 16,
        KeywordLengthUnitScale = 17,
        KeywordModel = 18,
        KeywordModelItem = 19,
        KeywordModelItemData = 20,
        KeywordPixAspect = 21,
        KeywordPixHeight = 22,
        KeywordPixWidth = 23,
        KeywordPointSize = 24,
        KeywordPose = 25,
        KeywordPoseRotation = 26,
        KeywordPoseShift = 27,
        KeywordPoseZoom = 28,
        KeywordAmbientLight = 29,
        KeywordDiffuseLight = 30,
        KeywordSpecularLight = 31,
        KeywordPosition = 32,
        KeywordPrimitive = 33,
        KeywordRelPosition = 34,
        KeywordRenderingMode = 35,
        KeywordResampling = 36,
        KeywordRotate = 37,
        KeywordSample = 38,
        KeywordSampleCoords = 39,
        KeywordSampleValue = 40,
        KeywordShift = 41,
        KeywordSlice = 42,
        KeywordSliceSize1 = 43,
        KeywordSliceSize2 = 44,
        KeywordStack = 45,
        KeywordStackSlice = 46,
        KeywordStandardImage = 47,
        KeywordThickness = 48,
        KeywordTransparency = 49,
        KeywordVertexSymbol = 50,
        KeywordUnknown = 51
    };
    static constexpr int NumKeywords = 51;

    using KeywordMap = std::map<Keyword, std::vector<std::string>>;

    StackIO();
    StackIO(const StackIO&) = delete;
    StackIO& operator=(const StackIO&) = delete;
    ~StackIO() override;

    // Every keyword with its spellings; the first spelling of each is the one written.
    static const KeywordMap& keywordMap();
    // The keyword one of whose spellings equals the text exactly; KeywordUnknown
    // when none does.
    static Keyword getKeyword(std::string_view text);
    // The written spelling of one of the real keywords (a copy, and a reference).
    static std::string getString(Keyword keyword);
    static const std::string& spelling(Keyword keyword);

    // Annotation escapes: ";", line feed and double quote become "__SC__", "__NL__"
    // and "__DQ__", then the text is encoded as encodeText does. importString
    // undoes both, in the reverse order.
    static std::string exportString(const std::string& text);
    static std::string importString(const std::string& text);
    // Encoding of any text (names, paths, annotations) that the statement lexing
    // would otherwise spoil: "#", every blank other than a space, and a space at
    // the start or after a blank or a double quote, become "__X" + two upper-case
    // hex digits + "__" (a "#" is "__X23__"). An underscore that would begin such
    // a sequence is encoded too, so that decoding gives back the text exactly.
    // Texts without these characters are unchanged.
    static std::string encodeText(const std::string& text);
    // Turns every "__X" + two hex digits + "__" into its character, left to right.
    static std::string decodeText(const std::string& text);
    // Replaces every occurrence of from by to, left to right, never scanning a
    // replacement again; an empty from changes nothing.
    static void replace(std::string& text, const std::string& from, const std::string& to);

    void setFileFormatVersion(float version) { version_ = version; }
    float getFileFormatVersion() const { return version_; }
    // The version is at least x, with a tolerance of 1e-5 for versions read from text.
    bool ensureFileFormatVersion(double x) const;

    const std::vector<std::string>& getLog() const { return log_; }
    int getNumFatalErrors() const { return numFatalErrors_; }

protected:
    void clearLog() { log_.clear(); }
    void addLog(const std::string& line) { log_.push_back(line); }
    void setNumFatalErrors(int n) { numFatalErrors_ = n; }
    void addFatalError();

private:
    std::vector<std::string> log_;
    float version_;
    int numFatalErrors_;
};

#endif

#ifndef STACK_STACKREADER_H
#define STACK_STACKREADER_H

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stack/stackio.h"

class Stack;
class StackIOContext;

// Reads a stack description file into a stack, statement by statement. A failing
// statement adds one line to the log and reading goes on; a failure to read an
// image file also counts as fatal, and so does a file that holds text without a
// single complete statement (not a stack description). The file is untrusted: integers saturate at the
// int limits, reals are decimal only, mosaics are bounded, and paths that are not
// regular files are not opened.
class StackReader : public StackIO
{
public:
    // Errors of one statement, caught by read.
    class KeywordError
    {
    };
    class NumArgsError
    {
    };
    class ContextError
    {
    };
    class ArgValueError
    {
    };

    using Tokens = std::vector<std::string>;

    // Largest number of tiles of a mosaic slice. Its rows and its columns are each
    // at most the bytes left in the file after its statement, or MosaicSlack.
    static constexpr long long MaxMosaicTiles = 10000;
    static constexpr long long MosaicSlack = 16;
    // Largest quad mesh width and height of a model, and their product.
    static constexpr int MaxResampling = 65536;
    static constexpr long long MaxResamplingPoints = 1LL << 24;
    // Longest statement read, in bytes, far above any real one; a longer one ends the
    // reading with a fatal error before it is held.
    static constexpr std::size_t MaxStatementLength = std::size_t(256) << 20;

    StackReader();
    ~StackReader() override;

    // Reads the file (".sdf" appended unless that is its suffix) into the stack;
    // false, with the stack untouched, when the file cannot be opened or is not a
    // regular file.
    bool read(Stack& stack, const std::string& filename);

    // The next statement, blanks collapsed and without its ";"; empty at the end.
    std::string readItemString(std::istream& in);
    static void splitItemString(Tokens& tokens, const std::string& statement);
    void parseTokens(const Tokens& tokens, StackIOContext& context);

    // Argument values: a decimal integer prefix saturated at the int limits (0
    // without digits); a decimal real prefix (0 without one, for "nan", "inf" and
    // hexadecimal forms too; out of range saturates at the double limits); "1" or
    // "true".
    static int parseInteger(std::string_view token);
    static double parseReal(std::string_view token);
    static bool parseBoolean(std::string_view token);

private:
    using Handler = void (StackReader::*)(const Tokens&, StackIOContext&);

    // Bytes of the file after the statement being parsed.
    long long bytesLeft_ = 0;
    // The first slice of each name among the stack's first indexedSlices_ slices.
    const Stack* indexedStack_ = nullptr;
    int indexedSlices_ = 0;
    std::unordered_map<std::string, int> sliceIndex_;
    // The index of the stack's first slice of that name, or -1.
    int findSlice(const Stack& stack, const std::string& name);
    static const Handler handlers[NumKeywords];

    // The statement's tokens handled, a failure logged under the keyword k.
    template <class Parse>
    void handleStatement(const std::string& k, Parse&& parse);
    // The current item's vertices from n words; pair(i, x, y) reads word i.
    template <class Pairs>
    void setItemData(std::size_t n, const Pairs& pair, StackIOContext& c);
    // MODELITEMDATA whose words, after the keyword, are data: single spaces between
    // them and no double quote, so that each word is a token as it stands.
    void inputModelItemData(std::string_view data, StackIOContext& c);

    std::string resolveImageFile(const std::string& file, const StackIOContext& context) const;
    void newSlice(const Tokens& tokens, StackIOContext& context, int kind);

    void inputAnnotation(const Tokens& t, StackIOContext& c);
    void inputBeginCapFlag(const Tokens& t, StackIOContext& c);
    void inputBrilliancy(const Tokens& t, StackIOContext& c);
    void inputCalibrationCurve(const Tokens& t, StackIOContext& c);
    void inputColor(const Tokens& t, StackIOContext& c);
    void inputEcoRendering(const Tokens& t, StackIOContext& c);
    void inputEndCapFlag(const Tokens& t, StackIOContext& c);
    void inputFileFormatVersion(const Tokens& t, StackIOContext& c);
    void inputFilledIn(const Tokens& t, StackIOContext& c);
    void inputFit(const Tokens& t, StackIOContext& c);
    void inputHidden3D(const Tokens& t, StackIOContext& c);
    void inputImage(const Tokens& t, StackIOContext& c);
    void inputImagesPath(const Tokens& t, StackIOContext& c);
    void inputInvertZAxis(const Tokens& t, StackIOContext& c);
    void inputAbsoluteImagesPathPolicy(const Tokens& t, StackIOContext& c);
    void inputLastSegmentedSlice(const Tokens& t, StackIOContext& c);
    void inputLastRegisteredSlice(const Tokens& t, StackIOContext& c);
    void inputLengthUnitScale(const Tokens& t, StackIOContext& c);
    void inputModel(const Tokens& t, StackIOContext& c);
    void inputModelItem(const Tokens& t, StackIOContext& c);
    void inputModelItemData(const Tokens& t, StackIOContext& c);
    void inputPixelAspect(const Tokens& t, StackIOContext& c);
    void inputPixelHeight(const Tokens& t, StackIOContext& c);
    void inputPixelWidth(const Tokens& t, StackIOContext& c);
    void inputPointsize(const Tokens& t, StackIOContext& c);
    void inputPose(const Tokens& t, StackIOContext& c);
    void inputPoseRotation(const Tokens& t, StackIOContext& c);
    void inputPoseShift(const Tokens& t, StackIOContext& c);
    void inputPoseZoom(const Tokens& t, StackIOContext& c);
    void inputAmbientLight(const Tokens& t, StackIOContext& c);
    void inputDiffuseLight(const Tokens& t, StackIOContext& c);
    void inputSpecularLight(const Tokens& t, StackIOContext& c);
    void inputPosition(const Tokens& t, StackIOContext& c);
    void inputPrimitive(const Tokens& t, StackIOContext& c);
    void inputRelPosition(const Tokens& t, StackIOContext& c);
    void inputRenderingMode(const Tokens& t, StackIOContext& c);
    void inputResampling(const Tokens& t, StackIOContext& c);
    void inputRotate(const Tokens& t, StackIOContext& c);
    void inputSample(const Tokens& t, StackIOContext& c);
    void inputSampleCoords(const Tokens& t, StackIOContext& c);
    void inputSampleValue(const Tokens& t, StackIOContext& c);
    void inputShift(const Tokens& t, StackIOContext& c);
    void inputSlice(const Tokens& t, StackIOContext& c);
    void inputSliceWidth(const Tokens& t, StackIOContext& c);
    void inputSliceHeight(const Tokens& t, StackIOContext& c);
    void inputStack(const Tokens& t, StackIOContext& c);
    void inputStackSlice(const Tokens& t, StackIOContext& c);
    void inputStandardImage(const Tokens& t, StackIOContext& c);
    void inputThickness(const Tokens& t, StackIOContext& c);
    void inputTransparency(const Tokens& t, StackIOContext& c);
    void inputVertexSymbol(const Tokens& t, StackIOContext& c);
};

#endif

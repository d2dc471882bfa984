/*
 * Reads a stack description file into a Stack. Lines come out of a bounded buffer, are joined into
 * statements ending in ";", cut into tokens and sent through a table of member functions indexed
 * by keyword. Each handler checks its argument count, takes its target from the StackIOContext and
 * either changes the stack or throws; handleStatement turns the exception into a log line, so one
 * bad statement does not stop the reading. The order of statements matters, because a handler acts
 * on the objects, defaults and format version set before it.
 */
#include "stack/stackreader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <locale>

#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "foundation/lengthunit.h"
#include "geometry/boundingbox.h"
#include "geometry/vertices.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagesourcefilemosaic.h"
#include "imaging/imagesourcevoxelmatrixplane.h"
#include "imaging/pixelcalibration.h"
#include "stack/calibrationcurve.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "stack/pose.h"
#include "stack/registration.h"
#include "stack/stack.h"
#include "stack/stackiocontext.h"
#include "stack/stackslice.h"
#include "stack/standardimage.h"
#include "stack/standardsample.h"

namespace {

// The range test is a single unsigned comparison: a character below tab wraps round to a large
// value and fails it like one above carriage return.
bool isBlank(char c)
{
    // A space, or one of tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= static_cast<unsigned char>('\r' - '\t');
}

// The decimal integer prefix of [p, last) as parseInteger reads it: an optional sign
// and the digits after it, saturated at the int limits, 0 without digits. Returns
// the end of what was read.
inline const char* integerPrefix(const char* p, const char* last, int& value)
{
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // Up to nine digits cannot leave the int range.
    const char* nineDigits = last - p > 9 ? p + 9 : last;
    // Short numbers, the usual case, are finished in this loop without any overflow check.
    std::uint32_t u = 0;
    for (; p < nineDigits && static_cast<unsigned char>(*p - '0') <= 9; ++p)
        u = u * 10 + static_cast<std::uint32_t>(*p - '0');
    // Also taken when there was no digit at all, with u still 0.
    if (p == last || static_cast<unsigned char>(*p - '0') > 9) {
        value = negative ? -static_cast<int>(u) : static_cast<int>(u);
        return p;
    }
    // Accumulated on as a negative number, whose range holds INT_MIN.
    std::int64_t v = -static_cast<std::int64_t>(u);
    for (; p < last && static_cast<unsigned char>(*p - '0') <= 9; ++p) {
        v = v * 10 - (*p - '0');
        // Held one below INT_MIN, the value still tells that the number was too large, and v * 10
        // stays within 64 bits however many digits follow. "2147483648" reaches INT_MIN exactly,
        // which is a valid negative result but is cut to 2147483647 without the sign.
        if (v < INT_MIN) v = static_cast<std::int64_t>(INT_MIN) - 1;
    }
    if (negative)
        value = v < INT_MIN ? INT_MIN : static_cast<int>(v);
    else
        value = -v > INT_MAX ? INT_MAX : static_cast<int>(-v);
    // The end is behind the last digit even for a saturated number, so the caller goes on at the
    // right place.
    return p;
}

// The vertex of one data token in [p, last): x from its integer prefix, y from the
// prefix after its first comma, or x again without a comma. With WordEnds the token
// ends at the first space too. Returns where the token ends.
template <bool WordEnds>
const char* vertexOf(const char* p, const char* last, int& x, int& y)
{
    // "12,34" gives 12 and 34, "7" gives 7 and 7, and "5x,6" gives 5 and 6, since what follows a
    // number up to the comma is skipped.
    p = integerPrefix(p, last, x);
    while (p < last && *p != ',' && !(WordEnds && *p == ' ')) ++p;
    // With WordEnds, "3 4,5" stops at the space with x and y both 3; the comma of the next word is
    // not looked at.
    if (p == last || *p != ',') {
        y = x;
        return p;
    }
    // Anything after the second number, such as a further comma, is skipped as part of the token.
    p = integerPrefix(p + 1, last, y);
    while (p < last && !(WordEnds && *p == ' ')) ++p;
    return p;
}

// The length of the longest prefix of d[0, n) in which every blank is a space that
// neither starts the text nor follows another blank, looked at in pieces of 32.
std::size_t single(const char* d, std::size_t n)
{
    // A leading blank has to be dropped, so nothing can stay in place.
    if (n == 0 || isBlank(d[0])) return 0;
    constexpr std::size_t piece = 32;
    // Starts at 1 because every character is compared with the one before it; the first is already
    // known not to be blank.
    std::size_t i = 1;
    for (; i + piece <= n; i += piece) {
        // Without branches, so that the piece is looked at as a whole.
        unsigned char bad = 0;
        for (std::size_t j = 0; j < piece; ++j) {
            const auto c = static_cast<unsigned char>(d[i + j]);
            const auto before = static_cast<unsigned char>(d[i + j - 1]);
            bad |= static_cast<unsigned char>(static_cast<unsigned char>(c - '\t') <= '\r' - '\t') |
                   static_cast<unsigned char>((c == ' ') & (before == ' '));
        }
        // A piece with a hit is left to the caller as a whole.
        if (bad) break;
    }
    // The result is 1 plus a multiple of 32 and may be less than what is really in order, as a
    // last short piece is not examined: 20 bytes give 1, and 70 bytes that need no change give 65.
    return i;
}

// How statement assembly ended.
enum class Assembled
{
    Statement,   // a statement (possibly empty)
    End,         // no line left, or only comments and blanks
    Unfinished,  // text without ";" dropped at the end of the input
    TooLong,     // a statement longer than the bound, not kept
};

// Whether [d, d + n) holds a character that is not blank.
bool hasText(const char* d, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (!isBlank(d[i])) return true;
    return false;
}

// Statement assembly over lines: next(line, good) gives the next line without its
// line feed, good false when the input ended it; false when no line is left. Lines
// starting with "#" are skipped, the rest of a line from a "#" dropped, and lines are
// joined as they are until one holds a ";". Then leading blanks are dropped, every
// run of blanks becomes one space, a trailing one goes, and so does the last
// character, the statement end. Input ending first gives an empty statement, and so
// does a statement of more than limit bytes, which is never copied whole.
template <class NextLine>
Assembled assembleStatement(NextLine&& next, std::string& statement, std::size_t limit)
{
    // The buffer is reused between statements, so its capacity is kept except after one that was
    // too long.
    statement.clear();
    std::string_view line;
    bool good = true;
    // The input has ended without a ";". Leftover text is told apart from mere blanks, because
    // read treats a file of text without any statement as not being a stack description.
    const auto unfinished = [&] {
        const Assembled how = hasText(statement.data(), statement.size()) ? Assembled::Unfinished : Assembled::End;
        statement.clear();
        return how;
    };
    for (;;) {
        if (!next(line, good)) return unfinished();
        const std::size_t hash = line.find('#');
        if (hash == 0) {
            // A comment may be the last line of the input, and then no further line may be asked
            // for.
            if (!good) return unfinished();
            continue;
        }
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        // The first test keeps limit - line.size() from wrapping below zero; the sum of both sizes
        // is never formed.
        if (line.size() > limit || statement.size() > limit - line.size()) {
            statement.clear();
            // Gives back the memory of what may be a very large partial statement.
            statement.shrink_to_fit();
            return Assembled::TooLong;
        }
        // Searched after the comment was cut off, so a ";" behind a "#" does not end a statement.
        const bool end = line.find(';') != std::string_view::npos;
        // No separator is put between lines: "MODEL " followed by "a;" gives "MODEL a", but
        // without the blank the words would run together.
        statement.append(line);
        // Tested before good, so a last line without a line feed still completes its statement.
        if (end) break;
        if (!good) return unfinished();
    }
    char* d = statement.data();
    const std::size_t n = statement.size();
    std::size_t out = 0;
    // Starting as if a blank had gone before drops the leading blanks.
    bool previous = true;
    // Text that is collapsed already (single spaces, none first) is left as it is.
    std::size_t i = single(d, n);
    if (i > 0) {
        out = i;
        previous = d[i - 1] == ' ';
    }
    for (; i < n; ++i) {
        const char c = d[i];
        const bool blank = isBlank(c);
        // The character is stored in any case and out moves on only when it is kept. As out never
        // passes i, the text can be rewritten in place.
        d[out] = blank ? ' ' : c;
        out += !(blank && previous);
        previous = blank;
    }
    statement.resize(out);
    // Blanks behind the ";", such as the carriage return of a CRLF line end, have to go first, or
    // the next line would remove a space and leave the ";". A blank before the ";" stays as a
    // trailing space.
    if (!statement.empty() && statement.back() == ' ') statement.pop_back();
    if (!statement.empty()) statement.pop_back();
    return Assembled::Statement;
}

// Lines of a stream read in large pieces, as getline would give them. A line that
// grows beyond limit bytes is given as it stands, with at least limit + 1 bytes, as
// the input's last: the buffer never holds more than limit + 1 bytes of one line.
class InputLines
{
public:
    // The buffer starts at 256 KiB, or at limit + 1 bytes when that is less, and grows only for
    // longer lines.
    InputLines(std::streambuf& in, std::size_t limit)
        : in_(in), limit_(limit), buffer_(std::min<std::size_t>(1u << 18, limit + 1))
    {
    }

    // The line is a view into the buffer and holds only until the next call, which may move or
    // reallocate the bytes.
    bool operator()(std::string_view& line, bool& good)
    {
        // Everything before this position has been searched, so a long line arriving in several
        // pieces is scanned once.
        std::size_t scanned = begin_;
        for (;;) {
            const void* found = scanned < end_ ? std::memchr(&buffer_[scanned], '\n', end_ - scanned) : nullptr;
            if (found) {
                const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
                line = std::string_view(&buffer_[begin_], at - begin_);
                // The line feed is counted as well, which keeps consumed equal to the position in
                // the file.
                consumed_ += at + 1 - begin_;
                begin_ = at + 1;
                good = true;
                return true;
            }
            scanned = end_;
            if (!more(scanned)) break;
        }
        // Reached at the end of the input and also when a line has outgrown the limit; both end
        // the reading.
        ended_ = true;
        if (begin_ == end_) return false;
        line = std::string_view(&buffer_[begin_], end_ - begin_);
        consumed_ += end_ - begin_;
        begin_ = end_;
        // The rest is given as a line, and good tells the caller that no line feed closed it.
        good = false;
        return true;
    }

    // Whether a line was ended by the input, or none was left (the stream's eof).
    bool ended() const { return ended_; }
    // Bytes of the input taken by the lines given so far.
    std::uint64_t consumed() const { return consumed_; }

private:
    // Reads on behind the unread bytes; scanned moves with them. False when nothing
    // more came.
    bool more(std::size_t& scanned)
    {
        // The unread part moves to the front, so that the buffer has to grow only when a single
        // line fills it.
        if (begin_ > 0) {
            std::memmove(buffer_.data(), &buffer_[begin_], end_ - begin_);
            end_ -= begin_;
            scanned -= begin_;
            begin_ = 0;
        }
        // No line feed was found in more than limit bytes. Returning false hands the line over as
        // it is, and the assembly, using the same limit, reports it as too long.
        if (end_ > limit_) return false;
        if (end_ == buffer_.size()) {
            // Doubled, or straight to the most a line may take once that is near.
            const std::size_t grown = buffer_.size() * 2;
            // The size is capped at limit + 1, the one extra byte being what shows that the limit
            // was passed.
            buffer_.resize(grown >= limit_ ? limit_ + 1 : grown);
        }
        const std::streamsize got =
            in_.sgetn(&buffer_[end_], static_cast<std::streamsize>(buffer_.size() - end_));
        if (got <= 0) return false;
        end_ += static_cast<std::size_t>(got);
        return true;
    }

    // Borrowed: the stream buffer must outlive this object.
    std::streambuf& in_;
    std::size_t limit_;
    std::vector<char> buffer_;
    // Unread bytes are those from begin_ up to, but not including, end_.
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;
    bool ended_ = false;
};

// Whether the path names a regular file (links followed); opening anything else
// (a FIFO, a device, a directory) could block or read without end.
bool isRegularFile(const std::string& path)
{
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

float toFloat(double v)
{
    // Clamped first, because converting a double outside the float range is undefined.
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// The count includes the keyword, so a statement with one argument asks for 2.
void requireCount(const StackReader::Tokens& t, std::size_t n)
{
    if (t.size() != n) throw StackReader::NumArgsError();
}

// Lets a handler take its target in one expression and turns a missing one into the "invalid in
// this context" message.
template <class P>
P* require(P* p)
{
    if (!p) throw StackReader::ContextError();
    return p;
}

Stack& stackOf(const StackIOContext& c)
{
    return *require(c.getStack());
}

// Without a current slice the pixel statements describe the stack's default, which newSlice copies
// into the slices added later.
PixelCalibration calibrationOf(const StackIOContext& c)
{
    if (StackSlice* s = c.getSlice()) return s->getPixelCalibration();
    return stackOf(c).getDefaultPixelCalibration();
}

// Must choose its target by the same test as calibrationOf, so that a value read from a slice goes
// back to that slice.
void setCalibration(const StackIOContext& c, const PixelCalibration& p)
{
    if (StackSlice* s = c.getSlice()) {
        s->setPixelCalibration(p);
    } else {
        stackOf(c).setDefaultPixelCalibration(p);
    }
}

const char* const kImageWhere = "void StackReader::inputImage(const Tokens&, StackIOContext&)";
const char* const kSliceWhere = "void StackReader::inputSlice(const Tokens&, StackIOContext&)";
const char* const kStackSliceWhere = "void StackReader::inputStackSlice(const Tokens&, StackIOContext&)";

}  // namespace

// Indexed by the keyword's number, so the entries must stand in the order of the Keyword
// enumeration: KeywordBeginCap is 1 and finds inputBeginCapFlag. A new keyword needs its handler
// at the same place here.
const StackReader::Handler StackReader::handlers[StackIO::NumKeywords] = {
    &StackReader::inputAnnotation,
    &StackReader::inputBeginCapFlag,
    &StackReader::inputBrilliancy,
    &StackReader::inputCalibrationCurve,
    &StackReader::inputColor,
    &StackReader::inputEcoRendering,
    &StackReader::inputEndCapFlag,
    &StackReader::inputFileFormatVersion,
    &StackReader::inputFilledIn,
    &StackReader::inputFit,
    &StackReader::inputHidden3D,
    &StackReader::inputImage,
    &StackReader::inputImagesPath,
    &StackReader::inputInvertZAxis,
    &StackReader::inputAbsoluteImagesPathPolicy,
    &StackReader::inputLastSegmentedSlice,
    &StackReader::inputLastRegisteredSlice,
    &StackReader::inputLengthUnitScale,
    &StackReader::inputModel,
    &StackReader::inputModelItem,
    &StackReader::inputModelItemData,
    &StackReader::inputPixelAspect,
    &StackReader::inputPixelHeight,
    &StackReader::inputPixelWidth,
    &StackReader::inputPointsize,
    &StackReader::inputPose,
    &StackReader::inputPoseRotation,
    &StackReader::inputPoseShift,
    &StackReader::inputPoseZoom,
    &StackReader::inputAmbientLight,
    &StackReader::inputDiffuseLight,
    &StackReader::inputSpecularLight,
    &StackReader::inputPosition,
    &StackReader::inputPrimitive,
    &StackReader::inputRelPosition,
    &StackReader::inputRenderingMode,
    &StackReader::inputResampling,
    &StackReader::inputRotate,
    &StackReader::inputSample,
    &StackReader::inputSampleCoords,
    &StackReader::inputSampleValue,
    &StackReader::inputShift,
    &StackReader::inputSlice,
    &StackReader::inputSliceWidth,
    &StackReader::inputSliceHeight,
    &StackReader::inputStack,
    &StackReader::inputStackSlice,
    &StackReader::inputStandardImage,
    &StackReader::inputThickness,
    &StackReader::inputTransparency,
    &StackReader::inputVertexSymbol,
};

StackReader::StackReader() = default;

StackReader::~StackReader() = default;

// "12abc" gives 12 and "abc" gives 0; numbers beyond int stop at its limits, so there is no
// failure to test for.
int StackReader::parseInteger(std::string_view token)
{
    int value;
    integerPrefix(token.data(), token.data() + token.size(), value);
    return value;
}

double StackReader::parseReal(std::string_view token)
{
    std::size_t i = 0;
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading "+".
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    const char* first = token.data() + i;
    const char* last = token.data() + token.size();
    // Decimal only: a digit, or a point and a digit, must come first.
    const bool digit = first < last && *first >= '0' && *first <= '9';
    const bool point = first + 1 < last && *first == '.' && first[1] >= '0' && first[1] <= '9';
    // This also keeps out "inf" and "nan", which from_chars would read as numbers.
    if (!digit && !point) return 0.0;
    double value = 0.0;
    // Reads the longest number at the front, so "1.5mm" gives 1.5 and "0x1F" gives 0.
    const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars leaves value unchanged in this case, so the replacement is chosen here: "1e999"
    // becomes DBL_MAX and "1e-999" becomes 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large, or too small: the exponent's sign tells which.
        bool tiny = false;
        for (const char* p = first; p < r.ptr; ++p) {
            if ((*p == 'e' || *p == 'E') && p + 1 < r.ptr && p[1] == '-') tiny = true;
        }
        value = tiny ? 0.0 : DBL_MAX;
    } else if (r.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// Only "1" and "true" are true; every other text, "TRUE" and "yes" included, is false and raises
// no error.
bool StackReader::parseBoolean(std::string_view token)
{
    if (token.size() <= 1) return token == "1";
    return token == "true";
}

// Returns false only when the file is not a regular one or cannot be opened. Errors in its content
// still give true, so the caller has to look at getNumFatalErrors and the log as well.
bool StackReader::read(Stack& stack, const std::string& filename)
{
    std::string name = filename;
    if (FileInfo::suffixName(filename) != "sdf") name += ".sdf";
    clearLog();
    setNumFatalErrors(0);
    // The slice index is known by the stack's address alone, and a new stack may lie where an
    // earlier one was.
    indexedStack_ = nullptr;

    if (!isRegularFile(name)) return false;
    std::ifstream in(name, std::ios::in | std::ios::binary);
    if (!in.is_open()) return false;
    // Numbers never depend on the user's locale; nothing process-wide is changed.
    in.imbue(std::locale::classic());

    struct stat s;
    // Starts at 1, so that the percentage below never divides by zero.
    std::uint64_t total = 1;
    if (::stat(name.c_str(), &s) == 0 && s.st_size > 0) total = static_cast<std::uint64_t>(s.st_size);

    notifyStarted("Reading " + name + "...");
    notifyProgressed(0u, 100u);

    StackIOContext context;
    context.setStack(&stack);
    context.setStackFilename(name);
    const std::string dir = FileInfo::dirName(name);
    stack.setImagesPath(dir.empty() ? std::string(".") : dir);
    context.setImagesPath(stack.getImagesPath());
    // Valid until the file states its own version. The statements before that are read by the
    // older path rules.
    setFileFormatVersion(1.0f);

    // Works on the stream's buffer directly and bounds a line by the same length as a statement.
    InputLines lines(*in.rdbuf(), MaxStatementLength);
    std::string statement;
    Tokens tokens;
    std::uint64_t done = 0;
    unsigned int percent = 0;
    bool anyStatement = false;
    while (!lines.ended()) {
        const Assembled how = assembleStatement(lines, statement, MaxStatementLength);
        if (how == Assembled::TooLong) {
            addLog("Error: " + name + ": Statement longer than " + std::to_string(MaxStatementLength) + " bytes.");
            addFatalError();
            // The rest of an overlong statement cannot be told from new statements, so reading
            // ends; what was read before stays in the stack.
            break;
        }
        // Text with no statement end at all is not a stack description.
        if (how == Assembled::Unfinished && !anyStatement) {
            addLog("Error: " + name + ": Not a stack description file.");
            addFatalError();
            break;
        }
        // Besides the end of the input, a lone ";" gives an empty statement and ends the reading
        // too.
        if (statement.empty()) break;
        anyStatement = true;
        // Tells newSlice how much input is still to come, which bounds the size of a mosaic; 0
        // when nothing is left or the file has grown beyond the size measured at the start.
        bytesLeft_ = 0;
        if (!lines.ended() && lines.consumed() < total) bytesLeft_ = static_cast<long long>(total - lines.consumed());
        // Vertex data without quotes is read in place; everything else as tokens.
        const std::size_t space = statement.find(' ');
        const std::string_view first = std::string_view(statement).substr(0, space);
        // A quote may hold a token together across spaces, which reading in place does not handle.
        if (getKeyword(first) == KeywordModelItemData && statement.find('"') == std::string::npos) {
            const std::string_view data =
                space == std::string::npos ? std::string_view() : std::string_view(statement).substr(space + 1);
            handleStatement(std::string(first), [&] { inputModelItemData(data, context); });
        } else {
            splitItemString(tokens, statement);
            // There is a first token, because a non-empty statement begins with a character that
            // is not blank.
            handleStatement(tokens.front(), [&] { parseTokens(tokens, context); });
        }
        done += statement.size() + 1;
        const std::uint64_t p = done * 100 / total;
        // An estimate: the size is taken after blanks and comments were removed, with 1 added for
        // the ";". It is capped in case the file grew while being read.
        const unsigned int now = p > 100 ? 100u : static_cast<unsigned int>(p);
        if (now != percent) {
            percent = now;
            notifyProgressed(percent, 100u);
        }
    }

    // Done once after all statements, because the aspect, width and height each arrive in a
    // statement of their own.
    PixelCalibration calibration = stack.getDefaultPixelCalibration();
    calibration.compute();
    stack.setDefaultPixelCalibration(calibration);
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        StackSlice* slice = stack.getSlice(i);
        PixelCalibration c = slice->getPixelCalibration();
        c.compute();
        slice->setPixelCalibration(c);
    }

    // Observers get a final 100 percent exactly once, also when the estimate stayed below it or
    // the reading broke off.
    if (percent != 100) notifyProgressed(100u, 100u);
    notifyFinished("");
    return true;
}

// The first matching handler is taken, so the specific kinds stand before the general Exception.
// Only a FileError is counted as fatal here; other exceptions are logged, and a handler that
// considers one fatal counts it before throwing.
template <class Parse>
void StackReader::handleStatement(const std::string& k, Parse&& parse)
{
    try {
        parse();
    } catch (const KeywordError&) {
        addLog("Error on " + k + ": unknown keyword (ignored).");
    } catch (const NumArgsError&) {
        addLog("Error on " + k + ": invalid number of arguments.");
    } catch (const ContextError&) {
        addLog("Error: " + k + " is invalid in this context.");
    } catch (const ArgValueError&) {
        addLog("Error on " + k + ": invalid argument.");
    } catch (const FileError& e) {
        addLog("Error: " + e.getFile() + ": " + e.getWhat() + ".");
        addFatalError();
    } catch (const Exception& e) {
        addLog("Error on " + k + ": " + e.getWhat() + ".");
    }
}

// Assembles a statement as read does, but from any stream and with no bound on its length. Line by
// line reading takes nothing beyond the line that holds the ";", so the next call can go on from
// there.
std::string StackReader::readItemString(std::istream& in)
{
    std::string statement;
    std::string text;
    assembleStatement(
        [&](std::string_view& line, bool& good) {
            std::getline(in, text);
            // getline fails only when there was nothing to read. A last line without a line feed
            // sets eof alone and is passed on with good false.
            if (in.fail()) return false;
            line = text;
            good = in.good();
            return true;
        },
        statement, std::string().max_size());
    return statement;
}

// Cuts at single spaces and joins the words of a quoted token again: in MODEL "a b" the word "a
// opens, b" closes, and after the quotes are taken off the tokens are MODEL and a b.
void StackReader::splitItemString(Tokens& tokens, const std::string& statement)
{
    tokens.clear();
    bool open = false;
    std::size_t start = 0;
    const std::size_t size = statement.size();
    while (start < size) {
        std::size_t space = statement.find(' ', start);
        if (space == std::string::npos) space = size;
        const std::string_view word(statement.data() + start, space - start);
        start = space + 1;
        if (open) {
            std::string& last = tokens.back();
            last += ' ';
            last += word;
            // An empty word stands for a second space in a row and leaves the quoted token open.
            open = word.empty() || word.back() != '"';
        } else {
            tokens.emplace_back(word);
            // A quote standing alone does not open a token, so a quoted text cannot start with a
            // plain space; encodeText writes such a space as an escape.
            open = word.size() > 1 && word.front() == '"' && word.back() != '"';
        }
    }
    for (std::string& t : tokens) {
        if (!t.empty() && t.front() == '"' && t.back() == '"') {
            t.pop_back();
            // The token may have been a single quote, which is empty after the removal above.
            if (!t.empty()) t.erase(0, 1);
        }
    }
}

void StackReader::parseTokens(const Tokens& tokens, StackIOContext& context)
{
    if (tokens.empty()) throw KeywordError();
    const Keyword k = getKeyword(tokens.front());
    // KeywordUnknown is one past the last entry of handlers, so it has to be stopped before the
    // table is used.
    if (k == KeywordUnknown) throw KeywordError();
    (this->*handlers[k])(tokens, context);
}

std::string StackReader::resolveImageFile(const std::string& file, const StackIOContext& context) const
{
    // From 1.01 on the name is joined to the current images path even if it is absolute; before
    // that an absolute name was kept and a relative one belonged to the stack's images path.
    if (ensureFileFormatVersion(1.01)) return context.getImagesPath() + "/" + file;
    if (FileInfo::isAbsolutePath(file)) return file;
    return stackOf(context).getImagesPath() + "/" + file;
}

// kind 0: a slice with an image file; 1: an empty mosaic; 2: a voxel-matrix plane.
void StackReader::newSlice(const Tokens& t, StackIOContext& c, int kind)
{
    Stack& stack = stackOf(c);
    std::unique_ptr<ImageSource> source;
    // Holds an image error until the slice is in the stack. A slice whose image is missing still
    // takes its place, and the statements that follow still apply to it.
    std::exception_ptr failure;
    if (kind == 1) {
        // Refusing the size happens before anything is allocated or added. The product is formed
        // as long long, as two accepted ints could overflow an int.
        const int rows = parseInteger(t[2]);
        const int cols = parseInteger(t[3]);
        // Rows and columns beyond what the rest of the file could fill are refused.
        if (rows < 0 || cols < 0 || rows > MaxMosaicTiles || cols > MaxMosaicTiles ||
            static_cast<long long>(rows) * cols > MaxMosaicTiles ||
            std::max(rows, cols) > std::max(bytesLeft_, MosaicSlack)) {
            throw ArgValueError();
        }
        source = std::make_unique<ImageSourceFileMosaic>(rows, cols);
    } else {
        int plane = 0;
        if (kind == 2) {
            plane = parseInteger(t[3]);
            if (plane < 0) throw ArgValueError();
        }
        const std::string file = resolveImageFile(decodeText(t[2]), c);
        try {
            if (kind == 0) {
                auto s = std::make_unique<ImageSourceFile>();
                ImageSourceFile& f = *s;
                // Ownership moves to source before the file is checked, so that after a failure
                // the slice still gets an image source of the right type; f stays valid because
                // the object itself does not move.
                source = std::move(s);
                FileInfo::requireRegularFile(file, kSliceWhere);
                f.setFilename(file);
            } else {
                auto s = std::make_unique<ImageSourceVoxelMatrixPlane>();
                ImageSourceVoxelMatrixPlane& v = *s;
                source = std::move(s);
                v.setPlane(plane);
                FileInfo::requireRegularFile(file, kStackSliceWhere);
                v.setVoxelMatrixFilename(file);
            }
        } catch (const FileError&) {
            // Not counted here: handleStatement counts a FileError when it is thrown again below.
            failure = std::current_exception();
        } catch (const Exception&) {
            // An image error that names no file still fails the slice's image.
            addFatalError();
            failure = std::current_exception();
        }
    }
    // Name, calibration and position are set before addSlice, and findSlice relies on the name
    // being there.
    auto* slice = new StackSlice;
    slice->setImageSource(std::move(source));
    slice->setName(decodeText(t[1]));
    // A copy of the default as it is now; a later change of the default does not reach this slice.
    slice->setPixelCalibration(stack.getDefaultPixelCalibration());
    slice->setRelativePosition(stack.getDefaultRelativePosition());
    slice->setStack(&stack);
    stack.addSlice(slice);
    c.setSlice(slice);
    if (failure) std::rethrow_exception(failure);
}

void StackReader::inputSlice(const Tokens& t, StackIOContext& c)
{
    // Three tokens are a name and an image file, four are a name with the rows and columns of a
    // mosaic whose tiles follow in IMAGE statements.
    if (t.size() != 3 && t.size() != 4) throw NumArgsError();
    stackOf(c);
    newSlice(t, c, t.size() == 3 ? 0 : 1);
}

void StackReader::inputStackSlice(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 4);
    stackOf(c);
    newSlice(t, c, 2);
}

void StackReader::inputImage(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 4);
    StackSlice* slice = require(c.getSlice());
    auto* mosaic = dynamic_cast<ImageSourceFileMosaic*>(slice->getModifiableImageSource());
    // The cast gives null for slices with a single image or a voxel-matrix plane, which have no
    // tiles to set.
    if (!mosaic) throw ContextError();
    const int row = parseInteger(t[1]);
    const int col = parseInteger(t[2]);
    // Rows and columns count from 1 in the file and from 0 in the mosaic.
    if (row < 1 || row > mosaic->getRows() || col < 1 || col > mosaic->getCols()) throw ArgValueError();
    const std::string file = resolveImageFile(decodeText(t[3]), c);
    try {
        FileInfo::requireRegularFile(file, kImageWhere);
        // In place: the slice's own source takes the tile.
        mosaic->setFilename(row - 1, col - 1, file);
    } catch (const Exception& e) {
        addFatalError();
        // Rethrown as a plain Exception, so that handleStatement does not take it for a FileError
        // and count it as fatal a second time.
        Exception plain;
        plain.setWhere(e.getWhere());
        plain.setWhat(e.getWhat());
        plain.addCall(kImageWhere);
        throw plain;
    }
}

void StackReader::inputImagesPath(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    Stack& stack = stackOf(c);
    const std::string p = decodeText(t[1]);
    const bool absolute = FileInfo::isAbsolutePath(p);
    // From 1.01 on the path only guides the reading and is kept in the context; for older files it
    // becomes the stack's own path, together with the policy.
    if (ensureFileFormatVersion(1.01)) {
        c.setImagesPath(absolute ? p : FileInfo::dirName(c.getStackFilename()) + p);
    } else {
        stack.setAbsoluteImagesPathPolicy(absolute);
        stack.setImagesPath(absolute ? p : stack.getImagesPath() + p);
    }
}

void StackReader::inputAnnotation(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    if (StackSlice* s = c.getSlice()) {
        s->setAnnotation(importString(t[1]));
    } else {
        stackOf(c).setAnnotation(importString(t[1]));
    }
}

void StackReader::inputBeginCapFlag(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    // Needs a current model. Making an item or a slice current ends the model, so the model's
    // properties have to come before its first item.
    require(c.getModelProperties())->setBeginCapFlag(parseBoolean(t[1]));
}

void StackReader::inputEndCapFlag(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getModelProperties())->setEndCapFlag(parseBoolean(t[1]));
}

void StackReader::inputBrilliancy(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    // Read as an integer, so a fraction in the file is cut off: "12.7" gives 12.
    require(c.getModelProperties())->setSurfaceShininess(static_cast<float>(parseInteger(t[1])));
}

void StackReader::inputTransparency(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getModelProperties())->setSurfaceOpacity(static_cast<float>(parseInteger(t[1])));
}

void StackReader::inputEcoRendering(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getModelProperties())->setEconomicRendering(parseBoolean(t[1]));
}

void StackReader::inputPrimitive(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    ModelProperties* p = require(c.getModelProperties());
    const MPrimitive g = ModelProperties::toPrimitive(t[1]);
    // The names are turned into enumerators, and anything outside the known range is refused
    // before the model is changed.
    if (g < Polygon || g > Polypoint) throw ArgValueError();
    p->setGeometry(g);
}

void StackReader::inputRenderingMode(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    ModelProperties* p = require(c.getModelProperties());
    const RenderingMode m = ModelProperties::toRenderingMode(t[1]);
    if (m < DotRendering || m > SurfaceRendering) throw ArgValueError();
    p->setRenderingMode(m);
}

void StackReader::inputResampling(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 3);
    ModelProperties* p = require(c.getModelProperties());
    const int width = parseInteger(t[1]);
    const int height = parseInteger(t[2]);
    // Sizes of a mesh to build, within what a mesh of a model may take.
    if (width < 0 || height < 0 || width > MaxResampling || height > MaxResampling ||
        static_cast<long long>(width) * height > MaxResamplingPoints) {
        throw ArgValueError();
    }
    p->setQuadMeshWidth(static_cast<unsigned int>(width));
    p->setQuadMeshHeight(static_cast<unsigned int>(height));
}

void StackReader::inputColor(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 4);
    // The target is the current model's default for its items, or the current item itself.
    ModelItemProperties* p = require(c.getModelItemProperties());
    Vector<int> color(3);
    // Only the low byte is kept, so 300 gives 44 and -1 gives 255.
    for (int i = 0; i < 3; ++i) color[i] = parseInteger(t[static_cast<std::size_t>(i) + 1]) & 255;
    p->setColor(color);
}

void StackReader::inputFilledIn(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getModelItemProperties())->setVertexSymbolFilling(parseBoolean(t[1]));
}

void StackReader::inputHidden3D(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    // The file states what is hidden and the property what is visible, hence the negation.
    require(c.getModelItemProperties())->setRenderingVisibility(!parseBoolean(t[1]));
}

void StackReader::inputPointsize(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getModelItemProperties())->setPointSize(static_cast<float>(parseInteger(t[1])));
}

void StackReader::inputThickness(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getModelItemProperties())->setLineWidth(static_cast<float>(parseInteger(t[1])));
}

void StackReader::inputVertexSymbol(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    ModelItemProperties* p = require(c.getModelItemProperties());
    const VertexSymbol s = ModelItemProperties::toVertexSymbol(t[1]);
    if (s < CubeSymbol || s > TetrahedronSymbol) throw ArgValueError();
    p->setVertexSymbol(s);
}

void StackReader::inputFileFormatVersion(const Tokens& t, StackIOContext&)
{
    requireCount(t, 2);
    // Takes effect for the statements that follow; images read before it were resolved by the
    // rules of the version valid then.
    setFileFormatVersion(toFloat(parseReal(t[1])));
}

void StackReader::inputFit(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    CalibrationCurve* curve = require(c.getCalibrationCurve());
    // The three names must match exactly, including upper and lower case.
    int kind;
    if (t[1] == "Linear") {
        kind = 0;
    } else if (t[1] == "Polynomial2") {
        kind = 1;
    } else if (t[1] == "Polynomial3") {
        kind = 2;
    } else {
        throw ValueError();
    }
    curve->setFitKind(kind);
}

void StackReader::inputInvertZAxis(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    stackOf(c).setInvertedZAxis(parseBoolean(t[1]));
}

void StackReader::inputAbsoluteImagesPathPolicy(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    stackOf(c).setAbsoluteImagesPathPolicy(parseBoolean(t[1]));
}

void StackReader::inputLastSegmentedSlice(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    stackOf(c).setLastSegmentedSlice(decodeText(t[1]));
}

void StackReader::inputLastRegisteredSlice(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    stackOf(c).setLastRegisteredSlice(decodeText(t[1]));
}

void StackReader::inputLengthUnitScale(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    Stack& stack = stackOf(c);
    // The unit is changed through a copy that is set back, so whatever else it holds is kept.
    LengthUnit unit = stack.getLengthUnit();
    unit.setScale(parseInteger(t[1]));
    stack.setLengthUnit(unit);
}

void StackReader::inputStack(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    stackOf(c).setName(decodeText(t[1]));
}

void StackReader::inputModel(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    Stack& stack = stackOf(c);
    auto* model = new Model;
    model->setName(decodeText(t[1]));
    stack.addModel(model);
    // The context only borrows the pointer that was given to the stack.
    c.setModel(model);
}

// Finds a slice by name through an index that grows with the stack, so that a file with many items
// does not search all slices for each of them.
int StackReader::findSlice(const Stack& stack, const std::string& name)
{
    // Another stack, or one with fewer slices than were indexed, makes the stored positions
    // meaningless.
    if (indexedStack_ != &stack || indexedSlices_ > stack.getNumSlices()) {
        indexedStack_ = &stack;
        indexedSlices_ = 0;
        sliceIndex_.clear();
    }
    // Slices are named before they are added, so the names of those indexed stay.
    for (; indexedSlices_ < stack.getNumSlices(); ++indexedSlices_)
        sliceIndex_.emplace(stack.getSlice(indexedSlices_)->getName(), indexedSlices_);
    const auto found = sliceIndex_.find(name);
    // The name is compared once more, and a mismatch or a missing entry falls back to the stack's
    // own search. As emplace keeps the first entry, the index gives the lowest position among
    // slices of one name.
    if (found != sliceIndex_.end() && stack.getSlice(found->second)->getName() == name) return found->second;
    return stack.findSlice(name);
}

void StackReader::inputModelItem(const Tokens& t, StackIOContext& c)
{
    // Comes before every check, so that after a refused item its data statement fails for lack of
    // an item instead of overwriting the previous one.
    c.setItem(nullptr);
    requireCount(t, 3);
    Stack& stack = stackOf(c);
    // The most recent model of that name: the writer puts a model's items right
    // after it, so that models of one name keep their own items.
    const std::string name = decodeText(t[1]);
    int m = stack.getNumModels() - 1;
    while (m >= 0 && stack.getModel(m)->getName() != name) --m;
    const int s = findSlice(stack, decodeText(t[2]));
    // Both are checked before the item is created, so a refusal leaves nothing behind.
    if (m < 0 || s < 0) throw ArgValueError();
    auto* item = new ModelItem;
    item->setModel(stack.getModel(m));
    item->setSlice(stack.getSlice(s));
    // The item is attached only once it knows both its model and its slice.
    item->attach();
    c.setItem(item);
}

template <class Pairs>
void StackReader::setItemData(std::size_t n, const Pairs& pair, StackIOContext& c)
{
    // Shared by the two forms of vertex data: pair(i, x, y) supplies vertex i and is called once
    // for each i in ascending order, which the in-place form depends on.
    if (n < 1) throw NumArgsError();
    ModelItem* item = require(c.getItem());
    // The vertex list counts in int, so a larger number would not survive the cast below.
    if (n > static_cast<std::size_t>(INT_MAX)) throw ArgValueError();
    const int size = static_cast<int>(n);
    Vertices<int> list(2, size, size, 0);
    // A new list of its own: vertex i at server position i, written through the blocks.
    VertexServer<int>& server = *list.getServer();
    // One loop for both ways of access; at(i) gives the address of the two coordinates of vertex
    // i.
    auto fill = [&](auto at) {
        for (int i = 0; i < size; ++i) {
            int* v = at(i);
            pair(i, v[0], v[1]);
        }
    };
    if (server.inPlace())
        fill(VertexServer<int>::Cursor<int>(server));
    else
        fill([&list](int i) { return list.vertex(i).data(); });
    item->exchangeVertices(list);
    const Model* model = item->getModel();
    // Closed contours are all stored counter-clockwise, whatever their direction in the file. Open
    // contours and points keep theirs, as does an item whose model defines no geometry.
    if (model && model->getProperties().definesGeometry() && model->getProperties().getGeometry() == Polygon &&
        item->isClockwise()) {
        item->setClockwise(false);
    }
}

void StackReader::inputModelItemData(const Tokens& t, StackIOContext& c)
{
    // The first token is the keyword and does not count as a vertex.
    setItemData(
        t.empty() ? 0 : t.size() - 1,
        [&t](int i, int& x, int& y) {
            const std::string& token = t[static_cast<std::size_t>(i) + 1];
            vertexOf<false>(token.data(), token.data() + token.size(), x, y);
        },
        c);
}

void StackReader::inputModelItemData(std::string_view data, StackIOContext& c)
{
    // Words are single-space separated; a trailing space ends the last one.
    std::size_t n = static_cast<std::size_t>(std::count(data.begin(), data.end(), ' '));
    if (!data.empty() && data.back() != ' ') ++n;
    const char* p = data.data();
    const char* last = p + data.size();
    // The words are read in order, each once.
    setItemData(
        n,
        [&](int, int& x, int& y) {
            // p carries the position from one call to the next, so the index is not needed as long
            // as the calls come in order.
            p = vertexOf<true>(p, last, x, y);
            if (p < last) ++p;
        },
        c);
}

void StackReader::inputPixelAspect(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    // Each pixel statement replaces one value in a copy and writes it back, leaving those of
    // earlier statements; read computes the calibration after the last statement.
    PixelCalibration p = calibrationOf(c);
    p.setAspectRatio(toFloat(parseReal(t[1])));
    setCalibration(c, p);
}

void StackReader::inputPixelHeight(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    PixelCalibration p = calibrationOf(c);
    p.setPixelHeight(toFloat(parseReal(t[1])));
    setCalibration(c, p);
}

void StackReader::inputPixelWidth(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    PixelCalibration p = calibrationOf(c);
    p.setPixelWidth(toFloat(parseReal(t[1])));
    setCalibration(c, p);
}

void StackReader::inputRelPosition(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    const float d = toFloat(parseReal(t[1]));
    // Without a current slice this sets the default that newSlice gives to slices added later.
    if (StackSlice* s = c.getSlice()) {
        s->setRelativePosition(d);
    } else {
        stackOf(c).setDefaultRelativePosition(d);
    }
}

void StackReader::inputPosition(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    // An absolute position belongs to one slice and has no default in the stack, so a current
    // slice is required.
    require(c.getSlice())->setAbsolutePosition(toFloat(parseReal(t[1])));
}

void StackReader::inputRotate(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    StackSlice* s = require(c.getSlice());
    // Rotation and shift come in separate statements, so each changes only its part of the
    // existing registration.
    Registration r = s->getRegistration();
    r.setRotationAngle(toFloat(parseReal(t[1])));
    s->setRegistration(r);
}

void StackReader::inputShift(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 3);
    StackSlice* s = require(c.getSlice());
    Registration r = s->getRegistration();
    r.setHorShift(parseInteger(t[1]));
    r.setVerShift(parseInteger(t[2]));
    s->setRegistration(r);
}

void StackReader::inputSliceWidth(const Tokens& t, StackIOContext& c)
{
    // The statement is checked for its place and its argument count, but the value is not stored;
    // the same holds for the height.
    require(c.getSlice());
    requireCount(t, 2);
}

void StackReader::inputSliceHeight(const Tokens& t, StackIOContext& c)
{
    require(c.getSlice());
    requireCount(t, 2);
}

void StackReader::inputPose(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    Stack& stack = stackOf(c);
    auto* pose = new Pose;
    pose->setName(decodeText(t[1]));
    // Name and stack are set before the pose is attached.
    pose->setStack(stack);
    pose->attach();
    c.setPose(pose);
}

void StackReader::inputPoseRotation(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 4);
    // A pose stays current until the next POSE statement, as no other setter of the context clears
    // it.
    Pose* p = require(c.getPose());
    p->setXRotation(parseInteger(t[1]));
    p->setYRotation(parseInteger(t[2]));
    p->setZRotation(parseInteger(t[3]));
}

void StackReader::inputPoseShift(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 3);
    Pose* p = require(c.getPose());
    p->setXTranslation(parseInteger(t[1]));
    p->setYTranslation(parseInteger(t[2]));
}

void StackReader::inputPoseZoom(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getPose())->setZoom(parseInteger(t[1]));
}

void StackReader::inputAmbientLight(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getPose())->setAmbientLight(parseInteger(t[1]));
}

void StackReader::inputDiffuseLight(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getPose())->setDiffuseLight(parseInteger(t[1]));
}

void StackReader::inputSpecularLight(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getPose())->setSpecularLight(parseInteger(t[1]));
}

void StackReader::inputStandardImage(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 3);
    Stack& stack = stackOf(c);
    auto* image = new StandardImage;
    image->setName(decodeText(t[1]));
    image->setStack(stack);
    stack.addStandardImage(image);
    // Ends the current slice, model, item and curve, so a calibration curve that follows belongs
    // to this image.
    c.setStandardImage(image);
}

void StackReader::inputCalibrationCurve(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    StandardImage* image = c.getStandardImage();
    StackSlice* slice = c.getSlice();
    // Exactly one of the two must be current; with both or neither the statement has no clear
    // target.
    if ((image != nullptr) == (slice != nullptr)) throw ContextError();
    const std::string name = decodeText(t[1]);
    if (slice) {
        static_cast<const Stack&>(stackOf(c)).getCalibration(name);
        return;
    }
    auto* curve = new CalibrationCurve(*image);
    curve->setName(name);
    image->setCalibrationCurve(curve);
    // Ends the standard image, so the samples that follow go to the curve and a second curve needs
    // a new STANDARDIMAGE statement.
    c.setCalibrationCurve(curve);
}

void StackReader::inputSample(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    CalibrationCurve* curve = require(c.getCalibrationCurve());
    auto* sample = new StandardSample;
    sample->name = decodeText(t[1]);
    curve->addSample(sample);
    // The curve remains current, so that any number of samples can follow it, each with its own
    // coordinates and value.
    c.setSample(sample);
}

void StackReader::inputSampleCoords(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 5);
    StandardSample* s = require(c.getSample());
    Vector<int> a(2);
    Vector<int> b(2);
    a[0] = parseInteger(t[1]);
    a[1] = parseInteger(t[2]);
    b[0] = parseInteger(t[3]);
    b[1] = parseInteger(t[4]);
    // The box is made from two points, the first two numbers being one and the last two the other.
    s->coordinates = BoundingBox<int>(a, b);
}

void StackReader::inputSampleValue(const Tokens& t, StackIOContext& c)
{
    requireCount(t, 2);
    require(c.getSample())->value = parseReal(t[1]);
}

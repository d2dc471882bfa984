/*
 * Writes a stack as text statements, each closed by EOL. write() first checks the slice names,
 * then sends the stack's settings, the slices, the models and the poses in that order to one
 * temporary file, and commits it at the end. Each part formats through its own StatementBuffer on
 * the shared stream, so each must flush before the next begins. Slice values equal to the stack's
 * defaults are left out, and ImagesPaths remembers the last directory written so that neighbouring
 * slices share one statement.
 */
#include "stack/stackwriter.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <unordered_map>

#include <unistd.h>

#include "foundation/atomicfile.h"
#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "foundation/lengthunit.h"
#include "foundation/system.h"
#include "imaging/imagesource.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagesourcefilemosaic.h"
#include "imaging/imagesourcevoxelmatrixplane.h"
#include "imaging/pixelcalibration.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "stack/pose.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

namespace {

// Statements are formatted into one buffer, handed to the stream in large blocks.
class StatementBuffer
{
public:
    // The size is checked after a whole statement, so the text can grow past Block; the extra 4096
    // bytes let a short last statement do this without a reallocation.
    explicit StatementBuffer(std::ostream& out) : out_(out) { text_.reserve(Block + 4096); }
    // A copy would hold the same pending text and write it a second time.
    StatementBuffer(const StatementBuffer&) = delete;
    StatementBuffer& operator=(const StatementBuffer&) = delete;

    // Adds no space before itself, while the value functions below do, so a statement is built as
    // the keyword, then its values, then end().
    void keyword(StackIO::Keyword k) { text_ += StackIO::spelling(k); }
    // A text between double quotes, encoded so that the lexing gives it back.
    void text(const std::string& s)
    {
        text_ += " \"";
        text_ += StackIO::encodeText(s);
        text_ += '"';
    }
    // Quoted like text(), but encoded by exportString instead of encodeText, so the two are not
    // interchangeable.
    void annotation(const std::string& s)
    {
        text_ += " \"";
        text_ += StackIO::exportString(s);
        text_ += '"';
    }
    void integer(long long v)
    {
        text_ += ' ';
        append(v);
    }
    // Six significant digits in the general format, as printf's "%g" (locale-free).
    void real(float v)
    {
        // Six digits, a sign, a point and an exponent fit easily, so the error code is not
        // examined. Digits beyond the sixth are rounded away: 1234567 is written as 1.23457e+06.
        char digits[64];
        const std::to_chars_result r =
            std::to_chars(digits, digits + sizeof(digits), static_cast<double>(v), std::chars_format::general, 6);
        text_ += ' ';
        text_.append(digits, r.ptr);
    }
    void fixed(float v, int decimals)
    {
        // The largest float has 39 digits before the point, so 64 characters leave room for a
        // small number of decimals.
        char digits[64];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), static_cast<double>(v),
                                                     std::chars_format::fixed, decimals);
        text_ += ' ';
        text_.append(digits, r.ptr);
    }
    void boolean(bool v) { text_ += v ? " true" : " false"; }
    // Writes a space and the two numbers joined by a comma, for example " 12,-5".
    void pair(int x, int y)
    {
        text_ += ' ';
        append(x);
        text_ += ',';
        append(y);
    }
    // A bare line break that does not close a statement: it makes the empty lines between blocks
    // and splits long vertex lists.
    void lineFeed() { text_ += '\n'; }
    void end()
    {
        text_ += EOL;
        if (text_.size() >= Block) flush();
    }
    // The destructor does not do this, so the owner of a buffer has to call it last or the text
    // still pending is lost.
    void flush()
    {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

    // One whole statement of each common form.
    void statement(StackIO::Keyword k)
    {
        keyword(k);
        end();
    }
    void textStatement(StackIO::Keyword k, const std::string& s)
    {
        keyword(k);
        text(s);
        end();
    }
    void integerStatement(StackIO::Keyword k, long long v)
    {
        keyword(k);
        integer(v);
        end();
    }
    void realStatement(StackIO::Keyword k, float v)
    {
        keyword(k);
        real(v);
        end();
    }
    void booleanStatement(StackIO::Keyword k, bool v)
    {
        keyword(k);
        boolean(v);
        end();
    }

private:
    // 65536 bytes; end() hands the text to the stream once it has reached this size.
    static constexpr std::size_t Block = 1 << 16;

    void append(long long v)
    {
        // The longest long long, -9223372036854775808, takes 20 characters.
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), v);
        text_.append(digits, r.ptr);
    }

    // Held by reference, so the stream has to outlive the buffer.
    std::ostream& out_;
    std::string text_;
};

std::string workingDirectory()
{
    // Given a null buffer, getcwd allocates the result itself, which is why the deleter is free().
    // On failure it returns null and the path starts out empty.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    std::string path = cwd ? std::string(cwd.get()) : std::string();
    System::ensureDirSeparator(path);
    return path;
}

// A directory text (empty or ending with "/") made absolute from the working
// directory: a relative images path resolved later from another directory would
// name other files.
std::string absoluteDirectory(const std::string& directory, const std::string& cwd)
{
    if (FileInfo::isAbsolutePath(directory)) return directory;
    // With the working directory "/data/", both "./img/" and "img/" give "/data/img/", and an
    // empty directory gives "/data/" itself. A leading "../" is not resolved but stays in the
    // text.
    if (directory.rfind("./", 0) == 0) return cwd + directory.substr(2);
    return cwd + directory;
}

// The images path statements of one stack file: the path of each image directory as
// the file records it, and the last one written.
class ImagesPaths
{
public:
    ImagesPaths(const Stack& stack, const std::string& stackDirectory)
        : cwd_(workingDirectory()), stackDirectory_(absoluteDirectory(stackDirectory, cwd_)),
          absolute_(stack.getAbsoluteImagesPathPolicy())
    {
    }

    // Writes "ImagesPath" when the directory of the file is not the one last
    // written; true when it did.
    bool select(const std::string& fileName, StatementBuffer& out)
    {
        // The comparison uses the path as the file records it, not the image's own directory text,
        // so two spellings that lead to the same recorded path do not repeat the statement. last_
        // starts empty, so an empty path is not written before some other path has been.
        const std::string path = pathOf(FileInfo::dirName(fileName));
        if (path == last_) return false;
        last_ = path;
        out.textStatement(StackIO::KeywordImagesPath, path);
        return true;
    }

private:
    const std::string& pathOf(const std::string& directory)
    {
        // Many slices usually share a directory, so the path is worked out once per directory
        // text. The returned reference stays valid as the map grows, because unordered_map does
        // not move its elements.
        auto found = paths_.find(directory);
        if (found != paths_.end()) return found->second;
        const std::string absolute = absoluteDirectory(directory, cwd_);
        std::string path = absolute;
        if (!absolute_) {
            try {
                path = FileInfo::relativePath(stackDirectory_, absolute);
            } catch (const FileError&) {
                // A directory that no longer resolves is kept absolute.
                path = absolute;
            }
        }
        return paths_.emplace(directory, std::move(path)).first->second;
    }

    // Must stay declared before stackDirectory_: members are initialised in declaration order, and
    // the constructor builds stackDirectory_ from this one.
    std::string cwd_;
    std::string stackDirectory_;
    bool absolute_;
    std::string last_;
    // Resolved once per directory and file.
    std::unordered_map<std::string, std::string> paths_;
};

// The calibration with the values its defined ones determine filled in.
PixelCalibration computed(const PixelCalibration& c)
{
    // Works on a copy, so the calibration in the stack or slice keeps just the values it had.
    PixelCalibration copy = c;
    copy.compute();
    return copy;
}

void writeColor(StatementBuffer& out, const Vector<int>& color)
{
    out.keyword(StackIO::KeywordColor);
    // The statement has three components in every case: a missing one is written as 0, so a colour
    // of 255, 128 gives 255 128 0, and a fourth is ignored.
    for (int i = 0; i < 3; ++i) out.integer(i < color.getSize() ? color[i] : 0);
    out.end();
}

// The attributes an item set defines, in the file's order: only COLOR to HIDDEN3D,
// POINTSIZE, THICKNESS and VERTEXSYMBOL for an item's own set.
void writeItemAttributes(StatementBuffer& out, const ModelItemProperties& p)
{
    if (p.definesColor()) writeColor(out, p.getColor());
    if (p.definesVertexSymbolFilling()) out.booleanStatement(StackIO::KeywordFilledIn, p.getVertexSymbolFilling());
    // The property says visible where the statement says hidden, so the value is inverted: a
    // visible item writes false.
    if (p.definesRenderingVisibility()) out.booleanStatement(StackIO::KeywordHidden3D, !p.getRenderingVisibility());
    if (p.definesPointSize()) out.realStatement(StackIO::KeywordPointSize, p.getPointSize());
    if (p.definesLineWidth()) out.realStatement(StackIO::KeywordThickness, p.getLineWidth());
    if (p.definesVertexSymbol())
        out.textStatement(StackIO::KeywordVertexSymbol, ModelItemProperties::toString(p.getVertexSymbol()));
}

// The list is one statement with a single end(), so the buffer holds it whole however long it is.
// An item without vertices still gets the keyword and the closing end.
void writeVertices(StatementBuffer& out, const Vertices<int>& vertices)
{
    out.keyword(StackIO::KeywordModelItemData);
    out.lineFeed();
    const int n = vertices.getNumVertices();
    for (int k = 0; k < n; ++k) {
        const Vector<int>& v = vertices.vertex(k);
        out.pair(v[0], v[1]);
        // Breaks the line after every seventh pair but not after the last one: 7 vertices have no
        // break, 15 have one after the 7th and one after the 14th.
        if ((k + 1) % 7 == 0 && k + 1 < n) out.lineFeed();
    }
    out.end();
}

// Items find their slice again by its name: a slice that holds items of the stack's
// models must be the only one of its name. The refusal gives the positions (from 1)
// of every slice of that name, so that one of them can be renamed.
void requireUniqueSliceNames(const Stack& stack)
{
    // Counting the names first makes the check of each item a single lookup instead of a search
    // through the slices.
    std::unordered_map<std::string, int> count;
    for (int i = 0; i < stack.getNumSlices(); ++i) ++count[stack.getSlice(i)->getName()];
    for (int m = 0; m < stack.getNumModels(); ++m) {
        const Model& model = *stack.getModel(m);
        for (int k = 0; k < model.getNumItems(); ++k) {
            const StackSlice* slice = model.getItem(k)->getSlice();
            // An item without a slice has no name to check here; writeModels raises an error for
            // it.
            if (!slice) continue;
            const std::string& name = slice->getName();
            const int n = count[name];
            // Slices may share a name as long as no item lies on them, since the check starts from
            // the items.
            if (n < 2) continue;
            // "1 and 4", "1, 2 and 4".
            std::string positions;
            int listed = 0;
            for (int i = 0; i < stack.getNumSlices(); ++i) {
                if (stack.getSlice(i)->getName() != name) continue;
                // With n = 3, listed = 1 gives 2 < 3 and a comma, and listed = 2 gives 3 < 3,
                // which is false, and so the " and ".
                if (listed > 0) positions += listed + 1 < n ? ", " : " and ";
                positions += std::to_string(i + 1);
                ++listed;
            }
            raise<UsageError>("bool StackWriter::write(const Stack&, const std::string&)",
                              "Slice names must be unique: " + name + " (slices " + positions + ")");
        }
    }
}

}  // namespace

StackWriter::StackWriter() = default;

StackWriter::~StackWriter() = default;

bool StackWriter::write(const Stack& stack, const std::string& filename)
{
    static const char* const where = "bool StackWriter::write(const Stack&, const std::string&)";
    setNumFatalErrors(0);
    // Refused before anything is written: the previous file stays as it was.
    requireUniqueSliceNames(stack);
    // The try block begins after the name check, so that check's UsageError reaches the caller
    // instead of becoming false.
    try {
        AtomicFile file(filename, where);
        std::ostream& out = file.stream();
        StatementBuffer s(out);
        // The version alone is in fixed notation with two decimals.
        s.keyword(KeywordFileFormatVersion);
        // As a double, 1.03f is slightly below 1.03; rounding to two decimals restores the
        // intended text.
        s.fixed(1.03f, 2);
        s.end();
        // Aspect ratio and pixel width are both written below, so a calibration that defines other
        // values has to be completed first.
        const PixelCalibration calibration = computed(stack.getDefaultPixelCalibration());
        s.textStatement(KeywordStack, stack.getName());
        s.integerStatement(KeywordLengthUnitScale, stack.getLengthUnit().getScale());
        s.realStatement(KeywordPixAspect, calibration.getAspectRatio());
        s.realStatement(KeywordPixWidth, calibration.getPixelWidth());
        s.realStatement(KeywordRelPosition, stack.getDefaultRelativePosition());
        s.textStatement(KeywordLastSegmentedSlice, stack.getLastSegmentedSlice());
        s.textStatement(KeywordLastRegisteredSlice, stack.getLastRegisteredSlice());
        s.keyword(KeywordAnnotation);
        s.annotation(stack.getAnnotation());
        s.end();
        s.booleanStatement(KeywordAbsoluteImagesPathPolicy, stack.getAbsoluteImagesPathPolicy());
        s.booleanStatement(KeywordInvertZAxis, stack.hasInvertedZAxis());
        // writeSlices puts a buffer of its own on the same stream, so the settings must be in the
        // stream before it starts.
        s.flush();
        writeSlices(stack, FileInfo::dirName(filename), out);
        writeModels(stack, out);
        writePoses(stack, out);
        // Has to precede commit(), which does the replacement. An exception from one of the parts
        // above skips both calls.
        file.setBackups(backups_, replaceWithoutBackup_);
        file.commit();
    } catch (const Exception&) {
        // The temporary file is gone and the previous file, if any, untouched.
        return false;
    }
    return true;
}

void StackWriter::writeSlices(const Stack& stack, const std::string& stackDirectory, std::ostream& out)
{
    StatementBuffer s(out);
    // The record of the last directory begins anew with each call, so the output does not depend
    // on an earlier file.
    ImagesPaths paths(stack, stackDirectory);
    const PixelCalibration defaults = computed(stack.getDefaultPixelCalibration());
    const float defaultPosition = stack.getDefaultRelativePosition();

    for (int i = 0; i < stack.getNumSlices(); ++i) {
        const StackSlice& slice = *stack.getSlice(i);
        const ImageSource& source = slice.getImageSource();
        s.lineFeed();

        // These stay 0 for a mosaic without rows or columns, and the size statements below are
        // then still written, as zeros.
        int rows = 0;
        int cols = 0;
        if (const auto* file = dynamic_cast<const ImageSourceFile*>(&source)) {
            // The slice statement holds the bare file name, so the directory it belongs to must
            // come before it.
            if (paths.select(file->getFilename(), s)) s.lineFeed();
            s.keyword(KeywordSlice);
            s.text(slice.getName());
            s.text(FileInfo::fileName(file->getFilename()));
            s.end();
            rows = source.getSize1();
            cols = source.getSize2();
        } else if (const auto* mosaic = dynamic_cast<const ImageSourceFileMosaic*>(&source)) {
            s.keyword(KeywordSlice);
            s.text(slice.getName());
            s.integer(mosaic->getRows());
            s.integer(mosaic->getCols());
            s.end();
            // Each tile's directory is recorded before its tile when it is not the last
            // one written; tile names are quoted like every other name.
            for (const auto& [r, c] : mosaic->tilePositions()) {
                const std::string tile = mosaic->getFilename(r, c);
                // Tested before select(), so a tile without a file name does not cause a directory
                // statement either.
                if (FileInfo::fileName(tile).empty()) continue;
                // Tiles of one mosaic may lie in different directories. The last one written
                // carries over to the next slice, which writes its own only when it differs.
                paths.select(tile, s);
                s.keyword(KeywordImage);
                // Tile positions are raised by one for the file: row 0, column 2 is written as 1
                // 3.
                s.integer(r + 1);
                s.integer(c + 1);
                s.text(FileInfo::fileName(tile));
                s.end();
            }
            // A grid without rows or columns has no size of its own to ask for.
            if (mosaic->getRows() > 0 && mosaic->getCols() > 0) {
                rows = source.getSize1();
                cols = source.getSize2();
            }
        } else if (const auto* plane = dynamic_cast<const ImageSourceVoxelMatrixPlane*>(&source)) {
            if (paths.select(plane->getVoxelMatrixFilename(), s)) s.lineFeed();
            s.keyword(KeywordStackSlice);
            s.text(slice.getName());
            s.text(FileInfo::fileName(plane->getVoxelMatrixFilename()));
            // Written as getPlane() returns it, without the increase by one that tile positions
            // get.
            s.integer(plane->getPlane());
            s.end();
            rows = source.getSize1();
            cols = source.getSize2();
        } else {
            rows = source.getSize1();
            cols = source.getSize2();
        }
        s.integerStatement(KeywordSliceSize1, rows);
        s.integerStatement(KeywordSliceSize2, cols);

        // A relative position equal to the default is left out, because the settings already state
        // it: with a default of 1.5, a slice at 1.5 writes nothing and one at 2 writes 2. An
        // absolute position has no default to fall back on and is written in every case.
        if (slice.useRelativePosition()) {
            if (slice.getRelativePosition() != defaultPosition)
                s.realStatement(KeywordRelPosition, slice.getRelativePosition());
        } else {
            s.realStatement(KeywordPosition, slice.getAbsolutePosition());
        }

        // Completed in the same way as the defaults, so that the comparison is between like values
        // even when the slice defines its calibration through other ones. The defaults here are
        // the ones write() put into the settings.
        const PixelCalibration calibration = computed(slice.getPixelCalibration());
        if (calibration.getAspectRatio() != defaults.getAspectRatio())
            s.realStatement(KeywordPixAspect, calibration.getAspectRatio());
        if (calibration.getPixelWidth() != defaults.getPixelWidth())
            s.realStatement(KeywordPixWidth, calibration.getPixelWidth());

        const Registration& registration = slice.getRegistration();
        if (registration.getRotationAngle() != 0.0f) s.realStatement(KeywordRotate, registration.getRotationAngle());
        // The statement carries both shifts, so one that is not zero is enough to write the pair:
        // 5 and 0 give 5 0. No statement means no shift.
        if (registration.getHorShift() != 0 || registration.getVerShift() != 0) {
            s.keyword(KeywordShift);
            s.integer(registration.getHorShift());
            s.integer(registration.getVerShift());
            s.end();
        }

        if (!slice.getAnnotation().empty()) {
            s.keyword(KeywordAnnotation);
            s.annotation(slice.getAnnotation());
            s.end();
        }
    }
    s.flush();
}

void StackWriter::writeModels(const Stack& stack, std::ostream& out)
{
    StatementBuffer s(out);
    for (int m = 0; m < stack.getNumModels(); ++m) {
        const Model& model = *stack.getModel(m);
        // A model's attributes come from two sets: its own properties, and the item properties it
        // holds for its items. The statements below take from both in turn, so their order is that
        // of the file and not grouped by set.
        const ModelProperties& p = model.getProperties();
        const ModelItemProperties& d = model.getItemProperties();
        s.lineFeed();
        s.textStatement(KeywordModel, model.getName());

        // Attributes left undefined are not written: the reader would define them.
        if (p.definesSurfaceShininess()) s.realStatement(KeywordBrilliancy, p.getSurfaceShininess());
        if (d.definesColor()) writeColor(s, d.getColor());
        if (p.definesEconomicRendering()) s.booleanStatement(KeywordEcoRendering, p.getEconomicRendering());
        if (d.definesVertexSymbolFilling()) s.booleanStatement(KeywordFilledIn, d.getVertexSymbolFilling());
        // Inverted as in writeItemAttributes.
        if (d.definesRenderingVisibility()) s.booleanStatement(KeywordHidden3D, !d.getRenderingVisibility());
        if (d.definesPointSize()) s.realStatement(KeywordPointSize, d.getPointSize());
        if (p.definesGeometry()) s.textStatement(KeywordPrimitive, ModelProperties::toString(p.getGeometry()));
        if (p.definesRenderingMode())
            s.textStatement(KeywordRenderingMode, ModelProperties::toString(p.getRenderingMode()));
        // One statement holds both mesh sizes, so it is written only when both are defined.
        if (p.definesQuadMeshWidth() && p.definesQuadMeshHeight()) {
            s.keyword(KeywordResampling);
            s.integer(p.getQuadMeshWidth());
            s.integer(p.getQuadMeshHeight());
            s.end();
        }
        if (d.definesLineWidth()) s.realStatement(KeywordThickness, d.getLineWidth());
        if (p.definesSurfaceOpacity()) s.realStatement(KeywordTransparency, p.getSurfaceOpacity());
        if (d.definesVertexSymbol())
            s.textStatement(KeywordVertexSymbol, ModelItemProperties::toString(d.getVertexSymbol()));
        if (p.hasBeginCapFlag()) s.booleanStatement(KeywordBeginCap, p.getBeginCapFlag());
        if (p.hasEndCapFlag()) s.booleanStatement(KeywordEndCap, p.getEndCapFlag());

        for (int k = 0; k < model.getNumItems(); ++k) {
            const ModelItem& item = *model.getItem(k);
            const StackSlice* slice = item.getSlice();
            // An item is recorded by the name of its slice, so without one there is nothing to
            // refer to. Raising here leaves write() before commit().
            if (!slice)
                raise<ProgramError>("void StackWriter::writeModels(const Stack&, std::ostream&)",
                                    "Model item without a slice");
            s.lineFeed();
            s.keyword(KeywordModelItem);
            // The item names its model as well as its slice, although it follows the model's own
            // statements.
            s.text(model.getName());
            s.text(slice->getName());
            s.end();
            // Writes just what the item's own set defines; the model's values were written above
            // and are not repeated for each item.
            writeItemAttributes(s, item.getProperties());
            writeVertices(s, item.getVertices());
        }
    }
    s.flush();
}

void StackWriter::writePoses(const Stack& stack, std::ostream& out)
{
    StatementBuffer s(out);
    // Poses are written in full, with no comparison against defaults, so zero values appear too.
    for (int i = 0; i < stack.getNumPoses(); ++i) {
        const Pose& pose = stack.getPose(i);
        s.lineFeed();
        s.textStatement(KeywordPose, pose.getName());
        s.keyword(KeywordPoseRotation);
        s.integer(pose.getXRotation());
        s.integer(pose.getYRotation());
        s.integer(pose.getZRotation());
        s.end();
        // A pose has three rotations but a shift in x and y alone.
        s.keyword(KeywordPoseShift);
        s.integer(pose.getXTranslation());
        s.integer(pose.getYTranslation());
        s.end();
        s.integerStatement(KeywordPoseZoom, pose.getZoom());
        s.integerStatement(KeywordAmbientLight, pose.getAmbientLight());
        s.integerStatement(KeywordDiffuseLight, pose.getDiffuseLight());
        s.integerStatement(KeywordSpecularLight, pose.getSpecularLight());
    }
    // The last text has to reach the stream before write() commits the file.
    s.flush();
}

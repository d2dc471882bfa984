/*
 * Checks how errors describe themselves and how they travel through nested catch blocks. Expected
 * reports are written out in full, because the layout itself is under test: what, where, a
 * numbered call stack and, for file errors, a file name line. Setters and the raise helpers fill
 * in an error, a handler may append calls to it, and report() turns the result into text.
 */
#include "foundation/exception.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

// This source's names, kept apart from those of the other sources of its unity batch.
namespace exception_test {

namespace {

// Taking the base by reference keeps the dynamic type, so a file error passed here still prints
// its own extra line.
std::string report(const Exception& e)
{
    std::ostringstream out;
    out << e;
    return out.str();
}

TEST(Exception, DefaultReport)
{
    Exception e;
    // With no place set, the placeholder appears twice: as the place itself and as entry [0] of
    // the call stack.
    EXPECT_EQ(report(e),
              "Exception raised:\n  What: Undocumented error\n  Where: <unknown>\n  Calls: [0] <unknown>\n");
}

TEST(Exception, DefaultSentencesOfEveryKind)
{
    EXPECT_EQ(FileError().getWhat(), "Undocumented file error");
    EXPECT_EQ(FileFormatError().getWhat(), "Undocumented file format error");
    EXPECT_EQ(FileReadError().getWhat(), "Undocumented file read error");
    EXPECT_EQ(FileWriteError().getWhat(), "Undocumented file write error");
    EXPECT_EQ(MathError().getWhat(), "Undocumented mathematical error");
    EXPECT_EQ(NameError().getWhat(), "Undocumented name error");
    EXPECT_EQ(ProgramError().getWhat(), "Undocumented program error");
    EXPECT_EQ(RangeError().getWhat(), "Undocumented range error");
    EXPECT_EQ(SizeError().getWhat(), "Undocumented size error");
    EXPECT_EQ(TypeError().getWhat(), "Undocumented type error");
    EXPECT_EQ(UsageError().getWhat(), "Undocumented usage error");
    EXPECT_EQ(ValueError().getWhat(), "Undocumented value error");
    EXPECT_EQ(RangeError().getWhere(), "<unknown>");
}

TEST(Exception, DefaultFileErrorPrintsEmptyFilenameLine)
{
    FileError e;
    EXPECT_EQ(report(e), "Exception raised:\n  What: Undocumented file error\n  Where: <unknown>\n"
                         "  Calls: [0] <unknown>\n  Filename: \n");
}

TEST(Exception, ErrorPassedOnTwice)
{
    UsageError e;
    e.setWhere("void Vector<T>::setSize(const int)");
    e.setWhat("This is a shallow vector (cannot be resized)");
    e.addCall("void ImageMosaic::setItemFilename(...)");
    // addWhere appends to the stack just as addCall does. The place set first stays in the Where
    // line and is entry [0], so the two passing sites become [1] and [2].
    e.addWhere("VoxelMatrix<T>::VoxelMatrix(const string&)");
    EXPECT_EQ(report(e), "Exception raised:\n"
                         "  What: This is a shallow vector (cannot be resized)\n"
                         "  Where: void Vector<T>::setSize(const int)\n"
                         "  Calls: [0] void Vector<T>::setSize(const int)\n"
                         "[1] void ImageMosaic::setItemFilename(...)\n"
                         "[2] VoxelMatrix<T>::VoxelMatrix(const string&)\n");
}

TEST(Exception, EmptyCallAndNumberingContinuesInCopies)
{
    Exception e;
    e.setWhere("w");
    // An empty call is not skipped: it takes number [1] and leaves nothing after the bracket and
    // space.
    e.addCall("");
    e.addCall("b");
    Exception copy(e);
    // The copy owns its stack. Its next entry is numbered [3], after the three it took over, while
    // the original still ends at [2].
    copy.addWhere("c");
    EXPECT_EQ(copy.callStack(), "[0] w\n[1] \n[2] b\n[3] c");
    EXPECT_EQ(e.callStack(), "[0] w\n[1] \n[2] b");
}

TEST(Exception, RangeErrorIsCaughtAsValueError)
{
    bool caught = false;
    try {
        raise<RangeError>("f()", "out");
    } catch (ValueError& e) {
        caught = e.getWhat() == "out" && e.getWhere() == "f()";
    }
    EXPECT_TRUE(caught);
}

// A passing site that throws a copy made as Exception drops the kind and the file name;
// one that rethrows keeps both.
TEST(Exception, CopyThrownAsExceptionLosesItsKind)
{
    auto inner = [] { raiseFile<FileReadError>("void read()", "Cannot open file for reading", "a.sdf"); };
    bool caughtAsFileError = false;
    std::string text;
    try {
        try {
            inner();
        } catch (Exception& e) {
            e.addCall("void outer()");
            // Throwing by name builds a new object of the static type Exception, so the FileError
            // handler below does not match and the report ends without a Filename line.
            throw e;
        }
    } catch (FileError&) {
        // This handler has to precede the one for Exception, which would otherwise catch file
        // errors too.
        caughtAsFileError = true;
    } catch (Exception& e) {
        text = report(e);
    }
    EXPECT_FALSE(caughtAsFileError);
    EXPECT_EQ(text, "Exception raised:\n  What: Cannot open file for reading\n  Where: void read()\n"
                    "  Calls: [0] void read()\n[1] void outer()\n");

    try {
        try {
            inner();
        } catch (Exception& e) {
            e.addCall("void outer()");
            // A bare throw passes on the same object, so the call added through the base reference
            // and the file name both reach the outer handler.
            throw;
        }
    } catch (FileError& e) {
        text = report(e);
    }
    EXPECT_EQ(text, "Exception raised:\n  What: Cannot open file for reading\n  Where: void read()\n"
                    "  Calls: [0] void read()\n[1] void outer()\n  Filename: a.sdf\n");
}

TEST(Exception, StreamOperatorUsesTheVirtualPrint)
{
    FileWriteError w;
    w.setFile("out.tif");
    const Exception& base = w;
    EXPECT_NE(report(base).find("  Filename: out.tif\n"), std::string::npos);
}

}  // namespace

}  // namespace exception_test

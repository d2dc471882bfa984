/*
 * Exercises the text form of DataSet: reading from a stream, printing, saving and loading. The
 * text carries no types, so the first data row fixes the type of each column and later cells are
 * converted to it; many expected values follow from that. The parse and print helpers work on
 * strings, while the file tests use a temporary directory and compare the bytes on disk. Failures
 * are checked for their side effects too: a refused read keeps the old table, and a failed save
 * keeps the old target and leaves no extra file.
 */
#include "numerics/dataset.h"

#include <filesystem>
#include <iterator>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "linalg/vorlavector.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/specialfiles.h"
#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace datasettext_test {

namespace {

// The separator is set before reading because the reader splits by the table's own setting. A
// format error passes through to the caller.
DataSet parse(const std::string& text, char separator = '\t')
{
    DataSet t;
    t.setFieldSeparator(separator);
    std::istringstream in(text);
    in >> t;
    return t;
}

std::string print(const DataSet& t)
{
    std::ostringstream out;
    out << t;
    return out.str();
}

// Binary mode keeps line ends as given. The stream closes on return, so the text is complete
// before a test loads it.
void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(DataSetText, FirstRowDecidesTheColumnTypes)
{
    const DataSet t = parse("a\tb\tc\n1\t2.5\tx\n");
    EXPECT_EQ(t.columnTypes(), "%d%f%s");
    EXPECT_EQ(t.numRows(), 1);
    EXPECT_EQ(t.getValue<int>("a", 0), 1);
    EXPECT_EQ(t.getValue<float>("b", 0), 2.5f);
    EXPECT_EQ(t.getValue<std::string>("c", 0), "x");

    // Quotes, blanks and empty cells in the first row.
    const DataSet u = parse("\"q\"\te\tt\tl\tf\ts\n\"12\"\t\t7 \t 7\t1e3\t\"say \"hi\"\"\n");
    EXPECT_EQ(u.columnTypes(), "%s%d%s%d%f%s");
    EXPECT_EQ(u.variableNames()[0], "q");
    EXPECT_EQ(u.getValue<std::string>("q", 0), "12");
    EXPECT_EQ(u.getValue<int>("e", 0), 0);
    EXPECT_EQ(u.getValue<std::string>("t", 0), "7 ");
    EXPECT_EQ(u.getValue<int>("l", 0), 7);
    EXPECT_EQ(u.getValue<float>("f", 0), 1000.0f);
    EXPECT_EQ(u.getValue<std::string>("s", 0), "say \"hi\"");
}

TEST(DataSetText, LaterRowsFollowTheColumnType)
{
    // The first row makes "i" and "f" int columns and "s" text. Later cells give their leading
    // number, or 0 if there is none, and never change the type.
    const DataSet t = parse("i\tf\ts\n3\t3\t\"x\"\n12abc\t2.5\t\"y\"\nabc\t-0.25e1z\tz\n 4\tq\t\"\n");
    EXPECT_EQ(t.columnTypes(), "%d%d%s");
    EXPECT_EQ(t.numRows(), 4);
    EXPECT_EQ(t.getValue<int>("i", 1), 12);
    EXPECT_EQ(t.getValue<int>("i", 2), 0);
    EXPECT_EQ(t.getValue<int>("i", 3), 4);
    EXPECT_EQ(t.getValue<int>("f", 1), 2);  // an int column reads 2.5 as 2
    // Int conversion stops at the point, so -0.25e1z gives 0. The float column below reads the
    // same text as -2.5.
    EXPECT_EQ(t.getValue<int>("f", 2), 0);
    EXPECT_EQ(t.getValue<std::string>("s", 0), "x");
    EXPECT_EQ(t.getValue<std::string>("s", 2), "z");
    // A lone quote is not a pair, so it stays.
    EXPECT_EQ(t.getValue<std::string>("s", 3), "\"");

    const DataSet u = parse("f\n0.5\n-0.25e1z\n7\nq\n");
    EXPECT_EQ(u.columnTypes(), "%f");
    EXPECT_EQ(u.getValue<float>("f", 1), -2.5f);
    EXPECT_EQ(u.getValue<float>("f", 2), 7.0f);
    EXPECT_EQ(u.getValue<float>("f", 3), 0.0f);
}

TEST(DataSetText, LinesBlanksAndSeparators)
{
    // A carriage return stays in the last cell and makes that column text.
    const DataSet cr = parse("a\tb\r\n1\t2\r\n3\t4\r\n");
    EXPECT_EQ(cr.columnTypes(), "%d%s");
    EXPECT_EQ(cr.variableNames()[1], "b\r");
    EXPECT_EQ(cr.getValue<std::string>("b\r", 1), "4\r");

    // A blank line takes its row number; the last line needs no newline.
    const DataSet blank = parse("n\n1\n\n3");
    EXPECT_EQ(blank.numRows(), 3);
    EXPECT_EQ(blank.data<int>("n").getSize(), 3);
    EXPECT_EQ(blank.getValue<int>("n", 2), 3);

    // Trailing blank lines set no cell.
    EXPECT_EQ(parse("n\n1\n\n\n").numRows(), 1);

    // A trailing separator adds nothing; adjacent ones give an empty cell; a
    // later row may have fewer cells.
    const DataSet sep = parse("a,,c,\n1,,x,\n2\n", ',');
    ASSERT_EQ(sep.variableNames().size(), 3u);
    EXPECT_EQ(sep.variableNames()[1], "");
    EXPECT_EQ(sep.columnTypes(), "%d%d%s");
    EXPECT_EQ(sep.getFieldSeparator(), ',');
    EXPECT_EQ(sep.numRows(), 2);
    EXPECT_EQ(sep.data<std::string>("c").getSize(), 1);

    // Cells missing at the end of the first data row, as the writer leaves an
    // empty last cell, read as empty cells; so does a blank first data row.
    const DataSet missing = parse("a\tb\tc\n1\t\n2\t3\t4\n");
    EXPECT_EQ(missing.columnTypes(), "%d%d%d");
    EXPECT_EQ(missing.getValue<int>("b", 0), 0);
    EXPECT_EQ(missing.getValue<int>("c", 1), 4);
    // The blank row 0 types both columns as int, so the x in row 1 reads as 0.
    const DataSet late = parse("s\tn\n\nx\t2\n");
    EXPECT_EQ(late.columnTypes(), "%d%d");
    EXPECT_EQ(late.numRows(), 2);
    EXPECT_EQ(late.getValue<int>("s", 1), 0);
    EXPECT_EQ(late.getValue<int>("n", 1), 2);

    // A header alone makes no column.
    const DataSet header = parse("a\tb\n");
    EXPECT_EQ(header.size()[1], 0);
    EXPECT_EQ(header.numRows(), 0);
    EXPECT_EQ(parse("").size()[1], 0);
}

// Reading drops the old column and its five rows but keeps the separator, which is a setting of
// the table and not part of the text.
TEST(DataSetText, ReadingReplacesTheColumns)
{
    DataSet t;
    t.setValue<double>("old", 4, 1.0);
    t.setFieldSeparator(';');
    std::istringstream in("x;y\n1;2\n");
    in >> t;
    EXPECT_EQ(t.columnTypes(), "%d%d");
    EXPECT_EQ(t.numRows(), 1);
    EXPECT_EQ(t.getFieldSeparator(), ';');
    EXPECT_THROW(t.getValues<double>("old"), NameError);
}

TEST(DataSetText, WriterFormatsEachElementType)
{
    DataSet n;
    n.setValue<int>("n", 1, 2);
    n.setValue<int>("n", 0, 1);
    EXPECT_EQ(print(n), "n\n1\n2\n");

    DataSet t;
    t.setValue<int>("short", 0, 9);  // one cell of three: empty cells past its end
    const char* s[3] = {"a", "", "c \"q\""};
    const int i[3] = {1, 2, -3};
    const long l[3] = {0, 1, -5000000000L};
    const float f[3] = {0.5f, 0.0f, 123.4567f};
    // These values show the six significant digits of default stream output: 1e6 prints as 1e+06,
    // and 123.4567 in the float column as 123.457.
    const double d[3] = {1e6, 0.1, 1e-5};
    for (int r = 2; r >= 0; --r) {
        t.setValue<std::string>("s", r, s[r]);
        t.setValue<int>("i", r, i[r]);
        t.setValue<long>("l", r, l[r]);
        t.setValue<float>("f", r, f[r]);
        t.setValue<double>("d", r, d[r]);
        // A long double column keeps its name and its place but prints empty cells, so the lines
        // below end in a comma.
        t.setValue<long double>("q", r, 1.5L);
    }
    t.setFieldSeparator(',');
    EXPECT_EQ(print(t), "short,s,i,l,f,d,q\n"
                        "9,a,1,0,0.5,1e+06,\n"
                        ",,2,1,0,0.1,\n"
                        ",c \"q\",-3,-5000000000,123.457,1e-05,\n");

    // Rows past the row count are not written.
    t.setValue<int>("i", 0, 7);
    // The new column grows to one cell and so sets the row count to 1. Rows 1 and 2 of the other
    // columns still exist but are no longer printed.
    t.setValue<int>("new", 0, 1);
    EXPECT_EQ(print(t), "short,s,i,l,f,d,q,new\n9,a,7,0,0.5,1e+06,,1\n");
}

TEST(DataSetText, EmptyTablesWriteHeaderOrNothing)
{
    DataSet t;
    EXPECT_EQ(print(t), "");
    // Asking for the data of an unknown name creates an empty column, so there is a header to
    // print but no row.
    t.data<int>("a");
    t.data<std::string>("b");
    EXPECT_EQ(print(t), "a\tb\n");
}

TEST(DataSetText, QuoteRemovalAndWholeTextConversion)
{
    // One pair is removed, and only if the text both starts and ends with a quote and has at least
    // two characters. Doubled quotes therefore lose one layer: ""x"" becomes "x" with its inner
    // quotes.
    const struct
    {
        const char* in;
        const char* out;
    } quotes[] = {{"\"ab\"", "ab"}, {"\"\"", ""}, {"\"", "\""}, {"\"a", "\"a"}, {"a\"", "a\""},
                  {"\"\"x\"\"", "\"x\""}, {"x", "x"}};
    for (const auto& q : quotes) {
        std::string s = q.in;
        DataSet::removeQuotes(s);
        EXPECT_EQ(s, q.out) << q.in;
    }

    // The flag tells whether the whole text was converted, but the value is stored either way: 2.5
    // is no int, yet leaves 2. The int result keeps the low 32 bits, so 4294967297, which is 2^32
    // + 1, counts as an int and gives 1.
    const struct
    {
        const char* text;
        bool isInt;
        int i;
        bool isFloat;
        float f;
    } cases[] = {{"12", true, 12, true, 12.0f},  {"", true, 0, true, 0.0f},
                 {" -7", true, -7, true, -7.0f}, {"7 ", false, 7, false, 7.0f},
                 {"2.5", false, 2, true, 2.5f},  {"4294967297", true, 1, true, 4294967297.0f},
                 {"x", false, 0, false, 0.0f},   {"\"1\"", false, 0, false, 0.0f}};
    for (const auto& c : cases) {
        // Starting at -1 shows that a refused text still writes its 0. The isType call has to come
        // before the value is compared.
        int i = -1;
        float f = -1;
        EXPECT_EQ(DataSet::isType<int>(c.text, i), c.isInt) << c.text;
        EXPECT_EQ(i, c.i) << c.text;
        EXPECT_EQ(DataSet::isType<float>(c.text, f), c.isFloat) << c.text;
        EXPECT_EQ(f, c.f) << c.text;
    }
}

TEST(DataSetText, MalformedInputRaisesFileFormatError)
{
    const char* bad[] = {
        "a\tb\n1\t2\t3\n",  // more cells than names
        "a\tb\n1\t2\n3\t4\t5\n",
        "a\ta\n1\t2\n",     // repeated name
        "\n1\n",            // cells without names
    };
    for (const char* text : bad) {
        DataSet t;
        // An old column to recognise: after the refused read it must still be the whole table.
        t.setValue<int>("kept", 0, 1);
        std::istringstream in(text);
        try {
            in >> t;
            FAIL() << text;
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.getWhere(), "std::istream& operator>>(std::istream&, DataSet&)");
            // A bare stream has no file name. Loading from a path reports one for the same kind of
            // error.
            EXPECT_EQ(e.getFile(), "");
        }
        EXPECT_EQ(t.columnTypes(), "%d") << text;
        EXPECT_EQ(t.numRows(), 1);
    }
}

TEST(DataSetText, WideHeaderKeepsOrderAndFindsALateRepeat)
{
    // Many columns: each keeps its place, type and cell; a name repeated at the
    // far end of the header is still found.
    const int n = 20000;
    std::string header, row;
    for (int j = 0; j < n; ++j) {
        header += (j ? "\t" : "") + ("c" + std::to_string(j));
        // Odd columns get plain digits and become int; even ones get a leading t and become text.
        row += (j ? "\t" : "") + (j % 2 ? std::to_string(j) : "t" + std::to_string(j));
    }
    const DataSet t = parse(header + "\n" + row + "\n");
    ASSERT_EQ(t.variableNames().size(), std::size_t(n));
    EXPECT_EQ(t.numRows(), 1);
    for (int j : {0, 1, n / 2 + 1, n - 2, n - 1}) {
        EXPECT_EQ(t.variableNames()[j], "c" + std::to_string(j));
        EXPECT_EQ(t.columnType(j), j % 2 ? "%d" : "%s");
    }
    EXPECT_EQ(t.getValue<int>("c19999", 0), 19999);
    EXPECT_EQ(t.getValue<std::string>("c19998", 0), "t19998");

    try {
        // The repeat is written in quotes, so names are compared after their quotes are removed.
        // The row is one cell short of this header, which is allowed, so the repeated name is the
        // only defect.
        parse(header + "\t\"c17\"\n" + row + "\n");
        FAIL();
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.getWhat(), "Line 1 repeats the column name \"c17\"");
    }
}

TEST(DataSetFile, SaveAndLoadRoundTrip)
{
    TempDir dir;
    const std::string name = dir.file("table.txt");
    DataSet t;
    for (int r = 2; r >= 0; --r) {
        t.setValue<std::string>("label", r, "row " + std::to_string(r));
        t.setValue<long>("id", r, 100 + r);
        // Gives 0.25, 0.75 and 1.25, which are exact in binary and short enough to print in full,
        // so the value read back can be compared for equality.
        t.setValue<double>("x", r, 0.5 * r + 0.25);
        t.setValue<float>("whole", r, float(r));
        t.setValue<long double>("q", r, r);
    }
    // Forbidding overwriting does no harm here, as the file does not exist yet.
    t.save(name, false);
    EXPECT_EQ(readFile(name), "label\tid\tx\twhole\tq\n"
                              "row 0\t100\t0.25\t0\t\n"
                              "row 1\t101\t0.75\t1\t\n"
                              "row 2\t102\t1.25\t2\t\n");

    const DataSet back(name);
    // Longs come back as int, doubles as float, whole floats as int, and the
    // empty long double cells (dropped with the trailing separator) as an int
    // column with one zero from the first row.
    EXPECT_EQ(back.columnTypes(), "%s%d%f%d%d");
    EXPECT_EQ(back.numRows(), 3);
    EXPECT_EQ(back.getValue<std::string>("label", 2), "row 2");
    EXPECT_EQ(back.getValue<int>("id", 1), 101);
    EXPECT_EQ(back.getValue<float>("x", 2), 1.25f);
    EXPECT_EQ(back.getValue<int>("whole", 2), 2);
    EXPECT_EQ(back.getValue<int>("q", 0), 0);
    // Only the first data row fills in missing cells. In the later rows the trailing separator
    // adds none, so the column stays at one cell while the table has three rows.
    EXPECT_EQ(back.data<int>("q").getSize(), 1);
    EXPECT_EQ(back.getFieldSeparator(), '\t');
}

// 3.0 is printed as 3, so the first row makes the column int and 2.5 comes back as 2. With the two
// values in the other order the column would be float.
TEST(DataSetFile, LossyFloatColumn)
{
    TempDir dir;
    const std::string name = dir.file("lossy.txt");
    DataSet t;
    t.setValue<float>("v", 1, 2.5f);
    t.setValue<float>("v", 0, 3.0f);
    t.save(name, true);
    EXPECT_EQ(readFile(name), "v\n3\n2.5\n");
    DataSet back;
    back.load(name);
    EXPECT_EQ(back.columnTypes(), "%d");
    EXPECT_EQ(back.getValue<int>("v", 0), 3);
    EXPECT_EQ(back.getValue<int>("v", 1), 2);
}

TEST(DataSetFile, SaveHonoursTheOverwriteFlag)
{
    TempDir dir;
    const std::string name = dir.file("t.txt");
    writeFile(name, "old\n");
    DataSet t;
    t.setValue<int>("n", 0, 1);
    try {
        t.save(name, false);
        FAIL();
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhat(), "File exists");
        EXPECT_EQ(e.getWhere(), "void DataSet::save(const string&, const bool) const");
        // The refusal to overwrite carries no file name, unlike the failures of the write itself
        // tested below.
        EXPECT_EQ(e.getFile(), "");
    }
    EXPECT_EQ(readFile(name), "old\n");
    t.save(name, true);
    EXPECT_EQ(readFile(name), "n\n1\n");
}

TEST(DataSetFile, SaveFailuresNameTheFile)
{
    TempDir dir;
    DataSet t;
    t.setValue<int>("n", 0, 1);
    // The parent directories do not exist either, and save must not create them or the file.
    const std::string missing = dir.file("no/such/dir/t.txt");
    try {
        t.save(missing, true);
        FAIL();
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getFile(), missing);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A target that cannot be replaced fails without leaving the temporary file behind.
    const std::string directory = dir.file("sub");
    std::filesystem::create_directory(directory);
    try {
        t.save(directory, true);
        FAIL();
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getFile(), directory);
    }
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    // The one entry is the directory "sub" itself, so a leftover temporary file would make this 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              1);
}

TEST(DataSetFile, SavesCutShortKeepThePreviousFile)
{
    TempDir dir;
    const std::string name = dir.file("t.txt");
    writeFile(name, "old\n");
    DataSet t;
    // Each line takes at least two bytes, so 3000 rows need over 6000 and cannot fit under the
    // limit of 4096.
    for (int r = 0; r < 3000; ++r) t.setValue<double>("x", r, r * 0.5);
    const LimitedCall call = callUnderFileSizeLimit(4096, [&] { t.save(name, true); });
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.outcome, "FileWriteError");
    EXPECT_EQ(call.file, name);
    EXPECT_EQ(readFile(name), "old\n");
    // The cut-off output must be gone as well, leaving just the previous file.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"t.txt"});
}

TEST(DataSetFile, OverwriteReplacesTheWholeFile)
{
    TempDir dir;
    const std::string name = dir.file("t.txt");
    // Longer than the new content, so any bytes left over from the old version would show after
    // the 7.
    writeFile(name, "a much longer previous version of the file\nwith two lines\n");
    DataSet t;
    t.setValue<int>("n", 0, 7);
    t.save(name, true);
    EXPECT_EQ(readFile(name), "n\n7\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              1);
}

TEST(DataSetFile, LoadFailures)
{
    TempDir dir;
    DataSet t;
    t.setValue<int>("kept", 0, 1);
    try {
        t.load(dir.file("missing.txt"));
        FAIL();
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.getWhat(), "The file does not exist");
        EXPECT_EQ(e.getWhere(), "void DataSet::load(const string&)");
        // Here the name is left empty, while the errors for the files below that exist carry
        // theirs.
        EXPECT_EQ(e.getFile(), "");
    }
    EXPECT_THROW(DataSet(dir.file("missing.txt")), FileReadError);

    const std::string bad = dir.file("bad.txt");
    writeFile(bad, "a\tb\n1\t2\n3\t4\t5\n");
    try {
        t.load(bad);
        FAIL();
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.getFile(), bad);
        EXPECT_NE(e.getWhat().find("Line 3"), std::string::npos) << e.getWhat();
    }
    EXPECT_EQ(t.columnTypes(), "%d");
    EXPECT_EQ(t.getValue<int>("kept", 0), 1);

    // A directory opens but cannot be read.
    try {
        t.load(dir.path().string());
        FAIL();
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.getFile(), dir.path().string());
    }
    // A FIFO or a device is refused before it is opened.
    const std::string fifo = dir.file("fifo.txt");
    // Opening a FIFO for reading normally waits for a writer, so load has to look at the file type
    // first.
    UnblockedFifo unblocked(fifo);
    ASSERT_TRUE(unblocked.made());
    const std::string device = dir.file("device.txt");
    // The link leads to a device that yields zero bytes without end. The check must judge the
    // target of the link, since reading it would not finish.
    std::filesystem::create_symlink("/dev/zero", device);
    for (const std::string& name : {fifo, device}) {
        try {
            t.load(name);
            // Records the failure and goes on, so the second name is still tried; FAIL would leave
            // the test.
            ADD_FAILURE() << name;
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.getWhat(), "Not a regular file");
            EXPECT_EQ(e.getFile(), name);
        }
        EXPECT_EQ(t.getValue<int>("kept", 0), 1);
    }
}

}  // namespace

namespace {

// No time limit is asserted, but the size makes the cost visible: comparing each name with all
// earlier ones would take about 100000 * 100000 / 2, or five billion, comparisons.
TEST(DataSetText, WideHeadersReadInOnePass)
{
    // 100 000 columns: names c0 ... c99999, alternately int and text cells.
    const int m = 100000;
    std::string header, row;
    for (int j = 0; j < m; ++j) {
        if (j > 0) {
            header += '\t';
            row += '\t';
        }
        header += "c" + std::to_string(j);
        row += j % 2 == 0 ? std::to_string(j) : "t" + std::to_string(j);
    }
    // The first data row fixes the types and the second is converted to them. The checks below
    // read row 1, so they cover the path of later rows.
    const DataSet t = parse(header + "\n" + row + "\n" + row + "\n");
    ASSERT_EQ(t.variableNames().size(), static_cast<std::size_t>(m));
    EXPECT_EQ(t.numRows(), 2);
    for (int j : {0, 1, 2, 4711, m - 2, m - 1}) {
        EXPECT_EQ(t.variableNames()[static_cast<std::size_t>(j)], "c" + std::to_string(j));
        const std::string name = "c" + std::to_string(j);
        // Even columns are int here and odd ones text, the reverse of the smaller test above.
        if (j % 2 == 0) {
            EXPECT_EQ(t.getValue<int>(name, 1), j);
        } else {
            EXPECT_EQ(t.getValue<std::string>(name, 1), "t" + std::to_string(j));
        }
    }
    // A repeat of the first name at the far end is still found.
    try {
        // Adds a name but no cell. A short row is accepted, so the error can come only from the
        // repeated name.
        parse(header + "\tc0\n" + row + "\n");
        FAIL() << "the repeated name must be refused";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.getWhat(), "Line 1 repeats the column name \"c0\"");
    }
}

}  // namespace

}  // namespace datasettext_test

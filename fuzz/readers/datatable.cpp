#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fuzz/fuzzreader.h"
#include "numerics/dataset.h"

namespace {

// What every table the reader returns must satisfy: unique names, a known
// element type per column, and between one cell and the row count in each.
void checkTable(const DataSet& t)
{
    const std::vector<std::string>& names = t.variableNames();
    if (std::set<std::string>(names.begin(), names.end()).size() != names.size())
        throw std::logic_error("repeated column name");
    for (int j = 0; j < static_cast<int>(names.size()); ++j) {
        const std::string type = t.columnType(j);
        int cells = 0;
        if (type == "%d")
            cells = t.getValues<int>(names[j]).getSize();
        else if (type == "%f")
            cells = t.getValues<float>(names[j]).getSize();
        else if (type == "%s")
            cells = t.getValues<std::string>(names[j]).getSize();
        else
            throw std::logic_error("column of type " + type);
        if (cells < 1 || cells > t.numRows()) throw std::logic_error("column length outside the row count");
    }
}

}  // namespace

void readDataTable(const std::string& path)
{
    const DataSet t(path);
    checkTable(t);
    std::ostringstream out;
    out << t;

    DataSet comma;
    comma.setFieldSeparator(',');
    comma.load(path);
    checkTable(comma);
}

void writeDataTableSeeds(const std::string& folder)
{
    // Every element type with extreme, empty and quoted cells.
    DataSet all;
    const char* texts[] = {"label", "", "with \"quotes\" and spaces"};
    const int ints[] = {INT_MIN, 0, INT_MAX};
    const long longs[] = {LONG_MIN, -5000000000L, LONG_MAX};
    const float floats[] = {0.5f, -0.0f, 1e-40f};
    const double doubles[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                              1.25e300};
    for (int r = 2; r >= 0; --r) {
        all.setValue<std::string>("text", r, texts[r]);
        all.setValue<int>("int", r, ints[r]);
        all.setValue<long>("long", r, longs[r]);
        all.setValue<float>("float", r, floats[r]);
        all.setValue<double>("double", r, doubles[r]);
        all.setValue<long double>("long double", r, 1.5L * r);
    }
    all.save(folder + "/writer-every-type.txt", true);

    // Columns shorter than the table, written as empty cells, with another separator.
    DataSet ragged;
    ragged.setValue<int>("n", 0, 7);
    ragged.setValue<std::string>("name", 1, "b");
    ragged.setValue<float>("x", 3, 2.5f);  // the last growth sets the row count
    ragged.setFieldSeparator(',');
    ragged.save(folder + "/writer-ragged-comma.txt", true);

    // One text column whose empty cells are blank lines.
    DataSet blank;
    blank.setValue<std::string>("s", 3, "last");
    blank.save(folder + "/writer-blank-lines.txt", true);

    // Names without rows.
    DataSet header;
    header.data<int>("a");
    header.data<double>("b");
    header.data<std::string>("c");
    header.save(folder + "/writer-header-only.txt", true);
}

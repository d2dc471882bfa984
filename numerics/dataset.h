#ifndef NUMERICS_DATASET_H
#define NUMERICS_DATASET_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "linalg/vorlavector.h"

// A table of named columns, each holding cells of one element type (text, int,
// long, float, double or long double), with a row count and the field separator
// of its delimited text form. Copies share the column storage: a cell written
// through one table is seen through every table that refers to its column.
class DataSet
{
public:
    DataSet();
    // A table with the tab separator, loaded from the named file.
    explicit DataSet(const std::string& fileName);
    DataSet(const DataSet& other);
    DataSet& operator=(const DataSet& other);
    void assign(const DataSet& other);
    ~DataSet();

    // Drops every column and sets the row count to 0; the separator stays.
    void clear();
    void swap(DataSet& other);

    // The row count, then the number of columns.
    Vector<int> size() const;
    int numRows() const { return rows; }
    const std::vector<std::string>& variableNames() const { return names; }
    // "%s", "%d", "%ld", "%f" or "%lf" after the column's element type, else "type error".
    std::string columnType(int column) const;
    std::string columnTypes() const;

    void setFieldSeparator(const char& c) { separator = c; }
    char getFieldSeparator() const { return separator; }

    // The named column's storage; a new name creates an empty column of type T.
    template <class T>
    Vector<T>& data(const std::string& name) const;
    // Writes one cell; a row at or past the column's end grows the column to
    // row + 1 cells and sets the row count to row + 1.
    template <class T>
    void setValue(const std::string& name, int row, const T& value);
    // Writes the value into rows row count - 1 down to 0.
    template <class T>
    void setValues(const std::string& name, const T& value);
    // Writes values[r] into row r, from the last element down to 0.
    template <class T>
    void setValues(const std::string& name, const Vector<T>& values);
    template <class T>
    const T& getValue(const std::string& name, int row) const;
    // The named column's storage; raises NameError for a missing name.
    template <class T>
    const Vector<T>& getValues(const std::string& name) const;
    // Keeps the rows whose cell in the named column equals the value; columns of
    // long double are dropped and the separator becomes tab.
    template <class T>
    void crop(const std::string& name, const T& value);
    // Adds the other table's rows below this table's rows, matching columns by name.
    void append(const DataSet& other);

    // Text form: a header line of names, then one line per row.
    void load(const std::string& fileName);
    void save(const std::string& fileName, bool overwrite) const;
    // Removes one enclosing pair of double quotes.
    static void removeQuotes(std::string& text);
    // Converts the text to T (int or float); true when the whole text was used.
    template <class T>
    static bool isType(const std::string& text, T& value);

    friend std::istream& operator>>(std::istream& in, DataSet& table);
    friend std::ostream& operator<<(std::ostream& out, const DataSet& table);

private:
    int find(const std::string& name) const;

    int rows;
    // Columns are created by the const data(), hence mutable.
    mutable std::vector<std::string> names;
    mutable std::vector<std::string> types;
    mutable std::vector<std::shared_ptr<void>> columns;
    char separator;
};

// Replaces the table's columns by those read from the stream, with the table's
// separator; each column's type is inferred from the first data row.
std::istream& operator>>(std::istream& in, DataSet& table);
std::ostream& operator<<(std::ostream& out, const DataSet& table);

#define DATASET_CELL_TEMPLATES(T)                                                        \
    extern template Vector<T>& DataSet::data<T>(const std::string&) const;               \
    extern template void DataSet::setValue<T>(const std::string&, int, const T&);        \
    extern template void DataSet::setValues<T>(const std::string&, const T&);            \
    extern template void DataSet::setValues<T>(const std::string&, const Vector<T>&);    \
    extern template const T& DataSet::getValue<T>(const std::string&, int) const;        \
    extern template const Vector<T>& DataSet::getValues<T>(const std::string&) const;

DATASET_CELL_TEMPLATES(std::string)
DATASET_CELL_TEMPLATES(int)
DATASET_CELL_TEMPLATES(long)
DATASET_CELL_TEMPLATES(float)
DATASET_CELL_TEMPLATES(double)
DATASET_CELL_TEMPLATES(long double)
#undef DATASET_CELL_TEMPLATES

extern template void DataSet::crop<std::string>(const std::string&, const std::string&);
extern template void DataSet::crop<int>(const std::string&, const int&);
extern template void DataSet::crop<long>(const std::string&, const long&);
extern template void DataSet::crop<float>(const std::string&, const float&);
extern template void DataSet::crop<double>(const std::string&, const double&);
extern template bool DataSet::isType<int>(const std::string&, int&);
extern template bool DataSet::isType<float>(const std::string&, float&);

#endif

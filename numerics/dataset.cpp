/*
 * Stores typed columns behind type-erased handles: three parallel vectors hold, at the same index,
 * a column's name, its type tag and a shared pointer to its cells. Code that knows the element
 * type goes through data(), which checks the tag or creates the column; cropping, appending and
 * writing meet mixed types and turn the tag back into a type with visitCarried(). Cells are added
 * by setValue(), which also moves the row count, so setValues() and crop() write from the last row
 * down to grow a column once. A column may be shorter than the row count. Reading text builds a
 * separate table and swaps it in at the end.
 */
#include "numerics/dataset.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <utility>

#include "foundation/atomicfile.h"
#include "foundation/exception.h"
#include "foundation/fileinfo.h"

namespace {

// The tag is kept as a std::string in types, so comparing it with this pointer compares the
// characters, not the addresses.
template <class T>
const char* tagOf()
{
    return typeid(T).name();
}

// Calls f with a value of type std::type_identity<T> for the element types that
// cropping, appending and the text writer carry; false for any other tag.
template <class F>
bool visitCarried(const std::string& tag, F&& f)
{
    if (tag == tagOf<std::string>())
        f(std::type_identity<std::string>{});
    else if (tag == tagOf<int>())
        f(std::type_identity<int>{});
    else if (tag == tagOf<long>())
        f(std::type_identity<long>{});
    else if (tag == tagOf<float>())
        f(std::type_identity<float>{});
    else if (tag == tagOf<double>())
        f(std::type_identity<double>{});
    else
        return false;
    // A long double column ends in the false branch. The callers here ignore the result, so such a
    // column is passed over without an error.
    return true;
}

// The cast is unchecked: the caller must have matched the column's tag with T first. The handle
// was made from a shared pointer to Vector<T>, so it still destroys the cells with the right type
// although it is held as void.
template <class T>
Vector<T>& storage(const std::shared_ptr<void>& handle)
{
    return *static_cast<Vector<T>*>(handle.get());
}

}  // namespace

// ---------------------------------------------------------------------------
// Table

DataSet::DataSet() : rows(0), separator('\t') {}

DataSet::DataSet(const std::string& fileName) : rows(0), separator('\t')
{
    load(fileName);
}

DataSet::DataSet(const DataSet& other)
    : rows(other.rows), names(other.names), types(other.types), columns(other.columns), separator(other.separator)
{
}

DataSet& DataSet::operator=(const DataSet& other)
{
    if (&other != this) {
        rows = other.rows;
        names = other.names;
        types = other.types;
        columns = other.columns;
        separator = other.separator;
    }
    return *this;
}

void DataSet::assign(const DataSet& other)
{
    *this = other;
}

DataSet::~DataSet()
{
    clear();
}

// Only this table's references go; the cells live on while another table still holds the column.
void DataSet::clear()
{
    names.clear();
    types.clear();
    columns.clear();
    rows = 0;
}

// No cell moves, so a reference obtained from data() stays valid and now belongs to the other
// table's column. The separator is exchanged too, which is why operator>> sets it on its result
// before swapping.
void DataSet::swap(DataSet& other)
{
    std::swap(rows, other.rows);
    names.swap(other.names);
    types.swap(other.types);
    columns.swap(other.columns);
    std::swap(separator, other.separator);
}

Vector<int> DataSet::size() const
{
    Vector<int> s(2);
    s[0] = rows;
    s[1] = static_cast<int>(names.size());
    return s;
}

std::string DataSet::columnType(int column) const
{
    if (column < 0 || column >= static_cast<int>(types.size()))
        raise<RangeError>("string DataSet::columnType(const int) const", "Column index out of range");
    const std::string& tag = types[column];
    if (tag == tagOf<std::string>()) return "%s";
    if (tag == tagOf<int>()) return "%d";
    if (tag == tagOf<long>()) return "%ld";
    if (tag == tagOf<float>()) return "%f";
    if (tag == tagOf<double>()) return "%lf";
    return "type error";
}

// The codes are joined without a gap: a text, an int and a double column give "%s%d%lf".
std::string DataSet::columnTypes() const
{
    std::string all;
    for (int j = 0; j < static_cast<int>(types.size()); ++j) all += columnType(j);
    return all;
}

int DataSet::find(const std::string& name) const
{
    for (std::size_t j = 0; j < names.size(); ++j)
        if (names[j] == name) return static_cast<int>(j);
    return -1;
}

// Name, tag and handle are pushed together to keep the three vectors aligned. A new column has no
// cells and leaves the row count alone. The returned reference survives the creation of further
// columns, since the vectors move only the handles and not the Vector they point to. Asking for an
// existing column with another type raises TypeError, even if the column is empty.
template <class T>
Vector<T>& DataSet::data(const std::string& name) const
{
    const int j = find(name);
    if (j < 0) {
        names.push_back(name);
        types.push_back(tagOf<T>());
        columns.push_back(std::make_shared<Vector<T>>());
        return storage<T>(columns.back());
    }
    if (types[j] != tagOf<T>())
        raise<TypeError>("Vector<T>& DataSet::data(const string &) const", "Variable has another element type");
    return storage<T>(columns[j]);
}

template <class T>
void DataSet::setValue(const std::string& name, int row, const T& value)
{
    // INT_MAX is refused because the row count becomes row + 1, which would overflow.
    if (row < 0 || row == INT_MAX)
        raise<RangeError>("void DataSet::setValue(const string &, const int, const T &)", "Row index out of range");
    const T v = value;  // the value may live in the column that is regrown below
    Vector<T>& c = data<T>(name);
    const int length = c.getSize();
    if (row < length) {
        c[row] = v;
        return;
    }
    // Growth allocates exactly row + 1 cells and copies the old ones, so filling a column upwards
    // copies it once per row. Writing row 5 of a column with 2 cells makes 6: cells 0 and 1 are
    // copied, 2 to 4 become 0 and 5 takes the value.
    Vector<T> grown(static_cast<unsigned int>(row) + 1u);
    for (int i = 0; i < length; ++i) grown[i] = c[i];
    // Text cells are empty from their own constructor, so only numeric gaps need filling.
    if constexpr (!std::is_same_v<T, std::string>)
        for (int i = length; i < row; ++i) grown[i] = T(0);
    c.swap(grown);
    // The count follows the column that grew last and can therefore drop: with 10 rows, writing
    // row 2 of a new column sets it to 3.
    rows = row + 1;
    c[row] = v;
}

template <class T>
void DataSet::setValues(const std::string& name, const T& value)
{
    // The value may be a cell of this very column, whose old storage is gone after the first write
    // that grows it.
    const T v = value;
    // Going down, the first write sizes the column and the rest land in place: with 3 rows, row 2
    // grows it to 3 cells, then rows 1 and 0 are set. With no rows the column is not even created.
    for (int r = rows - 1; r >= 0; --r) setValue<T>(name, r, v);
}

template <class T>
void DataSet::setValues(const std::string& name, const Vector<T>& values)
{
    for (int r = values.getSize(); r > 0;) {
        --r;
        setValue<T>(name, r, values[r]);
    }
}

template <class T>
const T& DataSet::getValue(const std::string& name, int row) const
{
    const Vector<T>& c = getValues<T>(name);
    // The limit is the column's own length, which may be below the row count.
    if (row < 0 || row >= c.getSize())
        raise<RangeError>("const T& DataSet::getValue(const string &, const int) const", "Row index out of range");
    return c[row];
}

template <class T>
const Vector<T>& DataSet::getValues(const std::string& name) const
{
    // The name is looked up first because data() would create a missing column instead of failing.
    if (find(name) < 0)
        raise<NameError>("const Vector<T>& DataSet::getValues(const string &) const", "Variable name not found");
    return data<T>(name);
}

template <class T>
void DataSet::crop(const std::string& name, const T& value)
{
    const Vector<T>& col = getValues<T>(name);
    std::vector<int> kept;
    const int n = std::min(rows, col.getSize());
    for (int r = 0; r < n; ++r)
        if (col[r] == value) kept.push_back(r);

    // The result gets new storage, so tables sharing the old columns keep all their rows. It also
    // keeps the value usable during the loop when it refers to a cell of this table.
    DataSet cropped;
    // Counting down makes the first write to a full column give it its final size. If rows 1 and 4
    // are kept, row 4 goes to new row 1, then row 1 to new row 0. A cell missing from a short
    // column is not written, but data() still creates the column.
    for (int k = static_cast<int>(kept.size()) - 1; k >= 0; --k) {
        const int r = kept[k];
        for (std::size_t j = 0; j < names.size(); ++j) {
            visitCarried(types[j], [&](auto type) {
                using U = typename decltype(type)::type;
                const Vector<U>& source = storage<U>(columns[j]);
                if (r < source.getSize())
                    cropped.setValue<U>(names[j], k, source[r]);
                else
                    cropped.data<U>(names[j]);
            });
        }
    }
    // Columns shorter than the kept rows must not lower the count.
    cropped.rows = static_cast<int>(kept.size());
    swap(cropped);
}

void DataSet::append(const DataSet& other)
{
    // Both counts are taken before anything is added, so the loop also ends when a table is
    // appended to itself.
    const int n = other.rows;
    const std::size_t m = other.names.size();
    for (int i = 0; i < n; ++i) {
        // The target row is fixed before the columns are visited, because the first write that
        // grows a column raises the row count. With 2 rows here, each cell of the next row must go
        // to row 2 although the count is already 3 after the first.
        const int c = rows;
        for (std::size_t j = 0; j < m; ++j) {
            const std::string name = other.names[j];
            visitCarried(other.types[j], [&](auto type) {
                using U = typename decltype(type)::type;
                const Vector<U>& source = storage<U>(other.columns[j]);
                if (i < source.getSize())
                    setValue<U>(name, c, source[i]);
                else
                    data<U>(name);
            });
        }
    }
}

// ---------------------------------------------------------------------------
// Text form

void DataSet::removeQuotes(std::string& text)
{
    // The length test keeps a text consisting of a single quote, whose one character would count
    // as both ends. Quotes inside the text stay.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text.pop_back();
        text.erase(0, 1);
    }
}

// The text matches when parsing stops exactly at its end: "12" is an int, "12.5" stops at the
// point and is only a float, and "12 " is neither. An empty text also passes, with value 0, since
// parsing stops where it began. The value is written even when the result is false.
template <class T>
bool DataSet::isType(const std::string& text, T& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    if constexpr (std::is_same_v<T, int>)
        value = static_cast<int>(static_cast<unsigned int>(std::strtol(begin, &end, 10)));
    else
        value = std::strtof(begin, &end);
    return end == begin + text.size();
}

namespace {

// Pieces of a line between separators; a separator at the end adds no empty piece.
void splitLine(const std::string& line, char separator, std::vector<std::string>& pieces)
{
    // With a comma, "a,,b," gives "a", "" and "b"; a blank line gives no pieces. Quotes are not
    // considered, so a separator between them still splits.
    pieces.clear();
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t stop = line.find(separator, start);
        if (stop == std::string::npos) {
            pieces.push_back(line.substr(start));
            break;
        }
        pieces.push_back(line.substr(start, stop - start));
        start = stop + 1;
    }
}

// The types that reading can infer; long and double are never chosen.
enum class Kind { Int, Float, Text };

// One column as it is read; cells gather in growable arrays so that a long input
// is not copied once per row.
struct ReadColumn
{
    Kind kind = Kind::Text;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> texts;

    template <class T>
    static void put(std::vector<T>& cells, std::size_t row, T value)
    {
        // Rows skipped by blank or short lines are filled with 0 or empty text when a later row
        // sets a cell.
        if (cells.size() <= row) cells.resize(row + 1, T());
        cells[row] = std::move(value);
    }
};

// Leading number of a cell by formatted extraction; 0 when there is none.
template <class T>
T leadingNumber(std::istringstream& reader, const std::string& cell)
{
    // The previous extraction usually ran to the end of its cell and left the end flag set;
    // without clearing it the next one would fail. In an int column "12abc" gives 12, "7.9" gives
    // 7 and "abc" gives 0.
    reader.clear();
    reader.str(cell);
    T value = 0;
    reader >> value;
    return value;
}

// The column's storage, filled from the read cells, which are released at once so
// that only one column is ever held twice.
template <class T>
std::shared_ptr<void> adopt(std::vector<T>& cells)
{
    auto column = std::make_shared<Vector<T>>(static_cast<unsigned int>(cells.size()));
    for (std::size_t i = 0; i < cells.size(); ++i) (*column)[static_cast<int>(i)] = std::move(cells[i]);
    std::vector<T>().swap(cells);
    return column;
}

[[noreturn]] void malformed(long long line, const std::string& what)
{
    raise<FileFormatError>("std::istream& operator>>(std::istream&, DataSet&)",
                           "Line " + std::to_string(line) + " " + what);
}

}  // namespace

// The table is only touched by the final swap, so an error raised on the way leaves it unchanged.
// Input without any data cells yields a table with no columns, even if there was a header.
std::istream& operator>>(std::istream& in, DataSet& table)
{
    const char s = table.separator;
    std::string line;
    std::vector<std::string> header, cells;
    std::vector<ReadColumn> read;
    std::istringstream reader;
    reader.imbue(std::locale::classic());

    long long row = -1;       // number of the current data row
    long long lastRow = -1;   // last row that set a cell
    bool haveHeader = false;
    while (std::getline(in, line)) {
        if (!haveHeader) {
            haveHeader = true;
            splitLine(line, s, header);
            // The set holds views into the header's strings, so each name loses its quotes before
            // it is inserted and the header must not be resized while the set exists.
            std::unordered_set<std::string_view> seen;
            seen.reserve(header.size());
            for (std::size_t j = 0; j < header.size(); ++j) {
                DataSet::removeQuotes(header[j]);
                if (!seen.insert(header[j]).second)
                    malformed(1, "repeats the column name \"" + header[j] + "\"");
            }
            continue;
        }
        ++row;
        // The last accepted row is INT_MAX - 1, so the final count of row + 1 still fits an int.
        // The counter is wider, so it can reach the limit without overflowing.
        if (row >= INT_MAX) malformed(row + 2, "exceeds the largest row count");
        splitLine(line, s, cells);
        // A blank line uses up a row number but sets nothing. It becomes a row of 0 or empty cells
        // if a later line has cells; blank lines at the end are not counted, because lastRow stays
        // behind.
        if (cells.empty()) continue;
        if (cells.size() > header.size()) malformed(row + 2, "has more cells than the header has names");
        if (read.empty()) {
            // The first data row decides the types. The writer leaves an empty last
            // cell as a trailing separator, which splitting drops, so cells missing
            // at the end of that row (or the whole of a blank one followed by rows
            // with cells) read as empty cells.
            read.resize(header.size());
            std::vector<std::string> first(header.size());
            if (row == 0)
                for (std::size_t j = 0; j < cells.size(); ++j) first[j] = std::move(cells[j]);
            // Int is tried before float, since a whole number would pass as a float too. Quotes
            // are removed only after both tests, so 7 makes an int column and "7" in quotes a text
            // column.
            for (std::size_t j = 0; j < first.size(); ++j) {
                ReadColumn& c = read[j];
                int i = 0;
                float f = 0;
                if (DataSet::isType<int>(first[j], i)) {
                    c.kind = Kind::Int;
                    ReadColumn::put(c.ints, 0, i);
                } else if (DataSet::isType<float>(first[j], f)) {
                    c.kind = Kind::Float;
                    ReadColumn::put(c.floats, 0, f);
                } else {
                    DataSet::removeQuotes(first[j]);
                    ReadColumn::put(c.texts, 0, std::move(first[j]));
                }
            }
        }
        // Row 0 was stored while the types were decided and its cells were moved out. When the
        // first cells come in a later row, that row passes through both blocks.
        if (row > 0) {
            const std::size_t r = static_cast<std::size_t>(row);
            for (std::size_t j = 0; j < cells.size(); ++j) {
                ReadColumn& c = read[j];
                switch (c.kind) {
                case Kind::Int:
                    ReadColumn::put(c.ints, r, leadingNumber<int>(reader, cells[j]));
                    break;
                case Kind::Float:
                    ReadColumn::put(c.floats, r, leadingNumber<float>(reader, cells[j]));
                    break;
                case Kind::Text:
                    DataSet::removeQuotes(cells[j]);
                    ReadColumn::put(c.texts, r, std::move(cells[j]));
                    break;
                }
            }
        }
        lastRow = row;
    }
    // The normal end of input also sets the fail flag, so only the bad flag tells a read error.
    // The stream is returned with the fail flag set.
    if (in.bad()) raise<FileReadError>("std::istream& operator>>(std::istream&, DataSet&)", "Error reading the stream");

    // The names are distinct: the columns go in header order without a search.
    DataSet result;
    result.separator = s;
    result.names.reserve(read.size());
    result.types.reserve(read.size());
    result.columns.reserve(read.size());
    for (std::size_t j = 0; j < read.size(); ++j) {
        result.names.push_back(std::move(header[j]));
        switch (read[j].kind) {
        case Kind::Int:
            result.types.push_back(tagOf<int>());
            result.columns.push_back(adopt(read[j].ints));
            break;
        case Kind::Float:
            result.types.push_back(tagOf<float>());
            result.columns.push_back(adopt(read[j].floats));
            break;
        case Kind::Text:
            result.types.push_back(tagOf<std::string>());
            result.columns.push_back(adopt(read[j].texts));
            break;
        }
        read[j] = ReadColumn();
    }
    result.rows = static_cast<int>(lastRow + 1);
    table.swap(result);
    return in;
}

std::ostream& operator<<(std::ostream& out, const DataSet& table)
{
    const std::size_t m = table.names.size();
    if (m == 0) return out;
    const char s = table.separator;
    for (std::size_t j = 0; j < m; ++j) {
        if (j > 0) out << s;
        out << table.names[j];
    }
    out << '\n';
    for (int r = 0; r < table.rows; ++r) {
        for (std::size_t j = 0; j < m; ++j) {
            if (j > 0) out << s;
            visitCarried(table.types[j], [&](auto type) {
                using U = typename decltype(type)::type;
                const Vector<U>& c = storage<U>(table.columns[j]);
                // A cell past the end of a short column is left empty, but its separator is
                // already written, so the later cells keep their positions.
                if (r >= c.getSize()) return;
                // std::to_string keeps the stream's locale from inserting digit grouping, which
                // would not read back as one number.
                if constexpr (std::is_integral_v<U>)
                    out << std::to_string(c[r]);
                else if constexpr (std::is_same_v<U, float>)
                    out << static_cast<double>(c[r]);
                else
                    out << c[r];
            });
        }
        out << '\n' << std::flush;
    }
    return out;
}

void DataSet::load(const std::string& fileName)
{
    const char* where = "void DataSet::load(const string&)";
    FileInfo::requireRegularFile(fileName, where);
    if (!FileInfo::fileExists(fileName)) raise<FileReadError>(where, "The file does not exist");
    std::ifstream in(fileName);
    if (!in.is_open()) raiseFile<FileReadError>(where, "Cannot open the file for reading", fileName);
    in.imbue(std::locale::classic());
    try {
        in >> *this;
    } catch (FileError& e) {
        // The reader knows the line but not the file, so the name is added here unless one is
        // already set. The bare throw passes on the same exception object with its type and the
        // added name.
        if (e.getFile().empty()) e.setFile(fileName);
        throw;
    }
}

void DataSet::save(const std::string& fileName, bool overwrite) const
{
    const char* where = "void DataSet::save(const string&, const bool) const";
    // The check comes before the output file object is made, so a refused save writes nothing.
    if (!overwrite && FileInfo::fileExists(fileName)) raise<FileWriteError>(where, "File exists");
    AtomicFile file(fileName, where);
    file.stream() << *this;
    // Committing comes last, so it is not reached if writing the table raises.
    file.commit();
}

// ---------------------------------------------------------------------------

#define DATASET_CELL_TEMPLATES(T)                                                 \
    template Vector<T>& DataSet::data<T>(const std::string&) const;               \
    template void DataSet::setValue<T>(const std::string&, int, const T&);        \
    template void DataSet::setValues<T>(const std::string&, const T&);            \
    template void DataSet::setValues<T>(const std::string&, const Vector<T>&);    \
    template const T& DataSet::getValue<T>(const std::string&, int) const;        \
    template const Vector<T>& DataSet::getValues<T>(const std::string&) const;

// The template bodies exist only in this source file and the header declares these instances
// extern, so a new element type must be added to both lists or its users will not link.
DATASET_CELL_TEMPLATES(std::string)
DATASET_CELL_TEMPLATES(int)
DATASET_CELL_TEMPLATES(long)
DATASET_CELL_TEMPLATES(float)
DATASET_CELL_TEMPLATES(double)
DATASET_CELL_TEMPLATES(long double)
#undef DATASET_CELL_TEMPLATES

template void DataSet::crop<std::string>(const std::string&, const std::string&);
template void DataSet::crop<int>(const std::string&, const int&);
template void DataSet::crop<long>(const std::string&, const long&);
template void DataSet::crop<float>(const std::string&, const float&);
template void DataSet::crop<double>(const std::string&, const double&);
// Only int and float are instantiated: the other branch of isType() parses with strtof, whatever T
// is.
template bool DataSet::isType<int>(const std::string&, int&);
template bool DataSet::isType<float>(const std::string&, float&);

#ifndef GUI_ANALYSIS_SVXMEASUREMENTTEXT_H
#define GUI_ANALYSIS_SVXMEASUREMENTTEXT_H

#include <string>

#include <QtCore/QString>

class QTableWidget;
class Stack;

// The texts and cells of the measurement tables: unit suffixes of column titles,
// numbers and names, and cells written into a table whose updates are off.
class SVXMeasurementText
{
public:
    SVXMeasurementText() = delete;

    // "[" + the stack's length unit symbol + power + "]", power "" , "^2" or "^3".
    static QString unit(const Stack& stack, const char* power = "");
    // Six significant digits in the general format.
    static QString number(double value) { return QString::number(value, 'g', 6); }
    // Names of stacks, slices and models, one byte a character.
    static QString name(const std::string& text)
    {
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    // A new cell, shaded light grey in rows 0, 2, 4, ... as the table widget's
    // alternate background does, before the table holds it.
    static void setCell(QTableWidget& table, int row, int column, const QString& text);
    // No cells, titles, rows or columns.
    static void empty(QTableWidget& table);

    // The table's updates and sorting off while it is filled.
    class Filling
    {
    public:
        explicit Filling(QTableWidget& table);
        ~Filling();
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        QTableWidget& table_;
        bool updates_;
        bool sorting_;
    };
};

#endif

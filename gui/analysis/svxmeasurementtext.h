#ifndef GUI_ANALYSIS_SVXMEASUREMENTTEXT_H
#define GUI_ANALYSIS_SVXMEASUREMENTTEXT_H

#include <string>

#include <QtCore/QString>
#include <QtCore/QStringList>

class Model;
class ModelItem;
class QTableWidget;
class Stack;
template <class T>
class StackReconstruction;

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
    // A cell whose value rests on contours that cross or touch themselves: the text
    // followed by the reasons in brackets, "2577.75 (contour of slice 6 crosses
    // itself)", in dark red, the reasons again as its tool tip. Without reasons, the
    // plain cell.
    static void setCell(QTableWidget& table, int row, int column, const QString& text, const QStringList& crossings);
    // The STL export's reason for the item's contour when it crosses or touches
    // itself, or nothing; only closed contours are tested.
    static QStringList crossing(const ModelItem& item, const StackReconstruction<float>& reconstruction);
    // The same for every contour of the model, slice by slice in stack order.
    static QStringList crossings(const Stack& stack, const Model& model,
                                 const StackReconstruction<float>& reconstruction);
    // No cells, titles, rows or columns.
    static void empty(QTableWidget& table);

    // The table's updates and sorting off while it is filled; then the columns that
    // hold a marked value as wide as their contents.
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

#ifndef TESTS_GUI_NORMALISATION_CONFIGDIALOGTEST_H
#define TESTS_GUI_NORMALISATION_CONFIGDIALOGTEST_H

// Driving the structure table of the normalisation configuration dialog as a user
// does: typing into cells and toggling check boxes with the keyboard.

#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>

#include "gui/normalisation/svxfusionsurfacestructure.h"

namespace configdialogtest {

// Opens the cell's editor, replaces its text and commits with Return.
inline void typeInto(QTableWidget& table, int row, int column, const QString& text)
{
    if (!table.isVisible()) table.show();
    QTableWidgetItem* cell = table.item(row, column);
    table.setCurrentItem(cell);
    table.editItem(cell);
    QApplication::processEvents();
    auto* editor = table.viewport()->findChild<QLineEdit*>();
    if (!editor) return;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

// Toggles the row's check box with the space bar.
inline void toggleCheck(QTableWidget& table, int row)
{
    if (!table.isVisible()) table.show();
    table.setCurrentCell(row, 0);
    QTest::keyClick(&table, Qt::Key_Space);
    QApplication::processEvents();
}

// A click on the row's "Height" cell, adding to the selection with Control.
inline void clickRow(QTableWidget& table, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!table.isVisible()) table.show();
    QApplication::processEvents();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers, table.visualItemRect(table.item(row, 1)).center());
    QApplication::processEvents();
}

// The structures a signal was emitted with, by address.
class StructureSpy
{
public:
    template <class Sender, class Signal>
    StructureSpy(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &context_,
                         [this](SVXFusionSurfaceStructure<float>& s) { structures_.push_back(&s); });
    }
    int count() const { return static_cast<int>(structures_.size()); }
    SVXFusionSurfaceStructure<float>* at(int i) const { return structures_.at(static_cast<std::size_t>(i)); }

private:
    QObject context_;
    std::vector<SVXFusionSurfaceStructure<float>*> structures_;
};

inline QString text(const QTableWidget& table, int row, int column)
{
    const QTableWidgetItem* cell = table.item(row, column);
    return cell ? cell->text() : QStringLiteral("<no cell>");
}

} // namespace configdialogtest

#endif

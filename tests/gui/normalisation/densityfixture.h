#ifndef TESTS_GUI_NORMALISATION_DENSITYFIXTURE_H
#define TESTS_GUI_NORMALISATION_DENSITYFIXTURE_H

// Driving the density map editors as a user does: entries of lists chosen from
// their pop-ups, numbers typed into fields.

#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace densityfixture {

// Opens the list's pop-up and picks entry index with Return, as a click would: the
// list reports the choice even when the entry is already the current one.
inline void choose(QComboBox& box, int index)
{
    box.showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = box.view();
    view->setCurrentIndex(box.model()->index(index, box.modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
}

// Replaces the field's text by the typed one and commits it with Return.
inline void typeInto(QAbstractSpinBox& box, const QString& text)
{
    box.selectAll();
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClicks(&box, text);
    QTest::keyClick(&box, Qt::Key_Return);
    QApplication::processEvents();
}

inline void typeInto(QLineEdit& field, const QString& text)
{
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
    QApplication::processEvents();
}

} // namespace densityfixture

#endif

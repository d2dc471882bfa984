/*
 * Makes maps and views through the tab's own buttons. Each helper registers the answer to a dialog
 * before it clicks the button that opens it, because a modal dialog holds up the click until it is
 * closed. The request structs carry those answers, with defaults for what a test leaves open, and
 * the typing and choosing is done by the helpers of densityfixture.h.
 */
#ifndef TESTS_GUI_NORMALISATION_DENSITYTAB_H
#define TESTS_GUI_NORMALISATION_DENSITYTAB_H

// Driving the density maps tab as a user does: "New" and "View" with their dialogs
// answered, entries of the map list clicked.

#include <functional>
#include <vector>

#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "gui/normalisation/svxdensitymappingconfigeditor.h"
#include "gui/normalisation/svxdensitymappingconfigeditorkernel.h"
#include "gui/normalisation/svxdensitymappingdialog.h"
#include "gui/normalisation/svxdensitymappinggrideditor.h"
#include "gui/normalisation/svxdensitymappingwidget.h"
#include "gui/normalisation/svxdensitymapviewconfigeditor.h"
#include "gui/normalisation/svxdensitymapviewdialog.h"
#include "tests/gui/normalisation/densityfixture.h"
#include "tests/gui/windowtest.h"

namespace densityfixture {

// What the density mapping dialog is answered with.
struct MapRequest {
    // Names as shown in the dialog's tables; an empty list clears that table's selection.
    std::vector<QString> points;
    std::vector<QString> masks;
    // Position in the method list, counted from 0.
    int method = 0;
    QString resolution = "1";
    QString name = "densityMap";
    // Left empty, the bandwidth field is not touched and keeps the dialog's own value.
    QString bandwidth;
    bool accept = true;
    std::function<void(SVXDensityMappingDialog&)> inspect;
};

inline void newMap(SVXDensityMappingWidget& widget, const MapRequest& request)
{
    // The request is captured by value, so the answer does not depend on the caller's object.
    windowtest::answerModal<SVXDensityMappingDialog>([request](SVXDensityMappingDialog& dialog) {
        selectShapes(dialog.pointsTable(), request.points);
        selectShapes(dialog.maskTable(), request.masks);
        choose(dialog.configEditor().methodBox(), request.method);
        typeInto(dialog.configEditor().gridEditor().resolutionBox(), request.resolution);
        typeInto(dialog.nameField(), request.name);
        if (!request.bandwidth.isEmpty())
            typeInto(dialog.configEditor().kernelEditor().bandwidthBox(), request.bandwidth);
        // Runs with every answer entered and the dialog still open, so it can check their effect
        // before the dialog is closed.
        if (request.inspect) request.inspect(dialog);
        if (request.accept)
            QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
        else
            QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(&widget.newButton(), Qt::LeftButton);
    QApplication::processEvents();
}

// Clicks the entries, the first alone, the others with Control.
inline void selectEntries(SVXDensityMappingWidget& widget, const std::vector<QTreeWidgetItem*>& entries)
{
    QTreeWidget& list = widget.mapList();
    // With no entries given, this leaves nothing selected.
    list.clearSelection();
    bool first = true;
    for (QTreeWidgetItem* entry : entries) {
        // The click goes to a position in the viewport, so the entry has to be scrolled into view
        // before its rectangle is read.
        list.scrollToItem(entry);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                          list.visualItemRect(entry).center());
        first = false;
    }
    QApplication::processEvents();
}

struct ViewRequest {
    // Allows a short form: {2, "half", "0", "50"} asks for type 2, named half, at percentile 50,
    // and its threshold is never typed.
    ViewRequest(int t = 0, const QString& n = "view", const QString& level = "0", const QString& p = "50")
        : type(t), name(n), threshold(level), percentile(p)
    {
    }
    int type;
    QString name;
    QString threshold;
    QString percentile;
    bool accept = true;
    std::function<void(SVXDensityMapViewDialog&)> inspect;
};

// "View" on map i.
inline void newView(SVXDensityMappingWidget& widget, int i, const ViewRequest& request)
{
    // Leaves map i as the only selected entry before "View" is clicked; i must be the position of
    // an existing map.
    selectEntries(widget, {widget.mapList().topLevelItem(i)});
    windowtest::answerModal<SVXDensityMapViewDialog>([request](SVXDensityMapViewDialog& dialog) {
        // Unlike in newMap, this runs before anything is entered, so it sees the dialog as it
        // opened.
        if (request.inspect) request.inspect(dialog);
        SVXDensityMapViewConfigEditor& editor = dialog.editor();
        typeInto(editor.nameField(), request.name);
        choose(editor.displayBox(), request.type);
        // Only the field of the chosen type is filled; for type 0 neither number is typed.
        if (request.type == 1) typeInto(editor.thresholdBox(), request.threshold);
        if (request.type == 2) typeInto(editor.percentileBox(), request.percentile);
        QTest::mouseClick(request.accept ? &dialog.okButton() : &dialog.cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(&widget.viewButton(), Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace densityfixture

#endif

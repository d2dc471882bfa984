#ifndef GUI_NORMALISATION_SVXFUSIONWINDOWSHAPETABLE_H
#define GUI_NORMALISATION_SVXFUSIONWINDOWSHAPETABLE_H

#include <vector>

#include <QtCore/QHash>
#include <QtGui/QIcon>
#include <QtWidgets/QTableWidget>

#include "linalg/vorlavector.h"

class QPixmap;
class SVXFusionShapeViewerPainterGL;
template <class T>
class Shape;

// The shapes of a normalisation, one row per painter: a swatch of the painter's colour
// with the shape's name, and the stack's name. The painter travels in the first cell's
// user data, so sorting keeps it with its row. The painters are the caller's; the
// table neither owns nor follows them (swatches change only through updateColorSample).
class SVXFusionWindowShapeTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit SVXFusionWindowShapeTable(QWidget* parent);

    // Appends a row with sorting off; the caller turns sorting on after the last one.
    void addPainter(SVXFusionShapeViewerPainterGL& painter);
    // One row per painter in list order, sorted, the columns fitted.
    void setPainters(const std::vector<SVXFusionShapeViewerPainterGL*>& painters);
    // The painters are not touched.
    void removePainters();
    // The shapes of the selected rows, in selection order.
    std::vector<const ::Shape<float>*> selectedShapes() const;
    // The first cells of the selected rows, in selection order.
    std::vector<QTableWidgetItem*> selectedPainterItems() const;

    // Redraws the swatch of a first cell of this table from its painter's colour and
    // selects the cell; other items are left alone.
    void updateColorSample(QTableWidgetItem& item);
    // The same for every selected row.
    void updateColorSamples();

    // The painter a first cell carries; null for any other item.
    static SVXFusionShapeViewerPainterGL* painterOf(const QTableWidgetItem& item);
    // A square of the colour outlined in black.
    static QPixmap buildTableItemPixmap(int size, const Vector<int>& color);

    int swatchSize() const { return swatchSize_; }

private:
    void appendRow(SVXFusionShapeViewerPainterGL& painter);
    // The swatch of the painter's colour, made once per colour; none without colour.
    QIcon swatch(const SVXFusionShapeViewerPainterGL& painter);
    void setSorting(bool on);

    int swatchSize_;
    QHash<quint32, QIcon> swatches_;
};

#endif

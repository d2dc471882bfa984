#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORTHRESHOLDINGDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORTHRESHOLDINGDELEGATE_H

#include <memory>

#include <QtCore/QPoint>

#include "gui/views/svxsliceeditwidgetmediatordelegate.h"

class Image;
class QRubberBand;
template <class T>
class BoundingBox;
template <class T>
class PixelMatrix;

// Extracts a closed contour of a chosen model: two clicks span a region of interest,
// the slice image is smoothed, thresholded at the region's isodata level, and the
// boundary of the dark region met on the region's middle row becomes a new item.
class SVXSliceEditWidgetMediatorThresholdingDelegate : public SVXSliceEditWidgetMediatorDelegate
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetMediatorThresholdingDelegate(SVXSliceEditWidgetMediator& mediator);
    ~SVXSliceEditWidgetMediatorThresholdingDelegate() override;

    void deactivate() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool worksOn(const Model& model) const override { return model_ == &model; }

    // The levels offered by the next run.
    static int getSmoothingLevel() { return smoothingLevel; }
    static int getDecimationLevel() { return decimationLevel; }
    // The boundary pixels (255) of the regions below the region of interest's isodata
    // threshold in the image box-smoothed with half size s, and the first of them on
    // the region's middle row; false when that row meets none.
    static bool binarise(const Image& image, const BoundingBox<int>& roi, int s, PixelMatrix<int>& boundary,
                         int& row, int& column);

public slots:
    void activate(const QString& name);
    // Ends the tool when the view lets go of its slice or model; the "Cancel" action
    // does not reach it.
    void cancel() override;

private:
    using SVXSliceEditWidgetMediatorDelegate::activate;
    void run();

    Model* model_;
    std::unique_ptr<QPoint> origin_;
    QRubberBand* rubberBand_;

    static int smoothingLevel;
    static int decimationLevel;
};

#endif

#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORTHRESHOLDINGDELEGATE_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETMEDIATORTHRESHOLDINGDELEGATE_H

#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QPoint>

#include "gui/views/svxsliceeditwidgetmediatordelegate.h"

class Image;
class QRubberBand;
template <class T>
class BoundingBox;
template <class T>
class Curve;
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
    // The contour that a run finds in a region of interest (cut to the image): the
    // boundary pixels of the regions below the region's isodata threshold in the image
    // box-smoothed with half size s, and the boundary traced from the first of them on
    // the region's middle row. The smoothed image is made only where it is read (the
    // region with its margins at once, tiles of the rest as the trace reaches them),
    // and the image is not read after construction.
    class Outline
    {
    public:
        Outline(const Image& image, const BoundingBox<int>& roi, int s);
        ~Outline();

        int getThreshold() const { return threshold_; }
        // False when the middle row meets no boundary pixel.
        bool hasStart() const { return !path_.empty(); }
        int getStartRow() const { return startRow_; }
        int getStartColumn() const { return startColumn_; }
        // The traced boundary as (row, column) vertices, steps deviating by a
        // triangle of at most tolerance merged (Thresholding<int>::extractCurve).
        void extractCurve(Curve<int>& curve, int tolerance) const;

    private:
        // Whether each pixel of a rectangle of the image is below the threshold.
        struct Patch
        {
            int row = 0, column = 0, rows = 0, columns = 0;
            std::vector<unsigned char> below;
        };

        // The smoothed image over rows r0 to r1 - 1 and columns c0 to c1 - 1, with
        // its margins: m's element (0, 0) is the image's pixel (top, left).
        void smooth(int r0, int r1, int c0, int c1, PixelMatrix<int>& m, int& top, int& left) const;
        Patch makePatch(int r0, int r1, int c0, int c1) const;
        void fillPatch(Patch& patch, const PixelMatrix<int>& m, int top, int left) const;
        bool isBelow(int row, int column);
        bool isSet(int row, int column);

        // The image, while the constructor reads it.
        const Image* image_;
        unsigned char table_[256];
        int halfSize_;
        int rows_, columns_;
        int channel_;
        int threshold_;
        Patch region_;
        int tileRows_, tileColumns_;
        std::vector<Patch> tiles_;
        int startRow_, startColumn_;
        std::vector<std::pair<int, int>> path_;
    };

public slots:
    void activate(Model& model);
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

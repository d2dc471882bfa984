/*
 * Creates an item from the outline of an area below a threshold that is computed from a rectangle.
 * The first click fixes a corner, moves stretch the rubber band, and the second click calls run(),
 * which asks for a smoothing level, builds an Outline, asks for a decimation level and stores the
 * curve. Outline's constructor does the image work: it smooths and thresholds the rectangle, finds
 * a start pixel and follows the boundary, smoothing further tiles only where the path leaves the
 * rectangle. The tool ends after the second click, whatever the result.
 */
#include "gui/views/svxsliceeditwidgetmediatorthresholdingdelegate.h"

#include <algorithm>
#include <cstdint>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QRubberBand>

#include "geometry/boundingbox.h"
#include "geometry/curve.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svximageproxy.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxstack.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "imaging/boundarytrace.h"
#include "imaging/colormaptables.h"
#include "imaging/image.h"
#include "imaging/isodatathresholding.h"
#include "imaging/pixelmatrix.h"
#include "imaging/sumfilter.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

// Shared by all delegates of this class: the last accepted levels, offered as the next dialog's
// start values.
int SVXSliceEditWidgetMediatorThresholdingDelegate::smoothingLevel = 0;
int SVXSliceEditWidgetMediatorThresholdingDelegate::decimationLevel = 0;

namespace {

const QString title = QStringLiteral("Automatic thresholding");
const QString resultTitle = QStringLiteral("Automatic thresholding result");

Vector<int> pair(int a, int b)
{
    Vector<int> v(2u);
    v[0] = a;
    v[1] = b;
    return v;
}

} // namespace

SVXSliceEditWidgetMediatorThresholdingDelegate::SVXSliceEditWidgetMediatorThresholdingDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorDelegate(mediator), model_(nullptr), rubberBand_(nullptr)
{
    setBlocking(true);
}

SVXSliceEditWidgetMediatorThresholdingDelegate::~SVXSliceEditWidgetMediatorThresholdingDelegate()
{
    delete rubberBand_;
}

void SVXSliceEditWidgetMediatorThresholdingDelegate::activate(Model& model)
{
    // The base is activated before the model is checked, so that the deactivate() below has
    // something to undo; a model outside the shown slice's stack ends the tool at once.
    SVXSliceEditWidgetMediatorDelegate::activate();
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    Stack* stack = canvas.hasSlice() ? canvas.getSlice().getStack() : nullptr;
    model_ = stack && stack->findModel(&model) >= 0 ? &model : nullptr;
    if (!model_) deactivate();
}

void SVXSliceEditWidgetMediatorThresholdingDelegate::deactivate()
{
    SVXSliceEditWidgetMediatorDelegate::deactivate();
    delete rubberBand_;
    rubberBand_ = nullptr;
    // origin_ and rubberBand_ are set and cleared together: a missing origin makes the next click
    // a first one, and mouseMoveEvent() tests only the band before it reads the origin.
    origin_.reset();
    model_ = nullptr;
}

void SVXSliceEditWidgetMediatorThresholdingDelegate::cancel()
{
    if (isActive()) deactivate();
}

void SVXSliceEditWidgetMediatorThresholdingDelegate::mousePressEvent(QMouseEvent* event)
{
    if (!isActive()) {
        SVXSliceEditWidgetMediatorDelegate::mousePressEvent(event);
        return;
    }
    event->accept();
    if (event->buttons() != Qt::LeftButton) return;
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    const QPoint position = event->position().toPoint();
    const QPoint pixel = canvas.convertToImagePosition(position);
    if (!insideImage(pair(pixel.x(), pixel.y()))) return;
    if (!origin_) {
        // Kept in canvas coordinates, as the band's geometry is; run() converts the finished band
        // to image pixels.
        origin_ = std::make_unique<QPoint>(position);
        rubberBand_ = new QRubberBand(QRubberBand::Rectangle, &canvas);
        rubberBand_->setGeometry(QRect(*origin_, QSize()));
        rubberBand_->setWindowOpacity(0.5);
        rubberBand_->hide();
        return;
    }
    SVXGuard::run(&canvas, [this] { run(); });
    // Only after run(), which still needs the band and the model.
    if (isActive()) deactivate();
}

void SVXSliceEditWidgetMediatorThresholdingDelegate::mouseMoveEvent(QMouseEvent* event)
{
    if (!isActive()) {
        SVXSliceEditWidgetMediatorDelegate::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (!rubberBand_) return;
    rubberBand_->setGeometry(QRect(*origin_, event->position().toPoint()).normalized());
    rubberBand_->show();
}

using Outline = SVXSliceEditWidgetMediatorThresholdingDelegate::Outline;

namespace {

// Side of the tiles of the smoothed image outside the region of interest.
constexpr int tileSide = 64;

} // namespace

// The image is needed only during construction: the boundary ends up in path_, which stays empty
// when the region misses the image or no start is found. s is the half size of the smoothing
// window, so s = 2 averages 5 by 5 pixels.
Outline::Outline(const Image& image, const BoundingBox<int>& roi, int s)
    : image_(&image), halfSize_(s), rows_(image.getHeight()), columns_(image.getWidth()), threshold_(0),
      startRow_(0), startColumn_(0)
{
    channel_ = image.isBlueOnly() ? CHANNEL_BLUE : image.isGreenOnly() ? CHANNEL_GREEN : CHANNEL_RED;
    if (image.isIndexed()) {
        const ColormapTables t(*image.getColormap());
        const unsigned char* table = channel_ == CHANNEL_RED ? t.red : channel_ == CHANNEL_GREEN ? t.green : t.blue;
        std::copy(table, table + 256, table_);
    }
    // The part of the region on the image.
    const int x1 = std::max(roi.getVertex1()[0], 0), y1 = std::max(roi.getVertex1()[1], 0);
    const int x2 = std::min(roi.getVertex2()[0], columns_ - 1), y2 = std::min(roi.getVertex2()[1], rows_ - 1);
    if (x1 > x2 || y1 > y2) {
        image_ = nullptr;
        return;
    }

    // The region and the ring of pixels around it that the start's test reads.
    const int r0 = std::max(y1 - 1, 0), r1 = std::min(y2 + 2, rows_);
    // Upper ends are exclusive: x1 = 10 and x2 = 20 give c0 = 9 and c1 = 22, so columns 9 to 21.
    const int c0 = std::max(x1 - 1, 0), c1 = std::min(x2 + 2, columns_);
    PixelMatrix<int> smoothed;
    int top = 0, left = 0;
    smooth(r0, r1, c0, c1, smoothed, top, left);
    // The threshold comes from the region alone, without the ring. smoothed starts at image pixel
    // (top, left), hence the offsets.
    PixelMatrix<int> region(y2 - y1 + 1, x2 - x1 + 1);
    for (int i = y1; i <= y2; ++i) {
        const int* from = smoothed[i - top].data() + (x1 - left);
        std::copy(from, from + (x2 - x1 + 1), region[i - y1].data());
    }
    IsodataThresholding<int> isodata;
    // 16-bit values spread over 256 bins of width 256; the threshold is a bin's lower edge.
    if (image.getDepth() == 16) isodata.setBins(0, 256, 256);
    threshold_ = isodata.computeThreshold(region);
    region_ = Patch{r0, c0, r1 - r0, c1 - c0, {}};
    fillPatch(region_, smoothed, top, left);

    // Rounded up: 130 rows give 3 tile rows, the last with 2 rows.
    tileRows_ = (rows_ + tileSide - 1) / tileSide;
    tileColumns_ = (columns_ + tileSide - 1) / tileSide;
    tiles_.resize(static_cast<std::size_t>(tileRows_) * static_cast<std::size_t>(tileColumns_));

    // The start is the leftmost set pixel of the region's middle row; with y1 = 10 and y2 = 21
    // that is row 15. An object that misses this row is not found.
    const int row = (y1 + y2) / 2;
    for (int column = x1; column <= x2; ++column)
        if (isSet(row, column)) {
            startRow_ = row;
            startColumn_ = column;
            boundarytrace::follow(
                row, column, columns_, [this](int r, int c) { return isSet(r, c); },
                [this](int r, int c) { path_.emplace_back(r, c); });
            break;
        }
    // From here isSet() can no longer be called, as pixels outside region_ need the tiles and the
    // image.
    tiles_.clear();
    tiles_.shrink_to_fit();
    image_ = nullptr;
}

Outline::~Outline() = default;

// Replays the stored path, so the tolerance can be chosen after the trace. An empty path leaves
// the curve as it was.
void Outline::extractCurve(Curve<int>& curve, int tolerance) const
{
    if (path_.empty()) return;
    boundarytrace::Recorder record(curve, startRow_, startColumn_, tolerance);
    for (const auto& [row, column] : path_) record(row, column);
}

void Outline::smooth(int r0, int r1, int c0, int c1, PixelMatrix<int>& m, int& top, int& left) const
{
    // Each window sum of the region reads the pixels within the half size of it;
    // the margin's own sums are not used. On the image's border the margin is cut
    // as the image is, so the border rule of the sums is the whole image's.
    const int h = halfSize_;
    // With r0 = 9, r1 = 22 and h = 3 in a tall image, rows 6 to 24 are read and m's row 0 is image
    // row 6; callers subtract top and left to find a pixel.
    top = std::max(r0 - h, 0);
    left = std::max(c0 - h, 0);
    const int bottom = std::min(r1 + h, rows_);
    const int right = std::min(c1 + h, columns_);
    const int width = right - left;
    m.setSize(bottom - top, width);
    const Image& image = *image_;
    const int depth = image.getDepth();
    for (int i = top; i < bottom; ++i) {
        const unsigned char* s = image.getPixels()[i];
        int* d = m[i - top].data();
        if (depth == 16) {
            const auto* p = reinterpret_cast<const std::uint16_t*>(s) + left;
            for (int j = 0; j < width; ++j) d[j] = p[j];
        } else if (depth == 8 && image.isIndexed()) {
            for (int j = 0; j < width; ++j) d[j] = table_[s[left + j]];
        } else if (depth == 8) {
            for (int j = 0; j < width; ++j) d[j] = s[left + j];
        } else if (depth == 24 || depth == 32) {
            const int bpp = depth / 8;
            const unsigned char* p = s + static_cast<std::ptrdiff_t>(left) * bpp + channel_;
            for (int j = 0; j < width; ++j, p += bpp) d[j] = *p;
        } else {
            std::fill(d, d + width, 0);
        }
    }
    if (h <= 0) return;
    SumFilter<int> sum;
    sum.setHalfSize(h);
    sum.apply(m);
    // Integer division by the window's area, in double precision: the quotient of
    // two ints, correctly rounded, truncates to the integer quotient, and the loop
    // runs in vector steps.
    const double area = static_cast<double>((2 * h + 1) * (2 * h + 1));
    for (int i = 0; i < m.getSize1(); ++i) {
        int* row = m[i].data();
        for (int j = 0; j < width; ++j) row[j] = static_cast<int>(static_cast<double>(row[j]) / area);
    }
}

// Marks the pixels strictly below the threshold with 1. m must cover the patch: with patch.row = 9
// and top = 6 the first row is read from m's row 3.
void Outline::fillPatch(Patch& patch, const PixelMatrix<int>& m, int top, int left) const
{
    patch.below.resize(static_cast<std::size_t>(patch.rows) * static_cast<std::size_t>(patch.columns));
    const int t = threshold_;
    for (int i = 0; i < patch.rows; ++i) {
        const int* from = m[patch.row + i - top].data() + (patch.column - left);
        unsigned char* to = patch.below.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(patch.columns);
        for (int j = 0; j < patch.columns; ++j) to[j] = from[j] < t;
    }
}

// Smooths with its own margin, so a pixel gets the same value here as in region_ and the boundary
// runs on across the edge without a break.
Outline::Patch Outline::makePatch(int r0, int r1, int c0, int c1) const
{
    PixelMatrix<int> smoothed;
    int top = 0, left = 0;
    smooth(r0, r1, c0, c1, smoothed, top, left);
    Patch patch{r0, c0, r1 - r0, c1 - c0, {}};
    fillPatch(patch, smoothed, top, left);
    return patch;
}

// The pixel must be on the image; isSet() makes sure of that before it calls. region_ answers when
// it holds the pixel, otherwise a tile does.
bool Outline::isBelow(int row, int column)
{
    const Patch* p = &region_;
    // One unsigned comparison covers both ends: row 5 against a patch from row 9 gives -4, which
    // wraps to a huge value and counts as outside.
    if (static_cast<unsigned>(row - p->row) >= static_cast<unsigned>(p->rows) ||
        static_cast<unsigned>(column - p->column) >= static_cast<unsigned>(p->columns)) {
        // Pixel (70, 130) lies in tile row 1, column 2, which starts at row 64 and column 128. An
        // empty below marks a tile not yet made, so a tile is smoothed once at most.
        const int tr = row / tileSide, tc = column / tileSide;
        Patch& tile = tiles_[static_cast<std::size_t>(tr) * static_cast<std::size_t>(tileColumns_) +
                             static_cast<std::size_t>(tc)];
        if (tile.below.empty())
            tile = makePatch(tr * tileSide, std::min((tr + 1) * tileSide, rows_), tc * tileSide,
                             std::min((tc + 1) * tileSide, columns_));
        p = &tile;
    }
    return p->below[static_cast<std::size_t>(row - p->row) * static_cast<std::size_t>(p->columns) +
                    static_cast<std::size_t>(column - p->column)] != 0;
}

// A pixel of the binarised image that stays set when only the boundary pixels of
// every region are kept (Thresholding<int>::contours).
bool Outline::isSet(int row, int column)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || !isBelow(row, column)) return false;
    // On the image's border a pixel below the threshold counts as boundary at once, which also
    // keeps the neighbour reads that follow on the image.
    if (rows_ < 3 || columns_ < 3 || row == 0 || row == rows_ - 1 || column == 0 || column == columns_ - 1)
        return true;
    // In a lone 3 by 3 block of low pixels the eight outer ones are set and the centre is not.
    for (int i = row - 1; i <= row + 1; ++i)
        for (int j = column - 1; j <= column + 1; ++j)
            if (!isBelow(i, j)) return true;
    return false;
}

// No item is created until both dialogs are accepted and the curve has at least three vertices.
// The smoothing level is remembered even when a later step gives up.
void SVXSliceEditWidgetMediatorThresholdingDelegate::run()
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    SVXStack* stack = getStack();
    if (!stack || !model_ || !canvas.getImageProxy().hasImage()) return;
    const QRect band = rubberBand_->geometry();
    const QPoint a = canvas.convertToImagePosition(band.topLeft());
    const QPoint b = canvas.convertToImagePosition(band.bottomRight());
    BoundingBox<int> roi(pair(a.x(), a.y()), pair(b.x(), b.y()));
    roi.rectify();
    // The region stays on the image.
    const QSize size = canvas.getImageProxy().getOriginalImageSize();
    Vector<int> low = roi.getVertex1(), high = roi.getVertex2();
    low[0] = std::max(low[0], 0);
    low[1] = std::max(low[1], 0);
    high[0] = std::min(high[0], size.width() - 1);
    high[1] = std::min(high[1], size.height() - 1);
    roi = BoundingBox<int>(low, high);

    bool ok = false;
    const int s = QInputDialog::getInt(&canvas, title, QStringLiteral("Enter smoothing level:"), smoothingLevel, 0, 50,
                                       1, &ok);
    if (!ok) return;
    smoothingLevel = s;

    const Outline outline(canvas.getImageProxy().getImage(), roi, s);
    if (!outline.hasStart()) {
        message(&canvas, true, title, QStringLiteral("No starting point found. Retry with another ROI."));
        return;
    }
    const int d = QInputDialog::getInt(&canvas, title, QStringLiteral("Enter decimation level:"), decimationLevel, 0,
                                       100, 5, &ok);
    if (!ok) return;
    decimationLevel = d;

    Curve<int> curve(2, 0, 100, 100, false);
    outline.extractCurve(curve, d);
    const int n = curve.getNumVertices();
    if (n <= 2) {
        message(&canvas, false, resultTitle,
                QStringLiteral("The detected contour does not contain enough points\n"
                               "Hint: try using a smaller decimation level"));
        return;
    }
    // The path is recorded as row, column, while items store x first: row 15, column 40 becomes x
    // = 40, y = 15.
    for (int i = 0; i < n; ++i) std::swap(curve.vertex(i)[0], curve.vertex(i)[1]);
    auto item = std::make_unique<ModelItem>();
    item->setModel(model_);
    item->setSlice(&canvas.getSlice());
    item->setVertices(curve);
    item->setClockwise(false);
    auto action = std::make_unique<SVXItemCreationAction>(*item.release());
    action->apply();
    SVXActionHistory& history = stack->history();
    history.openStep();
    history.push(action.release(), false);
    history.closeStep();
    message(&canvas, false, resultTitle, QStringLiteral("Curve created with %1 vertices").arg(n));
}

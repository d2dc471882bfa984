#include "gui/views/svxsliceeditwidgetmediatorthresholdingdelegate.h"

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
#include "imaging/image.h"
#include "imaging/isodatathresholding.h"
#include "imaging/pixelmatrix.h"
#include "imaging/sumfilter.h"
#include "imaging/thresholding.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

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

void SVXSliceEditWidgetMediatorThresholdingDelegate::activate(const QString& name)
{
    SVXSliceEditWidgetMediatorDelegate::activate();
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    Stack* stack = canvas.hasSlice() ? canvas.getSlice().getStack() : nullptr;
    const int index = stack ? stack->findModel(name.toLatin1().toStdString()) : -1;
    model_ = index >= 0 ? stack->getModel(index) : nullptr;
    if (!model_) deactivate();
}

void SVXSliceEditWidgetMediatorThresholdingDelegate::deactivate()
{
    SVXSliceEditWidgetMediatorDelegate::deactivate();
    delete rubberBand_;
    rubberBand_ = nullptr;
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
        origin_ = std::make_unique<QPoint>(position);
        rubberBand_ = new QRubberBand(QRubberBand::Rectangle, &canvas);
        rubberBand_->setGeometry(QRect(*origin_, QSize()));
        rubberBand_->setWindowOpacity(0.5);
        rubberBand_->hide();
        return;
    }
    SVXGuard::run(&canvas, [this] { run(); });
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

bool SVXSliceEditWidgetMediatorThresholdingDelegate::binarise(const Image& image, const BoundingBox<int>& roi, int s,
                                                              PixelMatrix<int>& boundary, int& row, int& column)
{
    const ImageChannel channel = image.isBlueOnly()    ? CHANNEL_BLUE
                                 : image.isGreenOnly() ? CHANNEL_GREEN
                                                       : CHANNEL_RED;
    boundary.convertFromImage(image, channel);
    if (s > 0) {
        SumFilter<int> sum;
        sum.setHalfSize(s);
        sum.apply(boundary);
        // Integer division by the window's area, in double precision: the quotient of
        // two ints, correctly rounded, truncates to the integer quotient, and the loop
        // runs in vector steps.
        const double area = static_cast<double>((2 * s + 1) * (2 * s + 1));
        const int width = boundary.getSize2();
        for (int i = 0; i < boundary.getSize1(); ++i) {
            int* row = boundary[i].data();
            for (int j = 0; j < width; ++j) row[j] = static_cast<int>(static_cast<double>(row[j]) / area);
        }
    }
    const int x1 = roi.getVertex1()[0], y1 = roi.getVertex1()[1];
    const int x2 = roi.getVertex2()[0], y2 = roi.getVertex2()[1];
    PixelMatrix<int> region(y2 - y1 + 1, x2 - x1 + 1);
    for (int i = y1; i <= y2; ++i)
        for (int j = x1; j <= x2; ++j) region(i - y1, j - x1) = boundary(i, j);
    IsodataThresholding<int> isodata;
    // 16-bit values spread over 256 bins of width 256; the threshold is a bin's lower edge.
    if (image.getDepth() == 16) isodata.setBins(0, 256, 256);
    const int threshold = isodata.computeThreshold(region);

    Thresholding<int> thresholding;
    thresholding.setThreshold(threshold);
    thresholding.setForeground(255);
    thresholding.setBackground(0);
    thresholding.setForegroundIsAbove(false);
    thresholding.apply(boundary);
    thresholding.contours(boundary);

    row = (y1 + y2) / 2;
    for (column = x1; column <= x2; ++column)
        if (boundary(row, column) == 255) return true;
    return false;
}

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

    PixelMatrix<int> boundary;
    int row = 0, column = 0;
    if (!binarise(canvas.getImageProxy().getImage(), roi, s, boundary, row, column)) {
        message(&canvas, true, title, QStringLiteral("No starting point found. Retry with another ROI."));
        return;
    }
    const int d = QInputDialog::getInt(&canvas, title, QStringLiteral("Enter decimation level:"), decimationLevel, 0,
                                       100, 5, &ok);
    if (!ok) return;
    decimationLevel = d;

    Curve<int> curve(2, 0, 100, 100, false);
    Thresholding<int>().extractCurve(curve, row, column, boundary, d);
    const int n = curve.getNumVertices();
    if (n <= 2) {
        message(&canvas, false, resultTitle,
                QStringLiteral("The detected contour does not contain enough points\n"
                               "Hint: try using a smaller decimation level"));
        return;
    }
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

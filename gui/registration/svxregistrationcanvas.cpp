/*
 * Shows a slice over its predecessor and lets the mouse shift and turn it. Setting a slice or a
 * scale computes one physical scale for the pair, then loads, filters and resizes both images to
 * it; painting turns and blends them into an indexed display image, then draws frames and items on
 * top. The two converters link slice pixels to canvas pixels, so they must be sized before a
 * registration is converted. A drag changes the stored registration and emits it in slice pixels,
 * without repainting.
 */
#include "gui/registration/svxregistrationcanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtGui/QScreen>

#include "foundation/exception.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxpainter.h"
#include "imaging/image.h"
#include "imaging/imagesource.h"
#include "imaging/meanfilter.h"
#include "imaging/pixelcalibration.h"
#include "imaging/resizexform.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"

namespace {

inline int fround(double x) { return static_cast<int>(std::floor(x + 0.5)); }

QRect desktopGeometry()
{
    // There may be no primary screen; the fixed size then keeps the scale computation away from a
    // zero maximum.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

// The slice image as prepared for display: 8-bit grey, low-pass filtered with the
// half size, resized to the display size.
std::unique_ptr<Image> prepared(ProgressSubject& reporter, const StackSlice& slice, const char* which, int halfSize,
                                const QSize& size)
{
    // The filter has to run before the resize: nearest neighbour picks single source pixels, so
    // detail finer than a display pixel would otherwise show up as noise.
    auto image = std::make_unique<Image>();
    reporter.notifyProgressed(std::string("Loading ") + which + " slice image...");
    slice.load(*image);
    image->make8bitsGrayscale();
    reporter.notifyProgressed(std::string("Low-pass filtering ") + which + " slice image...");
    MeanFilter filter;
    filter.setHalfSize(halfSize);
    filter.apply(*image);
    reporter.notifyProgressed(std::string("Resizing ") + which + " slice image...");
    ResizeXForm resize(NearestNeighbour);
    // Width and height were each rounded from the physical size, and the image has to fill exactly
    // the rectangle the converter describes.
    resize.setAspectFriendly(false);
    resize.setSize(size.width(), size.height());
    resize.apply(*image);
    return image;
}

// A monotonic array (either way) and the index range of its values in an interval.
class Monotonic
{
public:
    // Keeps a reference, so the vector must outlive this object, and it must not be empty because
    // both ends are read. Equal ends count as rising, which also suits a constant array.
    explicit Monotonic(const std::vector<int>& values) : values_(values), rising_(values.back() >= values.front()) {}

    // [first, last) of the indexes whose values lie in [low, high].
    std::pair<std::size_t, std::size_t> within(int low, int high) const
    {
        // A falling array is searched with the order and the bounds swapped: for 5 4 3 2 and the
        // interval [3, 4] the first index is 1 and the last is 3, so the values 4 and 3 are found.
        // The final max turns an interval with low above high into an empty range.
        const auto begin = values_.begin(), end = values_.end();
        const std::greater<int> falling;
        const auto first = rising_ ? std::lower_bound(begin, end, low) : std::lower_bound(begin, end, high, falling);
        const auto last = rising_ ? std::upper_bound(begin, end, high) : std::upper_bound(begin, end, low, falling);
        return {static_cast<std::size_t>(first - begin), static_cast<std::size_t>(std::max(first, last) - begin)};
    }

private:
    const std::vector<int>& values_;
    bool rising_;
};

} // namespace

// The transparency table and the display image are set up here because painting may come before
// any slice is set.
SVXRegistrationCanvas::SVXRegistrationCanvas(QWidget* parent)
    : QFrame(parent), current_(nullptr), previous_(nullptr), canvasMode_(AllgroundMode), scale_(80),
      framesEnabled_(false), transparencyMode_(AdditionMode), keptAngle_(0.0), mouseMode_(Translate),
      updating_(false), sized_(false), unit_(1.0)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setContentsMargins(10, 10, 10, 10);
    computeTransparencyMap();
    resizeDisplayImage();
}

SVXRegistrationCanvas::~SVXRegistrationCanvas() = default;

void SVXRegistrationCanvas::setSlice(StackSlice& slice)
{
    // Setting the same slice again does not reload it; refresh() does that.
    if (&slice == current_) return;
    clear(false);
    current_ = &slice;
    previous_ = slice.prevSlice();
    updateImages();
}

void SVXRegistrationCanvas::refresh()
{
    updateImages();
    repaint();
}

void SVXRegistrationCanvas::clear(bool repaintNow)
{
    foregroundImage_.reset();
    backgroundImage_.reset();
    current_ = nullptr;
    previous_ = nullptr;
    sized_ = false;
    if (repaintNow) repaint();
}

// Converts with the current foreground converter, so the slice has to be set first. The angle is
// kept separately as the starting point of later turns. No signal is emitted, so a receiver of
// registrationChanged can call this without starting a loop.
void SVXRegistrationCanvas::setRegistration(const Registration& registration)
{
    registration_ = foregroundConverter_.toModel(registration);
    keptAngle_ = registration.getRotationAngle();
    repaint();
}

void SVXRegistrationCanvas::setScale(unsigned int scale)
{
    if (scale == scale_) return;
    scale_ = scale;
    if (!current_) return;
    // The stored shift is in canvas pixels of the old scale. It must go to slice pixels before
    // updateImages() rewrites the converter, and come back afterwards: a shift of 10 at scale 40
    // becomes about 20 at scale 80.
    const Registration world = foregroundConverter_.toWorld(registration_);
    updateImages();
    registration_ = foregroundConverter_.toModel(world);
    repaint();
}

void SVXRegistrationCanvas::setCanvasMode(CanvasMode mode)
{
    if (mode == canvasMode_) return;
    canvasMode_ = mode;
    // Images are not loaded in ForegroundMode, so leaving that mode may have to load them now.
    // Images already present are reused.
    if (mode != ForegroundMode && current_ && (!foregroundImage_ || !backgroundImage_)) updateImages();
    repaint();
}

void SVXRegistrationCanvas::setTransparencyMode(ImageTransparencyMode mode)
{
    if (mode == transparencyMode_) return;
    transparencyMode_ = mode;
    computeTransparencyMap();
    repaint();
}

void SVXRegistrationCanvas::setFramesEnabled(bool on)
{
    if (on == framesEnabled_) return;
    framesEnabled_ = on;
    repaint();
}

QSize SVXRegistrationCanvas::maxImageSize() const
{
    const QRect desktop = desktopGeometry();
    // For example, a desktop of 1920 by 1080 at scale 80 gives 1536 by 864.
    return QSize(qRound(desktop.width() * 0.01 * scale_), qRound(desktop.height() * 0.01 * scale_));
}

// For example, 0.7f is slightly below 0.7, so ten times its value is just under 7; the allowance
// lifts it over 7 and the result is 0.7 instead of 0.6.
float SVXRegistrationCanvas::actualAngle(float angle) const
{
    // The step index with a small allowance, so that an angle typed as a multiple of
    // the step is never cut to the step below by the rounding of its float value.
    const double index = std::floor(static_cast<double>(angle) * 10.0 + 1e-3);
    // The factor 10.0 above is the inverse of this step, so the two have to change together.
    return static_cast<float>(index) * ImageRegistrationRotationPrecision;
}

// Fills the table for every pair of greys, background first, so that blending a pixel costs one
// lookup. It has to run again whenever the mode changes.
void SVXRegistrationCanvas::computeTransparencyMap()
{
    for (int b = 0; b < 256; ++b)
        for (int f = 0; f < 256; ++f) {
            int v = 0;
            switch (transparencyMode_) {
            // The sum of two bytes reaches 510, and halving brings it back to at most 255.
            case AdditionMode: v = (b + f) >> 1; break;
            case SubtractionMode: v = std::abs(b - f); break;
            // The shift divides by 256, not 255, so white on white gives 65025 >> 8 = 254.
            case MultiplicationMode: v = (b * f) >> 8; break;
            case MinimumMode: v = std::min(b, f); break;
            case MaximumMode: v = std::max(b, f); break;
            }
            table_[b][f] = static_cast<unsigned char>(v);
        }
}

void SVXRegistrationCanvas::resizeDisplayImage()
{
    // A QImage without width or height is null and has no pixels to write, hence at least one
    // pixel each way.
    const QSize size = contentsRect().size().expandedTo(QSize(1, 1));
    display_ = QImage(size, QImage::Format_Indexed8);
    QList<QRgb> greys(256);
    // Index i is shown as grey i, so the blended values can be written as indexes without
    // conversion.
    for (int i = 0; i < 256; ++i) greys[i] = qRgb(i, i, i);
    display_.setColorTable(greys);
    display_.fill(255);
}

// Finds the common scale from the physical sizes of both slices. Size2 counts columns and goes
// with the pixel width, size1 counts rows and goes with the height.
void SVXRegistrationCanvas::computeDisplaySizes()
{
    const QSize maximum = maxImageSize();
    const ImageSource& fs = current_->getImageSource();
    const ImageSource& bs = previous_->getImageSource();
    const PixelCalibration& fc = current_->getPixelCalibration();
    const PixelCalibration& bc = previous_->getPixelCalibration();
    const double fw = fs.getSize2() * static_cast<double>(fc.getPixelWidth());
    const double fh = fs.getSize1() * static_cast<double>(fc.getPixelHeight());
    const double bw = bs.getSize2() * static_cast<double>(bc.getPixelWidth());
    const double bh = bs.getSize1() * static_cast<double>(bc.getPixelHeight());
    // The largest ratio wins, so both images fit the maximum in both directions. With 200 units of
    // width over 1000 pixels (0.2) and 100 units of height over 800 pixels (0.125), one display
    // pixel covers 0.2 units.
    const double s = std::max({bh / maximum.height(), bw / maximum.width(), fh / maximum.height(), fw / maximum.width()});
    unit_ = s;
    foregroundConverter_.setWorld(0, 0, static_cast<unsigned int>(fs.getSize2()), static_cast<unsigned int>(fs.getSize1()));
    foregroundConverter_.setModel(0, 0, static_cast<unsigned int>(fround(fw / s)), static_cast<unsigned int>(fround(fh / s)));
    backgroundConverter_.setWorld(0, 0, static_cast<unsigned int>(bs.getSize2()), static_cast<unsigned int>(bs.getSize1()));
    backgroundConverter_.setModel(0, 0, static_cast<unsigned int>(fround(bw / s)), static_cast<unsigned int>(fround(bh / s)));
    // Set before any image is loaded, so frames and items can still be drawn when loading fails
    // later.
    sized_ = true;
}

void SVXRegistrationCanvas::prepareImages()
{
    computeDisplaySizes();
    // This mode shows only the items, which need the converters but no pixels.
    if (canvasMode_ == ForegroundMode) return;
    const QRect fm = foregroundConverter_.getModel();
    const QRect bm = backgroundConverter_.getModel();
    // The half size is half a display pixel measured in source pixels: with a unit of 0.4 and a
    // pixel width of 0.1 it is 0.5 * 0.4 / 0.1 = 2. Each slice uses its own pixel width, as the
    // calibrations may differ.
    foregroundImage_ = prepared(*this, *current_, "foreground",
                                fround(0.5 * unit_ / current_->getPixelCalibration().getPixelWidth()), fm.size());
    backgroundImage_ = prepared(*this, *previous_, "background",
                                fround(0.5 * unit_ / previous_->getPixelCalibration().getPixelWidth()), bm.size());
    notifyProgressed(std::string());
}

void SVXRegistrationCanvas::updateImages()
{
    // Progress is reported while the images are being loaded; should a receiver cause a paint
    // meanwhile, imagesReady() is false and no half-prepared pair is drawn.
    updating_ = true;
    foregroundImage_.reset();
    backgroundImage_.reset();
    sized_ = false;
    QString failure;
    try {
        prepareImages();
    } catch (const Exception& e) {
        failure = SVXGuard::errorText(e);
    } catch (const std::exception& e) {
        failure = SVXGuard::errorText(e);
    }
    updating_ = false;
    if (!failure.isEmpty()) {
        // The foreground may have been loaded before the background failed, so both are dropped.
        // The error text goes out as a progress message.
        foregroundImage_.reset();
        backgroundImage_.reset();
        notifyProgressed(failure.toStdString());
    }
}

bool SVXRegistrationCanvas::imagesReady() const
{
    return current_ && previous_ && foregroundImage_ && backgroundImage_ && !updating_;
}

// Puts the centre of each image on the display's centre, the foreground's moved by the shift. With
// a display width of 101 and a background from 0 to 60, ox is 50 - 30 = 20; a foreground from 0 to
// 40 shifted by 5 gets px = 50 + 5 - 20 = 35.
SVXRegistrationCanvas::Placement SVXRegistrationCanvas::placement() const
{
    const int W = display_.width();
    const int H = display_.height();
    const QRect bm = backgroundConverter_.getModel();
    const QRect fm = foregroundConverter_.getModel();
    Placement p;
    p.ox = (W - 1) / 2 - (bm.left() + bm.right()) / 2;
    p.oy = (H - 1) / 2 - (bm.top() + bm.bottom()) / 2;
    p.cx = (fm.left() + fm.right()) / 2;
    p.cy = (fm.top() + fm.bottom()) / 2;
    p.px = (W - 1) / 2 + registration_.getHorShift() - p.cx;
    p.py = (H - 1) / 2 + registration_.getVerShift() - p.cy;
    return p;
}

void SVXRegistrationCanvas::drawImages()
{
    const QRect fm = foregroundConverter_.getModel();
    // The image is turned by the angle cut to its step, not by the finer kept angle, so it moves
    // in the same steps as the emitted registration.
    const double phi = actualAngle(static_cast<float>(keptAngle_)) * M_PI / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const Placement at = placement();
    const int cx = at.cx, cy = at.cy, ox = at.ox, oy = at.oy, px = at.px, py = at.py;
    // The order, clockwise from the top left, matters to drawFrames(), which joins the middles of
    // opposite sides by index.
    const QPoint corners[4] = {QPoint(fm.left(), fm.top()), QPoint(fm.left() + fm.width(), fm.top()),
                               QPoint(fm.left() + fm.width(), fm.top() + fm.height()),
                               QPoint(fm.left(), fm.top() + fm.height())};
    for (int i = 0; i < 4; ++i) {
        const double dx = corners[i].x() - cx;
        const double dy = corners[i].y() - cy;
        corners_[i] = QPoint(cx + fround(dx * cosPhi - dy * sinPhi), cy + fround(dx * sinPhi + dy * cosPhi));
    }
    // The corners are computed before this return because the frames need them even when no images
    // are drawn.
    if (!imagesReady() || canvasMode_ == ForegroundMode) return;

    const int W = display_.width();
    const int H = display_.height();

    // The foreground is visited over the bounding box of its turned outline with a
    // margin, clipped to the display.
    int qx1 = corners_[0].x(), qx2 = qx1, qy1 = corners_[0].y(), qy2 = qy1;
    for (const QPoint& c : corners_) {
        qx1 = std::min(qx1, c.x());
        qx2 = std::max(qx2, c.x());
        qy1 = std::min(qy1, c.y());
        qy2 = std::max(qy2, c.y());
    }
    const int fx1 = fm.left(), fx2 = fm.right(), fy1 = fm.top(), fy2 = fm.bottom();
    // These bounds are in foreground coordinates, where display column 0 is -px: with px = -30 the
    // first column visited is at least 30.
    const int xFrom = std::max(qx1 - 2, -px), xTo = std::min(qx2 + 1, W - 1 - px);
    int yFrom = std::max(qy1 - 2, -py), yTo = std::min(qy2 + 1, H - 1 - py);
    // An empty box becomes an empty row range, so the row loop below skips the blending but still
    // draws the background.
    if (xFrom > xTo || fx1 > fx2 || fy1 > fy2) yTo = yFrom - 1;

    // The terms that depend on the column only: the source column and row, each
    // monotonic in the column, and their offset in the foreground's pixels.
    const Image& foreground = *foregroundImage_;
    // At least one column is kept, since Monotonic reads the first and last value.
    const std::size_t columns = static_cast<std::size_t>(std::max(xTo - xFrom + 1, 1));
    const qsizetype sourceLine = foreground.bytesPerLine();
    std::vector<int> columnX(columns), columnY(columns);
    std::vector<qsizetype> columnOffset(columns);
    for (std::size_t i = 0; i < columns; ++i) {
        const double dx = xFrom + static_cast<int>(i) - cx;
        // This is the inverse turn, from display to source, so each target pixel is given a value
        // and no holes appear. The part from the column is rounded here and the part from the row
        // further down; their integer sum is the source position.
        columnX[i] = cx + fround(cosPhi * dx);
        columnY[i] = cy - fround(sinPhi * dx);
        // On its own this offset may point outside the image; it only becomes an index together
        // with the row's offset, within the column range found for that row.
        columnOffset[i] = columnY[i] * sourceLine + columnX[i];
    }
    const Monotonic alongX(columnX), alongY(columnY);
    const uchar* const source = foreground.getData();
    const qsizetype* const offsets = columnOffset.data();
    const unsigned char(*const table)[256] = table_;

    const Image& background = *backgroundImage_;
    // The visible part in the background's own columns: with ox = -10, a display width of 100 and
    // an image width of 150, it runs from 10 up to but not including 110.
    const int bx0 = std::max(0, -ox), bx1 = std::min(background.getWidth(), W - ox);
    const int by0 = std::max(0, -oy), by1 = std::min(background.getHeight(), H - oy);
    uchar* const bits = display_.bits();
    const qsizetype lineBytes = display_.bytesPerLine();
    // Row by row, while the row is in the cache: white, the background's row where the
    // display holds it, then the foreground blended in.
    for (int row = 0; row < H; ++row) {
        // Scan lines may be padded, so rows are stepped by bytesPerLine() and not by the width.
        uchar* const line = bits + row * lineBytes;
        const int by = row - oy;
        if (by < by0 || by >= by1 || bx1 <= bx0) {
            std::memset(line, 255, static_cast<std::size_t>(W));
        } else {
            std::memset(line, 255, static_cast<std::size_t>(ox + bx0));
            std::memcpy(line + ox + bx0, background.getData() + by * background.bytesPerLine() + bx0,
                        static_cast<std::size_t>(bx1 - bx0));
            std::memset(line + ox + bx1, 255, static_cast<std::size_t>(W - ox - bx1));
        }
        const int y = row - py;
        if (y < yFrom || y > yTo) continue;
        const double dy = y - cy;
        const int rowX = fround(sinPhi * dy);
        const int rowY = fround(cosPhi * dy);
        // The columns whose source pixel lies inside the foreground, edges included.
        const auto [xa, xb] = alongX.within(fx1 - rowX, fx2 - rowX);
        const auto [ya, yb] = alongY.within(fy1 - rowY, fy2 - rowY);
        // A pixel needs both its source column and its source row inside, so the two ranges are
        // intersected; without overlap, first is not below last and the loop does not run.
        const std::size_t first = std::max(xa, ya), last = std::min(xb, yb);
        const qsizetype rowOffset = rowY * sourceLine + rowX;
        uchar* const target = line + px + xFrom;
        // The target already holds the background or white, so it is the first index of the table.
        // Outside the background the foreground is therefore blended with 255.
        for (std::size_t i = first; i < last; ++i) target[i] = table[target[i]][source[rowOffset + offsets[i]]];
    }
}

void SVXRegistrationCanvas::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const bool images = imagesReady() && canvasMode_ != ForegroundMode;
    // Called even when no images will be shown, because it also updates the corners used by
    // drawFrames().
    drawImages();
    {
        // The block ends this painter before drawItems() opens its own on the same widget; Qt
        // allows only one active painter per device.
        QPainter painter(this);
        const QRect contents = contentsRect();
        painter.setClipRect(contents);
        if (images)
            painter.drawImage(contents.topLeft(), display_);
        else
            painter.fillRect(contents, Qt::white);
        // Until the pair is sized, the converters may still describe earlier slices.
        if (framesEnabled_ && sized_) drawFrames(painter);
    }
    // Without images the items are shown alone.
    if (sized_ && (canvasMode_ != BackgroundMode || !images)) drawItems();
    QPainter outline(this);
    outline.setPen(Qt::black);
    // With a one pixel pen drawRect() covers one pixel more than the rectangle's size, so the
    // right and bottom edges are pulled in. It comes last so that items do not cover it.
    outline.drawRect(contentsRect().adjusted(0, 0, -1, -1));
}

// Draws the background's frame in green and the foreground's turned frame in blue, each with
// dashed centre lines. It relies on the corners left by drawImages() in the same paint.
void SVXRegistrationCanvas::drawFrames(QPainter& painter)
{
    const QPoint origin = contentsRect().topLeft();
    const Placement at = placement();
    const int ox = at.ox, oy = at.oy, px = at.px, py = at.py;

    QPen pen = painter.pen();
    pen.setColor(Qt::green);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    // Placement is relative to the display image; adding the origin of the contents gives widget
    // coordinates.
    const QRect b = backgroundConverter_.getModel().translated(origin.x() + ox, origin.y() + oy);
    painter.drawRect(b);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine((b.left() + b.right()) / 2, b.top(), (b.left() + b.right()) / 2, b.bottom());
    painter.drawLine(b.left(), (b.top() + b.bottom()) / 2, b.right(), (b.top() + b.bottom()) / 2);

    QPolygon outline;
    for (const QPoint& c : corners_) outline << c + origin + QPoint(px, py);
    pen.setColor(Qt::blue);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.drawPolygon(outline);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    const auto middle = [&outline](int i, int j) {
        return QPoint(qRound((outline[i].x() + outline[j].x()) / 2.0), qRound((outline[i].y() + outline[j].y()) / 2.0));
    };
    // Corners 0 and 1 bound the top side and 2 and 3 the bottom, so this line joins their middles;
    // the next one joins left and right.
    painter.drawLine(middle(0, 1), middle(2, 3));
    painter.drawLine(middle(3, 0), middle(1, 2));
}

void SVXRegistrationCanvas::drawItems()
{
    if (!current_) return;
    drawBackgroundItems();
    drawForegroundItems();
}

void SVXRegistrationCanvas::drawBackgroundItems()
{
    const QRect contents = contentsRect();
    // This centre has to agree with the one in placement(), or the items would slide off the
    // image: contents from 10 to 110 give 60, which is the origin 10 plus (101 - 1) / 2.
    const int xm = (contents.left() + contents.right()) / 2;
    const int ym = (contents.top() + contents.bottom()) / 2;
    const QRect bm = backgroundConverter_.getModel();
    SVXPainter painter(this);
    painter.setClipRect(contents);
    painter.setWMConverter(backgroundConverter_);
    painter.setTranslation(QPoint(xm - (bm.left() + bm.right()) / 2, ym - (bm.top() + bm.bottom()) / 2));
    for (int i = 0; i < previous_->getNumItems(); ++i) painter.drawItem(*previous_->getItem(i));
}

void SVXRegistrationCanvas::drawForegroundItems()
{
    const QRect contents = contentsRect();
    const int xm = (contents.left() + contents.right()) / 2;
    const int ym = (contents.top() + contents.bottom()) / 2;
    const QRect fm = foregroundConverter_.getModel();
    SVXPainter painter(this);
    painter.setClipRect(contents);
    painter.setWMConverter(foregroundConverter_);
    // The shift is already in canvas pixels and is added directly, as placement() does for the
    // image.
    painter.setTranslation(QPoint(xm + registration_.getHorShift() - (fm.left() + fm.right()) / 2,
                                  ym + registration_.getVerShift() - (fm.top() + fm.bottom()) / 2));
    painter.setRotation(registration_.getRotationAngle());
    for (int i = 0; i < current_->getNumItems(); ++i) painter.drawItem(*current_->getItem(i));
}

void SVXRegistrationCanvas::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The slice images depend on the desktop size and the scale, not on the widget, so only the
    // display image is made anew.
    resizeDisplayImage();
}

void SVXRegistrationCanvas::mousePressEvent(QMouseEvent* event)
{
    // Other buttons leave the mode as it was, but still move the reference point.
    if (event->button() == Qt::LeftButton)
        mouseMode_ = Translate;
    else if (event->button() == Qt::RightButton)
        mouseMode_ = Rotate;
    last_ = event->position().toPoint();
}

// No button is tested here: without mouse tracking, Qt sends moves only while a button is held.
// Each move is measured from the previous one, so the reference point has to be updated every
// time.
void SVXRegistrationCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (mouseMode_ == Translate) {
        registration_.setHorShift(registration_.getHorShift() + at.x() - last_.x());
        registration_.setVerShift(registration_.getVerShift() + at.y() - last_.y());
        last_ = at;
        emitRegistration();
        return;
    }
    const QRect contents = contentsRect();
    // The turn is measured around the foreground's centre on screen, which is the centre of the
    // contents moved by the shift.
    const double xc = (contents.left() + contents.right()) / 2 + registration_.getHorShift();
    const double yc = (contents.top() + contents.bottom()) / 2 + registration_.getVerShift();
    const double a0 = std::atan2(last_.y() - yc, last_.x() - xc);
    const double a1 = std::atan2(at.y() - yc, at.x() - xc);
    // Crossing the ray to the left of the centre makes the difference jump by a full turn, and the
    // correction below undoes it: from 179 to -179 degrees with a kept angle of 10 gives 10 - 358
    // = -348, then 12.
    double g = keptAngle_ + (a1 - a0) * 180.0 * 0.3183098861837907;
    if (g >= 360.0)
        g -= 360.0;
    else if (g < 0.0)
        g += 360.0;
    // The uncut angle is kept so that small moves add up: from 10.02 to 10.05 nothing is emitted,
    // and reaching 10.12 emits 10.1.
    const float old = actualAngle(static_cast<float>(keptAngle_));
    keptAngle_ = g;
    last_ = at;
    const float now = actualAngle(static_cast<float>(g));
    if (now != old) {
        registration_.setRotationAngle(now);
        emitRegistration();
    }
}

// Converts to slice pixels, so receivers do not depend on the scale. The canvas does not repaint
// here; a receiver that passes the value back to setRegistration() brings the new position on
// screen.
void SVXRegistrationCanvas::emitRegistration() { emit registrationChanged(foregroundConverter_.toWorld(registration_)); }

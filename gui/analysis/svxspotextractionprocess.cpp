/*
 * Finds spots in one channel of a stack and adds them to the stack as point models. run checks the
 * stack, shows the settings dialog and loads volume_; apply then rewrites volume_ in place through
 * smoothing, top-hat, isotropy weighting, thresholding and labelling, and createModels turns the
 * labels into models and items. The order matters, because each stage reads what the one before
 * left in volume_. While the threshold dialog is open, thresholdChanged shows the selected pixels
 * of the displayed plane on the canvas. The settings are static, so a new run starts from the last
 * accepted ones.
 */
#include "gui/analysis/svxspotextractionprocess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QtCore/QString>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include "foundation/exception.h"
#include "foundation/progresschain.h"
#include "geometry/vertices.h"
#include "gui/analysis/svxspotextractionconfigdialog.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxprogressdialog.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "imaging/colormap.h"
#include "imaging/componentlabelling.h"
#include "imaging/gaussianfilter.h"
#include "imaging/image.h"
#include "imaging/imagereader.h"
#include "imaging/imagesource.h"
#include "imaging/imagetypes.h"
#include "imaging/isotropyfilter.h"
#include "imaging/maxfilter.h"
#include "imaging/medianfilter.h"
#include "imaging/minfilter.h"
#include "imaging/pixelcalibration.h"
#include "imaging/sumfilter.h"
#include "imaging/thresholding.h"
#include "imaging/volumehistogramexpansion.h"
#include "imaging/volumeresize.h"
#include "imaging/voxelmatrix.h"
#include "imaging/voxelmatrixdilatation.h"
#include "imaging/voxelmatrixerosion.h"
#include "linalg/maths.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "stack/registration.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "stack/stackvolume.h"

// Shared by all instances. run overwrites the volume size and resolution for the stack at hand
// before it shows the dialog.
SVXSpotExtractionConfig SVXSpotExtractionProcess::config;

namespace {

// The calibration with the value its defined ones determine.
PixelCalibration computed(PixelCalibration calibration)
{
    calibration.compute();
    return calibration;
}

// Why spots cannot be found in the stack's volume, in the order the stack's regularity
// test checks it.
QString whyNotRegular(const Stack& stack)
{
    const QString lead = QStringLiteral("Find spots cannot run on this stack: ");
    // Has to come first, since the checks below take slice 0 as their reference.
    if (stack.getSize() <= 1) return lead + QStringLiteral("it needs at least two slices.");
    const StackSlice& first = *stack.getSlice(0);
    for (int i = 1; i < stack.getNumSlices(); ++i)
        if (stack.getSlice(i)->height() != first.height() || stack.getSlice(i)->width() != first.width())
            return lead + QStringLiteral("its slices differ in size.");
    for (int i = 1; i < stack.getNumSlices(); ++i) {
        const Registration& r = stack.getSlice(i)->getRegistration();
        if (r.getHorShift() != 0 || r.getVerShift() != 0 || r.getRotationAngle() != 0.0f)
            return lead + QStringLiteral("its slices are registered (shifted or rotated). "
                                         "Find spots needs an unregistered stack.");
    }
    // Reached by elimination: run calls this function after the regularity test has failed, and
    // none of the causes above applied.
    return lead + QStringLiteral("its slices are not equally spaced.");
}

// One channel of every slice's image, at the image's own size (no resampling to the
// size corrected by the pixels' aspect ratio), one plane per slice.
VoxelMatrix<double> imageVolume(const Stack& stack, ImageColorContent content)
{
    const char* where = "VoxelMatrix<double> imageVolume(const Stack&, ImageColorContent)";
    const int n = stack.getNumSlices();
    // Slice 0 supplies the dimensions of the whole volume, so an empty stack must stop here.
    if (n == 0) ::raise<SizeError>(where, "The stack has no slices");
    const int rows = stack.getSlice(0)->getImageSource().getSize1();
    const int columns = stack.getSlice(0)->getImageSource().getSize2();
    VoxelMatrix<double> volume(rows, columns, n);
    for (int k = 0; k < n; ++k) {
        // Declared inside the loop, so one decoded image at a time is held next to the volume.
        Image image;
        ImageReader().read(image, stack.getSlice(k)->getImageSource());
        // The planes were allocated at the size of the first image, so a differing image has to be
        // rejected before it is copied. The test uses the size of the image as read, not the one
        // its slice reports.
        if (image.getHeight() != rows || image.getWidth() != columns)
            ::raise<SizeError>(where, "The slices differ in size");
        planeFromImage(volume[k], image, content);
    }
    return volume;
}

// A monitor of a subject for the lifetime of the object.
class Monitoring
{
public:
    Monitoring(ProgressSubject& subject, ProgressMonitor& monitor) : subject_(subject), monitor_(monitor)
    {
        subject_.addMonitor(monitor_);
    }
    // Detaching in the destructor covers all the early returns of apply, as well as exceptions.
    ~Monitoring() { subject_.removeMonitor(monitor_); }
    // A copy would detach the same monitor a second time.
    Monitoring(const Monitoring&) = delete;
    Monitoring& operator=(const Monitoring&) = delete;

private:
    ProgressSubject& subject_;
    ProgressMonitor& monitor_;
};

} // namespace

// The preview model is not added to any stack; it just gives the preview item its look, filled
// yellow dots of size 1. Green is a starting value that run replaces with the stack's own channel.
SVXSpotExtractionProcess::SVXSpotExtractionProcess()
    : channel_(COLOR_CONTENT_GREEN), canvas_(nullptr), previewModel_(std::make_unique<Model>())
{
    // Properties are copied, changed and written back as a whole, here and for the item properties
    // below.
    ModelProperties properties(previewModel_->getProperties());
    properties.setGeometry(Polypoint);
    properties.setSurfaceOpacity(192);
    previewModel_->setProperties(properties);
    ModelItemProperties itemProperties(previewModel_->getItemProperties());
    itemProperties.setPointSize(1);
    itemProperties.setVertexSymbol(DotSymbol);
    itemProperties.setVertexSymbolFilling(true);
    Vector<int> yellow(3);
    yellow[0] = 255;
    yellow[1] = 255;
    yellow[2] = 0;
    itemProperties.setColor(yellow);
    previewModel_->setItemProperties(itemProperties);
}

// The preview item must leave the canvas before the members are destroyed, because the canvas
// holds a plain pointer to it.
SVXSpotExtractionProcess::~SVXSpotExtractionProcess()
{
    SVXEventServer::detach(*this);
    removePreview();
}

// Keeps a pointer without owning the canvas. The canvas must outlive this object, since the
// destructor still uses it through removePreview.
void SVXSpotExtractionProcess::setCanvas(SVXSliceEditWidgetCanvas& canvas) { canvas_ = &canvas; }

void SVXSpotExtractionProcess::dynamicExpansion()
{
    VolumeHistogramExpansion<double> expansion;
    expansion.setMinMax(0.0, 255.0);
    expansion.apply(volume_);
}

// Loads volume_ and the settings for one stack, then hands over to apply. Both a refused stack and
// a cancelled dialog return before any voxel is read.
void SVXSpotExtractionProcess::run(Stack& stack)
{
    if (stack.getSize() <= 1 || !stack.isRegular()) {
        QWidget* parent = canvas_ ? canvas_->window() : QApplication::activeWindow();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Find spots"), whyNotRegular(stack), QMessageBox::Ok,
                        parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    const StackSlice& first = *stack.getFirstSlice();
    // The images at their own size, in the frame of the slices' items, whatever the
    // pixels' aspect ratio: the resolution then holds along each axis.
    sourceSize_ = Vector<int>(3);
    sourceSize_[0] = first.getImageSource().getSize1();
    sourceSize_[1] = first.getImageSource().getSize2();
    sourceSize_[2] = stack.getSize();
    // Size and resolution must be in config before dialog.setConfig, because the editor takes them
    // as the reference extent of each axis.
    config.setVolumeSize(sourceSize_);
    const PixelCalibration calibration = computed(first.getPixelCalibration());
    Vector<double> resolution(3);
    resolution[0] = calibration.getPixelHeight();
    resolution[1] = calibration.getPixelWidth();
    resolution[2] = stack.getDefaultSliceSpacing();
    config.setResolution(resolution);

    SVXSpotExtractionConfigDialog dialog;
    dialog.setConfig(config);
    channel_ = stack.colorContent();
    dialog.setChannel(channel_);
    // On Cancel the previous settings survive, apart from the size and resolution written above.
    if (dialog.exec() != QDialog::Accepted) return;
    // The editor returns a configuration without a volume size, so from here on sourceSize_ is the
    // record of the original dimensions.
    config = dialog.getConfig();
    channel_ = static_cast<ImageColorContent>(dialog.getChannel());
    volume_ = imageVolume(stack, channel_);
    apply(stack);
}

// Expects volume_ to hold the loaded channel. Cancelling is tested between the steps; an early
// return leaves volume_ half processed, which does no harm to the next run because run loads it
// again.
void SVXSpotExtractionProcess::apply(Stack& stack)
{
    SVXProgressDialog progress;
    ProgressChain chain;
    VolumeResize<double> forward;
    VolumeResize<double> backward;
    SumFilter<double> sum;
    MedianFilter<double> median;
    GaussianFilter<double> gaussian(1.0);
    MinFilter<double> minimum;
    MaxFilter<double> maximum;
    VoxelMatrixErosion<double> erosion;
    VoxelMatrixDilatation<double> dilatation;
    IsotropyFilter<double> isotropy;
    ComponentLabelling<double> labelling;

    const bool resize = config.getResizeState();
    const bool flat = config.getTophatFilterType() == SpotFlatTopHat;
    // Declared after progress and the chain, so it is destroyed before them and detaches while
    // both still exist.
    const Monitoring chainMonitoring(chain, progress);
    // The subjects join the chain in the order in which the steps below run. A new step has to be
    // added at the matching place in both sequences.
    if (resize) chain.addSubject(forward);
    switch (config.getSmoothingFilterType()) {
    case SpotMedianSmoothing:
        chain.addSubject(median);
        break;
    case SpotGaussianSmoothing:
        chain.addSubject(gaussian);
        break;
    default:
        chain.addSubject(sum);
        break;
    }
    if (flat) {
        chain.addSubject(minimum);
        chain.addSubject(maximum);
    } else {
        chain.addSubject(erosion);
        chain.addSubject(dilatation);
    }
    chain.addSubject(isotropy);
    if (resize) chain.addSubject(backward);
    // This object reports the step names and the progress of createModels itself, so it needs the
    // monitor too. It outlives the dialog, so the monitor must be detached again at the end of
    // this call.
    const Monitoring ownMonitoring(*this, progress);

    progress.setWindowTitle(QStringLiteral("Find spots"));
    progress.show();

    if (resize) resizeForward(forward, config.getNewSize());
    if (config.isSmoothingFilterEnabled()) {
        switch (config.getSmoothingFilterType()) {
        case SpotMedianSmoothing:
            applyMedianFilter(median);
            break;
        case SpotGaussianSmoothing:
            applyGaussianFilter(gaussian);
            break;
        default:
            applyAverageFilter(sum);
            break;
        }
    }
    if (progress.wasCanceled()) return;

    if (config.isTophatFilterEnabled()) {
        // Keeps the input, because erosion and dilatation overwrite volume_.
        VoxelMatrix<double> copy(volume_);
        if (flat) {
            erode(minimum);
            dilate(maximum);
        } else {
            // Both calls below use strel_, so it is rebuilt first, for the radius currently
            // configured.
            strel_ = initializeStrel();
            erode(erosion);
            dilate(dilatation);
        }
        if (progress.wasCanceled()) return;
        // Input minus opening leaves what is smaller than the element. With the flat element of
        // radius 3, a spot 3 voxels wide of value 200 on a background of 50 is opened to 50, which
        // leaves 150 in the spot and 0 around it. The swap then makes this difference the new
        // volume_.
        copy -= volume_;
        volume_.swap(copy);
    }
    if (progress.wasCanceled()) return;

    if (config.isIsotropyFilterEnabled()) indexIsotropy(isotropy);
    if (progress.wasCanceled()) return;

    // Has to precede the threshold: the preview and createModels take plane k as slice k and voxel
    // positions as image pixels, which holds at the source size.
    if (resize) resizeBackward(backward, sourceSize_);

    // False means the user cancelled the threshold dialog, so no models are created.
    if (!threshold()) return;
    labelComponents(labelling);
    if (progress.wasCanceled()) return;
    createModels(labelling.getNumLabels(), stack);
}

// Builds a cube of side 2R+1 holding a ball whose height falls from 200 at the centre towards the
// rim, with 0 outside the ball. Radius 3 gives side 7; the centre is 200 and a voxel at distance 3
// is 200 * sqrt(1 - 9/16), about 132. A negative radius counts as 0 and yields a single voxel of
// 200.
VoxelMatrix<double> SVXSpotExtractionProcess::initializeStrel()
{
    const int R = std::max(config.getTophatFilterRadius(), 0);
    const int side = 2 * R + 1;
    // Dividing by (R+1) squared keeps the rim above 0. With R squared, voxels at distance R would
    // get 0, the same as those outside the ball.
    const float outer = static_cast<float>((R + 1) * (R + 1));
    VoxelMatrix<double> element(side, side, side);
    for (int c = -R; c <= R; ++c)
        for (int a = -R; a <= R; ++a)
            for (int b = -R; b <= R; ++b) {
                const int d2 = a * a + b * b + c * c;
                const float ratio = static_cast<float>(d2) / outer;
                element(a + R, b + R, c + R) = d2 <= R * R ? 200.0 * std::sqrt(1.0 - ratio) : 0.0;
            }
    return element;
}

void SVXSpotExtractionProcess::step(const char* text) { notifyProgressed(std::string(text)); }

void SVXSpotExtractionProcess::resizeForward(VolumeResize<double>& resize, const Vector<int>& size)
{
    step("Running: resizing volume...");
    resize.setSize(size);
    // Nearest neighbour copies existing voxel values, so resizing introduces no intermediate ones.
    resize.setInterpolationMode(NearestNeighbour);
    resize.apply(volume_);
}

// The same operation with the source size as target. The caller passes a second resizer, which is
// a subject of its own in the progress chain.
void SVXSpotExtractionProcess::resizeBackward(VolumeResize<double>& resize, const Vector<int>& size)
{
    resizeForward(resize, size);
}

void SVXSpotExtractionProcess::applyAverageFilter(SumFilter<double>& filter)
{
    step("Running: average filter...");
    const int r = config.getSmoothingFilterRadius();
    filter.setHalfSize(r);
    filter.apply(volume_);
    // The filter yields sums over a cube of side 2r+1, so dividing by the voxel count turns them
    // into means: radius 1 divides by 27, radius 2 by 125.
    const double side = 2.0 * r + 1.0;
    volume_ /= side * side * side;
}

void SVXSpotExtractionProcess::applyMedianFilter(MedianFilter<double>& filter)
{
    step("Running: median filter...");
    filter.setHalfSize(config.getSmoothingFilterRadius());
    filter.apply(volume_);
}

void SVXSpotExtractionProcess::applyGaussianFilter(GaussianFilter<double>& filter)
{
    step("Running: Gaussian filter...");
    // Sigma is half the radius, so the default radius 1 gives 0.5 and radius 2 gives 1.0. This
    // replaces the value the filter was constructed with.
    filter.setSigma(0.5 * config.getSmoothingFilterRadius());
    filter.apply(volume_);
}

void SVXSpotExtractionProcess::erode(MinFilter<double>& filter)
{
    step("Running: erosion...");
    filter.setHalfSize(config.getTophatFilterRadius());
    filter.apply(volume_);
}

void SVXSpotExtractionProcess::dilate(MaxFilter<double>& filter)
{
    step("Running: dilatation...");
    // Must equal the half size used in erode, since the two together form an opening only with the
    // same element.
    filter.setHalfSize(config.getTophatFilterRadius());
    filter.apply(volume_);
}

// Needs strel_ from initializeStrel, as does the matching dilate, which must use the same element.
void SVXSpotExtractionProcess::erode(VoxelMatrixErosion<double>& filter)
{
    step("Running: erosion...");
    filter.setStructElt(strel_);
    filter.apply(volume_);
}

void SVXSpotExtractionProcess::dilate(VoxelMatrixDilatation<double>& filter)
{
    step("Running: dilatation...");
    filter.setStructElt(strel_);
    filter.apply(volume_);
}

void SVXSpotExtractionProcess::indexIsotropy(IsotropyFilter<double>& filter)
{
    step("Running: isotropy filter...");
    // The setter receives an unsigned value; the lower bound of 0 keeps a negative radius from
    // wrapping to a huge one.
    filter.setHalfSize(static_cast<unsigned int>(std::max(config.getIsotropyFilterRadius(), 0)));
    // The filter overwrites its argument with the index, so it runs on a copy and volume_ keeps
    // the intensities that the index then weights voxel by voxel.
    VoxelMatrix<double> index(volume_);
    filter.apply(index);
    volume_ *= index;
}

// -- threshold and preview ---------------------------------------------------------

bool SVXSpotExtractionProcess::threshold()
{
    const Vector<double> range = volume_.range();
    const int lo = Maths::fround(range[0]);
    const int hi = Maths::fround(range[1]);
    // Bins 0 to hi; a volume below 1 everywhere has the single bin 0.
    const unsigned int bins = static_cast<unsigned int>(std::max(hi, 0)) + 1u;
    const Vector<unsigned int> counts = volume_.histogram(0.0, 1.0, bins);
    // Proposes the first bin that is fuller than the one before it, which is where the counts stop
    // falling. Counts of 900, 300, 80, 95, 40 give 3, because 95 exceeds 80. If they never rise,
    // the proposal stays 0.
    int initial = 0;
    for (unsigned int k = 1; k < bins; ++k)
        if (counts[static_cast<int>(k)] > counts[static_cast<int>(k) - 1]) {
            initial = static_cast<int>(k);
            break;
        }

    QInputDialog dialog(nullptr);
    dialog.setWindowTitle(QStringLiteral("Spot extraction"));
    dialog.setInputMode(QInputDialog::IntInput);
    // The range has to be set before the value, because the dialog clamps a value to the range in
    // force.
    dialog.setIntRange(lo, hi);
    dialog.setIntValue(initial);
    dialog.setLabelText(QStringLiteral("Minimum: %1\nMaximum: %2\n\nThreshold:").arg(lo).arg(hi));
    // Connected after the initial value is set, so that setting it does not trigger a preview; the
    // direct call below draws the first one.
    connect(&dialog, &QInputDialog::intValueChanged, this, &SVXSpotExtractionProcess::thresholdChanged);

    // The preview leaves the canvas however the dialog ends.
    struct PreviewRemoval {
        SVXSpotExtractionProcess& process;
        ~PreviewRemoval() { process.removePreview(); }
    } removal{*this};
    thresholdChanged(initial);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // volume_ changes on acceptance alone. Until then the preview compares the filtered values, so
    // the user can move the threshold up and down freely.
    if (accepted) {
        notifyProgressed(std::string("Thresholding..."));
        Thresholding<double> thresholding;
        thresholding.setThreshold(dialog.intValue());
        thresholding.setForeground(255.0);
        thresholding.apply(volume_);
    }
    return accepted;
}

// The index of the displayed slice in its stack, used as plane index into volume_. The result is
// -1 without a canvas, a slice or a stack, or when the volume has no such plane.
int SVXSpotExtractionProcess::displayedPlane() const
{
    if (!canvas_ || !canvas_->hasSlice()) return -1;
    const StackSlice& slice = canvas_->getSlice();
    const Stack* stack = slice.getStack();
    const int z = stack ? stack->findSlice(&slice) : -1;
    return z < volume_.getSize3() ? z : -1;
}

void SVXSpotExtractionProcess::removePreview()
{
    // An extra item that someone else put on the canvas is left alone. The canvas must let go of
    // the item before reset() frees it.
    if (canvas_ && canvas_->getExtraItem() == previewItem_.get()) canvas_->setExtraItem(nullptr);
    previewItem_.reset();
}

// Rebuilds the preview from scratch for each value the dialog reports, by scanning the displayed
// plane.
void SVXSpotExtractionProcess::thresholdChanged(int t)
{
    if (!canvas_) return;
    // Assigning a new item to previewItem_ frees the old one, so the old one must be off the
    // canvas by then.
    removePreview();
    const int z = displayedPlane();
    if (z >= 0) {
        // (column, row) of the plane's pixels at or above t, rows first.
        const PixelMatrix<double>& plane = volume_[z];
        const double level = t;
        std::vector<int> points;
        for (int i = 0; i < plane.getSize1(); ++i) {
            const double* row = plane[i].data();
            for (int j = 0; j < plane.getSize2(); ++j)
                if (!(row[j] < level)) {
                    // Coordinates are stored flat as column, row, column, row, so point p sits at
                    // 2p and 2p+1 and the vector holds twice as many entries as points.
                    points.push_back(j);
                    points.push_back(i);
                }
        }
        const int count = static_cast<int>(points.size() / 2);
        // If no pixel reaches the threshold there is no item, and the canvas shows no preview.
        if (count > 0) {
            Vertices<int> vertices(2, count, 0, 0);
            for (int p = 0; p < count; ++p) {
                Vector<int>& v = vertices.vertex(p);
                v[0] = points[static_cast<std::size_t>(2 * p)];
                v[1] = points[static_cast<std::size_t>(2 * p + 1)];
            }
            previewItem_ = std::make_unique<ModelItem>();
            previewItem_->setModel(previewModel_.get());
            previewItem_->setVertices(vertices);
            canvas_->setExtraItem(previewItem_.get());
        }
    }
    // Repaints in the empty case too, so that a preview removed above also disappears from the
    // screen.
    canvas_->updateGL();
}

// -- labelling and models ----------------------------------------------------------

void SVXSpotExtractionProcess::labelComponents(ComponentLabelling<double>& labelling)
{
    notifyProgressed(std::string("Labelling connected components..."));
    // From here on a voxel of volume_ is read as a label, 0 for background and 1 to n for the
    // spots, no longer as an intensity.
    labelling.apply(volume_);
}

// Turns the labels in volume_ into models and items. The settings decide between one model per
// spot and one for all, and between one sphere per spot and the spot's own pixels on each slice.
// With n = 0 the shared model is still added, but empty; separate models are then not created at
// all.
void SVXSpotExtractionProcess::createModels(int n, Stack& stack)
{
    const char* where = "void SVXSpotExtractionProcess::createModels(int, Stack&)";
    const int rows = volume_.getSize1();
    const int columns = volume_.getSize2();
    const int slices = volume_.getSize3();
    // Plane k is written to slice k, so surplus planes would have no slice to go to.
    if (slices > stack.getNumSlices())
        ::raise<SizeError>(where, "The volume has more planes than the stack has slices");
    n = std::max(n, 0);
    char text[48];
    std::snprintf(text, sizeof(text), "Adding %d spots", n);
    notifyStarted(text);

    const PixelCalibration calibration = computed(stack.getDefaultPixelCalibration());
    const float voxelWidth = calibration.getPixelWidth();
    const float voxelHeight = calibration.getPixelHeight();
    const float voxelDepth = stack.getDefaultSliceSpacing();

    const bool spheres = config.isEquivalentSpheresEnabled();
    ModelProperties modelProperties;
    modelProperties.setDefaults();
    modelProperties.setGeometry(Polypoint);
    ModelItemProperties itemProperties;
    itemProperties.setDefaults();
    itemProperties.setVertexSymbol(spheres ? SphereSymbol : CubeSymbol);
    itemProperties.setPointSize(1);

    // The model of every spot: its own, or the one model.
    std::vector<Model*> models;
    // Creates a model, configures it completely, adds it to the stack and announces it, in that
    // order, so listeners receive a finished model. The models vector merely remembers the pointer
    // for modelOf.
    auto addModel = [&](const std::string& name) {
        auto* model = new Model;
        model->setName(name);
        model->setProperties(modelProperties);
        model->setItemProperties(itemProperties);
        stack.addModel(model);
        models.push_back(model);
        SVXModelCreateEvent event(*model);
        SVXEventServer::notifyEvent(event);
    };
    const std::string& basename = config.getBasename();
    if (!config.isSeparateModelsEnabled()) {
        addModel(basename);
    } else {
        const Colormap flag = Colormap::flag();
        Vector<int> colour(3);
        for (int i = 0; i < n; ++i) {
            // Cycles through entries 2 to 15 of the colour map: spot 0 takes entry 2, spot 13
            // takes 15 and spot 14 takes 2 again.
            const int entry = 2 + i % 14;
            colour[0] = flag.getRed()[entry];
            colour[1] = flag.getGreen()[entry];
            colour[2] = flag.getBlue()[entry];
            // addModel captures itemProperties by reference, so this colour goes to the model
            // created next.
            itemProperties.setColor(colour);
            char number[16];
            // Names count from 0 while labels count from 1: label 1 becomes "spot000" with the
            // basename "spot". Three digits are a minimum, so spot 1000 gets four.
            std::snprintf(number, sizeof(number), "%03d", i);
            addModel(basename + number);
        }
    }
    // With a single entry the front one is right in both modes: it is either the shared model or
    // the model of the only spot.
    auto modelOf = [&](int spot) {
        return models.size() > 1 ? models[static_cast<std::size_t>(spot)] : models.front();
    };
    auto announce = [](ModelItem& item) {
        // Attached before the event goes out, so listeners find the item already in place.
        item.attach();
        SVXModelItemCreateEvent event(item);
        SVXEventServer::notifyEvent(event);
    };

    if (n > 0 && spheres) {
        // One pass over the volume gathers the coordinate sums and voxel counts of all spots, from
        // which the centres and volumes follow.
        std::vector<float> sumRows(static_cast<std::size_t>(n), 0.0f);
        std::vector<float> sumColumns(static_cast<std::size_t>(n), 0.0f);
        std::vector<float> sumSlices(static_cast<std::size_t>(n), 0.0f);
        std::vector<float> counts(static_cast<std::size_t>(n), 0.0f);
        for (int k = 0; k < slices; ++k)
            for (int i = 0; i < rows; ++i) {
                const double* row = volume_[k][i].data();
                for (int j = 0; j < columns; ++j) {
                    // Skips the background and any label above n, which would index past the
                    // vectors. Label s+1 belongs to index s.
                    if (!(row[j] > 0.0) || row[j] > n) continue;
                    const auto s = static_cast<std::size_t>(row[j]) - 1;
                    sumRows[s] += static_cast<float>(i);
                    sumColumns[s] += static_cast<float>(j);
                    sumSlices[s] += static_cast<float>(k);
                    counts[s] += 1.0f;
                }
            }
        // Cleared, so that the point size is the one property set on the item itself.
        ModelItemProperties own;
        own.clear();
        Vector<int> vertex(2);
        for (int s = 0; s < n; ++s) {
            const auto q = static_cast<std::size_t>(s);
            // A label without voxels gets no item; its means would divide by zero.
            if (counts[q] == 0.0f) continue;
            const float meanRow = sumRows[q] / counts[q];
            const float meanColumn = sumColumns[q] / counts[q];
            const float meanSlice = sumSlices[q] / counts[q];
            // Vertices are (column, row), the reverse of the matrix order (row, column).
            vertex[0] = Maths::fround(meanColumn);
            vertex[1] = Maths::fround(meanRow);
            // This is three times the spot's volume, for r = cbrt(3V / 4π), where the divisor
            // below is 4π. A spot of 113 voxels of size 1 gives 339 / 12.566, about 26.98, and so
            // a radius of about 3.
            const float volume = 3.0f * counts[q] * voxelWidth * voxelHeight * voxelDepth;
            const float radius =
                std::pow(static_cast<float>(volume / 12.566370614359172), 1.0f / 3.0f);
            // Dividing by the voxel width converts the radius to pixels. The minimum of 1 keeps
            // very small spots visible.
            own.setPointSize(static_cast<float>(std::max(Maths::fround(radius / voxelWidth), 1)));
            auto* item = new ModelItem;
            item->setModel(modelOf(s));
            // The single item goes on the slice nearest to the centre. A mean of plane indices
            // lies between the first and last plane, so the index is valid.
            item->setSlice(stack.getSlice(Maths::fround(meanSlice)));
            item->appendVertex(vertex);
            item->setProperties(own);
            announce(*item);
        }
    } else if (!spheres) {
        // Per plane, the points of each spot in row-major order, then one item per spot
        // present, in increasing spot order.
        std::vector<std::vector<int>> buckets(static_cast<std::size_t>(n));
        std::vector<int> present;
        for (int k = 0; k < slices; ++k) {
            present.clear();
            for (int i = 0; i < rows; ++i) {
                const double* row = volume_[k][i].data();
                for (int j = 0; j < columns; ++j) {
                    if (!(row[j] > 0.0) || row[j] > n) continue;
                    const int s = static_cast<int>(row[j]) - 1;
                    std::vector<int>& bucket = buckets[static_cast<std::size_t>(s)];
                    // An empty bucket means the first voxel of this spot on the plane, so each
                    // spot enters the list once.
                    if (bucket.empty()) present.push_back(s);
                    bucket.push_back(j);
                    bucket.push_back(i);
                }
            }
            // The list is in the order the scan met the spots; sorting makes the order of the
            // items follow the labels.
            std::sort(present.begin(), present.end());
            for (int s : present) {
                std::vector<int>& bucket = buckets[static_cast<std::size_t>(s)];
                const int count = static_cast<int>(bucket.size() / 2);
                Vertices<int> points(2, count, 0, 0);
                for (int p = 0; p < count; ++p) {
                    Vector<int>& v = points.vertex(p);
                    v[0] = bucket[static_cast<std::size_t>(2 * p)];
                    v[1] = bucket[static_cast<std::size_t>(2 * p + 1)];
                }
                // Without this the next plane would repeat these points and would not list the
                // spot as present.
                bucket.clear();
                auto* item = new ModelItem;
                item->setModel(modelOf(s));
                // A spot that spans three planes becomes three items of the same model, one per
                // slice.
                item->setSlice(stack.getSlice(k));
                item->setVertices(points);
                announce(*item);
            }
            notifyProgressed(static_cast<unsigned int>(k + 1), static_cast<unsigned int>(slices));
        }
    }
    notifyFinished("");
}

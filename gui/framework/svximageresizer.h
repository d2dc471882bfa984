#ifndef GUI_FRAMEWORK_SVXIMAGERESIZER_H
#define GUI_FRAMEWORK_SVXIMAGERESIZER_H

#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QMutex>
#include <QtCore/QSize>

#include "gui/framework/svxprogressproxy.h"

#include "imaging/image.h"

// The reducing worker of a served image. With a target size, run() reduces the image
// in place, once, to the largest size of its aspect that fits the target; without,
// it makes a pyramid of halvings, each announced by imageAvailable(Image*), taking
// the halvings made while the image was read where they were given. The resizer
// holds every image it makes until takeReducedImage() hands it over, so that no
// image is lost with a signal that is never delivered.
class SVXImageResizer : public SVXProgressProxy
{
    Q_OBJECT

public:
    SVXImageResizer();
    ~SVXImageResizer() override;

    void setImage(Image& image) { image_ = &image; }
    // Halvings of the set image made already, largest first (ResizeXForm::halve
    // repeated); the pyramid takes each one of the size it needs in place of its own.
    void setHalvings(std::vector<std::unique_ptr<Image>> halvings) { halvings_ = std::move(halvings); }
    void setTargetSize(const QSize& size) { targetSize_ = size; }

    // Mean filter of half size width / (2 x fitted width), then nearest sampling
    // to the fitted size, when the image is more than twice as wide as that size.
    void reduceImage(Image& image);
    // Halvings while both sides exceed 63 pixels.
    void computeReducedImages(Image& image);

    // Ownership of an image this resizer made and still holds, null for any other.
    Image* takeReducedImage(Image* image);

    // Raises the resizer's own flag only, polled before each halving and before
    // the base-size reduction.
    void cancel() override;

    using SVXProgressProxy::subjectFinished;
    // The finished reports of the steps watched are not relayed.
    void subjectFinished(const std::string& message) override;

public slots:
    void run();

signals:
    void imageAvailable();
    void imageAvailable(Image* image);

private:
    Image* image_;
    QSize targetSize_;
    QMutex madeMutex_;
    std::vector<std::unique_ptr<Image>> made_;
    std::vector<std::unique_ptr<Image>> halvings_;
};

#endif

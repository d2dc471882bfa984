#ifndef GUI_FRAMEWORK_SVXIMAGEPROXY_H
#define GUI_FRAMEWORK_SVXIMAGEPROXY_H

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>

#include "gui/framework/svxprogressproxy.h"
#include "imaging/pixelcalibration.h"

class Image;
class ImageSource;
class SVXImageServer;

// A view's handle on the image of one source that an image server loads in the
// background: the original size from the moment the source is set, then the full
// image and its reductions (largest first) as the server hands them over, each
// announced by imageChanged(). The images belong to the server's served image.
class SVXImageProxy : public SVXProgressProxy
{
    Q_OBJECT

public:
    SVXImageProxy();
    ~SVXImageProxy() override;

    void setImageSource(const ImageSource& source);
    bool hasImageSource() const { return source_ != nullptr; }
    const ImageSource& getImageSource() const { return *source_; }
    virtual const ImageSource* key() const { return source_; }

    // Does not attach: the next setImageSource does.
    void setImageServer(SVXImageServer& server);
    SVXImageServer& getImageServer();
    void clearImageServer();
    void attachToServer();
    void detachFromServer();

    virtual void clear();
    bool isEmpty() const { return originalSize_.width() == 0 && originalSize_.height() == 0; }

    bool hasOriginalImageSize() const { return originalSize_.width() != 0 || originalSize_.height() != 0; }
    void setOriginalImageSize(const QSize& size) { originalSize_ = size; }
    QSize getOriginalImageSize() const { return originalSize_; }
    void clearOriginalImageSize() { originalSize_ = QSize(0, 0); }

    void setPixelCalibration(const PixelCalibration& calibration) { calibration_ = calibration; }
    const PixelCalibration& getPixelCalibration() const { return calibration_; }

    bool hasImage() const { return !images_.isEmpty(); }
    const Image& getImage() const;
    Image& getImage();
    // The smallest image wider than the requested width, the full image when no
    // reduction is, the smallest reduction when all are.
    const Image& getImage(const QSize& size) const;
    // Appends the image unless held already; emits imageChanged() in every case.
    void setImage(Image& image);
    // Empties the image list and forgets a failure.
    void clearImage();
    // Called by the served image whose source could not be read: the proxy holds no
    // image and keeps the reason (the error's text); emits imageFailed().
    void setImageFailure(const QString& reason);
    bool hasImageFailure() const { return failed_; }
    const QString& getImageFailure() const { return failure_; }
    // Changes whenever images leave the list or a held image is handed again, so that
    // what a view made of the images held before is known to be stale.
    unsigned long long getImagesVersion() const { return imagesVersion_; }

signals:
    // Emitted under the served image's proxy mutex (and during an attachment the
    // server's list mutex): a slot must not attach or detach proxies nor run the
    // event loop.
    void imageChanged();
    // The source could not be read: no image will come. Emitted as imageChanged().
    void imageFailed();

private:
    const ImageSource* source_;
    QList<Image*> images_;
    QSize originalSize_;
    PixelCalibration calibration_;
    SVXImageServer* server_;
    unsigned long long imagesVersion_;
    bool failed_;
    QString failure_;
};

#endif

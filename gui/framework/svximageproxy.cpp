/*
 * Keeps the list of images that a server hands over for one source, without owning them. Setting a
 * source leaves the old served image, empties the list, takes the new size and then attaches,
 * after which images arrive through setImage() or an error through setImageFailure(). A version
 * number tells views when images they used earlier may no longer hold.
 */
#include "gui/framework/svximageproxy.h"

#include "foundation/exception.h"
#include "gui/framework/svximageserver.h"
#include "imaging/image.h"
#include "imaging/imagesource.h"

SVXImageProxy::SVXImageProxy() : source_(nullptr), originalSize_(0, 0), server_(nullptr), imagesVersion_(0), failed_(false) {}

SVXImageProxy::~SVXImageProxy()
{
    // In a destructor this runs the clear() of this class, not an override in a derived one.
    clear();
}

void SVXImageProxy::setImageSource(const ImageSource& source)
{
    if (&source == source_) return;
    // The served image of the previous source is left first, so that it no longer
    // hands its images here.
    if (source_) detachFromServer();
    // Detaching clears the list only when there is a server, so it is cleared here for a proxy
    // without one.
    clearImage();
    originalSize_ = QSize(0, 0);
    source_ = &source;
    // The size is set before attaching, because images may be announced during the attachment.
    // getSize2() gives the width, getSize1() the height.
    originalSize_ = QSize(source.getSize2(), source.getSize1());
    attachToServer();
}

void SVXImageProxy::setImageServer(SVXImageServer& server)
{
    if (&server == server_) return;
    detachFromServer();
    server_ = &server;
}

SVXImageServer& SVXImageProxy::getImageServer()
{
    if (!server_) raise<ProgramError>("SVXImageServer& SVXImageProxy::getImageServer()", "This proxy has no image server");
    return *server_;
}

void SVXImageProxy::clearImageServer()
{
    detachFromServer();
    server_ = nullptr;
}

void SVXImageProxy::attachToServer()
{
    if (server_) server_->attachProxy(*this);
}

// The images belong to the served image left, which may be deleted from now on.
void SVXImageProxy::detachFromServer()
{
    if (!server_) return;
    server_->detachProxy(*this);
    clearImage();
}

void SVXImageProxy::clear()
{
    clearImage();
    originalSize_ = QSize(0, 0);
    clearImageServer();
    // The source goes last, so that key() still names it while the server detaches this proxy.
    source_ = nullptr;
}

const Image& SVXImageProxy::getImage() const
{
    if (images_.isEmpty())
        raise<ProgramError>("const Image& SVXImageProxy::getImage() const", "This proxy has no image");
    return *images_.first();
}

Image& SVXImageProxy::getImage()
{
    if (images_.isEmpty()) raise<ProgramError>("Image& SVXImageProxy::getImage()", "This proxy has no image");
    return *images_.first();
}

const Image& SVXImageProxy::getImage(const QSize& size) const
{
    if (images_.isEmpty())
        raise<ProgramError>("const Image& SVXImageProxy::getImage(const QSize&) const", "This proxy has no image");
    // Only widths count. With widths 1000, 500 and 250, a request for 300 stops at 250 and returns
    // 500; a request for 500 returns 1000, as an equal width is not wider.
    for (qsizetype i = 1; i < images_.size(); ++i) {
        if (images_[i]->getWidth() > size.width()) continue;
        return *images_[i - 1];
    }
    return *images_.last();
}

void SVXImageProxy::setImage(Image& image)
{
    // A new image leaves those held valid, so the version stays; one handed over again may have
    // changed content, so the version rises.
    if (images_.lastIndexOf(&image) < 0)
        images_.append(&image);
    else
        ++imagesVersion_;
    emit imageChanged();
}

void SVXImageProxy::clearImage()
{
    if (!images_.isEmpty()) ++imagesVersion_;
    images_.clear();
    failed_ = false;
    failure_.clear();
}

void SVXImageProxy::setImageFailure(const QString& reason)
{
    if (!images_.isEmpty()) ++imagesVersion_;
    images_.clear();
    failed_ = true;
    failure_ = reason;
    emit imageFailed();
}

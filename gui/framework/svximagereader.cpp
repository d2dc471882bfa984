/*
 * Runs a core image reader in a worker and watches it as a monitor, so that its reports come back
 * through this object, with row counts thinned out on the way. After a read that was not
 * cancelled, a colour table is expanded into plain pixels. Image and source must be set before
 * run(), which otherwise returns without any report.
 */
#include "gui/framework/svximagereader.h"

#include <exception>

#include "foundation/exception.h"
#include "gui/framework/svxguard.h"
#include "imaging/colormapexpansion.h"
#include "imaging/image.h"

SVXImageReader::SVXImageReader() : source_(nullptr), image_(nullptr), failed_(false), relayed_(0), checked_(0)
{
    reader_.addMonitor(*this);
}

SVXImageReader::~SVXImageReader()
{
    reader_.removeMonitor(*this);
}

void SVXImageReader::read(Image& image, const ImageSource& source)
{
    reader_.read(image, source);
}

void SVXImageReader::removeImageColormap(Image& image)
{
    if (!image.isIndexed()) return;
    if (image.isGrayscale()) {
        ColormapExpansion expansion;
        expansion.setTargetDepth(8);
        expansion.apply(image);
    } else {
        image.make24bits();
    }
}

void SVXImageReader::subjectProgressed(unsigned int done, unsigned int total)
{
    // The 64-bit factor keeps 100 * done from overflowing. With 5000 rows, the value changes at
    // rows 50, 100, 150 and so on, and only there is the clock read.
    const unsigned long long hundredth = total > 0 ? 100ULL * done / total : 0;
    // The clock is read once per hundredth, at its first row.
    const bool fresh = hundredth != checked_;
    checked_ = hundredth;
    const bool due = fresh && hundredth != relayed_ && sinceRelay_.isValid() && sinceRelay_.elapsed() >= 50;
    if (done >= total || done <= 1 || due) {
        relayed_ = hundredth;
        sinceRelay_.start();
        SVXProgressProxy::subjectProgressed(done, total);
    }
}

void SVXImageReader::cancel()
{
    ProgressSubject::cancel();
    reader_.cancel();
}

void SVXImageReader::run()
{
    if (!image_ || !source_) return;
    QString error;
    try {
        read(*image_, *source_);
        if (!isCanceled()) removeImageColormap(*image_);
        return;
    } catch (const Exception& e) {
        error = SVXGuard::errorText(e);
    } catch (const std::exception& e) {
        error = SVXGuard::errorText(e);
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    // Text and flag are set before the reports, so that a monitor reacting to the finish already
    // finds failed() true.
    error_ = error;
    failed_ = true;
    // The message carries the Latin-1 form only; errorText() keeps the full text.
    notifyProgressed(error.toLatin1().toStdString());
    notifyFinished(std::string());
}

#ifndef GUI_FRAMEWORK_SVXIMAGEREADER_H
#define GUI_FRAMEWORK_SVXIMAGEREADER_H

#include <atomic>
#include <memory>
#include <vector>

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include "gui/framework/svxprogressproxy.h"
#include "imaging/image.h"
#include "imaging/imagereader.h"

class ImageSource;

// The reading worker of a served image: run() reads the source into the image in the
// worker's thread, relaying every report of its core reader as its own. An error of
// the read never leaves run(): its text is reported as a progress message, then the
// read is reported finished, and failed() tells it apart from a read that succeeded.
class SVXImageReader : public SVXProgressProxy
{
    Q_OBJECT

public:
    SVXImageReader();
    ~SVXImageReader() override;

    void setImage(Image& image) { image_ = &image; }
    void setImageSource(const ImageSource& source) { source_ = &source; }
    // Whether a read also makes the halvings of a plain 8- or 16-bit TIFF file's image
    // (ImageReader::setHalving); takeHalvings() hands them over once the thread ended.
    void setHalving(bool on) { reader_.setHalving(on); }
    std::vector<std::unique_ptr<Image>> takeHalvings() { return reader_.takeHalvings(); }
    void read(Image& image, const ImageSource& source);
    // An indexed image with a grey table becomes plain 8-bit grey, any other indexed
    // image 24-bit colour.
    static void removeImageColormap(Image& image);

    bool failed() const { return failed_; }
    // The error text of a failed read; read it once the worker's thread has ended.
    const QString& errorText() const { return error_; }

    // Raises the reader's flag and its core reader's, nothing else: the subject the
    // worker reports from is the worker's own to read.
    void cancel() override;

    using SVXProgressProxy::subjectProgressed;
    // The core reader's row counts relayed for the first and the last row, and in
    // between at the first row of a new hundredth of the rows once 50 ms have passed
    // since the last relay: a read sends at most about a hundred signals, a quick one
    // two, so that the monitors (progress bars that repaint their window) do not slow
    // it down.
    void subjectProgressed(unsigned int done, unsigned int total) override;

public slots:
    void run();

private:
    ImageReader reader_;
    const ImageSource* source_;
    Image* image_;
    std::atomic<bool> failed_;
    // The hundredth of the rows last relayed, and when; the hundredth last seen.
    unsigned long long relayed_;
    unsigned long long checked_;
    QElapsedTimer sinceRelay_;
    QString error_;
};

#endif

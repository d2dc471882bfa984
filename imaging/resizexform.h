#ifndef IMAGING_RESIZEXFORM_H
#define IMAGING_RESIZEXFORM_H

#include "foundation/progressproxy.h"
#include "imaging/imageprocessing.h"
#include "imaging/interpolationmode.h"

class Image;

// Resizes images of every depth to a target width and height by nearest-neighbour
// sampling (the only resampling offered: the linear mode samples the same way),
// optionally fitting the output inside the target with the source's aspect ratio,
// and halves images exactly (truncated means of 2 x 2 blocks) for reduction
// pyramids. An indexed image keeps its colormap through resizing; halving turns it
// into plain grey (identity colormap) or 24-bit colour. As a progress proxy it relays
// the notifications of the matrix halver during colour halving, and its cancel()
// reaches that halver. No operation copies the source's pixel calibration.
class ResizeXForm : public ImageProcessing, public ProgressProxy
{
public:
    explicit ResizeXForm(InterpolationMode mode);
    ~ResizeXForm() override;

    // Target width, then height; stored as given.
    void setSize(int width, int height)
    {
        targetWidth = width;
        targetHeight = height;
    }
    void setAspectFriendly(bool on) { aspectFriendly = on; }
    bool isAspectFriendly() const { return aspectFriendly; }
    // Replaces a source width and height with the output width and height.
    void convertSize(int& width, int& height) const;

    void apply(Image& image) const override;
    // A copy of the source when the output size is the source's size.
    void apply(Image& destination, const Image& source) const override;
    // SizeError for an empty source and a non-empty output.
    void nearestResize(Image& destination, const Image& source) const;

    // Half the source's width and height (rounded down), whatever the target. Depths
    // 8 (grey), 16, 24 and 32; an empty source leaves the destination as it was.
    void halve(Image& destination, const Image& source);
    void halveGrayscaleImage(Image& destination, const Image& source) const;
    void halveTrueColorImage(Image& destination, const Image& source);
    // One output row of the halving of a plain 8- or 16-bit image: the width output
    // pixels of rows 2k and 2k + 1 (upper, lower); other depths write nothing.
    static void halveRow(const unsigned char* upper, const unsigned char* lower, int width, int depth,
                         unsigned char* out);

private:
    void halve16(Image& destination, const Image& source) const;

    InterpolationMode mode;
    bool aspectFriendly;
    int targetWidth;
    int targetHeight;
};

#endif

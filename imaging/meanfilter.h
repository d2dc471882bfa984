#ifndef IMAGING_MEANFILTER_H
#define IMAGING_MEANFILTER_H

#include "imaging/imageprocessing.h"
#include "imaging/neighbourhoodfilter.h"

class Image;

// Box mean of side 2h + 1 over 8-, 16-, 24- and 32-bit images, channel by channel,
// with running sums and truncating integer division. Along each axis a position
// within h of either end takes its own value as the whole window along that axis,
// so corners keep their values. Indexed grey images become plain grey, other
// indexed images 24-bit colour. Half sizes of 0 or less change nothing. Ball mode
// is not accepted.
class MeanFilter : public NeighbourhoodFilter, public ImageProcessing
{
public:
    MeanFilter();
    ~MeanFilter() override;

    // True (the default) selects the single-block 8-bit path; both give the same result.
    void setOptimization(bool on) { optimization = on; }
    bool getOptimization() const { return optimization; }

    // Other depths write two lines to the standard error stream and change nothing.
    void apply(Image& image) const override;
    // The destination becomes a copy of the source, which is then filtered.
    void apply(Image& destination, const Image& source) const override;

    void meanFilter8(Image& image) const;
    void optMeanFilter8(Image& image) const;
    void meanFilter16(Image& image) const;
    void meanFilter24(Image& image) const;
    void meanFilter32(Image& image) const;

private:
    bool optimization;
};

#endif

/*
 * Exercises the common bases of image operators through a small operator working on both matrices
 * and volumes, then the linear stretching of a volume's values onto a target range. The operator
 * inherits a 2-D and a 3-D base that share one progress subject, so monitors and the cancel flag
 * apply to both overloads of apply, while each base holds its own mask. The stretching tests
 * compare small volumes with hand-computed values, including integer truncation and the wrapping
 * of short.
 */
#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/maskpixelmatrixprocessing.h"
#include "imaging/maskvoxelmatrixprocessing.h"
#include "imaging/pixelmatrix.h"
#include "imaging/volumehistogramexpansion.h"
#include "imaging/voxelmatrix.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/imaging/voxeltypes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace processing_test {

namespace {

// A 2-D and 3-D operator in one class: adds 1 to every element, one progress unit
// per row (2-D) or slice (3-D), polling the cancel flag before each unit.
class AddOne : public MaskPixelMatrixProcessing<int>, public MaskVoxelMatrixProcessing<int>
{
public:
    using MaskPixelMatrixProcessing<int>::setMask;
    using MaskVoxelMatrixProcessing<int>::setMask;
    // A setting with a default, so that the copying test can tell a copied value (5) from a fresh
    // one (1).
    int step = 1;

    void apply(PixelMatrix<int>& m) override
    {
        notifyStarted("");
        for (int i = 0; i < m.getSize1(); ++i) {
            // A canceled run returns without a finished notification, and the rows already
            // processed keep their new values.
            if (isCanceled()) return;
            // The mask is indexed with the image's own indexes, so it must cover the image.
            // Nonzero mask elements select the pixels to change; without a mask the whole row
            // changes.
            for (int j = 0; j < m.getSize2(); ++j)
                if (!MaskPixelMatrixProcessing<int>::hasMask() || MaskPixelMatrixProcessing<int>::getMask()[i][j])
                    m[i][j] += step;
            // Counts completed units, so the last report reads total/total.
            notifyProgressed(static_cast<unsigned int>(i + 1), static_cast<unsigned int>(m.getSize1()));
        }
        notifyFinished("");
    }
    void apply(VoxelMatrix<int>& v) override
    {
        notifyStarted("");
        for (int k = 0; k < v.getSize3(); ++k) {
            if (isCanceled()) return;
            // Must be a reference: a copy of the slice would leave the volume unchanged.
            PixelMatrix<int>& s = v[k];
            for (int i = 0; i < s.getSize1(); ++i)
                for (int j = 0; j < s.getSize2(); ++j) s[i][j] += step;
            notifyProgressed(static_cast<unsigned int>(k + 1), static_cast<unsigned int>(v.getSize3()));
        }
        notifyFinished("");
    }
};

}  // namespace

TEST(ProcessingBases, MasksAreReferredToAndReplaced)
{
    AddOne op;
    // Both bases declare hasMask, so the calls name the base. setMask needs no qualification
    // because the using declarations merge both overloads, chosen by argument type.
    EXPECT_FALSE(op.MaskPixelMatrixProcessing<int>::hasMask());
    EXPECT_FALSE(op.MaskVoxelMatrixProcessing<int>::hasMask());
    PixelMatrix<int> m(1, 1), n(1, 1);
    op.setMask(m);
    EXPECT_TRUE(op.MaskPixelMatrixProcessing<int>::hasMask());
    // Comparing addresses shows that the operator refers to the caller's mask instead of copying
    // it, so the mask must outlive its use.
    EXPECT_EQ(&op.MaskPixelMatrixProcessing<int>::getMask(), &m);
    op.setMask(n);
    EXPECT_EQ(&op.MaskPixelMatrixProcessing<int>::getMask(), &n);
    op.MaskPixelMatrixProcessing<int>::unsetMask();
    EXPECT_FALSE(op.MaskPixelMatrixProcessing<int>::hasMask());

    const VoxelMatrix<int> vm(1, 1, 1);
    op.setMask(vm);
    EXPECT_EQ(&op.MaskVoxelMatrixProcessing<int>::getMask(), &vm);
    op.MaskVoxelMatrixProcessing<int>::unsetMask();
    EXPECT_FALSE(op.MaskVoxelMatrixProcessing<int>::hasMask());

    // The operator consults the mask it was given.
    PixelMatrix<int> image(1, 2), mask(1, 2);
    image.setZeros();
    mask[0][0] = 0;
    mask[0][1] = 1;
    op.setMask(mask);
    op.apply(image);
    EXPECT_EQ(image[0][0], 0);
    EXPECT_EQ(image[0][1], 1);
}

TEST(ProcessingBases, OneSubjectServesBothApplies)
{
    AddOne op;
    ProgressRecorder a, b;
    op.addMonitor(a);
    op.addMonitor(b);
    op.addMonitor(a);  // attached once
    PixelMatrix<int> m(2, 1);
    m.setZeros();
    op.apply(m);
    VoxelMatrix<int> v(1, 1, 2);
    v.setZeros();
    op.apply(v);
    // Two rows and then two slices make two units per run, so both applies produce the same four
    // lines. Had the second attachment of a counted, its lines would be doubled.
    const std::vector<std::string> expected = {"started ", "progressed 1/2", "progressed 2/2", "finished ",
                                               "started ", "progressed 1/2", "progressed 2/2", "finished "};
    EXPECT_EQ(a.lines, expected);
    EXPECT_EQ(b.lines, expected);
    // Through either base the subject is the same object.
    ProgressSubject* viaPixel = static_cast<PixelMatrixProcessing<int>*>(&op);
    ProgressSubject* viaVoxel = static_cast<VoxelMatrixProcessing<int>*>(&op);
    EXPECT_EQ(viaPixel, viaVoxel);
    EXPECT_EQ(a.senders.front(), viaPixel);
}

TEST(ProcessingBases, CancelStopsLaterAppliesUntilReset)
{
    AddOne op;
    CancelingMonitor canceler;
    op.addMonitor(canceler);
    VoxelMatrix<int> v(1, 1, 3);
    v.setZeros();
    op.apply(v);  // cancelled after the first slice
    EXPECT_EQ(v(0, 0, 0), 1);
    EXPECT_EQ(v(0, 0, 1), 0);
    // Removed before the next run, so that the stop there can come only from the flag that is
    // still set.
    op.removeMonitor(canceler);
    op.apply(v);  // stops at its first poll
    EXPECT_EQ(v(0, 0, 0), 1);
    op.reset();
    op.apply(v);
    // The last slice is reached for the first time here, which shows that reset cleared the flag.
    EXPECT_EQ(v(0, 0, 2), 1);
}

TEST(ProcessingBases, CopiesKeepSettingsAndMaskButNotMonitorsOrCancel)
{
    AddOne op;
    op.step = 5;
    ProgressRecorder r1, r2;
    op.addMonitor(r1);
    op.addMonitor(r2);
    PixelMatrix<int> mask(1, 1);
    mask[0][0] = 1;
    op.setMask(mask);
    // Set before copying, so that the copy has a flag it could wrongly inherit.
    op.cancel();
    AddOne copy(op);
    EXPECT_EQ(copy.step, 5);
    EXPECT_EQ(&copy.MaskPixelMatrixProcessing<int>::getMask(), &mask);
    EXPECT_FALSE(copy.isCanceled());
    PixelMatrix<int> m(1, 1);
    m.setZeros();
    copy.apply(m);
    EXPECT_EQ(m[0][0], 5);
    // Stays empty although op was canceled and the copy ran: the cancel call recorded nothing, and
    // the copy did not report to op's monitors.
    EXPECT_TRUE(r1.lines.empty());
    EXPECT_TRUE(op.isCanceled());
}

// ---------------------------------------------------------------------------

namespace {

// Lays the values out along the column index of a single row and slice, so value j is read back as
// v(0, j, 0).
template <class T>
VoxelMatrix<T> volumeOf(std::initializer_list<double> values)
{
    VoxelMatrix<T> v(1, static_cast<int>(values.size()), 1);
    int j = 0;
    for (double x : values) v(0, j++, 0) = static_cast<T>(x);
    return v;
}

template <class T>
class ExpansionTyped : public testing::Test
{
};
using FilterTypes = testing::Types<short, unsigned short, int, unsigned int, float, double, long double>;
TYPED_TEST_SUITE(ExpansionTyped, FilterTypes);

}  // namespace

TYPED_TEST(ExpansionTyped, EndsMapOntoTheTargetAndFlatVolumesGetTheMinimum)
{
    using T = TypeParam;
    // No target is set, so the default 0 to 255 applies. The middle value gives (20 - 10) * 255 /
    // 20 = 127.5, which integer types truncate to 127.
    VoxelMatrix<T> v = volumeOf<T>({10, 20, 30});
    VolumeHistogramExpansion<T> e;
    e.apply(v);
    EXPECT_EQ(v(0, 0, 0), T(0));
    EXPECT_EQ(v(0, 2, 0), T(255));
    EXPECT_EQ(v(0, 1, 0), std::is_floating_point_v<T> ? T(127.5) : T(127));

    // Equal values have a span of zero, which cannot serve as a divisor, so they map to the target
    // minimum. The target 3 to 9 stays set for the single-element volume below.
    VoxelMatrix<T> flat = volumeOf<T>({7, 7});
    e.setMinMax(T(3), T(9));
    e.apply(flat);
    EXPECT_EQ(flat(0, 0, 0), T(3));
    EXPECT_EQ(flat(0, 1, 0), T(3));
    VoxelMatrix<T> single = volumeOf<T>({42});
    e.apply(single);
    EXPECT_EQ(single(0, 0, 0), T(3));

    VoxelMatrix<T> empty;
    expectError<SizeError>([&] { e.apply(empty); }, "Vector<T> VoxelMatrix<T>::range() const",
                           "This matrix is empty.");
}

TEST(VolumeHistogramExpansion, HandValues)
{
    VoxelMatrix<double> d = volumeOf<double>({10, 15, 20});
    VolumeHistogramExpansion<double>().apply(d);
    EXPECT_EQ(d(0, 1, 0), 127.5);

    // The product comes before the division: 999 * 255 / 1000 = 254 in integers, whereas 999 /
    // 1000 would already be 0. Truncation also sends 3 * 255 / 1000 to 0.
    VoxelMatrix<int> i = volumeOf<int>({0, 3, 999, 1000});
    VolumeHistogramExpansion<int>().apply(i);
    EXPECT_EQ(i(0, 1, 0), 0);
    EXPECT_EQ(i(0, 2, 0), 254);
    EXPECT_EQ(i(0, 3, 0), 255);

    VoxelMatrix<float> f = volumeOf<float>({1, 2, 5});
    VolumeHistogramExpansion<float> reversed;
    // A minimum above the maximum is accepted and reverses the order: the smallest value becomes
    // 255 and the largest 0.
    reversed.setMinMax(255, 0);
    reversed.apply(f);
    EXPECT_EQ(f(0, 0, 0), 255.0f);
    EXPECT_EQ(f(0, 2, 0), 0.0f);

    // A short span beyond 32767 is reduced to 16 bits: -25536 here, which flips
    // the sign of the quotient.
    VoxelMatrix<short> s = volumeOf<short>({-20000, 0, 20000});
    VolumeHistogramExpansion<short>().apply(s);
    EXPECT_EQ(s(0, 0, 0), 0);
    // Only the span wraps (40000 - 65536 = -25536); the numerators keep their int values. The
    // quotients truncate towards zero, to -199 here and -399 for the last element.
    EXPECT_EQ(s(0, 1, 0), static_cast<short>(20000 * 255 / -25536));
    EXPECT_EQ(s(0, 2, 0), static_cast<short>(40000 * 255 / -25536));
}

}  // namespace processing_test

#ifndef BENCH_ITKVOLUME_H
#define BENCH_ITKVOLUME_H

// ITK's side of the volume benchmarks: a voxel matrix as an ITK image (x along the
// columns, y along the rows, z along the slices) and the grey-function erosion or
// dilatation with a cubic element, on one work unit.

#include <type_traits>

#include <benchmark/benchmark.h>

#include <itkGrayscaleFunctionDilateImageFilter.h>
#include <itkGrayscaleFunctionErodeImageFilter.h>
#include <itkImage.h>

#include "imaging/voxelmatrix.h"

namespace itkvolume {

using Image3 = itk::Image<double, 3>;
using Kernel = itk::Neighborhood<double, 3>;

inline Image3::Pointer toItk(const VoxelMatrix<double>& v)
{
    auto image = Image3::New();
    Image3::SizeType size;
    size[0] = static_cast<itk::SizeValueType>(v.getSize2());
    size[1] = static_cast<itk::SizeValueType>(v.getSize1());
    size[2] = static_cast<itk::SizeValueType>(v.getSize3());
    image->SetRegions(Image3::RegionType(size));
    image->Allocate();
    double* out = image->GetBufferPointer();
    for (int k = 0; k < v.getSize3(); ++k)
        for (int i = 0; i < v.getSize1(); ++i)
            for (int j = 0; j < v.getSize2(); ++j) *out++ = v(i, j, k);
    return image;
}

// The element's cube (odd, equal sizes) as a kernel.
inline Kernel toKernel(const VoxelMatrix<double>& e)
{
    const int side = e.getSize1();
    Kernel kernel;
    kernel.SetRadius(static_cast<itk::SizeValueType>(side / 2));
    for (int c = 0; c < side; ++c)
        for (int a = 0; a < side; ++a)
            for (int b = 0; b < side; ++b) kernel[static_cast<unsigned>((c * side + a) * side + b)] = e(a, b, c);
    return kernel;
}

template <bool erode>
void morphology(benchmark::State& state, const Image3::Pointer& in, const Kernel& kernel)
{
    using Filter = std::conditional_t<erode, itk::GrayscaleFunctionErodeImageFilter<Image3, Image3, Kernel>,
                                      itk::GrayscaleFunctionDilateImageFilter<Image3, Image3, Kernel>>;
    for (auto _ : state) {
        auto f = Filter::New();
        f->SetInput(in);
        f->SetKernel(kernel);
        f->SetNumberOfWorkUnits(1);
        f->Update();
        benchmark::DoNotOptimize(f->GetOutput()->GetBufferPointer());
    }
}

} // namespace itkvolume

#endif

#ifndef GUI_NORMALISATION_SVXDENSITYMAPPINGCONFIG_H
#define GUI_NORMALISATION_SVXDENSITYMAPPINGCONFIG_H

#include <vector>

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "geometry/grid.h"

template <class T>
class Shape;

// How a density map is estimated: vertex counts per cell, a Gaussian kernel, or the
// distance to the k-th nearest vertex.
enum DensityMappingMethod { DensityMappingHistogram = 0, DensityMappingKernel = 1, DensityMappingPoisson = 2 };

// The kernel chosen in the kernel editor; maps are always made with the Gaussian one.
enum SVXDensityMappingKernel {
    SVXDensityMappingKernelGaussian = 0,
    SVXDensityMappingKernelUniform = 1,
    SVXDensityMappingKernelEpanechnikov = 2,
    SVXDensityMappingKernelBiweight = 3
};

// Everything one density map is computed from: its name, the method and its
// parameters, the grid, the point sets mapped and the closed surfaces limiting the
// map. The shapes are not owned: they belong to the normalisation run. A plain
// value; copies list the same shapes.
class SVXDensityMappingConfig
{
public:
    SVXDensityMappingConfig();

    void setName(const QString& name) { name_ = name; }
    const QString& getName() const { return name_; }
    void setMethod(DensityMappingMethod method) { method_ = method; }
    DensityMappingMethod getMethod() const { return method_; }
    void setGrid(const Grid<float>& grid);
    const Grid<float>& getGrid() const { return grid_; }
    void setShapes(const std::vector<Shape<float>*>& shapes) { shapes_ = shapes; }
    const std::vector<Shape<float>*>& getShapes() const { return shapes_; }
    void setMaskShapes(const std::vector<Shape<float>*>& shapes) { maskShapes_ = shapes; }
    const std::vector<Shape<float>*>& getMaskShapes() const { return maskShapes_; }
    void setNeighbourRank(int k) { neighbourRank_ = k; }
    int getNeighbourRank() const { return neighbourRank_; }
    void setBandwidth(float h) { bandwidth_ = h; }
    float getBandwidth() const { return bandwidth_; }
    void setKernelType(SVXDensityMappingKernel kernel) { kernelType_ = kernel; }
    SVXDensityMappingKernel getKernelType() const { return kernelType_; }

    // Whether a map can be computed on the grid: a three-dimensional box and at
    // least one cell along every axis.
    static bool hasCells(const Grid<float>& grid);

private:
    QString name_;
    DensityMappingMethod method_;
    Grid<float> grid_;
    std::vector<Shape<float>*> shapes_;
    std::vector<Shape<float>*> maskShapes_;
    int neighbourRank_;
    float bandwidth_;
    SVXDensityMappingKernel kernelType_;
};

Q_DECLARE_METATYPE(SVXDensityMappingConfig)

#endif

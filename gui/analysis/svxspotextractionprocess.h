#ifndef GUI_ANALYSIS_SVXSPOTEXTRACTIONPROCESS_H
#define GUI_ANALYSIS_SVXSPOTEXTRACTIONPROCESS_H

#include <memory>

#include <QtCore/QObject>

#include "foundation/progresssubject.h"
#include "gui/analysis/svxspotextractionconfig.h"
#include "gui/framework/svxeventclient.h"
#include "imaging/imagetypes.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"

template <class T>
class ComponentLabelling;
template <class T>
class GaussianFilter;
template <class T>
class IsotropyFilter;
template <class T>
class MaxFilter;
template <class T>
class MedianFilter;
template <class T>
class MinFilter;
template <class T>
class SumFilter;
template <class T>
class VolumeResize;
template <class T>
class VoxelMatrixDilatation;
template <class T>
class VoxelMatrixErosion;
class Model;
class ModelItem;
class Stack;
class SVXSliceEditWidgetCanvas;

// One "Find spots" run on the GUI thread: asks for the settings, loads one channel of
// every slice into a volume of doubles, filters it in place (optional resampling,
// smoothing, white top-hat, isotropy weighting), lets the user choose a threshold
// while the canvas previews the passing pixels of its slice, labels the 6-connected
// components and adds them to the stack as point models, announced on the event bus
// (outside the undo history). The settings carry over from one run to the next.
class SVXSpotExtractionProcess : public QObject, public ProgressSubject, public SVXEventClient
{
    Q_OBJECT

public:
    SVXSpotExtractionProcess();
    ~SVXSpotExtractionProcess() override;

    // Where the threshold preview is drawn; not owned.
    void setCanvas(SVXSliceEditWidgetCanvas& canvas);

    // Maps the working volume's range onto 0 ... 255.
    void dynamicExpansion();
    // Nothing, and no message, for a stack of one slice or less or an irregular one.
    // Errors reading the images or filtering leave to the caller.
    void run(Stack& stack);
    // The steps from the loaded working volume to the models.
    void apply(Stack& stack);
    // The spherical top-hat element of the current radius R: a cube of side 2R + 1,
    // 200 sqrt(1 - d^2 / (R + 1)^2) inside the ball of radius R, 0 outside.
    VoxelMatrix<double> initializeStrel();

    void resizeForward(VolumeResize<double>& resize, const Vector<int>& size);
    void resizeBackward(VolumeResize<double>& resize, const Vector<int>& size);
    void applyAverageFilter(SumFilter<double>& filter);
    void applyMedianFilter(MedianFilter<double>& filter);
    void applyGaussianFilter(GaussianFilter<double>& filter);
    void erode(MinFilter<double>& filter);
    void dilate(MaxFilter<double>& filter);
    void erode(VoxelMatrixErosion<double>& filter);
    void dilate(VoxelMatrixDilatation<double>& filter);
    void indexIsotropy(IsotropyFilter<double>& filter);

    // The threshold dialog with its live preview; on acceptance the working volume
    // holds 255 at or above the threshold and 0 elsewhere. Whether it was accepted.
    bool threshold();
    void labelComponents(ComponentLabelling<double>& labelling);
    // The models and items of the n spots of the labelled working volume, added to
    // the stack, whose slices are the volume's planes.
    void createModels(int n, Stack& stack);

    // Rows x columns x slices; plane k is slice k.
    VoxelMatrix<double>& getVolume() { return volume_; }
    const VoxelMatrix<double>& getVolume() const { return volume_; }
    ModelItem* getPreviewItem() const { return previewItem_.get(); }
    const Model& getPreviewModel() const { return *previewModel_; }

    // The settings of every run, for the life of the program.
    static SVXSpotExtractionConfig config;

private slots:
    void thresholdChanged(int t);

private:
    // The plane of the canvas's slice in the working volume, or -1 when the canvas
    // shows no slice of a stack.
    int displayedPlane() const;
    void removePreview();
    void step(const char* text);

    Vector<int> sourceSize_;
    VoxelMatrix<double> volume_;
    VoxelMatrix<double> strel_;
    ImageColorContent channel_;
    SVXSliceEditWidgetCanvas* canvas_;
    std::unique_ptr<ModelItem> previewItem_;
    std::unique_ptr<Model> previewModel_;
};

#endif

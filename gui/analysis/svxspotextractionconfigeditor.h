#ifndef GUI_ANALYSIS_SVXSPOTEXTRACTIONCONFIGEDITOR_H
#define GUI_ANALYSIS_SVXSPOTEXTRACTIONCONFIGEDITOR_H

#include <QtWidgets/QWidget>

#include "gui/analysis/svxspotextractionconfig.h"
#include "linalg/vorlavector.h"

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// Shows and edits the settings of a spot extraction run. The resize group stays
// hidden; its size and resolution boxes keep the physical extent of each axis
// (size times resolution of the last shown settings) when one of them changes.
class SVXSpotExtractionConfigEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SVXSpotExtractionConfigEditor(QWidget* parent = nullptr);
    ~SVXSpotExtractionConfigEditor() override;

    // The basename is not shown: the line edit keeps its text.
    void setConfig(const SVXSpotExtractionConfig& config);
    // The volume size of the value stays empty; the new size and the resolution come
    // from the resize group.
    SVXSpotExtractionConfig getConfig() const;

private slots:
    void xSizeChange(int n);
    void ySizeChange(int n);
    void zSizeChange(int n);
    void xResolutionChange(double v);
    void yResolutionChange(double v);
    void zResolutionChange(double v);

private:
    void sizeChange(int axis, int n);
    void resolutionChange(int axis, double v);

    QGroupBox* resizeGroup_;
    QDoubleSpinBox* resolution_[3];
    QSpinBox* size_[3];
    QGroupBox* smoothingGroup_;
    QGroupBox* tophatGroup_;
    QGroupBox* isotropyGroup_;
    QGroupBox* resultsGroup_;
    QLineEdit* basename_;
    QSpinBox* smoothingRadius_;
    QSpinBox* tophatRadius_;
    QSpinBox* isotropyRadius_;
    QRadioButton* average_;
    QRadioButton* median_;
    QRadioButton* gaussian_;
    QRadioButton* flat_;
    QRadioButton* spherical_;
    QCheckBox* equivalentSpheres_;
    QCheckBox* separateModels_;
    Vector<int> volumeSize_;
    Vector<double> volumeResolution_;
};

#endif

/*
 * Declares a form for a kernel and its bandwidth, with the bandwidth offered as a number and both
 * fields open to callers by reference.
 */
#ifndef GUI_NORMALISATION_SVXDENSITYMAPPINGCONFIGEDITORKERNEL_H
#define GUI_NORMALISATION_SVXDENSITYMAPPINGCONFIGEDITORKERNEL_H

#include <QtWidgets/QWidget>

class QComboBox;
class QDoubleSpinBox;

// The kernel and the bandwidth of a kernel map.
class SVXDensityMappingConfigEditorKernel : public QWidget
{
    Q_OBJECT

public:
    explicit SVXDensityMappingConfigEditorKernel(QWidget* parent = nullptr);
    ~SVXDensityMappingConfigEditorKernel() override;

    float bandwidth() const;

    QComboBox& kernelBox() const { return *kernel_; }
    QDoubleSpinBox& bandwidthBox() const { return *bandwidth_; }

private:
    // Both fields are children of this widget, so Qt deletes them with it.
    QComboBox* kernel_;
    QDoubleSpinBox* bandwidth_;
};

#endif

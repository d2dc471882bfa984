#ifndef GUI_FRAMEWORK_SVXSLICELISTWIDGET_H
#define GUI_FRAMEWORK_SVXSLICELISTWIDGET_H

#include <utility>
#include <vector>

#include <QtCore/QMetaType>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include "gui/framework/svxeventclient.h"
#include "stack/stackslice.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QSlider;
class Stack;
class SVXStack;

// The slices of one stack, the last at the top, under a label that counts the rows
// and above a slider. A row reads "R " and the slice name for a registered slice,
// "- " and the name otherwise, keeps its slice as user data, and shows a grey square
// when the slice departs from the stack's default spacing or calibration, a white
// one otherwise. The slider value is the stack index of the selected row's slice;
// rows may be missing (a list without the first slice), and a value without a row
// selects nothing. Rows follow the bus.
class SVXSliceListWidget : public QWidget, private SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXSliceListWidget(QWidget* parent);
    ~SVXSliceListWidget() override;

    // One row per slice; the slider spans the stack's slices.
    void setStack(SVXStack& stack);
    void clear();
    // A row at the bottom; the slider range stays.
    void addSlice(StackSlice& slice);
    void removeSlice(StackSlice& slice);
    // Emits no selectionChanged(). A slice without a row deselects every row and
    // leaves the slider.
    void setSelectedSlice(const StackSlice& slice);
    std::vector<StackSlice*> selectedSlices() const;

    QLabel& label() const { return *label_; }
    QListWidget& list() const { return *list_; }
    QSlider& slider() const { return *slider_; }

signals:
    void selectionChanged();

public slots:
    void currentRowChange(int row);
    void sliderValueChange(int value);

private:
    void stackRegistrationEvent(SVXStackRegistrationEvent& event) override;
    void stackSliceSpacingEvent(SVXStackSliceSpacingEvent& event) override;
    void stackImageCalibrationEvent(SVXStackImageCalibrationEvent& event) override;
    void sliceNameEvent(SVXSliceNameEvent& event) override;
    void sliceSpacingEvent(SVXSliceSpacingEvent& event) override;
    void sliceImageCalibrationEvent(SVXSliceImageCalibrationEvent& event) override;

    QListWidgetItem* newRow(StackSlice& slice);
    static QString text(const StackSlice& slice);
    const QIcon& square(const StackSlice& slice) const;
    static void setText(QListWidgetItem& row, const StackSlice& slice);
    void setIcon(QListWidgetItem& row, const StackSlice& slice);
    // Builds the two squares again when the default font's line spacing changed.
    void prepareIcons();
    static StackSlice* sliceOf(const QListWidgetItem& row);
    // Whether the rows show slices of the stack.
    bool shows(const Stack& stack) const;
    QListWidgetItem* rowOf(const StackSlice& slice) const;
    std::vector<std::pair<const StackSlice*, QListWidgetItem*>>::iterator position(const StackSlice& slice);
    void updateLabel();
    // The icons (true) or the texts of every row.
    void refresh(bool icons);
    void rebuildRow(const StackSlice& slice);

    QLabel* label_;
    QListWidget* list_;
    QSlider* slider_;
    // The slice-to-row map, ordered by slice.
    using RowOfSlice = std::pair<const StackSlice*, QListWidgetItem*>;
    std::vector<RowOfSlice> rows_;
    int iconSide_;
    QIcon departing_;
    QIcon regular_;
};

Q_DECLARE_METATYPE(StackSlice*)

#endif

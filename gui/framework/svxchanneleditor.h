#ifndef GUI_FRAMEWORK_SVXCHANNELEDITOR_H
#define GUI_FRAMEWORK_SVXCHANNELEDITOR_H

#include <QtWidgets/QWidget>

#include "imaging/imagetypes.h"

class QGroupBox;
class QRadioButton;

// The choice of the colour channel a computation reads: intensity (0), red (1),
// green (2) or blue (3), open only when the images hold several colours.
class SVXChannelEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SVXChannelEditor(QWidget* parent = nullptr);
    ~SVXChannelEditor() override;

    // The channel the images hold, or intensity with the choice open.
    void setChannel(const ImageColorContent& content);
    int getChannel() const;

public slots:
    // The selector only; the editor itself stays enabled.
    void setEnabled(bool enabled);

private:
    QGroupBox* selector_;
    QRadioButton* intensity_;
    QRadioButton* red_;
    QRadioButton* green_;
    QRadioButton* blue_;
};

#endif

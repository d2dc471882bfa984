#ifndef GUI_FRAMEWORK_SVXIMAGETRANSPARENCYMODECOMBOBOX_H
#define GUI_FRAMEWORK_SVXIMAGETRANSPARENCYMODECOMBOBOX_H

#include <QtWidgets/QComboBox>

#include "gui/framework/imagetransparencymode.h"

// The choice of how two slice images are combined, one entry per mode in the
// order of the modes, each holding its mode as user data.
class SVXImageTransparencyModeComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit SVXImageTransparencyModeComboBox(QWidget* parent = nullptr);
    ~SVXImageTransparencyModeComboBox() override;

signals:
    // Each time the user picks an entry, also the current one.
    void activated(ImageTransparencyMode mode);

private slots:
    void itemActivation(int index);
};

#endif

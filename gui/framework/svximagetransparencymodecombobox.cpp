/*
 * Fills the box with the image combination modes and turns the base class's index signal into one
 * that carries the mode.
 */
#include "gui/framework/svximagetransparencymodecombobox.h"

#include <QtGui/QIcon>

SVXImageTransparencyModeComboBox::SVXImageTransparencyModeComboBox(QWidget* parent) : QComboBox(parent)
{
    // Lets the mode travel through queued connections, which need a registered type.
    qRegisterMetaType<ImageTransparencyMode>("ImageTransparencyMode");
    setEditable(false);
    const struct {
        const char* text;
        ImageTransparencyMode mode;
    } entries[] = {{"Addition", AdditionMode},
                   {"Subtraction", SubtractionMode},
                   {"Multiplication", MultiplicationMode},
                   {"Minimum", MinimumMode},
                   {"Maximum", MaximumMode}};
    for (const auto& entry : entries)
        addItem(QIcon(), QString::fromLatin1(entry.text), QVariant::fromValue(entry.mode));
    setCurrentIndex(0);
    connect(this, qOverload<int>(&QComboBox::activated), this, &SVXImageTransparencyModeComboBox::itemActivation);
}

SVXImageTransparencyModeComboBox::~SVXImageTransparencyModeComboBox() = default;

void SVXImageTransparencyModeComboBox::itemActivation(int index)
{
    // The mode comes from the entry's user data, not from its position: index 2 yields the stored
    // MultiplicationMode.
    emit activated(itemData(index).value<ImageTransparencyMode>());
}

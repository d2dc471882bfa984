#ifndef GUI_FRAMEWORK_SVXMODELITEMPROPERTIESEDITOR_H
#define GUI_FRAMEWORK_SVXMODELITEMPROPERTIESEDITOR_H

#include <array>
#include <optional>

#include <QtWidgets/QWidget>

#include "stack/modelitemproperties.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// The drawing attributes of items of one or several models. An attribute left
// undefined is shown undefined: no colour, no combo item, a blank spin box (at -1),
// a partial check box; an undefined control gives an undefined attribute.
// modified() follows the user's changes, and a setProperties that changed the
// display emits it once.
class SVXModelItemPropertiesEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SVXModelItemPropertiesEditor(QWidget* parent = nullptr);

    void setProperties(const ModelItemProperties& properties);
    ModelItemProperties properties() const;
    void clear();

    // Combo entries "Dot", "Sphere", "Cube", "Diamond", "Tetrahedron"; -1 for a value
    // outside the symbols.
    static int vertexSymbol2Index(VertexSymbol symbol);
    static VertexSymbol index2VertexSymbol(int index);

    QPushButton& colorButton() const { return *colorButton_; }
    QSpinBox& lineWidthBox() const { return *lineWidth_; }
    QSpinBox& pointSizeBox() const { return *pointSize_; }
    QComboBox& vertexSymbolBox() const { return *vertexSymbol_; }
    QCheckBox& fillingBox() const { return *filling_; }
    QCheckBox& visibilityBox() const { return *visibility_; }

public slots:
    void runColorSelection();

signals:
    void modified();

private:
    QPushButton* colorButton_;
    QSpinBox* lineWidth_;
    QSpinBox* pointSize_;
    QComboBox* vertexSymbol_;
    QCheckBox* filling_;
    QCheckBox* visibility_;
    std::optional<std::array<int, 3> > color_;
};

#endif

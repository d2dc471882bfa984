#ifndef GUI_FRAMEWORK_SVXMODELPROPERTIESEDITOR_H
#define GUI_FRAMEWORK_SVXMODELPROPERTIESEDITOR_H

#include <optional>

#include <QtWidgets/QWidget>

#include "stack/modelproperties.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QSpinBox;

// The model properties of one or several models. An attribute left undefined is
// shown undefined: no combo item, a blank spin box (at -1), a partial check box; an
// undefined control gives an undefined attribute. Every change of a control emits
// modified(), also one made by setProperties; combo boxes only on the user's choice.
class SVXModelPropertiesEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SVXModelPropertiesEditor(QWidget* parent = nullptr);

    void setProperties(const ModelProperties& properties);
    ModelProperties properties() const;
    void clear();
    void setGeometryBoxEnabled(bool enabled);

    // The identity on valid values; -1 for others.
    static int geometry2Index(MPrimitive geometry);
    static MPrimitive index2Geometry(int index);
    static int renderingMode2Index(RenderingMode mode);
    static RenderingMode index2RenderingMode(int index);

    // Helpers shared with the item properties editor: a spin box over [-1, maximum]
    // showing -1 blank; a value truncated toward zero for one (NaN and anything
    // below -1 give -1); a tristate check box; a check box's value, none when partial.
    static QSpinBox* blankSpinBox(QWidget* parent, int maximum);
    static int spinValue(float value);
    static QCheckBox* tristateBox(const QString& text, QWidget* parent);
    static void setCheckState(QCheckBox& box, std::optional<bool> value);
    static std::optional<bool> checkValue(const QCheckBox& box);
    // A group box with the title holding a grid (spacing 5, margin 5), laid out in the
    // editor with margin 0 above a stretch.
    static QGridLayout* groupGrid(QWidget& editor, const QString& title);

    QComboBox& geometryBox() const { return *geometry_; }
    QComboBox& renderingModeBox() const { return *renderingMode_; }
    QSpinBox& opacityBox() const { return *opacity_; }
    QSpinBox& shininessBox() const { return *shininess_; }
    QSpinBox& quadMeshWidthBox() const { return *quadMeshWidth_; }
    QSpinBox& quadMeshHeightBox() const { return *quadMeshHeight_; }
    QCheckBox& beginCapBox() const { return *beginCap_; }
    QCheckBox& endCapBox() const { return *endCap_; }
    QCheckBox& economicRenderingBox() const { return *economicRendering_; }

signals:
    void modified();

private:
    QComboBox* geometry_;
    QComboBox* renderingMode_;
    QSpinBox* opacity_;
    QSpinBox* shininess_;
    QSpinBox* quadMeshWidth_;
    QSpinBox* quadMeshHeight_;
    QCheckBox* beginCap_;
    QCheckBox* endCap_;
    QCheckBox* economicRendering_;
};

#endif

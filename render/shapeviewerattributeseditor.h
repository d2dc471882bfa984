#ifndef RENDER_SHAPEVIEWERATTRIBUTESEDITOR_H
#define RENDER_SHAPEVIEWERATTRIBUTESEDITOR_H

#include <memory>

#include <QtWidgets/QFrame>

#include "linalg/vorlavector.h"
#include "render/shapepainterattributesgl.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QSpinBox;

// A panel that shows and edits one set of painter attributes in which any field may be
// undefined (the empty combo entry, the spin value -1 shown blank, no colour, the
// partial check state), so that what several painters share can be edited at once.
// Changes take effect with "Apply", or at once in immediate mode.
class ShapeViewerAttributesEditor : public QFrame
{
    Q_OBJECT

public:
    // Disabled until its owner enables it.
    explicit ShapeViewerAttributesEditor(QWidget* parent = nullptr);
    ~ShapeViewerAttributesEditor() override;

    // Immediate mode hides "Apply" and "Cancel" and reports every change.
    void setImmediate(bool immediate);
    bool isImmediate() const { return immediate_; }
    // Shows the set and stores it, without emitting.
    void setAttributes(const ShapePainterAttributesGL& attributes);
    // The set the controls show.
    ShapePainterAttributesGL getAttributes() const;
    // Shows and stores a set with no field defined.
    void clear();

    // The combo texts of the codes and back: code 0 for an unknown text, an empty
    // text for an unknown code.
    static QString displayModeString(DisplayModeGL mode);
    static DisplayModeGL displayModeCode(const QString& text);
    static QString vertexSymbolString(VertexSymbolGL symbol);
    static VertexSymbolGL vertexSymbolCode(const QString& text);
    // The first entry with the code's text; none keeps the current entry.
    void selectDisplayMode(DisplayModeGL mode);
    void selectVertexSymbol(VertexSymbolGL symbol);

    QComboBox& displayModeBox() const { return *displayMode_; }
    QComboBox& vertexSymbolBox() const { return *vertexSymbol_; }
    QSpinBox& symbolSizeBox() const { return *symbolSize_; }
    QSpinBox& lineWidthBox() const { return *lineWidth_; }
    QSpinBox& opacityBox() const { return *opacity_; }
    QSpinBox& shininessBox() const { return *shininess_; }
    QSpinBox& smoothingBox() const { return *smoothing_; }
    QPushButton& colorButton() const { return *colorButton_; }
    QCheckBox& visibleBox() const { return *visible_; }
    QCheckBox& beginCapBox() const { return *beginCap_; }
    QCheckBox& endCapBox() const { return *endCap_; }
    QPushButton& applyButton() const { return *apply_; }
    QPushButton& cancelButton() const { return *cancel_; }

signals:
    void attributesChanged();

private slots:
    void attributeChange();
    void applyUserChanges();
    void cancelUserChanges();
    void runColorSelection();

private:
    ShapePainterAttributesGL stored_;
    std::unique_ptr<Vector<int>> color_;
    QComboBox* displayMode_;
    QComboBox* vertexSymbol_;
    QSpinBox* symbolSize_;
    QSpinBox* lineWidth_;
    QSpinBox* opacity_;
    QSpinBox* shininess_;
    QSpinBox* smoothing_;
    QPushButton* colorButton_;
    QCheckBox* visible_;
    QCheckBox* beginCap_;
    QCheckBox* endCap_;
    QPushButton* apply_;
    QPushButton* cancel_;
    QHBoxLayout* buttonLayout_;
    bool immediate_;
};

#endif

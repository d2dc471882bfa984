#ifndef GUI_VIEWS_SVXIMAGEWIDGETMEDIATORRULERDELEGATE_H
#define GUI_VIEWS_SVXIMAGEWIDGETMEDIATORRULERDELEGATE_H

#include <optional>
#include <utility>

#include <QtCore/QPoint>
#include <QtCore/QString>

#include "gui/views/svximagewidgetmediatordelegate.h"

// Measures one distance: a left press starts a segment at the pressed pixel, a drag
// moves its end and shows the calibrated and the pixel length, the release ends the
// measurement and the ruler deactivates itself.
class SVXImageWidgetMediatorRulerDelegate : public SVXImageWidgetMediatorDelegate
{
    Q_OBJECT

public:
    explicit SVXImageWidgetMediatorRulerDelegate(SVXImageWidgetMediator& mediator);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paint() override;

    bool hasSegment() const { return segment_.has_value(); }
    // Start and end in image coordinates; a segment must exist.
    QPoint segmentStart() const { return segment_->first; }
    QPoint segmentEnd() const { return segment_->second; }

    float lineLength(bool calibrated) const;
    QString buildValueString(bool calibrated) const;

public slots:
    void activate() override;
    void deactivate() override;

protected:
    void drawRuler();
    void drawValue();

private:
    std::optional<std::pair<QPoint, QPoint>> segment_;
};

#endif

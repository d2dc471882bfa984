#ifndef GUI_VIEWS_SVXIMAGEWIDGETSTATUSBAR_H
#define GUI_VIEWS_SVXIMAGEWIDGETSTATUSBAR_H

#include <QtWidgets/QStatusBar>

class QLabel;

// Four permanent sunken fields: image type, image size, zoom and pixel information.
class SVXImageWidgetStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit SVXImageWidgetStatusBar(QWidget* parent = nullptr);

    void setImageTypeInfo(const QString& text);
    void setImageSizeInfo(const QString& text);
    void setZoomInfo(const QString& text);
    void setPixelInfo(const QString& text);

    QString imageTypeInfo() const;
    QString imageSizeInfo() const;
    QString zoomInfo() const;
    QString pixelInfo() const;

protected:
    // A sunken permanent label appended right of the others.
    QLabel* addField();

private:
    QLabel* type_;
    QLabel* size_;
    QLabel* zoom_;
    QLabel* pixel_;
};

#endif

#ifndef GUI_REGISTRATION_SVXREGISTRATIONCANVAS_H
#define GUI_REGISTRATION_SVXREGISTRATIONCANVAS_H

#include <memory>

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtWidgets/QFrame>

#include "foundation/progresssubject.h"
#include "gui/framework/canvasmode.h"
#include "gui/framework/imagetransparencymode.h"
#include "gui/framework/svxwmconverter.h"
#include "gui/registration/svxautomaticregistrationconfig.h"

class Image;
class StackSlice;

// A slice (foreground) over its predecessor (background) at one physical scale, the
// foreground shifted and turned by the registration, the two greys of every pixel
// combined by a transparency mode; optional frames and the slices' items. A left
// drag shifts the foreground, a right drag turns it. Registrations enter and leave
// in slice image pixels and are kept in canvas pixels.
class SVXRegistrationCanvas : public QFrame, public ProgressSubject
{
    Q_OBJECT

public:
    explicit SVXRegistrationCanvas(QWidget* parent = nullptr);
    ~SVXRegistrationCanvas() override;

    // Prepares both images; no repaint.
    void setSlice(StackSlice& slice);
    void refresh();
    void clear(bool repaint);
    void setRegistration(const Registration& registration);
    unsigned int getScale() const { return scale_; }
    void setScale(unsigned int scale);
    // Scale per cent of the desktop.
    QSize maxImageSize() const;
    // The angle cut down to its step.
    float actualAngle(float angle) const;

    StackSlice* currentSlice() const { return current_; }
    StackSlice* previousSlice() const { return previous_; }
    const Image* foregroundImage() const { return foregroundImage_.get(); }
    const Image* backgroundImage() const { return backgroundImage_.get(); }
    const SVXWMConverter& foregroundConverter() const { return foregroundConverter_; }
    const SVXWMConverter& backgroundConverter() const { return backgroundConverter_; }
    const QImage& displayImage() const { return display_; }
    // In canvas pixels.
    const Registration& displayRegistration() const { return registration_; }
    double keptAngle() const { return keptAngle_; }
    CanvasMode canvasMode() const { return canvasMode_; }
    ImageTransparencyMode transparencyMode() const { return transparencyMode_; }
    bool framesEnabled() const { return framesEnabled_; }
    unsigned char transparency(int background, int foreground) const { return table_[background][foreground]; }
    bool isUpdating() const { return updating_; }

    // Combines the two images into the display image.
    void drawImages();

signals:
    void registrationChanged(const Registration& registration);

public slots:
    void setCanvasMode(CanvasMode mode);
    void setTransparencyMode(ImageTransparencyMode mode);
    void setFramesEnabled(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum MouseMode { Translate, Rotate };
    // Where the two images go in the display image: the background's offset, the
    // foreground's offset and its centre in its own display pixels.
    struct Placement {
        int ox, oy, px, py, cx, cy;
    };
    Placement placement() const;

    void updateImages();
    void prepareImages();
    void computeDisplaySizes();
    void computeTransparencyMap();
    void resizeDisplayImage();
    bool imagesReady() const;
    void drawFrames(QPainter& painter);
    void drawItems();
    void drawBackgroundItems();
    void drawForegroundItems();
    void emitRegistration();

    StackSlice* current_;
    StackSlice* previous_;
    std::unique_ptr<Image> foregroundImage_;
    std::unique_ptr<Image> backgroundImage_;
    SVXWMConverter foregroundConverter_;
    SVXWMConverter backgroundConverter_;
    QImage display_;
    Registration registration_;
    CanvasMode canvasMode_;
    unsigned int scale_;
    bool framesEnabled_;
    ImageTransparencyMode transparencyMode_;
    unsigned char table_[256][256];
    double keptAngle_;
    MouseMode mouseMode_;
    QPoint last_;
    bool updating_;
    // Whether the converters describe the current pair of slices.
    bool sized_;
    // Physical length per display pixel of the current pair.
    double unit_;
    // The outline of the foreground turned by the drawn angle, display coordinates
    // relative to the foreground image.
    QPoint corners_[4];
};

#endif

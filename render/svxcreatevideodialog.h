#ifndef RENDER_SVXCREATEVIDEODIALOG_H
#define RENDER_SVXCREATEVIDEODIALOG_H

#include <QtWidgets/QDialog>

class QInputBox;
class QLabel;
class QPushButton;

// The non-modal control dialog of a video recording: the frame rate, the frames
// recorded so far with their duration, and the Record, Stop and Cancel buttons.
class SVXCreateVideoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXCreateVideoDialog(QWidget* parent = nullptr);

    // Frames per second.
    int getFrame() const;
    // Shows n frames and their duration in whole seconds at the rate set.
    void setFrameRecord(int n);

    QPushButton& recordButton() const { return *record_; }
    QPushButton& stopButton() const { return *stop_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QInputBox& frameRateBox() const { return *frameRate_; }
    QLabel& frameCountLabel() const { return *frames_; }
    QLabel& durationLabel() const { return *duration_; }

signals:
    void videoStartClicked();
    void videoStopClicked();
    void frameChanged(int rate);

private slots:
    void startClicked();
    void stopClicked();

private:
    QPushButton* record_;
    QPushButton* stop_;
    QPushButton* cancel_;
    QInputBox* frameRate_;
    QLabel* frames_;
    QLabel* duration_;
};

#endif

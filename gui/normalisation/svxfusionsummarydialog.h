#ifndef GUI_NORMALISATION_SVXFUSIONSUMMARYDIALOG_H
#define GUI_NORMALISATION_SVXFUSIONSUMMARYDIALOG_H

#include <QtWidgets/QDialog>

class QMoveEvent;
class QPushButton;
class QResizeEvent;
class QTextEdit;

// The HTML summary of a normalisation run in a read-only view whose lines wrap at its
// width, with an "OK" button; not modal. Keeps its position and size in the settings store.
class SVXFusionSummaryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXFusionSummaryDialog(QWidget* parent);

    // Shown as rich text.
    void setLog(const QString& log);

    QTextEdit& textView() const { return *text_; }
    QPushButton& okButton() const { return *ok_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextEdit* text_;
    QPushButton* ok_;
};

#endif

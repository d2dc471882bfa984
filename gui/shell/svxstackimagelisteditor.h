#ifndef GUI_SHELL_SVXSTACKIMAGELISTEDITOR_H
#define GUI_SHELL_SVXSTACKIMAGELISTEDITOR_H

#include <QtCore/QStringList>
#include <QtWidgets/QFrame>

class QCheckBox;
class QListWidget;
class QPushButton;

// The sorted list of image files (full paths) that become the slices of a new stack,
// and whether each slice takes its calibration from its image file.
class SVXStackImageListEditor : public QFrame
{
    Q_OBJECT

public:
    explicit SVXStackImageListEditor(QWidget* parent = nullptr);

    // All entries, in the list's order.
    QStringList getImageList() const;
    bool useImageFileCalibration() const;

    QListWidget& list() const { return *list_; }
    QPushButton& addButton() const { return *add_; }
    QPushButton& removeButton() const { return *remove_; }
    QCheckBox& calibrationBox() const { return *calibration_; }

private slots:
    void addImages();
    void removeSelection();
    void selectionChange();

private:
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QCheckBox* calibration_;
};

#endif

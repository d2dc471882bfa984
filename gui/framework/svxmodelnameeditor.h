#ifndef GUI_FRAMEWORK_SVXMODELNAMEEDITOR_H
#define GUI_FRAMEWORK_SVXMODELNAMEEDITOR_H

#include <string>

#include <QtWidgets/QWidget>

class QLineEdit;

// The name of a model in a "Name" box. Only the user's edits emit modified().
class SVXModelNameEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SVXModelNameEditor(QWidget* parent = nullptr);

    void setName(const std::string& name);
    // The text without white space at its ends, every inner run of it one space.
    std::string getName() const;
    void clear();

    QLineEdit& lineEdit() const { return *lineEdit_; }

signals:
    void modified();

private:
    QLineEdit* lineEdit_;
};

#endif

#ifndef GUI_SHELL_SVXMODELEXCHANGEACTIONDIALOG_H
#define GUI_SHELL_SVXMODELEXCHANGEACTIONDIALOG_H

#include <QtWidgets/QDialog>

class QCheckBox;
class QPushButton;

// Asks what to do with a model whose name the destination stack has already: 0
// replace it, 1 add a duplicate, 2 append the items, 3 (Cancel) nothing.
class SVXModelExchangeActionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXModelExchangeActionDialog(QWidget* parent);
    ~SVXModelExchangeActionDialog() override;

    void setModelName(const QString& name);
    int getChoice() const { return choice_; }
    bool getForAll() const;

    QPushButton& replaceButton() const { return *replace_; }
    QPushButton& duplicateButton() const { return *duplicate_; }
    QPushButton& appendButton() const { return *append_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QCheckBox& forAllBox() const { return *forAll_; }

public slots:
    void replaceClicked();
    void duplicateClicked();
    void appendClicked();

private:
    QPushButton* replace_;
    QPushButton* duplicate_;
    QPushButton* append_;
    QPushButton* cancel_;
    QCheckBox* forAll_;
    int choice_;
};

#endif

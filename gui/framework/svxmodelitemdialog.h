#ifndef GUI_FRAMEWORK_SVXMODELITEMDIALOG_H
#define GUI_FRAMEWORK_SVXMODELITEMDIALOG_H

#include <QtWidgets/QDialog>

class ModelItem;
class QPushButton;
class SVXModelItemDialogMediator;
class SVXModelItemPropertiesEditor;
class SVXModelNameEditor;
class SVXModelPropertiesEditor;

// The "Properties" dialog of one item: its model's name and model properties for
// information, and the item's effective drawing attributes to edit. Run it with
// exec() after setItem.
class SVXModelItemDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXModelItemDialog(QWidget* parent);
    ~SVXModelItemDialog() override;

    void setItem(ModelItem& item);

    SVXModelNameEditor& nameEditor() const { return *nameEditor_; }
    SVXModelPropertiesEditor& modelPropertiesEditor() const { return *modelPropertiesEditor_; }
    SVXModelItemPropertiesEditor& itemPropertiesEditor() const { return *itemPropertiesEditor_; }
    QPushButton& applyButton() const { return *apply_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& defaultsButton() const { return *defaults_; }
    QPushButton& okButton() const { return *ok_; }

private:
    SVXModelNameEditor* nameEditor_;
    SVXModelPropertiesEditor* modelPropertiesEditor_;
    SVXModelItemPropertiesEditor* itemPropertiesEditor_;
    SVXModelItemDialogMediator* mediator_;
    QPushButton* apply_;
    QPushButton* cancel_;
    QPushButton* defaults_;
    QPushButton* ok_;
};

#endif

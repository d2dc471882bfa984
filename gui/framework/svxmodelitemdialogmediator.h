#ifndef GUI_FRAMEWORK_SVXMODELITEMDIALOGMEDIATOR_H
#define GUI_FRAMEWORK_SVXMODELITEMDIALOGMEDIATOR_H

#include <QtCore/QObject>

#include "gui/framework/svxeventclient.h"
#include "stack/modelitemproperties.h"

class ModelItem;
class QDialog;
class QPushButton;
class SVXModelItemPropertiesEditor;
class SVXModelNameEditor;
class SVXModelPropertiesEditor;

// The behaviour of the item dialog. The editor shows the item's attributes
// completed by its model's item properties; the item keeps as its own only the
// shown attributes that its model does not define alike, set in one undo step of
// its stack. Without an item the buttons change nothing.
class SVXModelItemDialogMediator : public QObject, private SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXModelItemDialogMediator(QDialog& dialog);
    ~SVXModelItemDialogMediator() override;

    void setItem(ModelItem& item);

    void setDefaultButton(QPushButton& button);
    void setApplyButton(QPushButton& button);
    void setCancelButton(QPushButton& button);
    void setOkButton(QPushButton& button);
    // The two model editors only display.
    void setModelNameEditor(SVXModelNameEditor& editor);
    void setModelPropertiesEditor(SVXModelPropertiesEditor& editor);
    void setModelItemPropertiesEditor(SVXModelItemPropertiesEditor& editor);

public slots:
    // Defaults when the shown attributes differ from the model's; Apply and Cancel
    // when the item would have to change to look as shown.
    void stateChange();
    void apply();
    void cancel();
    void applyAndClose();
    void restoreDefaults();

private:
    // What the item must hold itself to look as shown.
    ModelItemProperties ownAttributes() const;

    ModelItem* item_;
    QDialog& dialog_;
    SVXModelNameEditor* nameEditor_;
    SVXModelPropertiesEditor* modelPropertiesEditor_;
    SVXModelItemPropertiesEditor* itemPropertiesEditor_;
    QPushButton* defaultButton_;
    QPushButton* applyButton_;
    QPushButton* cancelButton_;
    QPushButton* okButton_;
};

#endif

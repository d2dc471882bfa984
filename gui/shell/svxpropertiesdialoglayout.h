#ifndef GUI_SHELL_SVXPROPERTIESDIALOGLAYOUT_H
#define GUI_SHELL_SVXPROPERTIESDIALOGLAYOUT_H

class QDialog;
class QPushButton;
class QWidget;
class SVXStackPropertiesEditor;

// The common body of the stack and slice properties dialogs: the editor in a raised
// window panel above "Apply", "Reset" and "Close", "Apply" and "Reset" disabled.
class SVXPropertiesDialogLayout
{
public:
    SVXPropertiesDialogLayout() = delete;

    struct Parts {
        SVXStackPropertiesEditor* editor;
        QPushButton* apply;
        QPushButton* reset;
        QPushButton* close;
    };
    static Parts build(QDialog& dialog, bool sliceMode);
    // "Apply" and "Reset" together.
    static void enableButtons(const Parts& parts, bool enable);
};

#endif

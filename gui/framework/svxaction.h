#ifndef GUI_FRAMEWORK_SVXACTION_H
#define GUI_FRAMEWORK_SVXACTION_H

#include <QtCore/QString>

// Base of every undoable change: applies itself to the data, reverts itself and
// describes itself. Overrides of apply and revert call the base first.
class SVXAction
{
public:
    SVXAction() : reverted_(false) {}
    SVXAction(const SVXAction&) = delete;
    SVXAction& operator=(const SVXAction&) = delete;
    virtual ~SVXAction();

    // True when the action changes nothing, so that its creator may drop it.
    virtual bool isNull() const { return false; }
    // No action compares equal to another.
    virtual bool operator==(const SVXAction&) const { return false; }
    virtual bool operator!=(const SVXAction& other) const { return !(*this == other); }
    virtual void apply() { reverted_ = false; }
    virtual void revert() { reverted_ = true; }
    virtual QString description(bool) const;

    bool reverted() const { return reverted_; }

private:
    bool reverted_;
};

#endif

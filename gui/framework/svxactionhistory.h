#ifndef GUI_FRAMEWORK_SVXACTIONHISTORY_H
#define GUI_FRAMEWORK_SVXACTIONHISTORY_H

#include <memory>
#include <string>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>

class Model;
class SVXAction;
class SVXActionList;

// The undo and redo lists of a stack's edits, in steps of actions. Steps are deleted
// front to back, oldest first, so that an action holding an item always goes before
// the action holding the slice or model the item names.
class SVXActionHistory : public QObject
{
    Q_OBJECT

public:
    SVXActionHistory();
    ~SVXActionHistory() override;

    // Starts an empty step at the end of the undo list; UsageError when one is open.
    void openStep();
    // Takes ownership of the action into the open step, applies it when asked, then
    // deletes the redo list. UsageError, the action not taken, when no step is open.
    void push(SVXAction* action, const bool apply);
    // Drops a step left empty without a signal; UsageError when no step is open.
    void closeStep();

    bool isUndoable() const { return !undoList_.empty(); }
    bool isRedoable() const { return !redoList_.empty(); }
    QString getUndoDescription(bool flag) const;
    QString getRedoDescription(bool flag) const;

    // Deletes the undo list, then the redo list, each front to back; closes an open step.
    void clear();
    // Called before these models are deleted outside the history: takes out the steps
    // that work on them or their items, and those that their absence or the
    // permanence of a removed step leaves unsound; the other steps stay undoable and
    // redoable. Then the remaining steps delete the items of these models that they
    // keep out of the stack. Emits the signals of a change when a step goes.
    void forgetModels(const std::vector<const Model*>& models);
    // Diagnostic dump to the standard error stream.
    void print(const std::string& text) const;

public slots:
    void undo();
    void redo();

signals:
    void changed();
    void undoEnabled(bool enabled);
    void redoEnabled(bool enabled);

private:
    using Steps = std::vector<std::unique_ptr<SVXActionList>>;
    static void deleteSteps(Steps& steps);
    // Which steps of one list forgetModels takes out.
    static std::vector<bool> stepsToDrop(const Steps& steps, const std::vector<const Model*>& models);
    // Deletes those steps, front to back; true when any goes.
    static bool dropSteps(Steps& steps, const std::vector<bool>& drop);

    Steps undoList_;
    Steps redoList_;
    bool open_;
};

#endif

/*
 * Drives the model dialog as a user would, through clicks, typed names and list selections, and
 * checks the resulting stack, the enabled controls and the events sent. The fixture builds a small
 * stack, opens the dialog on it and attaches a recorder last, so a test hears what the dialog
 * causes and not the setup. Most tests compare the controls with one of four expected modes, and
 * install a watcher for modal boxes before the click that may open one, since that click does not
 * return while the box is open. A derived fixture prepares two models of the same name by way of a
 * filter, a creation and an undo. Dialog and recorder refer to the stack, so they must go before
 * it.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include "geometry/vertices.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionstepguard.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxitemappendpointsaction.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxitemverticeschangeaction.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitempropertieseditor.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxmodelnameeditor.h"
#include "gui/framework/svxmodelpropertieseditor.h"
#include "gui/framework/svxstackevent.h"
#include "gui/shell/svxmodeldialog.h"
#include "gui/shell/svxmodeldialogmediator.h"
#include "gui/shell/svxmodelfilterdialog.h"
#include "stack/modelproperties.h"
#include "tests/gui/shell/modelfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmodeldialog_test {

using namespace modeltest;

namespace {

// What the bus carried about models: kind, model, sender, and for a properties event
// the old values; and whether the model was still in the stack with its items off
// their slices when its delete event came.
class ModelRecorder : public SVXEventClient
{
public:
    explicit ModelRecorder(const Stack& stack) : stack_(stack) {}
    // Detaching in the destructor's body means the vectors still exist at that moment; an event
    // delivered any later would be appended to destroyed members.
    ~ModelRecorder() override { SVXEventServer::detach(*this); }

    // The property values are held by value, so they can be compared after the event is over. The
    // model pointer is borrowed: after a delete event it may dangle, and then serves for
    // comparison but not for access.
    struct Heard {
        std::string what;
        const Model* model;
        SVXEventClient* sender;
        ModelProperties oldProperties;
        ModelItemProperties oldItemProperties;
    };

    // A modify event concerns the stack, so its entry has null for model and sender. Tests must
    // look at the kind before they use the pointers.
    void stackModifyEvent(SVXStackModifyEvent&) override { heard.push_back({"modify", nullptr, nullptr, {}, {}}); }
    void modelCreateEvent(SVXModelCreateEvent& e) override { add("create", e); }
    void modelDeleteEvent(SVXModelDeleteEvent& e) override
    {
        add("delete", e);
        Model& model = e.getModel();
        // Looks from the slices' side: for each item of the model, its former slice is searched
        // for that item. One hit makes the flag false for the whole model; a model without items
        // leaves it true.
        bool offSlices = true;
        for (int k = 0; k < model.getNumItems(); ++k) {
            const StackSlice* slice = model.getItem(k)->getSlice();
            for (int i = 0; i < slice->getNumItems(); ++i) offSlices = offSlices && slice->getItem(i) != model.getItem(k);
        }
        // Gets one entry per delete event, independent of the heard list, so clearing heard leaves
        // these results in place.
        deletedWhole.push_back(stack_.findModel(&model) >= 0 && offSlices);
    }
    void modelPropertiesEvent(SVXModelPropertiesEvent& e) override
    {
        heard.push_back({"properties", &e.getModel(), e.getSender(), e.getOldProperties(), e.getOldItemProperties()});
    }

    // Reduces the record to the kinds in order of arrival, so that a test can compare the whole
    // sequence at once and then index into heard, knowing which entry is which.
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const Heard& h : heard) out.push_back(h.what);
        return out;
    }

    std::vector<Heard> heard;
    std::vector<bool> deletedWhole;

private:
    void add(const char* what, SVXModelEvent& e) { heard.push_back({what, &e.getModel(), e.getSender(), {}, {}}); }
    // Held by reference and read during delete events, so the stack must outlive the recorder; the
    // fixture resets the recorder first.
    const Stack& stack_;
};

// The state of the controls that tell the modes apart.
struct Mode {
    // The order of these fields is the order of the initialisers in mode() and in the four
    // constants below. As they are all bool, a swapped pair would compile and compare wrongly
    // without a warning.
    bool list, name, editors, geometry, newButton, deleteButton, apply;
    bool operator==(const Mode& o) const
    {
        return list == o.list && name == o.name && editors == o.editors && geometry == o.geometry &&
               newButton == o.newButton && deleteButton == o.deleteButton && apply == o.apply;
    }
};

// GoogleTest finds this by argument lookup and uses it when a comparison of modes fails, so the
// message names each control instead of showing raw bytes.
void PrintTo(const Mode& m, std::ostream* os)
{
    *os << "list " << m.list << " name " << m.name << " editors " << m.editors << " geometry " << m.geometry << " new "
        << m.newButton << " delete " << m.deleteButton << " apply " << m.apply;
}

// A stack "S" of three slices with polygon model A (opacity 100, 5 items), polyline
// model B (opacity 200, no items) and point model C (one item).
class ModelDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stack = makeStack("S", 3);
        A = addModel(*stack, "A", Polygon);
        // The two opacities differ while the rendering modes agree. The test that edits A and B
        // together needs both cases: one field left blank and one with a common value.
        A->getProperties().setSurfaceOpacity(100);
        A->getProperties().setRenderingMode(SurfaceRendering);
        B = addModel(*stack, "B", Polyline);
        B->getProperties().setSurfaceOpacity(200);
        B->getProperties().setRenderingMode(SurfaceRendering);
        C = addModel(*stack, "C", Polypoint);
        // With k % 3 the five items fall on slices 0, 1, 2, 0, 1. Together with C's item, slices
        // 0, 1 and 2 hold 3, 2 and 1 items; later tests count on the 2 of slice 1.
        for (int k = 0; k < 5; ++k) addItem(*stack, A, k % 3, {{k, 1}, {k + 5, 1}, {k + 5, 6}});
        addItem(*stack, C, 0, {{3, 3}});
        dialog = std::make_unique<SVXModelDialog>(nullptr);
        dialog->setStack(*stack);
        dialog->show();
        // Attached after the models, the items and the dialog are in place, so that heard starts
        // empty in the test body.
        recorder = std::make_unique<ModelRecorder>(*stack);
    }
    void TearDown() override
    {
        // The recorder detaches first and hears nothing of the dialog's end. The stack goes last,
        // with the fixture's members, because both objects refer to it.
        recorder.reset();
        dialog.reset();
    }

    SVXModelDialogMediator& mediator() const { return dialog->mediator(); }
    QLineEdit& nameEdit() const { return dialog->nameEditor().lineEdit(); }
    void click(QPushButton& button) const
    {
        // The assertion leaves this helper but not the calling test: a disabled button gives a
        // fatal failure without a click, and the test body goes on with its next statement.
        ASSERT_TRUE(button.isEnabled()) << button.text().toStdString();
        QTest::mouseClick(&button, Qt::LeftButton);
    }
    Mode mode() const
    {
        // Controls that belong together are joined with &&, so a pair of which one half is enabled
        // reads as false. Such a state fails against a mode that expects the pair enabled, but
        // looks the same as a disabled pair.
        return {dialog->modelList().isEnabled(),
                dialog->nameEditor().isEnabled(),
                dialog->modelPropertiesEditor().isEnabled() && dialog->itemPropertiesEditor().isEnabled(),
                dialog->modelPropertiesEditor().geometryBox().isEnabled(),
                dialog->newButton().isEnabled(),
                dialog->deleteButton().isEnabled(),
                dialog->applyButton().isEnabled() && dialog->cancelButton().isEnabled()};
    }
    // Types the name as a user would, replacing the editor's text.
    void typeName(const QString& name) const
    {
        // With the whole text selected, the first key typed replaces it. An empty name has no key
        // to send, hence the Delete key, which removes the selection.
        nameEdit().selectAll();
        if (name.isEmpty())
            QTest::keyClick(&nameEdit(), Qt::Key_Delete);
        else
            QTest::keyClicks(&nameEdit(), name);
    }

    // Declared before the dialog and the recorder, so it is destroyed after them even without
    // TearDown. A, B and C are borrowed from it and must not be used once a test has deleted the
    // model.
    std::unique_ptr<SVXStack> stack;
    Model* A = nullptr;
    Model* B = nullptr;
    Model* C = nullptr;
    std::unique_ptr<SVXModelDialog> dialog;
    std::unique_ptr<ModelRecorder> recorder;
};

// Nothing is selected: the list and New are usable, while the editors, Delete, Apply and Cancel
// are off.
const Mode standardMode{true, false, false, false, true, false, false};
// The sole mode with the geometry open, so a model's geometry can be chosen at creation. The list
// is locked until Apply or Cancel.
const Mode creationMode{false, true, true, true, false, false, true};
// One model is shown and can be edited or deleted; Apply and Cancel stay off because nothing has
// been changed yet.
const Mode singleSelectionMode{true, true, true, false, false, true, false};
// Differs from the selection in that the list and Delete are locked and Apply and Cancel are on,
// so pending changes cannot lose their model.
const Mode editionMode{false, true, true, false, false, false, true};

} // namespace

TEST_F(ModelDialogTest, TitleListAndTheFourModes)
{
    EXPECT_EQ(dialog->windowTitle(), "Models for stack \"S\"");
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"A", "B", "C"}));
    EXPECT_EQ(mode(), standardMode);
    EXPECT_TRUE(nameEdit().text().isEmpty());
    // The box shows -1 for a blank field. The same value appears later when the selected models
    // disagree.
    EXPECT_EQ(dialog->modelPropertiesEditor().opacityBox().value(), -1);

    // Creation: the proposal, then Cancel back to the standard mode, nothing sent.
    click(dialog->newButton());
    EXPECT_EQ(mode(), creationMode);
    // The proposal counts the new model in: three models are in the stack, so the name is "Model
    // 4".
    EXPECT_EQ(nameEdit().text(), "Model 4");
    EXPECT_EQ(dialog->modelPropertiesEditor().opacityBox().value(), 255);
    click(dialog->cancelButton());
    EXPECT_EQ(mode(), standardMode);
    // Cancel must drop the pending model as well as leave the stack's count alone; both are
    // checked, since the model is held by the mediator until it is applied.
    EXPECT_EQ(mediator().newModel(), nullptr);
    EXPECT_EQ(stack->getNumModels(), 3);

    // Selection of one model shows it; the first change enters the edition mode.
    selectRows(dialog->modelList(), {"A"});
    EXPECT_EQ(mode(), singleSelectionMode);
    EXPECT_EQ(nameEdit().text(), "A");
    EXPECT_EQ(dialog->modelPropertiesEditor().opacityBox().value(), 100);
    // Setting the value from code is enough to enter the edition mode, as the spin box reports
    // value changes whatever their source.
    dialog->modelPropertiesEditor().opacityBox().setValue(50);
    EXPECT_EQ(mode(), editionMode);
    // Cancel refills the editors from the unchanged model.
    click(dialog->cancelButton());
    EXPECT_EQ(mode(), singleSelectionMode);
    EXPECT_EQ(dialog->modelPropertiesEditor().opacityBox().value(), 100);
    // Read from the model and not from the editor: the 50 typed before Cancel must not have
    // reached it.
    EXPECT_EQ(A->getProperties().getSurfaceOpacity(), 100.0f);

    // Apply in the edition mode stays selected with the new value.
    dialog->modelPropertiesEditor().opacityBox().setValue(60);
    click(dialog->applyButton());
    EXPECT_EQ(mode(), singleSelectionMode);
    EXPECT_EQ(A->getProperties().getSurfaceOpacity(), 60.0f);
    EXPECT_TRUE(stack->isModified());

    dialog->modelList().clearSelection();
    EXPECT_EQ(mode(), standardMode);
    // The one Apply above sends at least a properties event and the stack's modify event. The
    // exact sequence is checked in the test with two models.
    EXPECT_TRUE(recorder->heard.size() >= 2);
    windowtest::screenshot(*dialog, "model-dialog");
}

TEST_F(ModelDialogTest, CreationStoresTheNormalisedNameAndTheEditedProperties)
{
    click(dialog->newButton());
    // Blanks at both ends are to go and the run of three inside is to become one, giving "New
    // model".
    typeName("  New   model ");
    dialog->modelPropertiesEditor().opacityBox().setValue(77);
    // Watches from before the click, so that an unexpected message box is noted and the test does
    // not hang on it.
    ModalWatcher boxes;
    click(dialog->applyButton());
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(mode(), standardMode);
    ASSERT_EQ(stack->getNumModels(), 4);
    const Model* created = stack->getModel(3);
    EXPECT_EQ(created->getName(), "New model");
    EXPECT_EQ(created->getProperties().getSurfaceOpacity(), 77.0f);
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"A", "B", "C", "New model"}));
    // The stack hears the create event before the recorder and marks itself modified.
    ASSERT_EQ(recorder->kinds(), std::vector<std::string>({"modify", "modify", "create"}));
    EXPECT_EQ(recorder->heard[2].model, created);
    EXPECT_NE(recorder->heard[2].sender, nullptr);
}

TEST_F(ModelDialogTest, NameChecksRefuseDuplicatesAndEmptyNames)
{
    const QString duplicate = "Error: duplicate identifier.\n\n   A model named Model 4 already exists in this stack.\n"
                              "   Please enter another model name.";
    const QString missing = "Error: missing identifier.\n\n   The model name is empty.\n   Please enter a model name.";
    // Added behind the dialog's back; setting the stack again makes the dialog take up the fourth
    // model.
    addModel(*stack, "Model 4", Polygon);
    dialog->setStack(*stack);
    // Four models propose "Model 5"; a typed existing name is refused.
    click(dialog->newButton());
    EXPECT_EQ(nameEdit().text(), "Model 5");
    typeName("Model 4");
    {
        ModalWatcher boxes;
        click(dialog->applyButton());
        EXPECT_EQ(boxes.titles, QStringList({"Serivo"}));
        EXPECT_EQ(boxes.texts, QStringList({duplicate}));
        EXPECT_EQ(boxes.buttons, QStringList({"OK"}));
    }
    // The mode and the editor keep the refused name for correction.
    EXPECT_EQ(mode(), creationMode);
    EXPECT_EQ(nameEdit().text(), "Model 4");
    // The first name takes the Delete path of typeName and leaves the field truly empty. The
    // second leaves four blanks, which count as empty once normalised. Both must give the same
    // message.
    for (const QString& name : {QString(), QString("    ")}) {
        typeName(name);
        ModalWatcher boxes;
        click(dialog->applyButton());
        EXPECT_EQ(boxes.texts, QStringList({missing}));
        // A refusal keeps the creation open, so the next pass of the loop can type into the same
        // pending model.
        EXPECT_EQ(mode(), creationMode);
    }
    EXPECT_EQ(stack->getNumModels(), 4);
    click(dialog->cancelButton());

    // Edition: its own name, with blanks too, is accepted silently; an empty one is not.
    selectRows(dialog->modelList(), {"B"});
    // Typing "B" over "B" still counts as a change and enters the edition mode. On Apply the
    // duplicate check must leave out the model itself, and "  B  " must be compared in its
    // normalised form.
    for (const QString& name : {QString("B"), QString("  B  ")}) {
        typeName(name);
        EXPECT_EQ(mode(), editionMode);
        ModalWatcher boxes;
        click(dialog->applyButton());
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(mode(), singleSelectionMode);
        EXPECT_EQ(B->getName(), "B");
    }
    typeName(" ");
    {
        ModalWatcher boxes;
        click(dialog->applyButton());
        EXPECT_EQ(boxes.texts, QStringList({missing}));
    }
    // The refusal leaves the edition open, so the names typed next go to the same model without a
    // new selection.
    EXPECT_EQ(mode(), editionMode);
    typeName("A");
    {
        ModalWatcher boxes;
        click(dialog->applyButton());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.front().contains("A model named A already exists"));
    }
    // A new name is listed in place of the old.
    typeName("  Renamed   B ");
    click(dialog->applyButton());
    EXPECT_EQ(B->getName(), "Renamed B");
    // The list is ordered by name: the renamed model moves from the second row to the last,
    // although its place in the stack is still between A and C.
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"A", "C", "Model 4", "Renamed B"}));
    EXPECT_EQ(mode(), singleSelectionMode);
}

TEST_F(ModelDialogTest, TwoModelsEditedTogetherKeepTheirOwnValuesOfBlankFields)
{
    selectRows(dialog->modelList(), {"A", "B"});
    // With two models selected there is no single name to show, so the name editor is off and
    // empty while the properties can still be edited.
    EXPECT_EQ(mediator().selectedModels().size(), 2u);
    EXPECT_FALSE(dialog->nameEditor().isEnabled());
    EXPECT_TRUE(nameEdit().text().isEmpty());
    EXPECT_FALSE(dialog->modelPropertiesEditor().geometryBox().isEnabled());
    // Opacities differ: blank; the rendering mode is common.
    EXPECT_EQ(dialog->modelPropertiesEditor().opacityBox().value(), -1);
    QComboBox& rendering = dialog->modelPropertiesEditor().renderingModeBox();
    EXPECT_EQ(rendering.currentIndex(), SVXModelPropertiesEditor::renderingMode2Index(SurfaceRendering));
    windowtest::screenshot(*dialog, "model-dialog-two-models");

    const int wireframe = SVXModelPropertiesEditor::renderingMode2Index(WireframeRendering);
    rendering.setCurrentIndex(wireframe);
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the test sends
    // it itself; otherwise the editor would not learn of the change.
    emit rendering.activated(wireframe);
    EXPECT_FALSE(dialog->modelList().isEnabled());
    click(dialog->applyButton());

    EXPECT_EQ(A->getProperties().getRenderingMode(), WireframeRendering);
    EXPECT_EQ(B->getProperties().getRenderingMode(), WireframeRendering);
    // The opacity was blank at Apply. A blank field must leave each model's own value, so 100 and
    // 200 survive, and -1 is not written to either.
    EXPECT_EQ(A->getProperties().getSurfaceOpacity(), 100.0f);
    EXPECT_EQ(B->getProperties().getSurfaceOpacity(), 200.0f);
    EXPECT_EQ(A->getProperties().getGeometry(), Polygon);
    EXPECT_EQ(B->getProperties().getGeometry(), Polyline);
    // One properties event per model, each with its old values, each followed by the
    // stack's modify event.
    ASSERT_EQ(recorder->kinds(), std::vector<std::string>({"properties", "modify", "properties", "modify"}));
    // Entries 0 and 2 are the properties events, 1 and 3 the modify events. The models must come
    // in the order of the mediator's selection, whatever that order is.
    const std::vector<const Model*> order{recorder->heard[0].model, recorder->heard[2].model};
    const std::vector<const Model*> selected(mediator().selectedModels().begin(), mediator().selectedModels().end());
    EXPECT_EQ(order, selected);
    for (int k : {0, 2}) {
        const auto& h = recorder->heard[static_cast<std::size_t>(k)];
        EXPECT_NE(h.sender, nullptr);
        EXPECT_EQ(h.oldProperties.getRenderingMode(), SurfaceRendering);
        // Chosen by the event's own model, so the check holds for either order and fails if one
        // model's old values were sent with the other.
        EXPECT_EQ(h.oldProperties.getSurfaceOpacity(), h.model == A ? 100.0f : 200.0f);
        // Only the rendering mode was edited, so the old item properties must still equal the
        // current ones.
        EXPECT_EQ(h.oldItemProperties, h.model->getItemProperties());
    }
    EXPECT_EQ(mode().deleteButton, true);
}

TEST_F(ModelDialogTest, DeletionAsksOnlyWhenItemsGo)
{
    // B has no item: no question.
    {
        ModalWatcher boxes;
        selectRows(dialog->modelList(), {"B"});
        click(dialog->deleteButton());
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    EXPECT_EQ(stack->findModel(std::string("B")), -1);
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"A", "C"}));
    EXPECT_EQ(mode(), standardMode);
    // The modify event ahead of the delete is the stack's reply to it, as the stack hears it
    // before the recorder does.
    EXPECT_EQ(recorder->kinds(), std::vector<std::string>({"modify", "delete", "modify"}));

    // A has five: the one-model question; Cancel deletes nothing.
    selectRows(dialog->modelList(), {"A"});
    {
        ModalWatcher boxes("Cancel");
        click(dialog->deleteButton());
        EXPECT_EQ(boxes.titles, QStringList({"Confirm deletion"}));
        EXPECT_EQ(boxes.texts, QStringList({"Deleting model \"A\" will delete 5 item(s)."}));
        EXPECT_EQ(boxes.buttons, QStringList({"Delete", "Cancel"}));
    }
    EXPECT_EQ(stack->getNumModels(), 2);
    EXPECT_EQ(mode(), singleSelectionMode);

    // Both: the several-models question; Delete takes them with their items.
    recorder->heard.clear();
    selectRows(dialog->modelList(), {"A", "C"});
    {
        ModalWatcher boxes("Delete");
        click(dialog->deleteButton());
        // The total is 5 items of A plus 1 of C. With several models the title names the first and
        // shortens the rest to "etc.".
        EXPECT_EQ(boxes.texts, QStringList({"Deleting models \"A, etc.\" will delete 6 item(s)."}));
    }
    EXPECT_EQ(stack->getNumModels(), 0);
    for (int i = 0; i < stack->getNumSlices(); ++i) EXPECT_EQ(stack->getSlice(i)->getNumItems(), 0);
    EXPECT_TRUE(rows(dialog->modelList()).isEmpty());
    // Three entries: B from the start of the test, then A and C. Each model was still in the
    // stack, with its items already off their slices, when its event came.
    EXPECT_EQ(recorder->deletedWhole, std::vector<bool>({true, true, true}));
    EXPECT_EQ(mode(), standardMode);
}

TEST_F(ModelDialogTest, UndoAfterDeletingAModelWithDrawnItemsHasNothingToUndo)
{
    // Two here, from A's items 1 and 4. The item drawn below is B's and must not count after the
    // deletion.
    const int itemsBefore = stack->getSlice(1)->getNumItems();
    // An item drawn as the slice editor does: applied, then pushed in one step.
    auto* item = new ModelItem;
    item->setModel(B);
    item->setSlice(stack->getSlice(1));
    // The helper that lends its vertices adds an item of its own to B on slice 2. So B has two
    // items, as the question says, and just the drawn one is in the history.
    item->setVertices(stackfixture::addItem(B, stack->getSlice(2), {{1, 1}, {4, 4}})->getVertices());
    auto action = std::make_unique<SVXItemCreationAction>(*item);
    action->apply();
    {
        SVXActionStepGuard step(stack->history());
        // The action was applied above, before the push. With release() the history becomes its
        // owner, so it must not be deleted here.
        stack->history().push(action.release(), false);
        step.close();
    }
    ASSERT_TRUE(stack->history().isUndoable());
    selectRows(dialog->modelList(), {"B"});
    {
        ModalWatcher boxes("Delete");
        click(dialog->deleteButton());
        EXPECT_EQ(boxes.texts, QStringList({"Deleting model \"B\" will delete 2 item(s)."}));
    }
    EXPECT_EQ(stack->findModel(std::string("B")), -1);
    // The one step belonged to B. Were it kept, undo would work on an item whose model has gone.
    EXPECT_FALSE(stack->history().isUndoable());
    EXPECT_EQ(stack->history().getUndoDescription(true), "(Nothing to undo)");
    ASSERT_EQ(stack->getSlice(1)->getNumItems(), itemsBefore);
    // Undo on an empty history must do nothing; the count of slice 1 shows that A's items were not
    // touched.
    stack->history().undo();
    EXPECT_EQ(stack->getSlice(1)->getNumItems(), itemsBefore);
}

TEST_F(ModelDialogTest, DeletingAModelKeepsTheUndoStepsOfTheOthers)
{
    // Four steps as the slice tools record them: A's first contour reshaped, a
    // contour drawn in B, A's second contour reshaped, a point added to C's item; the
    // last one undone.
    SVXActionHistory& history = stack->history();
    // Makes one undo step per call: the action is applied first, then pushed between the opening
    // and closing of a step. The history owns the action afterwards.
    const auto record = [&history](SVXAction* action) {
        action->apply();
        SVXActionStepGuard step(history);
        history.push(action, false);
        step.close();
    };
    const auto listOf = [](const Points& points) {
        Vertices<int> list(2, 0, 4, 4);
        Vector<int> p(2);
        for (const auto& [x, y] : points) {
            p[0] = x;
            p[1] = y;
            list.append(p);
        }
        return list;
    };
    // Returns the action prepared but not applied, as record() does the applying; applying it here
    // too would do it twice.
    const auto reshape = [&listOf](ModelItem& item, const Points& points) {
        auto* action = new SVXItemVerticesChangeAction(item);
        action->setVertices(listOf(points));
        return action;
    };
    ModelItem& a0 = *A->getItem(0);
    ModelItem& a1 = *A->getItem(1);
    ModelItem& c0 = *C->getItem(0);
    // Taken before the first reshaping, since the undo checks below compare with these points.
    const Points a0Before = itemPoints(a0), a1Before = itemPoints(a1);
    const Points a0After = {{0, 0}, {10, 0}, {10, 10}}, a1After = {{20, 20}, {30, 20}, {30, 30}, {20, 30}};
    record(reshape(a0, a0After));
    auto* drawn = new ModelItem;
    drawn->setModel(B);
    drawn->setSlice(stack->getSlice(1));
    drawn->setVertices(a0.getVertices());
    record(new SVXItemCreationAction(*drawn));
    record(reshape(a1, a1After));
    auto* added = new SVXItemAppendPointsAction(c0);
    added->setVertices(listOf({{7, 7}}));
    record(added);
    // Leaves a0, B's contour and a1 to undo and C's point to redo, so the deletion meets steps on
    // both sides of the history's position.
    history.undo();

    selectRows(dialog->modelList(), {"B"});
    {
        ModalWatcher boxes("Delete");
        click(dialog->deleteButton());
        EXPECT_EQ(boxes.titles, QStringList({"Confirm deletion"}));
        EXPECT_EQ(boxes.texts, QStringList({"Deleting model \"B\" will delete 1 item(s)."}));
    }
    ASSERT_EQ(stack->findModel(std::string("B")), -1);
    // Undo and redo stay: B's step went, the others undo and redo in their order.
    ASSERT_TRUE(history.isUndoable());
    ASSERT_TRUE(history.isRedoable());
    // Without B's step the history is a0, a1 to undo and c0 to redo. The first undo therefore
    // takes back a1 alone, and the second goes straight to a0.
    history.undo();
    EXPECT_EQ(itemPoints(a1), a1Before);
    EXPECT_EQ(itemPoints(a0), a0After);
    history.undo();
    EXPECT_EQ(itemPoints(a0), a0Before);
    EXPECT_FALSE(history.isUndoable());
    history.redo();
    history.redo();
    EXPECT_EQ(itemPoints(a0), a0After);
    EXPECT_EQ(itemPoints(a1), a1After);
    // The third redo reaches the step that was already undone before the deletion: C's item goes
    // from {3, 3} to {3, 3}, {7, 7}.
    history.redo();
    EXPECT_EQ(itemPoints(c0), (Points{{3, 3}, {7, 7}}));
    EXPECT_FALSE(history.isRedoable());
    // A's items 1 and 4. The contour drawn in B was on this slice too and must not come back with
    // the redos.
    EXPECT_EQ(stack->getSlice(1)->getNumItems(), 2);
}

TEST_F(ModelDialogTest, ReturnOnTheDeletionQuestionCancels)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        selectRows(dialog->modelList(), {"A"});
        bool asked = false;
        // Installed before the click, which blocks while the question is open; the lambda can use
        // the loop's local variables by reference for that reason.
        windowtest::answerModal<QMessageBox>([&](QMessageBox& box) {
            asked = true;
            QTest::keyClick(&box, key);
            // If the key did not close the box, it is rejected here so that the click below can
            // return and the failure is reported instead of a hang.
            if (box.isVisible()) {
                ADD_FAILURE() << "the key left the question open";
                box.reject();
            }
        });
        click(dialog->deleteButton());
        // Without this check the test would pass even if no question had come up and nothing had
        // been deleted.
        EXPECT_TRUE(asked);
        // Fatal, because the lines after it and the next passes use A, which would be gone.
        ASSERT_EQ(stack->findModel(std::string("A")), 0) << "key " << key;
        EXPECT_EQ(A->getNumItems(), 5);
        EXPECT_EQ(mode(), singleSelectionMode);
    }
}

TEST_F(ModelDialogTest, ClosingWhileCreatingLeavesTheStackUntouched)
{
    click(dialog->newButton());
    typeName("Never");
    dialog->reject();
    // The dialog is destroyed before the checks, so that anything its end might do to the stack or
    // send on the bus is included.
    dialog.reset();
    EXPECT_EQ(stack->getNumModels(), 3);
    EXPECT_TRUE(recorder->heard.empty());
    EXPECT_FALSE(stack->isModified());
}

namespace {

// Two models named B as a user makes them: "Filter models..." deletes B (one item
// far from A) in an undoable step, the dialog creates a new B (given two items),
// and Undo brings the old B back, last in the stack.
class ModelDialogTwinTest : public ModelDialogTest
{
protected:
    void SetUp() override
    {
        ModelDialogTest::SetUp();
        // Kept aside, as B's name alone no longer identifies the model once the second one exists.
        oldB = B;
        addItem(*stack, oldB, 2, {{50, 40}, {60, 40}});
        // The dialog is closed while the filter works and opened anew afterwards, so it starts
        // from the changed stack.
        dialog.reset();
        {
            SVXModelFilterDialog filter;
            filter.setStack(*stack);
            filter.modeButton(0).click();
            selectRows(filter.referenceList(), {"A"});
            selectRows(filter.modelList(), {"B"});
            QTest::mouseClick(&filter.applyButton(), Qt::LeftButton);
        }
        // The model is out of the stack, but the pointer is kept: the undo step still has the
        // model and brings this same object back, as the check of getModel(3) shows. A fatal
        // failure here skips the test body.
        ASSERT_EQ(stack->findModel(oldB), -1);
        reopen();
        click(dialog->newButton());
        typeName("B");
        click(dialog->applyButton());
        // Searching by name is unambiguous at this point, since the old B is out of the stack.
        const int index = stack->findModel(std::string("B"));
        ASSERT_GE(index, 0);
        newB = stack->getModel(index);
        addItem(*stack, newB, 0, {{1, 1}});
        addItem(*stack, newB, 1, {{2, 2}});
        // Neither the creation in the dialog nor the two added items made an undo step, so this
        // undo reaches the filter's deletion. The stack becomes A, C, new B, old B.
        stack->history().undo();
        ASSERT_EQ(stack->getNumModels(), 4);
        ASSERT_EQ(stack->getModel(3), oldB);
        reopen();
        // A fresh recorder, so that the filter's deletion and the undo are not among the events a
        // test counts.
        recorder = std::make_unique<ModelRecorder>(*stack);
    }
    void reopen()
    {
        dialog = std::make_unique<SVXModelDialog>(nullptr);
        dialog->setStack(*stack);
        dialog->show();
    }
    // Counts from the slices' side, so an item left on a slice after its model has gone would
    // show.
    int itemsOnSlices() const
    {
        int n = 0;
        for (int i = 0; i < stack->getNumSlices(); ++i) n += stack->getSlice(i)->getNumItems();
        return n;
    }

    Model* oldB = nullptr;
    Model* newB = nullptr;
};

} // namespace

TEST_F(ModelDialogTwinTest, BothRowsOfANameDeleteEachModelOnce)
{
    // The list names them apart, in the stack's order.
    ASSERT_EQ(rows(dialog->modelList()), QStringList({"A", "B", "B (2)", "C"}));
    windowtest::screenshot(*dialog, "model-dialog-twins");
    // The rows are chosen by position; 1 and 2 are the two models named B in the list checked
    // above.
    dialog->modelList().item(1)->setSelected(true);
    dialog->modelList().item(2)->setSelected(true);
    std::vector<Model*> selected = mediator().selectedModels();
    // Both sides are sorted because the order of the selection does not matter here, just that
    // each model is in it once.
    std::sort(selected.begin(), selected.end());
    std::vector<Model*> expected = {oldB, newB};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
    {
        ModalWatcher boxes("Delete");
        click(dialog->deleteButton());
        // Either model may be named first, so only the end of the text is compared: 1 item of the
        // old B plus 2 of the new one.
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.front().endsWith("\" will delete 3 item(s).")) << boxes.texts.front().toStdString();
    }
    EXPECT_EQ(stack->getNumModels(), 2);
    EXPECT_EQ(stack->findModel(std::string("B")), -1);
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"A", "C"}));
    // A's five items and C's one stay on their slices.
    EXPECT_EQ(itemsOnSlices(), 6);
    EXPECT_EQ(recorder->deletedWhole, std::vector<bool>({true, true}));
    EXPECT_EQ(mode(), standardMode);
}

TEST_F(ModelDialogTwinTest, TheSecondRowAloneIsItsOwnModel)
{
    selectRows(dialog->modelList(), {"B (2)"});
    // The suffix "(2)" belongs to the row and not to the name: the row must lead to the second
    // model, whose name is shown as plain "B".
    ASSERT_EQ(mediator().selectedModels(), std::vector<Model*>({oldB}));
    EXPECT_EQ(nameEdit().text(), "B");
    {
        ModalWatcher boxes("Cancel");
        click(dialog->deleteButton());
        EXPECT_EQ(boxes.texts, QStringList({"Deleting model \"B\" will delete 1 item(s)."}));
    }
    // Cancel left both models where they were: A and C first, then the new B at 2 and the old B at
    // 3.
    ASSERT_EQ(stack->findModel(oldB), 3);
    ASSERT_EQ(stack->findModel(newB), 2);

    // A new name for the second B: the first keeps its name, the list follows.
    typeName("Old B");
    click(dialog->applyButton());
    EXPECT_EQ(oldB->getName(), "Old B");
    EXPECT_EQ(newB->getName(), "B");
    // With the names distinct again, the remaining B is listed without a suffix and the renamed
    // model moves to its place by name.
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"A", "B", "C", "Old B"}));

    selectRows(dialog->modelList(), {"B"});
    ASSERT_EQ(mediator().selectedModels(), std::vector<Model*>({newB}));
    {
        ModalWatcher boxes("Delete");
        click(dialog->deleteButton());
        EXPECT_EQ(boxes.texts, QStringList({"Deleting model \"B\" will delete 2 item(s)."}));
    }
    // The old B moves from 3 to 2 as the new B leaves the stack; its item stays with it.
    EXPECT_EQ(stack->findModel(oldB), 2);
    EXPECT_EQ(oldB->getNumItems(), 1);
    EXPECT_EQ(rows(dialog->modelList()), QStringList({"A", "C", "Old B"}));
}

}  // namespace svxmodeldialog_test

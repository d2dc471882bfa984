/*
 * Exercises the transfer of models between two open stacks: choosing the stacks, copying models
 * across and answering the question asked when the destination has a model of the same name. The
 * fixture opens two stacks that share the names A and B, and a helper presses the transfer button
 * while scripted answers reply to the questions that open during that click. Results are read from
 * the destination's models and slices, the list rows, the undo history and a log of events. The
 * script must be installed before the transfer starts. The stacks live in a global server, so each
 * test's end closes the dialog and then empties the server.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/shell/svxmodelexchangeactiondialog.h"
#include "gui/shell/svxmodelexchangedialog.h"
#include "gui/shell/svxmodelexchangedialogmediator.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "tests/gui/framework/recordingclient.h"
#include "tests/gui/shell/modelfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxmodelexchangedialog_test {

using namespace modeltest;

namespace {

// Chooses the row of the stack in a stack list, as a click would.
void chooseStack(SVXStackListWidget& list, const SVXStack& stack)
{
    // Takes the first row whose text is the stack's name, so the stacks of a test need distinct
    // names.
    for (int r = 0; r < list.list().count(); ++r)
        if (list.list().item(r)->text() == QString::fromStdString(stack.getName())) {
            list.list().setCurrentRow(r);
            return;
        }
    // Not fatal: the test goes on with the former choice, and later failures may follow from this
    // one.
    ADD_FAILURE() << "no stack " << stack.getName();
}

// Answers the clash questions in turn, recording their titles.
struct Answers {
    struct Answer {
        QString button;
        bool forAll;
    };
    // The handler keeps a pointer to this object, so it must stay in place and live while
    // questions can open. Declared after the watcher, it goes first, when no transfer is running
    // any more.
    explicit Answers(ModalWatcher& watcher, std::vector<Answer> answers) : queue(std::move(answers))
    {
        watcher.handler = [this](QWidget& modal) {
            auto* question = qobject_cast<SVXModelExchangeActionDialog*>(&modal);
            // Other modal windows, such as message boxes, are not answered here.
            if (!question) return;
            titles << question->windowTitle();
            // A question beyond the script is rejected, so the transfer can end and the test fails
            // with a message instead of hanging.
            if (queue.empty()) {
                ADD_FAILURE() << "unexpected question";
                question->reject();
                return;
            }
            // Copied before the erase, which would leave a reference to the front element
            // dangling.
            const Answer answer = queue.front();
            queue.erase(queue.begin());
            // Set ahead of the click, because the click closes the question and the transfer then
            // reads both the choice and the box.
            question->forAllBox().setChecked(answer.forAll);
            // The button is found by its text. A misspelt answer matches none, and the question
            // then stays open.
            for (QPushButton* b : {&question->replaceButton(), &question->duplicateButton(),
                                   &question->appendButton(), &question->cancelButton()})
                if (b->text() == answer.button) b->click();
        };
    }
    // Used up from the front, one answer per question; what is left at the end of a test is not
    // reported.
    std::vector<Answer> queue;
    QStringList titles;
};

// Two open stacks "Left" and "Right" of seven slices; Left holds models A (two
// items, one on slice 5), B (one item) and C (none); Right holds A (one item, its
// own properties) and B.
class ModelExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        left = &openStack("Left", 7);
        right = &openStack("Right", 7);
        A = addModel(*left, "A", Polygon);
        // Left's A has opacity 10 and Right's A 99, which tells a replaced model from one that was
        // kept and appended to.
        A->getProperties().setSurfaceOpacity(10);
        A->getItemProperties().setLineWidth(4);
        a0 = addItem(*left, A, 0, {{1, 1}, {5, 1}, {5, 5}});
        a5 = addItem(*left, A, 5, {{2, 2}, {6, 2}, {6, 6}, {2, 6}});
        // The item's own width, 9, differs from the model's 4, so a copy that carried the item's
        // attributes along would be noticed.
        a5->getProperties().setLineWidth(9);
        B = addModel(*left, "B", Polypoint);
        addItem(*left, B, 3, {{7, 7}});
        addModel(*left, "C", Polyline);
        rightA = addModel(*right, "A", Polyline);
        rightA->getProperties().setSurfaceOpacity(99);
        addItem(*right, rightA, 1, {{3, 3}, {4, 4}});
        addModel(*right, "B", Polypoint);
        // Building the models may mark the stacks as modified. Cleared here, the flag tells in a
        // test whether the transfer changed a stack.
        left->setModified(false);
        right->setModified(false);
    }
    void TearDown() override
    {
        // The dialog refers to the stacks and must go before they are removed.
        dialog.reset();
        // Removes the first stack until none is left, which also takes the stacks a test opened
        // itself. Otherwise they would appear in the next test's lists.
        while (SVXStackServer::stackServer.getNumStacks() > 0)
            SVXStackServer::stackServer.removeStack(*SVXStackServer::stackServer.getStack(0));
    }
    void open()
    {
        // May be called again within a test; the new dialog is built before the old one is
        // destroyed, unless the test has reset it.
        dialog = std::make_unique<SVXModelExchangeDialog>(nullptr);
        dialog->show();
    }
    void chooseBoth()
    {
        chooseStack(dialog->leftStackList(), *left);
        chooseStack(dialog->rightStackList(), *right);
    }
    // Selects models on the left and presses ">".
    void transferRight(const QStringList& names)
    {
        selectRows(dialog->leftModelList(), names);
        // A failure leaves this helper without a click, but the test goes on.
        ASSERT_TRUE(dialog->leftToRightButton().isEnabled());
        // Returns when the whole transfer is done, questions included, so their answers must be
        // installed before this call.
        QTest::mouseClick(&dialog->leftToRightButton(), Qt::LeftButton);
    }
    // Gives the stack's own order, in which copies come last. The list rows are ordered by name
    // instead: A, B, A (copy) here is A, A (copy), B there.
    std::vector<std::string> modelNames(const Stack& stack) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < stack.getNumModels(); ++i) out.push_back(stack.getModel(i)->getName());
        return out;
    }

    // All borrowed from the stacks. After a Replace, rightA no longer belongs to the stack and
    // must not be used.
    SVXStack* left = nullptr;
    SVXStack* right = nullptr;
    Model* A = nullptr;
    Model* B = nullptr;
    Model* rightA = nullptr;
    ModelItem* a0 = nullptr;
    ModelItem* a5 = nullptr;
    std::unique_ptr<SVXModelExchangeDialog> dialog;
};

} // namespace

TEST_F(ModelExchangeTest, ChoosingStacksFillsTheSidesAndTheButtonsFollowTheModelChoice)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), "Model transfer");
    EXPECT_EQ(dialog->leftStackList().list().count(), 2);
    EXPECT_EQ(dialog->rightStackList().list().count(), 2);
    EXPECT_EQ(dialog->leftModelLabel().text(), "Models:");
    // The element type is spelt out because the four pointers have different types, from which no
    // common one would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{&dialog->leftModelList(), &dialog->rightModelList(),
                                                      &dialog->leftToRightButton(), &dialog->rightToLeftButton()})
        EXPECT_FALSE(w->isEnabled());

    chooseStack(dialog->leftStackList(), *left);
    EXPECT_EQ(dialog->mediator().leftStack(), left);
    EXPECT_EQ(dialog->leftModelLabel().text(), "Models in Left");
    EXPECT_EQ(rows(dialog->leftModelList()), QStringList({"A", "B", "C"}));
    // Filled but not usable: a model can be chosen once both sides have a stack.
    EXPECT_FALSE(dialog->leftModelList().isEnabled());

    // The same stack on the other side is refused without a message.
    {
        ModalWatcher boxes;
        chooseStack(dialog->rightStackList(), *left);
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    // The refused choice must leave no trace: no stack in the mediator, no selected row and no
    // models listed.
    EXPECT_EQ(dialog->mediator().rightStack(), nullptr);
    EXPECT_TRUE(dialog->rightStackList().selectedStacks().empty());
    EXPECT_EQ(dialog->rightModelList().count(), 0);

    chooseStack(dialog->rightStackList(), *right);
    EXPECT_TRUE(dialog->leftModelList().isEnabled());
    EXPECT_TRUE(dialog->rightModelList().isEnabled());
    EXPECT_FALSE(dialog->leftToRightButton().isEnabled());
    selectRows(dialog->leftModelList(), {"A"});
    EXPECT_TRUE(dialog->leftToRightButton().isEnabled());
    EXPECT_FALSE(dialog->rightToLeftButton().isEnabled());
    selectRows(dialog->rightModelList(), {"B"});
    // A choice on one side clears the other, so a single direction is enabled at a time.
    EXPECT_TRUE(dialog->leftModelList().selectedItems().isEmpty());
    EXPECT_FALSE(dialog->leftToRightButton().isEnabled());
    EXPECT_TRUE(dialog->rightToLeftButton().isEnabled());
    windowtest::screenshot(*dialog, "model-transfer-dialog");
}

TEST_F(ModelExchangeTest, StacksOfOtherSizesAreRefusedWithAWarning)
{
    SVXStack& ten = openStack("Ten", 10);
    SVXStack& twelve = openStack("Twelve", 12);
    SVXStack& odd = openStack("Odd", 7);
    // Equal counts, but the third slice of Odd has another image size.
    odd.getSlice(2)->setImageSource(stackfixture::SizedSource(48, 65));
    open();
    chooseStack(dialog->leftStackList(), ten);
    {
        ModalWatcher boxes;
        chooseStack(dialog->rightStackList(), twelve);
        EXPECT_EQ(boxes.titles, QStringList({"Serivo"}));
        // The stack just chosen is named first, then the one already on the other side.
        EXPECT_EQ(boxes.texts, QStringList({"Stack size error:\n\nStacks \"Twelve\" and \"Ten\" have different sizes"}));
    }
    EXPECT_EQ(dialog->mediator().rightStack(), nullptr);
    // The refusal concerns the later choice alone; the side chosen first keeps its stack.
    EXPECT_EQ(dialog->mediator().leftStack(), &ten);
    EXPECT_TRUE(dialog->rightStackList().selectedStacks().empty());

    // Changing the left side works here because the right side is still empty after the refusal.
    chooseStack(dialog->leftStackList(), *left);
    {
        ModalWatcher boxes;
        chooseStack(dialog->rightStackList(), odd);
        EXPECT_EQ(boxes.texts, QStringList({"Image size error.\n\nStacks \"Odd\" and \"Left\" have slices with "
                                            "different image sizes"}));
    }
    EXPECT_EQ(dialog->mediator().rightStack(), nullptr);
    EXPECT_EQ(dialog->rightModelList().count(), 0);
    EXPECT_FALSE(dialog->leftToRightButton().isEnabled());
}

TEST_F(ModelExchangeTest, ACopyWithoutClashKeepsSlicesPropertiesAndOwnsItsVertices)
{
    SVXStack& empty = openStack("Empty", 7);
    open();
    chooseStack(dialog->leftStackList(), *left);
    chooseStack(dialog->rightStackList(), empty);
    ModalWatcher boxes;
    // C has no items and must be copied all the same. No name clashes, so no question may open.
    transferRight({"A", "C"});
    EXPECT_TRUE(boxes.titles.isEmpty());
    ASSERT_EQ(modelNames(empty), std::vector<std::string>({"A", "C"}));
    EXPECT_EQ(rows(dialog->rightModelList()), QStringList({"A", "C"}));
    EXPECT_TRUE(empty.isModified());
    // Copying reads the source and must not mark it as modified.
    EXPECT_FALSE(left->isModified());
    const Model& copy = *empty.getModel(0);
    EXPECT_EQ(copy.getProperties(), A->getProperties());
    EXPECT_EQ(copy.getItemProperties(), A->getItemProperties());
    ASSERT_EQ(copy.getNumItems(), 2);
    // The item of slice 5 lands on slice 5, without its own attributes.
    EXPECT_EQ(copy.getItem(1)->getSlice(), empty.getSlice(5));
    EXPECT_EQ(empty.getSlice(5)->getNumItems(), 1);
    EXPECT_EQ(itemPoints(*copy.getItem(1)), itemPoints(*a5));
    // The source item had a width of its own, 9. The copy has default item properties, so it
    // follows those of its model.
    EXPECT_EQ(copy.getItem(1)->getProperties(), ModelItemProperties());
    EXPECT_EQ(copy.getItem(0)->getSlice(), empty.getSlice(0));
    // The copy's vertices are its own.
    Vector<int> moved(2);
    moved[0] = 30;
    moved[1] = 30;
    // Moves the source's first vertex from (1, 1) to (30, 30). The copy must still start at (1,
    // 1), which would fail if both items shared one vertex list.
    a0->moveVertex(0, moved);
    EXPECT_EQ(itemPoints(*copy.getItem(0)).front(), std::make_pair(1, 1));
}

TEST_F(ModelExchangeTest, DuplicateGetsACopyNameThatNoModelHas)
{
    open();
    chooseBoth();
    ModalWatcher boxes;
    Answers answers(boxes, {{"Duplicate", false}});
    transferRight({"A"});
    EXPECT_EQ(answers.titles, QStringList({"Action for A"}));
    // The duplicate is added at the end, and Right's own A keeps its place and its one item.
    EXPECT_EQ(modelNames(*right), std::vector<std::string>({"A", "B", "A (copy)"}));
    EXPECT_EQ(rows(dialog->rightModelList()), QStringList({"A", "A (copy)", "B"}));
    EXPECT_EQ(right->getModel(2)->getNumItems(), 2);
    EXPECT_EQ(rightA->getNumItems(), 1);

    // Whatever the order of the destination's models.
    Stack names;
    addModel(names, "A (copy)", Polygon);
    addModel(names, "A", Polygon);
    EXPECT_EQ(SVXModelExchangeDialogMediator::generateCopyName("A", names), "A (copy) (copy)");
    // A free name is returned as it is, without a suffix.
    EXPECT_EQ(SVXModelExchangeDialogMediator::generateCopyName("Z", names), "Z");
}

TEST_F(ModelExchangeTest, ReplaceBroadcastsDeleteThenCreateAndKeepsOneListEntry)
{
    // An item of the replaced model drawn as the slice editor does, one undo step.
    auto* drawn = new ModelItem;
    drawn->setModel(rightA);
    drawn->setSlice(right->getSlice(2));
    // The drawn item takes the vertices of the model's existing one; what matters is its slice, 2,
    // on which nothing else lies.
    drawn->setVertices(rightA->getItem(0)->getVertices());
    auto creation = std::make_unique<SVXItemCreationAction>(*drawn);
    creation->apply();
    right->history().openStep();
    // Already applied above, then handed over: after release() the history owns the action.
    right->history().push(creation.release(), false);
    right->history().closeStep();
    ASSERT_TRUE(right->history().isUndoable());
    open();
    chooseBoth();
    // Declared before the client that writes to it, so it also outlives it.
    std::vector<Delivery> log;
    RecordingClient client("c", log);
    ModalWatcher boxes;
    Answers answers(boxes, {{"Replace", false}});
    transferRight({"A"});
    // The stack hears each event before the recorder, attached later, so its own
    // modify event in reply comes first.
    std::vector<std::string> heard;
    for (const Delivery& d : log) heard.push_back(d.handler);
    // Delete comes before create, so listeners never see both models under the one name. The two
    // modelItemCreateEvent entries at the end are for A's two items, which are announced after
    // their model.
    EXPECT_EQ(heard, std::vector<std::string>({"stackModifyEvent", "modelDeleteEvent", "stackModifyEvent",
                                               "stackModifyEvent", "stackModifyEvent", "modelCreateEvent",
                                               "stackModifyEvent", "modelItemCreateEvent", "stackModifyEvent",
                                               "modelItemCreateEvent"}));
    // The replacement is a new model at the end of the stack, not the old one with new contents,
    // hence B before A.
    EXPECT_EQ(modelNames(*right), std::vector<std::string>({"B", "A"}));
    EXPECT_EQ(rows(dialog->rightModelList()), QStringList({"A", "B"}));
    // 10 is the opacity of Left's A; the replaced model had 99.
    EXPECT_EQ(right->getModel(1)->getProperties().getSurfaceOpacity(), 10.0f);
    // The replaced model's item was here. The copies lie on slices 0 and 5.
    EXPECT_EQ(right->getSlice(1)->getNumItems(), 0);
    EXPECT_EQ(right->history().getUndoDescription(true), "(Nothing to undo)");
    // The step went with the history before the model went: undo touches nothing.
    right->history().undo();
    // The drawn item was on this slice. A step left in the history could have worked on it after
    // its model had gone.
    EXPECT_EQ(right->getSlice(2)->getNumItems(), 0);
}

TEST_F(ModelExchangeTest, ReplaceTakesOnlyTheStepsOfTheReplacedModel)
{
    // Right's history: a point drawn in its B, then a contour drawn in its A, undone.
    Model* rightB = right->getModel(right->findModel(std::string("B")));
    // Applies the creation first and then pushes it as one step. The returned pointer is borrowed
    // and lets the test recognise the item after a redo.
    const auto draw = [this](Model* model, int slice) {
        auto* item = new ModelItem;
        item->setModel(model);
        item->setSlice(right->getSlice(slice));
        item->setVertices(rightA->getItem(0)->getVertices());
        auto creation = std::make_unique<SVXItemCreationAction>(*item);
        creation->apply();
        SVXActionHistory& history = right->history();
        history.openStep();
        history.push(creation.release(), false);
        history.closeStep();
        return item;
    };
    ModelItem* point = draw(rightB, 4);
    draw(rightA, 2);
    // Takes back the contour drawn in A, so A's step is waiting for redo and B's for undo when the
    // Replace comes.
    right->history().undo();
    open();
    chooseBoth();
    ModalWatcher boxes;
    Answers answers(boxes, {{"Replace", false}});
    transferRight({"A"});
    ASSERT_EQ(modelNames(*right), std::vector<std::string>({"B", "A"}));
    // The step of the replaced A went; B's stays, undone and redone.
    EXPECT_FALSE(right->history().isRedoable());
    ASSERT_TRUE(right->history().isUndoable());
    right->history().undo();
    EXPECT_EQ(right->getSlice(4)->getNumItems(), 0);
    EXPECT_EQ(rightB->getNumItems(), 0);
    EXPECT_FALSE(right->history().isUndoable());
    right->history().redo();
    ASSERT_EQ(right->getSlice(4)->getNumItems(), 1);
    // Redo brings back the very item that was drawn, and not a copy of it, on the slice as well as
    // in the model.
    EXPECT_EQ(right->getSlice(4)->getItem(0), point);
    EXPECT_EQ(rightB->getItem(0), point);
    EXPECT_EQ(right->getSlice(2)->getNumItems(), 0);
}

TEST_F(ModelExchangeTest, AppendAddsItemsToTheModelOfThatName)
{
    open();
    chooseBoth();
    std::vector<Delivery> log;
    RecordingClient client("c", log);
    ModalWatcher boxes;
    Answers answers(boxes, {{"Append", false}});
    transferRight({"A"});
    EXPECT_EQ(modelNames(*right), std::vector<std::string>({"A", "B"}));
    // One item of its own plus the two copied from Left.
    ASSERT_EQ(rightA->getNumItems(), 3);
    // Append adds items but leaves the destination's properties and geometry as they were, though
    // Left's A is a polygon model with opacity 10.
    EXPECT_EQ(rightA->getProperties().getSurfaceOpacity(), 99.0f);
    EXPECT_EQ(rightA->getProperties().getGeometry(), Polyline);
    // Own item first, then the copies in their order: index 2 is the copy of the item on slice 5.
    EXPECT_EQ(rightA->getItem(2)->getSlice(), right->getSlice(5));
    for (const Delivery& d : log) EXPECT_NE(d.handler, "modelCreateEvent");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const Delivery& d) { return d.handler == "modelItemCreateEvent"; }),
              2);
    EXPECT_EQ(rows(dialog->rightModelList()), QStringList({"A", "B"}));
}

TEST_F(ModelExchangeTest, CancelForAllSkipsLaterClashesButCopiesTheRest)
{
    open();
    chooseBoth();
    ModalWatcher boxes;
    Answers answers(boxes, {{"Cancel", true}});
    transferRight({"A", "B", "C"});
    // A single question for two clashes: the answer for A also covers B, which is skipped in
    // silence.
    EXPECT_EQ(answers.titles, QStringList({"Action for A"}));
    // C has no namesake in Right, so the Cancel does not apply to it.
    EXPECT_EQ(modelNames(*right), std::vector<std::string>({"A", "B", "C"}));
    EXPECT_EQ(rightA->getNumItems(), 1);
    // Right's B had no items and still has none, although Left's B has one to give.
    EXPECT_EQ(right->getModel(1)->getNumItems(), 0);
    EXPECT_EQ(rows(dialog->rightModelList()), QStringList({"A", "B", "C"}));
}

TEST_F(ModelExchangeTest, AfterReplaceOrAppendALaterModelWithoutClashIsCopied)
{
    for (const char* choice : {"Replace", "Append"}) {
        SVXStack& target = openStack(std::string("T") + choice, 7);
        addModel(target, "A", Polygon);
        open();
        chooseStack(dialog->leftStackList(), *left);
        chooseStack(dialog->rightStackList(), target);
        ModalWatcher boxes;
        // One answer for two models: B has no namesake in the target, so a second question would
        // fail the test as unexpected.
        Answers answers(boxes, {{choice, false}});
        transferRight({"A", "B"});
        EXPECT_EQ(answers.titles.size(), 1) << choice;
        EXPECT_EQ(target.getNumModels(), 2) << choice;
        // B ends at index 1 either way: after Replace behind the new A, after Append behind the
        // old one.
        EXPECT_EQ(target.findModel(std::string("B")), 1) << choice;
        EXPECT_EQ(rows(dialog->rightModelList()), QStringList({"A", "B"})) << choice;
        // Closed before the next pass opens another stack, so each pass starts with a new dialog
        // and nothing chosen.
        dialog.reset();
    }
}

TEST_F(ModelExchangeTest, ForAllAppliesTheLastChoiceWithoutAsking)
{
    // Gives C a namesake too, so that all three models clash and the one answer has to serve for
    // each.
    addModel(*right, "C", Polygon);
    open();
    chooseBoth();
    ModalWatcher boxes;
    Answers answers(boxes, {{"Duplicate", true}});
    transferRight({"A", "B", "C"});
    EXPECT_EQ(answers.titles, QStringList({"Action for A"}));
    EXPECT_EQ(modelNames(*right), std::vector<std::string>({"A", "B", "C", "A (copy)", "B (copy)", "C (copy)"}));
}

TEST_F(ModelExchangeTest, TheDialogReopensWhereItWasWithItsSize)
{
    // Values stored by an earlier run would hide the default size, so both entries are removed
    // first.
    QSettings().remove("modelTransferDialog/pos");
    QSettings().remove("modelTransferDialog/size");
    open();
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    // Without a stored size the dialog takes a third of the screen in each direction, rounded.
    EXPECT_EQ(dialog->size(), QSize(qRound(desktop.width() / 3.0), qRound(desktop.height() / 3.0)));
    dialog->move(70, 90);
    dialog->resize(500, 410);
    // Lets the move and resize events arrive, since the settings are read next while the dialog is
    // still open.
    QApplication::processEvents();
    // The position is asked of the dialog instead of assuming (70, 90), as the window system may
    // place the window a little differently.
    const QPoint where = dialog->pos();
    EXPECT_EQ(QSettings().value("modelTransferDialog/pos").toPoint(), where);
    EXPECT_EQ(QSettings().value("modelTransferDialog/size").toSize(), QSize(500, 410));
    dialog.reset();
    open();
    QApplication::processEvents();
    EXPECT_EQ(dialog->pos(), where);
    EXPECT_EQ(dialog->size(), QSize(500, 410));
}

TEST(SVXModelExchangeActionDialog, ChoicesTitleAndCancel)
{
    SVXModelExchangeActionDialog question(nullptr);
    // The name contains markup characters, which must appear in the title unchanged.
    question.setModelName("M <b>");
    EXPECT_EQ(question.windowTitle(), "Action for M <b>");
    // 3 is the value before any button is pressed and also after Cancel, so a question closed
    // without an answer counts as a Cancel.
    EXPECT_EQ(question.getChoice(), 3);
    EXPECT_FALSE(question.getForAll());
    EXPECT_EQ(question.forAllBox().text(), " apply for all models");
    question.show();
    windowtest::screenshot(question, "model-transfer-question");
    QTest::mouseClick(&question.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(question.result(), QDialog::Rejected);
    EXPECT_EQ(question.getChoice(), 3);
    const std::pair<QPushButton*, int> buttons[] = {
        {&question.replaceButton(), 0}, {&question.duplicateButton(), 1}, {&question.appendButton(), 2}};
    for (const auto& [button, choice] : buttons) {
        // Shown again for each button, because accepting the question closes it. The choice must
        // follow the latest click and not keep the one before.
        question.show();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(question.result(), QDialog::Accepted);
        EXPECT_EQ(question.getChoice(), choice);
    }
}

TEST_F(ModelExchangeTest, ReturnAndEnterOnTheQuestionDoNotReplace)
{
    struct Case {
        Qt::Key key;
        bool focusOnReplace;
    };
    // Three keys, each once with the question's own focus and once with the focus on Replace, the
    // case in which a key press could most easily trigger that button.
    for (const Case c : {Case{Qt::Key_Return, false}, Case{Qt::Key_Enter, false}, Case{Qt::Key_Escape, false},
                         Case{Qt::Key_Return, true}, Case{Qt::Key_Enter, true}, Case{Qt::Key_Escape, true}}) {
        open();
        chooseBoth();
        ModalWatcher boxes;
        bool asked = false;
        // Set directly instead of through Answers, since here the question is answered by a key
        // and not by a button's text.
        boxes.handler = [&](QWidget& modal) {
            auto* question = qobject_cast<SVXModelExchangeActionDialog*>(&modal);
            if (!question) return;
            asked = true;
            if (c.focusOnReplace) question->replaceButton().setFocus();
            QWidget* focus = question->focusWidget();
            // The key goes to the widget with the focus, as it would from the keyboard, or to the
            // question itself if none has it.
            QTest::keyClick(focus ? focus : question, c.key);
            // Closes the question if the key did not, so that the transfer can return.
            if (question->isVisible()) {
                ADD_FAILURE() << "the key left the question open";
                question->reject();
            }
        };
        transferRight({"A"});
        EXPECT_TRUE(asked);
        EXPECT_EQ(modelNames(*right), std::vector<std::string>({"A", "B"})) << c.key << " " << c.focusOnReplace;
        // The names alone would not show a Replace followed by other changes; the same object must
        // still be at its place.
        EXPECT_EQ(right->findModel(rightA), 0) << c.key << " " << c.focusOnReplace;
        EXPECT_EQ(rightA->getNumItems(), 1);
        // Holds from one case to the next too, as all six work on the same two stacks.
        EXPECT_FALSE(right->isModified());
        dialog.reset();
    }
}

TEST_F(ModelExchangeTest, TwinsOnEitherSideAreEachTheirOwnModel)
{
    Model* firstC = addModel(*right, "C", Polygon);
    addItem(*right, firstC, 2, {{1, 1}, {9, 1}, {9, 9}});
    // The twins differ in geometry, number of items and slices, so the later checks can tell which
    // of them was used.
    Model* secondC = addModel(*right, "C", Polypoint);
    addItem(*right, secondC, 3, {{4, 4}});
    addItem(*right, secondC, 4, {{5, 5}});
    open();
    chooseBoth();
    ASSERT_EQ(rows(dialog->rightModelList()), QStringList({"A", "B", "C", "C (2)"}));
    // Finds the model behind a row's text. It gives null unless exactly one row matches, so a
    // doubled or absent row fails the comparison.
    const auto rowModel = [](const SVXModelListWidget& list, const QString& text) -> const Model* {
        const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
        return found.size() == 1 ? SVXModelListWidget::modelOf(*found.front()) : nullptr;
    };
    EXPECT_EQ(rowModel(dialog->rightModelList(), "C"), firstC);
    EXPECT_EQ(rowModel(dialog->rightModelList(), "C (2)"), secondC);

    // Replace takes the first C of the destination; its row goes, the copy's comes.
    ModalWatcher boxes;
    // One answer for each of the two transfers below: Replace on the way to Right, Append on the
    // way back.
    Answers answers(boxes, {{"Replace", false}, {"Append", false}});
    transferRight({"C"});
    EXPECT_EQ(answers.titles, QStringList({"Action for C"}));
    ASSERT_EQ(modelNames(*right), std::vector<std::string>({"A", "B", "C", "C"}));
    // The first C went, so the second moved up from 3 to 2 and the copy was added behind it.
    EXPECT_EQ(right->getModel(2), secondC);
    EXPECT_EQ(right->getSlice(2)->getNumItems(), 0);
    EXPECT_EQ(rows(dialog->rightModelList()), QStringList({"A", "B", "C", "C (2)"}));
    // The suffixes follow the stack's order. What was "C (2)" is now "C", and the new copy has
    // taken over the label "C (2)".
    EXPECT_EQ(rowModel(dialog->rightModelList(), "C"), secondC);
    EXPECT_EQ(rowModel(dialog->rightModelList(), "C (2)"), right->getModel(3));
    windowtest::screenshot(*dialog, "model-transfer-twins");

    // The row "C" stands for the point model with two items, whatever the copy's name.
    selectRows(dialog->rightModelList(), {"C"});
    ASSERT_TRUE(dialog->rightToLeftButton().isEnabled());
    // Pressed here directly, as the fixture's helper works from left to right only.
    QTest::mouseClick(&dialog->rightToLeftButton(), Qt::LeftButton);
    EXPECT_EQ(answers.titles, QStringList({"Action for C", "Action for C"}));
    const Model& leftC = *left->getModel(left->findModel(std::string("C")));
    // Left's C was empty. It now has two items, on slices 3 and 4, which proves that the point
    // model was the source and not the empty copy.
    ASSERT_EQ(leftC.getNumItems(), 2);
    EXPECT_EQ(leftC.getItem(0)->getSlice(), left->getSlice(3));
    EXPECT_EQ(leftC.getItem(1)->getSlice(), left->getSlice(4));
    // The items went into the existing C, so Left has no model more than before.
    EXPECT_EQ(left->getNumModels(), 3);
    EXPECT_EQ(rows(dialog->leftModelList()), QStringList({"A", "B", "C"}));
}

}  // namespace svxmodelexchangedialog_test

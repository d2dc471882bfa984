/*
 * Checks the stack event classes against a table that gives, for each of 26 kinds, its number, the
 * handler it reaches and the object it names. The first test walks the table: it builds each event
 * on a shared set of subjects, reads the subject back through the family's getter, then sends the
 * event through SVXEventServer and inspects what a recording client logged. The remaining tests
 * cover what the table leaves out: replacing a subject, the error for a missing model, and the
 * extra payloads that some events carry. Subjects are compared by address throughout, so they must
 * outlive the events built on them.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/pose.h"
#include "stack/stackslice.h"
#include "tests/common/errors.h"
#include "tests/gui/framework/recordingclient.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxeventkinds_test {

namespace {

// The stack events keep the stack's address only: any address stands for a stack.
alignas(16) unsigned char stackToken[16];
// No SVXStack is ever constructed in these bytes, so the reference may be stored and compared but
// no member may be reached through it.
SVXStack& someStack() { return *reinterpret_cast<SVXStack*>(stackToken); }

struct Subjects {
    StackSlice slice;
    Model model;
    ModelItem item;
    Pose pose;
};

// One row of the table. Subject addresses are passed as const void* so that stacks, slices,
// models, items and poses can share one comparison.
struct KindCase {
    int kind;
    const char* handler;
    std::function<std::unique_ptr<SVXEvent>(Subjects&)> make;
    // The object the event names, read back through its getter.
    std::function<const void*(SVXEvent&)> subject;
    // Must be called with the same Subjects that make() received, or the addresses cannot match.
    const void* (*expected)(Subjects&);
};

// These pickers serve as template arguments below. They return references because addressOf takes
// the address of the result, which has to be the member itself.
SVXStack& stackOf(Subjects&) { return someStack(); }
StackSlice& sliceOf(Subjects& s) { return s.slice; }
Model& modelOf(Subjects& s) { return s.model; }
ModelItem& itemOf(Subjects& s) { return s.item; }
Pose& poseOf(Subjects& s) { return s.pose; }

// An event of class E on the subject that subject() picks, and that subject's address.
template <class E, auto subject>
std::unique_ptr<SVXEvent> make(Subjects& s)
{
    return std::make_unique<E>(subject(s));
}
template <auto subject>
const void* addressOf(Subjects& s)
{
    return &subject(s);
}
const void* none(Subjects&) { return nullptr; }

// A dynamic_cast to a reference throws std::bad_cast when the event is not of the expected family,
// so a wrong base class fails the test instead of yielding a meaningless address.
const void* stackIn(SVXEvent& e) { return &dynamic_cast<SVXStackEvent&>(e).getStack(); }
const void* sliceIn(SVXEvent& e) { return &dynamic_cast<SVXSliceEvent&>(e).getSlice(); }
const void* modelIn(SVXEvent& e) { return &dynamic_cast<SVXModelEvent&>(e).getModel(); }
const void* itemIn(SVXEvent& e) { return &dynamic_cast<SVXModelItemEvent&>(e).getItem(); }
const void* poseIn(SVXEvent& e) { return &dynamic_cast<SVXPoseEvent&>(e).getPose(); }
// Pairs with none(): both give null, so the subject comparison also holds for the row without a
// subject.
const void* nothingIn(SVXEvent&) { return nullptr; }

const std::vector<KindCase>& kindTable()
{
    // Each row passes the same picker to make and addressOf: row 8 builds its event on s.slice and
    // expects &s.slice. The preferences row needs a lambda because its event takes no subject,
    // which make() would always pass.
    static const std::vector<KindCase> table = {
        {0, "stackOpenEvent", make<SVXStackOpenEvent, stackOf>, stackIn, addressOf<stackOf>},
        {1, "stackCloseEvent", make<SVXStackCloseEvent, stackOf>, stackIn, addressOf<stackOf>},
        {2, "stackNameEvent", make<SVXStackNameEvent, stackOf>, stackIn, addressOf<stackOf>},
        {3, "stackFileNameEvent", make<SVXStackFileNameEvent, stackOf>, stackIn, addressOf<stackOf>},
        {4, "stackModifyEvent", make<SVXStackModifyEvent, stackOf>, stackIn, addressOf<stackOf>},
        {5, "stackRegistrationEvent", make<SVXStackRegistrationEvent, stackOf>, stackIn, addressOf<stackOf>},
        {6, "stackSliceSpacingEvent", make<SVXStackSliceSpacingEvent, stackOf>, stackIn, addressOf<stackOf>},
        {7, "stackImageCalibrationEvent", make<SVXStackImageCalibrationEvent, stackOf>, stackIn, addressOf<stackOf>},
        {8, "sliceAnnotationEvent", make<SVXSliceAnnotationEvent, sliceOf>, sliceIn, addressOf<sliceOf>},
        {9, "sliceLockEvent", make<SVXSliceLockEvent, sliceOf>, sliceIn, addressOf<sliceOf>},
        {10, "sliceNameEvent", make<SVXSliceNameEvent, sliceOf>, sliceIn, addressOf<sliceOf>},
        {11, "sliceSpacingEvent", make<SVXSliceSpacingEvent, sliceOf>, sliceIn, addressOf<sliceOf>},
        {12, "sliceImageCalibrationEvent", make<SVXSliceImageCalibrationEvent, sliceOf>, sliceIn, addressOf<sliceOf>},
        {13, "sliceItemSelectionEvent", make<SVXSliceItemSelectionEvent, sliceOf>, sliceIn, addressOf<sliceOf>},
        {14, "modelCreateEvent", make<SVXModelCreateEvent, modelOf>, modelIn, addressOf<modelOf>},
        {15, "modelDeleteEvent", make<SVXModelDeleteEvent, modelOf>, modelIn, addressOf<modelOf>},
        {16, "modelPropertiesEvent", make<SVXModelPropertiesEvent, modelOf>, modelIn, addressOf<modelOf>},
        {17, "modelItemCreateEvent", make<SVXModelItemCreateEvent, itemOf>, itemIn, addressOf<itemOf>},
        {18, "modelItemDeleteEvent", make<SVXModelItemDeleteEvent, itemOf>, itemIn, addressOf<itemOf>},
        {19, "modelItemVertexEvent", make<SVXModelItemVertexEvent, itemOf>, itemIn, addressOf<itemOf>},
        {20, "modelItemAttributeEvent", make<SVXModelItemAttributeEvent, itemOf>, itemIn, addressOf<itemOf>},
        {21, "modelItemSelectEvent", make<SVXModelItemSelectEvent, itemOf>, itemIn, addressOf<itemOf>},
        {22, "modelItemConvertEvent", make<SVXModelItemConvertEvent, itemOf>, itemIn, addressOf<itemOf>},
        {23, "poseCreateEvent", make<SVXPoseCreateEvent, poseOf>, poseIn, addressOf<poseOf>},
        {24, "poseDeleteEvent", make<SVXPoseDeleteEvent, poseOf>, poseIn, addressOf<poseOf>},
        {25, "preferencesEvent", [](Subjects&) { return std::unique_ptr<SVXEvent>(new SVXPreferencesEvent); },
         nothingIn, none},
    };
    return table;
}

// A model event built without a model.
class ModelessEvent : public SVXModelEvent
{
public:
    // Shares the number of modelCreateEvent, but the event is never sent, so no handler is chosen
    // from it.
    int type() const override { return 14; }
};

} // namespace

TEST(SVXEventKinds, EachKindHasItsNumberHandlerAndSubject)
{
    std::vector<Delivery> log;
    // Declared after the log it writes to, so it is destroyed first.
    RecordingClient client("R", log);
    Subjects subjects;
    ASSERT_EQ(kindTable().size(), 26u);
    for (const KindCase& row : kindTable()) {
        // Leaves only this row's delivery in the log, so that log[0] below belongs to it.
        log.clear();
        std::unique_ptr<SVXEvent> event = row.make(subjects);
        EXPECT_EQ(event->type(), row.kind) << row.handler;
        EXPECT_EQ(event->getSender(), nullptr) << row.handler;
        EXPECT_EQ(row.subject(*event), row.expected(subjects)) << row.handler;
        SVXEventServer::notifyEvent(*event);
        // Stops the test here because log[0] is read next. A size of exactly one also shows that
        // no second handler was called for the event.
        ASSERT_EQ(log.size(), 1u) << row.handler;
        EXPECT_EQ(log[0].handler, row.handler);
        // Compares identity: the client must be handed this very event, not a copy.
        EXPECT_EQ(log[0].subject, event.get()) << row.handler;
    }
}

// Tries one event class per family. Two sets of subjects give distinct addresses, so a setter that
// did nothing would be noticed.
TEST(SVXEventKinds, SettersReplaceTheSubject)
{
    Subjects first;
    Subjects second;
    SVXSliceNameEvent slice(first.slice);
    slice.setSlice(second.slice);
    EXPECT_EQ(&slice.getSlice(), &second.slice);
    SVXModelDeleteEvent model(first.model);
    model.setModel(second.model);
    EXPECT_EQ(&model.getModel(), &second.model);
    SVXModelItemVertexEvent item(first.item);
    item.setItem(second.item);
    EXPECT_EQ(&item.getItem(), &second.item);
    SVXPoseDeleteEvent pose(first.pose);
    pose.setPose(second.pose);
    EXPECT_EQ(&pose.getPose(), &second.pose);
    alignas(16) unsigned char otherToken[16];
    SVXStackModifyEvent stack(someStack());
    stack.setStack(*reinterpret_cast<SVXStack*>(otherToken));
    EXPECT_EQ(static_cast<const void*>(&stack.getStack()), otherToken);
}

TEST(SVXEventKinds, ModelEventWithoutModelRaises)
{
    ModelessEvent event;
    // The getter returns a reference and so cannot report a missing model as null; it has to raise
    // instead.
    expectError<ProgramError>([&] { event.getModel(); }, "Model& SVXModelEvent::getModel()", "Model is null");
}

TEST(SVXEventKinds, LockFlagPayload)
{
    StackSlice slice;
    SVXSliceLockEvent event(slice);
    EXPECT_FALSE(event.isLockOn());
    event.setLockOn(true);
    EXPECT_TRUE(event.isLockOn());
    // Switching back off catches a setter that ignores its argument and only turns the flag on.
    event.setLockOn(false);
    EXPECT_FALSE(event.isLockOn());
}

TEST(SVXEventKinds, SelectionSummaryPayloadIsACopy)
{
    StackSlice slice;
    Model model;
    auto* item = new ModelItem;
    item->setModel(&model);
    item->setSlice(&slice);
    item->attach();
    Vector<int> point(2);
    for (int i = 0; i < 3; ++i) item->appendVertex(point);
    item->selection.set(true);

    SVXSliceItemSelectionEvent event(slice);
    EXPECT_TRUE(event.getSelectionInfo().emptySelection());
    EXPECT_EQ(event.getSelectionInfo().getSlice(), nullptr);
    StackSliceSelectionInfo info;
    info.setSlice(&slice);
    // The summary must hold a selection here, otherwise the checks after the change would prove
    // nothing.
    ASSERT_FALSE(info.emptySelection());
    event.setSelectionInfo(info);
    // Later changes of the summary do not reach the event's copy.
    item->selection.set(false);
    // The summary follows the item only when updated. Once it has turned empty while the event's
    // stays filled, the two are shown to be separate.
    info.update();
    EXPECT_TRUE(info.emptySelection());
    EXPECT_FALSE(event.getSelectionInfo().emptySelection());
    EXPECT_EQ(event.getSelectionInfo().getSlice(), &slice);
}

TEST(SVXEventKinds, OldPropertiesPayload)
{
    Model model;
    SVXModelPropertiesEvent event(model);
    EXPECT_EQ(event.getOldProperties(), ModelProperties());
    EXPECT_FALSE(event.getOldProperties().definesGeometry());
    EXPECT_FALSE(event.getOldItemProperties().definesAny());

    // The old values must be stored before the model changes. Geometry then goes from Polygon to
    // Polypoint and line width from 1 to 7, yet the event still reports Polygon and 1, so it holds
    // copies rather than references.
    event.setOldProperties(model.getProperties());
    event.setOldItemProperties(model.getItemProperties());
    model.getProperties().setGeometry(Polypoint);
    model.getItemProperties().setLineWidth(7.0f);
    EXPECT_EQ(event.getOldProperties().getGeometry(), Polygon);
    EXPECT_EQ(event.getOldItemProperties().getLineWidth(), 1.0f);
}

TEST(SVXEventKinds, ConvertEventNamesBothModels)
{
    ModelItem item;
    Model source;
    Model destination;
    SVXModelItemConvertEvent event(item);
    // Both getters return pointers, since either model may be unset: null until its setter is
    // called, then the address of the object given.
    EXPECT_EQ(event.getSourceModel(), nullptr);
    EXPECT_EQ(event.getDestinationModel(), nullptr);
    event.setSourceModel(source);
    event.setDestinationModel(destination);
    EXPECT_EQ(event.getSourceModel(), &source);
    EXPECT_EQ(event.getDestinationModel(), &destination);
}

}  // namespace svxeventkinds_test

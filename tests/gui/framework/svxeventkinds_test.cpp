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

namespace {

// The stack events keep the stack's address only: any address stands for a stack.
alignas(16) unsigned char stackToken[16];
SVXStack& someStack() { return *reinterpret_cast<SVXStack*>(stackToken); }

struct Subjects {
    StackSlice slice;
    Model model;
    ModelItem item;
    Pose pose;
};

struct KindCase {
    int kind;
    const char* handler;
    std::function<std::unique_ptr<SVXEvent>(Subjects&)> make;
    // The object the event names, read back through its getter.
    std::function<const void*(SVXEvent&)> subject;
    const void* (*expected)(Subjects&);
};

template <class E>
std::unique_ptr<SVXEvent> makeStackEvent(Subjects&)
{
    return std::make_unique<E>(someStack());
}
template <class E>
std::unique_ptr<SVXEvent> makeSliceEvent(Subjects& s)
{
    return std::make_unique<E>(s.slice);
}
template <class E>
std::unique_ptr<SVXEvent> makeModelEvent(Subjects& s)
{
    return std::make_unique<E>(s.model);
}
template <class E>
std::unique_ptr<SVXEvent> makeItemEvent(Subjects& s)
{
    return std::make_unique<E>(s.item);
}
template <class E>
std::unique_ptr<SVXEvent> makePoseEvent(Subjects& s)
{
    return std::make_unique<E>(s.pose);
}

const void* stackOf(SVXEvent& e) { return &dynamic_cast<SVXStackEvent&>(e).getStack(); }
const void* sliceOf(SVXEvent& e) { return &dynamic_cast<SVXSliceEvent&>(e).getSlice(); }
const void* modelOf(SVXEvent& e) { return &dynamic_cast<SVXModelEvent&>(e).getModel(); }
const void* itemOf(SVXEvent& e) { return &dynamic_cast<SVXModelItemEvent&>(e).getItem(); }
const void* poseOf(SVXEvent& e) { return &dynamic_cast<SVXPoseEvent&>(e).getPose(); }
const void* nothing(SVXEvent&) { return nullptr; }

const void* theStack(Subjects&) { return stackToken; }
const void* theSlice(Subjects& s) { return &s.slice; }
const void* theModel(Subjects& s) { return &s.model; }
const void* theItem(Subjects& s) { return &s.item; }
const void* thePose(Subjects& s) { return &s.pose; }
const void* none(Subjects&) { return nullptr; }

const std::vector<KindCase>& kindTable()
{
    static const std::vector<KindCase> table = {
        {0, "stackOpenEvent", makeStackEvent<SVXStackOpenEvent>, stackOf, theStack},
        {1, "stackCloseEvent", makeStackEvent<SVXStackCloseEvent>, stackOf, theStack},
        {2, "stackNameEvent", makeStackEvent<SVXStackNameEvent>, stackOf, theStack},
        {3, "stackFileNameEvent", makeStackEvent<SVXStackFileNameEvent>, stackOf, theStack},
        {4, "stackModifyEvent", makeStackEvent<SVXStackModifyEvent>, stackOf, theStack},
        {5, "stackRegistrationEvent", makeStackEvent<SVXStackRegistrationEvent>, stackOf, theStack},
        {6, "stackSliceSpacingEvent", makeStackEvent<SVXStackSliceSpacingEvent>, stackOf, theStack},
        {7, "stackImageCalibrationEvent", makeStackEvent<SVXStackImageCalibrationEvent>, stackOf, theStack},
        {8, "sliceAnnotationEvent", makeSliceEvent<SVXSliceAnnotationEvent>, sliceOf, theSlice},
        {9, "sliceLockEvent", makeSliceEvent<SVXSliceLockEvent>, sliceOf, theSlice},
        {10, "sliceNameEvent", makeSliceEvent<SVXSliceNameEvent>, sliceOf, theSlice},
        {11, "sliceSpacingEvent", makeSliceEvent<SVXSliceSpacingEvent>, sliceOf, theSlice},
        {12, "sliceImageCalibrationEvent", makeSliceEvent<SVXSliceImageCalibrationEvent>, sliceOf, theSlice},
        {13, "sliceItemSelectionEvent", makeSliceEvent<SVXSliceItemSelectionEvent>, sliceOf, theSlice},
        {14, "modelCreateEvent", makeModelEvent<SVXModelCreateEvent>, modelOf, theModel},
        {15, "modelDeleteEvent", makeModelEvent<SVXModelDeleteEvent>, modelOf, theModel},
        {16, "modelPropertiesEvent", makeModelEvent<SVXModelPropertiesEvent>, modelOf, theModel},
        {17, "modelItemCreateEvent", makeItemEvent<SVXModelItemCreateEvent>, itemOf, theItem},
        {18, "modelItemDeleteEvent", makeItemEvent<SVXModelItemDeleteEvent>, itemOf, theItem},
        {19, "modelItemVertexEvent", makeItemEvent<SVXModelItemVertexEvent>, itemOf, theItem},
        {20, "modelItemAttributeEvent", makeItemEvent<SVXModelItemAttributeEvent>, itemOf, theItem},
        {21, "modelItemSelectEvent", makeItemEvent<SVXModelItemSelectEvent>, itemOf, theItem},
        {22, "modelItemConvertEvent", makeItemEvent<SVXModelItemConvertEvent>, itemOf, theItem},
        {23, "poseCreateEvent", makePoseEvent<SVXPoseCreateEvent>, poseOf, thePose},
        {24, "poseDeleteEvent", makePoseEvent<SVXPoseDeleteEvent>, poseOf, thePose},
        {25, "preferencesEvent", [](Subjects&) { return std::unique_ptr<SVXEvent>(new SVXPreferencesEvent); },
         nothing, none},
    };
    return table;
}

// A model event built without a model.
class ModelessEvent : public SVXModelEvent
{
public:
    int type() const override { return 14; }
};

} // namespace

TEST(SVXEventKinds, EachKindHasItsNumberHandlerAndSubject)
{
    std::vector<Delivery> log;
    RecordingClient client("R", log);
    Subjects subjects;
    ASSERT_EQ(kindTable().size(), 26u);
    for (const KindCase& row : kindTable()) {
        log.clear();
        std::unique_ptr<SVXEvent> event = row.make(subjects);
        EXPECT_EQ(event->type(), row.kind) << row.handler;
        EXPECT_EQ(event->getSender(), nullptr) << row.handler;
        EXPECT_EQ(row.subject(*event), row.expected(subjects)) << row.handler;
        SVXEventServer::notifyEvent(*event);
        ASSERT_EQ(log.size(), 1u) << row.handler;
        EXPECT_EQ(log[0].handler, row.handler);
        EXPECT_EQ(log[0].subject, event.get()) << row.handler;
    }
}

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
    expectError<ProgramError>([&] { event.getModel(); }, "Model& SVXModelEvent::getModel()", "Model is null");
}

TEST(SVXEventKinds, LockFlagPayload)
{
    StackSlice slice;
    SVXSliceLockEvent event(slice);
    EXPECT_FALSE(event.isLockOn());
    event.setLockOn(true);
    EXPECT_TRUE(event.isLockOn());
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
    ASSERT_FALSE(info.emptySelection());
    event.setSelectionInfo(info);
    // Later changes of the summary do not reach the event's copy.
    item->selection.set(false);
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
    EXPECT_EQ(event.getSourceModel(), nullptr);
    EXPECT_EQ(event.getDestinationModel(), nullptr);
    event.setSourceModel(source);
    event.setDestinationModel(destination);
    EXPECT_EQ(event.getSourceModel(), &source);
    EXPECT_EQ(event.getDestinationModel(), &destination);
}

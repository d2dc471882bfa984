/*
 * Tests how a stack reacts to events, how it announces its own changes, and how the shared server
 * lists, opens and closes stacks. Recorders log stack events in delivery order, so the tests can
 * check what was sent, by whom and in which nesting; their hooks look at the state while a
 * delivery is still running. A parameterized test sends one event kind at a time about one of two
 * stacks and checks that the other stays unmarked. The server tests share one process-wide list,
 * which their fixture empties again, and the last of them measures the memory returned when a
 * stack closes.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QtCore/QVariant>

#include "foundation/exception.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svximageserver.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxposeevent.h"
#include "gui/framework/svxsliceevent.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"
#include "gui/framework/svxstackserver.h"
#include "stack/pose.h"
#include "tests/common/tempdir.h"
#include "tests/gui/framework/actionworld.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxstack_test {

namespace {

// The stack is a client through a private base: the events it sends carry it so.
SVXEventClient* asClient(SVXStack& stack) { return (SVXEventClient*)&stack; }

// Handler calls about stacks, with their stack and sender, in delivery order.
struct StackHeard {
    std::string client;
    std::string what;
    const void* stack;
    SVXEventClient* sender;
};

// Logs the stack events it hears into a log owned by the test, which several recorders can share.
// It needs no explicit attach: the order in which recorders and stacks are constructed sets the
// order in which they are served, and the nested-delivery test below depends on that.
class StackRecorder : public SVXEventClient
{
public:
    StackRecorder(std::string name, std::vector<StackHeard>& log) : name_(std::move(name)), log_(log) {}
    // Detaches while the name, the log reference and the hook still exist, so no later event can
    // reach a half-destroyed recorder.
    ~StackRecorder() override { SVXEventServer::detach(*this); }

    // Runs inside the delivery, right after the entry is logged, so a test can examine the state
    // as it is at that moment. It may be empty.
    std::function<void(const std::string&)> hook;

    void stackOpenEvent(SVXStackOpenEvent& e) override { add("open", e); }
    void stackCloseEvent(SVXStackCloseEvent& e) override { add("close", e); }
    void stackFileNameEvent(SVXStackFileNameEvent& e) override { add("fileName", e); }
    void stackModifyEvent(SVXStackModifyEvent& e) override { add("modify", e); }
    void stackSliceSpacingEvent(SVXStackSliceSpacingEvent& e) override { add("stackSpacing", e); }
    void stackImageCalibrationEvent(SVXStackImageCalibrationEvent& e) override { add("stackCalibration", e); }
    void sliceSpacingEvent(SVXSliceSpacingEvent& e) override
    {
        // A slice event carries no stack of its own, so it is looked up through the slice. The
        // cast gives null if the slice's stack is not an SVXStack.
        log_.push_back({name_, "sliceSpacing", dynamic_cast<SVXStack*>(e.getSlice().getStack()), e.getSender()});
        if (hook) hook("sliceSpacing");
    }

    std::vector<std::string> whats() const
    {
        std::vector<std::string> out;
        for (const StackHeard& h : log_) out.push_back(h.client + ":" + h.what);
        return out;
    }

private:
    void add(const char* what, SVXStackEvent& e)
    {
        log_.push_back({name_, what, &e.getStack(), e.getSender()});
        if (hook) hook(what);
    }

    std::string name_;
    std::vector<StackHeard>& log_;
};

TEST(SVXStackTest, StartsEmptyWithItsOwnHistoryAndPanoramaServer)
{
    SVXStack stack;
    EXPECT_EQ(stack.getFilename(), "");
    EXPECT_FALSE(stack.isModified());
    EXPECT_FALSE(stack.registrationWindowOpen);
    EXPECT_EQ(stack.getNumSlices(), 0);
    EXPECT_FALSE(stack.history().isUndoable());
    EXPECT_FALSE(stack.history().isRedoable());
    EXPECT_EQ(stack.getPanoramaImageServer().getBaseSize(), QSize(256, 256));
    EXPECT_FALSE(stack.getPanoramaImageServer().isAutoDelete());
    EXPECT_EQ(stack.getReconstruction().getZMap().getSize(), 0);

    // A second stack shows that the history and the panorama server belong to one stack and are
    // not shared.
    SVXStack other;
    EXPECT_NE(&stack.history(), &other.history());
    EXPECT_NE(&stack.getPanoramaImageServer(), &other.getPanoramaImageServer());

    // Widgets keep stacks in item data.
    const QVariant data = QVariant::fromValue(&stack);
    EXPECT_EQ(data.value<SVXStack*>(), &stack);
}

TEST(SVXStackTest, FileNameEventOnlyForANewName)
{
    std::vector<StackHeard> log;
    SVXStack stack;
    StackRecorder recorder("r", log);
    // The name is empty from the start, so setting it to empty is no change and sends nothing.
    stack.setFilename("");
    EXPECT_TRUE(log.empty());
    stack.setFilename("a.sdf");
    stack.setFilename("a.sdf");
    ASSERT_EQ(recorder.whats(), (std::vector<std::string>{"r:fileName"}));
    EXPECT_EQ(log[0].stack, &stack);
    EXPECT_EQ(log[0].sender, asClient(stack));
    EXPECT_EQ(stack.getFilename(), "a.sdf");
    // A new file name alone does not count as a modification of the stack.
    EXPECT_FALSE(stack.isModified());
}

TEST(SVXStackTest, ModifyEventOnEveryCall)
{
    std::vector<StackHeard> log;
    SVXStack stack;
    StackRecorder recorder("r", log);
    // Unlike the file name, the flag is announced even if it keeps its value: false to false,
    // false to true and true to true give three events.
    stack.setModified(false);
    stack.setModified(true);
    stack.setModified(true);
    EXPECT_EQ(recorder.whats(), (std::vector<std::string>{"r:modify", "r:modify", "r:modify"}));
    for (const StackHeard& h : log) EXPECT_EQ(h.sender, asClient(stack));
    EXPECT_TRUE(stack.isModified());
}

// Two stacks, each with a slice, a model with an item and a pose; one event sent
// about stack a or about stack b.
struct TwoStacks {
    // The order matters: the slice and the model join their stack first, then the item is given
    // both and attached, which lets sendItem find it through the slice. None of this may mark a
    // stack, because the tests expect stack b to be unmodified without resetting it first.
    TwoStacks()
    {
        for (SVXStack* stack : {&a, &b}) {
            auto* slice = new StackSlice;
            slice->setName(stack == &a ? "a0" : "b0");
            slice->setImageSource(std::make_unique<ImageSourceFile>());
            stack->addSlice(slice);
            auto* model = new Model;
            stack->addModel(model);
            auto* item = new ModelItem;
            item->setModel(model);
            item->setSlice(slice);
            item->attach();
            Pose& pose = stack == &a ? poseA : poseB;
            pose.setStack(*stack);
        }
    }
    SVXStack a;
    SVXStack b;
    // Declared after the stacks, so the poses are destroyed before the stacks they were set to.
    Pose poseA;
    Pose poseB;
};

// One row of the table: the suffix of the test's name, the function that sends the event, and
// whether the stack concerned must be modified afterwards.
struct Reaction {
    const char* name;
    std::function<void(SVXStack&, Pose&)> send;
    bool marks;
};

// The send functions share one signature so that they all fit Reaction::send; each uses just the
// argument its event needs and builds the event on the stack, where it lives until delivery has
// ended.
template <class E>
void sendStack(SVXStack& s, Pose&)
{
    E e(s);
    SVXEventServer::notifyEvent(e);
}
template <class E>
void sendSlice(SVXStack& s, Pose&)
{
    E e(*s.getSlice(0));
    SVXEventServer::notifyEvent(e);
}
template <class E>
void sendModel(SVXStack& s, Pose&)
{
    E e(*s.getModel(0));
    SVXEventServer::notifyEvent(e);
}
// Reaches the item through the slice, so it relies on the attach done in TwoStacks.
template <class E>
void sendItem(SVXStack& s, Pose&)
{
    E e(*s.getSlice(0)->getItem(0));
    SVXEventServer::notifyEvent(e);
}
template <class E>
void sendPose(SVXStack&, Pose& pose)
{
    E e(pose);
    SVXEventServer::notifyEvent(e);
}

class SVXStackReactionTest : public testing::TestWithParam<Reaction>
{
};

// Sends the event about a, then about b. With SliceName, a becomes modified and b does not; after
// a is reset, the second event marks b and must leave a alone. With SliceLock, both stay
// unmodified throughout.
TEST_P(SVXStackReactionTest, MarksOnlyTheStackConcerned)
{
    const Reaction& r = GetParam();
    TwoStacks s;
    GetParam().send(s.a, s.poseA);
    EXPECT_EQ(s.a.isModified(), r.marks);
    EXPECT_FALSE(s.b.isModified());
    // Without this reset, a would still be marked by the first event, and the check after the
    // second one would prove nothing.
    s.a.setModified(false);
    GetParam().send(s.b, s.poseB);
    EXPECT_FALSE(s.a.isModified());
    EXPECT_EQ(s.b.isModified(), r.marks);
}

// A new event kind gets a row here with its expected mark. The function at the end turns the row's
// name into the test's suffix, so names must be unique and made of plain letters and digits.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, SVXStackReactionTest,
    testing::Values(Reaction{"StackOpen", sendStack<SVXStackOpenEvent>, false},
                    Reaction{"StackClose", sendStack<SVXStackCloseEvent>, false},
                    Reaction{"StackName", sendStack<SVXStackNameEvent>, true},
                    Reaction{"StackFileName", sendStack<SVXStackFileNameEvent>, false},
                    Reaction{"StackRegistration", sendStack<SVXStackRegistrationEvent>, false},
                    Reaction{"StackSliceSpacing", sendStack<SVXStackSliceSpacingEvent>, true},
                    Reaction{"StackImageCalibration", sendStack<SVXStackImageCalibrationEvent>, true},
                    Reaction{"SliceAnnotation", sendSlice<SVXSliceAnnotationEvent>, true},
                    Reaction{"SliceLock", sendSlice<SVXSliceLockEvent>, false},
                    Reaction{"SliceName", sendSlice<SVXSliceNameEvent>, true},
                    Reaction{"SliceSpacing", sendSlice<SVXSliceSpacingEvent>, true},
                    Reaction{"SliceImageCalibration", sendSlice<SVXSliceImageCalibrationEvent>, true},
                    Reaction{"SliceItemSelection", sendSlice<SVXSliceItemSelectionEvent>, false},
                    Reaction{"ModelCreate", sendModel<SVXModelCreateEvent>, true},
                    Reaction{"ModelDelete", sendModel<SVXModelDeleteEvent>, true},
                    Reaction{"ModelProperties", sendModel<SVXModelPropertiesEvent>, false},
                    Reaction{"ModelItemCreate", sendItem<SVXModelItemCreateEvent>, true},
                    Reaction{"ModelItemDelete", sendItem<SVXModelItemDeleteEvent>, true},
                    Reaction{"ModelItemVertex", sendItem<SVXModelItemVertexEvent>, true},
                    Reaction{"ModelItemAttribute", sendItem<SVXModelItemAttributeEvent>, true},
                    Reaction{"ModelItemSelect", sendItem<SVXModelItemSelectEvent>, false},
                    Reaction{"ModelItemConvert", sendItem<SVXModelItemConvertEvent>, true},
                    Reaction{"PoseCreate", sendPose<SVXPoseCreateEvent>, true},
                    Reaction{"PoseDelete", sendPose<SVXPoseDeleteEvent>, true}),
    [](const testing::TestParamInfo<Reaction>& info) { return std::string(info.param.name); });

// Checks nesting as well as content. The slice event reaches "before", then stack a, which
// recomputes and sends the stack spacing event from inside its handler. That one again reaches
// "before" first, then a itself, which marks itself and so sends the modify event to both
// recorders. Only then do the two outer deliveries go on to "after", innermost first.
TEST(SVXStackTest, SliceSpacingRecomputesThenAnnouncesTheStackInsideTheSliceDelivery)
{
    std::vector<StackHeard> log;
    // Constructed ahead of the stacks so that it is served before them; "after" is constructed
    // behind them for the opposite reason.
    StackRecorder before("before", log);
    TwoStacks s;
    StackRecorder after("after", log);
    s.a.getSlice(0)->setAbsolutePosition(7.5f);
    // The maps are recomputed before the stack-level event goes out.
    before.hook = [&](const std::string& what) {
        if (what == "stackSpacing") {
            EXPECT_EQ(s.a.getReconstruction().getZMap()[0], 7.5f);
        }
    };
    SVXSliceSpacingEvent event(*s.a.getSlice(0));
    SVXEventServer::notifyEvent(event);
    EXPECT_EQ(before.whats(),
              (std::vector<std::string>{"before:sliceSpacing", "before:stackSpacing", "before:modify", "after:modify",
                                        "after:stackSpacing", "after:sliceSpacing"}));
    for (const StackHeard& h : log) {
        EXPECT_EQ(h.stack, &s.a);
        // The test itself sent the slice event, so just the events that followed from it must name
        // the stack as sender.
        if (h.what != "sliceSpacing") {
            EXPECT_EQ(h.sender, asClient(s.a));
        }
    }
    EXPECT_TRUE(s.a.isModified());
}

TEST(SVXStackTest, SliceCalibrationAnnouncesTheStackCalibration)
{
    std::vector<StackHeard> log;
    TwoStacks s;
    StackRecorder recorder("r", log);
    SVXSliceImageCalibrationEvent event(*s.a.getSlice(0));
    SVXEventServer::notifyEvent(event);
    // The recorder comes after the stacks, so it hears the modify event sent by stack a while
    // handling the calibration event before it hears the calibration event itself. The slice event
    // is missing because the recorder has no handler for it.
    EXPECT_EQ(recorder.whats(), (std::vector<std::string>{"r:modify", "r:stackCalibration"}));
    EXPECT_TRUE(s.a.isModified());
}

TEST(SVXStackTest, DrawingAnItemSetsTheLastSegmentedSliceOfItsStackOnly)
{
    TwoStacks s;
    // Stack b gets a value of its own, so an event that wrongly reached it would show as "a0".
    // Setting the value does not mark b, as the last check requires.
    s.b.setLastSegmentedSlice("b0");
    auto* item = new ModelItem;
    item->setModel(s.a.getModel(0));
    item->setSlice(s.a.getSlice(0));
    // The item has a model and a slice but is not attached here, unlike those in TwoStacks;
    // applying the action has to bring about everything checked below.
    SVXItemCreationAction action(*item);
    action.apply();
    EXPECT_EQ(s.a.getLastSegmentedSlice(), "a0");
    EXPECT_TRUE(s.a.isModified());
    EXPECT_EQ(s.b.getLastSegmentedSlice(), "b0");
    EXPECT_FALSE(s.b.isModified());
}

TEST(SVXStackTest, FailedWriteChangesNothingAndSuccessfulWriteSavesThenRenames)
{
    TempDir dir;
    std::vector<StackHeard> log;
    SVXStack stack;
    stack.setFilename("old.sdf");
    stack.setModified(true);
    StackRecorder recorder("r", log);

    // The directory "missing" does not exist under the temporary one, so the file cannot be
    // created. The name, the flag and the log must then be as before.
    EXPECT_FALSE(stack.write(dir.file("missing/new.sdf")));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(stack.isModified());
    EXPECT_EQ(stack.getFilename(), "old.sdf");

    const std::string name = dir.file("new.sdf");
    // At the modify event the stack still has its old name, which proves that the flag is cleared
    // before the rename.
    recorder.hook = [&](const std::string& what) {
        if (what == "modify") {
            EXPECT_EQ(stack.getFilename(), "old.sdf");
        }
    };
    EXPECT_TRUE(stack.write(name));
    EXPECT_EQ(recorder.whats(), (std::vector<std::string>{"r:modify", "r:fileName"}));
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(stack.isModified());
    EXPECT_EQ(stack.getFilename(), name);

    // Saved again under the same name: no file name event.
    log.clear();
    // The hook expects the old name during a modify event and would fail now that the stack has
    // the new one.
    recorder.hook = nullptr;
    EXPECT_TRUE(stack.write(name));
    EXPECT_EQ(recorder.whats(), (std::vector<std::string>{"r:modify"}));
}

// The shared list, emptied of what a test opened.
class SVXStackServerTest : public testing::Test
{
protected:
    // Removing the first stack until none is left also covers tests that stopped early. Stacks
    // left behind would shift the indexes and counts of the next test, since the server is shared
    // by the whole process.
    ~SVXStackServerTest() override
    {
        SVXStackServer& server = SVXStackServer::stackServer;
        while (server.getNumStacks() > 0) server.removeStack(*server.getStack(0));
    }
    // The server takes the stack over: removeStack destroys it, so a test must not delete it or
    // use the reference after its removal.
    SVXStack& open()
    {
        auto* stack = new SVXStack;
        SVXStackServer::stackServer.addStack(*stack);
        return *stack;
    }
    SVXStackServer& server = SVXStackServer::stackServer;
};

TEST_F(SVXStackServerTest, NextAndPreviousWrapAround)
{
    SVXStack& a = open();
    // A single stack is its own neighbour in both directions.
    EXPECT_EQ(server.getNextStack(a), &a);
    EXPECT_EQ(server.getPreviousStack(a), &a);
    SVXStack& b = open();
    SVXStack& c = open();
    EXPECT_EQ(server.getNumStacks(), 3);
    EXPECT_EQ(server.getStack(0), &a);
    EXPECT_EQ(server.getStack(2), &c);
    EXPECT_EQ(server.getNextStack(a), &b);
    EXPECT_EQ(server.getNextStack(c), &a);
    EXPECT_EQ(server.getPreviousStack(a), &c);
    EXPECT_EQ(server.getPreviousStack(c), &b);
    // The const reference selects the const overloads, which must agree with the others.
    const SVXStackServer& constant = server;
    EXPECT_EQ(constant.getNextStack(b), &c);
    EXPECT_EQ(constant.getPreviousStack(b), &a);
    EXPECT_EQ(constant.getStack(1), &b);
}

TEST_F(SVXStackServerTest, OpenAndCloseEventsComeFromTheServer)
{
    std::vector<StackHeard> log;
    StackRecorder recorder("r", log);
    // Other tests in the same process add stacks too, so the count is compared with its value at
    // the start and not with zero.
    const int session = SVXStackServer::getSessionNumStacks();
    SVXStack& a = open();
    EXPECT_EQ(SVXStackServer::getSessionNumStacks(), session + 1);
    ASSERT_EQ(recorder.whats(), (std::vector<std::string>{"r:open"}));
    EXPECT_EQ(log[0].stack, &a);
    EXPECT_EQ(log[0].sender, &server);

    // The close event reaches every client while the stack is whole and listed.
    bool destroyed = false;
    // QObject emits this signal from its destructor, so the flag tells whether the stack is
    // already gone when the close event arrives.
    QObject::connect(&a, &QObject::destroyed, [&] { destroyed = true; });
    recorder.hook = [&](const std::string& what) {
        if (what != "close") return;
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(server.getNumStacks(), 1);
        EXPECT_EQ(server.getStack(0), &a);
    };
    // From here on the reference refers to a deleted object and must not be used.
    server.removeStack(a);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(server.getNumStacks(), 0);
    EXPECT_EQ(recorder.whats(), (std::vector<std::string>{"r:open", "r:close"}));
    EXPECT_EQ(log[1].sender, &server);
    // The count of stacks added never goes down: the next new stack gets a higher number.
    EXPECT_EQ(SVXStackServer::getSessionNumStacks(), session + 1);
    open();
    EXPECT_EQ(SVXStackServer::getSessionNumStacks(), session + 2);
}

TEST_F(SVXStackServerTest, UnlistedStacksAndBadIndexesAreRefused)
{
    std::vector<StackHeard> log;
    SVXStack& a = open();
    SVXStack loose;
    // Constructed after the stack is opened, so the log starts empty and would show a close event
    // sent by a refused removal.
    StackRecorder recorder("r", log);
    EXPECT_THROW(server.removeStack(loose), UsageError);
    EXPECT_THROW(server.getNextStack(loose), UsageError);
    EXPECT_THROW(server.getPreviousStack(loose), UsageError);
    // With one stack listed, index 0 is the last valid one; 1 lies just past the end.
    EXPECT_THROW(server.getStack(1), UsageError);
    EXPECT_THROW(server.getStack(-1), UsageError);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(server.getStack(0), &a);
}

// Resident pages of this process, in bytes (-1 when the system does not say); unused
// where the test below is skipped.
[[maybe_unused]] long long residentBytes()
{
    // The first two numbers are the total and the resident size, both in pages. With pages of 4096
    // bytes, 100 resident pages give 409600.
    std::ifstream in("/proc/self/statm");
    long long size = 0;
    long long resident = -1;
    if (!(in >> size >> resident)) return -1;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Small blocks that live as long as the stack that owns them.
class Blocks : public QObject
{
public:
    Blocks(QObject* owner, std::size_t count, std::size_t size) : QObject(owner)
    {
        for (std::size_t i = 0; i < count; ++i) {
            blocks.push_back(std::make_unique<char[]>(size));
            // Writing to the block makes its pages resident; memory that is allocated but
            // untouched need not show in the measurement.
            std::memset(blocks.back().get(), 1, size);
        }
    }
    std::vector<std::unique_ptr<char[]>> blocks;
};

// A closed stack gives what it held back to the system: 256 MiB in blocks of
// 16 KiB, which the heap would keep below a block allocated after them.
TEST_F(SVXStackServerTest, AClosedStackGivesItsMemoryBack)
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    GTEST_SKIP() << "the heap is not the C library's";
#else
    if (residentBytes() < 0) GTEST_SKIP() << "no resident size";
    // Blocks of this size stay below the size from which the C library by default maps memory
    // separately, so they come from the heap, where freeing alone need not shrink the process.
    const std::size_t size = 16 << 10;
    SVXStack& stack = open();
    // 256 MiB divided by 16 KiB makes 16384 blocks. The object is a child of the stack, so it is
    // deleted together with it.
    new Blocks(&stack, (256u << 20) / size, size);
    // Has to stay alive until the second measurement: it is the block allocated after the others
    // that keeps the top of the heap in use.
    auto last = std::make_unique<char[]>(size);
    std::memset(last.get(), 1, size);
    const long long held = residentBytes();
    server.removeStack(stack);
    const long long closed = residentBytes();
    // Asks for half of the 256 MiB, which leaves room for other changes in the process's memory
    // between the two readings.
    EXPECT_GT(held - closed, 128LL << 20) << held << " -> " << closed;
#endif
}

} // namespace

}  // namespace svxstack_test

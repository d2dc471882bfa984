// The event bus: 10^5 item events delivered to 100 clients beside one Qt signal with
// 100 connected slots. The undo history: push, undo and redo of 10^5 one-action
// steps beside QUndoStack with equivalent commands. Every handler and slot, every
// action and command does the same increment. Vertex edits: apply and revert of a
// step of 10^4 vertex moves on one item beside the same moves made directly, and
// undo and redo of a vertex-list replacement beside std::swap of two vectors. The
// slice list: filled from a stack of 10^4 slices beside QListWidget::addItems of
// the slice names.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QUndoCommand>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include "geometry/vertices.h"
#include "gui/framework/svxaction.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionlist.h"
#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxitemverticeschangeaction.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxmovevertexaction.h"
#include "gui/framework/svxslicelistwidget.h"
#include "gui/framework/svxstack.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

namespace {

// Each benchmark does its set-up before the timed loop, runs one mechanism inside it and
// afterwards compares a counter, a vertex, an element or a row count with the value the iterations
// must have left. A mismatch reports an error in place of a time. Handlers, slots, actions and
// commands hold a reference to a long that lives in the benchmark function, so that variable has
// to outlive them. The two list benchmarks create widgets and therefore call needApplication()
// first; the others create no application object.
constexpr int numEvents = 100000;
constexpr int numClients = 100;
constexpr int numSteps = 100000;

// The counter is held by reference and shared by all clients of a run. In eventBus it is declared
// before the clients and so is destroyed after them.
class CountingClient : public SVXEventClient
{
public:
    explicit CountingClient(long& count) : count_(count) {}
    // Detaching here means the server is told while the client is still a complete object, before
    // its base part is destroyed.
    ~CountingClient() override { SVXEventServer::detach(*this); }
    void modelItemVertexEvent(SVXModelItemVertexEvent& event) override
    {
        // The item is fetched from the event and its address kept alive for the optimizer, as the
        // Qt slot does with its pointer argument, so both sides read what was delivered.
        benchmark::DoNotOptimize(&event.getItem());
        ++count_;
    }

private:
    long& count_;
};

// Q_OBJECT in a .cpp file needs the moc output included in the same file, which is why
// guiframework.moc is included near the end.
class ItemSender : public QObject
{
    Q_OBJECT

signals:
    void itemChanged(ModelItem* item);
};

class CountingReceiver : public QObject
{
    Q_OBJECT

public:
    explicit CountingReceiver(long& count) : count_(count) {}

public slots:
    void onItemChanged(ModelItem* item)
    {
        benchmark::DoNotOptimize(item);
        ++count_;
    }

private:
    long& count_;
};

// The clients are created before the timed loop, while the event is constructed inside it, so its
// construction counts towards the cost of a delivery.
void eventBus(benchmark::State& state)
{
    long count = 0;
    std::vector<std::unique_ptr<CountingClient>> clients;
    for (int i = 0; i < numClients; ++i) clients.push_back(std::make_unique<CountingClient>(count));
    ModelItem item;
    for (auto _ : state) {
        for (int e = 0; e < numEvents; ++e) {
            SVXModelItemVertexEvent event(item);
            SVXEventServer::notifyEvent(event);
        }
    }
    // One iteration has to add 100000 * 100 = 10000000 to the counter; a client that missed a
    // single event makes the totals differ.
    if (count != static_cast<long>(state.iterations()) * numEvents * numClients) state.SkipWithError("lost events");
}
BENCHMARK(eventBus)->Unit(benchmark::kMillisecond);

void qtSignal(benchmark::State& state)
{
    long count = 0;
    ItemSender sender;
    std::vector<std::unique_ptr<CountingReceiver>> receivers;
    for (int i = 0; i < numClients; ++i) {
        receivers.push_back(std::make_unique<CountingReceiver>(count));
        // Sender and receiver live in the same thread, so the automatic connection calls the slot
        // directly inside emit. The count is complete when emit returns and no event loop is
        // needed.
        QObject::connect(&sender, &ItemSender::itemChanged, receivers.back().get(), &CountingReceiver::onItemChanged);
    }
    ModelItem item;
    for (auto _ : state) {
        for (int e = 0; e < numEvents; ++e) emit sender.itemChanged(&item);
    }
    if (count != static_cast<long>(state.iterations()) * numEvents * numClients) state.SkipWithError("lost signals");
}
BENCHMARK(qtSignal)->Unit(benchmark::kMillisecond);

// Both overrides call the base class first, so its share of the work is part of the measured time.
class CountingAction : public SVXAction
{
public:
    explicit CountingAction(long& value) : value_(value) {}
    void apply() override
    {
        SVXAction::apply();
        ++value_;
    }
    void revert() override
    {
        SVXAction::revert();
        --value_;
    }

private:
    long& value_;
};

// The base versions of redo() and undo() only run child commands. These commands have no children,
// so nothing is lost by not calling them.
class CountingCommand : public QUndoCommand
{
public:
    explicit CountingCommand(long& value) : value_(value) {}
    void redo() override { ++value_; }
    void undo() override { --value_; }

private:
    long& value_;
};

void actionHistory(benchmark::State& state)
{
    long value = 0;
    for (auto _ : state) {
        // The history is created and destroyed within the iteration, so its destruction is timed
        // too, as is that of the QUndoStack below. The value carries over from one iteration to
        // the next.
        SVXActionHistory history;
        for (int i = 0; i < numSteps; ++i) {
            // A step is opened and closed around every single action, so that one undo() takes
            // back one increment.
            history.openStep();
            history.push(new CountingAction(value), true);
            history.closeStep();
        }
        for (int i = 0; i < numSteps; ++i) history.undo();
        for (int i = 0; i < numSteps; ++i) history.redo();
    }
    // Pushing adds 100000, undoing takes it away and redoing adds it again, a net gain of 100000
    // per iteration. The total is right only if push() with true also applies the action.
    if (value != static_cast<long>(state.iterations()) * numSteps) state.SkipWithError("wrong value");
}
BENCHMARK(actionHistory)->Unit(benchmark::kMillisecond);

void qtUndoStack(benchmark::State& state)
{
    long value = 0;
    for (auto _ : state) {
        QUndoStack stack;
        // QUndoStack::push() takes ownership of the command and calls its redo() at once, so the
        // increment happens here without a separate call.
        for (int i = 0; i < numSteps; ++i) stack.push(new CountingCommand(value));
        for (int i = 0; i < numSteps; ++i) stack.undo();
        for (int i = 0; i < numSteps; ++i) stack.redo();
    }
    if (value != static_cast<long>(state.iterations()) * numSteps) state.SkipWithError("wrong value");
}
BENCHMARK(qtUndoStack)->Unit(benchmark::kMillisecond);

constexpr int numMoves = 10000;

Vector<int> point(int x, int y)
{
    Vector<int> v(2);
    v[0] = x;
    v[1] = y;
    return v;
}

// Vertex i is (offset + i, i % 97). The offset tells two lists apart by their first vertex: x is 0
// with offset 0 and 1 with offset 1.
Vertices<int> pointList(int n, int offset)
{
    Vertices<int> list(2, 0, n, 20);
    for (int i = 0; i < n; ++i) list.append(point(offset + i, i % 97));
    return list;
}

// A point item of n vertices in a model of its own.
struct PointItem {
    explicit PointItem(int n)
    {
        model.getProperties().setGeometry(Polypoint);
        item.setModel(&model);
        item.setVertices(pointList(n, 0));
    }
    // Declared before the item, so the model is destroyed after the item that was given its
    // address.
    Model model;
    ModelItem item;
};

// The actions are built once, outside the timing. Action i moves vertex i from (i, i % 97) to (-i,
// i), and the revert has to bring it back, so the last vertex ends with x = 9999 again and not
// -9999.
void moveVertexActions(benchmark::State& state)
{
    PointItem p(numMoves);
    SVXActionList step;
    for (int i = 0; i < numMoves; ++i) {
        auto* action = new SVXMoveVertexAction(p.item);
        action->setIndex(static_cast<unsigned>(i));
        action->setPoint(point(-i, i));
        step.append(action);
    }
    for (auto _ : state) {
        step.apply();
        step.revert();
    }
    if (p.item.getVertices().vertex(numMoves - 1)[0] != numMoves - 1) state.SkipWithError("wrong vertex");
}
BENCHMARK(moveVertexActions)->Unit(benchmark::kMicrosecond);

void moveVertexLoop(benchmark::State& state)
{
    PointItem p(numMoves);
    // Old and new positions are copied out beforehand, so the timed loop holds nothing but the
    // moveVertex() calls.
    std::vector<Vector<int>> from, to;
    for (int i = 0; i < numMoves; ++i) {
        from.push_back(p.item.getVertices().vertex(i));
        to.push_back(point(-i, i));
    }
    for (auto _ : state) {
        for (int i = 0; i < numMoves; ++i) p.item.moveVertex(i, to[static_cast<std::size_t>(i)]);
        // Moves back from the last vertex to the first, the order in which a sequence of edits is
        // undone.
        for (int i = numMoves - 1; i >= 0; --i) p.item.moveVertex(i, from[static_cast<std::size_t>(i)]);
    }
    if (p.item.getVertices().vertex(numMoves - 1)[0] != numMoves - 1) state.SkipWithError("wrong vertex");
}
BENCHMARK(moveVertexLoop)->Unit(benchmark::kMicrosecond);

void verticesChangeAction(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    PointItem p(n);
    SVXItemVerticesChangeAction action(p.item);
    action.setVertices(pointList(n, 1));
    // Applied once before the timing, so that the first revert() has something to take back. Each
    // iteration is then one undo and one redo and ends with the new list in place, whose first x
    // is 1.
    action.apply();
    for (auto _ : state) {
        action.revert();
        action.apply();
    }
    if (p.item.getVertices().vertex(0)[0] != 1) state.SkipWithError("wrong list");
}
BENCHMARK(verticesChangeAction)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void vectorSwap(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    // Two ints for each vertex, the same number of coordinates as in the lists of
    // verticesChangeAction.
    std::vector<int> a(2 * n, 0), b(2 * n, 1);
    for (auto _ : state) {
        // Swapping vectors exchanges their buffers without copying elements, so the time should
        // not depend on n. The DoNotOptimize calls keep the two swaps from cancelling out at
        // compile time.
        std::swap(a, b);
        benchmark::DoNotOptimize(a.data());
        std::swap(a, b);
        benchmark::DoNotOptimize(b.data());
    }
    if (a[0] != 0) state.SkipWithError("wrong vector");
}
BENCHMARK(vectorSwap)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

constexpr int numSlices = 10000;

// The widgets need an application object; without a display they draw off screen.
void needApplication()
{
    if (QApplication::instance()) return;
    // The platform plugin is chosen when QApplication is constructed, so the variable has to be
    // set before that. A value already given by the user is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for its whole life, so they are static like
    // the application itself.
    static int argc = 1;
    static char name[] = "bench_guiframework";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

// Every tenth slice registered, every seventh at its own spacing.
std::unique_ptr<SVXStack> sliceStack()
{
    auto stack = std::make_unique<SVXStack>();
    for (int i = 0; i < numSlices; ++i) {
        auto* slice = new StackSlice;
        slice->setName("section_" + std::to_string(i));
        // Slices 5, 15, 25 and so on are registered, and slices 3, 10, 17 and so on get their own
        // spacing; slice 45 is the first with both.
        if (i % 10 == 5) slice->setRegistration(Registration(1, 2, 0));
        if (i % 7 == 3) slice->setRelativePosition(2.5f);
        stack->addSlice(slice);
    }
    return stack;
}

void sliceListSetStack(benchmark::State& state)
{
    needApplication();
    const std::unique_ptr<SVXStack> stack = sliceStack();
    SVXSliceListWidget widget(nullptr);
    for (auto _ : state) {
        // The same widget is refilled in every iteration, so rows left from the previous fill have
        // to be replaced; rows that piled up would fail the count below.
        widget.setStack(*stack);
        benchmark::DoNotOptimize(&widget);
    }
    if (widget.list().count() != numSlices) state.SkipWithError("wrong row count");
}
BENCHMARK(sliceListSetStack)->Unit(benchmark::kMillisecond);

void listWidgetAddItems(benchmark::State& state)
{
    needApplication();
    const std::unique_ptr<SVXStack> stack = sliceStack();
    QStringList names;
    // The names are collected from the last slice down to slice 0, before the timing.
    for (int i = stack->getNumSlices() - 1; i >= 0; --i)
        names << QString::fromStdString(stack->getSlice(i)->getName());
    QListWidget list;
    for (auto _ : state) {
        // addItems() appends, so without clear() the list would grow by 10000 rows per iteration.
        // Removing the old rows is thus timed as well.
        list.clear();
        list.addItems(names);
        benchmark::DoNotOptimize(&list);
    }
    if (list.count() != numSlices) state.SkipWithError("wrong row count");
}
BENCHMARK(listWidgetAddItems)->Unit(benchmark::kMillisecond);

} // namespace

#include "guiframework.moc"

// The main from this macro creates no application object, which leaves that to needApplication().
BENCHMARK_MAIN();

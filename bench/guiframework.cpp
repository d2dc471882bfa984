// The event bus: 10^5 item events delivered to 100 clients beside one Qt signal with
// 100 connected slots. The undo history: push, undo and redo of 10^5 one-action
// steps beside QUndoStack with equivalent commands. Every handler and slot, every
// action and command does the same increment.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QObject>
#include <QtGui/QUndoCommand>
#include <QtGui/QUndoStack>

#include "gui/framework/svxaction.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

namespace {

constexpr int numEvents = 100000;
constexpr int numClients = 100;
constexpr int numSteps = 100000;

class CountingClient : public SVXEventClient
{
public:
    explicit CountingClient(long& count) : count_(count) {}
    ~CountingClient() override { SVXEventServer::detach(*this); }
    void modelItemVertexEvent(SVXModelItemVertexEvent& event) override
    {
        benchmark::DoNotOptimize(&event.getItem());
        ++count_;
    }

private:
    long& count_;
};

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
        QObject::connect(&sender, &ItemSender::itemChanged, receivers.back().get(), &CountingReceiver::onItemChanged);
    }
    ModelItem item;
    for (auto _ : state) {
        for (int e = 0; e < numEvents; ++e) emit sender.itemChanged(&item);
    }
    if (count != static_cast<long>(state.iterations()) * numEvents * numClients) state.SkipWithError("lost signals");
}
BENCHMARK(qtSignal)->Unit(benchmark::kMillisecond);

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
        SVXActionHistory history;
        for (int i = 0; i < numSteps; ++i) {
            history.openStep();
            history.push(new CountingAction(value), true);
            history.closeStep();
        }
        for (int i = 0; i < numSteps; ++i) history.undo();
        for (int i = 0; i < numSteps; ++i) history.redo();
    }
    if (value != static_cast<long>(state.iterations()) * numSteps) state.SkipWithError("wrong value");
}
BENCHMARK(actionHistory)->Unit(benchmark::kMillisecond);

void qtUndoStack(benchmark::State& state)
{
    long value = 0;
    for (auto _ : state) {
        QUndoStack stack;
        for (int i = 0; i < numSteps; ++i) stack.push(new CountingCommand(value));
        for (int i = 0; i < numSteps; ++i) stack.undo();
        for (int i = 0; i < numSteps; ++i) stack.redo();
    }
    if (value != static_cast<long>(state.iterations()) * numSteps) state.SkipWithError("wrong value");
}
BENCHMARK(qtUndoStack)->Unit(benchmark::kMillisecond);

} // namespace

#include "guiframework.moc"

BENCHMARK_MAIN();

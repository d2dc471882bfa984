/*
 * Gives tests of stack actions a small known stack, a way to freeze its contents and a listener
 * for what the actions broadcast. A test builds an ActionWorld, takes state() before and after
 * running an action, and compares the two with ==. An attached ActionRecorder meanwhile gathers
 * bus deliveries, and take() turns their subject addresses into the short names kept in the
 * world's map. States and records hold plain addresses, so equality means the same objects and not
 * just equal contents, and an address must not be followed once its object is gone.
 */
#ifndef TESTS_GUI_FRAMEWORK_ACTIONWORLD_H
#define TESTS_GUI_FRAMEWORK_ACTIONWORLD_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/vertices.h"
#include "gui/framework/svxaction.h"
#include "gui/framework/svxeventclient.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxsliceaction.h"
#include "gui/framework/svxstack.h"
#include "imaging/imagesourcefile.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

inline Vector<int> pt(int x, int y)
{
    Vector<int> v(2);
    v[0] = x;
    v[1] = y;
    return v;
}

// A list with storage of its own.
inline Vertices<int> pointList(const std::vector<std::pair<int, int>>& points)
{
    Vertices<int> list(2, 0, 20, 20);
    for (const auto& [x, y] : points) list.append(pt(x, y));
    return list;
}

// The points of a square walk, distinct, k = 0, 1, ...
inline std::vector<std::pair<int, int>> walk(int n, int offset)
{
    std::vector<std::pair<int, int>> points;
    // x grows by 3 at each step, which alone keeps the points distinct; y stays between offset and
    // offset + 16. walk(5, 10) gives (10,10), (13,11), (16,14), (19,19), (22,26).
    for (int k = 0; k < n; ++k) points.emplace_back(offset + 3 * k, offset + (k * k) % 17);
    return points;
}

inline std::vector<std::pair<int, int>> coordinates(const ModelItem& item)
{
    std::vector<std::pair<int, int>> out;
    // Copied into plain pairs, so that a snapshot keeps the old points when the item is edited
    // later.
    for (int i = 0; i < item.getSize(); ++i) out.emplace_back(item.getVertices().vertex(i)[0], item.getVertices().vertex(i)[1]);
    return out;
}

inline std::vector<bool> flags(const ModelItem& item)
{
    std::vector<bool> out;
    for (int i = 0; i < item.getSize(); ++i) out.push_back(item.selection.isSelected(i));
    return out;
}

inline void select(ModelItem& item, const std::vector<int>& indexes)
{
    // The reset, sized to the item's present vertex count, comes before the flags are set; each
    // index must be below that count.
    item.selection.reset(item.getSize());
    for (int i : indexes) item.selection.set(true, i, false);
}

// One bus delivery of an event or action about a model, an item or a slice.
struct Heard {
    std::string what;
    const void* subject;
    SVXEventClient* sender;
    const Model* source;
    const Model* destination;
    bool operator==(const Heard& o) const
    {
        return what == o.what && subject == o.subject && sender == o.sender && source == o.source &&
               destination == o.destination;
    }
};

// Records what the actions broadcast: model and item events with their subject and
// sender, the models of a conversion, and slice actions.
class ActionRecorder : public SVXEventClient
{
public:
    // Leaves the server before the object dies, so that no later event reaches a destroyed
    // recorder. Nothing here attaches it: the test must do that.
    ~ActionRecorder() override { SVXEventServer::detach(*this); }

    void modelCreateEvent(SVXModelCreateEvent& e) override { add("modelCreate", &e.getModel(), e); }
    void modelDeleteEvent(SVXModelDeleteEvent& e) override { add("modelDelete", &e.getModel(), e); }
    void modelItemCreateEvent(SVXModelItemCreateEvent& e) override { add("create", &e.getItem(), e); }
    void modelItemDeleteEvent(SVXModelItemDeleteEvent& e) override { add("delete", &e.getItem(), e); }
    void modelItemVertexEvent(SVXModelItemVertexEvent& e) override { add("vertex", &e.getItem(), e); }
    void modelItemAttributeEvent(SVXModelItemAttributeEvent& e) override { add("attribute", &e.getItem(), e); }
    void modelItemSelectEvent(SVXModelItemSelectEvent& e) override { add("select", &e.getItem(), e); }
    // The one handler that records the two models; the others leave them null.
    void modelItemConvertEvent(SVXModelItemConvertEvent& e) override
    {
        heard.push_back({"convert", &e.getItem(), e.getSender(), e.getSourceModel(), e.getDestinationModel()});
    }
    // The subject is the action itself, whose address the world's map does not hold, so take()
    // reports it as "sliceAction:new".
    void processSliceInsertionDeletionAction(SVXSliceInsertionDeletionAction& a) override
    {
        heard.push_back({"sliceAction", &a, nullptr, nullptr, nullptr});
    }

    // The kinds heard since the last take, with the subjects named.
    std::vector<std::string> take(const std::map<const void*, std::string>& names)
    {
        std::vector<std::string> out;
        for (const Heard& h : heard) {
            // An address absent from the map is an object the test has not named, for example an
            // item made by the action: its creation reads "create:new", while a vertex event on c
            // reads "vertex:c".
            const auto it = names.find(h.subject);
            out.push_back(h.what + ":" + (it == names.end() ? "new" : it->second));
        }
        // The returned text drops senders and conversion models, so the full records stay in last
        // until the next take.
        last = heard;
        heard.clear();
        return out;
    }

    std::vector<Heard> heard;
    std::vector<Heard> last;

private:
    void add(const char* what, const void* subject, SVXEvent& e)
    {
        heard.push_back({what, subject, e.getSender(), nullptr, nullptr});
    }
};

// Everything an action may change in a stack: per slice its items in order with
// their model, vertices, selection and properties; per model its items in order.
struct ItemState {
    // Item and model are compared by address, the rest by value, so an undo that put back an equal
    // copy in place of the deleted item would not match.
    const ModelItem* item;
    const Model* model;
    std::vector<std::pair<int, int>> vertices;
    std::vector<bool> selection;
    ModelItemProperties properties;
    bool operator==(const ItemState& o) const
    {
        return item == o.item && model == o.model && vertices == o.vertices && selection == o.selection &&
               properties == o.properties;
    }
};

struct StackState {
    // slices, sliceItems and depths run in parallel, and so do models and modelItems: one entry
    // per slice or per model, in stack order.
    std::vector<const StackSlice*> slices;
    std::vector<std::vector<ItemState>> sliceItems;
    std::vector<const Model*> models;
    std::vector<std::vector<const ModelItem*>> modelItems;
    std::vector<float> depths;
    bool operator==(const StackState& o) const
    {
        return slices == o.slices && sliceItems == o.sliceItems && models == o.models && modelItems == o.modelItems &&
               depths == o.depths;
    }
};

// GoogleTest finds this through argument-dependent lookup and prints both states when a comparison
// fails. Vertices appear as a count and properties not at all, so states that differ in those
// alone can print the same.
inline void PrintTo(const StackState& s, std::ostream* os)
{
    for (std::size_t i = 0; i < s.slices.size(); ++i) {
        *os << "\n slice " << s.slices[i] << " at " << s.depths[i] << ":";
        for (const ItemState& it : s.sliceItems[i]) {
            *os << " [" << it.item << " model " << it.model << " n=" << it.vertices.size() << " sel=";
            for (bool b : it.selection) *os << (b ? '1' : '0');
            *os << "]";
        }
    }
    for (std::size_t m = 0; m < s.models.size(); ++m) {
        *os << "\n model " << s.models[m] << ":";
        for (const ModelItem* it : s.modelItems[m]) *os << " " << it;
    }
}

inline StackState snapshot(const Stack& stack)
{
    StackState s;
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        const StackSlice* slice = stack.getSlice(i);
        s.slices.push_back(slice);
        s.depths.push_back(slice->getAbsolutePosition());
        std::vector<ItemState> items;
        for (int k = 0; k < slice->getNumItems(); ++k) {
            const ModelItem& item = *slice->getItem(k);
            // The model stored here is the item's own link, while modelItems below comes from the
            // model's list, so a change to one side of the link alone shows up as a difference.
            items.push_back({&item, item.getModel(), coordinates(item), flags(item), item.getProperties()});
        }
        s.sliceItems.push_back(items);
    }
    for (int m = 0; m < stack.getNumModels(); ++m) {
        const Model* model = stack.getModel(m);
        s.models.push_back(model);
        std::vector<const ModelItem*> items;
        for (int k = 0; k < model->getNumItems(); ++k) items.push_back(model->getItem(k));
        s.modelItems.push_back(items);
    }
    return s;
}

// A graphical stack of three slices with a contour model C, point models P and Q:
// on slice 0, in this order, a five-vertex contour c, a two-point item q of Q that
// holds exactly Q's item properties, and a ten-point set p; slice 1 holds a contour
// d, last item of C.
struct ActionWorld {
    ActionWorld()
    {
        stack = std::make_unique<SVXStack>();
        stack->setDefaultSliceSpacing(1.5f);
        // Slices come first, because newItem() looks them up by index.
        for (int i = 0; i < 3; ++i) {
            auto* slice = new StackSlice;
            slice->setName("s" + std::to_string(i));
            slice->setImageSource(std::make_unique<ImageSourceFile>());
            stack->addSlice(slice);
        }
        C = addModel("C", Polygon);
        P = addModel("P", Polypoint);
        Q = addModel("Q", Polypoint);
        // The order of these calls gives the order in the lists: c, q, p on slice 0, and c before
        // d in C. The offsets keep the items apart in x: 10 to 22, 300 to 303, 100 to 127 and 50
        // to 59. Slice 2 stays empty.
        c = addItem(*C, 0, walk(5, 10));
        // Settled before the copy two lines down, which is what makes q's properties equal to Q's.
        Q->getItemProperties().setDefaults();
        q = addItem(*Q, 0, walk(2, 300));
        q->setProperties(Q->getItemProperties());
        p = addItem(*P, 0, walk(10, 100));
        d = addItem(*C, 1, walk(4, 50));
        // Filled last, once the pointers are set. Objects made later by a test or an action are
        // missing from it and so read as "new".
        names = {{c, "c"}, {p, "p"}, {q, "q"}, {d, "d"}, {C, "C"}, {P, "P"}, {Q, "Q"}};
    }

    Model* addModel(const std::string& name, MPrimitive geometry)
    {
        auto* model = new Model;
        model->setName(name);
        model->getProperties().setGeometry(geometry);
        stack->addModel(model);
        return model;
    }

    ModelItem* newItem(Model& model, int slice, const std::vector<std::pair<int, int>>& points)
    {
        // The item knows its model and slice but is not attached; that is left to the caller. The
        // slice argument is an index into the stack, 0 to 2 in a fresh world.
        auto* item = new ModelItem;
        item->setModel(&model);
        item->setSlice(stack->getSlice(slice));
        item->setVertices(pointList(points));
        return item;
    }

    ModelItem* addItem(Model& model, int slice, const std::vector<std::pair<int, int>>& points)
    {
        ModelItem* item = newItem(model, slice, points);
        item->attach();
        return item;
    }

    // A slice for this stack, not in it yet, holding one point item of the model
    // listed by the slice only.
    StackSlice* newSlice(Model& model, ModelItem*& item)
    {
        auto* slice = new StackSlice;
        slice->setImageSource(std::make_unique<ImageSourceFile>());
        // The slice points to the stack although the stack does not list it; inserting it is left
        // to the test.
        slice->setStack(stack.get());
        item = new ModelItem;
        item->setModel(&model);
        item->setSlice(slice);
        item->setVertices(pointList(walk(3, 70)));
        // attachToSlice() and not attach(), because the model's own list must not hold the item
        // yet.
        item->attachToSlice();
        return slice;
    }

    StackState state() const { return snapshot(*stack); }

    // The raw pointers below are set once by the constructor and are not updated when an action
    // deletes an object.
    std::unique_ptr<SVXStack> stack;
    Model* C;
    Model* P;
    Model* Q;
    ModelItem* c;
    ModelItem* p;
    ModelItem* q;
    ModelItem* d;
    std::map<const void*, std::string> names;
};

#endif

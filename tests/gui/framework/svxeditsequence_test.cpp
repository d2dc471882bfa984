/*
 * Plays seeded random edits on a small stack and keeps its own snapshot of the document after
 * each, so that the undo history is measured against an independent record. The snapshots form a
 * list with an index for the current one. An edit cuts off what lies behind the index and appends,
 * while undo and redo only move it. After each such step the whole history is walked back and
 * forth and every document on the way is compared. The seed fixes the random draws, so a failing
 * sequence can be played again.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxinsertvertexaction.h"
#include "gui/framework/svxitemappendpointsaction.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxitemdeletionaction.h"
#include "gui/framework/svxitemselectionattributesaction.h"
#include "gui/framework/svxitemselectionconversionaction.h"
#include "gui/framework/svxitemverticeschangeaction.h"
#include "gui/framework/svxmodeldeletionaction.h"
#include "gui/framework/svxmovevertexaction.h"
#include "gui/framework/svxremoveselectionaction.h"
#include "gui/framework/svxremovevertexaction.h"
#include "gui/framework/svxselectionaction.h"
#include "gui/framework/svxsliceinsertiondeletionaction.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "stack/stackreader.h"
#include "tests/common/tempdir.h"
#include "tests/gui/framework/actionworld.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxeditsequence_test {

// Random sequences of the edits the slice editor's tools, the item dialog, the model
// filter and the slice commands record, with undo and redo of any depth, selection
// changes between them and saves. After every step: undoing everything gives back
// each earlier document in turn, redoing everything each later one, the stack is
// marked modified whenever it differs from its last save, and a saved file reads
// back as the document saved.

namespace {

// The document without selections and without the order of items in their lists:
// the slices in order, and per model of the stack its items, each with its slice,
// its vertices and its own properties.
struct Document {
    // One text per slice with its name and position; the order counts in the comparison.
    std::vector<std::string> slices;
    // The items are sorted texts under the key of their model, so the order of the models in the
    // stack does not count.
    std::map<std::string, std::vector<std::string>> models;
    bool operator==(const Document& o) const { return slices == o.slices && models == o.models; }
    bool operator!=(const Document& o) const { return !(*this == o); }
};

// Google Test finds this by argument-dependent lookup when it prints a mismatch, so it has to stay
// in the namespace of Document.
void PrintTo(const Document& d, std::ostream* os)
{
    for (const std::string& s : d.slices) *os << "\n slice " << s;
    for (const auto& [model, items] : d.models) {
        *os << "\n model " << model << ":";
        for (const std::string& item : items) *os << "\n   " << item;
    }
}

// Two points on slice "s" give "s | 1,2 3,4 | " followed by the properties. Two items count as
// equal when these texts are equal, so a property takes part only as far as its stream output
// shows it.
std::string itemKey(const std::string& slice, const std::vector<std::pair<int, int>>& points,
                    const ModelItemProperties& properties)
{
    std::ostringstream out;
    out << slice << " |";
    for (const auto& [x, y] : points) out << ' ' << x << ',' << y;
    out << " | " << properties;
    return out.str();
}

// Slices and models named by identity (the same objects must come back), or by name
// for a document read back from a file; a contour read back turns counter-clockwise,
// so a file's view turns every contour so.
Document document(const Stack& stack, bool byName)
{
    Document d;
    // Filled before the models are visited, because each item looks up the name of its slice here.
    std::map<const StackSlice*, std::string> sliceNames;
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        const StackSlice* slice = stack.getSlice(i);
        std::ostringstream name;
        if (byName)
            name << slice->getName();
        else
            name << slice;
        // Stored before the position is added, so an item's text names the slice alone. A slice
        // that changes its position then differs once, in the slice list, and not in all of its
        // items.
        sliceNames[slice] = name.str();
        name << " at " << slice->getAbsolutePosition();
        d.slices.push_back(name.str());
    }
    for (int m = 0; m < stack.getNumModels(); ++m) {
        const Model* model = stack.getModel(m);
        std::ostringstream name;
        if (byName)
            name << model->getName();
        else
            name << model;
        // The index operator makes an entry even for a model without items, so an empty model
        // still counts as part of the document.
        std::vector<std::string>& items = d.models[name.str()];
        for (int k = 0; k < model->getNumItems(); ++k) {
            const ModelItem& item = *model->getItem(k);
            const auto found = sliceNames.find(item.getSlice());
            // An item on a foreign slice gets a fixed text, which makes the snapshot differ
            // instead of failing here.
            const std::string slice = found == sliceNames.end() ? "(no slice of the stack)" : found->second;
            std::vector<std::pair<int, int>> points = coordinates(item);
            if (byName && model->getProperties().getGeometry() == Polygon) {
                // A scratch item is turned in place of the real one, so that taking a snapshot
                // does not alter the stack. The cast is needed because setModel takes a pointer to
                // a non-const model.
                ModelItem turned;
                turned.setModel(const_cast<Model*>(model));
                turned.setVertices(pointList(points));
                turned.setClockwise(false);
                points = coordinates(turned);
            }
            items.push_back(itemKey(slice, points, item.getProperties()));
        }
        // Undoing a deletion may put an item back at another place in its list. Sorting makes this
        // invisible, while two equal items still count as two.
        std::sort(items.begin(), items.end());
    }
    return d;
}

// Every item of a model is on a slice of the stack that lists it, and every item of
// a slice is listed by a model of the stack.
testing::AssertionResult consistent(const Stack& stack)
{
    // Compares addresses through the common base of models and slices, so the same search serves
    // both directions.
    auto lists = [](const ModelItemOwner& owner, const ModelItem* item) {
        for (int i = 0; i < owner.getNumItems(); ++i)
            if (owner.getItem(i) == item) return true;
        return false;
    };
    // Two passes are needed. This one starts from the models and finds items that their slice does
    // not list; the second starts from the slices and finds items that their model does not list.
    for (int m = 0; m < stack.getNumModels(); ++m) {
        const Model* model = stack.getModel(m);
        for (int k = 0; k < model->getNumItems(); ++k) {
            const ModelItem* item = model->getItem(k);
            if (item->getModel() != model) return testing::AssertionFailure() << "an item records another model";
            const StackSlice* slice = item->getSlice();
            // The null test comes first, as the slice is dereferenced in the last condition.
            if (!slice || stack.findSlice(slice) < 0 || !lists(*slice, item))
                return testing::AssertionFailure() << "an item of a model is not on a slice of the stack";
        }
    }
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        const StackSlice* slice = stack.getSlice(i);
        for (int k = 0; k < slice->getNumItems(); ++k) {
            const ModelItem* item = slice->getItem(k);
            if (item->getSlice() != slice || !item->getModel() || stack.findModel(item->getModel()) < 0 ||
                !lists(*item->getModel(), item))
                return testing::AssertionFailure() << "an item of a slice is not in a model of the stack";
        }
    }
    return testing::AssertionSuccess();
}

// Runs one random sequence on its own stack. Between steps states_[at_] equals the current
// document; the entries before it are reached by undo, those after it by redo. Selections are left
// out of the snapshots, so they may change at any time without breaking this rule.
class EditSequence
{
public:
    // The finished set-up becomes document 0, and undo() never goes behind it. The modified mark
    // is cleared last, because the set-up counts as saved. The directory is kept by reference and
    // must outlive the sequence.
    EditSequence(std::uint32_t seed, const TempDir& dir) : g_(seed), dir_(dir)
    {
        for (int i = 0; i < w_.stack->getNumSlices(); ++i) giveImage(*w_.stack->getSlice(i));
        L_ = w_.addModel("L", Polyline);
        w_.addItem(*L_, 2, walk(4, 20));
        states_.push_back(now());
        saved_ = states_.back();
        w_.stack->setModified(false);
    }

    // One random step; false when it failed its checks (the failure is added).
    bool step()
    {
        last_.clear();
        // Before one step in three the selections change without a record, so undo and redo also
        // meet items whose selection is not the one the edit left.
        if (chance(3)) changeSelections();
        // Of twenty values two undo, one redoes, one saves, and the other sixteen go to edit() as
        // 0 to 15.
        const int kind = pick(20);
        bool recorded = true;
        if (kind == 0 || kind == 1) {
            recorded = undo();
        } else if (kind == 2) {
            recorded = redo();
        } else if (kind == 3) {
            // Returns early because save() writes its own log line and makes its own checks.
            return save();
        } else {
            recorded = edit(kind - 4);
        }
        log_ << "\n  " << last_;
        // The drawn kind did not fit the present document, so nothing was recorded and there is
        // nothing to check. This is no failure.
        if (!recorded) return true;
        const Document current = now();
        // Checked in one direction: a document that came back to the saved one may still be marked
        // modified.
        if (current != saved_ && !w_.stack->isModified()) {
            ADD_FAILURE() << "differs from its last save but is not marked modified" << log_.str();
            return false;
        }
        return checkHistory();
    }

    std::string log() const { return log_.str(); }

private:
    // Gives 0 to n - 1, so n must be at least 1. The remainder is taken unsigned and cannot be
    // negative.
    int pick(int n) { return static_cast<int>(g_() % static_cast<std::uint32_t>(n)); }
    // True once in n draws on average: chance(3) in a third of the cases, chance(1) in all.
    bool chance(int n) { return pick(n) == 0; }
    // Coordinates run from 0 to 59 and so lie inside the images of 64 by 64.
    Vector<int> point() { return pt(pick(60), pick(60)); }

    // By identity, so a redone step must bring back the same slice and model objects and not equal
    // copies.
    Document now() const { return document(*w_.stack, false); }
    SVXActionHistory& history() { return w_.stack->history(); }

    // Writes a blank image to a file of its own and makes it the slice's source. The counter gives
    // each call a new file name, also for slices whose insertion is later undone.
    void giveImage(StackSlice& slice)
    {
        const std::string name = "image" + std::to_string(images_++) + ".tif";
        Image image(64, 64, 8);
        image.clear();
        ImageWriter().write(image, dir_.file(name), true);
        ImageSourceFile source;
        source.setFilename(dir_.file(name));
        slice.setImageSource(source);
    }

    // Walks the slices and not the models, and sorts items by whether their points are connected:
    // the first flag lets in contours and lines, the second loose points.
    std::vector<ModelItem*> items(bool contours, bool points)
    {
        std::vector<ModelItem*> out;
        for (int i = 0; i < w_.stack->getNumSlices(); ++i) {
            StackSlice* slice = w_.stack->getSlice(i);
            for (int k = 0; k < slice->getNumItems(); ++k) {
                ModelItem* item = slice->getItem(k);
                if (item->isConnected() ? contours : points) out.push_back(item);
            }
        }
        return out;
    }
    // Null when no item fits, which callers treat as a step that does nothing.
    ModelItem* anyItem(bool contours = true, bool points = true)
    {
        std::vector<ModelItem*> all = items(contours, points);
        return all.empty() ? nullptr : all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
    }
    // The fewest vertices an item may be left with: one for points, two for an open line, three
    // for a closed one. The removals in edit() are skipped when they would go below this.
    int minimum(const ModelItem& item) const
    {
        if (!item.isConnected()) return 1;
        return item.isClosed() ? 3 : 2;
    }

    // A random selection, as clicks and boxes of the selection tool leave it.
    void randomSelection(ModelItem& item)
    {
        // Sized to the item first, so that there is one flag per vertex. A quarter of the draws
        // then stay empty, a quarter take everything, and the rest select each vertex with even
        // odds, which can by chance give none or all as well.
        item.selection.reset(item.getSize());
        const int mode = pick(4);
        if (mode == 0) return;
        if (mode == 1) {
            item.selection.set(true);
            return;
        }
        for (int i = 0; i < item.getSize(); ++i)
            if (chance(2)) item.selection.set(true, i, false);
    }
    void changeSelections()
    {
        for (ModelItem* item : items(true, true))
            if (chance(2)) {
                // Applied but never pushed, and gone at the end of the block: the history must not
                // notice it.
                SVXSelectionAction action(*item);
                randomSelection(*item);
                action.setSelection(item->selection);
                action.apply();
            }
    }

    // The actions must have been applied already, since the snapshot is taken here. All of them go
    // between one openStep and closeStep, so that a single undo takes them back together, just as
    // at_ grows by one. Nothing here deletes them afterwards.
    void record(std::vector<SVXAction*> actions, const std::string& what)
    {
        history().openStep();
        for (SVXAction* a : actions) history().push(a, false);
        history().closeStep();
        // A new step ends what could be redone. With six documents and at_ at 3, the list is cut
        // to four, the new one becomes number 4, and the old 4 and 5 are gone.
        states_.resize(static_cast<std::size_t>(at_) + 1);
        states_.push_back(now());
        ++at_;
        last_ = what;
    }
    // Applies first, because record() takes its snapshot of the document as it finds it.
    template <class A>
    void applyAndRecord(A* action, const std::string& what)
    {
        action->apply();
        record({action}, what);
    }

    // Returns false when the kind does not fit the present document. In that case nothing may have
    // been recorded and the document must be unchanged; a new random selection is allowed, as
    // snapshots leave selections out.
    bool edit(int kind)
    {
        // These pointers stay here after a model has been deleted from the stack, which is why the
        // cases ask findModel before they put anything into one.
        Model* models[] = {w_.C, w_.P, w_.Q, L_};
        switch (kind) {
        case 0: { // drawing a contour
            Model* model = chance(2) ? w_.C : L_;
            if (w_.stack->findModel(model) < 0) return false;
            std::vector<std::pair<int, int>> points;
            // Three to seven points, so there are enough even for a closed contour.
            for (int i = 0, n = 3 + pick(5); i < n; ++i) points.emplace_back(pick(60), pick(60));
            ModelItem* item = w_.newItem(*model, pick(w_.stack->getNumSlices()), points);
            applyAndRecord(new SVXItemCreationAction(*item), "draw contour");
            return true;
        }
        case 1: { // drawing points: joined to a buddy item of the slice, or a new item
            Model* model = chance(2) ? w_.P : w_.Q;
            if (w_.stack->findModel(model) < 0) return false;
            std::vector<std::pair<int, int>> points;
            for (int i = 0, n = 1 + pick(4); i < n; ++i) points.emplace_back(pick(60), pick(60));
            const int s = pick(w_.stack->getNumSlices());
            ModelItem* drawn = w_.newItem(*model, s, points);
            StackSlice* slice = w_.stack->getSlice(s);
            // The first item of the slice with the same model and equal properties takes the new
            // points, so both ways of drawing points are reached as the slices fill up.
            ModelItem* buddy = nullptr;
            for (int k = 0; k < slice->getNumItems() && !buddy; ++k) {
                ModelItem* other = slice->getItem(k);
                if (other->getModel() == model && other->getProperties() == drawn->getProperties()) buddy = other;
            }
            if (buddy) {
                auto* append = new SVXItemAppendPointsAction(*buddy);
                append->setVertices(drawn->getVertices());
                // Its vertices have been handed to the append action, and the drawn item itself
                // never became part of the document.
                delete drawn;
                applyAndRecord(append, "append points");
            } else {
                applyAndRecord(new SVXItemCreationAction(*drawn), "draw points");
            }
            return true;
        }
        case 2: { // vertex insertion
            ModelItem* item = anyItem();
            if (!item) return false;
            auto* a = new SVXInsertVertexAction(*item);
            // One index more than there are vertices: with four of them 0 to 4 are drawn, and 4
            // means behind the last. Moving and removing draw from 0 to 3.
            a->setIndex(static_cast<unsigned>(pick(item->getSize() + 1)));
            a->setPoint(point());
            applyAndRecord(a, "insert vertex");
            return true;
        }
        case 3:
        case 4: { // vertex drag
            ModelItem* item = anyItem();
            if (!item) return false;
            auto* a = new SVXMoveVertexAction(*item);
            a->setIndex(static_cast<unsigned>(pick(item->getSize())));
            // One action is applied for each of up to three positions but recorded once, so its
            // undo must go back to the point before the drag and not to the last position but one.
            for (int i = 0, n = 1 + pick(3); i < n; ++i) {
                a->setPoint(point());
                a->apply();
            }
            // A drag that ends where it began leaves the document as it was. The action is deleted
            // here because the history never receives it.
            if (a->isNull()) {
                delete a;
                last_ = "null drag";
                return false;
            }
            record({a}, "move vertex");
            return true;
        }
        case 5: { // vertex removal
            ModelItem* item = anyItem();
            // At least one vertex more than the minimum is needed.
            if (!item || item->getSize() <= minimum(*item)) return false;
            auto* a = new SVXRemoveVertexAction(*item);
            a->setIndex(static_cast<unsigned>(pick(item->getSize())));
            applyAndRecord(a, "remove vertex");
            return true;
        }
        case 6: { // removal of the selection, or of the item selected whole
            ModelItem* item = anyItem();
            if (!item) return false;
            // An item without a selection gets a random one, which may again be empty; then there
            // is nothing to remove.
            if (item->selection.isEmpty()) randomSelection(*item);
            if (item->selection.isEmpty()) return false;
            // A selection of all vertices deletes the item instead of leaving one without
            // vertices.
            if (item->selection.isComplete()) {
                applyAndRecord(new SVXItemDeletionAction(*item), "delete selected item");
                return true;
            }
            // Counts what would remain. A closed contour of five vertices with three selected
            // would keep two, fewer than its three, so the step is skipped.
            int kept = 0;
            for (int i = 0; i < item->getSize(); ++i) kept += item->selection.isSelected(i) ? 0 : 1;
            if (kept < minimum(*item)) return false;
            applyAndRecord(new SVXRemoveSelectionAction(*item), "remove selection");
            return true;
        }
        case 7: { // item deletion
            ModelItem* item = anyItem();
            if (!item) return false;
            applyAndRecord(new SVXItemDeletionAction(*item), "delete item");
            return true;
        }
        case 8: { // contour processing: a new vertex list
            ModelItem* item = anyItem(true, false);
            if (!item) return false;
            std::vector<std::pair<int, int>> points;
            for (int i = 0, n = 3 + pick(6); i < n; ++i) points.emplace_back(pick(60), pick(60));
            auto* a = new SVXItemVerticesChangeAction(*item);
            // One time in three the list is the item's own. The step then changes nothing but is
            // still recorded, so two equal documents follow each other and undo must count both.
            a->setVertices(chance(3) ? item->getVertices() : pointList(points));
            applyAndRecord(a, "change vertices");
            return true;
        }
        case 9: { // contour split: two new items and the deletion of the old one
            ModelItem* item = anyItem(true, false);
            if (!item || item->getSize() < 4) return false;
            const std::vector<std::pair<int, int>> all = coordinates(*item);
            // The cut lies between 2 and the size less 2. With six vertices and a cut of 3, the
            // first piece takes vertices 0 to 2 and the second 2 to 5: both hold the vertex at the
            // cut, and neither has fewer than two.
            const std::size_t cut = 2 + static_cast<std::size_t>(pick(static_cast<int>(all.size()) - 3));
            std::vector<SVXAction*> actions;
            for (const auto& piece : {std::vector<std::pair<int, int>>(all.begin(), all.begin() + cut),
                                      std::vector<std::pair<int, int>>(all.begin() + cut - 1, all.end())}) {
                auto* part = new ModelItem;
                part->setModel(item->getModel());
                part->setSlice(item->getSlice());
                part->setVertices(pointList(piece));
                actions.push_back(new SVXItemCreationAction(*part));
            }
            // The old item goes last, after both pieces. The three actions are applied in this
            // order and recorded as one step.
            actions.push_back(new SVXItemDeletionAction(*item));
            for (SVXAction* a : actions) a->apply();
            record(actions, "split contour");
            return true;
        }
        case 10: { // conversion of the selection to another model
            ModelItem* item = anyItem();
            Model* destination = models[pick(4)];
            // The item's own model is no destination, and neither is one that is currently deleted
            // from the stack.
            if (!item || destination == item->getModel() || w_.stack->findModel(destination) < 0) return false;
            if (item->selection.isEmpty()) randomSelection(*item);
            if (item->selection.isEmpty()) return false;
            if (!item->selection.isComplete() && !item->isConnected()) {
                int kept = 0;
                for (int i = 0; i < item->getSize(); ++i) kept += item->selection.isSelected(i) ? 0 : 1;
                if (kept < 1) return false;
            }
            auto* a = new SVXItemSelectionConversionAction(*item);
            a->setModel(*destination);
            applyAndRecord(a, "convert selection");
            return true;
        }
        case 11:
        case 12: { // item dialog: new properties for the selection
            ModelItem* item = anyItem();
            if (!item) return false;
            if (chance(2)) randomSelection(*item);
            // Loose points need a selection here, while a connected item takes the properties with
            // an empty one too.
            if (!item->isConnected() && item->selection.isEmpty()) return false;
            ModelItemProperties properties;
            if (chance(2)) properties.setLineWidth(static_cast<float>(1 + pick(5)));
            if (chance(2)) properties.setPointSize(static_cast<float>(1 + pick(5)));
            // With neither property drawn there would be nothing to set. The width 7 lies outside
            // the drawn 1 to 5.
            if (!properties.definesAny()) properties.setLineWidth(7.0f);
            auto* a = new SVXItemSelectionAttributesAction(*item);
            a->setProperties(properties);
            applyAndRecord(a, "item dialog");
            return true;
        }
        case 13: { // model filter: the filtered selection removed, in one step
            ModelItem* item = anyItem(false, true);
            if (!item || item->getSize() < 2) return false;
            auto* selection = new SVXSelectionAction(*item);
            ModelItemSelection filtered;
            filtered.reset(item->getSize());
            // The last point is never selected, so at least one stays. The fallback to point 0
            // keeps to this, because the item has two points or more.
            for (int i = 0; i < item->getSize() - 1; ++i)
                if (chance(2)) filtered.set(true, i, false);
            if (filtered.isEmpty()) filtered.set(true, 0, false);
            selection->setSelection(filtered);
            // Applied before the removal is made, because the removal is given only the item and
            // has to find the filtered selection on it.
            selection->apply();
            auto* removal = new SVXRemoveSelectionAction(*item);
            removal->apply();
            record({selection, removal}, "model filter selection");
            return true;
        }
        case 14: { // model filter: a model removed
            // At least one model must stay, and the extra draw makes this edit rare, so that a
            // sequence does not soon run out of items.
            if (w_.stack->getNumModels() < 2 || !chance(3)) return false;
            Model* model = w_.stack->getModel(pick(w_.stack->getNumModels()));
            applyAndRecord(new SVXModelDeletionAction(*w_.stack, *model), "delete model");
            return true;
        }
        default: { // slice insertion from image files, or slice deletion
            // Deletes only while there is more than one slice, so the stack never becomes empty;
            // with one slice left this case inserts.
            if (chance(2) && w_.stack->getNumSlices() > 1) {
                const int position = pick(w_.stack->getNumSlices());
                auto* a = new SVXSliceInsertionDeletionAction(*w_.stack->getSlice(position));
                a->setDeletionMode();
                a->setSlicePosition(position);
                applyAndRecord(a, "delete slice");
                return true;
            }
            // The position may be one past the last slice, which appends.
            const int position = pick(w_.stack->getNumSlices() + 1);
            std::vector<SVXAction*> actions;
            for (int i = 0, n = 1 + pick(2); i < n; ++i) {
                auto* slice = new StackSlice;
                giveImage(*slice);
                // The counter was already raised by giveImage, so the slice with image3.tif is
                // called "n4". No two inserted slices share a name, which the comparison by name
                // after a save relies on.
                slice->setName("n" + std::to_string(images_));
                slice->setStack(w_.stack.get());
                auto* a = new SVXSliceInsertionDeletionAction(*slice);
                a->setInsertionMode();
                a->setSlicePosition(position + i);
                // Applied within the loop, because the next slice goes to the position behind this
                // one.
                a->apply();
                actions.push_back(a);
            }
            record(actions, "insert slices");
            return true;
        }
        }
    }

    // Takes back between one step and all of them. The snapshots behind at_ stay for a later redo.
    bool undo()
    {
        if (at_ == 0) return false;
        const int n = 1 + pick(at_);
        for (int i = 0; i < n; ++i) history().undo();
        at_ -= n;
        last_ = "undo " + std::to_string(n);
        return true;
    }
    // With six documents and at_ at 3 there are two steps to redo, and one or both are taken.
    bool redo()
    {
        const int available = static_cast<int>(states_.size()) - 1 - at_;
        if (available == 0) return false;
        const int n = 1 + pick(available);
        for (int i = 0; i < n; ++i) history().redo();
        at_ += n;
        last_ = "redo " + std::to_string(n);
        return true;
    }

    // Saved, then read back into a new stack as a reopening would.
    bool save()
    {
        last_ = "save";
        // Logged before the work, so that the failures below already show the save as the last
        // step.
        log_ << "\n  " << last_;
        const std::string file = dir_.file("sequence.sdf");
        if (!w_.stack->write(file)) {
            ADD_FAILURE() << "the stack was not written" << log_.str();
            return false;
        }
        // Kept by identity, for the test of the modified mark in step(). The file is compared by
        // name further down, since the objects read back have other addresses.
        saved_ = now();
        EXPECT_FALSE(w_.stack->isModified());
        Stack reopened;
        StackReader reader;
        if (!reader.read(reopened, file) || reader.getNumFatalErrors() > 0) {
            ADD_FAILURE() << "the saved stack was not read back" << log_.str();
            return false;
        }
        EXPECT_EQ(document(reopened, true), document(*w_.stack, true)) << log_.str();
        // The expectations above do not stop the test by themselves; this turns a failed one into
        // the end of the sequence.
        return !testing::Test::HasFailure();
    }

    // Every earlier document by undo, every later one by redo, then back.
    bool checkHistory()
    {
        // The walk below passes through other documents and may change the mark on its way, so it
        // is put aside and restored at the end.
        const bool modified = w_.stack->isModified();
        // Reports both documents in full and always returns false, so that a caller can return its
        // result directly.
        auto differs = [this](int k, const char* how) {
            ADD_FAILURE() << how << " to document " << k << " of " << states_.size() - 1 << " (now at " << at_
                          << ") gives another document" << log_.str() << "\nexpected:"
                          << testing::PrintToString(states_[static_cast<std::size_t>(k)])
                          << "\nfound:" << testing::PrintToString(now());
            return false;
        };
        // Compared before the walk, so that a wrong edit is not blamed on undo.
        if (now() != states_[static_cast<std::size_t>(at_)]) return differs(at_, "the step");
        // The snapshots see items through the models alone. An item left behind on a slice would
        // escape them and is found here.
        if (!consistent(*w_.stack)) {
            ADD_FAILURE() << consistent(*w_.stack).message() << log_.str();
            return false;
        }
        // Three legs: back to document 0, forward to the last, and back to where the step had
        // ended. With at_ at 3 and a last document 5 that makes three undos, five redos and two
        // undos.
        for (int k = at_ - 1; k >= 0; --k) {
            history().undo();
            if (now() != states_[static_cast<std::size_t>(k)]) return differs(k, "undo");
        }
        const int last = static_cast<int>(states_.size()) - 1;
        for (int k = 1; k <= last; ++k) {
            history().redo();
            if (now() != states_[static_cast<std::size_t>(k)]) return differs(k, "redo");
        }
        for (int k = last - 1; k >= at_; --k) history().undo();
        if (now() != states_[static_cast<std::size_t>(at_)]) return differs(at_, "the way back");
        if (!consistent(*w_.stack)) {
            ADD_FAILURE() << consistent(*w_.stack).message() << log_.str();
            return false;
        }
        // The document is the one before the round trip; so is its mark.
        w_.stack->setModified(modified);
        return true;
    }

    std::mt19937 g_;
    const TempDir& dir_;
    ActionWorld w_;
    // The line model added to the world's own; held without ownership, and possibly no longer in
    // the stack.
    Model* L_ = nullptr;
    int images_ = 0;
    // Number 0 is the set-up; the size is one more than the steps that the history can undo and
    // redo together.
    std::vector<Document> states_;
    int at_ = 0;
    // The document of the last save, or the set-up while none has happened.
    Document saved_;
    std::string last_;
    // All steps so far, one per line, added to each failure message so that the way there can be
    // read.
    std::ostringstream log_;
};

TEST(EditSequenceTest, UndoAndRedoOfAnyDepthGiveBackEveryDocument)
{
    // A few hundred sequences, or as many as a bounded time allows.
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int run = 0;
    // The clock is read between sequences, so one that has begun is finished even beyond the
    // limit. On a slow machine fewer seeds run, but always the same ones from 1 upwards.
    for (std::uint32_t seed = 1; seed <= 300 && std::chrono::steady_clock::now() < stop; ++seed, ++run) {
        // A fresh directory for each sequence, declared first so that it outlives the object that
        // refers to it.
        TempDir dir;
        EditSequence sequence(seed, dir);
        bool ok = true;
        for (int step = 0; step < 24 && ok; ++step) {
            try {
                ok = sequence.step();
            } catch (const Exception& e) {
                // An exception from an edit becomes a failure with its log, and the loop ends in
                // the ordinary way.
                ADD_FAILURE() << e.getWhere() << ": " << e.getWhat() << sequence.log();
                ok = false;
            }
        }
        // Stops at the first failing sequence and names its seed, which is enough to run it again.
        ASSERT_TRUE(ok) << "seed " << seed;
    }
    EXPECT_GT(run, 0);
    // Puts the number of sequences into the test report, since it depends on the speed of the
    // machine.
    RecordProperty("sequences", run);
}

} // namespace

}  // namespace svxeditsequence_test

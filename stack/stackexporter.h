#ifndef STACK_STACKEXPORTER_H
#define STACK_STACKEXPORTER_H

#include <string>
#include <vector>

class Model;
class ModelItem;
class Stack;
template <class T>
class StackReconstruction;

// Writes the reconstructed surface of each contour model of a stack as an ASCII STL
// file, with the model's quad mesh beside it: D/S-M.stl and D/S-M.qm for a model M of
// a stack S exported into the directory D. Stack and model names are made safe as
// file-name components, so every file stays in D. A model of closed contours on at
// least two slices gives a closed solid with outward facets, its ends capped half a
// slice beyond the end contours by a triangulation of the end contours; open contours
// give their open strip. Passed over, with no file written and a reason: point
// models, branching models (two contours at one depth), models without contours, with
// a single contour or with a contour of fewer than 3 distinct points (2 for open
// contours), models whose quad mesh has fewer than 2 curves or 3 points a curve (2
// when open), closed models with a contour that crosses itself, as drawn or resampled
// to the mesh's width, or whose first or last resampled contour encloses no area,
// and unknown geometries.
class StackExporter
{
public:
    // A model passed over, and why, in words for the user.
    struct LeftOut
    {
        std::string name;
        std::string reason;
        bool operator==(const LeftOut&) const = default;
    };

    StackExporter() = default;

    // Every model in the stack's order; the first error ends the export, the files
    // written before it stay. Returns the models passed over, point models excepted.
    std::vector<LeftOut> export2AsciiSTL(const Stack& stack, const std::string& directory, bool overwrite) const;
    // One model, with a reconstruction bound to its stack and up to date. Without
    // overwrite an existing STL file raises FileWriteError " : file exists" and the
    // new file is put in place without replacing anything; with overwrite both files
    // are replaced whole. A file that cannot be written raises FileWriteError and
    // leaves no partial file. False when the model is passed over, with the reason in
    // reason when it is given.
    bool export2AsciiSTL(const Model& model, const StackReconstruction<float>& reconstruction,
                         const std::string& directory, const std::string& prefix, bool overwrite,
                         std::string* reason = nullptr) const;

    // The reason the export gives for a closed model whose contour, as drawn, crosses
    // or touches itself, when the item's contour does: "contour of slice 6 crosses
    // itself", by its slice's number in the stack counted from 1. Empty otherwise, and
    // for items of open contours or points, items of fewer than 3 distinct points and
    // items off the stack; the reconstruction is bound to the item's stack.
    static std::string crossing(const ModelItem& item, const StackReconstruction<float>& reconstruction);
};

#endif

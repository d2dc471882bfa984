#ifndef GEOMETRY_COORDINATERUNS_H
#define GEOMETRY_COORDINATERUNS_H

#include <cstddef>
#include <vector>

// Direct addressing of the coordinates of vertices 0 .. count - 1 of a storage whose
// vertices lie in runs of one length (the last one may be shorter), dim coordinates
// per vertex and each run contiguous, as the blocks of a vertex server built at its
// full size are: vertex v at bases[v / length] + dim (v % length).
template <class T>
class CoordinateRuns
{
public:
    // Whether the layout is of that kind, every vertex having dim coordinates; data(k)
    // and size(k) give the coordinates and their number of vertex k.
    template <class Data, class Size>
    bool build(int count, int dim, Data&& data, Size&& size)
    {
        bases_.clear();
        dim_ = static_cast<std::size_t>(dim);
        length_ = 0;
        if (count <= 0 || dim <= 0) return count <= 0;
        T* base = nullptr;
        std::size_t run = 0;
        for (int k = 0; k < count; ++k) {
            if (size(k) != dim) return false;
            T* p = data(k);
            if (base && p == base + dim_ * run) {
                ++run;
                continue;
            }
            // A new run starts only where the one before had the common length.
            if (base) {
                if (length_ == 0) length_ = run;
                if (run != length_) return false;
            }
            bases_.push_back(p);
            base = p;
            run = 1;
        }
        if (length_ == 0) length_ = run;
        return run <= length_;
    }

    // The coordinates of all the vertices in order, when they form one run.
    T* single() const { return bases_.size() == 1 ? bases_[0] : nullptr; }

    T* at(std::size_t v) const
    {
        if (bases_.size() == 1) return bases_[0] + dim_ * v;
        return bases_[v / length_] + dim_ * (v % length_);
    }

private:
    std::vector<T*> bases_;
    std::size_t dim_ = 0;
    std::size_t length_ = 0;
};

#endif

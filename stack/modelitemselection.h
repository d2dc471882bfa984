#ifndef STACK_MODELITEMSELECTION_H
#define STACK_MODELITEMSELECTION_H

#include <cstdint>
#include <vector>

// Per-vertex selection flags of a model item, in vertex order, packed 64 to a word.
// Bits beyond the last flag are always clear, so that counting and the emptiness
// and completeness tests work on whole words. Indexes are not checked: callers pass
// 0 up to the number of flags minus 1 (for insert, up to the number of flags).
class ModelItemSelection
{
public:
    ModelItemSelection();

    // Makes count clear flags (dropping or adding at the end); a negative count
    // keeps the number of flags and only clears them.
    void reset(int count);
    void set(bool value);
    // Clears every flag first when exclusive, then sets the flag at index.
    void set(bool value, int index, bool exclusive);
    void invert();

    bool isSelected(int index) const
    {
        return (words_[static_cast<unsigned>(index) >> 6] >> (static_cast<unsigned>(index) & 63u)) & 1u;
    }
    // The number of set flags.
    int getSize() const;
    bool isEmpty() const;
    bool isComplete() const;

    void insert(int index, bool value);
    void remove(int index);
    // Removes the flags first to last, both included.
    void remove(int first, int last);

private:
    using Word = std::uint64_t;
    static constexpr int wordBits = 64;

    static int wordCount(int flags) { return (flags + wordBits - 1) / wordBits; }
    void clearTail();

    std::vector<Word> words_;
    int count_;
};

#endif

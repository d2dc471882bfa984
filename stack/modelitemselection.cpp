#include "stack/modelitemselection.h"

#include <algorithm>
#include <bit>

namespace {

using Word = std::uint64_t;

// Mask of the bits below position b (0 to 63).
inline Word lowMask(unsigned b)
{
    return (Word(1) << b) - 1u;
}

}  // namespace

ModelItemSelection::ModelItemSelection() : count_(0) {}

void ModelItemSelection::clearTail()
{
    const unsigned used = static_cast<unsigned>(count_) & 63u;
    if (used != 0) words_.back() &= lowMask(used);
}

void ModelItemSelection::reset(int count)
{
    if (count >= 0 && count != count_) {
        count_ = count;
        words_.assign(static_cast<std::size_t>(wordCount(count)), 0u);
        return;
    }
    std::fill(words_.begin(), words_.end(), Word(0));
}

void ModelItemSelection::set(bool value)
{
    std::fill(words_.begin(), words_.end(), value ? ~Word(0) : Word(0));
    clearTail();
}

void ModelItemSelection::set(bool value, int index, bool exclusive)
{
    if (exclusive) std::fill(words_.begin(), words_.end(), Word(0));
    const unsigned i = static_cast<unsigned>(index);
    const Word bit = Word(1) << (i & 63u);
    if (value)
        words_[i >> 6] |= bit;
    else
        words_[i >> 6] &= ~bit;
}

void ModelItemSelection::invert()
{
    for (Word& w : words_) w = ~w;
    clearTail();
}

int ModelItemSelection::getSize() const
{
    int n = 0;
    for (const Word w : words_) n += std::popcount(w);
    return n;
}

bool ModelItemSelection::isEmpty() const
{
    return std::all_of(words_.begin(), words_.end(), [](Word w) { return w == 0u; });
}

bool ModelItemSelection::isComplete() const
{
    return getSize() == count_;
}

void ModelItemSelection::insert(int index, bool value)
{
    const int oldWords = static_cast<int>(words_.size());
    ++count_;
    if (wordCount(count_) > oldWords) words_.push_back(0u);
    const unsigned i = static_cast<unsigned>(index);
    const int first = static_cast<int>(i >> 6);
    // Every word above the one of the insertion point moves up by one bit, taking
    // the top bit of the word below; descending order reads each word before it is
    // overwritten.
    for (int j = static_cast<int>(words_.size()) - 1; j > first; --j)
        words_[j] = (words_[j] << 1) | (words_[j - 1] >> 63);
    const unsigned off = i & 63u;
    const Word w = words_[first];
    const Word low = lowMask(off);
    words_[first] = (w & low) | (Word(value) << off) | ((w & ~low) << 1);
}

void ModelItemSelection::remove(int index)
{
    remove(index, index);
}

void ModelItemSelection::remove(int first, int last)
{
    const unsigned k = static_cast<unsigned>(last - first + 1);
    const int n = static_cast<int>(words_.size());
    // The 64 flags from bit position p on; bits beyond the storage read as clear.
    auto window = [&](unsigned p) -> Word {
        const int j = static_cast<int>(p >> 6);
        const unsigned off = p & 63u;
        if (j >= n) return 0u;
        Word w = words_[j] >> off;
        if (off != 0 && j + 1 < n) w |= words_[j + 1] << (64u - off);
        return w;
    };
    const unsigned f = static_cast<unsigned>(first);
    const int firstWord = static_cast<int>(f >> 6);
    const Word keep = lowMask(f & 63u);
    const int newCount = count_ - static_cast<int>(k);
    const int newWords = wordCount(newCount);
    // New bit p (p >= first) is old bit p + k: word j takes the window at 64j + k,
    // which only reads words j and above, so ascending order works in place.
    for (int j = firstWord; j < newWords; ++j) {
        const Word w = window(static_cast<unsigned>(j) * 64u + k);
        words_[j] = j == firstWord ? (words_[j] & keep) | (w & ~keep) : w;
    }
    count_ = newCount;
    words_.resize(static_cast<std::size_t>(newWords));
    clearTail();
}

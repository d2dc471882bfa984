#include "geometry/blockcache.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/vertexserver.h"
#include "tests/common/heapprobe.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace blockcache_test {

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

// The cache on and empty for one test (whatever the build's default), then as before.
class BlockCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wasOn_ = BlockCache::setEnabled(true);
        BlockCache::clear();
    }
    void TearDown() override
    {
        BlockCache::clear();
        BlockCache::setEnabled(wasOn_);
    }

private:
    bool wasOn_ = false;
};

}  // namespace

TEST_F(BlockCacheTest, FreedLargeBlockServesTheNextRequestOfAtLeastHalfItsSize)
{
    void* block = BlockCache::allocate(kMiB);
    std::memset(block, 7, kMiB);
    BlockCache::release(block, kMiB);
    EXPECT_EQ(BlockCache::held(), kMiB);
    // Too small a request for it, and too large a one, come from the heap.
    EXPECT_EQ(BlockCache::take(kMiB / 2 - 1), nullptr);
    EXPECT_EQ(BlockCache::take(kMiB + 1), nullptr);
    void* again = BlockCache::allocate(600 * kKiB);
    EXPECT_EQ(again, block);
    EXPECT_EQ(BlockCache::held(), 0u);
    // Given back with the smaller size, it still counts with its own.
    BlockCache::release(again, 600 * kKiB);
    EXPECT_EQ(BlockCache::held(), kMiB);
    EXPECT_TRUE(BlockCache::clear());
    EXPECT_EQ(BlockCache::held(), 0u);
    EXPECT_FALSE(BlockCache::clear());
}

TEST_F(BlockCacheTest, SmallHugeOrDisabledBlocksAreNotKept)
{
    struct Case {
        std::size_t bytes;
        bool kept;
    };
    for (const Case c : {Case{256 * kKiB - 1, false}, Case{256 * kKiB, true}, Case{96 * kMiB, true},
                         Case{96 * kMiB + 1, false}}) {
        void* block = ::operator new(c.bytes);
        const bool kept = BlockCache::keep(block, c.bytes);
        EXPECT_EQ(kept, c.kept) << c.bytes;
        if (!kept) ::operator delete(block);
        BlockCache::clear();
    }
    // Turning it off gives back what it holds and keeps nothing more.
    BlockCache::release(BlockCache::allocate(kMiB), kMiB);
    EXPECT_TRUE(BlockCache::setEnabled(false));
    EXPECT_EQ(BlockCache::held(), 0u);
    void* block = ::operator new(kMiB);
    EXPECT_FALSE(BlockCache::keep(block, kMiB));
    ::operator delete(block);
    EXPECT_EQ(BlockCache::take(kMiB), nullptr);
    EXPECT_FALSE(BlockCache::setEnabled(true));
}

TEST_F(BlockCacheTest, OldestBlocksGoBackBeyondTheLimit)
{
    std::vector<void*> blocks;
    for (int k = 0; k < 4; ++k) blocks.push_back(::operator new(30 * kMiB));
    for (void* b : blocks) EXPECT_TRUE(BlockCache::keep(b, 30 * kMiB));
    // 120 MB given, at most 96 kept: the first block went back to the heap.
    EXPECT_EQ(BlockCache::held(), 90 * kMiB);
    std::vector<void*> taken;
    while (void* b = BlockCache::take(30 * kMiB)) taken.push_back(b);
    ASSERT_EQ(taken.size(), 3u);
    for (void* b : taken) EXPECT_NE(b, blocks[0]);
    for (void* b : taken) BlockCache::release(b, 30 * kMiB);
}

TEST_F(BlockCacheTest, ExhaustedHeapGetsTheKeptBlocksBack)
{
    HeapProbe probe;  // turns the cache off: on again, with one block kept
    BlockCache::setEnabled(true);
    BlockCache::release(BlockCache::allocate(kMiB), kMiB);
    ASSERT_EQ(BlockCache::held(), kMiB);
    // The first request to the heap fails: the kept block goes back, the second try
    // succeeds.
    probe.failAt(1);
    void* block = BlockCache::allocate(4 * kMiB);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(BlockCache::held(), 0u);
    ::operator delete(block);
    // With nothing kept the failure is the caller's.
    probe.failAt(1);
    EXPECT_THROW(BlockCache::allocate(4 * kMiB), std::bad_alloc);
}

TEST_F(BlockCacheTest, VertexStorageMadeAgainReusesItsBlocksAsZeros)
{
    const int n = 40000;
    const void* first = nullptr;
    for (int pass = 0; pass < 3; ++pass) {
        VertexServer<double> s(3, n, 0, 0);
        ASSERT_TRUE(s.inPlace());
        int begin, end;
        double* run = s.run(0, begin, end);
        if (pass == 0) first = run;
        // The second server lies in the first one's memory, as the third in the second's.
        if (pass > 0) {
            EXPECT_EQ(static_cast<const void*>(run), first);
        }
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) ASSERT_EQ(s[i][c], 0.0) << pass << " " << i;
        }
        for (int i = 0; i < n; ++i) s[i][0] = i + 1;
    }
}

}  // namespace blockcache_test

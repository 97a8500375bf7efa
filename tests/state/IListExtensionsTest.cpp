/*
 * Checks the shuffle for fairness and for keeping its contents. Every test seeds its own
 * generator, so a run repeats exactly and the statistical bounds cannot fail at random. Changing a
 * seed or the number of draws per shuffle changes the sequences behind these results.
 */
#include "state/IListExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(IListExtensionsTest, ShortListsStayAsTheyAreAndDrawNothing) {
    // Both generators share a seed, so their next numbers match only if the two shuffles drew
    // nothing from rng.
    engine::Random rng(7), reference(7);
    std::vector<int> empty;
    std::vector<std::string> one{"only"};
    IListExtensions::Shuffle(empty, rng);
    IListExtensions::Shuffle(one, rng);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<std::string>{"only"});
    EXPECT_EQ(rng.Next(), reference.Next());
}

TEST(IListExtensionsTest, TwoItemsSwapHalfTheTime) {
    engine::Random rng(2024);
    int swapped = 0;
    const int trials = 10000;
    for (int t = 0; t < trials; ++t) {
        std::vector<char> list{'a', 'b'};
        IListExtensions::Shuffle(list, rng);
        if (list[0] == 'b') ++swapped;
    }
    double share = double(swapped) / trials;
    // The standard deviation of the share is about 0.005 at 10000 trials, so these bounds lie ten
    // deviations from one half.
    EXPECT_GT(share, 0.45);
    EXPECT_LT(share, 0.55);
}

TEST(IListExtensionsTest, EveryOrderOfThreeIsEquallyLikely) {
    // Drawing j from the whole list instead of [i, n) favours some orders by up to 5/27 against 4/27.
    engine::Random rng(99);
    std::map<std::vector<int>, int> seen;
    const int trials = 60000;
    for (int t = 0; t < trials; ++t) {
        std::vector<int> list{1, 2, 3};
        IListExtensions::Shuffle(list, rng);
        ++seen[list];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) {
        double share = double(count) / trials;
        // A fair share is 1/6, about 0.167. The biased shares 4/27 (0.148) and 5/27 (0.185) both
        // fall outside these bounds.
        EXPECT_GT(share, 0.155) << order[0] << order[1] << order[2];
        EXPECT_LT(share, 0.178) << order[0] << order[1] << order[2];
    }
}

TEST(IListExtensionsTest, KeepsEveryItem) {
    engine::Random rng(5);
    std::vector<int> list(50);
    for (int i = 0; i < 50; ++i) list[size_t(i)] = i;
    IListExtensions::Shuffle(list, rng);
    // A copy is sorted because the last check needs the shuffled order intact.
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[size_t(i)], i);
    EXPECT_FALSE(std::is_sorted(list.begin(), list.end()));
}

}  // namespace

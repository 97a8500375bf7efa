/*
 * Checks that copies of a shared list use the same items until one of them changes, and that the
 * change then stays in that copy. Item addresses show whether storage is shared.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/SceneFile.h"

namespace {

using List = engine::SharedList<std::string>;

std::vector<std::string> Items(const List& list) { return {list.begin(), list.end()}; }

TEST(SharedListTest, ACopyThatChangesLeavesTheListItCameFromAlone) {
    List original;
    original.push_back("a");
    original.push_back("b");
    List grown = original, edited = original;
    // The const reference picks the const begin(), which hands out items for reading. The loop
    // over edited uses the non-const one, through which items can be written.
    const List& read = original;
    const std::string* shared = read.begin();

    grown.push_back("c");
    for (std::string& s : edited) s += "!";

    EXPECT_EQ(Items(original), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Items(grown), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Items(edited), (std::vector<std::string>{"a!", "b!"}));
    EXPECT_EQ(read.begin(), shared) << "the list copied from keeps its own items where they were";
}

TEST(SharedListTest, CopiesThatOnlyReadShareTheItems) {
    List original;
    original.push_back("a");
    const List copy = original;
    const List& read = original;
    // Equal addresses, not just equal text, prove that nothing was copied.
    EXPECT_EQ(copy.begin(), read.begin());
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy[0], "a");

    const List empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.begin(), empty.end());
}

}  // namespace

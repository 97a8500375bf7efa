/*
 * Places and objects are two lists of children that the component collects when enabled, shuffles
 * with the engine's generator and pairs index by index, moving each paired object onto its place.
 * The fixture builds both lists with chosen sizes, and Where() reads the pairing back from world
 * positions alone. The tests cover equal and unequal lists and a second enabling.
 */
#include "missions/ObjectPlacements.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "helpers/SceneFixture.h"
#include "platform/engine/Random.h"
#include "state/IListExtensions.h"

namespace {

// Places lie at z 0 and objects at z 100 and up, so no object starts on a place: P1 is at (20, 0,
// 0) and O1 at (20, 0, 101). Where() relies on this to tell moved from unmoved.
std::string Children(const std::string& prefix, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string(i ? ", " : "") + "{\"name\": \"" + prefix + std::to_string(i) + "\", \"position\": [" +
             std::to_string(10 * (i + 1)) + ", 0, " + std::to_string(prefix == "P" ? 0 : 100 + i) + "]}";
    return s;
}

class ObjectPlacementsTest : public SceneFixture {
   protected:
    void Scene(int places, int objects) {
        AddScene("Field", R"({"nodes": [
            {"name": "Places", "children": [)" +
                              Children("P", places) + R"(]},
            {"name": "Objects", "children": [)" +
                              Children("O", objects) + R"(]},
            {"name": "Placer",
             "components": [{"type": "ObjectPlacements", "Positions": "Places", "Objects": "Objects"}]}]})");
        Boot("Field");
    }
    ObjectPlacements& Placer() { return *At("Placer").GetComponent<ObjectPlacements>(); }
    // Names of the places the objects stand on, in object order; "-" for one that did not move.
    std::vector<std::string> Where(int objects) {
        std::vector<std::string> out;
        for (int i = 0; i < objects; ++i) {
            const engine::Node& o = At("Objects/O" + std::to_string(i));
            std::string at = "-";
            for (const auto& p : At("Places").Children())
                if (p->WorldPosition() == o.WorldPosition()) at = p->Name();
            out.push_back(at);
        }
        return out;
    }
};

TEST_F(ObjectPlacementsTest, PairsShuffledPlacesWithShuffledObjectsFromTheEngineGenerator) {
    Scene(4, 4);
    // The same draws from a generator with the run's seed: places first, then objects.
    engine::Random rng(1);
    std::vector<std::string> places{"P0", "P1", "P2", "P3"}, objects{"O0", "O1", "O2", "O3"};
    IListExtensions::Shuffle(places, rng);
    IListExtensions::Shuffle(objects, rng);
    std::vector<std::string> expected(4);
    // Turns the pairing into object order: if objects[0] is "O2" and places[0] is "P3", then
    // expected[2] becomes "P3".
    for (size_t i = 0; i < 4; ++i) expected[size_t(objects[i][1] - '0')] = places[i];
    EXPECT_EQ(Where(4), expected);
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 4u);
}

TEST_F(ObjectPlacementsTest, MorePlacesThanObjectsLeavesPlacesEmpty) {
    Scene(5, 2);
    std::vector<std::string> where = Where(2);
    EXPECT_NE(where[0], "-");
    EXPECT_NE(where[1], "-");
    EXPECT_NE(where[0], where[1]);
}

TEST_F(ObjectPlacementsTest, MoreObjectsThanPlacesLeavesTheSurplusWhereItStood) {
    Scene(2, 5);
    std::vector<std::string> where = Where(5);
    // Two places can take only two of the five objects, which leaves three unmoved, yet AllObjs
    // still lists all five.
    EXPECT_EQ(std::count(where.begin(), where.end(), "-"), 3);
    EXPECT_EQ(Placer().AllObjs.size(), 5u);
}

TEST_F(ObjectPlacementsTest, ASecondEnablingAppendsEverythingAgain) {
    Scene(3, 3);
    // Going inactive does not clear the lists, so the second enabling takes them from 3 entries to
    // 6.
    At("Placer").SetActive(false);
    At("Placer").SetActive(true);
    ASSERT_EQ(Placer().AllPos.size(), 6u);
    ASSERT_EQ(Placer().AllObjs.size(), 6u);
    std::multiset<std::string> names;
    for (const auto& p : Placer().AllPos) names.insert(p->Name());
    for (const char* n : {"P0", "P1", "P2"}) EXPECT_EQ(names.count(n), 2u) << n;
    // With every place listed twice, two objects may share one, so distinct places are not
    // required here.
    for (const std::string& at : Where(3)) EXPECT_NE(at, "-");
}

}  // namespace

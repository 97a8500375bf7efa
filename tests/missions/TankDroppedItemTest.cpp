/*
 * A drop picks one of its pickups at random as it is instantiated, shows only that one and gives
 * it the dashboard's pick panel. The tests spawn drops in a combat scene and look at them straight
 * away, since the choice is made on enabling and needs no frame. They also cover a drop without
 * pickups and a scene whose dashboard is inactive.
 */
#include "missions/TankDroppedItem.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "helpers/CombatScene.h"
#include "missions/vPickupItem.h"

namespace {

class TankDroppedItemTest : public combattest::CombatFixture {
   protected:
    void SetUp() override {
        BootMission(
            {.targets = combattest::At("EnemyBase", "B", 0, 40), .templates = R"(, "EmptyDrop": {"name": "EmptyDrop",
                         "components": [{"type": "TankDroppedItem", "AllAmmos": "EmptyDrop/Ammos"}],
                         "children": [{"name": "Ammos"}]})"});
        eng->Frame();
    }
    engine::Node& Drop(const std::string& name = "Drop") { return eng->Instantiate(name, {0, 0, 30}, engine::Quat{}); }
    // Takes the drop's first child as the holder of the pickups and returns the indices of the
    // active ones, which can be compared with random_nbr.
    static std::vector<size_t> Shown(const engine::Node& drop) {
        std::vector<size_t> shown;
        const engine::Node& ammos = drop.Child(0);
        for (size_t i = 0; i < ammos.ChildCount(); ++i)
            if (ammos.Child(i).ActiveSelf()) shown.push_back(i);
        return shown;
    }
};

TEST_F(TankDroppedItemTest, ShowsOneOfItsPickupsEachAsLikelyAsTheOthers) {
    // 1200 drops: 200 of each kind expected, with a spread of about 13.
    std::array<int, 6> counts{};
    for (int i = 0; i < 1200; ++i) {
        engine::Node& drop = Drop();
        std::vector<size_t> shown = Shown(drop);
        ASSERT_EQ(shown.size(), 1u) << "drop " << i;
        EXPECT_EQ(int(shown[0]), drop.GetComponent<TankDroppedItem>()->random_nbr);
        ++counts[shown[0]];
        drop.Destroy();
        // Running a frame every 100 drops lets the destroyed ones be cleared away instead of
        // piling up to 1200.
        if (i % 100 == 99) eng->Frame();
    }
    for (size_t k = 0; k < counts.size(); ++k) {
        // The limits lie 50 either side of 200, nearly four times the spread, so an even choice
        // should stay inside them.
        EXPECT_GT(counts[k], 150) << "child " << k;
        EXPECT_LT(counts[k], 250) << "child " << k;
    }
}

TEST_F(TankDroppedItemTest, TheChosenPickupOffersItselfOnTheDashboardsPickPanel) {
    engine::Node& drop = Drop();
    auto* item = drop.GetComponent<TankDroppedItem>();
    EXPECT_EQ(item->Can.Get(), &N("Canvas/Dashboard"));
    engine::Node& chosen = drop.Child(0).Child(size_t(item->random_nbr));
    EXPECT_EQ(chosen.GetComponent<vPickupItem>()->PickedItemPanel.Get(), &N("Canvas/Dashboard/Bar/PickPanel"));
    // The named and the numbered path must reach the same node, so moving the panel within the bar
    // fails here.
    EXPECT_EQ(&N("Canvas/Dashboard/Bar/PickPanel"), &N("Canvas/Dashboard/#0/#6"));
}

TEST_F(TankDroppedItemTest, ADropWithNothingToOfferShowsNothing) {
    engine::Node& drop = Drop("EmptyDrop");
    // The frames give later updates a chance to fail on the empty holder, not just the enabling.
    eng->Frames(2);
    EXPECT_EQ(drop.Child(0).ChildCount(), 0u);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_FALSE(N("Canvas/Dashboard/Bar/PickPanel").ActiveSelf());
}

TEST_F(TankDroppedItemTest, WithoutADashboardTheErrorSaysSo) {
    // The dashboard still exists, but the search accepts only an active one. The error comes from
    // within Drop(), so no frame follows.
    N("Canvas/Dashboard").SetActive(false);
    Drop();
    EXPECT_EQ(Errors(), std::vector<std::string>{
                            "[error] TankDroppedItem.OnEnable: no active \"Dashboard\" canvas in the scene"});
}

}  // namespace

// The content of the two tank scenes as the game's classes, the kits and the bot rely on it: one
// tank list everywhere, five launchers per tank with an unlimited first one, one health bar, the
// dashboard the drops and the bot find by name, levels that grow harder, and supplies on the field.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ads/RewardedHandler.h"
#include "helpers/GameRun.h"
#include "missions/AutoOff.h"
#include "missions/Base.h"
#include "missions/BulletsHandler.h"
#include "missions/CompletionPoint.h"
#include "missions/CutScene.h"
#include "missions/EnemyBlastEffect.h"
#include "missions/FuelHandler.h"
#include "missions/GunHanddle.h"
#include "missions/PlayerController.h"
#include "missions/TankDroppedItem.h"
#include "missions/vPickupItem.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Presentation.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/PathFollowerKit.h"
#include "platform/kits/WeaponKit.h"

namespace {

using Names = std::vector<std::string>;

// The order is the tank number: entry i is looked for on Tank_i and on the intro's child i.
const char* const kBodies[] = {"Jackal_Body", "Scorpion_Body", "Rhino_Body", "Mammoth_Body", "Titan_Body"};

// The materials worn by the node and everything under it.
std::set<std::string> Materials(const engine::Node& node) {
    // A set, so a material worn by several parts counts once, and count() gives just 0 or 1. Nodes
    // without a renderer add nothing themselves, but their children are still searched.
    std::set<std::string> out;
    if (auto* r = node.GetComponent<engine::MeshRenderer>()) out.insert(r->material.Name());
    for (const auto& child : node.Children()) out.merge(Materials(*child));
    return out;
}

// Turns a button's wired calls into text, in call order, so that a whole hook can be compared at
// once. A call with arguments reads "GunHanddle.SwitchWeapon[2]"; an empty list "[]" is dropped,
// which leaves "GunHanddle.Fire".
Names Ops(const engine::Hook& hook) {
    Names out;
    for (const auto& call : hook.Calls())
        out.push_back(call.type + "." + call.op + (call.args == "[]" ? "" : call.args));
    return out;
}

// The parameter is a scene name, so each TEST_P runs once per tank scene. GoogleTest builds a new
// fixture for each run, so no test sees changes another made to its GameRun.
class MissionContentTest : public ::testing::TestWithParam<const char*> {
   protected:
    void SetUp() override {
        run.Prefs().SetInt("LevelNo", 1);
        run.Boot(GetParam());
    }
    // Found by position, not by name; the dashboard test confirms through the pick panel's path
    // that this child is called Controls.
    engine::Node& Controls() { return run.At("Canvas/Dashboard").Child(0); }
    template <class T>
    T& C(const std::string& path) {
        T* c = run.At(path).GetComponent<T>();
        // A reference cannot be null, so a missing component throws. GoogleTest reports the
        // exception as a failure of this test, with the path in its text.
        if (!c) throw std::invalid_argument(path + " has no such component");
        return *c;
    }
    GameRun run;
};

TEST_P(MissionContentTest, FiveTanksEachWithFiveLaunchersTheirBodiesFlagsAndTheOneHealthBar) {
    const GamePlayController& gpc = run.Controller();
    ASSERT_EQ(gpc.All_Players.size(), 5u);
    const GunHanddle& guns = C<GunHanddle>("GunSystem");
    ASSERT_EQ(guns.weapon.size(), 5u);
    ASSERT_EQ(run.At("CutScene/AllTanks").ChildCount(), 5u);
    engine::Image* healthBar = Controls().FindChild("HealthBar")->GetComponent<engine::Image>();
    ASSERT_NE(healthBar, nullptr);
    for (size_t i = 0; i < 5; ++i) {
        engine::Node& tank = *gpc.All_Players[i].Tank;
        EXPECT_EQ(tank.Name(), "Tank_" + std::to_string(i));
        std::set<std::string> wears = Materials(tank);
        EXPECT_TRUE(wears.count(kBodies[i]) && wears.count("Tank_Flag")) << tank.Name();
        // The exterior material belongs to the last tank alone: it must be there for i = 4 and
        // absent for 0 to 3.
        EXPECT_EQ(wears.count("Titan_Exterior"), i == 4 ? 1u : 0u) << tank.Name();
        EXPECT_TRUE(Materials(run.At("CutScene/AllTanks").Child(i)).count(kBodies[i])) << "the intro's tank " << i;
        // Created or not, every tank names the dashboard's bar.
        auto* damage = tank.GetComponent<Vexa::PlayerController>();
        ASSERT_NE(damage, nullptr);
        EXPECT_EQ(damage->HealthBar.Get(), healthBar) << tank.Name();

        const WeaponKit::WeaponController& controller = *guns.weapon[i];
        // Ties the two lists together: entry i of the gun list must be the very controller under
        // tank i, or a selected tank would be matched with another tank's guns.
        EXPECT_EQ(tank.GetComponentInChildren<WeaponKit::WeaponController>(), &controller) << tank.Name();
        ASSERT_EQ(controller.launchers.size(), 5u) << tank.Name();
        Names kinds;
        for (size_t k = 0; k < 5; ++k) {
            const WeaponKit::GunLauncher& l = *controller.launchers[k];
            kinds.push_back(std::string(GlobalClass::KeyOf(l.WeaponName)));
            // Only launcher 0 may be unlimited, and the list of kinds below makes that the bullets
            // gun.
            EXPECT_EQ(l.unlimitedAmmo, k == 0) << tank.Name() << " launcher " << k;
            EXPECT_EQ(l.Ch_Type, GlobalClass::CharacterType::Player);
            EXPECT_GT(l.Range(), 0) << tank.Name() << " launcher " << k;
        }
        // Order counts here, since the weapon buttons pass these positions to SwitchWeapon: 0 is
        // bullets and 4 is laser.
        EXPECT_EQ(kinds, (Names{"bullets", "guidedmissile", "missile", "minirocket", "laser"})) << tank.Name();
    }
}

TEST_P(MissionContentTest, TheDashboardIsWhereTheDropsAndTheBotLookAndItsButtonsAreWired) {
    engine::Node& dashboard = run.At("Canvas/Dashboard");
    EXPECT_EQ(dashboard.Name(), TankDroppedItem::DashboardName);
    // Child 6 is read next, so at least seven children are needed; ASSERT stops the test before a
    // bad index.
    ASSERT_GT(Controls().ChildCount(), 6u);
    engine::Node& pickPanel = Controls().Child(6);
    EXPECT_EQ(pickPanel.Path(), "Canvas/Dashboard/Controls/PickPanel");
    ASSERT_EQ(pickPanel.Child(0).ChildCount(), 2u) << "the offer's icon and its text";
    EXPECT_NE(pickPanel.Child(0).Child(0).GetComponent<engine::Image>(), nullptr);
    EXPECT_NE(pickPanel.Child(0).Child(1).GetComponent<engine::Text>(), nullptr);

    // The order of the calls is checked too: the item is picked first and the counters are shown
    // after it, so they can include what was picked.
    EXPECT_EQ(Ops(C<engine::Button>("Canvas/Dashboard/Controls/PickPanel/PickBtn").onClick),
              (Names{"BulletsHandler.PickItem", "BulletsHandler.ShowBulletsValue"}));
    EXPECT_EQ(Ops(C<engine::Button>("Canvas/Dashboard/Controls/FireBtn").onClick),
              (Names{"GunHanddle.Fire", "BulletsHandler.ShowBulletsValue"}));
    const BulletsHandler& counters = C<BulletsHandler>("Supplies");
    // Listed in the same order as the launcher kinds, so label k belongs to launcher k.
    const engine::Text* labels[] = {counters.BulletsTxt.Get(), counters.GuidedMissileTxt.Get(),
                                    counters.MissileTxt.Get(), counters.MiniRocketTxt.Get(),
                                    counters.LaserMissileTxt.Get()};
    for (int k = 0; k < 5; ++k) {
        // Button names count from 1 and launchers from 0: Weapon1 must call SwitchWeapon[0] and
        // Weapon5 SwitchWeapon[4].
        const std::string path = "Canvas/Dashboard/Controls/Weapons/Weapon" + std::to_string(k + 1);
        EXPECT_EQ(Ops(C<engine::Button>(path).onClick), (Names{"GunHanddle.SwitchWeapon[" + std::to_string(k) + "]"}));
        // The first label under a launcher's button is its kind's count, as the bot reads it.
        EXPECT_EQ(run.At(path).GetComponentInChildren<engine::Text>(), labels[k]) << path;
    }
    EXPECT_EQ(counters.FuelTxt->GetNode().Path(), "Canvas/Dashboard/Controls/FuelCans/FuelTxt");
    const GunHanddle& guns = C<GunHanddle>("GunSystem");
    for (engine::Node* message : {guns.WarningMsg.Get(), C<FuelHandler>("FuelSystem").AlertMsg.Get()}) {
        ASSERT_NE(message, nullptr);
        EXPECT_NE(message->GetComponent<AutoOff>(), nullptr) << message->Path();
        EXPECT_GT(message->GetComponent<AutoOff>()->time, 0);
    }
    EXPECT_EQ(&C<FuelHandler>("FuelSystem").FuelBar->GetNode(), Controls().FindChild("FuelBar"));
    // The parameter is a char pointer, so it is made a string first; a plain == would compare
    // addresses and not text.
    EXPECT_EQ(C<MiniMapKit::MapController>("MiniMap/Map").player.Get(),
              std::string(GetParam()) == "Mission" ? &run.At("GameCamera") : run.Controller().Player.Get())
        << "the map follows the camera, and outside Mission the tank the camera follows";
}

TEST_P(MissionContentTest, EveryUnitPatrolsAndSeesAndEveryDropOffersTheSixKinds) {
    const engine::Node& groups = *run.Controller().levelObjects;
    size_t units = 0;
    for (size_t g = 0; g < groups.ChildCount(); ++g)
        for (size_t i = 0; i < groups.Child(g).ChildCount(); ++i) {
            const engine::Node& target = groups.Child(g).Child(i);
            EXPECT_NE(target.GetComponent<MiniMapKit::MapMarker>(), nullptr) << target.Path();
            auto* unit = target.GetComponent<EnemyBlastEffect>();
            // A target that is no unit must be a base. Bases then skip the patrol and detection
            // checks, which apply to units only.
            if (!unit) {
                EXPECT_NE(target.GetComponent<Base>(), nullptr) << target.Path() << " is neither a unit nor a base";
                continue;
            }
            ++units;
            auto* path = target.GetComponent<PathFollowerKit::PathFollower>();
            ASSERT_NE(path, nullptr) << target.Path();
            // A patrol needs two points at least to have a stretch to travel, and a speed above 0
            // to travel it.
            EXPECT_TRUE(path->relative && path->points.size() >= 2 && path->speed > 0) << target.Path();
            EXPECT_GT(unit->Detection_Dist, 0) << target.Path();
            EXPECT_EQ(unit->Ammo.name, "Ammo") << target.Path();
        }
    // Without this, a scene with no units would pass, as the loop would have checked nothing.
    EXPECT_GT(units, 0u);

    // Creates the drop by the name "Ammo", the same name every unit's Ammo was just required to
    // carry.
    engine::Node& drop = run.Engine().Instantiate("Ammo", {0, 0, -20}, engine::Quat{});
    const engine::Node& ammos = *drop.GetComponent<TankDroppedItem>()->AllAmmos;
    std::set<std::string> kinds;
    for (size_t i = 0; i < ammos.ChildCount(); ++i) {
        auto* pickup = ammos.Child(i).GetComponent<vPickupItem>();
        ASSERT_NE(pickup, nullptr);
        EXPECT_GT(pickup->Quantity, 0);
        EXPECT_EQ(ammos.Child(i).Tag(), "Pickup") << "the bot sees pick-ups by their tag";
        // A set ignores order and repeats, so the drop passes if each kind is there at least once
        // and no other is: the five launcher kinds and fuel.
        kinds.insert(std::string(GlobalClass::KeyOf(pickup->Name)));
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"bullets", "guidedmissile", "missile", "minirocket", "laser", "fuel"}));
}

TEST_P(MissionContentTest, RefillPointsAndSolidObstaclesShapeTheField) {
    int refills = 0;
    for (const auto& point : run.At("RefillPoints").Children()) {
        EXPECT_EQ(point->Tag(), "Refill");
        ASSERT_NE(point->GetComponent<CompletionPoint>(), nullptr);
        ++refills;
    }
    EXPECT_GE(refills, 2);
    int solids = 0;
    // Only box colliders that are not triggers count, as a trigger does not block movement. Other
    // obstacles are allowed; they just do not add to the four needed.
    for (const auto& obstacle : run.At("Field/Obstacles").Children())
        if (auto* box = obstacle->GetComponent<engine::BoxCollider>(); box && !box->isTrigger) ++solids;
    EXPECT_GE(solids, 4);
}

INSTANTIATE_TEST_SUITE_P(TankScenes, MissionContentTest, ::testing::Values("Mission", "DeserScene 1"),
                         [](const auto& info) {
                             // GoogleTest allows no spaces in test names, so "DeserScene 1" cannot
                             // be used as it stands.
                             return std::string(info.param) == "Mission" ? "Mission" : "BaseMissions";
                         });

TEST(MissionRefillTest, ARefillPointOffersItsPromptAndFillsTheTankWhenTheDriverHoldsACan) {
    GameRun run;
    run.Prefs().SetInt("LevelNo", 1);
    run.Prefs().SetInt("GP_Tutorial", 1);
    run.Prefs().SetInt("fuel", 1);
    run.Boot("Mission");
    ASSERT_GT(run.FramesUntil([&] { return run.Active("Canvas/Dashboard"); }, 600), 0);
    const std::string panel = "Canvas/Dashboard/Controls/RefillPanel";
    FuelHandler& fuel = *FuelHandler::_instance;
    // Starts well below full, so that reaching 100 later can only come from a refill.
    fuel.TotalFuel = 30;
    engine::Node& tank = *run.Controller().Player;
    engine::Node& point = run.At("RefillPoints").Child(0);
    // The tank is placed on the point directly, and the frame after it gives the point a chance to
    // notice.
    tank.SetWorldPosition(point.WorldPosition());
    run.Engine().Frame();
    ASSERT_TRUE(run.Active(panel)) << "the prompt shows on the point";
    ASSERT_TRUE(run.Tap(panel + "/RefillBtn"));
    // The tap swaps the button for the countdown. Both are then hidden once the tank is full, and
    // the button returns only by the time the tank has left the point.
    EXPECT_FALSE(run.Active(panel + "/RefillBtn"));
    EXPECT_TRUE(run.Active(panel + "/Countdown"));
    // Runs 301 frames, five times sixty and one to spare, by which the countdown must have ended.
    run.Engine().Frames(5 * 60 + 1);
    EXPECT_FLOAT_EQ(fuel.TotalFuel, 100);
    EXPECT_FALSE(run.Active(panel + "/Countdown"));
    EXPECT_EQ(run.Prefs().GetInt("fuel"), 1) << "a refill uses no can";

    // Off the point the prompt goes and is ready for the next visit.
    tank.SetWorldPosition(point.WorldPosition() + engine::Vec3{0, 0, 12});
    run.Engine().Frame();
    EXPECT_FALSE(run.Active(panel));
    // Checked while the panel is hidden, so this concerns the button's own flag and not whether it
    // can be seen.
    EXPECT_TRUE(run.Active(panel + "/RefillBtn"));

    // Without a can the prompt offers the fuel video.
    run.Prefs().SetInt("fuel", 0);
    // Uses the second refill point, so this visit does not depend on the state the first was left
    // in.
    tank.SetWorldPosition(run.At("RefillPoints").Child(1).WorldPosition());
    run.Engine().Frame();
    const RewardedHandler& offers = *RewardedHandler::_Instance;
    // Known to be closed before the tap, so the tap is what opens it.
    ASSERT_FALSE(offers.RewardedPanel->ActiveSelf());
    ASSERT_TRUE(run.Tap(panel + "/RefillBtn"));
    EXPECT_TRUE(offers.RewardedPanel->ActiveSelf());
    EXPECT_EQ(RewardedHandler::Rwd_Value, 3) << "the fuel video";
    EXPECT_EQ(run.Since(0, "[error]"), std::vector<std::string>{});
}

TEST(MissionLevelsTest, ClassesGrowFromNormalToExtremeAndBasesComeFromLevelSix) {
    GameRun run;
    run.Prefs().SetInt("LevelNo", 1);
    run.Boot("Mission");
    const engine::Node& levels = *run.Controller().levelObjects;
    ASSERT_EQ(levels.ChildCount(), 20u);
    // Lies below any mean of classes numbered from 0 up, so level 1 passes the comparison whatever
    // its mean.
    float previous = -1;
    for (size_t n = 1; n <= 20; ++n) {
        const engine::Node& level = levels.Child(n - 1);
        int classes = 0, units = 0, bases = 0;
        for (const auto& target : level.Children()) {
            if (auto* unit = target->GetComponent<EnemyBlastEffect>()) {
                // Adds the class as a number, so the test relies on the enum rising with
                // difficulty. Classes 0, 0 and 1 would give a mean of 0.33.
                classes += int(unit->E_Type);
                ++units;
                // The first and last levels must be of one class throughout; those between may mix
                // classes as long as the mean rises.
                if (n == 1 || n == 20) {
                    const auto expected =
                        n == 1 ? EnemyBlastEffect::EnemyType::Normal : EnemyBlastEffect::EnemyType::Extreme;
                    EXPECT_EQ(unit->E_Type, expected) << target->Path();
                }
            } else if (target->GetComponent<Base>()) {
                ++bases;
            }
        }
        // Must come before the division: a level without units would give 0/0, which is not a
        // number.
        ASSERT_GT(units, 0) << "level " << n;
        float mean = float(classes) / float(units);
        // Strictly greater, so two neighbouring levels with equal means fail as well.
        EXPECT_GT(mean, previous) << "level " << n << " is no harder than the one before";
        previous = mean;
        // Works both ways: levels 1 to 5 must have no base, and from 6 on each needs at least one.
        EXPECT_EQ(bases > 0, n >= 6) << "level " << n;
    }
}

}  // namespace

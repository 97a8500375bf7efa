/*
 * Plays the mission intro frame by frame and checks what is shown, through which camera, and when
 * the level takes over. The first fixture boots whole missions with stored preferences and counts
 * frames between visible changes, at 60 frames to the second. The second builds a scene with a
 * single intro piece and sends a probe into it, which isolates how each kind of piece answers a
 * tag or a name. Preferences have to be set before the boot, since the scene is set up from them.
 */
#include "missions/CutScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/GameRun.h"
#include "helpers/SceneFixture.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/ViewFrustum.h"

namespace {

using Lines = std::vector<std::string>;

class CutSceneTest : public ::testing::Test {
   protected:
    // Mode and tank go into the store before the boot. GP_Tutorial set to 1 marks the play hints
    // as completed, so none of them can pause the game in the middle of a count.
    void BootCampaign(int mode = 0, int tank = 0) {
        run.Prefs().SetInt("LevelNo", 1);
        run.Prefs().SetInt("GP_Tutorial", 1);
        run.Prefs().SetInt("Mode", mode);
        run.Prefs().SetInt("SelectedTank", tank);
        run.Boot("Mission");
    }
    // Runs until the node's active state equals the wanted one and returns the frames that took.
    // Successive calls carry on from where the last one stopped, so their results can be added up.
    int Until(const std::string& path, bool active, int limit = 1200) {
        return run.FramesUntil([&] { return run.Active(path) == active; }, limit);
    }
    // The path of the node the window draws the scene through now; "none" without a camera.
    std::string MainCamera() {
        const engine::Camera* c = engine::Camera::Main(run.Engine());
        return c ? c->GetNode().Path() : "none";
    }
    // Tests just the node's origin against the frustum, not its whole extent. Without a camera it
    // answers false, so a gap between cameras fails the check too.
    bool InView(const std::string& path) {
        const engine::Camera* c = engine::Camera::Main(run.Engine());
        return c && engine::ViewFrustum::Of(*c).Contains(run.At(path).WorldPosition());
    }
    GameRun run;
};

TEST_F(CutSceneTest, TheHelicopterShowsTheTheatreAndTheChosenTank) {
    struct Case {
        int mode, tank;
        int heli, ground;  // -1: none shown
        bool sky;
        int model;  // the tank model shown
    };
    // A tank outside the list (a store edited by hand) reads as the first, as the mission's tank does.
    for (Case c : {Case{0, 0, 0, 0, false, 0}, Case{1, 3, 1, 1, true, 3}, Case{2, 4, -1, -1, false, 4},
                   Case{7, 2, -1, -1, false, 2}, Case{0, 5, 0, 0, false, 0}, Case{-1, -1, -1, -1, false, 0}}) {
        // Every case gets its own run, so neither preferences nor shown nodes carry over. Tank 5
        // and tank -1 lie outside the five models 0 to 4 and are both expected to show model 0,
        // while modes 2, 7 and -1 show no helicopter and no ground.
        GameRun r;
        r.Prefs().SetInt("LevelNo", 1);
        r.Prefs().SetInt("Mode", c.mode);
        r.Prefs().SetInt("SelectedTank", c.tank);
        r.Boot("Mission");
        const std::string what = "mode " + std::to_string(c.mode) + " tank " + std::to_string(c.tank);
        EXPECT_EQ(r.Active("CutScene/Heli/Heli_Desert"), c.heli == 0) << what;
        EXPECT_EQ(r.Active("CutScene/Heli/Heli_Snow"), c.heli == 1) << what;
        EXPECT_EQ(r.Active("CutScene/Ground_Desert"), c.ground == 0) << what;
        EXPECT_EQ(r.Active("CutScene/Ground_Snow"), c.ground == 1) << what;
        EXPECT_EQ(r.Active("CutScene/SkyDome"), c.sky) << what;
        const engine::Node& tanks = r.At("CutScene/AllTanks");
        ASSERT_EQ(tanks.ChildCount(), 5u) << "one model per garage tank";
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(tanks.Child(size_t(i)).ActiveSelf(), i == c.model) << what << " model " << i;
        EXPECT_EQ(r.Since(0, "[error]"), std::vector<std::string>{}) << what;
    }
}

TEST_F(CutSceneTest, TheIntroPlaysThroughItsTriggerPointsAndTheLevelShowsWithinTenSeconds) {
    BootCampaign();
    EXPECT_FALSE(run.Active("CutScene/Foji"));
    // The soldier's node stays inactive until the jump, so its activation marks the moment the
    // helicopter meets its jump point.
    const int jump = Until("CutScene/Foji", true);
    ASSERT_GT(jump, 0) << "the soldier never jumped";
    EXPECT_EQ(run.At("CutScene/Foji").GetComponent<engine::Animator>()->state, "fall");

    const int parachute = Until("CutScene/Foji/Parachute", true);
    ASSERT_GT(parachute, 0);
    EXPECT_EQ(run.At("CutScene/Foji").GetComponent<engine::Animator>()->state, "swing");
    EXPECT_FLOAT_EQ(run.At("CutScene/Foji").GetComponent<engine::NavAgent>()->speed, 3);

    const int landed = Until("EndCutScene", true);
    ASSERT_GT(landed, 0);
    EXPECT_FALSE(run.Active("CutScene/Foji"));
    EXPECT_TRUE(run.Active("CutScene/FinalFoji"));
    EXPECT_TRUE(run.Active("CutScene/IntroCanvas/FadeCanvas"));
    EXPECT_FALSE(run.Active("CutScene/Heli")) << "the helicopter has left by the landing";

    // 180 frames at 60 a second are the 3 s wait. The count starts on the landing frame, where the
    // Until above stopped.
    EXPECT_EQ(Until("CutScene", false), 180) << "the intro is put away 3 s after the landing";
    // The opening starts in the frame after the landing, and waits 3 s from there.
    EXPECT_EQ(Until("Levels/Level 1", true), 1);
    // Each part counts from the end of the one before, so the sum is the whole time from load to
    // level; 600 frames are the ten seconds allowed.
    const int total = jump + parachute + landed + 180 + 1;
    EXPECT_LE(total, 600) << "frames from load to the level";
    EXPECT_TRUE(run.Active("Canvas/Dashboard"));
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
}

TEST_F(CutSceneTest, TheIntroIsSeenThroughItsCamerasAndTheChaseCameraTakesTheLevel) {
    BootCampaign();
    int heliFrames = 0, soldierFrames = 0;
    // Every frame of the flight and the jump shows the helicopter and the soldier while they are out.
    const int landed = run.FramesUntil(
        [&] {
            // The landing is looked for first because the view moves to the end's camera in that
            // frame, and the intro camera check below would then fail.
            if (run.Active("EndCutScene")) return true;
            EXPECT_EQ(MainCamera(), "CutScene/IntroCamera");
            if (run.At("CutScene/Heli").ActiveInHierarchy()) {
                ++heliFrames;
                EXPECT_TRUE(InView("CutScene/Heli"))
                    << "helicopter off screen at " << run.At("CutScene/Heli").WorldPosition().x;
                EXPECT_TRUE(run.At("CutScene/Heli/Heli_Desert").ActiveInHierarchy());
            }
            if (run.At("CutScene/Foji").ActiveInHierarchy()) {
                ++soldierFrames;
                EXPECT_TRUE(InView("CutScene/Foji"))
                    << "soldier off screen at " << run.At("CutScene/Foji").WorldPosition().y;
            }
            return false;
        },
        1200);
    ASSERT_GT(landed, 0);
    // The view checks run just while the nodes are active, so a helicopter that never appeared
    // would pass them all. The frame counts rule that out, for the soldier as well.
    EXPECT_GT(heliFrames, 200) << "the whole flight, from x -40 to the end point at x 40, is on screen";
    EXPECT_GT(soldierFrames, 200);

    // The landing: the fade, seen through the end's camera, which shows the landed soldier; the view
    // goes to the chase camera with the level, with no frame without a camera between.
    EXPECT_EQ(MainCamera(), "EndCutScene/EndCamera");
    EXPECT_TRUE(InView("CutScene/FinalFoji"));
    const int level = run.FramesUntil(
        [&] {
            // Checked on every frame of the wait, so even a single frame without a main camera
            // between the two views fails.
            EXPECT_NE(MainCamera(), "none");
            return run.Active("Levels/Level 1");
        },
        400);
    // 180 frames until the intro is put away and one more for the level to open, the same split as
    // in the test of the trigger points.
    EXPECT_EQ(level, 181);
    EXPECT_EQ(MainCamera(), "GameCamera/Rig/Main Camera/View");
    EXPECT_TRUE(InView("Players/Tank_0"));
    EXPECT_TRUE(InView("Levels/Level 1/Enemy 2")) << "the chase camera looks down the field";
    // Two more seconds of play, to show that the chase camera keeps the view and the end's camera
    // does not come back.
    run.Engine().Frames(120);
    EXPECT_EQ(MainCamera(), "GameCamera/Rig/Main Camera/View");
    EXPECT_FALSE(run.Active("EndCutScene/EndCamera")) << "the end's camera is put away";
    EXPECT_EQ(run.Since(0, "[error]"), Lines{});
}

TEST_F(CutSceneTest, SkipEndsTheIntroAtOnce) {
    BootCampaign();
    run.Engine().Frames(10);
    ASSERT_TRUE(run.Tap("CutScene/IntroCanvas/SkipBtn"));
    // No frame is run between the tap and these checks: the button's handler itself has to show
    // the fade and start the end scene.
    EXPECT_TRUE(run.Active("CutScene/IntroCanvas/FadeCanvas"));
    EXPECT_TRUE(run.Active("EndCutScene"));
    // After a skip the timing is that of a real landing: 180 frames until the intro goes, then one
    // until the level.
    EXPECT_EQ(Until("CutScene", false), 180);
    EXPECT_EQ(Until("Levels/Level 1", true), 1);
}

TEST_F(CutSceneTest, ABaseMissionIsSeenThroughTheChaseCameraFromItsFirstFrame) {
    run.Prefs().SetInt("GP_Tutorial", 1);
    run.Boot("DeserScene 1");
    run.Engine().Frame();
    EXPECT_EQ(MainCamera(), "GameCamera/Rig/Main Camera/View");
    EXPECT_TRUE(InView("Players/Tank_0"));
}

TEST_F(CutSceneTest, BaseMissionSkipsTheIntroAtCreationAndPutsItAwayAfterTheBriefing) {
    run.Prefs().SetInt("GP_Tutorial", 1);
    run.Boot("DeserScene 1");
    // Checked before any frame runs, so the skip must have happened while the scene was being
    // created.
    EXPECT_TRUE(run.Active("CutScene/IntroCanvas/FadeCanvas"));
    EXPECT_TRUE(run.Active("EndCutScene"));
    // 600 frames would be more than three times the 180 the intro needs to go away. It stays
    // because the wait counts scaled time, which the briefing holds; the 180 frames start with the
    // tap on OkBtn.
    run.Engine().Frames(600);
    EXPECT_TRUE(run.Active("CutScene")) << "the briefing holds scaled time";
    run.Tap("Canvas/Briefing/OkBtn");
    EXPECT_EQ(Until("CutScene", false), 180);
}

// One piece of each kind and a moving probe that carries a tag and a name into it.
class CutScenePieceTest : public SceneFixture {
   protected:
    // Builds the scene around one piece whose kind is the given type; everything else is the same
    // for every kind. The soldier starts with speed 10 so that a change to 3 can be told apart,
    // and the probe waits at x 50, clear of the piece at the origin.
    void Scene(const std::string& type) {
        AddScene("Intro", R"({"templates": {"Piece": {"name": "Piece", "components": [
              {"type": "CutScene", "Foji": "Soldier", "Parachute": "Soldier/Parachute", "FinalFoji": "Landed",
               "FadeCanvas": "Fade", "CutSceneObj": "Intro", "EndCutSceneObj": "End", "AllTanks": "Tanks"},
              {"type": "SphereCollider", "isTrigger": true}]}},
            "nodes": [
              {"template": "Piece", "name": "Piece", "fields": {"CutScene": {"type": ")" +
                              type + R"("}}},
              {"name": "Soldier", "active": false,
               "components": [{"type": "Animator"}, {"type": "NavAgent", "speed": 10}],
               "children": [{"name": "Parachute", "active": false}]},
              {"name": "Landed", "active": false}, {"name": "Fade", "active": false}, {"name": "Intro"},
              {"name": "End", "active": false}, {"name": "Tanks"},
              {"name": "Probe", "position": [50, 0, 0],
               "components": [{"type": "SphereCollider", "isTrigger": true, "moving": true}]}]})");
    }
    // Tag and name are set before the move because the piece reads them on contact. The probe is
    // renamed for good, so it can no longer be looked up as "Probe" and a boot allows one Enter.
    void Enter(const std::string& tag, const std::string& name) {
        engine::Node& probe = At("Probe");
        probe.SetTag(tag);
        probe.SetName(name);
        probe.SetLocalPosition({0, 0, 0});
        eng->Frames(2);
    }
    // Reads each node's own flag, not whether its parents are active: the parachute is listed even
    // while the soldier above it is inactive. The result follows the order of the paths here, so
    // expected lists must be written in that order.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (const char* path : {"Piece", "Soldier", "Soldier/Parachute", "Landed", "Fade", "End"})
            if (At(path).ActiveSelf()) shown.push_back(path);
        return shown;
    }
};

TEST_F(CutScenePieceTest, EachKindReactsOnlyToItsOwnPoints) {
    struct Case {
        const char* type;
        const char* tag;
        const char* name;
        Lines shown;
    };
    // A Heli piece answers the tag Jumpos by showing the soldier and the name End by hiding
    // itself, which leaves an empty list. A Foji piece ignores both and answers the parachute and
    // landing names. The Default and FinalFoji rows keep the starting state, where just the piece
    // is active.
    const Case cases[] = {
        {"Heli", "Jumpos", "Point", {"Piece", "Soldier"}},
        {"Heli", "Untagged", "End", {}},
        {"Heli", "Untagged", "OpenParachute", {"Piece"}},
        {"Foji", "Jumpos", "Point", {"Piece"}},
        {"Foji", "Untagged", "End", {"Piece"}},
        {"Foji", "Untagged", "OpenParachute", {"Piece", "Soldier/Parachute"}},
        {"Foji", "Untagged", "landDestination", {"Piece", "Landed", "Fade", "End"}},
        {"Default", "Jumpos", "landDestination", {"Piece"}},
        {"FinalFoji", "Jumpos", "OpenParachute", {"Piece"}},
    };
    for (const Case& c : cases) {
        // Starts from an empty library, since every round adds its own scene under the same name,
        // Intro.
        library = {};
        Scene(c.type);
        Boot("Intro");
        eng->Frame();
        Enter(c.tag, c.name);
        EXPECT_EQ(Shown(), c.shown) << c.type << " meets " << c.tag << " " << c.name;
        EXPECT_EQ(Errors(), Lines{}) << c.type;
        // Drops this round's output so that an error is reported for the kind that caused it and
        // not for the next one too.
        printed.clear();
    }
}

TEST_F(CutScenePieceTest, TheParachuteSwingsAndSlowsTheSoldier) {
    Scene("Foji");
    Boot("Intro");
    At("Soldier").SetActive(true);
    Enter("Untagged", "OpenParachute");
    EXPECT_EQ(At("Soldier").GetComponent<engine::Animator>()->state, "swing");
    EXPECT_FLOAT_EQ(At("Soldier").GetComponent<engine::NavAgent>()->speed, 3);
}

TEST_F(CutScenePieceTest, TheSoldiersMoverIsTheSeamsToSet) {
    Scene("Foji");
    Boot("Intro");
    std::vector<std::pair<std::string, float>> calls;
    // The hook is static and outlives the test, and the replacement holds a reference to the local
    // list. It must be put back before the test ends, or later pieces would call into a dead
    // object.
    auto kept = CutScene::SetMoverSpeed;
    CutScene::SetMoverSpeed = [&](engine::Node& mover, float speed) { calls.emplace_back(mover.Name(), speed); };
    Enter("Untagged", "OpenParachute");
    CutScene::SetMoverSpeed = kept;
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, float>>{{"Soldier", 3.0f}}));
    // The agent keeps its 10 because the replacement only records the call, which proves that the
    // piece has no second way of changing the speed.
    EXPECT_FLOAT_EQ(At("Soldier").GetComponent<engine::NavAgent>()->speed, 10);
}

TEST_F(CutScenePieceTest, TheLandingPutsTheIntroAwayThreeSecondsLater) {
    Scene("Foji");
    Boot("Intro");
    // The landing is the first of Enter's two frames.
    Enter("Untagged", "landDestination");
    // Enter's second frame and these 178 make 179 frames since the landing, one short of 3 s. The
    // single frame after them is the 180th and puts the intro away.
    eng->Frames(178);
    EXPECT_TRUE(At("Intro").ActiveSelf());
    eng->Frame();
    EXPECT_FALSE(At("Intro").ActiveSelf());
}

}  // namespace

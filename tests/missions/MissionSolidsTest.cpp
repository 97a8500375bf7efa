// The player's tank against the solids of level 1 of the real Mission scene: a patrolling enemy and
// the field's border never let it through, however it comes to be against them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Shapes.h"
#include "tests/missions/helpers/GameRun.h"

namespace {

// How deep two bodies' bounds overlap: the least of their overlaps on x and z, 0 when apart.
float Depth(const engine::Shape& a, const engine::Shape& b) {
    engine::Aabb p = engine::Bounds(a), q = engine::Bounds(b);
    float x = std::min(p.max.x, q.max.x) - std::max(p.min.x, q.min.x);
    float z = std::min(p.max.z, q.max.z) - std::max(p.min.z, q.min.z);
    return std::max(0.0f, std::min(x, z));
}

struct Case {
    const char* name;
    engine::Vec3 at, facing;
    float settle;    // seconds standing before driving
    float throttle;  // the Vertical axis while driving
    const char* solid;
    // The tank's centre must stay on this side of this line across its heading's axis.
    float limit;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MissionSolidsTest : public testing::TestWithParam<Case> {};

TEST_P(MissionSolidsTest, TheTankNeverPassesThroughASolid) {
    const Case& c = GetParam();
    GameRun run;
    run.Prefs().SetInt("LevelNo", 1);
    run.Prefs().SetInt("GP_Tutorial", 1);
    run.Boot("Mission");
    ASSERT_GT(run.FramesUntil([&] { return run.Active("Canvas/Dashboard"); }, 900), 0) << "the intro ends";
    engine::Node& tank = *run.Controller().Player;
    engine::Collider& body = *tank.GetComponent<engine::BoxCollider>();
    engine::Node& solid = run.At(c.solid);
    engine::Collider& solidBody = *solid.GetComponent<engine::BoxCollider>();
    tank.SetWorldPosition(c.at);
    tank.LookAt(c.facing);

    float deepest = 0, furthest = -1e9f;
    const bool alongX = std::fabs(c.facing.x - c.at.x) > std::fabs(c.facing.z - c.at.z);
    const float sign = alongX ? (c.facing.x > c.at.x ? 1.0f : -1.0f) : (c.facing.z > c.at.z ? 1.0f : -1.0f);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            run.Engine().Frame();
            deepest = std::max(deepest, Depth(body.WorldShape(), solidBody.WorldShape()));
            engine::Vec3 p = tank.WorldPosition();
            furthest = std::max(furthest, sign * (alongX ? p.x : p.z));
        }
    };
    frames(int(c.settle * 60));
    run.Engine().input.SetAxis("Vertical", c.throttle);
    frames(4 * 60);
    run.Engine().input.SetAxis("Vertical", 0);
    EXPECT_LT(deepest, 0.35f) << "never deeper in than it was put";
    EXPECT_LE(furthest, c.limit) << "never past the solid's near face";
    EXPECT_LT(Depth(body.WorldShape(), solidBody.WorldShape()), 0.01f) << "ends outside it";
    EXPECT_EQ(run.Since(0, "[error]"), std::vector<std::string>{});
}

// Enemy 1 patrols x 22 to 28 at z 24; its box reaches 1.3 across x, the tank's 1.2. The north border's
// inner face is at z 175; the tank's box reaches 1.7 along z.
INSTANTIATE_TEST_SUITE_P(
    Level1, MissionSolidsTest,
    testing::Values(
        Case{"patrol drives into the waiting tank",
             {26, 0, 24},
             {0, 0, 24},
             1.5f,
             1,
             "Levels/Level 1/Enemy 1",
             -(24.0f)},
        Case{"north border 0.3 in, driving on", {0, 0, 173.6f}, {0, 0, 200}, 0, 1, "Field/Borders/North", 173.3f},
        Case{"north border 0.3 in, standing", {0, 0, 173.6f}, {0, 0, 200}, 1, 0, "Field/Borders/North", 173.6f}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace

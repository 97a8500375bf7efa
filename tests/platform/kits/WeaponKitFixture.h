#pragma once

// A tank with a gun and the shell it fires, walls to hit, and a fixture over them, shared by the
// weapon kit's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/kits/WeaponKit.h"
#include "tests/platform/engine/EngineFixture.h"

namespace weaponkittest {

using Logs = std::vector<std::string>;

// Logs "NODE hit by OTHER for DAMAGE" when something carrying damage enters it, as a target does.
class HitLog : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<HitLog>&) {}

   protected:
    void OnTriggerEnter(engine::Collider& other) override {
        if (auto* d = other.GetNode().GetComponent<WeaponKit::Damage>())
            Log(GetNode().Name() + " hit by " + other.GetNode().Name() + " for " + std::to_string(d->damage));
    }
};

// A gun on a tank at the origin, firing along +z. The shell flies 0.5 a frame (30 per second at
// 1/60 s) for one second. The tank's trigger reaches 2 from its centre, its solid body 1.
inline const char* kShellTemplate = R"("Shell": {"name": "Shell", "tag": "Bullet", "components": [
        {"type": "SphereCollider", "radius": 0.25},
        {"type": "WeaponKit::Projectile", "speed": 30, "lifeTime": 1},
        {"type": "WeaponKit::Damage", "damage": 40}]})";

inline std::string TankScene(const std::string& gunFields, const std::string& others = "") {
    return R"({"nodes": [
        {"name": "Players", "children": [
          {"name": "Tank", "components": [
              {"type": "SphereCollider", "isTrigger": true, "radius": 2},
              {"type": "HitLog"}],
           "children": [
              {"name": "Body", "components": [{"type": "SphereCollider", "radius": 1}, {"type": "HitLog"}]},
              {"name": "Gun", "components": [{"type": "WeaponKit::GunLauncher", "projectile": "Shell")" +
           gunFields + R"(}]}]}]})" + others + R"(],
      "templates": {)" +
           kShellTemplate + "}}";
}

inline std::string Wall(const std::string& name, float z, float x = 0, bool active = true) {
    return R"(, {"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "position": [)" +
           std::to_string(x) + ", 0, " + std::to_string(z) +
           R"(], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}, {"type": "HitLog"}]})";
}

class WeaponKitTest : public enginetest::EngineFixture {
   protected:
    WeaponKitTest() {
        RegisterGameTypes(engine::TypeRegistry::Global());
        engine::TypeRegistry::Global().Register<HitLog>("HitLog");
    }
    ~WeaponKitTest() override { WeaponKit::Projectile::IsTarget = nullptr; }

    void BootScene(const std::string& text) {
        AddScene("Main", text);
        Boot();
    }
    WeaponKit::GunLauncher& Gun() { return *NodeAt("Gun").GetComponent<WeaponKit::GunLauncher>(); }
    // Fires between frames, as a button press does, and hands back the shell.
    engine::Ref<engine::Node> FireShell() {
        size_t before = eng->Roots().size();
        EXPECT_TRUE(Gun().Fire());
        EXPECT_EQ(eng->Roots().size(), before + 1);
        return eng->Roots().back().get();
    }
    static float Z(const engine::Ref<engine::Node>& n) { return n->WorldPosition().z; }
};

}  // namespace weaponkittest

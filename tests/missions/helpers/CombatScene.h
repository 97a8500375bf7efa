/*
 * Builds a whole mission scene as JSON text and gives tests a fixture that boots it and acts on
 * it. A test fills a SceneParts, often with nodes made by At, and BootMission passes it through
 * MissionScene into the scene library, then starts a fresh engine on it. From there the test fires
 * shots, runs frames, and reads the result from nodes found by path, from the bars and labels, or
 * from the lines collected in printed. The scene refers to its own nodes by path, so renaming or
 * moving a node means changing each path that names it.
 */
#pragma once

// A small tank mission built in the test. The tank stands at the origin facing +z with the damage
// model and TankKit's controller; the dashboard is laid out as the tank kit lays it out (the pick
// panel is child 6 of child 0); the mission controller, the enemy counter, the dashboard counters,
// the guns and the fuel handler are all there. Level 1 holds the targets a test gives, usually
// copies of the "Unit" and "EnemyBase" templates. Shots are made from the "Shell" (enemy, tagged
// "Bullet", damage 30) and "PlayerShell" (damage 40) templates; a destroyed unit leaves a "Drop"
// with one pick-up of each kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "missions/GamePlayController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/WeaponKit.h"
#include "tests/ads/AdBoot.h"
#include "tests/platform/engine/EngineFixture.h"

namespace combattest {

// Each field is pasted into the JSON as it stands, so the commas must fit the place it lands in:
// targets fills an array from its start and takes no leading comma, while the others follow
// existing entries and need one. Setting fuel replaces the default text, so a test that changes
// FuelVal must give TotalFuel again if it still wants it.
struct SceneParts {
    // Nodes of Level 1, joined with commas.
    std::string targets = "";
    // Extra fields of the tank's controller, each with a leading comma.
    std::string tankController = "";
    // Extra fields of the fuel handler.
    std::string fuel = R"(, "TotalFuel": 100, "FuelVal": 0)";
    // Extra root nodes and templates, each with a leading comma.
    std::string roots = "";
    // Lands straight after the "Drop" template, inside the same JSON object.
    std::string templates = "";
};

// The kind serves as node name, item name and the stem of the icon: PickupNode("fuel", 1) asks for
// the sprite "fuelIcon", which BootWithAssets registers. A new kind therefore has to be added to
// the list there too. The node starts inactive.
inline std::string PickupNode(const std::string& kind, int quantity) {
    return R"({"name": ")" + kind + R"(", "active": false, "components": [
        {"type": "SphereCollider", "radius": 1.5, "isTrigger": true},
        {"type": "AudioSource"},
        {"type": "MeshRenderer"},
        {"type": "vPickupItem", "_audioClip": "Pickup", "Name": ")" +
           kind + R"(", "Quantity": )" + std::to_string(quantity) + R"(, "ItemIcon": ")" + kind + R"(Icon"}]})";
}

// Only Level 1 exists here, which is why CombatFixture saves "LevelNo" as 1. The text is built by
// joining strings and nothing is checked on the way, so a misplaced comma in a part spoils the
// whole scene.
inline std::string MissionScene(const SceneParts& p) {
    std::string rewards = "[";
    // Gives [100, 200, ..., 2000]; the last pass writes the closing bracket where the others write
    // a comma.
    for (int i = 1; i <= 20; ++i) rewards += std::to_string(100 * i) + (i < 20 ? ", " : "]");
    std::string counters;
    // Each name becomes a node such as "FuelTxt", which the BulletsHandler fields below find by
    // path. The text starts as "--", which no count would produce, so a counter that has been
    // written can be told from one that has not.
    for (const char* name : {"Bullets", "Missile", "MiniRocket", "Laser", "GuidedMissile", "Fuel"})
        counters += std::string(counters.empty() ? "" : ", ") + R"({"name": ")" + name +
                    R"(Txt", "components": [{"type": "Text", "text": "--"}]})";
    // Child order matters under "Bar": HealthBar is 0 and Counters is 5, so PickPanel is 6, and a
    // new child must go after it. PickBtn runs PickItem before ShowBulletsValue, so the counters
    // are shown after the pick. A "Unit" has a path of two points but speed 0: it keeps the path
    // that a unit must have, yet stays where the test put it. An "EnemyBase" has MaxHealth 80,
    // twice the 40 damage of a "PlayerShell".
    return R"({"nodes": [
  {"name": "GameController", "components": [
    {"type": "GamePlayController", "allPanels": "Canvas/Panels", "levelObjects": "Levels",
     "FailText": "Canvas/Panels/Fail/FailText", "successtext": "Canvas/Panels/Success/SuccessText",
     "All_Players": [{"Tank": "Players/Tank", "Dist": 8}], "GameCamera": "GameCamera",
     "Rewards": )" +
           rewards + R"(, "DoubleCoinBtn": "Canvas/Panels/Success/DoubleCoinBtn"},
    {"type": "EnemyCounter"}]},
  {"name": "Analytics", "components": [{"type": "AnalyticsService"}]},
  {"name": "Levels", "children": [{"name": "Level 1", "children": [)" +
           p.targets + R"(]}]},
  {"name": "Players", "children": [
    {"name": "Tank", "tag": "Player", "active": false, "components": [
        {"type": "BoxCollider", "size": [2, 1, 3]},
        {"type": "SphereCollider", "radius": 2, "isTrigger": true},
        {"type": "TankKit::TankController", "turret": "Players/Tank/Turret")" +
           p.tankController + R"(},
        {"type": "AudioSource"},
        {"type": "Vexa::PlayerController", "HealthBar": "Canvas/Dashboard/Bar/HealthBar", "MaxHealth": 100,
         "BlastObj": "Players/Tank/Blast", "Blastsound": "Boom", "Fire": "Players/Tank/Fire"}],
     "children": [
        {"name": "Blast", "active": false},
        {"name": "Fire", "active": false},
        {"name": "Turret", "position": [0, 1, 0], "children": [
          {"name": "Guns", "components": [
            {"type": "WeaponKit::WeaponController", "launchers": [
              "Players/Tank/Turret/Guns/Bullets", "Players/Tank/Turret/Guns/Missile"]}],
           "children": [
            {"name": "Bullets", "position": [0, 0, 2], "components": [{"type": "WeaponKit::GunLauncher",
              "projectile": "PlayerShell", "unlimitedAmmo": true, "fireRate": 0.1, "WeaponName": "bullets"}]},
            {"name": "Missile", "position": [0, 0, 2], "components": [{"type": "WeaponKit::GunLauncher",
              "projectile": "PlayerShell", "fireRate": 0.1, "WeaponName": "missile"}]}]}]}]}]},
  {"name": "GameCamera", "components": [{"type": "TankKit::MainCamera"}],
   "children": [{"name": "Rig", "children": [{"name": "Main Camera", "components": [{"type": "AudioListener"}]}]}]},
  {"name": "GunSystem", "components": [
    {"type": "AudioSource"},
    {"type": "GunHanddle", "weapon": ["Players/Tank/Turret/Guns"], "BulletValule": "Canvas/Dashboard/Bar/BulletValue",
     "AmmoEndSound": "AmmoEnd", "WarningMsg": "Canvas/Dashboard/Bar/WarningMsg"}]},
  {"name": "FuelSystem", "components": [
    {"type": "FuelHandler", "FuelBar": "Canvas/Dashboard/Bar/FuelBar", "AlertMsg": "Canvas/Dashboard/Bar/AlertMsg")" +
           p.fuel + R"(}]},
  {"name": "Canvas", "children": [
    {"name": "Panels", "children": [
      {"name": "Success", "active": false, "children": [
        {"name": "SuccessText", "components": [{"type": "Text"}]},
        {"name": "DoubleCoinBtn", "active": false, "components": [{"type": "Button"}]}]},
      {"name": "Fail", "active": false, "children": [{"name": "FailText", "components": [{"type": "Text"}]}]},
      {"name": "Pause", "active": false},
      {"name": "Extra", "active": false}]},
    {"name": "Dashboard", "components": [
      {"type": "BulletsHandler", "BulletsTxt": "Canvas/Dashboard/Bar/Counters/BulletsTxt",
       "MissileTxt": "Canvas/Dashboard/Bar/Counters/MissileTxt", "MiniRocketTxt": "Canvas/Dashboard/Bar/Counters/MiniRocketTxt",
       "LaserMissileTxt": "Canvas/Dashboard/Bar/Counters/LaserTxt",
       "GuidedMissileTxt": "Canvas/Dashboard/Bar/Counters/GuidedMissileTxt", "FuelTxt": "Canvas/Dashboard/Bar/Counters/FuelTxt"}],
     "children": [{"name": "Bar", "children": [
      {"name": "HealthBar", "components": [{"type": "Image"}]},
      {"name": "FuelBar", "components": [{"type": "Image"}]},
      {"name": "AlertMsg", "active": false},
      {"name": "WarningMsg", "active": false},
      {"name": "BulletValue", "components": [{"type": "Text"}]},
      {"name": "Counters", "children": [)" +
           counters + R"(]},
      {"name": "PickPanel", "active": false, "children": [
        {"name": "Content", "children": [
          {"name": "Icon", "components": [{"type": "Image"}]},
          {"name": "Label", "components": [{"type": "Text"}]}]},
        {"name": "PickBtn", "components": [{"type": "Button", "onClick": [
          {"target": "Canvas/Dashboard", "component": "BulletsHandler", "op": "PickItem"},
          {"target": "Canvas/Dashboard", "component": "BulletsHandler", "op": "ShowBulletsValue"}]}]}]}]}]}]})" +
           p.roots + R"(],
 "templates": {
  "Shell": {"name": "Shell", "tag": "Bullet", "components": [
    {"type": "SphereCollider", "radius": 0.25},
    {"type": "WeaponKit::Projectile", "speed": 30, "lifeTime": 2},
    {"type": "WeaponKit::Damage", "damage": 30}]},
  "PlayerShell": {"name": "PlayerShell", "components": [
    {"type": "SphereCollider", "radius": 0.25},
    {"type": "WeaponKit::Projectile", "speed": 30, "lifeTime": 2},
    {"type": "WeaponKit::Damage", "damage": 40}]},
  "Unit": {"name": "Unit", "components": [
    {"type": "BoxCollider", "size": [2, 2, 2]},
    {"type": "SphereCollider", "radius": 1.5, "isTrigger": true},
    {"type": "PathFollowerKit::PathFollower", "points": [[0, 0, 0], [0, 0, 4]], "relative": true, "speed": 0},
    {"type": "MiniMapKit::MapMarker"},
    {"type": "AudioSource"},
    {"type": "EnemyBlastEffect", "BlastObj": "Unit/Blast", "Blastsound": "Boom", "Fire": "Unit/Fire",
     "CanvasObj": "Unit/Canvas", "HealthBar": "Unit/Canvas/Health", "weapon": "Unit/Gun/Launcher",
     "GunPart": "Unit/Gun", "Detection_Dist": 15, "ShootTime": 100, "Ammo": "Drop"}],
   "children": [
    {"name": "Blast", "active": false},
    {"name": "Fire", "active": false},
    {"name": "Canvas", "children": [{"name": "Health", "components": [{"type": "Image"}]}]},
    {"name": "Gun", "position": [0, 1, 0], "children": [
      {"name": "Launcher", "components": [{"type": "WeaponKit::GunLauncher", "projectile": "Shell",
        "Ch_Type": "Enemy", "fireRate": 0.5}]}]}]},
  "EnemyBase": {"name": "EnemyBase", "components": [
    {"type": "BoxCollider", "size": [4, 4, 4]},
    {"type": "MiniMapKit::MapMarker", "kind": "base"},
    {"type": "AudioSource"},
    {"type": "Base", "HealthBar": "EnemyBase/Canvas/Health", "MaxHealth": 80, "BlastObj": "EnemyBase/Blast",
     "Blastsound": "Boom", "Fire": "EnemyBase/Fire", "Red_Obj": "EnemyBase/Red", "CanvasObj": "EnemyBase/Canvas"}],
   "children": [
    {"name": "Blast", "active": false},
    {"name": "Fire", "active": false},
    {"name": "Red"},
    {"name": "Canvas", "children": [{"name": "Health", "components": [{"type": "Image"}]}]}]},
  "Drop": {"name": "Drop", "components": [{"type": "TankDroppedItem", "AllAmmos": "Drop/Ammos"}],
   "children": [{"name": "Ammos", "children": [)" +
           PickupNode("bullets", 20) + ", " + PickupNode("guidedmissile", 2) + ", " + PickupNode("missile", 5) + ", " +
           PickupNode("minirocket", 4) + ", " + PickupNode("laser", 3) + ", " + PickupNode("fuel", 1) + R"(]}]})" +
           p.templates + "}}";
}

// A copy of a template in Level 1, at a point.
inline std::string At(const std::string& templateName, const std::string& name, float x, float z,
                      const std::string& fields = "") {
    // The height is fixed at 0, and fields must be a complete JSON object or empty. At("Unit",
    // "U1", 3, 20) gives {"template": "Unit", "name": "U1", "position": [3.000000, 0, 20.000000]}.
    return R"({"template": ")" + templateName + R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(x) +
           ", 0, " + std::to_string(z) + "]" + (fields.empty() ? "" : R"(, "fields": )" + fields) + "}";
}

class CombatFixture : public enginetest::EngineFixture {
   protected:
    CombatFixture() {
        RegisterGameTypes(engine::TypeRegistry::Global());
        SetBootScene(adtest::BootScene());
        prefs->SetInt("LevelNo", 1);
    }
    // Each offer of a rewarded video asks once whether one is ready.
    size_t Offers() const {
        // rfind with position 0 is a prefix test, so a line counts only if it starts with the
        // rewarded ad's tag and also holds the query.
        return size_t(std::count_if(printed.begin(), printed.end(), [](const std::string& l) {
            return l.rfind("[sdk] AdSdk rewarded#", 0) == 0 && l.find(" IsLoaded -> ") != std::string::npos;
        }));
    }

    // Boots a mission scene under this name; the scene name decides the pick-up rules.
    void BootMission(const SceneParts& parts, const std::string& sceneName = "Mission") {
        // The scene must be in the library before the engine is asked to boot it by name.
        AddScene(sceneName, MissionScene(parts));
        BootWithAssets(sceneName);
    }

    // Replaces any engine from an earlier boot, so references into the old one must not be used
    // afterwards. The prefs and the printed lines belong to the fixture and carry over: a second
    // boot sees the progress saved by the first, and Count still includes the first run's lines.
    void BootWithAssets(const std::string& sceneName) {
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library,
                                  .prefs = prefs.get(),
                                  .output = [this](const std::string& line) { printed.push_back(line); },
                                  .backend = backend});
        // Clips and sprites go in before Boot because the scene and its templates refer to them by
        // name.
        eng->assets.AddClip("Boom", 2);
        eng->assets.AddClip("Pickup", 0.5f);
        eng->assets.AddClip("AmmoEnd", 1);
        eng->assets.AddClip("Hit", 0.25f);
        for (const char* kind : {"bullets", "guidedmissile", "missile", "minirocket", "laser", "fuel"})
            eng->assets.AddSprite(std::string(kind) + "Icon");
        eng->Boot(sceneName);
    }

    // A node of the active scene by path, active or not.
    engine::Node& N(const std::string& path) const {
        // Survivors are searched as well as the scene's own roots, so nodes kept across scene
        // loads can be reached by the same kind of path.
        std::vector<engine::Node*> roots;
        for (const auto& n : eng->Roots()) roots.push_back(n.get());
        for (const auto& n : eng->Survivors()) roots.push_back(n.get());
        std::string why;
        engine::Node* node = engine::FindPath(roots, path, &why);
        if (!node) throw std::invalid_argument(path + ": " + why);
        return *node;
    }
    // Throws when the node or the component is missing, so a wrong path fails the test with that
    // path in the message instead of dereferencing null.
    template <class T>
    T& C(const std::string& path) const {
        T* c = N(path).GetComponent<T>();
        if (!c) throw std::invalid_argument(path + " has no such component");
        return *c;
    }
    float Fill(const std::string& path) const { return C<engine::Image>(path).fillAmount; }
    // This is a reference to the live text: copy it to compare a label before and after a change.
    const std::string& Label(const std::string& path) const { return C<engine::Text>(path).text; }

    // A shot placed `back` units short of a node, flying straight at it along +z; it hits within a
    // few frames. Hands back the shot, which reads empty once it is gone.
    engine::Ref<engine::Node> ShootAt(const std::string& target, const std::string& shell = "PlayerShell",
                                      float back = 4, float sideways = 0) {
        // Takes the target's position now, so a target that moves later is not followed. With back
        // at 4 and a "Unit" box reaching 1 unit in front of its node, a shell of radius 0.25 has 4
        // - 1 - 0.25 = 2.75 units to cover, about 0.09 seconds at speed 30. A sideways offset
        // shifts the start along x without turning the shot.
        engine::Vec3 at = N(target).WorldPosition();
        return &eng->Instantiate(shell, {at.x + sideways, at.y, at.z - back}, engine::Quat{});
    }
    // Shoots and runs frames until the shot is gone (at most its life).
    void Hit(const std::string& target, const std::string& shell = "PlayerShell") {
        engine::Ref<engine::Node> shot = ShootAt(target, shell);
        // A shell lives 2 seconds, which is 120 frames at 60 a second; 130 leaves a small margin.
        // The Ref turns false once the node is gone, which ends the loop early.
        for (int i = 0; i < 130 && shot; ++i) eng->Frame();
        // A failed ASSERT leaves only this helper, so the calling test carries on with its next
        // line.
        ASSERT_FALSE(shot) << "the shot at " << target << " did not land";
    }

    // Compares whole lines, so the text must include any prefix such as "[log] ".
    size_t Count(const std::string& line) const { return size_t(std::count(printed.begin(), printed.end(), line)); }
    size_t CountRoots(const std::string& name) const {
        size_t n = 0;
        // A destroyed node may still be listed among the roots, so it is left out explicitly.
        // Survivors and child nodes are not counted.
        for (const auto& r : eng->Roots()) n += r->Name() == name && !r->IsDestroyed();
        return n;
    }
};

}  // namespace combattest

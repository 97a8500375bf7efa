#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// One moving piece of a tank level's intro: the helicopter, or a soldier who jumps from it, opens
// the parachute and lands. The pieces react to the trigger points along their routes; the landing
// (or the skip button) fades the intro out and starts the level opening.
class CutScene : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<CutScene>& c);

    enum class Type { Heli = 0, Foji = 1, Default = 2, FinalFoji = 3 };

    Type type = Type::Heli;
    // The parachuting soldier; its route is walked by the mover on its node.
    engine::Ref<engine::Node> Foji;
    engine::Ref<engine::Node> Target;
    engine::Ref<engine::Node> Parachute;
    // The landed soldier that takes the parachuting one's place.
    engine::Ref<engine::Node> FinalFoji;
    engine::Ref<engine::Node> FadeCanvas;
    // The root of the intro's objects, put away at the end.
    engine::Ref<engine::Node> CutSceneObj;
    // Carries EndCutScene; shown when the intro ends.
    engine::Ref<engine::Node> EndCutSceneObj;
    // One per theatre, by "Mode".
    std::vector<engine::Ref<engine::Node>> Helis;
    std::vector<engine::Ref<engine::Node>> Grounds;
    engine::Ref<engine::Node> SkyDome;
    // One child per player tank model, by "SelectedTank".
    engine::Ref<engine::Node> AllTanks;
    // The last piece created.
    static inline engine::Ref<CutScene> Instance;

    // Sets the speed of the mover that carries a soldier along its route. Until the path-following
    // kit is in, routes are walked by the engine's NavAgent, and this sets its speed.
    static std::function<void(engine::Node& mover, float speed)> SetMoverSpeed;

    void SkipCutScene();
    void OffObj();

   protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

   private:
    void ShowTheatre();
};

template <>
struct engine::EnumTraits<CutScene::Type> {
    using E = CutScene::Type;
    static constexpr std::array<std::pair<std::string_view, E>, 4> members{
        {{"Heli", E::Heli}, {"Foji", E::Foji}, {"Default", E::Default}, {"FinalFoji", E::FinalFoji}}};
};

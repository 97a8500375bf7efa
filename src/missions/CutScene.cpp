/*
 * Runs a parachute-drop cut scene through trigger points, with one component class in two roles
 * chosen by type. The Heli role sets up the scenery for the saved mode and tank, switches Foji on
 * at the jump point and goes off at its end point. The Foji role opens the parachute and later
 * swaps Foji for FinalFoji on landing. Landing and SkipCutScene finish alike: fade and end objects
 * on, then OffObj after a delay.
 */
#include "missions/CutScene.h"

#include <string>

#include "platform/engine/Physics.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {

constexpr std::string_view kBaseMissionScene = "DeserScene 1";

// A saved index outside its list shows nothing for that list.
void ShowAt(const std::vector<engine::Ref<engine::Node>>& list, int index) {
    // The sign is tested before the cast, since a negative index cast to size_t would turn into a
    // huge number.
    if (index >= 0 && size_t(index) < list.size()) list[size_t(index)]->SetActive(true);
}

}  // namespace

// Held in a replaceable function, so other code can supply another way to set the speed. This
// default needs a NavAgent on the mover and throws without one.
std::function<void(engine::Node&, float)> CutScene::SetMoverSpeed = [](engine::Node& mover, float speed) {
    engine::NavAgent* agent = mover.GetComponent<engine::NavAgent>();
    if (!agent) throw engine::NullReferenceError("\"" + mover.Name() + "\" has no mover");
    agent->speed = speed;
};

void CutScene::Describe(engine::ClassBuilder<CutScene>& c) {
    using C = CutScene;
    c.Configured("type", &C::type)
        .Configured("Foji", &C::Foji)
        .Configured("Target", &C::Target)
        .Configured("Parachute", &C::Parachute)
        .Configured("FinalFoji", &C::FinalFoji)
        .Configured("FadeCanvas", &C::FadeCanvas)
        .Configured("CutSceneObj", &C::CutSceneObj)
        .Configured("EndCutSceneObj", &C::EndCutSceneObj)
        .Configured("Helis", &C::Helis)
        .Configured("Grounds", &C::Grounds)
        .Configured("SkyDome", &C::SkyDome)
        .Configured("AllTanks", &C::AllTanks)
        .Static("Instance", &Instance)
        .Op("SkipCutScene", &C::SkipCutScene)
        .Op("OffObj", &C::OffObj);
}

void CutScene::Awake() {
    Instance = this;
    // Skipping does not end Awake: a Heli component still sets up its scenery in this scene, and
    // CutSceneObj stays on until OffObj runs.
    if (Scenes().ActiveSceneName() == kBaseMissionScene) SkipCutScene();
    if (type == Type::Heli) ShowTheatre();
}

void CutScene::ShowTheatre() {
    // One saved number picks from both lists: mode 1 shows Helis[1] and Grounds[1], and the sky
    // dome as well.
    const int mode = Keys::Read(Prefs(), Keys::Mode);
    ShowAt(Helis, mode);
    ShowAt(Grounds, mode);
    if (mode == 1) SkyDome->SetActive(true);
    engine::Node& tanks = *AllTanks;
    const int tank = Keys::ReadIndex(*this, Keys::SelectedTank, tanks.ChildCount(), "AllTanks");
    // Guards against an index with no child, such as any index when AllTanks is empty; then no
    // tank is shown.
    if (size_t(tank) < tanks.ChildCount()) tanks.Child(size_t(tank)).SetActive(true);
}

void CutScene::OnTriggerEnter(engine::Collider& other) {
    const engine::Node& point = other.GetNode();
    if (type == Type::Heli) {
        // The jump point is known by its tag, the others by node name, so renaming those nodes in
        // the scene breaks the sequence.
        if (point.Tag() == "Jumpos") Foji->SetActive(true);
        // The helicopter leaves.
        if (point.Name() == "End") GetNode().SetActive(false);
    } else if (type == Type::Foji) {
        if (point.Name() == "OpenParachute") {
            engine::Animator* animator = Foji->GetComponent<engine::Animator>();
            if (!animator) throw engine::NullReferenceError("\"" + Foji->Name() + "\" has no Animator");
            animator->Play("swing");
            Parachute->SetActive(true);
            // Slows the fall from here on, as the parachute is now open.
            SetMoverSpeed(*Foji, 3);
        } else if (point.Name() == "landDestination") {
            Foji->SetActive(false);
            FinalFoji->SetActive(true);
            FadeCanvas->SetActive(true);
            EndCutSceneObj->SetActive(true);
            // CutSceneObj goes off only after the delay, when FadeCanvas is already on.
            Invoke(&CutScene::OffObj, 3);
        }
    }
}

void CutScene::SkipCutScene() {
    FadeCanvas->SetActive(true);
    EndCutSceneObj->SetActive(true);
    Invoke(&CutScene::OffObj, 3);
}

// Harmless to run twice, as happens when a skip and a landing have both scheduled it.
void CutScene::OffObj() { CutSceneObj->SetActive(false); }

#include "onfoot/OnFootSwitch.h"

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "state/GlobalClass.h"

void OnFootSwitch::Describe(engine::ClassBuilder<OnFootSwitch>& c) {
    c.Configured("OnFootRoot", &OnFootSwitch::OnFootRoot);
}

void OnFootSwitch::Awake() {
    if (Keys::Read(Prefs(), Keys::OnFoot) != 1) return;
    engine::Node* onFoot = OnFootRoot.Get();
    engine::Node* own = &GetNode();
    // Collected first: putting a root out runs no game code, but the list is the engine's.
    std::vector<engine::Node*> tank;
    for (const auto& root : GetEngine().Roots())
        if (root.get() != own && root.get() != onFoot && !root->IsKeptAlive()) tank.push_back(root.get());
    for (engine::Node* root : tank) root->SetActive(false);
    if (onFoot) onFoot->SetActive(true);
}

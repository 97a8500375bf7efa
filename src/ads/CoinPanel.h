#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// The coin panel: the balance, and the free-coins video (reward kind 1). One for the run; it
// survives scene loads.
class CoinPanel : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<CoinPanel>& c);

    engine::ClipRef BtnPress;
    engine::Ref<engine::Node> StorePanel;
    engine::Ref<engine::Text> TotalCash;
    static inline engine::Ref<CoinPanel> Instance;

    void OpenStore();
    void FreeCoins();

   protected:
    void Awake() override;
    void Update() override;
};

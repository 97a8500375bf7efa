#pragma once

#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Widgets.h"

// The loading picture: when its node is shown, the picture of the stored mode.
class Loading : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Loading>& c);

    engine::Ref<engine::Image> LoadingImg;
    // One picture per mode: 0 desert, 1 snow, 2 base missions.
    std::vector<engine::SpriteRef> LoadingBgs;

   protected:
    void OnEnable() override;

   private:
    static void CheckLists(const Loading& l, engine::ReadContext& ctx);
};

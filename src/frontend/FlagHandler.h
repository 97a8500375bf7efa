#pragma once

#include <string>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// The flag shop. An owned flag, once chosen, is painted on the shared flag material, so every
// model that wears it shows the flag for the rest of the run. "Pirate" is free.
class FlagHandler : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<FlagHandler>& c);

    struct Flags {
        static void Describe(engine::RecordBuilder<Flags>& r);
        // Also the saved key of its ownership.
        std::string Name;
        engine::TextureRef FlagsTextures;
        int FlagPrice = 0;
    };

    engine::MaterialRef MainFlagMat;
    engine::Ref<engine::Node> BuyBtn;
    std::vector<Flags> All_Flags;
    int Cur_Flag = 0;
    engine::Ref<engine::Node> OutOfCashPanel;
    // Child i is the entry of flag i; child 0 of its child 0 is the label, a price or "Owned".
    engine::Ref<engine::Node> Content;

    void SelectFlag(int value);
    void BuyFlag();

   protected:
    void Start() override;

   private:
    static void CheckFlags(const FlagHandler& f, engine::ReadContext& ctx);
    void SetLabel(int64_t flag, const std::string& text) const;
};

#pragma once

#include <string>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"

// The garage: one tank on show at a time, its paint skins, buying tanks and skins with coins, and
// the choice of the tank for the coming mission. A skin is painted on the tank's material, which
// its mission model shares, so the paint chosen here is worn in the mission.
class TankSelection : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<TankSelection>& c);

    struct Tanks {
        static void Describe(engine::RecordBuilder<Tanks>& r);
        // Also the saved key of its ownership.
        std::string Name;
        // The saved key of the index of its chosen skin; missing is the default paint.
        std::string SkinPrefs;
        engine::TextureRef Defaultskin;
        engine::Ref<engine::Node> TankModel;
        int TankPrice = 0;
        // Preset for the tanks a new player owns.
        bool IsPurchased = false;
        engine::MaterialRef material;
        // A skin's ownership is saved under its texture's name.
        std::vector<engine::TextureRef> AllSkins;
        std::vector<int> SkinPrices;
    };

    int Cur_Tank = 0;
    int Cur_Skin = 0;
    engine::Ref<engine::Text> TotalCashTxt;
    // Display order, which is also the order of the player's tanks in the missions.
    std::vector<Tanks> AllTanks;
    std::vector<engine::Ref<engine::Button>> TankBtns;
    // One skin panel per tank; child k is the button of skin k.
    std::vector<engine::Ref<engine::Node>> All_Skins;
    // One per skin slot, shared by every tank.
    std::vector<engine::Ref<engine::Text>> Skin_PricesTxt;
    std::vector<engine::Ref<engine::Node>> Skin_BuyBtns;
    // The price of the tank on show, empty when it is owned.
    engine::Ref<engine::Text> TankPrice;
    engine::Ref<engine::Node> BuyBtn;
    engine::Ref<engine::Node> SelectBtn;
    engine::Ref<engine::Node> LockImg;
    // The balance as read this frame; purchases compare with it.
    int TotalCash = 0;
    // Played once through the audio source on this node.
    engine::ClipRef BtnPress;
    engine::Ref<engine::Image> LoadingImg;
    engine::Ref<engine::Node> OutOfCashPanel;
    engine::Ref<engine::AudioSource> Bg_Audio;
    // The fifth tank's second material, painted index for index with its skins.
    engine::MaterialRef Tank5_ExtMat;
    engine::TextureRef Tank5_ExtDfltTxture;
    std::vector<engine::TextureRef> Tank5_ExtTextrs;

    void Select_Tanks(int value);
    void ChangeTexture(int value);
    void BuyTank();
    void BuySkin();
    void Select();
    void Back();
    void DefaultSkin();
    void Starter();
    void CheckPurchased();
    void SkinPrices();
    void OffSkinBuyBtns();
    void Move();
    void AdCash();

   protected:
    void Awake() override;
    void Start() override;
    void Update() override;

   private:
    static void CheckLists(const TankSelection& t, engine::ReadContext& ctx);
    Tanks& Current();
    void PaintDefault(Tanks& tank);
    void Pay(int price);
    void Click() const;
};

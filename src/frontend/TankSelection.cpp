/*
 * Runs the garage, where tanks and skins are previewed, bought with coins and taken into a
 * mission. Cur_Tank and Cur_Skin hold the current choice: Select_Tanks and ChangeTexture set them,
 * and BuyTank and BuySkin charge for what they point at. Ownership and the chosen skin live in the
 * saved preferences, with IsPurchased as the copy for tanks, which CheckPurchased fills before the
 * first selection. TotalCash mirrors the stored balance and is read again after each change made
 * here, since purchases are judged against it. Select saves the tank and schedules Move, which
 * loads the scene.
 */
#include "frontend/TankSelection.h"

#include <algorithm>

#include "ads/MediationSettings.h"
#include "frontend/Common.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Lists.h"
#include "platform/engine/SceneLoader.h"

namespace {

// The fifth tank wears a second, exterior material.
constexpr int kExteriorTank = 4;
constexpr int kMusicOn = 1;
constexpr int kMusicOff = 2;
constexpr int kAdCash = 100000;

// Changes the material behind the reference, not the reference, so whatever draws with that
// material shows the new texture.
void Paint(const engine::MaterialRef& material, const engine::TextureRef& texture) {
    material->texture = texture.operator->();
}

engine::Button& ButtonOf(const engine::Node& node) {
    auto* button = node.GetComponent<engine::Button>();
    if (!button) throw engine::NullReferenceError("\"" + node.Name() + "\" has no Button");
    return *button;
}

// The slot is checked against the panel's children, and the panel's name goes into the check so
// that a failure tells which tank's panel is short.
engine::Button& SkinButton(const engine::Node& panel, int64_t slot) {
    return ButtonOf(panel.Child(engine::CheckedIndex(slot, panel.ChildCount(), "skin panel \"" + panel.Name() + "\"")));
}

// Prices are taken as the counters wrap: price -2147483648 is its own negation.
int Negated(int price) { return int(0u - uint32_t(price)); }

// Reports under the scope the caller has open, unlike frontend::RequireEntries, which opens one
// for its field.
void RequireAtLeast(size_t count, size_t need, const std::string& what, engine::ReadContext& ctx) {
    if (count < need)
        ctx.ErrorMessage("expected at least " + std::to_string(need) + " " + what + ", found " + std::to_string(count));
}

}  // namespace

void TankSelection::Tanks::Describe(engine::RecordBuilder<Tanks>& r) {
    r.Field("Name", &Tanks::Name)
        .Field("SkinPrefs", &Tanks::SkinPrefs)
        .Field("Defaultskin", &Tanks::Defaultskin)
        .Field("TankModel", &Tanks::TankModel)
        .Field("TankPrice", &Tanks::TankPrice)
        .Field("IsPurchased", &Tanks::IsPurchased)
        .Field("material", &Tanks::material)
        .Field("AllSkins", &Tanks::AllSkins)
        .Field("SkinPrices", &Tanks::SkinPrices);
}

void TankSelection::Describe(engine::ClassBuilder<TankSelection>& c) {
    using T = TankSelection;
    c.Field("Cur_Tank", &T::Cur_Tank)
        .Field("Cur_Skin", &T::Cur_Skin)
        .Configured("TotalCashTxt", &T::TotalCashTxt)
        .Configured("AllTanks", &T::AllTanks)
        .Configured("TankBtns", &T::TankBtns)
        .Configured("All_Skins", &T::All_Skins)
        .Configured("Skin_PricesTxt", &T::Skin_PricesTxt)
        .Configured("Skin_BuyBtns", &T::Skin_BuyBtns)
        .Configured("TankPrice", &T::TankPrice)
        .Configured("BuyBtn", &T::BuyBtn)
        .Configured("SelectBtn", &T::SelectBtn)
        .Configured("LockImg", &T::LockImg)
        .Field("TotalCash", &T::TotalCash)
        .Configured("BtnPress", &T::BtnPress)
        .Configured("LoadingImg", &T::LoadingImg)
        .Configured("OutOfCashPanel", &T::OutOfCashPanel)
        .Configured("Bg_Audio", &T::Bg_Audio)
        .Configured("Tank5_ExtMat", &T::Tank5_ExtMat)
        .Configured("Tank5_ExtDfltTxture", &T::Tank5_ExtDfltTxture)
        .Configured("Tank5_ExtTextrs", &T::Tank5_ExtTextrs)
        .Op("Select_Tanks", &T::Select_Tanks)
        .Op("ChangeTexture", &T::ChangeTexture)
        .Op("BuyTank", &T::BuyTank)
        .Op("BuySkin", &T::BuySkin)
        .Op("Select", &T::Select)
        .Op("Back", &T::Back)
        .Op("DefaultSkin", &T::DefaultSkin)
        .Op("Starter", &T::Starter)
        .Op("CheckPurchased", &T::CheckPurchased)
        .Op("SkinPrices", &T::SkinPrices)
        .Op("OffSkinBuyBtns", &T::OffSkinBuyBtns)
        .Op("Move", &T::Move)
        .Op("AdCash", &T::AdCash)
        .Check(&T::CheckLists);
}

// Every list the garage indexes by tank or by skin slot must reach as far as it is indexed.
void TankSelection::CheckLists(const TankSelection& t, engine::ReadContext& ctx) {
    using Scope = engine::ReadContext::Scope;
    const size_t tanks = t.AllTanks.size(), slots = t.Skin_BuyBtns.size();
    {
        Scope s(ctx, "TankBtns");
        RequireAtLeast(t.TankBtns.size(), tanks, "buttons, one per tank of AllTanks", ctx);
    }
    {
        Scope s(ctx, "All_Skins");
        RequireAtLeast(t.All_Skins.size(), tanks, "skin panels, one per tank of AllTanks", ctx);
    }
    {
        Scope s(ctx, "Skin_PricesTxt");
        // Exact equality, not a minimum: SkinPrices walks the labels and reads a price for each,
        // while the price lists below are only checked against the slots and skins. A surplus
        // label could ask for a price that is not there.
        if (t.Skin_PricesTxt.size() != slots)
            ctx.ErrorMessage("expected " + std::to_string(slots) +
                             " price labels, one per skin slot of Skin_BuyBtns, found " +
                             std::to_string(t.Skin_PricesTxt.size()));
    }
    bool anyFree = false;
    for (size_t i = 0; i < tanks; ++i) {
        const Tanks& tank = t.AllTanks[i];
        anyFree = anyFree || tank.IsPurchased;
        Scope s(ctx, "AllTanks");
        Scope e(ctx, i);
        {
            Scope f(ctx, "AllSkins");
            RequireAtLeast(tank.AllSkins.size(), slots, "skins, one per skin slot of Skin_BuyBtns", ctx);
        }
        {
            Scope f(ctx, "SkinPrices");
            // Labels read a price per slot and BuySkin reads one per chosen skin, so the longer of
            // the two counts decides. With 4 slots and 6 skins, 6 prices are needed.
            RequireAtLeast(tank.SkinPrices.size(), std::max(slots, tank.AllSkins.size()),
                           "prices, one per skin of AllSkins", ctx);
        }
    }
    for (size_t i = 0; i < t.All_Skins.size(); ++i) {
        // An unset panel has no children to count, so it is passed over here.
        if (!t.All_Skins[i]) continue;
        Scope s(ctx, "All_Skins");
        Scope e(ctx, i);
        RequireAtLeast(t.All_Skins[i]->ChildCount(), slots, "skin buttons, one per skin slot of Skin_BuyBtns", ctx);
    }
    // An empty tank list passes; the rule applies once there is something to own.
    if (tanks > 0 && !anyFree) {
        Scope s(ctx, "AllTanks");
        ctx.ErrorMessage("expected a tank with IsPurchased true: a new player has no coins to buy the first one");
    }
    // The exterior paint belongs to index 4, so four tanks need no such list and five do.
    if (tanks > size_t(kExteriorTank)) {
        Scope s(ctx, "Tank5_ExtTextrs");
        RequireAtLeast(t.Tank5_ExtTextrs.size(), t.AllTanks[kExteriorTank].AllSkins.size(),
                       "exterior paints, one per skin of the fifth tank", ctx);
    }
}

TankSelection::Tanks& TankSelection::Current() { return engine::At(AllTanks, Cur_Tank, "AllTanks"); }

void TankSelection::Click() const { frontend::PlayClick(*this, BtnPress); }

// The tank passed in must be the current one, because the exterior material is chosen by Cur_Tank
// and not by the argument.
void TankSelection::PaintDefault(Tanks& tank) {
    Paint(tank.material, tank.Defaultskin);
    if (Cur_Tank == kExteriorTank) Paint(Tank5_ExtMat, Tank5_ExtDfltTxture);
}

// Takes the price off by adding its negative, so 300 turns a balance of 1000 into 700. TotalCash
// is read back at once, so a second purchase before the next Update is judged against the reduced
// balance. The callers check that the price can be met.
void TankSelection::Pay(int price) {
    Keys::Add(Prefs(), Keys::TotalCoin, Negated(price));
    TotalCash = Keys::Read(Prefs(), Keys::TotalCoin);
}

void TankSelection::Awake() {
    int music = Keys::Read(Prefs(), Keys::GameMusic);
    // A stored 1 turns the music on and a 2 turns it off; with any other value the source stays as
    // the scene has it.
    if (music == kMusicOn)
        Bg_Audio->Enable(true);
    else if (music == kMusicOff)
        Bg_Audio->Enable(false);
    frontend::RequestInterstitial(MediationSettings::interOnSelectionAdUnitId);
}

void TankSelection::Start() {
    Cur_Tank = 0;
    // Has to come before Select_Tanks, which decides from IsPurchased whether to show the lock and
    // price or the select button.
    CheckPurchased();
    Select_Tanks(0);
    frontend::ShowAds(AdsController::Ads_Type::Banner);
}

void TankSelection::Update() {
    TotalCash = Keys::Read(Prefs(), Keys::TotalCoin);
    TotalCashTxt->text = std::to_string(TotalCash);
}

void TankSelection::CheckPurchased() {
    // Never clears a flag: tanks preset as owned stay owned.
    for (auto& tank : AllTanks)
        if (Keys::ReadOwned(Prefs(), tank.Name) == 1) tank.IsPurchased = true;
}

// Makes one tank the current one: its model and skin panel are shown and the others hidden, its
// button is disabled as the choice on show, and its saved skin is painted. The lock, buy button,
// select button and price are shared by all tanks, so only the pass for the chosen tank sets them.
void TankSelection::Select_Tanks(int value) {
    Cur_Tank = value;
    for (size_t i = 0; i < AllTanks.size(); ++i) {
        Tanks& tank = AllTanks[i];
        engine::Button& button = *engine::At(TankBtns, int64_t(i), "TankBtns");
        engine::Node& panel = *engine::At(All_Skins, int64_t(i), "All_Skins");
        if (int64_t(i) != value) {
            button.interactable = true;
            tank.TankModel->SetActive(false);
            panel.SetActive(false);
            continue;
        }
        const bool owned = tank.IsPurchased;
        button.interactable = false;
        tank.TankModel->SetActive(true);
        panel.SetActive(true);
        LockImg->SetActive(!owned);
        BuyBtn->SetActive(!owned);
        SelectBtn->SetActive(owned);
        TankPrice->text = owned ? "" : std::to_string(tank.TankPrice);
    }
    // Both depend on the new selection: prices are read through Cur_Tank, and buy buttons left
    // showing by the previous tank's preview are hidden.
    SkinPrices();
    OffSkinBuyBtns();

    Tanks& tank = Current();
    // Each tank has its own saved skin under SkinPrefs. This repaint also drops an unsaved
    // preview, because only the stored skin or the default is painted.
    const int skin = Keys::ReadIndex(*this, Keys::SkinKey(tank.SkinPrefs), tank.AllSkins.size(), "AllSkins");
    if (skin == Keys::NoSkin) {
        PaintDefault(tank);
    } else {
        Paint(tank.material, tank.AllSkins[size_t(skin)]);
        if (Cur_Tank == kExteriorTank) Paint(Tank5_ExtMat, engine::At(Tank5_ExtTextrs, skin, "Tank5_ExtTextrs"));
    }
    Click();
}

// Labels are matched to prices by position, label 0 to the current tank's price 0 and so on, so
// this must run again whenever the tank changes.
void TankSelection::SkinPrices() {
    const Tanks& tank = Current();
    for (size_t k = 0; k < Skin_PricesTxt.size(); ++k)
        Skin_PricesTxt[k]->text = std::to_string(engine::At(tank.SkinPrices, int64_t(k), "SkinPrices"));
}

// Covers the panels of all tanks, not just the current one. Each child of a panel must carry a
// Button, as ButtonOf throws otherwise.
void TankSelection::OffSkinBuyBtns() {
    for (const auto& buy : Skin_BuyBtns) buy->SetActive(false);
    for (const auto& panel : All_Skins)
        for (const auto& child : panel->Children()) ButtonOf(*child).interactable = true;
}

// Previews a skin of the current tank, whether owned or not, and makes it the one BuySkin will
// charge for. It becomes the tank's saved skin only when both skin and tank are owned.
void TankSelection::ChangeTexture(int value) {
    Cur_Skin = value;
    Tanks& tank = Current();
    const engine::TextureRef& skin = engine::At(tank.AllSkins, value, "AllSkins");
    Paint(tank.material, skin);
    if (Cur_Tank == kExteriorTank) Paint(Tank5_ExtMat, engine::At(Tank5_ExtTextrs, value, "Tank5_ExtTextrs"));

    // Ownership is keyed by the texture's own name, so skins whose textures share a name are owned
    // together, even across tanks.
    const bool skinOwned = Keys::ReadOwned(Prefs(), skin->name) == 1;
    if (skinOwned && tank.IsPurchased) {
        BuyBtn->SetActive(false);
        Prefs().SetInt(tank.SkinPrefs, value);
        SelectBtn->SetActive(true);
    } else {
        // A skin not owned can be previewed but not taken into a mission.
        SelectBtn->SetActive(false);
    }

    const engine::Node& panel = *engine::At(All_Skins, Cur_Tank, "All_Skins");
    // With 4 slots and value 2, button 2 is disabled and its buy button appears if the skin is not
    // owned, while slots 0, 1 and 3 become tappable and lose their buy buttons.
    for (size_t k = 0; k < Skin_BuyBtns.size(); ++k) {
        engine::Button& button = SkinButton(panel, int64_t(k));
        if (int64_t(k) == value) {
            button.interactable = false;
            if (!skinOwned) Skin_BuyBtns[k]->SetActive(true);
        } else {
            button.interactable = true;
            Skin_BuyBtns[k]->SetActive(false);
        }
    }
    Click();
}

void TankSelection::BuyTank() {
    Tanks& tank = Current();
    // A balance equal to the price is enough: 500 coins buy a tank of 500 and leave 0.
    if (TotalCash < tank.TankPrice) {
        OutOfCashPanel->SetActive(true);
    } else {
        Pay(tank.TankPrice);
        Prefs().SetInt(tank.Name, 1);
        // Kept in step with the saved key, since Select_Tanks and ChangeTexture look at this flag
        // and not at the preferences.
        tank.IsPurchased = true;
        BuyBtn->SetActive(false);
        LockImg->SetActive(false);
        SelectBtn->SetActive(true);
        TankPrice->text = "";
    }
    OffSkinBuyBtns();
    Click();
    // Runs whether or not the purchase went through, so a skin under preview gives way to the
    // default paint, just as its buy button was hidden above.
    PaintDefault(tank);
}

void TankSelection::BuySkin() {
    Tanks& tank = Current();
    int price = engine::At(tank.SkinPrices, Cur_Skin, "SkinPrices");
    if (TotalCash < price) {
        OutOfCashPanel->SetActive(true);
    } else {
        // Looked up before Pay, so a failed lookup stops the purchase while the coins are still
        // untouched.
        const std::string& skinKey = engine::At(tank.AllSkins, Cur_Skin, "AllSkins")->name;
        Pay(price);
        Prefs().SetInt(skinKey, 1);
        engine::At(Skin_BuyBtns, Cur_Skin, "Skin_BuyBtns")->SetActive(false);
        // The bought skin becomes the tank's saved one straight away. This holds for a tank not
        // yet owned too, but the select button then stays as it was.
        Prefs().SetInt(tank.SkinPrefs, Cur_Skin);
        if (tank.IsPurchased) SelectBtn->SetActive(true);
    }
    Click();
}

void TankSelection::DefaultSkin() {
    Paint(Current().material, Current().Defaultskin);
    Select_Tanks(Cur_Tank);
    // Select_Tanks has just painted the saved skin if there is one, so the default must be painted
    // again after it; the exterior material gets the same treatment below. The saved choice is not
    // changed here.
    Paint(Current().material, Current().Defaultskin);
    OffSkinBuyBtns();
    if (Cur_Tank == kExteriorTank) Paint(Tank5_ExtMat, Tank5_ExtDfltTxture);
}

// The tank is saved before the move is scheduled, and the loading picture covers the delay of 2
// until Move runs.
void TankSelection::Select() {
    Keys::Write(Prefs(), Keys::SelectedTank, Cur_Tank);
    Click();
    LoadingImg->GetNode().SetActive(true);
    frontend::ShowAds(AdsController::Ads_Type::Selection);
    Invoke(&TankSelection::Move, 2);
}

// BaseMission decides the scene when the delay ends: 1 leads to the base-mission scene and
// anything else to "Mission". LevelSelection::OnLoading stores 0 for campaign levels.
void TankSelection::Move() {
    Scenes().LoadScene(Keys::Read(Prefs(), Keys::BaseMission) == 1 ? "DeserScene 1" : "Mission");
}

void TankSelection::Back() {
    Scenes().LoadScene("Main_Menu");
    Click();
}

void TankSelection::AdCash() {
    Keys::Add(Prefs(), Keys::TotalCoin, kAdCash);
    // Read back at once so the added coins count for a purchase made before the next Update.
    TotalCash = Keys::Read(Prefs(), Keys::TotalCoin);
}

// Returns to the first tank as Start does, but without reading ownership again or asking for the
// banner.
void TankSelection::Starter() {
    Cur_Tank = 0;
    Select_Tanks(0);
}

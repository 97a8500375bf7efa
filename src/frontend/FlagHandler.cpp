/*
 * Sells flags for coins and paints the chosen one on a shared material. Ownership is kept in the
 * saved preferences under each flag's name, and the entry labels are redrawn from it. SelectFlag
 * sets Cur_Flag, which BuyFlag then charges for, so a selection has to come before a purchase.
 * Buying does not paint the flag: the player selects it again, now owned, to wear it.
 */
#include "frontend/FlagHandler.h"

#include "frontend/Common.h"
#include "platform/engine/Lists.h"
#include "platform/engine/Widgets.h"

namespace {
constexpr const char* kOwned = "Owned";
}

void FlagHandler::Flags::Describe(engine::RecordBuilder<Flags>& r) {
    r.Field("Name", &Flags::Name).Field("FlagsTextures", &Flags::FlagsTextures).Field("FlagPrice", &Flags::FlagPrice);
}

void FlagHandler::Describe(engine::ClassBuilder<FlagHandler>& c) {
    using F = FlagHandler;
    c.Configured("MainFlagMat", &F::MainFlagMat)
        .Configured("BuyBtn", &F::BuyBtn)
        .Configured("All_Flags", &F::All_Flags)
        .Field("Cur_Flag", &F::Cur_Flag)
        .Configured("OutOfCashPanel", &F::OutOfCashPanel)
        .Configured("Content", &F::Content)
        .Op("SelectFlag", &F::SelectFlag)
        .Op("BuyFlag", &F::BuyFlag)
        .Check(&F::CheckFlags);
}

// Runs on the configured data. SetLabel reaches into Content by flag index, so fewer entries than
// flags would fail in Start; more entries are accepted.
void FlagHandler::CheckFlags(const FlagHandler& f, engine::ReadContext& ctx) {
    if (f.Content && f.Content->ChildCount() < f.All_Flags.size()) {
        engine::ReadContext::Scope s(ctx, "Content");
        ctx.ErrorMessage("expected at least " + std::to_string(f.All_Flags.size()) +
                         " entries, one per flag of All_Flags, found " + std::to_string(f.Content->ChildCount()));
    }
    engine::ReadContext::Scope s(ctx, "All_Flags");
    for (const auto& flag : f.All_Flags)
        if (flag.Name == Keys::Pirate.name) return;
    ctx.ErrorMessage("expected a flag named \"Pirate\", the one a new player owns, found none");
}

// The entry index is checked against Content, but the two Child(0) steps rely on the entry's
// layout, so a change to that layout has to be matched here.
void FlagHandler::SetLabel(int64_t flag, const std::string& text) const {
    const engine::Node& content = *Content;
    const engine::Node& entry = content.Child(engine::CheckedIndex(flag, content.ChildCount(), "Content"));
    auto* label = entry.Child(0).Child(0).GetComponent<engine::Text>();
    if (!label) throw engine::NullReferenceError("flag entry \"" + entry.Name() + "\" has no Text label");
    label->text = text;
}

void FlagHandler::Start() {
    // Written before the labels are made, so the free flag already reads as owned in the loop
    // below.
    Keys::Write(Prefs(), Keys::Pirate, 1);
    for (size_t i = 0; i < All_Flags.size(); ++i) {
        const Flags& flag = All_Flags[i];
        SetLabel(int64_t(i), Keys::ReadOwned(Prefs(), flag.Name) == 1 ? kOwned : std::to_string(flag.FlagPrice));
    }
    // The flag chosen last is worn again, as the garage puts back a tank's skin; not the one bought
    // last, which is worn only once chosen. One out of the list or not owned is left alone.
    const int chosen = Keys::ReadIndex(*this, Keys::WornFlag, All_Flags.size(), "All_Flags");
    // The missing value has to be ruled out first, because chosen is used as an index right after.
    if (chosen != Keys::WornFlag.missing && Keys::ReadOwned(Prefs(), All_Flags[size_t(chosen)].Name) == 1)
        MainFlagMat->texture = All_Flags[size_t(chosen)].FlagsTextures.operator->();
}

void FlagHandler::SelectFlag(int value) {
    Cur_Flag = value;
    const Flags& flag = engine::At(All_Flags, value, "All_Flags");
    if (Keys::ReadOwned(Prefs(), flag.Name) == 1) {
        Log("Flag Is Purchased....");
        Keys::Write(Prefs(), Keys::SlctdFlag, value);
        Keys::Write(Prefs(), Keys::WornFlag, value);
        SetLabel(value, kOwned);
        BuyBtn->SetActive(false);
        MainFlagMat->texture = flag.FlagsTextures.operator->();
    } else {
        // A flag not owned is not previewed.
        SetLabel(value, std::to_string(flag.FlagPrice));
        // BuyFlag works on Cur_Flag, set above, so the button shown here buys the flag just
        // tapped.
        BuyBtn->SetActive(true);
    }
}

void FlagHandler::BuyFlag() {
    const Flags& flag = engine::At(All_Flags, Cur_Flag, "All_Flags");
    int balance = Keys::Read(Prefs(), Keys::TotalCoin);
    if (balance < flag.FlagPrice) {
        OutOfCashPanel->SetActive(true);
        return;
    }
    // The subtraction is done unsigned so that an extreme price wraps instead of overflowing a
    // signed int. A balance of 500 and a price of 200 leave 300; a balance equal to the price
    // passes the test above and leaves 0.
    Keys::Write(Prefs(), Keys::TotalCoin, int(uint32_t(balance) - uint32_t(flag.FlagPrice)));
    SetLabel(Cur_Flag, kOwned);
    Keys::Write(Prefs(), Keys::SlctdFlag, Cur_Flag);
    Prefs().SetInt(flag.Name, 1);
    BuyBtn->SetActive(false);
}

/*
 * Plays the part of an ad network inside the game: calls on an ad print a line and change its
 * state, and loads and full-screen shows also start a timer. Step runs the timers that are due,
 * which finish a load or end the ad on screen. Their results go through Raise into the engine's
 * queue, and Deliver later prints them and calls the ad's handlers. The SDK lists its ads by weak
 * pointer and holds strong ones only in pending loads, queued events and the full-screen slot.
 * Awake has to run before an event is raised, since it sets the engine that Raise posts to.
 */
#include "platform/sdk/AdSdk.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/sdk/AdViews.h"
#include "platform/sdk/SdkText.h"

namespace {

// The request as one line of compact JSON: ids A and B give {"testDevices":["A","B"]}, no ids an
// empty array. The replace handler swaps invalid UTF-8 in an id for the replacement character,
// where the default handler would throw from inside LoadAd.
std::string RequestText(const AdSdk::AdRequest& request) {
    engine::json devices = engine::json::array();
    for (const auto& d : request.testDevices) devices.push_back(d);
    return engine::json{{"testDevices", devices}}.dump(-1, ' ', false, engine::json::error_handler_t::replace);
}

}  // namespace

std::string_view AdSdk::EventName(Event event) {
    switch (event) {
        case Event::AdLoaded: return "OnAdLoaded";
        case Event::AdFailedToLoad: return "OnAdFailedToLoad";
        case Event::AdOpening: return "OnAdOpening";
        case Event::AdClosed: return "OnAdClosed";
        case Event::AdLeavingApplication: return "OnAdLeavingApplication";
        case Event::AdFailedToShow: return "OnAdFailedToShow";
        case Event::UserEarnedReward: return "OnUserEarnedReward";
        case Event::NativeAdLoaded: return "OnNativeAdLoaded";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "OnUnknownEvent";
}

std::string_view AdSdk::KindName(Kind kind) {
    switch (kind) {
        case Kind::Banner: return "banner";
        case Kind::Rectangle: return "rectangle";
        case Kind::Interstitial: return "interstitial";
        case Kind::Rewarded: return "rewarded";
        case Kind::Native: return "native";
    }
    return "unknown";
}

// Compares with KindName, so the two cannot drift apart. The match is exact, case included, and
// kind is left untouched when nothing matches.
bool AdSdk::ParseKind(std::string_view name, Kind& kind) {
    for (Kind k : {Kind::Banner, Kind::Rectangle, Kind::Interstitial, Kind::Rewarded, Kind::Native})
        if (KindName(k) == name) {
            kind = k;
            return true;
        }
    return false;
}

void AdSdk::NativeContent::Describe(engine::RecordBuilder<NativeContent>& r) {
    r.Field("headline", &NativeContent::headline)
        .Field("advertiser", &NativeContent::advertiser)
        .Field("store", &NativeContent::store)
        .Field("body", &NativeContent::body)
        .Field("icon", &NativeContent::icon)
        .Field("adChoices", &NativeContent::adChoices);
}

void AdSdk::Fills::Describe(engine::RecordBuilder<Fills>& r) {
    r.Field("banner", &Fills::banner)
        .Field("rectangle", &Fills::rectangle)
        .Field("interstitial", &Fills::interstitial)
        .Field("rewarded", &Fills::rewarded)
        .Field("native", &Fills::native);
}

void AdSdk::Describe(engine::ClassBuilder<AdSdk>& c) {
    c.Static("Instance", &Instance)
        .Configured("loadDelay", &AdSdk::loadDelay)
        .Configured("interstitialTime", &AdSdk::interstitialTime)
        .Configured("rewardedTime", &AdSdk::rewardedTime)
        .Configured("rewardType", &AdSdk::rewardType)
        .Configured("rewardAmount", &AdSdk::rewardAmount)
        .Configured("testNativeAd", &AdSdk::testNativeAd)
        .Configured("fills", &AdSdk::fills)
        .Field("initialized", &AdSdk::initialized);
}

void AdSdk::Awake() {
    Instance = this;
    // The order has to follow Kind, because fill is indexed by the enum's value. This copy is what
    // loads consult: changing fills after Awake has no effect, while SetFill does.
    fill = {fills.banner, fills.rectangle, fills.interstitial, fills.rewarded, fills.native};
    channel->engine = &GetEngine();
    GetEngine().AddSdkStep(*this, [this] { Step(); });
    views = std::make_shared<AdOverlay>(GetEngine());
    GetEngine().ui.AddOverlay(*views);
}

void AdSdk::OnDestroy() {
    if (views) GetEngine().ui.RemoveOverlay(*views);
    // Uncovers the game only if this SDK's own ad covers it, as another ad SDK may have set the
    // cover.
    if (fullScreen) GetEngine().SetCovered(false);
    fullScreen.reset();
    // Pending callbacks capture this, and those of loads also hold their ad, so they are dropped
    // here together with the results they would have brought.
    timers.Clear();
}

// ---- ads ----

AdSdk::Ad::Ad(AdSdk& sdk, int id, Kind kind, std::string label, std::string unit)
    : sdk(&sdk), id(id), kind(kind), label(std::move(label)), unit(std::move(unit)) {}

void AdSdk::Ad::Subscribe(Event event, Handler handler) { handlers[size_t(event)].push_back(std::move(handler)); }

// The size picks the kind, so a medium rectangle follows the rectangle fill and forced failure,
// not the banner ones.
AdSdk::BannerView::BannerView(AdSdk& sdk, int id, std::string unit, AdSize size, AdPosition position)
    : Ad(sdk, id, size == AdSize::MediumRectangle ? Kind::Rectangle : Kind::Banner,
         size == AdSize::MediumRectangle ? "rectangle" : "banner", std::move(unit)),
      size(size),
      position(position) {}

void AdSdk::BannerView::LoadAd(const AdRequest& request) {
    if (AdSdk* s = Sdk()) s->Load(*this, request);
}

// Only sets the wish to be seen; OnScreen also needs the Loaded state. A view hidden before its
// load completes therefore stays off screen until Show, and a reload takes a visible view off
// screen until it completes.
void AdSdk::BannerView::Show() {
    if (AdSdk* s = Sdk()) {
        s->Request(*this, "Show");
        if (!IsDestroyed()) visible = true;
    }
}

void AdSdk::BannerView::Hide() {
    if (AdSdk* s = Sdk()) {
        s->Request(*this, "Hide");
        if (!IsDestroyed()) visible = false;
    }
}

void AdSdk::BannerView::Destroy() {
    if (AdSdk* s = Sdk()) s->DestroyAd(*this);
}

AdSdk::InterstitialAd::InterstitialAd(AdSdk& sdk, int id, std::string unit)
    : Ad(sdk, id, Kind::Interstitial, "interstitial", std::move(unit)) {}

void AdSdk::InterstitialAd::LoadAd(const AdRequest& request) {
    if (AdSdk* s = Sdk()) s->Load(*this, request);
}

bool AdSdk::InterstitialAd::IsLoaded() {
    AdSdk* s = Sdk();
    return s && s->IsLoaded(*this);
}

// A refusal is silent here beyond the request line, whereas RewardedAd::Show answers one with
// AdFailedToShow.
void AdSdk::InterstitialAd::Show() {
    AdSdk* s = Sdk();
    if (!s) return;
    s->Request(*this, "Show");
    // Nothing shows when it has not loaded, or over another full-screen ad.
    if (GetState() != State::Loaded || s->GetEngine().IsCovered()) return;
    s->ShowFullScreen(*this, s->interstitialTime);
}

void AdSdk::InterstitialAd::Destroy() {
    if (AdSdk* s = Sdk()) s->DestroyAd(*this);
}

AdSdk::RewardedAd::RewardedAd(AdSdk& sdk, int id, std::string unit)
    : Ad(sdk, id, Kind::Rewarded, "rewarded", std::move(unit)) {}

void AdSdk::RewardedAd::LoadAd(const AdRequest& request) {
    if (AdSdk* s = Sdk()) s->Load(*this, request);
}

bool AdSdk::RewardedAd::IsLoaded() {
    AdSdk* s = Sdk();
    return s && s->IsLoaded(*this);
}

void AdSdk::RewardedAd::Show() {
    AdSdk* s = Sdk();
    if (!s) return;
    s->Request(*this, "Show");
    // Raise takes shared ownership, so the ad must be held by a shared_ptr, as those from Make
    // are.
    auto self = shared_from_this();
    if (GetState() != State::Loaded) {
        s->Raise(self, Event::AdFailedToShow, {.Message = "The ad is not ready"});
        return;
    }
    if (s->GetEngine().IsCovered()) {
        s->Raise(self, Event::AdFailedToShow, {.Message = "Another ad is on screen"});
        return;
    }
    // The chosen outcome is taken only once the ad really shows, so a refused Show leaves it for
    // the next try. Setting it back to Complete makes the choice count for one video.
    outcome = s->nextWatch;
    s->nextWatch = WatchOutcome::Complete;
    s->ShowFullScreen(*this, s->rewardedTime);
}

AdSdk::AdLoader::AdLoader(AdSdk& sdk, int id, std::string unit, NativeAdType type)
    : Ad(sdk, id, Kind::Native, "adloader", std::move(unit)), type(type) {}

void AdSdk::AdLoader::LoadAd(const AdRequest& request) {
    if (AdSdk* s = Sdk()) s->Load(*this, request);
}

AdSdk::NativeAd::NativeAd(AdSdk& sdk, int id, std::string unit, NativeContent content, engine::TextureRef icon,
                          engine::TextureRef adChoices)
    : Ad(sdk, id, Kind::Native, "native", std::move(unit)),
      content(std::move(content)),
      icon(icon),
      adChoices(adChoices) {}

// Prints the call and records part and path, for example "icon Canvas/Ad/Icon". The path is taken
// now, so a later move of the node does not change the entry; registering twice adds two entries.
void AdSdk::NativeAd::Register(const char* part, const char* op, engine::Node& node) {
    AdSdk* s = Sdk();
    if (!s) return;
    s->Request(*this, std::string(op) + " " + sdktext::Quoted(node.Path()));
    registered.push_back(std::string(part) + " " + node.Path());
}

void AdSdk::NativeAd::RegisterIconImageGameObject(engine::Node& node) {
    Register("icon", "RegisterIconImageGameObject", node);
}
void AdSdk::NativeAd::RegisterAdChoicesLogoGameObject(engine::Node& node) {
    Register("adChoices", "RegisterAdChoicesLogoGameObject", node);
}
void AdSdk::NativeAd::RegisterHeadlineTextGameObject(engine::Node& node) {
    Register("headline", "RegisterHeadlineTextGameObject", node);
}
void AdSdk::NativeAd::RegisterBodyTextGameObject(engine::Node& node) {
    Register("body", "RegisterBodyTextGameObject", node);
}

// ---- the SDK ----

void AdSdk::Initialize(std::string applicationId) {
    Print("[sdk] AdSdk Initialize " + sdktext::Quoted(applicationId));
    initialized = true;
}

void AdSdk::SetIOSAppPauseOnBackground(bool pause) {
    Print("[sdk] AdSdk SetIOSAppPauseOnBackground " + sdktext::Bool(pause));
}

// Builds an ad, numbers it and lists it. Ids run across all kinds: a banner made first is banner#1
// and an interstitial after it interstitial#2. Expired entries are removed here so the list does
// not grow with ads the game has let go; the rest keep their order, which LiveAds relies on.
template <class T, class... A>
std::shared_ptr<T> AdSdk::Make(A&&... args) {
    auto ad = std::make_shared<T>(*this, nextId++, std::forward<A>(args)...);
    std::erase_if(made, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
    made.push_back(ad);
    return ad;
}

std::shared_ptr<AdSdk::BannerView> AdSdk::CreateBannerView(std::string unit, AdSize size, AdPosition position) {
    auto view = Make<BannerView>(std::move(unit), size, position);
    Request(*view, "Create " + sdktext::Quoted(view->Unit()) + " " + std::string(engine::EnumName(size)) + " " +
                       std::string(engine::EnumName(position)));
    return view;
}

std::shared_ptr<AdSdk::InterstitialAd> AdSdk::CreateInterstitialAd(std::string unit) {
    auto ad = Make<InterstitialAd>(std::move(unit));
    Request(*ad, "Create " + sdktext::Quoted(ad->Unit()));
    return ad;
}

std::shared_ptr<AdSdk::RewardedAd> AdSdk::CreateRewardedAd(std::string unit) {
    auto ad = Make<RewardedAd>(std::move(unit));
    Request(*ad, "Create " + sdktext::Quoted(ad->Unit()));
    // The newest rewarded ad replaces the one before, and RewardedReady and RewardedNone act on
    // this one alone.
    currentRewarded = ad;
    return ad;
}

std::shared_ptr<AdSdk::AdLoader> AdSdk::CreateAdLoader(std::string unit, NativeAdType type) {
    auto loader = Make<AdLoader>(std::move(unit), type);
    Request(*loader, "Create " + sdktext::Quoted(loader->Unit()) + " Unified");
    return loader;
}

// The returned pointers keep the ads alive for as long as the caller holds the list.
std::vector<std::shared_ptr<AdSdk::Ad>> AdSdk::LiveAds() {
    std::vector<std::shared_ptr<Ad>> live;
    for (const auto& w : made)
        if (auto ad = w.lock(); ad && !ad->IsDestroyed()) live.push_back(ad);
    return live;
}

void AdSdk::Request(const Ad& ad, const std::string& what) { Print("[sdk] AdSdk " + ad.Name() + " " + what); }

bool AdSdk::IsLoaded(Ad& ad) {
    bool loaded = ad.state == State::Loaded;
    Request(ad, std::string("IsLoaded -> ") + sdktext::Bool(loaded));
    return loaded;
}

// The new serial voids a load in progress. An ad on screen stays in fullScreen, so the game
// remains covered until its timer or CloseFullScreen ends it.
void AdSdk::DestroyAd(Ad& ad) {
    Request(ad, "Destroy");
    ad.state = State::Destroyed;
    ++ad.loadSerial;
}

void AdSdk::Load(Ad& ad, const AdRequest& request) {
    Request(ad, "LoadAd " + RequestText(request));
    // A destroyed ad loads nothing; one on screen keeps showing.
    if (ad.state == State::Destroyed || ad.state == State::Showing) return;
    ad.state = State::Loading;
    // Each load gets its own serial. If LoadAd is called twice in a row, the timers carry 1 and 2
    // while the ad holds 2, so the first is ignored and one result comes, loadDelay after the
    // second call.
    uint64_t serial = ++ad.loadSerial;
    After(loadDelay, [this, self = ad.shared_from_this(), serial] { CompleteLoad(self, serial); });
}

// Fill and forced failure are read now, not when the load began. A forced message wins over the
// fill setting and is used up by this load; an empty one counts as none.
void AdSdk::CompleteLoad(const std::shared_ptr<Ad>& ad, uint64_t serial) {
    if (ad->loadSerial != serial || ad->state != State::Loading) return;
    std::string& forced = failNext[size_t(ad->kind)];
    std::string failure;
    if (!forced.empty())
        failure = std::exchange(forced, std::string());
    else if (!fill[size_t(ad->kind)])
        failure = "No fill";
    if (!failure.empty()) {
        ad->state = State::Failed;
        Raise(ad, Event::AdFailedToLoad, {.Message = failure});
        return;
    }
    ad->state = State::Loaded;
    // For a loader the ad itself travels in the event, which replaces AdLoaded. Only the queued
    // event holds the new NativeAd, so a handler must copy the pointer to keep it.
    if (auto* loader = dynamic_cast<AdLoader*>(ad.get())) {
        auto native =
            Make<NativeAd>(loader->Unit(), testNativeAd, Image(testNativeAd.icon), Image(testNativeAd.adChoices));
        Raise(ad, Event::NativeAdLoaded, {.nativeAd = native});
        return;
    }
    Raise(ad, Event::AdLoaded);
}

// Expects a loaded ad and an uncovered screen, which both Show methods check first.
void AdSdk::ShowFullScreen(Ad& ad, double seconds) {
    ad.state = State::Showing;
    fullScreen = ad.shared_from_this();
    GetEngine().SetCovered(true);
    Raise(fullScreen, Event::AdOpening);
    After(seconds, [this, shown = std::weak_ptr<Ad>(fullScreen)] {
        // The timer outlives an early close, so it acts only if this ad is still the one on
        // screen; otherwise it would end a different ad that opened since.
        if (auto ad = shown.lock(); ad && ad == fullScreen) EndFullScreen(false);
    });
}

// Ends the ad by timer (false) or by the player (true). A reward needs the timer and an outcome
// other than Close: Complete raises one, Twice two, each before AdClosed. An outcome of Close
// still plays the full time, then earns nothing.
void AdSdk::EndFullScreen(bool closedByPlayer) {
    std::shared_ptr<Ad> ad = std::move(fullScreen);
    fullScreen.reset();
    if (!ad) return;
    GetEngine().SetCovered(false);
    // A destroyed ad stays on screen to its end; its events are dropped.
    if (ad->state == State::Showing) ad->state = State::Used;
    if (ad->kind == Kind::Rewarded && !closedByPlayer && ad->outcome != WatchOutcome::Close) {
        Reward reward{rewardType, rewardAmount};
        Raise(ad, Event::UserEarnedReward, {.reward = reward});
        if (ad->outcome == WatchOutcome::Twice) Raise(ad, Event::UserEarnedReward, {.reward = reward});
    }
    Raise(ad, Event::AdClosed);
}

bool AdSdk::CloseFullScreen() {
    if (!fullScreen) return false;
    EndFullScreen(true);
    return true;
}

// Skips the delay and ignores a forced failure, which stays set for a later load. An ad already
// loaded, showing, used or destroyed is left alone and raises nothing.
void AdSdk::RewardedReady() {
    SetFill(Kind::Rewarded, true);
    auto ad = currentRewarded.lock();
    if (!ad) return;
    if (ad->state != State::Created && ad->state != State::Loading && ad->state != State::Failed) return;
    ad->state = State::Loaded;
    // Voids a load still on its timer, which would otherwise be a second result for the same ad.
    ++ad->loadSerial;
    Raise(ad, Event::AdLoaded);
}

// A loaded ad goes back to Created with no event, so the game learns of it only by asking. A load
// under way is not touched; it fails when it completes, as the fill is then off.
void AdSdk::RewardedNone() {
    SetFill(Kind::Rewarded, false);
    if (auto ad = currentRewarded.lock(); ad && ad->state == State::Loaded) ad->state = State::Created;
}

// An empty name gives an empty reference. A texture is added only if the assets have none of that
// name, so repeated native loads share it.
engine::TextureRef AdSdk::Image(const std::string& name) {
    if (name.empty()) return {};
    engine::Assets& assets = GetEngine().assets;
    const engine::Texture* texture = assets.GetTexture(name);
    if (!texture) texture = &assets.AddTexture(name);
    return {texture};
}

// ---- time and events ----

void AdSdk::After(double seconds, std::function<void()> fn) {
    timers.After(GetEngine().clock.UnscaledTime(), seconds, std::move(fn));
}

void AdSdk::Step() { timers.RunDue(GetEngine().clock.UnscaledTime()); }

void AdSdk::Raise(std::shared_ptr<Ad> ad, Event event, EventArgs args) {
    // The raw sender pointer stays valid through delivery because the posted callback owns the ad.
    args.sender = ad.get();
    // Held across both the count and the Post, so that serials and queue order agree when several
    // threads raise events.
    std::lock_guard lock(channel->mutex);
    args.serial = ++channel->serial;
    channel->engine->Post("AdSdk", std::string(EventName(event)),
                          [ad = std::move(ad), event, args = std::move(args)] { Deliver(*ad, event, args); });
}

// Static, and reached through the ad rather than a captured SDK: an event still queued when the
// SDK is gone finds none and ends here, without a line.
void AdSdk::Deliver(Ad& ad, Event event, const EventArgs& args) {
    AdSdk* sdk = ad.Sdk();
    if (!sdk) return;
    std::string line = "[sdk] AdSdk " + ad.Name() + " " + std::string(EventName(event));
    if (event == Event::AdFailedToLoad || event == Event::AdFailedToShow) line += " " + sdktext::Quoted(args.Message);
    if (event == Event::UserEarnedReward)
        line += " " + sdktext::Number(args.reward.Amount) + " " + sdktext::Quoted(args.reward.Type);
    if (event == Event::NativeAdLoaded && args.nativeAd) line += " " + args.nativeAd->Name();
    // Checked at delivery, so an ad destroyed after its event was raised still drops it. It is
    // checked once: if a handler destroys the ad, the remaining handlers of this event still run.
    if (ad.IsDestroyed()) {
        sdk->Print(line + " (dropped: destroyed)");
        return;
    }
    sdk->Print(line);
    // A copy: a handler may subscribe more.
    std::vector<Handler> handlers = ad.handlers[size_t(event)];
    for (const auto& h : handlers) sdk->GetEngine().Guard("AdSdk", EventName(event), [&] { h(args); });
}

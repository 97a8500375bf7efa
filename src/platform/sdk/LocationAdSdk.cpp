/*
 * Simulates an ad network that keeps one interstitial per named location. A cache entry goes from
 * None through Loading and Cached to Showing and back to None, or straight back when its load
 * fails; timers run by Step drive the loads and the automatic close. Callbacks leave through
 * Raise, which queues them on the engine, and Deliver later prints them and runs the handlers. The
 * answer to shouldDisplayInterstitial is taken there and leads to Display. Awake has to run before
 * anything is raised, because it fills in the channel that Raise posts through.
 */
#include "platform/sdk/LocationAdSdk.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/sdk/SdkText.h"

namespace {

using Callback = LocationAdSdk::Callback;

// Indexed by the enum's value, so the order has to match Callback exactly: didCacheInterstitial is
// 5 and finds the sixth name. A name missing at the end would still compile and leave an empty
// string.
constexpr std::array<std::string_view, LocationAdSdk::kCallbackCount> kCallbackNames{"didInitialize",
                                                                                     "didFailToLoadInterstitial",
                                                                                     "didDismissInterstitial",
                                                                                     "didCloseInterstitial",
                                                                                     "didClickInterstitial",
                                                                                     "didCacheInterstitial",
                                                                                     "shouldDisplayInterstitial",
                                                                                     "didDisplayInterstitial",
                                                                                     "didFailToRecordClick",
                                                                                     "didFailToLoadRewardedVideo",
                                                                                     "didDismissRewardedVideo",
                                                                                     "didCloseRewardedVideo",
                                                                                     "didClickRewardedVideo",
                                                                                     "didCacheRewardedVideo",
                                                                                     "shouldDisplayRewardedVideo",
                                                                                     "didCompleteRewardedVideo",
                                                                                     "didDisplayRewardedVideo",
                                                                                     "didPauseClickForConfirmation",
                                                                                     "willDisplayVideo"};

constexpr std::array<std::pair<std::string_view, LocationAdSdk::LoadError>, 6> kErrors{
    {{"Internal", LocationAdSdk::LoadError::Internal},
     {"NoConnection", LocationAdSdk::LoadError::NoConnection},
     {"NetworkFailure", LocationAdSdk::LoadError::NetworkFailure},
     {"NoAdFound", LocationAdSdk::LoadError::NoAdFound},
     {"NotInitialized", LocationAdSdk::LoadError::NotInitialized},
     {"TooManyRequests", LocationAdSdk::LoadError::TooManyRequests}}};

bool HasError(Callback c) {
    return c == Callback::didFailToLoadInterstitial || c == Callback::didFailToRecordClick ||
           c == Callback::didFailToLoadRewardedVideo;
}

}  // namespace

std::string_view LocationAdSdk::CallbackName(Callback which) { return kCallbackNames.at(size_t(which)); }

// A value that is not in the table reads as "Internal".
std::string_view LocationAdSdk::ErrorName(LoadError error) {
    for (const auto& [name, e] : kErrors)
        if (e == error) return name;
    return "Internal";
}

// The match is exact, case included; on false, error keeps the value the caller gave it.
bool LocationAdSdk::ParseError(std::string_view name, LoadError& error) {
    for (const auto& [n, e] : kErrors)
        if (n == name) {
            error = e;
            return true;
        }
    return false;
}

void LocationAdSdk::Describe(engine::ClassBuilder<LocationAdSdk>& c) {
    c.Static("Instance", &Instance)
        .Configured("initialized", &LocationAdSdk::initialized)
        .Configured("loadDelay", &LocationAdSdk::loadDelay)
        .Configured("interstitialTime", &LocationAdSdk::interstitialTime)
        .Field("autoCache", &LocationAdSdk::autoCache);
}

void LocationAdSdk::Awake() {
    Instance = this;
    channel->engine = &GetEngine();
    channel->sdk = this;
    GetEngine().AddSdkStep(*this, [this] { Step(); });
    // The SDK starts with the app and says so once, in the first SDK step.
    After(0, [this] { Raise({.which = Callback::didInitialize, .status = initialized}); });
}

void LocationAdSdk::OnDestroy() {
    // Without this the game would stay covered, as the timer that ends the ad is cleared below.
    if (IsShowing()) GetEngine().SetCovered(false);
    // Callbacks already queued share the channel and outlive this object; they find null here and
    // are dropped.
    channel->sdk = nullptr;
    timers.Clear();
}

void LocationAdSdk::Request(const std::string& what) { Print("[sdk] LocationAdSdk " + what); }

bool LocationAdSdk::IsInitialized() {
    Request(std::string("IsInitialized -> ") + sdktext::Bool(initialized));
    return initialized;
}

void LocationAdSdk::SetAutoCacheAds(bool on) {
    Request("SetAutoCacheAds " + sdktext::Bool(on));
    autoCache = on;
}

void LocationAdSdk::SetDataUseConsent(DataUseConsent consent) {
    Request("SetDataUseConsent " + std::string(engine::EnumName(consent)));
}

void LocationAdSdk::AddCallback(Callback which, const void* owner, Handler handler) {
    Request("Add " + std::string(CallbackName(which)));
    handlers[size_t(which)].push_back({owner, std::move(handler)});
}

void LocationAdSdk::RemoveCallback(Callback which, const void* owner) {
    Request("Remove " + std::string(CallbackName(which)));
    // Handlers are std::function objects, which can't be compared with each other, so the owner
    // pointer identifies an entry.
    auto& list = handlers[size_t(which)];
    // As a delegate's -= does: the last one added by that owner goes.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->owner == owner) {
            // A reverse iterator's base is one past its element, hence the step before converting.
            // With owners A, B, A, removing A stops at index 2, and next(it).base() is index 2
            // too, which leaves A, B.
            list.erase(std::next(it).base());
            return;
        }
}

bool LocationAdSdk::HasInterstitial(const Location& location) const {
    // Looks up with find, as operator[] would add an entry for each location merely asked about.
    auto it = caches.find(location.name);
    return it != caches.end() && it->second.state == CacheState::Cached;
}

void LocationAdSdk::CacheInterstitial(const Location& location) {
    Request("CacheInterstitial " + sdktext::Quoted(location.name));
    if (!initialized) {
        // The failure goes through the queue like any other result, so handlers don't run inside
        // the caller's request.
        Raise({.which = Callback::didFailToLoadInterstitial, .location = location, .error = LoadError::NotInitialized});
        return;
    }
    StartCache(location);
}

void LocationAdSdk::StartCache(const Location& location) {
    Cache& cache = caches[location.name];
    // One already on its way, cached or on screen serves.
    if (cache.state != CacheState::None) return;
    cache.state = CacheState::Loading;
    uint64_t serial = ++cache.serial;
    After(loadDelay, [this, location, serial] { CompleteCache(location, serial); });
}

// Fill and the forced failure are read now, not when the load began, so changing them while a load
// is under way affects its result.
void LocationAdSdk::CompleteCache(const Location& location, uint64_t serial) {
    Cache& cache = caches[location.name];
    if (cache.serial != serial || cache.state != CacheState::Loading) return;
    LoadError error = LoadError::NoAdFound;
    bool failed = !fill;
    // A forced failure wins over fill and is used up by one load of whichever location completes
    // first. With fill off and NoConnection forced, the first load reports NoConnection and the
    // next one NoAdFound.
    if (hasFailNext) {
        error = failNext;
        failed = true;
        hasFailNext = false;
    }
    if (failed) {
        cache.state = CacheState::None;
        Raise({.which = Callback::didFailToLoadInterstitial, .location = location, .error = error});
        return;
    }
    cache.state = CacheState::Cached;
    Raise({.which = Callback::didCacheInterstitial, .location = location});
}

void LocationAdSdk::ShowInterstitial(const Location& location) {
    Request("ShowInterstitial " + sdktext::Quoted(location.name));
    // Nothing cached there: nothing shows.
    if (!HasInterstitial(location)) return;
    // The SDK asks the app first; what it answers decides, in Deliver.
    Raise({.which = Callback::shouldDisplayInterstitial, .location = location});
}

void LocationAdSdk::Display(const Location& location) {
    // Checked again because the question was queued in between. Two ShowInterstitial calls in a
    // row can both ask; the first answer shows the ad, and the second finds the entry no longer
    // Cached and stops.
    if (!HasInterstitial(location) || GetEngine().IsCovered()) return;
    caches[location.name].state = CacheState::Showing;
    showing = location;
    GetEngine().SetCovered(true);
    Raise({.which = Callback::didDisplayInterstitial, .location = location});
    // Ties the timer to this showing. With 5 seconds on screen, an ad shown at 10 with serial 1
    // and closed at 12 raises the count to 2; another shown at 13 gets 3, so the timer due at 15
    // leaves it alone and it closes at 18.
    uint64_t serial = ++showSerial;
    After(interstitialTime, [this, serial] {
        if (IsShowing() && serial == showSerial) EndInterstitial();
    });
}

void LocationAdSdk::EndInterstitial() {
    // Emptying showing is what makes IsShowing false; the copy keeps the location for the steps
    // below.
    Location location = std::exchange(showing, Location{});
    caches[location.name].state = CacheState::None;
    ++showSerial;
    GetEngine().SetCovered(false);
    Raise({.which = Callback::didDismissInterstitial, .location = location});
    Raise({.which = Callback::didCloseInterstitial, .location = location});
    // StartCache only begins from None, so the state has to be reset first. Calling it directly
    // prints no request line, since the game made no request.
    if (autoCache && initialized) StartCache(location);
}

bool LocationAdSdk::CloseFullScreen() {
    if (!IsShowing()) return false;
    EndInterstitial();
    return true;
}

// Step compares against the same unscaled clock; the two must stay on one clock for delays to come
// out right.
void LocationAdSdk::After(double seconds, std::function<void()> fn) {
    timers.After(GetEngine().clock.UnscaledTime(), seconds, std::move(fn));
}

void LocationAdSdk::Step() { timers.RunDue(GetEngine().clock.UnscaledTime()); }

void LocationAdSdk::Raise(CallbackArgs args) {
    // Numbering and posting share one lock, so threads raising at once can't queue their callbacks
    // in a different order from their serials.
    std::lock_guard lock(channel->mutex);
    args.serial = ++channel->serial;
    // Moving args leaves the enum which unchanged, so the name is right whichever argument is
    // evaluated first.
    channel->engine->Post("LocationAdSdk", std::string(CallbackName(args.which)),
                          [ch = channel, args = std::move(args)] {
                              if (ch->sdk) ch->sdk->Deliver(args);
                          });
}

// Runs from the queued callback. The line is printed before the handlers run, so requests they
// make are printed after it.
void LocationAdSdk::Deliver(const CallbackArgs& args) {
    std::string line = "[sdk] LocationAdSdk " + std::string(CallbackName(args.which));
    if (args.which == Callback::didInitialize)
        line += " " + sdktext::Bool(args.status);
    else if (args.which != Callback::didPauseClickForConfirmation)
        line += " " + sdktext::Quoted(args.location.name);
    if (HasError(args.which)) line += " " + std::string(ErrorName(args.error));
    if (args.which == Callback::didCompleteRewardedVideo) line += " " + std::to_string(args.reward);

    Print(line);

    // A copy: a handler may add or remove callbacks. Without an answer the SDK goes ahead.
    std::vector<Entry> list = handlers[size_t(args.which)];
    bool answer = true;
    std::string_view name = CallbackName(args.which);
    // Each handler overwrites the answer: false followed by true lets the ad show, true followed
    // by false stops it.
    for (const auto& e : list) GetEngine().Guard("LocationAdSdk", name, [&] { answer = e.handler(args); });
    if (answer && args.which == Callback::shouldDisplayInterstitial) Display(args.location);
}

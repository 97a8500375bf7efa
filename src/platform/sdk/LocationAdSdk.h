#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Enums.h"
#include "platform/sdk/SdkTimers.h"

// The second advertising SDK's stand-in: interstitials cached and shown at a named location, and
// the nineteen callbacks it reports through. Like AdSdk it caches after a delay of unscaled time
// or fails with an error, covers the game while its interstitial shows, delivers every callback on
// the main thread at the engine's SDK step, and prints one "[sdk] LocationAdSdk ..." line for every
// request and every callback.
class LocationAdSdk : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<LocationAdSdk>& c);

    enum class Callback {
        didInitialize,
        didFailToLoadInterstitial,
        didDismissInterstitial,
        didCloseInterstitial,
        didClickInterstitial,
        didCacheInterstitial,
        shouldDisplayInterstitial,
        didDisplayInterstitial,
        didFailToRecordClick,
        didFailToLoadRewardedVideo,
        didDismissRewardedVideo,
        didCloseRewardedVideo,
        didClickRewardedVideo,
        didCacheRewardedVideo,
        shouldDisplayRewardedVideo,
        didCompleteRewardedVideo,
        didDisplayRewardedVideo,
        didPauseClickForConfirmation,
        willDisplayVideo,
    };
    static constexpr size_t kCallbackCount = 19;
    enum class LoadError { Internal, NoConnection, NetworkFailure, NoAdFound, NotInitialized, TooManyRequests };
    enum class DataUseConsent { NoBehavioral, YesBehavioral };

    struct Location {
        std::string name{};
        static Location HomeScreen() { return {"Home Screen"}; }
        bool operator==(const Location&) const = default;
    };
    struct CallbackArgs {
        Callback which = Callback::didInitialize;
        Location location{};
        LoadError error = LoadError::Internal;
        bool status = false;  // didInitialize
        int reward = 0;       // didCompleteRewardedVideo
        uint64_t serial = 0;  // the SDK's count of raised callbacks, in the order raised
    };
    // The answer counts for the two should... callbacks only: the last handler's answer is taken.
    using Handler = std::function<bool(const CallbackArgs&)>;

    static inline engine::Ref<LocationAdSdk> Instance;

    // ---- what the game asks of the SDK ----
    bool IsInitialized();
    void CacheInterstitial(const Location& location);
    void ShowInterstitial(const Location& location);
    void SetAutoCacheAds(bool on);
    void SetDataUseConsent(DataUseConsent consent);
    void AddCallback(Callback which, const void* owner, Handler handler);
    void RemoveCallback(Callback which, const void* owner);

    // ---- the stand-in's own controls ----
    // What IsInitialized answers (true unless configured otherwise).
    void SetInitialized(bool on) { initialized = on; }
    // Later caches fill, or fail with NoAdFound; decided when a cache completes.
    void SetFill(bool on) { fill = on; }
    bool Fill() const { return fill; }
    void FailNextLoad(LoadError error) {
        failNext = error;
        hasFailNext = true;
    }
    void SetLoadDelay(double seconds) { loadDelay = seconds; }
    bool CloseFullScreen();
    bool IsShowing() const { return !showing.name.empty(); }
    bool HasInterstitial(const Location& location) const;
    bool AutoCache() const { return autoCache; }
    size_t HandlerCount(Callback which) const { return handlers[size_t(which)].size(); }

    // Raises a callback as the SDK's own thread would: callable from any thread, delivered on the
    // main thread at the next SDK step, in the order raised.
    void Raise(CallbackArgs args);
    static std::string_view CallbackName(Callback which);
    static std::string_view ErrorName(LoadError error);
    static bool ParseError(std::string_view name, LoadError& error);

    // Configured.
    bool initialized = true;
    double loadDelay = 1;
    double interstitialTime = 5;

   protected:
    void Awake() override;
    void OnDestroy() override;

   private:
    enum class CacheState { None, Loading, Cached, Showing };
    struct Channel {
        std::mutex mutex;
        uint64_t serial = 0;
        engine::Engine* engine = nullptr;
        LocationAdSdk* sdk = nullptr;  // main thread only; empty once the SDK is gone
    };
    struct Entry {
        const void* owner;
        Handler handler;
    };
    struct Cache {
        CacheState state = CacheState::None;
        uint64_t serial = 0;
    };

    void Request(const std::string& what);
    void StartCache(const Location& location);
    void CompleteCache(const Location& location, uint64_t serial);
    void Display(const Location& location);
    void EndInterstitial();
    void After(double seconds, std::function<void()> fn);
    void Step();
    void Deliver(const CallbackArgs& args);

    std::shared_ptr<Channel> channel = std::make_shared<Channel>();
    std::array<std::vector<Entry>, kCallbackCount> handlers;
    std::map<std::string, Cache> caches;
    sdktimers::SdkTimers timers;
    Location showing;
    uint64_t showSerial = 0;
    bool fill = true;
    bool autoCache = false;
    bool hasFailNext = false;
    LoadError failNext = LoadError::Internal;
};

template <>
struct engine::EnumTraits<LocationAdSdk::DataUseConsent> {
    using E = LocationAdSdk::DataUseConsent;
    static constexpr std::array<std::pair<std::string_view, E>, 2> members{
        {{"NoBehavioral", E::NoBehavioral}, {"YesBehavioral", E::YesBehavioral}}};
};

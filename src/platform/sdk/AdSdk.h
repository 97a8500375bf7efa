#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Enums.h"
#include "platform/sdk/SdkTimers.h"

namespace engine {
class ScreenOverlay;
}

// The advertising SDK stand-in: banner and rectangle views, the interstitial, the rewarded video
// and native ads. It behaves like an ad network: a load completes after a delay of unscaled time
// or fails with a message, a full-screen ad covers the game while it shows (Engine::SetCovered),
// and every event reaches the game through the engine's SDK step, on the main thread, however it
// was raised. Every request and every event prints one "[sdk] AdSdk ..." line. It lives in the
// boot scene; game code reaches it through Instance.
class AdSdk : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<AdSdk>& c);

    enum class AdSize { SmartBanner, MediumRectangle };
    enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
    enum class NativeAdType { Unified };
    // The kinds the stand-in's fill and forced failures are set for.
    enum class Kind { Banner, Rectangle, Interstitial, Rewarded, Native };
    enum class Event {
        AdLoaded,
        AdFailedToLoad,
        AdOpening,
        AdClosed,
        AdLeavingApplication,
        AdFailedToShow,
        UserEarnedReward,
        NativeAdLoaded,
    };
    static constexpr size_t kEventCount = 8;
    // Used: shown and closed; a full-screen ad shows once.
    enum class State { Created, Loading, Loaded, Failed, Showing, Used, Destroyed };
    // How the next rewarded video shown ends.
    enum class WatchOutcome { Complete, Close, Twice };

    struct AdRequest {
        std::vector<std::string> testDevices;
        AdRequest& AddTestDevice(std::string id) {
            testDevices.push_back(std::move(id));
            return *this;
        }
    };
    struct Reward {
        std::string Type;
        double Amount = 0;
    };
    // What every native load delivers: the stand-in's test ad. Its images come from the network, as
    // textures of these names (made in the engine's assets when first delivered).
    // Whether loads of each kind fill, as a network's test mode does; each can be set in the scene.
    struct Fills {
        static void Describe(engine::RecordBuilder<Fills>& r);
        bool banner = true, rectangle = true, interstitial = true, rewarded = true, native = true;
    };

    struct NativeContent {
        static void Describe(engine::RecordBuilder<NativeContent>& r);
        std::string headline, advertiser, store, body;
        std::string icon, adChoices;
    };

    class Ad;
    class NativeAd;
    struct EventArgs {
        Ad* sender = nullptr;
        std::string Message{};                 // failures
        Reward reward{};                       // an earned reward
        std::shared_ptr<NativeAd> nativeAd{};  // a native load
        uint64_t serial = 0;                   // the SDK's count of raised events, in the order raised
    };
    using Handler = std::function<void(const EventArgs&)>;

    // An ad the SDK made. Operations on it go through the SDK that made it and do nothing once
    // that SDK is gone. Main thread only.
    class Ad : public std::enable_shared_from_this<Ad> {
       public:
        Ad(AdSdk& sdk, int id, Kind kind, std::string label, std::string unit);
        virtual ~Ad() = default;
        int Id() const { return id; }
        Kind GetKind() const { return kind; }
        const std::string& Unit() const { return unit; }
        State GetState() const { return state; }
        bool IsDestroyed() const { return state == State::Destroyed; }
        // "banner#3": how its lines name it.
        std::string Name() const { return label + "#" + std::to_string(id); }
        // Adds a handler of one of this ad's events; handlers run in the order added.
        void Subscribe(Event event, Handler handler);

       protected:
        AdSdk* Sdk() const { return sdk.Get(); }

       private:
        friend class AdSdk;
        engine::Ref<AdSdk> sdk;
        int id;
        Kind kind;
        std::string label;
        std::string unit;
        State state = State::Created;
        uint64_t loadSerial = 0;  // a newer load, or a destroy, makes an older completion moot
        WatchOutcome outcome = WatchOutcome::Complete;
        std::array<std::vector<Handler>, kEventCount> handlers;
    };

    // A banner or a medium rectangle. It is on screen while loaded and not hidden: a fresh view
    // shows itself once it has loaded.
    class BannerView : public Ad {
       public:
        BannerView(AdSdk& sdk, int id, std::string unit, AdSize size, AdPosition position);
        void LoadAd(const AdRequest& request);
        void Show();
        void Hide();
        void Destroy();
        AdSize Size() const { return size; }
        AdPosition Position() const { return position; }
        bool IsVisible() const { return visible; }
        bool OnScreen() const { return visible && GetState() == State::Loaded; }

       private:
        AdSize size;
        AdPosition position;
        bool visible = true;
    };

    class InterstitialAd : public Ad {
       public:
        InterstitialAd(AdSdk& sdk, int id, std::string unit);
        void LoadAd(const AdRequest& request);
        bool IsLoaded();
        void Show();
        void Destroy();
    };

    class RewardedAd : public Ad {
       public:
        RewardedAd(AdSdk& sdk, int id, std::string unit);
        void LoadAd(const AdRequest& request);
        bool IsLoaded();
        void Show();
    };

    // Loads native ads; each load that fills delivers a fresh NativeAd with its loaded event.
    class AdLoader : public Ad {
       public:
        AdLoader(AdSdk& sdk, int id, std::string unit, NativeAdType type);
        void LoadAd(const AdRequest& request);
        NativeAdType Type() const { return type; }

       private:
        NativeAdType type;
    };

    class NativeAd : public Ad {
       public:
        NativeAd(AdSdk& sdk, int id, std::string unit, NativeContent content, engine::TextureRef icon,
                 engine::TextureRef adChoices);
        engine::TextureRef GetIconTexture() const { return icon; }
        engine::TextureRef GetAdChoicesLogoTexture() const { return adChoices; }
        const std::string& GetHeadlineText() const { return content.headline; }
        const std::string& GetAdvertiserText() const { return content.advertiser; }
        const std::string& GetStore() const { return content.store; }
        const std::string& GetBodyText() const { return content.body; }
        // Scene objects that show the ad's parts, so the network counts views and clicks on them.
        void RegisterIconImageGameObject(engine::Node& node);
        void RegisterAdChoicesLogoGameObject(engine::Node& node);
        void RegisterHeadlineTextGameObject(engine::Node& node);
        void RegisterBodyTextGameObject(engine::Node& node);
        // "icon Canvas/Ad/Icon", in the order registered.
        const std::vector<std::string>& Registered() const { return registered; }

       private:
        void Register(const char* part, const char* op, engine::Node& node);
        NativeContent content;
        engine::TextureRef icon, adChoices;
        std::vector<std::string> registered;
    };

    static inline engine::Ref<AdSdk> Instance;

    // ---- what the game asks of the SDK ----
    void Initialize(std::string applicationId);
    void SetIOSAppPauseOnBackground(bool pause);
    std::shared_ptr<BannerView> CreateBannerView(std::string unit, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> CreateInterstitialAd(std::string unit);
    std::shared_ptr<RewardedAd> CreateRewardedAd(std::string unit);
    std::shared_ptr<AdLoader> CreateAdLoader(std::string unit, NativeAdType type);

    // ---- the stand-in's own controls (the runner's `ads` commands, tests) ----
    // Later loads of the kind fill, or fail with "No fill"; decided when a load completes.
    void SetFill(Kind kind, bool on) { fill[size_t(kind)] = on; }
    bool Fill(Kind kind) const { return fill[size_t(kind)]; }
    // The next load of the kind to complete fails with this message.
    void FailNextLoad(Kind kind, std::string message) { failNext[size_t(kind)] = std::move(message); }
    void SetLoadDelay(double seconds) { loadDelay = seconds; }
    double LoadDelay() const { return loadDelay; }
    void SetNextWatch(WatchOutcome outcome) { nextWatch = outcome; }
    // Fill on for rewarded videos, and the current one is loaded now (its event comes in the SDK step).
    void RewardedReady();
    // Fill off for rewarded videos, and a loaded current one is dropped.
    void RewardedNone();
    // Closes the full-screen ad on screen as the player would; false when none shows.
    bool CloseFullScreen();
    const Ad* FullScreenAd() const { return fullScreen.get(); }
    // Every ad still held by someone and not destroyed, in the order made.
    std::vector<std::shared_ptr<Ad>> LiveAds();
    // The same ads, one call each, with nothing allocated (the window asks every frame).
    template <class F>
    void ForEachLiveAd(F&& f) const {
        for (const auto& w : made)
            if (auto ad = w.lock(); ad && !ad->IsDestroyed()) f(*ad);
    }
    bool IsInitialized() const { return initialized; }

    // Raises an event of an ad as the network's own thread would: callable from any thread, and
    // delivered on the main thread at the next SDK step, in the order raised. An event of an ad
    // destroyed by then is dropped with its line.
    void Raise(std::shared_ptr<Ad> ad, Event event, EventArgs args);
    void Raise(std::shared_ptr<Ad> ad, Event event) { Raise(std::move(ad), event, EventArgs{}); }
    static std::string_view EventName(Event event);
    static std::string_view KindName(Kind kind);
    static bool ParseKind(std::string_view name, Kind& kind);

    // Configured: the stand-in's timing and its test content.
    double loadDelay = 1;         // seconds of unscaled time from a load to its result
    double interstitialTime = 5;  // an interstitial closes itself after this long on screen
    double rewardedTime = 5;      // a rewarded video plays this long
    std::string rewardType = "coins";
    double rewardAmount = 10;
    NativeContent testNativeAd;
    Fills fills;  // at start; the runner's `ads fill` changes them later

   protected:
    void Awake() override;
    void OnDestroy() override;

   private:
    struct Channel {
        std::mutex mutex;
        uint64_t serial = 0;
        engine::Engine* engine = nullptr;
    };

    void Request(const Ad& ad, const std::string& what);
    void Load(Ad& ad, const AdRequest& request);
    void CompleteLoad(const std::shared_ptr<Ad>& ad, uint64_t serial);
    void ShowFullScreen(Ad& ad, double seconds);
    void EndFullScreen(bool closedByPlayer);
    void DestroyAd(Ad& ad);
    bool IsLoaded(Ad& ad);
    void After(double seconds, std::function<void()> fn);
    void Step();
    template <class T, class... A>
    std::shared_ptr<T> Make(A&&... args);
    static void Deliver(Ad& ad, Event event, const EventArgs& args);
    engine::TextureRef Image(const std::string& name);

    std::shared_ptr<Channel> channel = std::make_shared<Channel>();
    // The views in the engine's hit test while the stand-in lives.
    std::shared_ptr<engine::ScreenOverlay> views;
    std::array<bool, 5> fill{true, true, true, false, true};
    std::array<std::string, 5> failNext;
    WatchOutcome nextWatch = WatchOutcome::Complete;
    sdktimers::SdkTimers timers;
    std::vector<std::weak_ptr<Ad>> made;
    std::weak_ptr<RewardedAd> currentRewarded;
    std::shared_ptr<Ad> fullScreen;
    int nextId = 1;
    bool initialized = false;
};

template <>
struct engine::EnumTraits<AdSdk::AdSize> {
    using E = AdSdk::AdSize;
    static constexpr std::array<std::pair<std::string_view, E>, 2> members{
        {{"SmartBanner", E::SmartBanner}, {"MediumRectangle", E::MediumRectangle}}};
};

template <>
struct engine::EnumTraits<AdSdk::AdPosition> {
    using E = AdSdk::AdPosition;
    static constexpr std::array<std::pair<std::string_view, E>, 7> members{{{"Top", E::Top},
                                                                            {"Bottom", E::Bottom},
                                                                            {"TopLeft", E::TopLeft},
                                                                            {"TopRight", E::TopRight},
                                                                            {"BottomLeft", E::BottomLeft},
                                                                            {"BottomRight", E::BottomRight},
                                                                            {"Center", E::Center}}};
};

template <>
struct engine::EnumTraits<AdSdk::State> {
    using E = AdSdk::State;
    static constexpr std::array<std::pair<std::string_view, E>, 7> members{{{"Created", E::Created},
                                                                            {"Loading", E::Loading},
                                                                            {"Loaded", E::Loaded},
                                                                            {"Failed", E::Failed},
                                                                            {"Showing", E::Showing},
                                                                            {"Used", E::Used},
                                                                            {"Destroyed", E::Destroyed}}};
};

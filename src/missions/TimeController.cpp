/*
 * Counts a level's time limit down, shows it as remaining/limit and, when it runs out, offers
 * extra time or fails the mission. Starter loads the limit by scene, Update counts and calls
 * TimeOut once per expiry, and TimeReward reopens the countdown. The remaining time and the over
 * and paused flags are static, so other classes can reach them without an instance.
 */
#include "missions/TimeController.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "ads/AdsPluginScript.h"
#include "ads/RewardedHandler.h"
#include "missions/GamePlayController.h"
#include "missions/GamePlayUIController.h"
#include "onfoot/ShootingHandler.h"
#include "platform/engine/GameClock.h"
#include "platform/engine/Lists.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {

constexpr std::string_view kBaseMissionScene = "DeserScene 1";
// Shares its name with the on-foot shooting levels, whose failures go through ShootingHandler.
constexpr std::string_view kMissionScene = "Mission";

template <class Number>
void FormatInto(char (&out)[24], Number value) {
    // One byte is kept back for the terminator. A float takes its shortest form, so 90.0 gives
    // "90" and 90.5 gives "90.5"; a failed conversion leaves an empty string.
    auto [end, ec] = std::to_chars(out, out + sizeof(out) - 1, value);
    *(ec == std::errc() ? end : out) = '\0';
}

// Truncated toward zero; a configured limit past the int range shows as the range's end.
int32_t WholeSeconds(float seconds) {
    // Converting a float outside the int range is undefined, so the ends are caught first. The
    // bound is 2^31 because a float cannot hold INT32_MAX exactly.
    if (seconds >= 2147483648.0f) return INT32_MAX;
    if (seconds <= -2147483648.0f) return INT32_MIN;
    return int32_t(seconds);
}

}  // namespace

void TimeController::Describe(engine::ClassBuilder<TimeController>& c) {
    using T = TimeController;
    c.Configured("timeTM", &T::timeTM)
        .Field("timeToCompleteLevels", &T::timeToCompleteLevels)
        .Configured("Given_Time", &T::Given_Time)
        .Field("lvlNo", &T::lvlNo)
        .Static("timeToCompleteLevel", &timeToCompleteLevel)
        .Static("isTimeOver", &isTimeOver)
        .Static("isGamePaused", &isGamePaused)
        .Field("chancegiven", &T::chancegiven)
        .Static("Instance", &Instance)
        .Op("Starter", &T::Starter)
        .Op("TimeReward", &T::TimeReward);
}

void TimeController::Awake() {
    chancegiven = false;
    Instance = this;
    RewardedHandler::Receive(RewardKind::ExtraTime, *this, &TimeController::TimeReward);
}

void TimeController::OnDestroy() { RewardedHandler::Leave(*this); }

void TimeController::Start() { Starter(); }

void TimeController::Starter() {
    // Stays false if a lookup below throws, which keeps Update from counting down a limit that was
    // not loaded.
    limitLoaded = false;
    const bool baseMission = Scenes().ActiveSceneName() == kBaseMissionScene;
    if (!baseMission) {
        lvlNo = Keys::ReadLevel(*this, timeToCompleteLevels.size());
        // Levels count from 1 and the list from 0: level 3 reads element 2. Base missions index
        // Given_Time directly.
        int limit = engine::At(timeToCompleteLevels, int64_t(lvlNo) - 1, "timeToCompleteLevels");
        timeToCompleteLevel = float(limit);
        FormatInto(limitText, limit);
    }
    Log("lvl is " + std::to_string(lvlNo));
    isTimeOver = false;
    isGamePaused = false;
    if (baseMission) {
        const int mission = Keys::ReadSelectedBaseMission(*this, Given_Time.size(), "Given_Time");
        float limit = engine::At(Given_Time, mission, "Given_Time");
        timeToCompleteLevel = limit;
        FormatInto(limitText, limit);
    }
    limitLoaded = true;
}

void TimeController::Update() {
    if (!limitLoaded) return;
    if (!GamePlayUIController::isTime && Scenes().ActiveSceneName() != kMissionScene) return;
    // Counting stops once the value is negative: 0.01 s less a frame of 0.02 s gives -0.01 and
    // stays there, shown as 0. Exactly 0 is not yet over.
    if (timeToCompleteLevel >= 0 && !isGamePaused) timeToCompleteLevel -= Clock().DeltaTime();
    if (timeToCompleteLevel < 0) {
        // Time that is up holds the game until the extra time or the end of the mission: a level
        // resumed from under the offer (the pause panel's resume) stops at the offer again.
        if (isTimeOver)
            Clock().SetTimeScale(0);
        else
            TimeOut();
    }
    ShowTime();
}

void TimeController::TimeOut() {
    AdsPluginScript* plugin = AdsPluginScript::Instance.Get();
    // chancegiven is set only by TimeReward, so after one granted extension the next expiry fails
    // the mission. Without a plugin or a ready video it fails at once.
    if (plugin && plugin->isrewardedAvailable() && !chancegiven) {
        if (RewardedHandler* handler = RewardedHandler::_Instance.Get())
            handler->CheckRewarded("Watch Video Ad To Gain Some Extra Time...");
        RewardedHandler::Rwd_Value = 2;
    } else if (Scenes().ActiveSceneName() == kMissionScene) {
        ShootingHandler::Instance->Failed();
    } else {
        GamePlayController::Instance->Failed("Time's Up Better Luck Next Time...");
    }
    // From the next frame on, Update only holds the clock and does not come back here.
    isTimeOver = true;
    Clock().SetTimeScale(0);
}

// Written every frame, so the text is built without the heap and assigned only when it changes.
void TimeController::ShowTime() {
    // Large enough for the parts: at most 24 characters of time, the slash and 23 of limitText.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + 24, WholeSeconds(timeToCompleteLevel));
    if (ec != std::errc()) end = buffer;
    *end++ = '/';
    // The limit keeps its loaded text after a reward, so a level of 90 s goes on from "30/90".
    for (const char* p = limitText; *p; ++p) *end++ = *p;
    std::string_view shown(buffer, size_t(end - buffer));
    std::string& text = timeTM->text;
    if (text != shown) text.assign(shown);
}

void TimeController::TimeReward() {
    Clock().SetTimeScale(1);
    // Must be cleared, or the next expiry would freeze the game without reaching TimeOut.
    isTimeOver = false;
    timeToCompleteLevel = 30;
    chancegiven = true;
}

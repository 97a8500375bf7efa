#pragma once

// A run of the real scenes with the ad classes at hand.

#include <string>
#include <vector>

#include "ads/AdsController.h"
#include "ads/AdsPluginScript.h"
#include "ads/MediationSettings.h"
#include "ads/RewardedHandler.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/LocationAdSdk.h"
#include "tests/missions/helpers/GameRun.h"

class AdsRun : public GameRun {
   public:
    AdSdk& Sdk() { return *AdSdk::Instance; }
    LocationAdSdk& Location() { return *LocationAdSdk::Instance; }
    AdsPluginScript& Plugin() { return *AdsPluginScript::Instance; }
    AdsController& Dispatcher() { return *AdsController::_Instance; }
    RewardedHandler& Handler() { return *RewardedHandler::_Instance; }

    // Boots, then lets the first SDK step and the start-up loads pass.
    void Start(const std::string& scene) {
        Boot(scene);
        Engine().Frames(61);
    }
    // A completed (or otherwise ended) video: the watch button, then the video's play time.
    void Watch() {
        Handler().WatchVideo();
        Engine().Frames(int(Sdk().rewardedTime * 60) + 1);
    }
    std::vector<std::string> Logs(size_t mark) const {
        std::vector<std::string> out;
        for (const auto& l : Since(mark, "[log] ")) out.push_back(l.substr(6));
        return out;
    }
    size_t LiveOf(AdSdk::Kind kind) {
        size_t n = 0;
        for (const auto& ad : Sdk().LiveAds())
            if (ad->GetKind() == kind) ++n;
        return n;
    }
};

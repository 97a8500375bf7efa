#pragma once

// What the game asked of the ad SDK stand-ins, in words that do not depend on how many ads came
// before: printed lines with the ads' numbers and the requests' test devices left out, and without
// the SDKs' events and the adapter's log lines about them. Every other line stays as it is. The
// builders below give the calls of one placement or adapter operation, from what exists before it.

#include <regex>
#include <string>
#include <vector>

#include "ads/MediationSettings.h"

namespace adcalls {

using Lines = std::vector<std::string>;

inline bool IsEventLine(const std::string& l) {
    static const std::regex event(R"(^\[sdk\] (AdSdk \S+ On|LocationAdSdk (did|should|will)))");
    static const std::regex eventLog(R"(^\[log\] (Handle|did|should|will))");
    return std::regex_search(l, event) || std::regex_search(l, eventLog);
}

inline Lines Of(const Lines& lines) {
    static const std::regex number(R"((\[sdk\] AdSdk \w+)#\d+)"), request(" LoadAd .*");
    Lines out;
    for (const auto& l : lines) {
        if (IsEventLine(l)) continue;
        out.push_back(std::regex_replace(std::regex_replace(l, number, "$1"), request, " LoadAd"));
    }
    return out;
}

// Only the ad calls: the SDK requests and the ad layer's own log lines.
inline Lines OnlyAds(const Lines& lines) {
    static const std::regex adLog(R"(^\[log\] (show |Show Banner|Interstitial is not ready yet|\*+Baner Loaded))");
    Lines out;
    for (const auto& l : Of(lines))
        if (l.rfind("[sdk] ", 0) == 0 || std::regex_search(l, adLog)) out.push_back(l);
    return out;
}

inline Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string Quoted(const std::string& unit) { return "\"" + unit + "\""; }

// ---- the adapter's operations ----

inline Lines RequestInterstitial(const std::string& unit, bool replaces) {
    Lines l;
    if (replaces) l.push_back("[sdk] AdSdk interstitial Destroy");
    l.push_back("[sdk] AdSdk interstitial Create " + Quoted(unit));
    l.push_back("[sdk] AdSdk interstitial LoadAd");
    return l;
}

inline Lines ShowInterstitial(bool exists, bool loaded) {
    Lines l;
    if (exists) l.push_back(std::string("[sdk] AdSdk interstitial IsLoaded -> ") + (loaded ? "true" : "false"));
    l.push_back(loaded ? "[sdk] AdSdk interstitial Show" : "[log] Interstitial is not ready yet");
    return l;
}

inline Lines HideBanner(bool exists = true) { return exists ? Lines{"[sdk] AdSdk banner Hide"} : Lines{}; }
inline Lines ShowBanner() { return {"[sdk] AdSdk banner Show"}; }

inline Lines RequestRectangle(bool replaces = false) {
    Lines l;
    if (replaces) l.push_back("[sdk] AdSdk rectangle Destroy");
    l.push_back("[sdk] AdSdk rectangle Create " + Quoted(MediationSettings::rectangleAdUnitId) +
                " MediumRectangle TopRight");
    l.push_back("[sdk] AdSdk rectangle LoadAd");
    return l;
}

inline Lines ShowRectangleAd() { return {"[sdk] AdSdk rectangle Show"}; }
inline Lines HideRectangleAd(bool exists = true) { return exists ? Lines{"[sdk] AdSdk rectangle Destroy"} : Lines{}; }

inline Lines RequestBanner(bool replaces) {
    Lines l;
    if (replaces) l.push_back("[sdk] AdSdk banner Destroy");
    l.push_back("[sdk] AdSdk banner Create " + Quoted(MediationSettings::bannerAdUnitId) + " SmartBanner Top");
    l.push_back("[log] **************Baner Loaded*************");
    l.push_back("[sdk] AdSdk banner LoadAd");
    return l;
}

inline Lines IsRewardedAvailable(bool ready) {
    return {std::string("[sdk] AdSdk rewarded IsLoaded -> ") + (ready ? "true" : "false")};
}

inline Lines RequestLocationInterstitial() {
    return {"[sdk] LocationAdSdk IsInitialized -> true", "[sdk] LocationAdSdk CacheInterstitial \"Home Screen\""};
}

inline Lines ShowLocationInterstitial() { return {"[sdk] LocationAdSdk ShowInterstitial \"Home Screen\""}; }

// ---- the placements ----

// An interstitial moment: what is loaded shows, then the moment's unit is asked for.
// `before` there was an interstitial; it had `loaded`.
inline Lines Interstitial(const std::string& unit, const char* log, bool before, bool loaded) {
    Lines l = ShowInterstitial(before, loaded) + RequestInterstitial(unit, before);
    if (log) l.push_back(std::string("[log] ") + log);
    return l;
}

inline Lines Rectangle(bool bannerBefore = true, bool rectangleBefore = false) {
    return Lines{"[log] show rectangle"} + HideBanner(bannerBefore) + RequestRectangle(rectangleBefore) +
           ShowRectangleAd();
}

inline Lines Banner(bool bannerBefore = true) {
    return Lines{"[log] Show Banner"} + RequestBanner(bannerBefore) + ShowBanner();
}

}  // namespace adcalls

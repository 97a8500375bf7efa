/*
 * Turns control words into calls on the two ad SDK instances and reports trouble as text. The
 * checks look only at the words, so they work before either SDK exists. An action that takes a
 * word repeats its check first, then looks up the instance, then acts, so a bad word is reported
 * ahead of a missing SDK. The kind "location" goes to LocationAdSdk and the other kinds to AdSdk.
 */
#include "platform/sdk/AdControls.h"

#include "platform/sdk/AdSdk.h"
#include "platform/sdk/LocationAdSdk.h"

namespace adcontrols {

namespace {

constexpr std::string_view kLocation = "location";
const std::string kNoAdSdk = "there is no AdSdk (it lives in the boot scene)";
const std::string kNoLocationSdk = "there is no LocationAdSdk (it lives in the boot scene)";

}  // namespace

// Location is compared by hand because AdSdk::ParseKind knows only its own five kinds. The parsed
// k is thrown away; only the verdict matters here.
std::string CheckKind(std::string_view kind) {
    AdSdk::Kind k;
    if (kind == kLocation || AdSdk::ParseKind(kind, k)) return {};
    return "unknown ad kind \"" + std::string(kind) +
           "\": expected banner, rectangle, interstitial, rewarded, native or location";
}

std::string CheckFailure(std::string_view kind, std::string_view message) {
    if (std::string why = CheckKind(kind); !why.empty()) return why;
    LocationAdSdk::LoadError e;
    if (kind == kLocation && !LocationAdSdk::ParseError(message, e))
        return "a location load fails with one of Internal, NoConnection, NetworkFailure, NoAdFound, NotInitialized, "
               "TooManyRequests, found \"" +
               std::string(message) + "\"";
    // AdSdk::CompleteLoad reads an empty stored message as "no failure forced", so an empty one
    // could not make a load fail.
    if (message.empty()) return "the failure's message is empty";
    return {};
}

std::string CheckWatch(std::string_view outcome) {
    if (outcome == "complete" || outcome == "close" || outcome == "twice") return {};
    return "expected complete, close or twice, found \"" + std::string(outcome) + "\"";
}

std::string Fill(std::string_view kind, bool on) {
    if (std::string why = CheckKind(kind); !why.empty()) return why;
    if (kind == kLocation) {
        if (!LocationAdSdk::Instance) return kNoLocationSdk;
        LocationAdSdk::Instance->SetFill(on);
        return {};
    }
    if (!AdSdk::Instance) return kNoAdSdk;
    AdSdk::Kind k;
    // The result can be ignored: CheckKind has accepted the word and location has returned above,
    // so k is set.
    AdSdk::ParseKind(kind, k);
    AdSdk::Instance->SetFill(k, on);
    return {};
}

std::string FailNext(std::string_view kind, const std::string& message) {
    if (std::string why = CheckFailure(kind, message); !why.empty()) return why;
    if (kind == kLocation) {
        if (!LocationAdSdk::Instance) return kNoLocationSdk;
        LocationAdSdk::LoadError e;
        LocationAdSdk::ParseError(message, e);
        LocationAdSdk::Instance->FailNextLoad(e);
        return {};
    }
    if (!AdSdk::Instance) return kNoAdSdk;
    AdSdk::Kind k;
    AdSdk::ParseKind(kind, k);
    AdSdk::Instance->FailNextLoad(k, message);
    return {};
}

// Both instances are looked up before either is changed, so a missing one never leaves the delay
// set on one SDK only.
std::string Delay(double seconds) {
    if (!AdSdk::Instance) return kNoAdSdk;
    if (!LocationAdSdk::Instance) return kNoLocationSdk;
    AdSdk::Instance->SetLoadDelay(seconds);
    LocationAdSdk::Instance->SetLoadDelay(seconds);
    return {};
}

std::string RewardedReady() {
    if (!AdSdk::Instance) return kNoAdSdk;
    AdSdk::Instance->RewardedReady();
    return {};
}

std::string RewardedNone() {
    if (!AdSdk::Instance) return kNoAdSdk;
    AdSdk::Instance->RewardedNone();
    return {};
}

std::string Watch(std::string_view outcome) {
    if (std::string why = CheckWatch(outcome); !why.empty()) return why;
    if (!AdSdk::Instance) return kNoAdSdk;
    // CheckWatch let just three words through, so the last branch can only be "complete".
    AdSdk::Instance->SetNextWatch(outcome == "twice"   ? AdSdk::WatchOutcome::Twice
                                  : outcome == "close" ? AdSdk::WatchOutcome::Close
                                                       : AdSdk::WatchOutcome::Complete);
    return {};
}

// Closes at most one ad per call, asking AdSdk first. A missing SDK counts as one that shows
// nothing.
bool Close() {
    if (AdSdk* sdk = AdSdk::Instance.Get(); sdk && sdk->CloseFullScreen()) return true;
    if (LocationAdSdk* sdk = LocationAdSdk::Instance.Get(); sdk && sdk->CloseFullScreen()) return true;
    return false;
}

std::string LocationInit(bool on) {
    if (!LocationAdSdk::Instance) return kNoLocationSdk;
    LocationAdSdk::Instance->SetInitialized(on);
    return {};
}

}  // namespace adcontrols

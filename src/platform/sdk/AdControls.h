#pragma once

#include <string>
#include <string_view>

// The ad stand-ins' controls in the runner's words (`ads fill banner off`, `ads watch twice`): one
// place that turns them into calls on AdSdk::Instance and LocationAdSdk::Instance. Check* say
// what is wrong with a word, empty when it is good, so a script is refused before it runs; the
// others return what went wrong when run, empty when done.
namespace adcontrols {

// banner, rectangle, interstitial, rewarded, native or location.
std::string CheckKind(std::string_view kind);
// For location, MESSAGE names one of LocationAdSdk's load errors (NoAdFound, ...).
std::string CheckFailure(std::string_view kind, std::string_view message);
// complete, close or twice.
std::string CheckWatch(std::string_view outcome);

std::string Fill(std::string_view kind, bool on);
std::string FailNext(std::string_view kind, const std::string& message);
std::string Delay(double seconds);
std::string RewardedReady();
std::string RewardedNone();
std::string Watch(std::string_view outcome);
// Closes the full-screen ad on screen, of either SDK; false when none shows.
bool Close();
std::string LocationInit(bool on);

}  // namespace adcontrols

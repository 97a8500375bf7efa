// The ads commands: they steer the ad SDKs' stand-ins, as a network would fill, fail or delay.

#include "app/CommandsParts.h"
#include "platform/sdk/AdControls.h"

namespace app::commands {

namespace {

// The stand-ins' controls report what went wrong as a text; a script error at the line.
void Control(Runner& r, const std::string& why) {
    if (!why.empty()) r.Fail(why);
}

bool OnOff(ScriptParser& p, const Command& c, const std::string& word) {
    if (word != "on" && word != "off") p.UsageError(c);
    return word == "on";
}

}  // namespace

void ParseAdsFill(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (std::string why = adcontrols::CheckKind(c.args[0]); !why.empty()) p.Fail(why);
    OnOff(p, c, c.args[1]);
}

void RunAdsFill(Runner& r, const Command& c) { Control(r, adcontrols::Fill(c.args[0], c.args[1] == "on")); }

void ParseAdsRewarded(ScriptParser& p, Command& c) {
    if (c.args.size() != 1 || (c.args[0] != "ready" && c.args[0] != "none")) p.UsageError(c);
}

void RunAdsRewarded(Runner& r, const Command& c) {
    Control(r, c.args[0] == "ready" ? adcontrols::RewardedReady() : adcontrols::RewardedNone());
}

void ParseAdsDelay(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    c.number = p.Number(c.args[0], "ads delay");
    if (c.number < 0) p.Fail("ads delay takes seconds of 0 or more");
}

void RunAdsDelay(Runner& r, const Command& c) { Control(r, adcontrols::Delay(c.number)); }

void ParseAdsFail(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (std::string why = adcontrols::CheckFailure(c.args[0], c.args[1]); !why.empty()) p.Fail(why);
}

void RunAdsFail(Runner& r, const Command& c) { Control(r, adcontrols::FailNext(c.args[0], c.args[1])); }

void ParseAdsWatch(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    if (!adcontrols::CheckWatch(c.args[0]).empty()) p.UsageError(c);
}

void RunAdsWatch(Runner& r, const Command& c) { Control(r, adcontrols::Watch(c.args[0])); }

// Nothing on screen: nothing to close.
void RunAdsClose(Runner&, const Command&) { adcontrols::Close(); }

void ParseAdsLocation(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    if (c.args[0] != "init") p.UsageError(c);
    OnOff(p, c, c.args[1]);
}

void RunAdsLocation(Runner& r, const Command& c) { Control(r, adcontrols::LocationInit(c.args[1] == "on")); }

}  // namespace app::commands

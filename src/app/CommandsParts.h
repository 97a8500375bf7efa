#pragma once

// The parse and run functions of the command table's rows (Commands.cpp), one file per group of
// commands, and what several groups read alike. Only the Commands*.cpp files include this.

#include <string>

#include "app/RunnerState.h"
#include "app/Script.h"
#include "platform/engine/Input.h"

namespace store {
class PrefStore;
}

namespace app::commands {

// What several groups read: CommandsPrint.cpp, and PrefText in CommandsPrefs.cpp.

template <class T>
T& Widget(const Runner& r, engine::Node& node, const std::string& path, const char* typeName) {
    T* w = node.GetComponent<T>();
    if (!w) r.Fail(std::string("no ") + typeName + " at \"" + path + "\"");
    return *w;
}

engine::Component& ComponentOf(const Runner& r, engine::Node& node, const engine::ClassInfo& cls,
                               const std::string& path);
std::string TextOf(const Runner& r, engine::Node& node, const std::string& path);
// The value of a print or expect field: PATH TYPE.FIELD.
engine::json FieldOf(const Runner& r, const Command& c);
// The texture a material asset wears now, "none" for a bare material.
std::string MaterialText(const Runner& r, const std::string& name);
// A saved value as `pref print` shows it, "missing" when there is none.
std::string PrefText(const store::PrefStore& prefs, const std::string& key);

// Frames and actions: CommandsActions.cpp.

void ParseWait(ScriptParser& p, Command& c);
void ParseFrames(ScriptParser& p, Command& c);
void RunFrames(Runner& r, const Command& c);
void RunAutoplay(Runner& r, const Command& c);
void RunMonkey(Runner& r, const Command& c);
void RunTap(Runner& r, const Command& c);
void ParseClick(ScriptParser& p, Command& c);
void RunClick(Runner& r, const Command& c);
void ParseCall(ScriptParser& p, Command& c);
void RunCall(Runner& r, const Command& c);
void RunLink(Runner& r, const Command& c);
void ParseMove(ScriptParser& p, Command& c);
void RunMove(Runner& r, const Command& c);
void ParseFace(ScriptParser& p, Command& c);
void RunFace(Runner& r, const Command& c);
void ParseLoad(ScriptParser& p, Command& c);
void RunLoad(Runner& r, const Command& c);

// Input: CommandsActions.cpp.

void ParseKey(ScriptParser& p, Command& c);
void RunKeyDown(Runner& r, const Command& c);
void RunKeyUp(Runner& r, const Command& c);
void RunKeyPress(Runner& r, const Command& c);
void ParseAxis(ScriptParser& p, Command& c);
void RunAxis(Runner& r, const Command& c);
void ParseTouch(ScriptParser& p, Command& c);
template <engine::TouchPhase Phase>
void RunTouch(Runner& r, const Command& c);
void ParseMouse(ScriptParser& p, Command& c);
template <bool Down>
void RunMouse(Runner& r, const Command& c);

// Saved progress: CommandsPrefs.cpp.

void ParsePrefSet(ScriptParser& p, Command& c);
void ParsePrefSetf(ScriptParser& p, Command& c);
void RunPrefSet(Runner& r, const Command& c);
void RunPrefSetf(Runner& r, const Command& c);
void RunPrefPrint(Runner& r, const Command& c);

// Print and the window: CommandsPrint.cpp.

void RunPrintMaterial(Runner& r, const Command& c);
void ParsePrintField(ScriptParser& p, Command& c);
void ParsePrintStatic(ScriptParser& p, Command& c);
void RunPrintScene(Runner& r, const Command& c);
void RunPrintTimescale(Runner& r, const Command& c);
void RunPrintText(Runner& r, const Command& c);
void RunPrintActive(Runner& r, const Command& c);
void RunPrintFill(Runner& r, const Command& c);
void RunPrintPos(Runner& r, const Command& c);
void RunPrintField(Runner& r, const Command& c);
void RunPrintStatic(Runner& r, const Command& c);
void RunScreenshot(Runner& r, const Command& c);

// Expect: CommandsExpect.cpp.

void ParseExpectPref(ScriptParser& p, Command& c);
void RunExpectPref(Runner& r, const Command& c);
void RunExpectScene(Runner& r, const Command& c);
void ParseExpectTimescale(ScriptParser& p, Command& c);
void RunExpectTimescale(Runner& r, const Command& c);
void RunExpectText(Runner& r, const Command& c);
void ParseExpectActive(ScriptParser& p, Command& c);
void RunExpectActive(Runner& r, const Command& c);
void ParseExpectFill(ScriptParser& p, Command& c);
void RunExpectFill(Runner& r, const Command& c);
void RunExpectMaterial(Runner& r, const Command& c);
void ParseExpectField(ScriptParser& p, Command& c);
void ParseExpectStatic(ScriptParser& p, Command& c);
void RunExpectField(Runner& r, const Command& c);
void RunExpectStatic(Runner& r, const Command& c);
template <bool Log>
void RunExpectLine(Runner& r, const Command& c);
template <bool Log>
void RunExpectNoLine(Runner& r, const Command& c);

// Ads: CommandsAds.cpp.

void ParseAdsFill(ScriptParser& p, Command& c);
void RunAdsFill(Runner& r, const Command& c);
void ParseAdsRewarded(ScriptParser& p, Command& c);
void RunAdsRewarded(Runner& r, const Command& c);
void ParseAdsDelay(ScriptParser& p, Command& c);
void RunAdsDelay(Runner& r, const Command& c);
void ParseAdsFail(ScriptParser& p, Command& c);
void RunAdsFail(Runner& r, const Command& c);
void ParseAdsWatch(ScriptParser& p, Command& c);
void RunAdsWatch(Runner& r, const Command& c);
void RunAdsClose(Runner& r, const Command& c);
void ParseAdsLocation(ScriptParser& p, Command& c);
void RunAdsLocation(Runner& r, const Command& c);

}  // namespace app::commands

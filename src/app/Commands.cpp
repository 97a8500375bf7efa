/*
 * Defines the words of the script language: one constant table ties each command to the function
 * that checks its arguments, the function that carries it out and its help text. Rows often share
 * functions: wait, autoplay and monkey read their seconds through the same parser but run
 * differently, and the touch, mouse and expect line rows each pick a variant of one runner through
 * a template argument. The rest of the program reaches the table through a read-only view, and a
 * row can be turned into the usage line shown for it. Nothing here changes while the program runs.
 */
#include "app/Commands.h"

#include "app/CommandsParts.h"

namespace app {

namespace {

using namespace commands;

// For commands whose arguments are taken as they stand: only their number is checked.
template <size_t N>
void ParseCount(ScriptParser& p, Command& c) {
    // The number is a template argument so that every instance has the same plain signature as the
    // hand-written parsers and can stand in the table's parser column. `print scene` uses 0,
    // `print text` 1 and `expect text` 2, where a quoted text is one argument. The usage words in
    // a row are not tied to this number, so change both together. A command with a number to read,
    // a fixed choice of words or an optional argument, such as the ID of touch, needs a parser of
    // its own instead.
    p.Count(c, N);
}

using engine::TouchPhase;

// A command's rows stay together, in the order its usage lists them; neighbours that take the same
// arguments share one usage in error messages ("usage: print text|active|fill|pos PATH").
constexpr CommandRow kCommands[] = {
    {"wait", "", "SECONDS", ParseWait, RunFrames, "run ceil(SECONDS × fps − 1e-9) frames"},
    {"frames", "", "N", ParseFrames, RunFrames, "run N frames"},
    {"autoplay", "", "SECONDS", ParseWait, RunAutoplay,
     "play as a simple player would for the frames `wait SECONDS` runs, through the axes and taps on what is on "
     "screen only; `[bot] target|pickup|refuel|switch|hint|giveup PATH` at each change of goal; on "
     "return the axes read 0 (the bot's conventions: src/app/Bot.h)"},
    {"monkey", "", "SECONDS", ParseWait, RunMonkey,
     "play at random for the frames `wait SECONDS` runs, for soaks: presses of what a finger could press on "
     "screen, clicks anywhere, keys, axes and touches, from a generator seeded by `--seed`; buttons that quit the "
     "game are left alone; `[monkey] stuck: ...` once when the time scale stays 0 for 60 s with nothing on screen "
     "to press (src/app/Monkey.h)"},
    {"tap", "", "PATH", ParseCount<1>, RunTap,
     "a player's press of the button there: a tap at the centre of its rect in the next frame's input step, which "
     "the command runs; it presses the button only when the hit test finds it (or a child of it) there (`[tap] "
     "PATH ignored: inactive|no button|not interactable|not on screen|covered by OTHER` otherwise)"},
    {"click", "", "X Y", ParseClick, RunClick,
     "input: in the next frame's input step, press what is at canvas point X Y (1280×720, y down) as a click in the "
     "window does: the topmost node that takes taps, if it is an interactable button (`[click] X Y ignored: nothing "
     "there|not interactable` otherwise)"},
    {"call", "", "PATH TYPE.OP [ARG...]", ParseCall, RunCall,
     "run an operation as a scene hook would; arguments typed by the operation (numbers, strings, `true`/`false`, "
     "enumeration members by name, nodes as paths, lists as JSON)"},
    {"key", "down", "KEY", ParseKey, RunKeyDown, "input: the key is held from the next frame"},
    {"key", "up", "KEY", ParseKey, RunKeyUp, "input: the key is released in the next frame"},
    {"key", "press", "KEY", ParseKey, RunKeyPress,
     "input: the key is down in the next frame and released in the one after"},
    {"axis", "", "NAME VALUE", ParseAxis, RunAxis, "input: the axis reads VALUE from the next frame on"},
    {"touch", "began", "X Y [ID]", ParseTouch, RunTouch<TouchPhase::Began>,
     "input: touch ID (0 when not given) begins at X Y"},
    {"touch", "moved", "X Y [ID]", ParseTouch, RunTouch<TouchPhase::Moved>, "input: touch ID moves to X Y"},
    {"touch", "stationary", "X Y [ID]", ParseTouch, RunTouch<TouchPhase::Stationary>,
     "input: touch ID stays at X Y (what a held touch reads when untouched)"},
    {"touch", "ended", "X Y [ID]", ParseTouch, RunTouch<TouchPhase::Ended>,
     "input: touch ID ends at X Y (and is gone a frame later)"},
    {"mouse", "down", "N", ParseMouse, RunMouse<true>, "input: mouse button N goes down"},
    {"mouse", "up", "N", ParseMouse, RunMouse<false>, "input: mouse button N goes up"},
    {"link", "", "PATH NAME", ParseCount<2>, RunLink,
     "tap the named link of the rich-text label there (`[link] PATH NAME ignored: no such link` when its text has "
     "none)"},
    {"move", "", "PATH X Y Z", ParseMove, RunMove, "move a node (world space)"},
    {"face", "", "PATH X Y Z | face PATH PATH", ParseFace, RunFace,
     "turn a node towards a point or another node (world space)"},
    {"load", "", "NAME|INDEX", ParseLoad, RunLoad, "load a scene by name or build index"},
    {"pref", "set", "KEY INT", ParsePrefSet, RunPrefSet, "save an integer in the saved progress"},
    {"pref", "setf", "KEY FLOAT", ParsePrefSetf, RunPrefSetf, "save a float in the saved progress"},
    {"pref", "print", "KEY", ParseCount<1>, RunPrefPrint, "`[pref] KEY=VALUE` or `[pref] KEY missing`"},
    {"print", "scene", "", ParseCount<0>, RunPrintScene, "`[current] NAME`: the active scene"},
    {"print", "timescale", "", ParseCount<0>, RunPrintTimescale, "`[timescale] V`"},
    {"print", "text", "PATH", ParseCount<1>, RunPrintText, "`[text] PATH=TEXT`"},
    {"print", "active", "PATH", ParseCount<1>, RunPrintActive, "`[active] PATH=true|false` (the node's own flag)"},
    {"print", "fill", "PATH", ParseCount<1>, RunPrintFill, "`[fill] PATH=V`: the fill of the image there"},
    {"print", "pos", "PATH", ParseCount<1>, RunPrintPos, "`[pos] PATH=X Y Z` (world space)"},
    {"print", "field", "PATH TYPE.FIELD", ParsePrintField, RunPrintField, "`[field] PATH TYPE.FIELD=VALUE`"},
    {"print", "static", "TYPE.FIELD", ParsePrintStatic, RunPrintStatic, "`[static] TYPE.FIELD=VALUE`"},
    {"print", "material", "NAME", ParseCount<1>, RunPrintMaterial,
     "`[material] NAME=TEXTURE`: the texture the material asset wears now (`none` without one)"},
    {"expect", "pref", "KEY VALUE|missing", ParseExpectPref, RunExpectPref,
     "check a saved value (`missing`: no such key)"},
    {"expect", "scene", "NAME", ParseCount<1>, RunExpectScene,
     "check the active scene's name, as `print scene` shows it"},
    {"expect", "timescale", "V", ParseExpectTimescale, RunExpectTimescale, "check the time scale"},
    {"expect", "text", "PATH \"TEXT\"", ParseCount<2>, RunExpectText, "check the text there, as `print text` shows it"},
    {"expect", "active", "PATH true|false", ParseExpectActive, RunExpectActive, "check the node's own active flag"},
    {"expect", "fill", "PATH V", ParseExpectFill, RunExpectFill, "check the fill of the image there"},
    {"expect", "field", "PATH TYPE.FIELD VALUE", ParseExpectField, RunExpectField,
     "check a field of the component there"},
    {"expect", "static", "TYPE.FIELD VALUE", ParseExpectStatic, RunExpectStatic, "check a static field"},
    {"expect", "material", "NAME TEXTURE", ParseCount<2>, RunExpectMaterial,
     "check the texture of a material asset, as `print material` shows it"},
    {"expect", "line", "\"TEXT\"", ParseCount<1>, RunExpectLine<false>,
     "an output line equal to TEXT came after the last matched `expect line` (the start of the run at first); "
     "else `[fail] N: expected line TEXT, got none`"},
    {"expect", "noline", "\"TEXT\"", ParseCount<1>, RunExpectNoLine<false>,
     "no output line equal to TEXT came after the last matched `expect line`; "
     "else `[fail] N: expected no line TEXT, got it`"},
    {"expect", "log", "\"TEXT\"", ParseCount<1>, RunExpectLine<true>, "`expect line \"[log] TEXT\"`"},
    {"expect", "nolog", "\"TEXT\"", ParseCount<1>, RunExpectNoLine<true>, "`expect noline \"[log] TEXT\"`"},
    {"ads", "fill", "KIND on|off", ParseAdsFill, RunAdsFill,
     "later loads of KIND (banner, rectangle, interstitial, rewarded, native, location) succeed after the delay, "
     "or fail with \"No fill\" (NoAdFound for location); decided when a load completes. At start each kind "
     "fills as the boot scene's stand-in says (`AdSdk.fills`; in the game's, every kind, rewarded videos "
     "included)"},
    {"ads", "rewarded", "ready|none", ParseAdsRewarded, RunAdsRewarded,
     "ready: fill on for rewarded videos, and the current one is loaded at once (its loaded event comes in the "
     "next SDK step); none: fill off, and a loaded one is dropped"},
    {"ads", "delay", "SECONDS", ParseAdsDelay, RunAdsDelay,
     "the delay of later loads, in unscaled seconds, of both ad SDKs (1 at start)"},
    {"ads", "fail", "KIND MESSAGE", ParseAdsFail, RunAdsFail,
     "the next load of KIND to complete fails with MESSAGE (for location, the name of a load error: NoAdFound, "
     "NoConnection, ...)"},
    {"ads", "watch", "complete|close|twice", ParseAdsWatch, RunAdsWatch,
     "how the next rewarded video shown ends: watched (reward, then closed), closed early (closed only), or "
     "watched with its reward reported twice; later videos complete"},
    {"ads", "close", "", ParseCount<0>, RunAdsClose,
     "closes the full-screen ad on screen (of either SDK) as the player would; a rewarded video closed so "
     "grants nothing"},
    {"ads", "location", "init on|off", ParseAdsLocation, RunAdsLocation,
     "what LocationAdSdk answers when asked whether it is initialised (on at start)"},
    {"screenshot", "", "FILE", ParseCount<1>, RunScreenshot,
     "save the window as a PNG: `[screenshot] FILE saved`, or `[screenshot] FILE failed: WHY`; under `run`, "
     "`[screenshot] FILE skipped: headless`"},
};

}  // namespace

// The table has static storage, so the view and references to its rows stay valid for the whole
// run, and callers may keep them without copying. The length comes from the array itself: a new
// row is seen here without a count to update. Rows come out in the order written above, which a
// caller that groups neighbours of the same name relies on, so a new verb belongs beside the
// others of its command.
std::span<const CommandRow> CommandTable() { return kCommands; }

// Joins the row's name, verb and arguments with single spaces, leaving out empty parts so that no
// double or trailing space appears. `print`, `text`, `PATH` gives "print text PATH"; wait has no
// verb and gives "wait SECONDS"; ads close has no arguments and gives "ads close". It covers one
// row only: the form that merges several verbs with bars is not made here.
std::string Usage(const CommandRow& row) {
    // Starts from an own copy of the name, so the result can be extended and does not point into
    // the table.
    std::string usage = row.name;
    // Looks at the first character to see whether there is a verb. A row without one must
    // therefore hold an empty string, not a null pointer, which would be read through here.
    if (*row.verb) usage += std::string(" ") + row.verb;
    // The arguments go in exactly as the row spells them, brackets and bars included. The name is
    // put in front once only, which is why the row of face repeats it inside its arguments: the
    // result reads "face PATH X Y Z | face PATH PATH".
    if (*row.args) usage += std::string(" ") + row.args;
    return usage;
}

}  // namespace app

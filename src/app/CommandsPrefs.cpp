// The pref commands: the saved progress, set and read as the game keeps it.

#include <cstdint>

#include "app/CommandsParts.h"
#include "app/Format.h"
#include "platform/store/PrefStore.h"

namespace app::commands {

std::string PrefText(const store::PrefStore& prefs, const std::string& key) {
    if (!prefs.HasKey(key)) return "missing";
    // An int key reads the same whatever the default; a float key reads its defaults instead.
    int a = prefs.GetInt(key, INT32_MIN), b = prefs.GetInt(key, INT32_MAX);
    if (a == b) return std::to_string(a);
    return FormatFloat(prefs.GetFloat(key));
}

void ParsePrefSet(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    c.count = p.Int32(c.args[1], "pref set", INT32_MIN);
}

void ParsePrefSetf(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    c.number = p.FloatNumber(c.args[1], "pref setf");
}

void RunPrefSet(Runner& r, const Command& c) { r.engine.Prefs().SetInt(c.args[0], c.count); }
void RunPrefSetf(Runner& r, const Command& c) { r.engine.Prefs().SetFloat(c.args[0], float(c.number)); }

void RunPrefPrint(Runner& r, const Command& c) {
    const std::string& key = c.args[0];
    std::string v = PrefText(r.engine.Prefs(), key);
    r.Emit("[pref] " + key + (v == "missing" ? " missing" : "=" + v));
}

}  // namespace app::commands

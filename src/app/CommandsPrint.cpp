// The print commands, what they read (which the expects compare with), and the window's screenshot.

#include "app/CommandsParts.h"
#include "app/Format.h"
#include "platform/engine/Widgets.h"

namespace app::commands {

using engine::json;
using engine::Node;

// Classes are matched by the address of their ClassInfo, and components no longer alive are passed
// over; the first match in component order wins. No return follows Fail, so Fail must not come
// back.
engine::Component& ComponentOf(const Runner& r, Node& node, const engine::ClassInfo& cls, const std::string& path) {
    for (const auto& c : node.Components())
        if (&c->Class() == &cls && c->IsAlive()) return *c;
    r.Fail("no " + cls.name + " at \"" + path + "\"");
}

// Text is tried before LinkText, so a node with both reads as its Text.
std::string TextOf(const Runner& r, Node& node, const std::string& path) {
    if (auto* t = node.GetComponent<engine::Text>()) return engine::EscapeText(t->text);
    if (auto* t = node.GetComponent<engine::LinkText>()) return engine::EscapeText(t->text);
    r.Fail("no Text at \"" + path + "\"");
}

// Needs the c.cls and c.field that Field set while the script was read. The path is resolved only
// now, so the node has to exist when the command runs, not earlier.
json FieldOf(const Runner& r, const Command& c) {
    return c.field->write(&ComponentOf(r, *r.Resolve(c.args[0]), *c.cls, c.args[0]));
}

// An unknown material is a script error, while a known one without a texture is a normal answer,
// "none".
std::string MaterialText(const Runner& r, const std::string& name) {
    const engine::Material* m = r.engine.assets.GetMaterial(name);
    if (!m) r.Fail("no material named \"" + engine::EscapeText(name) + "\" in the assets");
    return m->texture ? engine::EscapeText(m->texture->name) : "none";
}

void RunPrintMaterial(Runner& r, const Command& c) {
    // The lookup takes the name as given; only the echoed copy is escaped.
    r.Emit("[material] " + engine::EscapeText(c.args[0]) + "=" + MaterialText(r, c.args[0]));
}

void ParsePrintField(ScriptParser& p, Command& c) {
    p.Count(c, 2);
    p.Field(c, c.args[1], false);
}

// A static field has no path before it, so TYPE.FIELD is the first argument here and the second in
// print field.
void ParsePrintStatic(ScriptParser& p, Command& c) {
    p.Count(c, 1);
    p.Field(c, c.args[0], true);
}

void RunPrintScene(Runner& r, const Command&) {
    r.Emit("[current] " + engine::EscapeText(r.engine.scenes.ActiveSceneName()));
}

void RunPrintTimescale(Runner& r, const Command&) { r.Emit("[timescale] " + FormatFloat(r.engine.clock.TimeScale())); }

void RunPrintText(Runner& r, const Command& c) {
    const std::string& path = c.args[0];
    r.Emit("[text] " + path + "=" + TextOf(r, *r.Resolve(path), path));
}

void RunPrintActive(Runner& r, const Command& c) {
    r.Emit("[active] " + c.args[0] + "=" + (r.Resolve(c.args[0])->ActiveSelf() ? "true" : "false"));
}

// A node without an Image fails in Widget before anything is emitted.
void RunPrintFill(Runner& r, const Command& c) {
    const std::string& path = c.args[0];
    r.Emit("[fill] " + path + "=" + FormatFloat(Widget<engine::Image>(r, *r.Resolve(path), path, "Image").fillAmount));
}

// World coordinates, separated by spaces and in shortest form: (1, 0.5, -2) ends the line as "=1
// 0.5 -2".
void RunPrintPos(Runner& r, const Command& c) {
    engine::Vec3 p = r.Resolve(c.args[0])->WorldPosition();
    r.Emit("[pos] " + c.args[0] + "=" + FormatFloat(p.x) + " " + FormatFloat(p.y) + " " + FormatFloat(p.z));
}

void RunPrintField(Runner& r, const Command& c) {
    r.Emit("[field] " + c.args[0] + " " + c.args[1] + "=" + CompactJson(FieldOf(r, c)));
}

void RunPrintStatic(Runner& r, const Command& c) {
    // The null instance is enough for a static field, so no node is resolved.
    r.Emit("[static] " + c.args[0] + "=" + CompactJson(c.field->write(nullptr)));
}

// Without a host there is no window to capture; the command then emits a "skipped" line instead of
// failing, so the script goes on.
void RunScreenshot(Runner& r, const Command& c) {
    r.Emit(r.host ? r.host->Screenshot(c.args[0]) : "[screenshot] " + c.args[0] + " skipped: headless");
}

}  // namespace app::commands

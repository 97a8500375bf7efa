/*
 * Plays a parsed script against the engine and turns the outcome into printed lines and an exit
 * code; a second entry point builds every scene just to collect errors. A run registers the types,
 * parses the script, opens the game files, runs the leading pref commands, boots the first scene
 * and then runs the rest. Each command acts through the runner, which keeps the current command
 * for error messages, the output cursor and a failure flag. Script errors leave by exception and
 * end the run, while failed expects only set the flag.
 */
#include "app/Runner.h"

#include "app/GameFiles.h"

#include <fstream>
#include <sstream>

#include "ads/BootOnly.h"
#include "app/Commands.h"
#include "app/RunnerState.h"
#include "app/Script.h"
#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/store/PrefStore.h"

namespace app {

using engine::json;
using engine::Node;

// An empty range returns true. The quit test comes after each command, so a quit in the last one
// also gives false.
bool Runner::Run(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        // Set before anything else, because Fail and ExpectFail take the line number from it.
        current = &script.commands[i];
        if (host) host->BeforeCommand(*current);
        current->row->run(*this, *current);
        output.Flush();
        if (engine.app.QuitRequested()) return false;
    }
    return true;
}

// Needs a current command, so it may be called only from within Run.
void Runner::Fail(const std::string& message) const { throw ScriptError(script.file, current->line, message); }

// The flag is never cleared: one failed expect makes the exit code 1, whatever passes later.
void Runner::ExpectFail(const std::string& expected, const std::string& got) {
    failed = true;
    Emit("[fail] " + std::to_string(current->line) + ": expected " + expected + ", got " + got);
}

// The quit test precedes each frame, so no frame runs after a quit, and n of 0 or less runs none.
// With a host, its Frame takes the place of the engine's.
void Runner::Frames(int n) {
    for (int i = 0; i < n && !engine.app.QuitRequested(); ++i) {
        if (host)
            host->Frame();
        else
            engine.Frame();
        output.Flush();
    }
}

// With the cursor at 2 and a match at index 4, advancing moves the cursor to 5, so one printed
// line can't satisfy two advancing searches. A failed search leaves the cursor where it was.
bool Runner::FindLine(const std::string& line, bool advance) {
    // The expect's own [fail] lines never count.
    const std::vector<std::string>& lines = output.lines;
    for (size_t i = lineCursor; i < lines.size(); ++i)
        if (lines[i] == line) {
            if (advance) lineCursor = i + 1;
            return true;
        }
    return false;
}

// ---- paths ----

std::vector<Node*> Runner::AllRoots() const {
    // Roots come before survivors, and this order decides which component @TYPE#K picks.
    std::vector<Node*> roots;
    for (const auto& n : engine.Roots())
        if (!n->IsDestroyed()) roots.push_back(n.get());
    for (const auto& n : engine.Survivors())
        if (!n->IsDestroyed()) roots.push_back(n.get());
    return roots;
}

namespace {

// Goes depth first, parent before children. The class must be exactly cls, since descriptors are
// compared by address, and a destroyed node hides its whole subtree.
void CollectOfType(Node& node, const engine::ClassInfo& cls, std::vector<engine::Component*>& out) {
    if (node.IsDestroyed()) return;
    for (const auto& c : node.Components())
        if (&c->Class() == &cls && c->IsAlive()) out.push_back(c.get());
    for (const auto& child : node.Children()) CollectOfType(*child, cls, out);
}

}  // namespace

// For "/Body/#2" the first round takes the child named Body, the second its third child. An empty
// rest returns the node itself; a trailing slash leaves an empty segment and fails.
Node* Runner::Walk(Node* node, std::string_view rest, const std::string& path) const {
    // rest is "" or "/seg/seg..."
    size_t pos = 0;
    while (pos < rest.size()) {
        if (rest[pos] != '/') Fail("bad path \"" + path + "\"");
        size_t end = rest.find('/', pos + 1);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view seg = rest.substr(pos + 1, end - pos - 1);
        if (seg.empty()) Fail("bad path \"" + path + "\": empty segment");
        Node* next = nullptr;
        if (seg[0] == '#') {
            // The index counts from 0 over all entries of Children(), destroyed ones included;
            // landing on a destroyed one fails below.
            size_t idx = ParseIndex(seg.substr(1), path);
            if (idx < node->ChildCount()) next = node->Children()[idx].get();
        } else {
            next = node->FindChild(seg);
        }
        if (!next || next->IsDestroyed())
            Fail("unknown path \"" + path + "\": no child \"" + std::string(seg) + "\" under \"" + node->Name() + "\"");
        node = next;
        pos = end;
    }
    return node;
}

size_t Runner::ParseIndex(std::string_view digits, const std::string& path) const {
    if (digits.empty()) Fail("bad path \"" + path + "\": index expected after #");
    size_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') Fail("bad path \"" + path + "\": \"" + std::string(digits) + "\" is not an index");
        // With a 64-bit size_t the largest index is 18446744073709551615: at v =
        // 1844674407370955161 a next digit of 5 still passes and a 6 is refused.
        size_t digit = size_t(c - '0');
        // Past SIZE_MAX the index would wrap around to a small one that exists.
        if (v > (SIZE_MAX - digit) / 10)
            Fail("bad path \"" + path + "\": index " + std::string(digits) + " is too large");
        v = v * 10 + digit;
    }
    return v;
}

// path may come out of a component's field, so errors quote shownAs, the text the script wrote.
Node* Runner::PlainPath(const std::string& path, const std::string& shownAs) const {
    std::string why;
    Node* n = engine::FindPath(AllRoots(), path, &why);
    if (!n) Fail("unknown path \"" + shownAs + "\": " + why);
    return n;
}

// Takes a plain path, or one that starts from a component. In "@T#1.f[2]/Barrel" the type is T, 1
// picks the second T found, "f[2]" is followed to the node it refers to, and Walk gets "/Barrel".
// pos marks how much of the path has been used after each stage.
Node* Runner::Resolve(const std::string& path) const {
    if (path.empty()) Fail("empty path");
    if (path[0] != '@') return PlainPath(path, path);
    size_t end = path.find_first_of("#./", 1);
    std::string typeName = path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    const engine::ClassInfo* cls = engine.Types().Find(typeName);
    if (!cls) Fail("unknown component type \"" + typeName + "\" in path \"" + path + "\"");
    std::vector<engine::Component*> found;
    for (Node* r : AllRoots()) CollectOfType(*r, *cls, found);
    size_t pos = end == std::string::npos ? path.size() : end;
    engine::Component* comp = nullptr;
    if (pos < path.size() && path[pos] == '#') {
        size_t stop = path.find_first_of("./", pos + 1);
        if (stop == std::string::npos) stop = path.size();
        size_t k = ParseIndex(std::string_view(path).substr(pos + 1, stop - pos - 1), path);
        // K counts from 0, so with three components found the valid values are 0 to 2.
        if (k >= found.size())
            Fail("unknown path \"" + path + "\": there are " + std::to_string(found.size()) + " " + typeName);
        comp = found[k];
        pos = stop;
    } else {
        // Without #K the choice must be unambiguous; picking the first of several would let a
        // script act on the wrong node unnoticed.
        if (found.size() != 1)
            Fail("unknown path \"" + path + "\": " + std::to_string(found.size()) + " components " + typeName +
                 " in the scene, expected one (use @" + typeName + "#K)");
        comp = found[0];
    }
    Node* node = &comp->GetNode();
    if (pos < path.size() && path[pos] == '.') {
        size_t stop = path.find('/', pos);
        if (stop == std::string::npos) stop = path.size();
        std::string fieldChain = path.substr(pos + 1, stop - pos - 1);
        node = FollowField(*comp, fieldChain, path);
        pos = stop;
    }
    return Walk(node, std::string_view(path).substr(pos), path);
}

// FIELD, FIELD[i], FIELD[i].SUB... of a component, ending at a reference.
Node* Runner::FollowField(engine::Component& comp, const std::string& fieldChain, const std::string& path) const {
    size_t i = fieldChain.find_first_of("[.");
    std::string name = fieldChain.substr(0, i);
    const engine::FieldInfo* f = comp.Class().FindField(name);
    if (!f) Fail("unknown path \"" + path + "\": " + comp.Class().name + " has no field \"" + name + "\"");
    // From here the chain is followed through the field's JSON form, not through live objects.
    json v = f->write(&comp);
    // For "f[2].s", i stands at 1, then at 4 after the bracket, then at npos once "s" is read.
    // After a "]" only "[", "." or the end may follow.
    while (i != std::string::npos && i < fieldChain.size()) {
        if (fieldChain[i] == '[') {
            size_t close = fieldChain.find(']', i);
            if (close == std::string::npos) Fail("bad path \"" + path + "\": missing ]");
            size_t idx = ParseIndex(std::string_view(fieldChain).substr(i + 1, close - i - 1), path);
            if (!v.is_array() || idx >= v.size())
                Fail("unknown path \"" + path + "\": no entry " + std::to_string(idx));
            // Copied out first, because the entry lives inside v, which the next statement
            // overwrites.
            json next = v[idx];
            v = std::move(next);
            i = close + 1;
        } else if (fieldChain[i] == '.') {
            size_t stop = fieldChain.find_first_of("[.", i + 1);
            std::string sub = fieldChain.substr(i + 1, stop == std::string::npos ? std::string::npos : stop - i - 1);
            if (!v.is_object() || !v.contains(sub)) Fail("unknown path \"" + path + "\": no field \"" + sub + "\"");
            json next = v[sub];
            v = std::move(next);
            i = stop;
        } else {
            Fail("bad path \"" + path + "\"");
        }
    }
    // A reference appears in the JSON as the path of its node, or as null when unset.
    if (v.is_null()) Fail("unknown path \"" + path + "\": the reference is empty");
    if (!v.is_string()) Fail("unknown path \"" + path + "\": \"" + fieldChain + "\" is not a reference");
    return PlainPath(v.get<std::string>(), path);
}

namespace {

std::string ReadAll(std::istream& in) {
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// The types are registered first because both parsing and scene loading look names up in the
// registry.
int RunCommand(const RunOptions& options, std::istream& stdinStream, std::ostream& out, std::ostream& err) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    // Also keeps the fixed step 1.0 / fps finite, between 1 and 0.0001 seconds.
    if (options.fps <= 0 || options.fps > 10000) {
        ErrorLine(err, "steeldune run: --fps must be between 1 and 10000");
        return 2;
    }
    Script script;
    try {
        if (options.scriptFile == "-") {
            // The script is parsed before the game files are opened, so a mistake in it ends the
            // run early. With no script file the script stays empty, and the run just boots the
            // scene.
            script = ParseScript(ReadAll(stdinStream), "-", engine::TypeRegistry::Global(), options.fps);
        } else if (!options.scriptFile.empty()) {
            std::optional<std::string> text = ReadScriptFile(options.scriptFile, "run", err);
            if (!text) return 2;
            script = ParseScript(*text, options.scriptFile, engine::TypeRegistry::Global(), options.fps);
        }
    } catch (const ScriptError& e) {
        ErrorLine(err, e.what());
        return 2;
    }

    std::optional<GameFiles> files = OpenGameFiles(options.scenes, options.scene, options.data, "run", err);
    if (!files) return 2;
    auto& [library, prefs] = *files;

    // Declared before the engine, whose output callback refers to it, so that it outlives the
    // engine.
    Output output(out);
    try {
        engine::Engine eng({.scenes = library.get(),
                            .prefs = prefs.get(),
                            .seed = options.seed,
                            .fixedStep = 1.0 / options.fps,
                            .output = [&](const std::string& line) { output.Emit(line); }});
        Runner runner(eng, script, output);
        // For a script of two pref lines and a wait, topPrefs is 2: commands 0 and 1 run before
        // Boot, so the first scene starts with those prefs in place, and the wait runs after it.
        bool going = runner.Run(0, script.topPrefs);
        if (going) {
            eng.Boot(options.scene);
            output.Flush();
            if (!eng.app.QuitRequested()) runner.Run(script.topPrefs, script.commands.size());
        }
        out.flush();
        return runner.AnyFailed() ? 1 : 0;
    } catch (const ScriptError& e) {
        // Flushed before the error is written, so that on a shared terminal the script's lines
        // come ahead of it.
        out.flush();
        ErrorLine(err, e.what());
        return 2;
    } catch (const engine::SceneLoadError& e) {
        out.flush();
        for (const auto& le : e.errors) err << le.ToString() << '\n';  // already escaped
        return 2;
    } catch (const store::StoreError& e) {
        out.flush();
        ErrorLine(err, std::string("steeldune run: saved progress: ") + e.what());
        return 2;
    }
}

// Errors from loading, parsing, the ads check and building gather in one list, so a single call
// reports them together instead of stopping at the first stage that fails.
int CheckCommand(const std::filesystem::path& scenes, std::ostream& out, std::ostream& err) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    std::vector<engine::LoadError> errors;
    auto library = engine::SceneLibrary::Load(scenes, engine::TypeRegistry::Global(), errors);
    library->ParseAll(errors);
    CheckBootOnlyAds(*library, errors);
    try {
        engine::Engine eng({.scenes = library.get(), .output = [&](const std::string& line) { out << line << '\n'; }});
        eng.CheckScenes(errors);
    } catch (const engine::SceneLoadError& e) {
        // Building may also throw its errors; they join the list and are printed with the rest.
        errors.insert(errors.end(), e.errors.begin(), e.errors.end());
    }
    for (const auto& e : errors) out << e.ToString() << '\n';
    if (!errors.empty()) {
        // The errors themselves go to out, only this count to err.
        err << errors.size() << (errors.size() == 1 ? " error" : " errors") << " in " << scenes.string() << '\n';
        return 1;
    }
    // The boot part may be absent and then adds no templates.
    size_t templates = library->Boot() ? library->Boot()->templates.size() : 0;
    for (int i = 0; i < library->Count(); ++i) templates += library->At(i).templates.size();
    out << "ok: " << library->Count() << " scenes and " << templates << " templates in " << scenes.string() << '\n';
    return 0;
}

}  // namespace app

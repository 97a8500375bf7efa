/*
 * Turns mistakes in loaded JSON into messages with a file and a JSON pointer, resolves node
 * references, and keeps the registry of reflected classes. While values are read, scope objects
 * extend one shared pointer string and cut it back on exit, so scopes must end in the reverse
 * order of their creation. Registration only queues a class's description; the first lookup
 * through Find or All runs the queue.
 */
#include "platform/engine/Reflection.h"

#include <charconv>

#include "platform/engine/Node.h"

namespace engine {

std::string LoadError::ToString() const {
    // File names and keys come from the user's files; a newline in one must not split the line.
    std::string s = EscapeText(file);
    s += ": ";
    s += pointer.empty() ? std::string("(top)") : EscapeText(pointer);
    s += ": ";
    s += message;
    return s;
}

// Invalid UTF-8 is replaced rather than thrown on. Text over 80 bytes keeps its first 77 plus
// three dots, so 81 bytes come out as 80.
std::string DescribeFound(const json& value) {
    std::string s = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (s.size() > 80) s = s.substr(0, 77) + "...";
    return s;
}

namespace {

// Escapes as JSON Pointer requires: the key "a/b~c" is appended as "a~1b~0c".
void AppendPointerToken(std::string& out, std::string_view token) {
    // Most keys need no escape: the run before each '~' or '/' is appended whole.
    size_t done = 0;
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '~' && token[i] != '/') continue;
        out.append(token.data() + done, i - done);
        out += token[i] == '~' ? "~0" : "~1";
        done = i + 1;
    }
    out.append(token.data() + done, token.size() - done);
}

}  // namespace

std::string EscapePointerToken(std::string_view token) {
    std::string out;
    AppendPointerToken(out, token);
    return out;
}

void ReadContext::Error(const std::string& expected, const json& found) {
    ErrorMessage("expected " + expected + ", found " + DescribeFound(found));
}

// Writes the waiting key into the pointer, at most once since the flag is cleared first. Keys read
// without an error or a nested scope never pay for the escaping.
void ReadContext::SettleLazyKey() {
    if (!hasLazyKey) return;
    hasLazyKey = false;
    pointer += '/';
    AppendPointerToken(pointer, lazyKey);
}

void ReadContext::ErrorMessage(const std::string& message) {
    SettleLazyKey();
    ++errorCount;
    // Errors are counted even when no list collects them.
    if (errors) errors->push_back({file, pointer, message});
}

// The comma expression settles an outer lazy key before the size is taken. Otherwise this scope's
// end would cut that key off while the outer scope is still open.
ReadContext::Scope::Scope(ReadContext& ctx, std::string_view key)
    : ctx(ctx), oldSize((ctx.SettleLazyKey(), ctx.pointer.size())) {
    ctx.pointer += '/';
    AppendPointerToken(ctx.pointer, key);
}

ReadContext::Scope::Scope(ReadContext& ctx, size_t index)
    : ctx(ctx), oldSize((ctx.SettleLazyKey(), ctx.pointer.size())) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    ctx.pointer += '/';
    ctx.pointer.append(digits, end);
}

ReadContext::Scope::~Scope() { ctx.pointer.resize(oldSize); }

ReadContext::LazyScope::LazyScope(ReadContext& ctx, std::string_view key)
    : ctx(ctx), oldSize((ctx.SettleLazyKey(), ctx.pointer.size())) {
    ctx.lazyKey = key;
    ctx.hasLazyKey = true;
}

// Right whether or not the key was settled: an unsettled key never lengthened the pointer, and a
// settled one is cut off here.
ReadContext::LazyScope::~LazyScope() {
    ctx.hasLazyKey = false;
    ctx.pointer.resize(oldSize);
}

std::string NodePath(const Node* node) { return node ? node->Path() : std::string(); }

std::string ComponentNodePath(const Component* c) { return c ? c->GetNode().Path() : std::string(); }

Component* FindComponentOn(Node& node, bool (*match)(Component*)) {
    for (const auto& c : node.Components())
        if (c->IsAlive() && match(c.get())) return c.get();
    return nullptr;
}

// Null clears the reference and succeeds; on failure `out` keeps its old value.
bool ValueTraits<Ref<Node>>::Read(const json& j, Ref<Node>& out, ReadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.Error(Type().expected, j), false;
    // Cleared so that a reason left by an earlier lookup is not attached to this error.
    ctx.why.clear();
    Node* n = ctx.FindNode(j.get<std::string>());
    if (!n) {
        ctx.ErrorMessage("expected a path to an existing node, found " + DescribeFound(j) +
                         (ctx.why.empty() ? std::string() : " (" + ctx.why + ")"));
        return false;
    }
    out = n;
    return true;
}

json ValueTraits<Ref<Node>>::Write(const Ref<Node>& v) { return v ? json(v->Path()) : json(nullptr); }

const FieldInfo* ClassInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* ClassInfo::FindStatic(std::string_view n) const {
    for (const auto& f : statics)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::FindOp(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::Global() {
    // The engine's own types are known before anyone asks, so nobody else registers them.
    static TypeRegistry registry = [] {
        // Filled through the local `r`, because calling Global() during this initialisation would
        // re-enter it.
        TypeRegistry r;
        RegisterEngineTypes(r);
        return r;
    }();
    return registry;
}

// The maps hold raw pointers, which stay valid because `classes` owns each ClassInfo on the heap.
// A repeated name or type makes lookups find the newer class.
void TypeRegistry::Add(std::unique_ptr<ClassInfo> info, std::function<void(ClassInfo&)> describe) {
    byName[info->name] = info.get();
    byType[info->type] = info.get();
    pending.emplace_back(info.get(), std::move(describe));
    classes.push_back(std::move(info));
}

void TypeRegistry::DescribePending() const {
    // Describing may look up other classes; take the list first so this never recurses on itself.
    while (!pending.empty()) {
        auto work = std::move(pending);
        pending.clear();
        for (auto& [info, describe] : work) describe(*info);
    }
}

const ClassInfo* TypeRegistry::Find(std::string_view name) const {
    DescribePending();
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const ClassInfo* TypeRegistry::Find(std::type_index type) const {
    DescribePending();
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

const std::vector<std::unique_ptr<ClassInfo>>& TypeRegistry::All() const {
    DescribePending();
    return classes;
}

void TypeRegistry::Install(std::string name, std::function<void()> install) {
    install();
    installs[std::move(name)] = std::move(install);
}

// Installs run again after the resets, so what they set in a static survives.
void TypeRegistry::ResetStatics() const {
    for (const auto& info : All())
        for (const FieldInfo& f : info->statics)
            if (f.reset) f.reset();
    for (const auto& [name, install] : installs) install();
}

// Needs no descriptions, since Add already has the name.
const std::string* TypeRegistry::NameOf(std::type_index type) const {
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : &it->second->name;
}

const std::string& RegisteredName(std::type_index type) {
    if (const std::string* n = TypeRegistry::Global().NameOf(type)) return *n;
    static const std::string unknown = "an unregistered component";
    return unknown;
}

}  // namespace engine

namespace engine {

// Backslashes are doubled so that a real newline (\n) and a typed backslash followed by n (\\n)
// stay distinct.
std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

}  // namespace engine

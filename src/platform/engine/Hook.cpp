/*
 * Runs the calls that a scene file wires to a hook, and converts those calls from and to JSON.
 * Read resolves each entry's target and binds its arguments at load time, so Raise needs no
 * parsing or name lookup. Raise runs the configured calls in order, then the listeners added at
 * run time, passing each to the engine's Guard. Targets and owners are held as Refs and tested at
 * every raise, because they may be destroyed in between. StringEvent has listeners only, and hands
 * them a string.
 */
#include "platform/engine/Hook.h"

#include "platform/engine/Reflection.h"

#include "platform/engine/Engine.h"

namespace engine {

void Hook::Raise(const Component& owner, std::string_view hookName) const {
    // Copies, so a handler may change the listeners while they run.
    std::vector<const Call*> toRun;
    // Only pointers to the calls are taken, so the calls list itself must not change during a
    // raise.
    toRun.reserve(calls.size());
    for (const auto& c : calls) toRun.push_back(&c);
    // The listeners are copied whole: one removed by a handler still runs this time, and one added
    // waits for the next raise.
    auto snapshot = listeners;
    // The index goes into the fault text. For a list filled by Read it equals the entry's place in
    // the file's array, counted from 0, since Read keeps no partial list.
    for (size_t i = 0; i < toRun.size(); ++i) {
        const Call* c = toRun[i];
        if (c->nodeFn) {
            if (Node* node = c->targetNode.Get())
                owner.GetEngine().Guard(c->type, c->op, [&] { c->nodeFn(*node); });
            else
                owner.GetEngine().ReportFault(
                    owner.TypeName(), hookName,
                    "call " + std::to_string(i) + " (Node." + c->op + ") has no target: it was destroyed");
            continue;
        }
        Component* target = c->target.Get();
        if (!target) {
            // A scene wired a call to something that is gone: say so, and run the rest.
            owner.GetEngine().ReportFault(
                owner.TypeName(), hookName,
                "call " + std::to_string(i) + " (" + c->type + "." + c->op + ") has no target: it was destroyed");
            continue;
        }
        target->GetEngine().Guard(c->type, c->op, [&] { c->fn(*target); });
    }
    // A listener whose owner is gone is skipped without a fault, unlike a configured call that
    // lost its target.
    for (const auto& l : snapshot)
        if (Component* owner = l.owner.Get()) owner->GetEngine().Guard(*owner, l.label, l.fn);
}

// The label names the listener to Guard and, with the owner, is the key for removal. Adding the
// same pair twice makes it run twice, and RemoveListener then drops both.
void Hook::AddListener(Component* owner, std::string label, std::function<void()> fn) {
    listeners.push_back({owner, std::move(label), std::move(fn)});
}

void Hook::RemoveListener(Component* owner, std::string_view label) {
    std::erase_if(listeners, [&](const Listener& l) { return l.owner.Get() == owner && l.label == label; });
}

void StringEvent::Raise(const std::string& value) const {
    auto snapshot = listeners;
    for (const auto& l : snapshot)
        if (Component* owner = l.owner.Get()) owner->GetEngine().Guard(*owner, l.label, [&] { l.fn(value); });
}

void StringEvent::AddListener(Component* owner, std::string label, std::function<void(const std::string&)> fn) {
    listeners.push_back({owner, std::move(label), std::move(fn)});
}

void StringEvent::RemoveListener(Component* owner, std::string_view label) {
    std::erase_if(listeners, [&](const Listener& l) { return l.owner.Get() == owner && l.label == label; });
}

namespace {

// The node operations a hook can call, with the arguments each takes.
struct NodeOp {
    const char* name;
    const char* usage;  // what the argument list must be, for the error
    // Checks args and, when they fit, sets fn and returns true; otherwise it returns false with fn
    // untouched.
    std::function<bool(const json& args, std::function<void(Node&)>& fn)> bind;
};

// Built once, on first use, and never changed, so ReadNodeCall can hold a pointer to an entry.
const std::vector<NodeOp>& NodeOps() {
    static const std::vector<NodeOp> ops = {
        {"SetActive", "1 argument (true or false)",
         [](const json& args, std::function<void(Node&)>& fn) {
             if (args.size() != 1 || !args[0].is_boolean()) return false;
             bool value = args[0].get<bool>();
             fn = [value](Node& n) { n.SetActive(value); };
             return true;
         }},
        {"Destroy", "no arguments, or 1 (a delay in seconds, 0 or more)",
         [](const json& args, std::function<void(Node&)>& fn) {
             if (args.size() > 1) return false;
             // Written as a negated >= so that a NaN would be refused along with negative delays.
             if (args.size() == 1 && (!args[0].is_number() || !(args[0].get<double>() >= 0))) return false;
             double delay = args.empty() ? 0 : args[0].get<double>();
             fn = [delay](Node& n) { n.Destroy(delay); };
             return true;
         }},
    };
    return ops;
}

// Reads the op and args of a call to a node's own operation; false (reported) when they are wrong.
bool ReadNodeCall(const json& e, Hook::Call& call, ReadContext& ctx) {
    const NodeOp* op = nullptr;
    {
        ReadContext::Scope t(ctx, "op");
        if (e["op"].is_string())
            for (const auto& o : NodeOps())
                if (e["op"].get<std::string>() == o.name) op = &o;
        if (!op) {
            std::string names;
            for (const auto& o : NodeOps()) names += (names.empty() ? "" : ", ") + std::string(o.name);
            ctx.Error("an operation of Node (" + names + ")", e["op"]);
            return false;
        }
    }
    json args = e.value("args", json::array());
    ReadContext::Scope t(ctx, "args");
    if (!args.is_array() || !op->bind(args, call.nodeFn)) {
        ctx.Error(std::string(op->usage), args);
        return false;
    }
    call.type = "Node";
    call.op = op->name;
    call.args = args.dump();
    return true;
}

}  // namespace

// A bad entry does not end the loop, so one read reports the errors of all entries, and out is
// replaced only if every entry was good. The target nodes must already have their components,
// because they are looked up here.
bool ValueTraits<Hook>::Read(const json& j, Hook& out, ReadContext& ctx) {
    if (!j.is_array()) return ctx.Error(Type().expected, j), false;
    std::vector<Hook::Call> calls;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope s(ctx, i);
        const json& e = j[i];
        if (!e.is_object() || !e.contains("target") || !e.contains("component") || !e.contains("op")) {
            ctx.Error("a call {\"target\": PATH, \"component\": TYPE, \"op\": NAME, \"args\": [...]}", e);
            ok = false;
            continue;
        }
        Hook::Call call;
        Ref<Node> target;
        {
            ReadContext::Scope t(ctx, "target");
            if (!ValueTraits<Ref<Node>>::Read(e["target"], target, ctx)) {
                ok = false;
                continue;
            }
            // A reference can read without error and still be empty, but a call needs a node.
            if (!target) {
                ctx.Error("a path to a node", e["target"]);
                ok = false;
                continue;
            }
        }
        // "Node" is handled before the registry lookup, as a node's own operations are not those
        // of a component class.
        if (e["component"] == "Node") {
            call.targetNode = target;
            if (ReadNodeCall(e, call, ctx))
                calls.push_back(std::move(call));
            else
                ok = false;
            continue;
        }
        const ClassInfo* cls = nullptr;
        {
            ReadContext::Scope t(ctx, "component");
            if (e["component"].is_string()) cls = TypeRegistry::Global().Find(e["component"].get<std::string>());
            if (!cls) {
                ctx.Error("a registered component type", e["component"]);
                ok = false;
                continue;
            }
            // The class must be exactly the named one, so naming a base class does not find a
            // derived component. With several matches, the first live one is taken.
            for (const auto& c : target->Components())
                if (&c->Class() == cls && c->IsAlive()) {
                    call.target = c.get();
                    break;
                }
            if (!call.target) {
                ctx.ErrorMessage("expected a node with " + cls->name + ", found " + DescribeFound(e["target"]) +
                                 " without " + cls->name);
                ok = false;
                continue;
            }
        }
        const OpInfo* op = nullptr;
        {
            ReadContext::Scope t(ctx, "op");
            if (e["op"].is_string()) op = cls->FindOp(e["op"].get<std::string>());
            if (!op) {
                std::string names;
                for (const auto& o : cls->ops) names += (names.empty() ? "" : ", ") + o.name;
                ctx.Error("an operation of " + cls->name + (names.empty() ? " (it has none)" : " (" + names + ")"),
                          e["op"]);
                ok = false;
                continue;
            }
        }
        json args = e.value("args", json::array());
        {
            ReadContext::Scope t(ctx, "args");
            auto bound = op->bind(args, ctx);
            if (!bound) {
                ok = false;
                continue;
            }
            call.fn = std::move(*bound);
        }
        call.type = cls->name;
        call.op = op->name;
        call.args = args.dump();
        calls.push_back(std::move(call));
    }
    if (ok) out.Calls() = std::move(calls);
    return ok;
}

// Writes the configured calls but not the run-time listeners. A destroyed target becomes null, and
// the stored args text is parsed again so that it comes out as JSON, not as a quoted string.
json ValueTraits<Hook>::Write(const Hook& v) {
    json a = json::array();
    for (const auto& c : v.Calls())
        a.push_back({{"target", c.targetNode ? json(c.targetNode->Path())
                                : c.target   ? json(c.target->GetNode().Path())
                                             : json(nullptr)},
                     {"component", c.type},
                     {"op", c.op},
                     {"args", json::parse(c.args)}});
    return a;
}

}  // namespace engine

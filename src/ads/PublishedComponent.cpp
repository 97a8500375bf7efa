/*
 * Calls a named operation on a component found purely through registered metadata, so the caller
 * needs no header of the target class. The published static is written out as JSON, and a string
 * result is taken as the path of a node, which is then searched for in the live trees. The
 * operation is bound to an empty argument list and run on the component found there.
 */
#include "ads/PublishedComponent.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"

namespace {

// Binding needs a read context even when there are no arguments to resolve. Lookups find nothing,
// and asking for assets throws because that would mean an argument is being read after all.
class NoReferences : public engine::ReadContext {
   public:
    engine::Node* FindNode(const std::string&) override { return nullptr; }
    const engine::TemplateDesc* FindTemplate(const std::string&) override { return nullptr; }
    engine::Assets& GetAssets() override { throw std::logic_error("an operation without arguments reads no asset"); }
};

// Searches depth first, the active scene's roots before the survivors, and returns the first
// match, so if two nodes share a path the earlier one wins.
engine::Component* FindAt(const engine::Engine& engine, const engine::ClassInfo& cls, const std::string& path) {
    std::function<engine::Component*(engine::Node&)> search = [&](engine::Node& n) -> engine::Component* {
        if (n.IsDestroyed()) return nullptr;
        // Class records are compared by address, so a component of a derived class does not match.
        // One that is not yet awake, or no longer alive, is passed over as well.
        for (const auto& c : n.Components())
            if (&c->Class() == &cls && c->IsAlive() && c->IsAwake() && n.Path() == path) return c.get();
        for (const auto& child : n.Children())
            if (engine::Component* found = search(*child)) return found;
        return nullptr;
    };
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list)
            if (engine::Component* found = search(*root)) return found;
    return nullptr;
}

}  // namespace

bool CallPublished(engine::Engine& engine, std::string_view type, std::string_view staticField, std::string_view op) {
    const engine::ClassInfo* cls = engine.Types().Find(type);
    if (!cls) return false;
    const engine::FieldInfo* published = cls->FindStatic(staticField);
    if (!published) throw std::logic_error(std::string(type) + " publishes no static " + std::string(staticField));
    const engine::OpInfo* info = cls->FindOp(op);
    // An operation that takes parameters is rejected here, since the call below supplies an empty
    // array.
    if (!info || !info->params.empty())
        throw std::logic_error(std::string(type) + " has no operation " + std::string(op) + " without arguments");
    engine::json where = published->write(nullptr);
    // Anything but a string means that the static refers to no component at the moment.
    if (!where.is_string()) return false;
    engine::Component* target = FindAt(engine, *cls, where.get<std::string>());
    if (!target) return false;
    std::vector<engine::LoadError> errors;
    NoReferences ctx;
    ctx.errors = &errors;
    auto call = info->bind(engine::json::array(), ctx);
    if (!call) throw std::logic_error(std::string(type) + "." + std::string(op) + " cannot be called");
    (*call)(*target);
    return true;
}

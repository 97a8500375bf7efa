/*
 * Turns parsed node descriptions into live nodes in two stages. Create walks a description tree,
 * makes the nodes with their components and queues one Pending entry per component; Apply then
 * goes through that queue twice, reading field values first and running the class checks second.
 * Node references met on the way go through Context, which either redirects a path into the
 * template copy the component belongs to or searches the list of roots with FindPath. Errors of
 * both stages gather in the caller's list, and Build and BuildTemplate hand nodes back only when
 * that list did not grow.
 */
#include <iterator>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneParser.h"

namespace engine {

using scenefile::Quoted;

// Takes one segment per turn, first among the roots, then among the children of the node found so
// far. For "A/B" the first turn reads "A" and moves start to 2, the second reads "B" and moves it
// to 4, past the size of 3, which ends the loop.
Node* FindPath(const std::vector<Node*>& roots, std::string_view path, std::string* why) {
    auto fail = [&](std::string reason) -> Node* {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (path.empty()) return fail("the path is empty");
    Node* current = nullptr;
    size_t start = 0;
    bool first = true;
    // The test is <= so that a trailing slash gets one more turn: "A/" leaves start at 2, equal to
    // the size, and the empty segment is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg.empty()) return fail("the path has an empty segment");
        Node* next = nullptr;
        if (seg[0] == '#') {
            size_t idx = 0;
            // A lone "#" has no digits to read and is refused like "#x".
            bool digits = seg.size() > 1;
            for (char c : seg.substr(1)) {
                if (c < '0' || c > '9') {
                    digits = false;
                    break;
                }
                size_t digit = size_t(c - '0');
                // No list is that long: an index past size_t stays out of range instead of wrapping.
                idx = idx > (std::numeric_limits<size_t>::max() - digit) / 10 ? std::numeric_limits<size_t>::max()
                                                                              : idx * 10 + digit;
            }
            if (!digits) return fail(Quoted(seg) + " is not a child index");
            // There is no current node on the first segment, so an index counts the roots there.
            // An index past the end leaves next null and fails below.
            if (first) {
                if (idx < roots.size()) next = roots[idx];
            } else if (idx < current->ChildCount()) {
                next = current->Children()[idx].get();
            }
        } else if (first) {
            // The first match wins, so the order of the roots decides between equal names.
            for (Node* r : roots)
                if (r->Name() == seg && !r->IsDestroyed()) {
                    next = r;
                    break;
                }
        } else {
            for (const auto& c : current->Children())
                if (c->Name() == seg && !c->IsDestroyed()) {
                    next = c.get();
                    break;
                }
        }
        if (!next)
            return fail(first ? "no root node " + Quoted(seg)
                              : "no child " + Quoted(seg) + " under " + Quoted(current->Name()));
        current = next;
        first = false;
        start = end + 1;
    }
    return current;
}

// What field readers and checks see during a build. Apply sets copy and copyRoot anew for each
// component, so the same path can lead to different nodes depending on the component being read.
class SceneBuilder::Context : public ReadContext {
   public:
    Context(Engine& engine) : engine(engine) {}
    Node* FindNode(const std::string& path) override {
        if (copy) {
            std::string_view first = std::string_view(path).substr(0, path.find('/'));
            // With a template root "Coin" and a copy named "Coin7", the path "Coin/Glow" becomes
            // "Coin7/Glow" and is searched in that copy alone; there is no second try among the
            // other roots.
            if (first == *copyRoot) {
                // Spelt in buffers kept for the whole build: a scene has thousands of these.
                copyPath.assign(copy->Name());
                copyPath.append(path, first.size());
                copyRoots.assign(1, copy);
                return FindPath(copyRoots, copyPath, &why);
            }
        }
        return FindPath(roots, path, &why);
    }
    const TemplateDesc* FindTemplate(const std::string& name) override {
        // A template of the scene hides one of the same name known to the engine.
        if (scene)
            if (auto* t = scene->FindTemplate(name)) return t;
        return engine.FindTemplate(name);
    }
    Assets& GetAssets() override { return engine.assets; }

    Engine& engine;
    std::vector<Node*> roots;
    const SceneDesc* scene = nullptr;
    Node* copy = nullptr;
    const std::string* copyRoot = nullptr;

   private:
    std::string copyPath;
    std::vector<Node*> copyRoots;
};

SceneBuilder::SceneBuilder(Engine& engine, const std::string& file, std::vector<LoadError>& errors)
    : engine(engine), file(file), errors(errors) {}

// Makes the node and its whole subtree, with copy and copyRoot naming the innermost template copy
// around it, or null outside one. A node's components are queued before those of its children. The
// queue keeps addresses inside desc, so the descriptions must stay unchanged until Apply is done.
std::unique_ptr<Node> SceneBuilder::Create(const NodeDesc& desc, std::vector<Pending>& pending, Node* copy,
                                           const std::string* copyRoot) {
    auto node = std::make_unique<Node>(engine, desc.name);
    // A template copy nested in another takes over for its own subtree; its siblings keep the
    // outer one.
    if (!desc.templateRoot.empty()) {
        copy = node.get();
        copyRoot = &desc.templateRoot;
    }
    node->tag = desc.tag;
    node->activeSelf = desc.active;
    node->SetLocalPosition(desc.position);
    node->SetLocalRotation(Quat::FromEuler(desc.rotation));
    node->SetLocalScale(desc.scale);
    node->components.reserve(desc.components.size());
    node->children.reserve(desc.children.size());
    for (const auto& cd : desc.components) {
        std::unique_ptr<Component> c = cd.cls->create ? cd.cls->create() : nullptr;
        if (!c) {
            // Only this component is skipped, so the rest of the tree can still report its errors;
            // the added error makes the whole build fail later.
            errors.push_back(
                {file, cd.pointer + "/type",
                 "expected a component type that can be created, found \"" + cd.cls->name + "\", which is abstract"});
            continue;
        }
        c->node = node.get();
        c->classInfo = cd.cls;
        // Queued before the move below empties c; the component itself stays at the same address.
        pending.push_back({&cd, c.get(), copy, copyRoot});
        node->components.push_back(std::move(c));
    }
    for (const auto& child : desc.children) node->AddChild(Create(child, pending, copy, copyRoot));
    return node;
}

// True when this call added no errors. Errors from Create came earlier and are not counted, which
// is why the callers compare with their own count too.
bool SceneBuilder::Apply(std::vector<Pending>& pending, Context& ctx) {
    size_t before = errors.size();
    ctx.file = file;
    // Rules run once every field of the scene is set, so a rule may read a neighbour listed after
    // it; each component's errors are still reported together, in file order.
    std::vector<std::vector<LoadError>> found(pending.size());
    // Must run before anything is read or checked for component i, since it aims the context's
    // position, template copy and error list at that component.
    auto enter = [&](size_t i) {
        ctx.pointer = pending[i].desc->pointer;
        ctx.copy = pending[i].copy;
        ctx.copyRoot = pending[i].copyRoot;
        ctx.errors = &found[i];
    };
    for (size_t i = 0; i < pending.size(); ++i) {
        enter(i);
        const ComponentDesc* cd = pending[i].desc;
        for (const FieldDesc& f : cd->fields) {
            ReadContext::LazyScope s(ctx, f.info->name);
            f.info->read(pending[i].component, *f.value, ctx);
        }
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        // A field that did not read has its default, which its rules would only report again.
        if (!found[i].empty()) continue;
        enter(i);
        for (const auto& check : pending[i].desc->cls->checks) check(*pending[i].component, ctx);
    }
    // The context outlives found, so it must not keep pointing into it.
    ctx.errors = &errors;
    for (auto& f : found)
        errors.insert(errors.end(), std::make_move_iterator(f.begin()), std::make_move_iterator(f.end()));
    return errors.size() == before;
}

std::vector<std::unique_ptr<Node>> SceneBuilder::Build(const std::vector<NodeDesc>& roots, const SceneDesc* scene) {
    std::vector<Pending> pending;
    std::vector<std::unique_ptr<Node>> built;
    size_t before = errors.size();
    for (const auto& r : roots) built.push_back(Create(r, pending, nullptr, nullptr));
    Context ctx(engine);
    ctx.scene = scene;
    // New nodes come before the survivors, so a name both have resolves to the new node.
    for (auto& n : built) ctx.roots.push_back(n.get());
    for (const auto& n : engine.Survivors()) ctx.roots.push_back(n.get());
    if (!Apply(pending, ctx) || errors.size() != before) return {};
    return built;
}

std::unique_ptr<Node> SceneBuilder::BuildTemplate(const TemplateDesc& desc, const SceneDesc* scene) {
    std::vector<Pending> pending;
    size_t before = errors.size();
    std::unique_ptr<Node> node = Create(desc.root, pending, nullptr, nullptr);
    // References that start at the template's root point into this copy.
    for (auto& p : pending)
        if (!p.copy) {
            // Entries that already have a copy belong to a nested template and keep it.
            p.copy = node.get();
            p.copyRoot = &desc.root.name;
        }
    Context ctx(engine);
    ctx.scene = scene;
    ctx.roots.push_back(node.get());
    for (const auto& n : engine.Roots()) ctx.roots.push_back(n.get());
    for (const auto& n : engine.Survivors()) ctx.roots.push_back(n.get());
    if (!Apply(pending, ctx) || errors.size() != before) return nullptr;
    return node;
}

}  // namespace engine

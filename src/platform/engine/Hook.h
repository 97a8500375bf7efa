#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/fwd.h"

namespace engine {

// A list of operations bound in the scene configuration, raised without arguments, plus listeners
// that components add and remove at run time.
class Hook {
   public:
    // A call of a component's operation, or (component "Node") of a node's own: SetActive, Destroy.
    struct Call {
        Ref<Component> target;
        Ref<Node> targetNode;  // set for a node's operation, with nodeFn in place of fn
        std::string type;
        std::string op;
        std::string args;  // as written in the file, compact JSON, printed back by the runner
        BoundCall fn;
        std::function<void(Node&)> nodeFn;
    };

    // Runs every call, then every listener; owner and hookName name the hook in fault lines.
    void Raise(const Component& owner, std::string_view hookName) const;
    void AddListener(Component* owner, std::string label, std::function<void()> fn);
    void RemoveListener(Component* owner, std::string_view label);
    const std::vector<Call>& Calls() const { return calls; }
    std::vector<Call>& Calls() { return calls; }

   private:
    struct Listener {
        Ref<Component> owner;
        std::string label;
        std::function<void()> fn;
    };
    std::vector<Call> calls;
    std::vector<Listener> listeners;
};

// An event with one string argument (a tapped link's name).
class StringEvent {
   public:
    void Raise(const std::string& value) const;
    void AddListener(Component* owner, std::string label, std::function<void(const std::string&)> fn);
    void RemoveListener(Component* owner, std::string_view label);

   private:
    struct Listener {
        Ref<Component> owner;
        std::string label;
        std::function<void(const std::string&)> fn;
    };
    std::vector<Listener> listeners;
};

}  // namespace engine

#pragma once

// Lookup: every registered component class by name and by C++ type. The engine's own types are
// there from the start; each game folder registers its own.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/ClassDescription.h"

namespace engine {

namespace detail {
// Whether T has an Update or LateUpdate of its own (or of a base below Component): the engine calls
// only those classes every frame. An override it cannot see (a private one) counts as one.
template <class T>
struct FrameHookProbe : T {
    static constexpr bool Has() {
        if constexpr (
            requires { &FrameHookProbe::Update; } && requires { &FrameHookProbe::LateUpdate; })
            return !std::is_same_v<decltype(&FrameHookProbe::Update), void (Component::*)()> ||
                   !std::is_same_v<decltype(&FrameHookProbe::LateUpdate), void (Component::*)()>;
        else
            return true;
    }
};
template <class T>
constexpr bool HasFrameHooks() {
    if constexpr (std::is_final_v<T>)
        return true;
    else
        return FrameHookProbe<T>::Has();
}
}  // namespace detail

class TypeRegistry {
   public:
    static TypeRegistry& Global();

    template <class T>
    ClassInfo& Register(std::string name);

    const ClassInfo* Find(std::string_view name) const;
    const ClassInfo* Find(std::type_index type) const;
    const std::vector<std::unique_ptr<ClassInfo>>& All() const;
    // Name of a declared class, described or not (descriptions may refer to later classes).
    const std::string* NameOf(std::type_index type) const;

    // A function a registration installs into a class (a hook the engine's kits call): installed now,
    // and again by every ResetStatics. A second install under the same name replaces the first.
    void Install(std::string name, std::function<void()> install);
    // Puts every described static back to its value when its class was described, then installs
    // the registered functions again: a run starts over from here (each test does).
    void ResetStatics() const;

   private:
    void Add(std::unique_ptr<ClassInfo> info, std::function<void(ClassInfo&)> describe);
    void DescribePending() const;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    mutable std::vector<std::pair<ClassInfo*, std::function<void(ClassInfo&)>>> pending;
    std::map<std::string, ClassInfo*, std::less<>> byName;
    std::map<std::type_index, ClassInfo*> byType;
    std::map<std::string, std::function<void()>, std::less<>> installs;
};

template <class T>
ClassInfo& TypeRegistry::Register(std::string name) {
    // Registering never describes: a description may name classes registered after it.
    if (auto it = byType.find(std::type_index(typeid(T))); it != byType.end()) return *it->second;
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->frameHooks = detail::HasFrameHooks<T>();
    if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::unique_ptr<Component>(new T()); };
    ClassInfo& ref = *info;
    Add(std::move(info), [](ClassInfo& c) {
        AddEnabledField(c);
        ClassBuilder<T> b(c);
        T::Describe(b);
    });
    return ref;
}

}  // namespace engine

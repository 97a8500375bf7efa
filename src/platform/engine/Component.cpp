/*
 * Holds a component's on/off state, its class's remembered cast answers, and shortcuts to the
 * engine's services. SetEnabled records the flag, then leaves the enabling or disabling to the
 * engine. The shortcuts reach the engine through the node without a null check, so the component
 * must already be attached to one.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"

namespace engine {

Component::~Component() = default;

Engine& Component::GetEngine() const { return node->GetEngine(); }

std::string_view Component::TypeNameOf(const ClassInfo* info) {
    return info ? std::string_view(info->name) : "Component";
}

int Component::KnownKind(const std::type_info& type) const {
    if (!classInfo) return -1;
    // Compares type_info addresses, not names; a miss only sends ComponentAs back to dynamic_cast.
    for (size_t i = 0; i < classInfo->kindCount; ++i)
        if (classInfo->kinds[i].type == &type) return classInfo->kinds[i].is ? 1 : 0;
    return -1;
}

void Component::RememberKind(const std::type_info& type, bool is) const {
    if (!classInfo || classInfo->kindCount == classInfo->kinds.size()) return;
    // Doesn't look for duplicates: ComponentAs gets here only after KnownKind answered -1.
    classInfo->kinds[classInfo->kindCount++] = {&type, is};
}

bool Component::IsActiveAndEnabled() const { return enabled && awake && !dead && node->ActiveInHierarchy(); }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // GetEngine dereferences node, so an unattached component changes just its flag.
    if (node) GetEngine().ui.TreeChanged();
    if (!awake || dead) return;
    // Disabling goes by whether OnEnable ran: mid-deactivation the node already reads inactive.
    if (!value)
        GetEngine().DisableComponent(*this);
    else if (node->ActiveInHierarchy())
        GetEngine().EnableComponent(*this);
}

store::PrefStore& Component::Prefs() const { return GetEngine().Prefs(); }
GameClock& Component::Clock() const { return GetEngine().clock; }
SceneLoader& Component::Scenes() const { return GetEngine().scenes; }
Random& Component::Rng() const { return GetEngine().rng; }
Input& Component::GetInput() const { return GetEngine().input; }
void Component::Log(std::string_view text) const { GetEngine().Log(text); }
void Component::Print(const std::string& line) const { GetEngine().Print(line); }

// Component's friend, giving the reader below access to the private flag.
struct ComponentAccess {
    static bool& Enabled(Component& c) { return c.enabled; }
};

void AddEnabledField(ClassInfo& info) {
    FieldInfo f;
    f.name = "enabled";
    f.type = &TypeOf<bool>();
    f.configured = true;
    // Sets the flag directly, bypassing SetEnabled, so reading a value triggers no OnEnable or
    // OnDisable.
    f.read = [](Component* c, const json& j, ReadContext& ctx) {
        return ValueTraits<bool>::Read(j, ComponentAccess::Enabled(*c), ctx);
    };
    f.write = [](const Component* c) { return json(c->IsEnabled()); };
    info.fields.push_back(std::move(f));
}

}  // namespace engine

#pragma once

// Class descriptions: each component class lists its fields (configured ones can be set from a
// scene file), its static fields and its bindable operations once, in a static Describe function,
// through a ClassBuilder.

#include <any>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/ValueTraits.h"

namespace engine {

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    bool configured = false;
    std::function<bool(Component*, const json&, ReadContext&)> read;  // statics ignore the component
    std::function<json(const Component*)> write;
    // Statics only: puts back the value the field held when its class was described.
    std::function<void()> reset;
};

struct OpInfo {
    std::string name;
    std::vector<const ValueType*> params;
    // Converts a JSON array of arguments into a ready call, or reports what is wrong.
    std::function<std::optional<BoundCall>(const json& args, ReadContext&)> bind;
    std::any memberPointer;  // for naming delayed calls
};

class ClassInfo {
   public:
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    // It has an Update or LateUpdate of its own, so its components join the frame's passes.
    bool frameHooks = true;
    // What ComponentAs learnt of this class: whether it is each type asked about. Fixed room, so
    // a first question in the middle of play allocates nothing; past it the cast goes unremembered.
    struct Kind {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    mutable std::array<Kind, 12> kinds{};
    mutable size_t kindCount = 0;
    std::vector<FieldInfo> fields;
    std::vector<FieldInfo> statics;
    std::vector<OpInfo> ops;
    // Rules a configured component must meet beyond the types of its fields (a list long enough
    // for every value that indexes it); each reports through the context, as a field error does.
    std::vector<std::function<void(const Component&, ReadContext&)>> checks;

    const FieldInfo* FindField(std::string_view n) const;
    const FieldInfo* FindStatic(std::string_view n) const;
    const OpInfo* FindOp(std::string_view n) const;
    template <class T>
    std::string_view OpName(void (T::*fn)()) const {
        for (const auto& op : ops)
            if (auto* p = std::any_cast<void (T::*)()>(&op.memberPointer); p && *p == fn) return op.name;
        return "Invoke";
    }
};

template <class T>
class ClassBuilder {
   public:
    explicit ClassBuilder(ClassInfo& info) : info(info) {}

    // A field of the data model, readable by the runner but not settable from a scene file.
    template <class F>
    ClassBuilder& Field(std::string name, F T::*member) {
        info.fields.push_back(MakeField(std::move(name), member, false));
        return *this;
    }
    // A field set in the scene configuration.
    template <class F>
    ClassBuilder& Configured(std::string name, F T::*member) {
        info.fields.push_back(MakeField(std::move(name), member, true));
        return *this;
    }
    template <class F>
    ClassBuilder& Static(std::string name, F* address) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = &TypeOf<F>();
        f.read = [address](Component*, const json& j, ReadContext& ctx) {
            return ValueTraits<F>::Read(j, *address, ctx);
        };
        f.write = [address](const Component*) { return ValueTraits<F>::Write(*address); };
        f.reset = [address, initial = std::make_shared<const F>(*address)] { *address = *initial; };
        info.statics.push_back(std::move(f));
        return *this;
    }
    template <class R, class... A>
    ClassBuilder& Op(std::string name, R (T::*fn)(A...)) {
        std::any memberPointer;
        if constexpr (sizeof...(A) == 0 && std::is_void_v<R>) memberPointer = fn;
        return AddOp<A...>(std::move(name), fn, std::move(memberPointer));
    }
    template <class R, class... A>
    ClassBuilder& Op(std::string name, R (T::*fn)(A...) const) {
        return AddOp<A...>(std::move(name), fn, {});
    }
    // Takes over everything a base class describes.
    template <class B>
    ClassBuilder& Base() {
        ClassInfo base;
        ClassBuilder<B> b(base);
        B::Describe(b);
        for (auto& f : base.fields) info.fields.push_back(std::move(f));
        for (auto& f : base.statics) info.statics.push_back(std::move(f));
        for (auto& o : base.ops) info.ops.push_back(std::move(o));
        for (auto& k : base.checks) info.checks.push_back(std::move(k));
        return *this;
    }
    // A rule checked once the configured fields are set, when a scene is built or checked.
    ClassBuilder& Check(void (*rule)(const T&, ReadContext&)) {
        info.checks.push_back([rule](const Component& c, ReadContext& ctx) { rule(static_cast<const T&>(c), ctx); });
        return *this;
    }

   private:
    template <class... A, class Fn>
    ClassBuilder& AddOp(std::string name, Fn fn, std::any memberPointer) {
        OpInfo op;
        op.name = name;
        op.params = {&TypeOf<std::decay_t<A>>()...};
        op.memberPointer = std::move(memberPointer);
        op.bind = [fn](const json& args, ReadContext& ctx) -> std::optional<BoundCall> {
            constexpr size_t n = sizeof...(A);
            if (!args.is_array() || args.size() != n) {
                ctx.Error(std::to_string(n) + (n == 1 ? " argument" : " arguments") + ArgList<A...>(), args);
                return std::nullopt;
            }
            std::tuple<std::decay_t<A>...> values;
            bool ok = ReadArgs(args, values, ctx, std::index_sequence_for<A...>{});
            if (!ok) return std::nullopt;
            return BoundCall([fn, values](Component& c) {
                std::apply([&](const auto&... v) { (static_cast<T&>(c).*fn)(v...); }, values);
            });
        };
        info.ops.push_back(std::move(op));
        return *this;
    }
    template <class... A>
    static std::string ArgList() {
        std::string s;
        ((s += (s.empty() ? " (" : ", ") + TypeOf<std::decay_t<A>>().expected), ...);
        return s.empty() ? s : s + ")";
    }
    template <class Tuple, size_t... I>
    static bool ReadArgs(const json& args, Tuple& values, ReadContext& ctx, std::index_sequence<I...>) {
        bool ok = true;
        ((ok = ReadArg(args, std::get<I>(values), I, ctx) && ok), ...);
        return ok;
    }
    template <class V>
    static bool ReadArg(const json& args, V& out, size_t i, ReadContext& ctx) {
        ReadContext::Scope s(ctx, i);
        return ValueTraits<V>::Read(args[i], out, ctx);
    }
    template <class F>
    static FieldInfo MakeField(std::string name, F T::*member, bool configured) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = &TypeOf<F>();
        f.configured = configured;
        f.read = [member](Component* c, const json& j, ReadContext& ctx) {
            return ValueTraits<F>::Read(j, static_cast<T*>(c)->*member, ctx);
        };
        f.write = [member](const Component* c) { return ValueTraits<F>::Write(static_cast<const T*>(c)->*member); };
        return f;
    }

    ClassInfo& info;
};

template <class T>
std::string_view OpNameOf(const ClassInfo& cls, void (T::*op)()) {
    return cls.OpName(op);
}

void AddEnabledField(ClassInfo& info);

}  // namespace engine

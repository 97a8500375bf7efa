#pragma once

// Describes component classes to the scene loader, the validator and the script runner: each
// class lists its fields (configured ones can be set from a scene file), its static fields and its
// bindable operations once, in a static Describe function.

#include <any>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

// Ordered, so objects keep the order of the file and records print their fields in declared order.
using json = nlohmann::ordered_json;

class Component;
class Node;
class Assets;
void RegisterEngineTypes(class TypeRegistry& registry);
struct TemplateDesc;

enum class ValueKind { Bool, Int, Float, Double, String, Enum, NodeRef, ComponentRef, Template, Asset, Hook, List, Record, Vec3 };

struct ValueType {
    ValueType(ValueKind kind, std::string expected, const ValueType* element = nullptr, std::string componentType = {})
        : kind(kind), expected(std::move(expected)), element(element), componentType(std::move(componentType)) {}
    ValueKind kind;
    std::string expected;                                // "an integer", "a path to a node with Text"
    const ValueType* element = nullptr;                  // lists
    std::string componentType;                           // component references
    std::vector<std::pair<std::string, int>> members;    // enumerations
};

struct LoadError {
    std::string file;
    std::string pointer;
    std::string message;
    std::string ToString() const;
};

// What a value is read against: where references point, which templates and assets exist, and
// where errors go (every error is collected; nothing stops at the first).
class ReadContext {
   public:
    virtual ~ReadContext() = default;
    virtual Node* FindNode(const std::string& path) = 0;
    virtual const TemplateDesc* FindTemplate(const std::string& name) = 0;
    virtual Assets& GetAssets() = 0;

    void Error(const std::string& expected, const json& found);
    void ErrorMessage(const std::string& message);
    bool Failed() const { return errorCount > 0; }

    std::string file;
    std::string pointer;
    std::string why;  // set by FindNode when a path leads nowhere
    std::vector<LoadError>* errors = nullptr;
    int errorCount = 0;

    // Appends "/key" to the pointer for the life of the scope.
    class Scope {
       public:
        Scope(ReadContext& ctx, std::string_view key);
        Scope(ReadContext& ctx, size_t index);
        ~Scope();

       private:
        ReadContext& ctx;
        size_t oldSize;
    };
};

std::string DescribeFound(const json& value);
// A text on one output line: a newline as \n, a backslash as \\.
std::string EscapeText(std::string_view text);
std::string EscapePointerToken(std::string_view token);

template <class T, class Enable = void>
struct ValueTraits;

// Enumerations list their members once: template<> struct EnumTraits<E> { static constexpr ... }.
template <class E>
struct EnumTraits;

template <class E>
concept Enumeration = std::is_enum_v<E> && requires { EnumTraits<E>::members; };

template <Enumeration E>
std::string_view EnumName(E value) {
    for (const auto& [name, v] : EnumTraits<E>::members)
        if (v == value) return name;
    return {};
}

template <Enumeration E>
std::optional<E> EnumParse(std::string_view name) {
    for (const auto& [n, v] : EnumTraits<E>::members)
        if (n == name) return v;
    return std::nullopt;
}

template <class T>
const ValueType& TypeOf() {
    return ValueTraits<T>::Type();
}

template <class T>
bool ReadValue(const json& j, T& out, ReadContext& ctx) {
    return ValueTraits<T>::Read(j, out, ctx);
}

template <class T>
json WriteValue(const T& v) {
    return ValueTraits<T>::Write(v);
}

// ---- scalar values ----

template <>
struct ValueTraits<bool> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::Bool, "true or false"};
        return t;
    }
    static bool Read(const json& j, bool& out, ReadContext& ctx) {
        if (!j.is_boolean()) return ctx.Error(Type().expected, j), false;
        out = j.get<bool>();
        return true;
    }
    static json Write(bool v) { return v; }
};

template <>
struct ValueTraits<int> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::Int, "an integer"};
        return t;
    }
    static bool Read(const json& j, int& out, ReadContext& ctx) {
        if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            if (j.is_number_unsigned()) {
                auto u = j.get<uint64_t>();
                if (u > uint64_t(std::numeric_limits<int>::max())) return ctx.Error("an integer in 32-bit range", j), false;
                v = int64_t(u);
            }
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return ctx.Error("an integer in 32-bit range", j), false;
            out = int(v);
            return true;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::floor(d) == d && d >= -2147483648.0 && d < 2147483648.0) {
                out = int(d);
                return true;
            }
        }
        ctx.Error(Type().expected, j);
        return false;
    }
    static json Write(int v) { return v; }
};

template <>
struct ValueTraits<float> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::Float, "a number"};
        return t;
    }
    static bool Read(const json& j, float& out, ReadContext& ctx) {
        if (!j.is_number()) return ctx.Error(Type().expected, j), false;
        if (!InRange(j)) return ctx.Error("a number in float range", j), false;
        out = j.get<float>();
        return true;
    }
    // A double past the largest float would read as infinity.
    static bool InRange(const json& j) { return std::fabs(j.get<double>()) <= std::numeric_limits<float>::max(); }
    static json Write(float v) { return v; }
};

template <>
struct ValueTraits<double> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::Double, "a number"};
        return t;
    }
    static bool Read(const json& j, double& out, ReadContext& ctx) {
        if (!j.is_number()) return ctx.Error(Type().expected, j), false;
        out = j.get<double>();
        return true;
    }
    static json Write(double v) { return v; }
};

template <>
struct ValueTraits<std::string> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::String, "a string"};
        return t;
    }
    static bool Read(const json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) return ctx.Error(Type().expected, j), false;
        out = j.get<std::string>();
        return true;
    }
    static json Write(const std::string& v) { return v; }
};

template <Enumeration E>
struct ValueTraits<E> {
    static const ValueType& Type() {
        static ValueType t = [] {
            ValueType v{ValueKind::Enum, "one of"};
            bool first = true;
            for (const auto& [name, value] : EnumTraits<E>::members) {
                v.members.emplace_back(std::string(name), int(value));
                v.expected += std::string(first ? " " : ", ") + std::string(name);
                first = false;
            }
            return v;
        }();
        return t;
    }
    static bool Read(const json& j, E& out, ReadContext& ctx) {
        if (j.is_string())
            if (auto v = EnumParse<E>(j.get<std::string>())) {
                out = *v;
                return true;
            }
        ctx.Error(Type().expected, j);
        return false;
    }
    static json Write(E v) {
        auto name = EnumName(v);
        if (name.empty()) return int(v);
        return std::string(name);
    }
};

// ---- references ----

std::string NodePath(const Node* node);
std::string ComponentNodePath(const Component* c);
Component* FindComponentOn(Node& node, bool (*match)(Component*));

template <>
struct ValueTraits<Ref<Node>> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::NodeRef, "a path to a node"};
        return t;
    }
    static bool Read(const json& j, Ref<Node>& out, ReadContext& ctx);
    static json Write(const Ref<Node>& v);
};

const std::string& RegisteredName(std::type_index type);

template <class T>
    requires std::is_base_of_v<Component, T>
struct ValueTraits<Ref<T>> {
    static const ValueType& Type() {
        // Named on use: a field may be described before the class it names is registered.
        static ValueType t{ValueKind::ComponentRef, "", nullptr, ""};
        const std::string& name = RegisteredName(typeid(T));
        if (t.componentType != name) {
            t.componentType = name;
            t.expected = "a path to a node with " + name;
        }
        return t;
    }
    static bool Read(const json& j, Ref<T>& out, ReadContext& ctx) {
        Ref<Node> node;
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!ValueTraits<Ref<Node>>::Read(j, node, ctx)) return false;
        Component* c = FindComponentOn(*node, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
        if (!c) {
            ctx.ErrorMessage("expected " + Type().expected + ", found " + DescribeFound(j) + " without " + Type().componentType);
            return false;
        }
        out = static_cast<T*>(c);
        return true;
    }
    static json Write(const Ref<T>& v) { return v ? json(ComponentNodePath(v.Get())) : json(nullptr); }
};

template <>
struct ValueTraits<Vec3> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::Vec3, "a list [x, y, z] of numbers"};
        return t;
    }
    static bool Read(const json& j, Vec3& out, ReadContext& ctx) {
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
            return ctx.Error(Type().expected, j), false;
        using F = ValueTraits<float>;
        if (!F::InRange(j[0]) || !F::InRange(j[1]) || !F::InRange(j[2]))
            return ctx.Error(Type().expected + " in float range", j), false;
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        return true;
    }
    static json Write(Vec3 v) { return json::array({v.x, v.y, v.z}); }
};


// ---- containers and records ----

template <class T>
struct ValueTraits<std::vector<T>> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::List, "a list of " + TypeOf<T>().expected, &TypeOf<T>()};
        return t;
    }
    static bool Read(const json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) return ctx.Error("a list", j), false;
        std::vector<T> result(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, i);
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                ok = ValueTraits<bool>::Read(j[i], b, ctx) && ok;
                result[i] = b;
            } else {
                ok = ValueTraits<T>::Read(j[i], result[i], ctx) && ok;
            }
        }
        if (ok) out = std::move(result);
        return ok;
    }
    static json Write(const std::vector<T>& v) {
        json a = json::array();
        for (const auto& e : v) a.push_back(ValueTraits<T>::Write(e));
        return a;
    }
};

template <class R>
class RecordBuilder;

template <class R>
concept Record = std::is_class_v<R> && requires(RecordBuilder<R>& b) { R::Describe(b); };

struct RecordField {
    std::string name;
    const ValueType* type;
    std::function<bool(void*, const json&, ReadContext&)> read;
    std::function<json(const void*)> write;
};

template <class R>
class RecordBuilder {
   public:
    explicit RecordBuilder(std::vector<RecordField>& fields) : fields(fields) {}
    template <class F>
    RecordBuilder& Field(std::string name, F R::*member) {
        fields.push_back({std::move(name), &TypeOf<F>(),
                          [member](void* r, const json& j, ReadContext& ctx) {
                              return ValueTraits<F>::Read(j, static_cast<R*>(r)->*member, ctx);
                          },
                          [member](const void* r) { return ValueTraits<F>::Write(static_cast<const R*>(r)->*member); }});
        return *this;
    }

   private:
    std::vector<RecordField>& fields;
};

template <Record R>
struct ValueTraits<R> {
    static const std::vector<RecordField>& Fields() {
        static std::vector<RecordField> f = [] {
            std::vector<RecordField> fields;
            RecordBuilder<R> b(fields);
            R::Describe(b);
            return fields;
        }();
        return f;
    }
    static const ValueType& Type() {
        static ValueType t = [] {
            std::string e = "an object with";
            bool first = true;
            for (const auto& f : Fields()) {
                e += std::string(first ? " " : ", ") + f.name;
                first = false;
            }
            return ValueType{ValueKind::Record, e};
        }();
        return t;
    }
    static bool Read(const json& j, R& out, ReadContext& ctx) {
        if (!j.is_object()) return ctx.Error(Type().expected, j), false;
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Scope s(ctx, it.key());
            const RecordField* field = nullptr;
            for (const auto& f : Fields())
                if (f.name == it.key()) field = &f;
            if (!field) {
                ctx.ErrorMessage("expected a field of " + Type().expected + ", found unknown field \"" + EscapeText(it.key()) + "\"");
                ok = false;
                continue;
            }
            ok = field->read(&out, it.value(), ctx) && ok;
        }
        return ok;
    }
    static json Write(const R& v) {
        json o = json::object();
        for (const auto& f : Fields()) o[f.name] = f.write(&v);
        return o;
    }
};

// ---- class descriptions ----

using BoundCall = std::function<void(Component&)>;

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    bool configured = false;
    std::function<bool(Component*, const json&, ReadContext&)> read;  // statics ignore the component
    std::function<json(const Component*)> write;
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
    std::vector<FieldInfo> fields;
    std::vector<FieldInfo> statics;
    std::vector<OpInfo> ops;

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
        f.read = [address](Component*, const json& j, ReadContext& ctx) { return ValueTraits<F>::Read(j, *address, ctx); };
        f.write = [address](const Component*) { return ValueTraits<F>::Write(*address); };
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
            return BoundCall([fn, values](Component& c) { std::apply([&](const auto&... v) { (static_cast<T&>(c).*fn)(v...); }, values); });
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

   private:
    void Add(std::unique_ptr<ClassInfo> info, std::function<void(ClassInfo&)> describe);
    void DescribePending() const;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    mutable std::vector<std::pair<ClassInfo*, std::function<void(ClassInfo&)>>> pending;
    std::map<std::string, ClassInfo*, std::less<>> byName;
    std::map<std::type_index, ClassInfo*> byType;
};

void AddEnabledField(ClassInfo& info);

template <class T>
ClassInfo& TypeRegistry::Register(std::string name) {
    // Registering never describes: a description may name classes registered after it.
    if (auto it = byType.find(std::type_index(typeid(T))); it != byType.end()) return *it->second;
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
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

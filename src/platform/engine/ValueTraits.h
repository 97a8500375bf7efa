/*
 * Converts between scene JSON and typed C++ values, choosing the code for each kind at compile
 * time. ReadValue, WriteValue and TypeOf forward to the ValueTraits specialisation of the type,
 * and the specialisations for lists and records call those of their elements and fields in turn.
 * Read returns false after reporting a problem through the ReadContext, whose pointer tracks the
 * place in the document; containers carry on past a bad element so that one load gathers many
 * errors. The ValueType descriptions are function-local statics, built on first use, which is why
 * plain pointers to them can be kept.
 */
#pragma once

// Value traits: how each kind of field value is read from a scene file's JSON, checked, and
// written back (for the runner's prints). One specialisation of ValueTraits per kind.

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Enums.h"
#include "platform/engine/Escape.h"
#include "platform/engine/LoadError.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/fwd.h"

namespace engine {

// Run-time tag for the kind behind a ValueType. It also tells which optional part of the ValueType
// is filled: element for List, componentType for ComponentRef, members for Enum.
enum class ValueKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Enum,
    NodeRef,
    ComponentRef,
    Template,
    Asset,
    Hook,
    List,
    Record,
    Vec3
};

struct ValueType {
    ValueType(ValueKind kind, std::string expected, const ValueType* element = nullptr, std::string componentType = {})
        : kind(kind), expected(std::move(expected)), element(element), componentType(std::move(componentType)) {}
    ValueKind kind;
    std::string expected;                              // "an integer", "a path to a node with Text"
    // Not owned: it points at the static description of the element type, which lives until the
    // program ends.
    const ValueType* element = nullptr;                // lists
    std::string componentType;                         // component references
    std::vector<std::pair<std::string, int>> members;  // enumerations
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
    // Covers everything read through this context so far; whether one particular value was read is
    // told by the result of its Read.
    bool Failed() const { return errorCount > 0; }

    std::string file;
    // Place of the value being read, built from "/key" parts. Readers of nested values open a
    // Scope first, so an error in the third element of a list is reported under "/2".
    std::string pointer;
    std::string why;  // set by FindNode when a path leads nowhere
    // Points at a list kept elsewhere and is null until someone sets it.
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
    // The same, but the key joins the pointer only once an error or an inner scope needs it: the
    // builder names every field it reads this way, and most fields read without an error.
    class LazyScope {
       public:
        LazyScope(ReadContext& ctx, std::string_view key);
        ~LazyScope();

       private:
        ReadContext& ctx;
        size_t oldSize;
    };

   private:
    void SettleLazyKey();
    // Only a view of the key, so the text given to a LazyScope must outlive that scope.
    std::string_view lazyKey;
    bool hasLazyKey = false;
};

std::string DescribeFound(const json& value);

template <class T>
const ValueType& TypeOf() {
    return ValueTraits<T>::Type();
}

// On failure the bool, number, string, enum and list readers leave out unchanged, so a default
// survives; a record may already have taken some of its fields.
template <class T>
bool ReadValue(const json& j, T& out, ReadContext& ctx) {
    return ValueTraits<T>::Read(j, out, ctx);
}

template <class T>
json WriteValue(const T& v) {
    return ValueTraits<T>::Write(v);
}

template <>
struct ValueTraits<bool> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::Bool, "true or false"};
        return t;
    }
    static bool Read(const json& j, bool& out, ReadContext& ctx) {
        // The comma expression reports the error and then yields false; the other readers use the
        // same form.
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
            // Large unsigned values are checked before they become signed: 18446744073709551615
            // would turn into -1 as an int64_t and pass the range test below.
            if (j.is_number_unsigned()) {
                auto u = j.get<uint64_t>();
                if (u > uint64_t(std::numeric_limits<int>::max()))
                    return ctx.Error("an integer in 32-bit range", j), false;
                v = int64_t(u);
            }
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return ctx.Error("an integer in 32-bit range", j), false;
            out = int(v);
            return true;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            // A whole number written as a float is accepted, so 3.0 reads as 3, while 2.5 and
            // 2147483648.0 fall through to the error. The range test has to come before the cast,
            // because converting a double that does not fit in an int is undefined.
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
        // For example, 1e39 is a valid JSON number but lies beyond the largest float, about
        // 3.4e38.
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
        // Integers are accepted too and converted, as is_number covers every JSON number.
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
        // The names are collected once from EnumTraits, both as data in members and as text:
        // members Left and Right give "one of Left, Right".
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
        // A string that matches no member ends in the same error as a value that is not a string,
        // and that error lists the accepted names.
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
        // A value without a name is written as its number, so it still shows up in a print.
        if (name.empty()) return int(v);
        return std::string(name);
    }
};

std::string NodePath(const Node* node);
std::string ComponentNodePath(const Component* c);
// The search takes a plain function pointer, so it can be compiled once while the cast to the
// wanted type stays in the template that calls it.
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
        // The static is updated in place when the registered name differs from the stored one, so
        // references handed out earlier see the new text as well.
        if (t.componentType != name) {
            t.componentType = name;
            t.expected = "a path to a node with " + name;
        }
        return t;
    }
    static bool Read(const json& j, Ref<T>& out, ReadContext& ctx) {
        Ref<Node> node;
        // Null is a valid value that clears the reference. It must be handled before the node is
        // read, because the code below dereferences node and needs it to be set.
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!ValueTraits<Ref<Node>>::Read(j, node, ctx)) return false;
        // dynamic_cast also matches classes derived from T, so a reference to a base class can be
        // filled by any of its subclasses.
        Component* c = FindComponentOn(*node, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
        if (!c) {
            ctx.ErrorMessage("expected " + Type().expected + ", found " + DescribeFound(j) + " without " +
                             Type().componentType);
            return false;
        }
        // The match above has already proved the type, so a static_cast is enough.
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
        // The size is tested before any element is indexed, and all three elements are checked
        // before out is written, so a bad vector never leaves it half changed. Errors point at the
        // list as a whole, not at one coordinate.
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

template <class T>
struct ValueTraits<std::vector<T>> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::List, "a list of " + TypeOf<T>().expected, &TypeOf<T>()};
        return t;
    }
    static bool Read(const json& j, std::vector<T>& out, ReadContext& ctx) {
        if (!j.is_array()) return ctx.Error("a list", j), false;
        // Elements are read into a separate list of default values, which needs T to be default
        // constructible.
        std::vector<T> result(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, i);
            // std::vector<bool> packs its elements and returns proxies, which cannot bind to the
            // bool& that Read takes, so each one goes through a local.
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                ok = ValueTraits<bool>::Read(j[i], b, ctx) && ok;
                result[i] = b;
            } else {
                // Read stands to the left of && so that it runs even after an earlier failure;
                // with ok first, the errors of later elements would be lost.
                ok = ValueTraits<T>::Read(j[i], result[i], ctx) && ok;
            }
        }
        // The old list is replaced only when every element was read; an empty JSON array succeeds
        // and clears it.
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

// A class becomes a record by having a static Describe that accepts a RecordBuilder of itself;
// nothing has to be registered.
template <class R>
concept Record = std::is_class_v<R> && requires(RecordBuilder<R>& b) {
    R::Describe(b);
};

// One member of a record with its type erased. The void pointers passed to read and write must
// point to an object of the record class whose builder made the entry, since the lambdas cast them
// back without a check.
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
    // Keeps the member pointer inside the two lambdas and returns the builder, so that calls can
    // be chained. TypeOf<F>() runs while the field table is still being built, so a record must
    // not contain itself, not even through a list: that would enter the initialisation of the same
    // static again.
    template <class F>
    RecordBuilder& Field(std::string name, F R::*member) {
        fields.push_back(
            {std::move(name), &TypeOf<F>(),
             [member](void* r, const json& j, ReadContext& ctx) {
                 return ValueTraits<F>::Read(j, static_cast<R*>(r)->*member, ctx);
             },
             [member](const void* r) { return ValueTraits<F>::Write(static_cast<const R*>(r)->*member); }});
        return *this;
    }

   private:
    // Refers to the caller's vector, so the builder is meant to be used only during Describe.
    std::vector<RecordField>& fields;
};

template <Record R>
struct ValueTraits<R> {
    // Describe runs once per record class, on first use; its order of calls is the order of the
    // names in the expected text.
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
            // Fields x and y give "an object with x, y", which the error messages reuse.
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
        // The loop goes over the keys in the JSON, not over the described fields, so a field that
        // is absent keeps the value out already had and is not an error.
        for (auto it = j.begin(); it != j.end(); ++it) {
            ReadContext::Scope s(ctx, it.key());
            const RecordField* field = nullptr;
            for (const auto& f : Fields())
                if (f.name == it.key()) field = &f;
            if (!field) {
                // An unknown key fails the record, but the remaining keys are still read so that
                // their errors are reported too.
                ctx.ErrorMessage("expected a field of " + Type().expected + ", found unknown field \"" +
                                 EscapeText(it.key()) + "\"");
                ok = false;
                continue;
            }
            // Writes straight into out. Unlike a list, a record that fails keeps the fields that
            // were read successfully, so callers must go by the result.
            ok = field->read(&out, it.value(), ctx) && ok;
        }
        return ok;
    }
    static json Write(const R& v) {
        json o = json::object();
        // Every described field is written, including those still at their defaults.
        for (const auto& f : Fields()) o[f.name] = f.write(&v);
        return o;
    }
};

// A declaration is enough here, because the specialisation below only passes Hook by reference.
class Hook;

template <>
struct ValueTraits<Hook> {
    static const ValueType& Type() {
        static ValueType t{ValueKind::Hook, "a list of calls {\"target\", \"component\", \"op\", \"args\"}"};
        return t;
    }
    static bool Read(const json& j, Hook& out, ReadContext& ctx);
    static json Write(const Hook& v);
};

template <class A>
struct ValueTraits<AssetRef<A>> {
    using Plain = std::remove_const_t<A>;
    static const ValueType& Type() {
        static ValueType t{ValueKind::Asset, std::string("the name of a ") + AssetKindName<Plain>::value};
        return t;
    }
    static bool Read(const json& j, AssetRef<A>& out, ReadContext& ctx) {
        // Null clears the reference without a lookup; Write produces null for an unset reference
        // in return.
        if (j.is_null()) {
            out.asset = nullptr;
            return true;
        }
        if (!j.is_string()) return ctx.Error(Type().expected, j), false;
        const Plain* a = ctx.GetAssets().template Find<Plain>(j.get<std::string>());
        // An unknown name gets its own wording, to set it apart from a value of the wrong type.
        if (!a) return ctx.Error(std::string("the name of a known ") + AssetKindName<Plain>::value, j), false;
        // The lookup uses the type without const, and the cast gives the pointer the constness
        // that A asks for.
        out.asset = const_cast<A*>(a);
        return true;
    }
    static json Write(const AssetRef<A>& v) { return v.asset ? json(v.asset->name) : json(nullptr); }
};

}  // namespace engine

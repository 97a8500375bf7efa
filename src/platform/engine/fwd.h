#pragma once

// Declarations of the engine's types, for headers that name them without using them. Headers that
// every component includes stay light: the JSON library comes in only where values are read.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace engine {

// Ordered, so objects keep the order of the file and records print their fields in declared order.
using json = nlohmann::ordered_json;

class Object;
class Node;
class Component;
class Engine;
class Collider;
class Assets;
class ClassInfo;
class TypeRegistry;
class ReadContext;
struct LoadError;
struct TemplateDesc;
struct ValueType;
template <class T>
class Ref;
template <class T>
class ClassBuilder;
template <class R>
class RecordBuilder;
template <class T, class Enable = void>
struct ValueTraits;
// Enumerations list their members once: template<> struct EnumTraits<E> { static constexpr ... }.
template <class E>
struct EnumTraits;

using BoundCall = std::function<void(Component&)>;

// The described name of a component's operation, for naming delayed calls (ClassDescription.h).
template <class T>
std::string_view OpNameOf(const ClassInfo& cls, void (T::*op)());

void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine

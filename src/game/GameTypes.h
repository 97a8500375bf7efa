#pragma once

namespace engine {
class TypeRegistry;
}

// Registers every component class of the game, the kits and the SDK stand-ins.
void RegisterGameTypes(engine::TypeRegistry& registry);

#pragma once

namespace engine {
class TypeRegistry;
}

// Registers every component class of the game, the kits and the SDK stand-ins: each folder's own
// function, in a fixed order. The engine's types are the registry's from the start.
void RegisterGameTypes(engine::TypeRegistry& registry);

// Each folder registers its own classes; adding a class touches only its folder's function.
void RegisterSdk(engine::TypeRegistry& registry);
void RegisterKits(engine::TypeRegistry& registry);
void RegisterState(engine::TypeRegistry& registry);
void RegisterAds(engine::TypeRegistry& registry);
void RegisterFrontend(engine::TypeRegistry& registry);
void RegisterMissions(engine::TypeRegistry& registry);
void RegisterOnfoot(engine::TypeRegistry& registry);

#pragma once

#include <vector>

namespace engine {
class SceneLibrary;
struct LoadError;
}  // namespace engine

// The ad classes that exist once for the whole run and live in the boot scene: a second rewarded
// handler would listen too and grant each video twice. Appends an error for each one that a scene
// or a template outside the boot scene carries.
void CheckBootOnlyAds(const engine::SceneLibrary& library, std::vector<engine::LoadError>& errors);

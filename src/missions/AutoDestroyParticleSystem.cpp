#include "missions/AutoDestroyParticleSystem.h"

#include "platform/engine/Node.h"
#include "platform/engine/Presentation.h"

void AutoDestroyParticleSystem::Describe(engine::ClassBuilder<AutoDestroyParticleSystem>&) {}

void AutoDestroyParticleSystem::Update() {
    engine::ParticleSystem* effect = GetNode().GetComponent<engine::ParticleSystem>();
    if (effect && !effect->IsAlive()) GetNode().Destroy();
}

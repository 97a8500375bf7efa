/*
 * Checks the particle effect on its node each frame and destroys the node once that has ended;
 * without an effect, nothing happens.
 */
#include "missions/AutoDestroyParticleSystem.h"

#include "platform/engine/Node.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/Reflection.h"

void AutoDestroyParticleSystem::Describe(engine::ClassBuilder<AutoDestroyParticleSystem>&) {}

void AutoDestroyParticleSystem::Update() {
    engine::ParticleSystem* effect = GetNode().GetComponent<engine::ParticleSystem>();
    if (effect && !effect->IsAlive()) GetNode().Destroy();
}

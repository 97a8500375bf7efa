/*
 * Plays a footstep or fall clip once per call on the audio source of the component's own node,
 * which must have one; both calls are exposed as named operations.
 */
#include "onfoot/SoundController.h"

#include "onfoot/OwnSource.h"
#include "platform/engine/Reflection.h"

void SoundController::Describe(engine::ClassBuilder<SoundController>& c) {
    c.Configured("FootStep", &SoundController::FootStep)
        .Configured("Falling", &SoundController::Falling)
        .Op("PlayFootStep", &SoundController::PlayFootStep)
        .Op("PlayFalling", &SoundController::PlayFalling);
}

void SoundController::PlayFootStep() { onfoot::OwnSource(GetNode()).PlayOneShot(FootStep); }

void SoundController::PlayFalling() { onfoot::OwnSource(GetNode()).PlayOneShot(Falling); }

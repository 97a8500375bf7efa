/*
 * Turns its node towards the player's tank every frame, using the tank GamePlayController picked
 * in its Awake.
 */
#include "missions/LookAt.h"

#include "missions/GamePlayController.h"
#include "platform/engine/Reflection.h"

void LookAt::Describe(engine::ClassBuilder<LookAt>& c) { c.Configured("Player", &LookAt::Player); }

void LookAt::Start() { Player = GamePlayController::Instance->Player; }

void LookAt::Update() {
    if (Player) GetNode().LookAt(Player->WorldPosition());
}

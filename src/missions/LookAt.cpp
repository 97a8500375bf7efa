#include "missions/LookAt.h"

#include "missions/GamePlayController.h"

void LookAt::Describe(engine::ClassBuilder<LookAt>& c) { c.Configured("Player", &LookAt::Player); }

void LookAt::Start() { Player = GamePlayController::Instance->Player; }

void LookAt::Update() {
    if (Player) GetNode().LookAt(Player->WorldPosition());
}

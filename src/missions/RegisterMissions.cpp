#include "game/GameTypes.h"
#include "missions/AutoDestroyParticleSystem.h"
#include "missions/AutoOff.h"
#include "missions/BaseMissionHandler.h"
#include "missions/CompletionPoint.h"
#include "missions/CutScene.h"
#include "missions/EdgeClimbTriggerActivate.h"
#include "missions/EndCutScene.h"
#include "missions/GamePlayController.h"
#include "missions/GamePlayUIController.h"
#include "missions/LookAt.h"
#include "missions/MovetoTarget.h"
#include "missions/ObjectPlacements.h"
#include "missions/ObjectSpawner.h"
#include "missions/ScaleMeshText.h"
#include "missions/TimeController.h"
#include "missions/Waypoint.h"
#include "platform/engine/Reflection.h"
#include "platform/kits/MiniMapKit.h"

void RegisterMissions(engine::TypeRegistry& registry) {
    registry.Register<GamePlayController>("GamePlayController");
    registry.Register<GamePlayUIController>("GamePlayUIController");
    registry.Register<TimeController>("TimeController");
    registry.Register<CutScene>("CutScene");
    registry.Register<EndCutScene>("EndCutScene");
    registry.Register<CompletionPoint>("CompletionPoint");
    registry.Register<ObjectPlacements>("ObjectPlacements");
    registry.Register<MovetoTarget>("MovetoTarget");
    registry.Register<LookAt>("LookAt");
    registry.Register<ScaleMeshText>("ScaleMeshText");
    registry.Register<AutoOff>("AutoOff");
    registry.Register<AutoDestroyParticleSystem>("AutoDestroyParticleSystem");
    registry.Register<EdgeClimbTriggerActivate>("EdgeClimbTriggerActivate");
    registry.Register<Waypoint>("Waypoint");
    registry.Register<ObjectSpawner>("ObjectSpawner");
    registry.Register<BaseMissionHandler>("BaseMissionHandler");
    // Outside "Mission" the map centres on the mission controller's tank.
    MiniMapKit::MapController::DefaultPlayer = [] { return GamePlayController::Instance->Player; };
}

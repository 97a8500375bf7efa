/*
 * Shuffles the list of places and the list of objects separately, then moves object i to place i.
 * That makes the pairing random and, when the counts differ, also which places or objects are
 * used.
 */
#include "missions/ObjectPlacements.h"

#include <algorithm>

#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "state/IListExtensions.h"

void ObjectPlacements::Describe(engine::ClassBuilder<ObjectPlacements>& c) {
    c.Configured("Positions", &ObjectPlacements::Positions)
        .Configured("Objects", &ObjectPlacements::Objects)
        .Field("AllPos", &ObjectPlacements::AllPos)
        .Field("AllObjs", &ObjectPlacements::AllObjs);
}

void ObjectPlacements::OnEnable() {
    for (const auto& place : Positions->Children()) AllPos.emplace_back(place.get());
    for (const auto& object : Objects->Children()) AllObjs.emplace_back(object.get());
    IListExtensions::Shuffle(AllPos, Rng());
    IListExtensions::Shuffle(AllObjs, Rng());
    // Surplus places stay empty and surplus objects stay where they are.
    const size_t pairs = std::min(AllPos.size(), AllObjs.size());
    // On a first enabling with 5 places and 3 objects, pairs is 3, so i runs from 0 to 2.
    for (size_t i = 0; i < pairs; ++i) AllObjs[i]->SetWorldPosition(AllPos[i]->WorldPosition());
}

/*
 * Exposes one button operation whose body is empty, so pressing it changes nothing.
 */
#include "missions/PickableItems.h"

#include "platform/engine/Reflection.h"

void PickableItems::Describe(engine::ClassBuilder<PickableItems>& c) {
    c.Op("PickBtnPress", &PickableItems::PickBtnPress);
}

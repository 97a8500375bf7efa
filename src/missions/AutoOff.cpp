/*
 * Each enabling schedules OFF after the configured time, and OFF deactivates the node until
 * something activates it again.
 */
#include "missions/AutoOff.h"

#include "platform/engine/Node.h"
#include "platform/engine/Reflection.h"

void AutoOff::Describe(engine::ClassBuilder<AutoOff>& c) {
    c.Configured("time", &AutoOff::time).Op("OFF", &AutoOff::OFF);
}

void AutoOff::OnEnable() { Invoke(&AutoOff::OFF, time); }

void AutoOff::OFF() { GetNode().SetActive(false); }

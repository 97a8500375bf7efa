/*
 * Raises one configured hook when the node is enabled and another when it is disabled. Both use a
 * fixed index, so CheckEvents reports a list of any other length than two.
 */
#include "frontend/ScreenHandler.h"

#include "platform/engine/Lists.h"
#include "platform/engine/Reflection.h"

void ScreenHandler::Describe(engine::ClassBuilder<ScreenHandler>& c) {
    c.Configured("Events", &ScreenHandler::Events).Check(&ScreenHandler::CheckEvents);
}

void ScreenHandler::CheckEvents(const ScreenHandler& s, engine::ReadContext& ctx) {
    // A third hook is an error as well, since nothing here would raise it.
    if (s.Events.size() == 2) return;
    engine::ReadContext::Scope scope(ctx, "Events");
    ctx.ErrorMessage("expected exactly 2 hooks (when shown, when hidden), found " + std::to_string(s.Events.size()));
}

void ScreenHandler::OnEnable() { engine::At(Events, 0, "Events").Raise(*this, "Events[0]"); }

void ScreenHandler::OnDisable() { engine::At(Events, 1, "Events").Raise(*this, "Events[1]"); }

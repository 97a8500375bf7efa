#include "missions/ScaleMeshText.h"

#include <charconv>
#include <cmath>
#include <string>

#include "missions/GamePlayController.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Widgets.h"

void ScaleMeshText::Describe(engine::ClassBuilder<ScaleMeshText>& c) {
    c.Configured("distance", &ScaleMeshText::distance)
        .Field("startScale", &ScaleMeshText::startScale)
        .Configured("Health", &ScaleMeshText::Health)
        .Configured("Player", &ScaleMeshText::Player);
}

void ScaleMeshText::Start() {
    startScale = GetNode().LocalScale();
    Player = GamePlayController::Instance->Player;
}

// Written every frame, so the text is built without the heap and assigned only when it changes.
void ScaleMeshText::Update() {
    engine::Node& self = GetNode();
    const engine::Vec3 target = Player->WorldPosition();
    const float d = engine::Distance(target, self.WorldPosition());
    self.SetLocalScale(startScale * (d / distance));
    self.LookAt(target);
    Health->LookAt(target);

    engine::Text* label = self.GetComponent<engine::Text>();
    if (!label) throw engine::NullReferenceError("\"" + self.Name() + "\" has no Text");
    // A whole number of metres past the first five; nothing at all when that rounds to 0.
    char buffer[64] = "[";
    char* end = buffer + 1;
    const double metres = std::round(double(d) - 5.0);
    if (metres != 0) end = std::to_chars(end, buffer + 60, metres, std::chars_format::fixed, 0).ptr;
    *end++ = 'M';
    *end++ = ']';
    std::string_view shown(buffer, size_t(end - buffer));
    if (label->text != shown) label->text.assign(shown);
}

#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// Counts the destroyed targets of a tank mission and reports the win 3 seconds after the last one.
class EnemyCounter : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<EnemyCounter>& c);

    // "LevelNo" as read at start; nothing reads it back.
    int Level = 0;
    static inline engine::Ref<EnemyCounter> Instance;

    void checkEnemyCount();
    void Win();

   protected:
    void Awake() override;
    void Start() override;
};

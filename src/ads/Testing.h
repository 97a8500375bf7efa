#pragma once

#include "platform/engine/Component.h"

// The ad test panel: buttons that try each placement and the rewarded video by hand. It keeps no
// state and does nothing by itself.
class Testing : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Testing>& c);

    void ShowBanner();
    void ShowSelection();
    void ShowPause();
    void ShowFail();
    void ShowSuccess();
    void ShowExit();
    void LoadRewarded();
    void ShowRewarded();
};

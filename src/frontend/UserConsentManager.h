#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

// The consent question of the first start. In the consent scene (build index 0) it asks once,
// stores the answer and moves on to the next scene; in any other scene it only serves its yes and
// no buttons.
class UserConsentManager : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<UserConsentManager>& c);

    // The terms text with its links, and the yes and no buttons.
    engine::Ref<engine::Node> TermsPanel;
    // The consent scene's backdrop, hidden anywhere else.
    engine::Ref<engine::Node> Background;

    void OnClickYes();
    void OnClickNo();
    void OpenLink(std::string link);
    void LoadNextScene();
    void Loading();

   protected:
    void Start() override;

   private:
    void Answer(bool yes);
    void HandOver(bool consent) const;
    bool InConsentScene() const;
};

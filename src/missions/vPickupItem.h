#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "state/GlobalClass.h"

// A pick-up of one supply kind. In the tank scenes it offers itself on the dashboard's pick panel
// and the pick button takes it; on foot ("ThirdPersonScene", "Tutorial") it is collected on contact.
class vPickupItem : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<vPickupItem>& c);

    engine::Ref<engine::AudioSource> _audioSource;
    engine::ClipRef _audioClip;
    // A glow of the scene's own; nothing here touches it.
    engine::Ref<engine::Node> _particle;
    // The character on foot whose animator plays the pick animation.
    engine::Ref<engine::Node> Player;
    GlobalClass::Names Name = GlobalClass::Names::bullets;
    int Quantity = 0;
    // Child 0 holds the icon (its child 0) and the text (its child 1).
    engine::Ref<engine::Node> PickedItemPanel;
    engine::SpriteRef ItemIcon;

    void Pick();

   protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

   private:
    void Offer();
    void CollectOnFoot();
    void Vanish();
};

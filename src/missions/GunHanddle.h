#pragma once

#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/WeaponKit.h"

// The player's guns: the fire button, the choice of launcher and the current launcher's count.
class GunHanddle : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<GunHanddle>& c);

    // One weapon controller per garage tank, indexed by the chosen tank.
    std::vector<engine::Ref<WeaponKit::WeaponController>> weapon;
    // The launcher SelectGun makes current.
    int weaponvalue = 0;
    int selectedtank = 0;
    engine::Ref<engine::Text> BulletValule;
    engine::ClipRef AmmoEndSound;
    engine::Ref<engine::Node> WarningMsg;

    void Fire();
    void SelectGun();
    void SwitchWeapon(int value);

   protected:
    void Start() override;
    void Update() override;

   private:
    WeaponKit::WeaponController& Controller() const;
};

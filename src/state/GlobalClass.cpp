/*
 * Reads and writes saved numbers through typed keys, so that a key's default travels with its
 * name, and binds GlobalClass's static fields to reflection. The key helpers hold no state: each
 * works on the PrefStore it is given.
 */
#include "state/GlobalClass.h"

#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"

namespace Keys {

int Read(const store::PrefStore& prefs, IntKey key) { return prefs.GetInt(key.name, key.missing); }

float Read(const store::PrefStore& prefs, FloatKey key) { return prefs.GetFloat(key.name, key.missing); }

void Write(store::PrefStore& prefs, IntKey key, int value) { prefs.SetInt(key.name, value); }

int Add(store::PrefStore& prefs, IntKey key, int delta) {
    // Wraps instead of overflowing: 2147483647 plus 1 is stored and returned as -2147483648.
    int value = engine::WrappingAdd(Read(prefs, key), delta);
    prefs.SetInt(key.name, value);
    return value;
}

int ReadOwned(const store::PrefStore& prefs, std::string_view name) { return prefs.GetInt(name, 0); }

// An unset entry reads as -1, which keeps it distinct from a saved skin 0.
int ReadSkin(const store::PrefStore& prefs, std::string_view skinPrefs) { return prefs.GetInt(skinPrefs, NoSkin); }

}  // namespace Keys

// The member name is the storage key itself, so Names::fuel must keep spelling "fuel" like
// Keys::Fuel, or the two would address different entries.
std::string_view GlobalClass::KeyOf(Names supply) { return engine::EnumName(supply); }

void GlobalClass::Describe(engine::ClassBuilder<GlobalClass>& c) {
    // Bound under field names, which can differ from the key held: TotalCash holds "TotalCoin".
    c.Static("Bullets", &Bullets)
        .Static("GuidedMissile", &GuidedMissile)
        .Static("Missile", &Missile)
        .Static("MiniRocket", &MiniRocket)
        .Static("Laser", &Laser)
        .Static("Fuel", &Fuel)
        .Static("TotalCash", &TotalCash)
        .Static("PickedItem", &PickedItem)
        .Static("LevelNo", &LevelNo)
        .Static("LevelOpen", &LevelOpen)
        .Static("SelectedTank", &SelectedTank)
        .Static("Mode", &Mode)
        .Static("Tutorial", &Tutorial)
        .Static("GP_Tutorial", &GP_Tutorial)
        .Static("Selected_Flag", &Selected_Flag)
        .Static("BaseMission", &BaseMission)
        .Static("OpenedMission", &OpenedMission)
        .Static("EnemiesKilled", &EnemiesKilled)
        .Static("Selected_BaseMission", &Selected_BaseMission)
        .Static("Obj", &Obj)
        .Static("CurrentItemName", &CurrentItemName)
        .Static("Cur_Item_Quantity", &Cur_Item_Quantity)
        .Static("Cur_Enemy", &Cur_Enemy)
        .Static("TotalEnemies", &TotalEnemies);
}

/*
 * Gives each object a slot in one shared table and takes it back when the object dies. Raising the
 * slot's generation makes older references read empty, even once the slot holds a new object.
 */
#include "platform/engine/Object.h"

namespace engine {

namespace detail {
SlotTable& Slots() {
    static SlotTable table;
    return table;
}
}  // namespace detail

Object::Object() {
    auto& t = detail::Slots();
    if (!t.free.empty()) {
        slot = t.free.back();
        t.free.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[slot].object = this;
}

Object::~Object() { Kill(); }

void Object::Kill() {
    // Slot 0 means already killed, so the destructor cannot free the slot a second time after an
    // earlier Kill.
    if (slot == 0) return;
    auto& t = detail::Slots();
    t.slots[slot].object = nullptr;
    ++t.slots[slot].generation;
    t.free.push_back(slot);
    slot = 0;
}

}  // namespace engine

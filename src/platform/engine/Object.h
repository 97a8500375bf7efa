#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Thrown when game code reaches through an empty reference; the engine catches it at the
// callback boundary and reports it.
struct NullReferenceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Object;

namespace detail {
// Every live node and component owns one slot; a slot's generation moves on when its object dies,
// so old references read empty instead of dangling.
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the empty reference
    std::vector<uint32_t> free;
};
SlotTable& Slots();
}  // namespace detail

class Object {
   public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    bool IsAlive() const { return slot != 0; }
    uint32_t SlotIndex() const { return slot; }
    uint32_t Generation() const { return detail::Slots().slots[slot].generation; }

   protected:
    // Ends every reference to this object now; memory lives on until the owner frees it.
    void Kill();

   private:
    uint32_t slot = 0;
};

// A weak reference to a node or component: empty once its target is destroyed.
template <class T>
class Ref {
   public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const {
        if (index == 0) return nullptr;
        const detail::Slot& s = detail::Slots().slots[index];
        return s.generation == generation ? static_cast<T*>(s.object) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    void Reset(T* target = nullptr) {
        // Object's own test: a component may have an IsAlive of its own (ParticleSystem's).
        if (target && static_cast<const Object*>(target)->IsAlive()) {
            index = target->SlotIndex();
            generation = target->Generation();
        } else {
            index = 0;
            generation = 0;
        }
    }

   private:
    T& Deref() const {
        T* p = Get();
        if (!p) throw NullReferenceError("reference is empty (its object was destroyed or never set)");
        return *p;
    }
    uint32_t index = 0;
    uint32_t generation = 0;
};

}  // namespace engine

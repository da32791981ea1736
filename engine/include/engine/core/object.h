#pragma once
// Objects and weak handles. Every game object and component has a slot in one table; a `Ref<T>` names
// the slot and its generation, so it reads as null once its target is destroyed.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

/// Thrown when a null or destroyed reference is used. The engine catches it around every hook and
/// routine resume, logs it, and carries on.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object;

namespace detail {
struct Slot {
    /// The live object in this slot, or nullptr when free.
    Object* ptr = nullptr;
    /// Raised each time the slot is freed, so old handles stop matching.
    std::uint32_t gen = 1;
};
/// Slot table of live objects (main thread only).
class ObjectTable {
public:
    /// Gives `o` a slot (a free one first).
    static std::uint32_t add(Object* o);
    /// Frees the slot and raises its generation.
    static void remove(std::uint32_t index);
    /// The object in slot `index` if its generation is still `gen`, else nullptr.
    static Object* get(std::uint32_t index, std::uint32_t gen) {
        if (index >= slots().size()) return nullptr;
        const Slot& s = slots()[index];
        return s.gen == gen ? s.ptr : nullptr;
    }
    /// The current generation of slot `index`.
    static std::uint32_t gen(std::uint32_t index) { return slots()[index].gen; }

private:
    static std::vector<Slot>& slots();
    static std::vector<std::uint32_t>& freeList();
};
/// Throws MissingReference naming the type a Ref pointed at.
[[noreturn]] void throwMissing(const char* typeName);
}  // namespace detail

/// Base of game objects and components: a slot in the object table and a name.
class Object {
public:
    /// Takes a slot in the object table.
    Object() : index_(detail::ObjectTable::add(this)), gen_(detail::ObjectTable::gen(index_)) {}
    /// Frees the slot: every Ref to this object now reads nullptr.
    virtual ~Object() { detail::ObjectTable::remove(index_); }
    /// Not copyable: a slot belongs to one object.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The object's slot in the table.
    std::uint32_t slotIndex() const { return index_; }
    /// The slot's generation when this object took it.
    std::uint32_t slotGen() const { return gen_; }

private:
    std::uint32_t index_;
    std::uint32_t gen_;
};

/// Weak handle to a game object or component. Compares equal to nullptr when empty or once its target
/// is destroyed; `->` and `*` throw MissingReference then.
template <class T>
class Ref {
public:
    /// An empty handle.
    Ref() = default;
    /// An empty handle.
    Ref(std::nullptr_t) {}
    /// A handle to `p` (empty for nullptr).
    Ref(T* p) {
        if (p) {
            index_ = static_cast<const Object*>(p)->slotIndex();
            gen_ = static_cast<const Object*>(p)->slotGen();
        }
    }
    template <class U>
    /// A handle to the same target from a handle of a derived type.
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.get()) {}

    /// The target, or nullptr when empty or destroyed.
    T* get() const {
        if (gen_ == 0) return nullptr;
        return static_cast<T*>(detail::ObjectTable::get(index_, gen_));
    }
    /// The target; throws MissingReference when empty or destroyed.
    T* operator->() const { return &**this; }
    /// The target; throws MissingReference when empty or destroyed.
    T& operator*() const {
        T* p = get();
        if (!p) detail::throwMissing(typeid(T).name());
        return *p;
    }
    /// Whether the target is alive.
    explicit operator bool() const { return get() != nullptr; }
    /// Whether the handle was set and its target has since been destroyed (an empty handle was never set).
    bool destroyed() const { return gen_ != 0 && get() == nullptr; }
    /// Equal to nullptr when empty or destroyed; otherwise by target.
    friend bool operator==(const Ref& r, std::nullptr_t) { return r.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    /// Empties the handle.
    void reset() { gen_ = 0; }

private:
    std::uint32_t index_ = 0;
    std::uint32_t gen_ = 0;
};

}  // namespace engine

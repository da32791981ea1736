#pragma once
// Reflection of component types: their names, fields and public operations, declared once per class.
// Scene files set fields by name, UI buttons and clip events call operations by name, the validator
// checks scene files against it, and `wardfive types` lists it.
//
//   void fade2::describe(Describe& d) {
//       d.field("Door", &fade2::Door).field("Key", &fade2::Key).op("Load", &fade2::Load);
//   }
//   registry.add<fade2>("fade2");   // calls fade2::describe when the class has one

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

/// A value from a scene file or an operation argument. "@id" strings arrive resolved as Ref values.
struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object, Ref };
    /// Which of the members below holds the value; default Null.
    Kind kind = Kind::Null;
    /// The value when kind is Bool.
    bool b = false;
    /// The value when kind is Number.
    double n = 0;
    /// The value when kind is String.
    std::string s;
    /// The items when kind is Array, in file order.
    std::vector<Value> items;
    /// The key/value pairs when kind is Object, in file order.
    std::vector<std::pair<std::string, Value>> members;
    /// The object when kind is Ref; nullptr for a reference to nothing.
    GameObject* ref = nullptr;

    // Declared here, defaulted below: clang needs Value complete before it builds its lists' members.
    Value();
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    /// A Bool value.
    static Value boolean(bool v);
    /// A Number value.
    static Value number(double v);
    /// A String value.
    static Value string(std::string v);
    /// A Ref value (`o` may be nullptr).
    static Value object(GameObject* o);
    /// An Array value.
    static Value array(std::vector<Value> v);
    /// Whether kind is Null (a missing or null value).
    bool isNull() const { return kind == Kind::Null; }
    /// The first member named `key`; nullptr when there is none (or this is no Object).
    const Value* member(std::string_view key) const;
    /// Readable form for reports and the inspector ("true", "3.5", "\"text\"", "@id", "[1, 2]").
    std::string describe() const;
};

// Defined after the struct: clang needs Value complete before these build one.
inline Value::Value() = default;
inline Value::Value(const Value&) = default;
inline Value::Value(Value&&) noexcept = default;
inline Value& Value::operator=(const Value&) = default;
inline Value& Value::operator=(Value&&) noexcept = default;
inline Value::~Value() = default;
inline Value Value::boolean(bool v) {
    Value x;
    x.kind = Kind::Bool;
    x.b = v;
    return x;
}
inline Value Value::number(double v) {
    Value x;
    x.kind = Kind::Number;
    x.n = v;
    return x;
}
inline Value Value::string(std::string v) {
    Value x;
    x.kind = Kind::String;
    x.s = std::move(v);
    return x;
}
inline Value Value::object(GameObject* o) {
    Value x;
    x.kind = Kind::Ref;
    x.ref = o;
    return x;
}
inline const Value* Value::member(std::string_view key) const {
    for (auto& [k, v] : members)
        if (k == key) return &v;
    return nullptr;
}
inline Value Value::array(std::vector<Value> v) {
    Value x;
    x.kind = Kind::Array;
    x.items = std::move(v);
    return x;
}

/// The kind's name in error messages: "null", "bool", "number", "string", "list", "object", "reference".
const char* kindName(Value::Kind k);

/// Converts between a C++ field type and a Value. Specialised for every supported field type.
template <class T, class Enable = void>
struct FieldTraits;

#define WF_SIMPLE_TRAITS(T, KIND)                                  \
    template <>                                                    \
    struct FieldTraits<T> {                                        \
        static constexpr const char* kind = KIND;                  \
        static bool set(T& dst, const Value& v, std::string* err); \
        static Value get(const T& src);                            \
    };
WF_SIMPLE_TRAITS(bool, "bool")
WF_SIMPLE_TRAITS(int, "int")
WF_SIMPLE_TRAITS(float, "float")
WF_SIMPLE_TRAITS(double, "float")
WF_SIMPLE_TRAITS(std::string, "string")
WF_SIMPLE_TRAITS(Vec2, "vec2")
WF_SIMPLE_TRAITS(Vec3, "vec3")
WF_SIMPLE_TRAITS(Vec4, "vec4")
WF_SIMPLE_TRAITS(Color, "color")
WF_SIMPLE_TRAITS(Ref<GameObject>, "object")
#undef WF_SIMPLE_TRAITS

namespace detail {
/// Sets `out` to `pick`'s component of the referenced object (nullptr for null); false with `err` if none.
bool setComponentRef(const Value& v, std::string* err, const char* typeName,
                     const std::function<Component*(GameObject&)>& pick, Component*& out);
/// A Ref to `c`'s object, or Null for nullptr.
Value getComponentRef(const Component* c);
}  // namespace detail

/// A reference to a component: set in scene files as "@id" of the object that carries it.
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    /// The field kind shown in the registry.
    static constexpr const char* kind = "component";
    /// Null clears; false with `err` when the object has no T.
    static bool set(Ref<T>& dst, const Value& v, std::string* err) {
        Component* c = nullptr;
        if (!detail::setComponentRef(
                v, err, typeid(T).name(), [](GameObject& o) -> Component* { return o.getComponent<T>(); }, c))
            return false;
        dst = Ref<T>(static_cast<T*>(c));
        return true;
    }
    /// A Ref to the component's object, or Null.
    static Value get(const Ref<T>& src) { return detail::getComponentRef(src.get()); }
};

/// Lists (of objects, numbers, strings...).
template <class T>
struct FieldTraits<std::vector<T>> {
    /// The field kind shown in the registry.
    static constexpr const char* kind = "list";
    /// All or nothing: `dst` is left alone and `err` names the item when one fails.
    static bool set(std::vector<T>& dst, const Value& v, std::string* err) {
        if (v.kind != Value::Kind::Array) {
            if (err) *err = "expected a list";
            return false;
        }
        std::vector<T> out(v.items.size());
        for (std::size_t i = 0; i < v.items.size(); ++i)
            if (!FieldTraits<T>::set(out[i], v.items[i], err)) {
                if (err) *err = "item " + std::to_string(i) + ": " + *err;
                return false;
            }
        dst = std::move(out);
        return true;
    }
    /// An Array of the items' values.
    static Value get(const std::vector<T>& src) {
        std::vector<Value> items;
        for (auto& x : src) items.push_back(FieldTraits<T>::get(x));
        return Value::array(std::move(items));
    }
};

struct FieldInfo {
    /// The field's name in scene files.
    std::string name;
    /// The FieldTraits kind ("float", "vec3", "object", "list"...).
    std::string kind;
    /// Sets the field of a component of the type; false with the reason in the string on a bad value.
    std::function<bool(Component&, const Value&, std::string*)> set;
    /// Reads the field of a component of the type.
    std::function<Value(const Component&)> get;
};

struct OpInfo {
    /// The operation's name (clip events, UI calls, scene scripts).
    std::string name;
    /// "" for no argument, else "float", "int", "string", "bool".
    std::string argKind;
    /// Calls it on a component of the type; an argument that does not convert passes the default value.
    std::function<void(Component&, const Value&)> call;
};

/// Everything registered about one component type.
class TypeInfo {
public:
    /// The name scene files use.
    std::string name;
    /// The C++ class.
    std::type_index type{typeid(void)};
    /// Whether the class derives from Behaviour.
    bool isBehaviour = false;
    /// Makes a new component; empty for a type without a default constructor.
    std::function<std::unique_ptr<Component>()> make;
    /// HookBits the type overrides.
    std::uint8_t hooks = HookAll;
    /// In the order describe() declared them.
    std::vector<FieldInfo> fields;
    /// In the order describe() declared them.
    std::vector<OpInfo> ops;

    /// The field named `n`; nullptr when there is none.
    const FieldInfo* field(std::string_view n) const;
    /// The operation named `n`; nullptr when there is none.
    const OpInfo* op(std::string_view n) const;
};

/// Declares the fields and operations of a type (used inside `static void describe(Describe&)`).
/// Members of base classes may be named too, so a family base describes its fields once.
class Describe {
public:
    /// Adds to `info`, which must outlive this object.
    explicit Describe(TypeInfo& info) : info_(info) {}
    /// The name the type is registered under.
    const std::string& typeName() const { return info_.name; }

    /// Declares field `name` at `member` (F needs FieldTraits); returns *this for chaining.
    template <class C, class F>
    Describe& field(const char* name, F C::*member) {
        info_.fields.push_back(FieldInfo{
            name, FieldTraits<F>::kind,
            [member](Component& c, const Value& v, std::string* err) {
                return FieldTraits<F>::set(static_cast<C&>(c).*member, v, err);
            },
            [member](const Component& c) { return FieldTraits<F>::get(static_cast<const C&>(c).*member); }});
        return *this;
    }
    /// Declares operation `name` without an argument; returns *this.
    template <class C>
    Describe& op(const char* name, void (C::*fn)()) {
        info_.ops.push_back(
            OpInfo{name, "", [fn](Component& c, const Value&) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    /// Declares operation `name` with one argument (A needs FieldTraits); returns *this.
    template <class C, class A>
    Describe& op(const char* name, void (C::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        info_.ops.push_back(OpInfo{name, FieldTraits<Arg>::kind, [fn](Component& c, const Value& v) {
                                       Arg a{};
                                       FieldTraits<Arg>::set(a, v, nullptr);
                                       (static_cast<C&>(c).*fn)(a);
                                   }});
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
concept Describable = requires(Describe& d) {
    T::describe(d);
};

/// The list of every type the scene files may name.
class Registry {
public:
    /// Registers T as `name` (with T::describe when it has one); a later add of the name or class wins.
    template <class T>
    TypeInfo& add(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->isBehaviour = std::is_base_of_v<Behaviour, T>;
        info->hooks = hookBitsOf<T>();
        if constexpr (std::is_default_constructible_v<T>) info->make = [] { return std::make_unique<T>(); };
        if constexpr (Describable<T>) {
            Describe d(*info);
            T::describe(d);
        }
        return insert(std::move(info));
    }
    /// The type registered as `name`; nullptr when unknown.
    const TypeInfo* find(std::string_view name) const;
    /// The type registered for class `t`; nullptr when unknown.
    const TypeInfo* find(std::type_index t) const;
    /// The type of `c`'s exact class; nullptr for an unregistered class (a base does not match).
    const TypeInfo* typeOf(const Component& c) const;
    /// Every registered type, in the order added.
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

    /// Makes a component of the named type (nullptr if unknown).
    std::unique_ptr<Component> make(std::string_view name) const;
    /// Calls the named operation of `c`; false if its type has none.
    bool invoke(Component& c, std::string_view op, const Value& arg = {}) const;
    /// Calls the named operation on every component of `o` that has it (clip events, bound buttons);
    /// returns how many were called. Exceptions are caught and logged per component.
    int sendMessage(GameObject& o, std::string_view op, const Value& arg = {}) const;

    /// A named value that outlives scenes (the game's shared statics), read by the input verb
    /// `probe static NAME`; a second registration of a name replaces the first.
    void addStatic(std::string name, std::function<Value()> read);
    /// The reader of that static, nullptr if none is registered under `name`.
    const std::function<Value()>* findStatic(std::string_view name) const;

private:
    TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::string, std::function<Value()>> statics_;
};

}  // namespace engine

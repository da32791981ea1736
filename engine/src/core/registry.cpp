/*
 * Connects component types to data by name. FieldTraits converts between Value and C++ field
 * types, checking the kind and range before it changes the field, and reports problems through an
 * optional error string. Registry owns the TypeInfo records, finds them by name or C++ type,
 * creates components from them and calls their operations, either on one component or on each
 * component of an object that has the operation. It also keeps named readers for static values.
 */
#include "engine/core/registry.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/engine.h"

namespace engine {

const char* kindName(Value::Kind k) {
    switch (k) {
        case Value::Kind::Null:
            return "null";
        case Value::Kind::Bool:
            return "bool";
        case Value::Kind::Number:
            return "number";
        case Value::Kind::String:
            return "string";
        case Value::Kind::Array:
            return "list";
        case Value::Kind::Object:
            return "object";
        case Value::Kind::Ref:
            return "reference";
    }
    return "?";
}

// Text for people, not for reading back: strings are not escaped and numbers keep the stream's six
// digits, so 0.1234567 prints as 0.123457. Lists and objects recurse, and a reference without a
// file id shows the object's name.
std::string Value::describe() const {
    std::ostringstream os;
    switch (kind) {
        case Kind::Null:
            os << "null";
            break;
        case Kind::Bool:
            os << (b ? "true" : "false");
            break;
        case Kind::Number:
            os << n;
            break;
        case Kind::String:
            os << '"' << s << '"';
            break;
        case Kind::Ref:
            os << (ref ? "@" + (ref->fileId().empty() ? ref->name() : ref->fileId()) : "null");
            break;
        case Kind::Array:
            os << '[';
            for (std::size_t i = 0; i < items.size(); ++i) os << (i ? ", " : "") << items[i].describe();
            os << ']';
            break;
        case Kind::Object:
            os << '{';
            for (std::size_t i = 0; i < members.size(); ++i)
                os << (i ? ", " : "") << members[i].first << ": " << members[i].second.describe();
            os << '}';
            break;
    }
    return os.str();
}

namespace {
// Tests the kind alone. On a mismatch it writes text such as "expected a string, got number" when
// err is given; on success err is left as it was.
bool expect(const Value& v, Value::Kind k, const char* what, std::string* err) {
    if (v.kind == k) return true;
    if (err) *err = std::string("expected ") + what + ", got " + kindName(v.kind);
    return false;
}
// A number a float field can hold: finite and within float range (1e39 would become infinity).
bool toFloat(double n, float& out, std::string* err) {
    // Tested before the cast, since converting a double outside float's range is undefined. out is
    // not touched on failure.
    if (!std::isfinite(n) || std::abs(n) > double(std::numeric_limits<float>::max())) {
        if (err) *err = "the number " + Value::number(n).describe() + " is out of range";
        return false;
    }
    out = static_cast<float>(n);
    return true;
}
// Reads between minCount and N numbers into out. Entries past the end of the list keep what the
// caller put there, which is how optional ones get defaults. A failure halfway leaves earlier
// entries written, so callers pass a local array and copy it to the field only on success.
template <int N>
bool numbers(const Value& v, float (&out)[N], int minCount, std::string* err) {
    if (v.kind != Value::Kind::Array || static_cast<int>(v.items.size()) < minCount ||
        static_cast<int>(v.items.size()) > N) {
        if (err)
            *err = "expected a list of " + std::to_string(minCount) +
                   (minCount == N ? "" : "-" + std::to_string(N)) + " numbers";
        return false;
    }
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        if (v.items[i].kind != Value::Kind::Number) {
            if (err) *err = "item " + std::to_string(i) + " is not a number";
            return false;
        }
        if (!toFloat(v.items[i].n, out[i], err)) {
            // Puts the position in front of the text toFloat has just written, as in "item 1: the
            // number 1e+39 is out of range".
            if (err) *err = "item " + std::to_string(i) + ": " + *err;
            return false;
        }
    }
    return true;
}
Value numList(std::initializer_list<float> xs) {
    std::vector<Value> items;
    for (float x : xs) items.push_back(Value::number(x));
    return Value::array(std::move(items));
}
}  // namespace

bool FieldTraits<bool>::set(bool& d, const Value& v, std::string* err) {
    if (!expect(v, Value::Kind::Bool, "true or false", err)) return false;
    d = v.b;
    return true;
}
Value FieldTraits<bool>::get(const bool& s) {
    return Value::boolean(s);
}

bool FieldTraits<int>::set(int& d, const Value& v, std::string* err) {
    if (!expect(v, Value::Kind::Number, "a whole number", err)) return false;
    // 3.0 passes and 3.5 does not. The limit is the same on both sides, so the smallest accepted
    // value is -2147483647, and the cast below cannot overflow.
    if (!std::isfinite(v.n) || v.n != std::floor(v.n) || std::abs(v.n) > 2147483647.0) {
        if (err) *err = "expected a whole number, got " + v.describe();
        return false;
    }
    d = static_cast<int>(v.n);
    return true;
}
Value FieldTraits<int>::get(const int& s) {
    return Value::number(s);
}

bool FieldTraits<float>::set(float& d, const Value& v, std::string* err) {
    // The kind is checked first: for another kind, v.n is not looked at and d keeps its value.
    return expect(v, Value::Kind::Number, "a number", err) && toFloat(v.n, d, err);
}
Value FieldTraits<float>::get(const float& s) {
    return Value::number(s);
}

bool FieldTraits<double>::set(double& d, const Value& v, std::string* err) {
    if (!expect(v, Value::Kind::Number, "a number", err)) return false;
    if (!std::isfinite(v.n)) {
        if (err) *err = "expected a finite number";
        return false;
    }
    d = v.n;
    return true;
}
Value FieldTraits<double>::get(const double& s) {
    return Value::number(s);
}

bool FieldTraits<std::string>::set(std::string& d, const Value& v, std::string* err) {
    if (!expect(v, Value::Kind::String, "a string", err)) return false;
    d = v.s;
    return true;
}
Value FieldTraits<std::string>::get(const std::string& s) {
    return Value::string(s);
}

bool FieldTraits<Vec2>::set(Vec2& d, const Value& v, std::string* err) {
    float f[2];
    if (!numbers<2>(v, f, 2, err)) return false;
    d = Vec2(f[0], f[1]);
    return true;
}
Value FieldTraits<Vec2>::get(const Vec2& s) {
    return numList({s.x, s.y});
}

bool FieldTraits<Vec3>::set(Vec3& d, const Value& v, std::string* err) {
    float f[3];
    if (!numbers<3>(v, f, 3, err)) return false;
    d = Vec3(f[0], f[1], f[2]);
    return true;
}
Value FieldTraits<Vec3>::get(const Vec3& s) {
    return numList({s.x, s.y, s.z});
}

bool FieldTraits<Vec4>::set(Vec4& d, const Value& v, std::string* err) {
    float f[4];
    if (!numbers<4>(v, f, 4, err)) return false;
    d = Vec4(f[0], f[1], f[2], f[3]);
    return true;
}
Value FieldTraits<Vec4>::get(const Vec4& s) {
    return numList({s.x, s.y, s.z, s.w});
}

bool FieldTraits<Color>::set(Color& d, const Value& v, std::string* err) {
    // With three numbers alpha stays at 1, so [1, 0, 0] is opaque red. get writes four.
    float f[4] = {1, 1, 1, 1};
    if (!numbers<4>(v, f, 3, err)) return false;
    d = Color{f[0], f[1], f[2], f[3]};
    return true;
}
Value FieldTraits<Color>::get(const Color& s) {
    return numList({s.r, s.g, s.b, s.a});
}

bool FieldTraits<Ref<GameObject>>::set(Ref<GameObject>& d, const Value& v, std::string* err) {
    // Null is a valid value that clears the reference, not an error.
    if (v.kind == Value::Kind::Null) {
        d = nullptr;
        return true;
    }
    if (!expect(v, Value::Kind::Ref, "an object reference \"@id\"", err)) return false;
    d = Ref<GameObject>(v.ref);
    return true;
}
Value FieldTraits<Ref<GameObject>>::get(const Ref<GameObject>& s) {
    Value v;
    // An empty reference, or one whose object is gone, yields a default Value.
    if (GameObject* g = s.get()) v = Value::object(g);
    return v;
}

namespace detail {
// A component is referred to through its object, and pick finds the wanted component on it. True
// with a null out means an empty reference; false means a wrong kind or an object without such a
// component, and then err names the object and the type.
bool setComponentRef(const Value& v, std::string* err, const char* typeName,
                     const std::function<Component*(GameObject&)>& pick, Component*& out) {
    out = nullptr;
    if (v.kind == Value::Kind::Null) return true;
    if (!expect(v, Value::Kind::Ref, "an object reference \"@id\"", err)) return false;
    if (!v.ref) return true;
    out = pick(*v.ref);
    if (!out) {
        if (err) *err = "object @" + v.ref->fileId() + " has no component of type " + typeName;
        return false;
    }
    return true;
}
// Only the owning object is stored, not which component it was; setComponentRef has to pick it
// again when the value is read.
Value getComponentRef(const Component* c) {
    Value v;
    if (c) v = Value::object(&c->gameObject());
    return v;
}
}  // namespace detail

// A linear search in which the first match wins. The pointer refers into fields, so it holds only
// while that list is unchanged.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const OpInfo* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

// The maps hold raw pointers into records owned by types_. Each record is allocated on its own, so
// these pointers survive growth of types_. Inserting a name or type again redirects the lookup,
// while the older record stays alive for those who already hold it.
TypeInfo& Registry::insert(std::unique_ptr<TypeInfo> info) {
    TypeInfo& ref = *info;
    byName_[ref.name] = &ref;
    byType_[ref.type] = &ref;
    types_.push_back(std::move(info));
    return ref;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}
const TypeInfo* Registry::find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}
const TypeInfo* Registry::typeOf(const Component& c) const {
    // typeid gives the object's actual class, so a subclass that is not registered itself finds
    // nothing, even if its base is registered.
    return find(std::type_index(typeid(c)));
}

// Returns null for an unknown name and for a type without a make function. The new component has
// its type info but no owner yet; GameObject::attach gives it one.
std::unique_ptr<Component> Registry::make(std::string_view name) const {
    const TypeInfo* t = find(name);
    if (!t || !t->make) return nullptr;
    auto c = t->make();
    c->setTypeInfo(t);
    return c;
}

// False means that the type is not registered or lacks the operation. The call is made directly,
// so an exception from it reaches the caller, unlike in sendMessage, which goes through
// Engine::guarded.
bool Registry::invoke(Component& c, std::string_view opName, const Value& arg) const {
    const TypeInfo* t = typeOf(c);
    const OpInfo* op = t ? t->op(opName) : nullptr;
    if (!op) return false;
    op->call(c, arg);
    return true;
}

int Registry::sendMessage(GameObject& o, std::string_view opName, const Value& arg) const {
    int n = 0;
    // Index loop: an operation may add components to the object.
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        const TypeInfo* t = typeOf(*c);
        const OpInfo* op = t ? t->op(opName) : nullptr;
        if (!op) continue;
        // Counted before the call, so the result is the number of components that have the
        // operation, whatever the calls did.
        ++n;
        Engine& e = c->engine();
        e.guarded(op->name.c_str(), c, [&] { op->call(*c, arg); });
    }
    return n;
}

void Registry::addStatic(std::string name, std::function<Value()> read) {
    // Adding a name again replaces its reader.
    statics_[std::move(name)] = std::move(read);
}

// Returns the reader rather than a value, so the caller gets the current value each time it calls
// it; null means the name is unknown.
const std::function<Value()>* Registry::findStatic(std::string_view name) const {
    auto it = statics_.find(std::string(name));
    return it == statics_.end() ? nullptr : &it->second;
}

}  // namespace engine

/*
 * Keeps a table of live objects, each known by a slot index and a generation number, and raises
 * the error for a missing reference. Freed slots are reused, so the index alone does not identify
 * an object.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

namespace engine::detail {

std::vector<Slot>& ObjectTable::slots() {
    static std::vector<Slot> s(1);  // slot 0 is never used, so a zero Ref is always empty
    return s;
}
std::vector<std::uint32_t>& ObjectTable::freeList() {
    static std::vector<std::uint32_t> f;
    return f;
}

std::uint32_t ObjectTable::add(Object* o) {
    auto& s = slots();
    auto& f = freeList();
    if (!f.empty()) {
        const std::uint32_t i = f.back();
        f.pop_back();
        // The generation was already raised by remove, so it is left alone here.
        s[i].ptr = o;
        return i;
    }
    s.push_back(Slot{o, 1});
    return static_cast<std::uint32_t>(s.size() - 1);
}

void ObjectTable::remove(std::uint32_t index) {
    Slot& sl = slots()[index];
    sl.ptr = nullptr;
    // Pairs of index and generation saved earlier stop matching: slot 5 at generation 3 comes back
    // as 5 at 4. Wrapping skips 0.
    if (++sl.gen == 0) sl.gen = 1;
    freeList().push_back(index);
}

void throwMissing(const char* typeName) {
    int status = 0;
    char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : typeName;
    // The demangled name is malloc'ed, so it needs free, which accepts null.
    std::free(readable);
    throw MissingReference(std::string("MissingReference: a reference to ") + name +
                           " is empty or its object was destroyed");
}

}  // namespace engine::detail

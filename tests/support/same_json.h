// Type-strict equality of two JSON trees and of two engine Value trees, for the checks that hold the
// quick JSON reader to nlohmann's parser (the reader's test and its fuzz target).
#pragma once

#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/registry.h"

namespace testing_support {

// Equal with the same types throughout (1 and 1.0, 5u and 5, 0.0 and -0.0 differ).
inline bool sameJson(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameJson(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !sameJson(*ia, *ib)) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

inline bool sameValue(const engine::Value& a, const engine::Value& b) {
    if (a.kind != b.kind || a.b != b.b || std::memcmp(&a.n, &b.n, sizeof a.n) != 0 || a.s != b.s ||
        a.items.size() != b.items.size() || a.members.size() != b.members.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!sameValue(a.items[i], b.items[i])) return false;
    for (std::size_t i = 0; i < a.members.size(); ++i)
        if (a.members[i].first != b.members[i].first || !sameValue(a.members[i].second, b.members[i].second))
            return false;
    return true;
}

}  // namespace testing_support

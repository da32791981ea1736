/*
 * Turns a JSON number into a bounded float, leaving the output untouched whenever it returns an
 * error text.
 */
#include "checked_value.h"

#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

std::string checkedNumber(const nlohmann::json& j, float bound, float& out) {
    if (!j.is_number()) return "expected a number";
    const double d = j.get<double>();
    // Compared as a double, because narrowing 1e39 to float first would overflow.
    if (!std::isfinite(d) || std::abs(d) > double(bound)) {
        std::ostringstream os;
        os << d << " is beyond +-" << bound;
        return os.str();
    }
    out = static_cast<float>(d);
    return "";
}

}  // namespace engine

#pragma once
// The one wrapper every behaviour family uses for its members: a named class whose only content is its
// row. A family `F` with rows of type `R` provides
//   - a constructor `F(const R&)` (protected),
//   - `static void describeRow(engine::Describe&, const R&)`: the member's fields by their scene names,
//   - optionally `static std::string checkRow(const R&)`: "" for a sound row, otherwise what is wrong
//     and how to fix it.
// The row is checked when the member is registered; a bad row stops the registration with
//   "Opener_NeedKey: its row <what is wrong>: <the fix>".
//
//   template <const DoorRow& Row> using DoorMember = FamilyMember<DoorFamily, Row>;
//   class Opener final : public DoorMember<kOpener> {};

#include <stdexcept>
#include <string>

#include "engine/core/registry.h"

namespace game {

/// Thrown when a member with a bad row is registered: a fault of the game's source, not of a scene.
struct BadFamilyRow : std::logic_error {
    using std::logic_error::logic_error;
};

template <class Family, const auto& Row>
class FamilyMember : public Family {
public:
    FamilyMember() : Family(Row) {}
    static void describe(engine::Describe& d) {
        if constexpr (requires { Family::checkRow(Row); }) {
            if (const std::string problem = Family::checkRow(Row); !problem.empty())
                throw BadFamilyRow(d.typeName() + ": its row " + problem);
        }
        if constexpr (requires { Family::describeRow(d, Row); })
            Family::describeRow(d, Row);
        else if constexpr (requires { Family::describe(d); })
            Family::describe(d);
    }
};

}  // namespace game

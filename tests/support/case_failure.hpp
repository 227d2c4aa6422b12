// What a harness check raised, for tests of the checks themselves.
#pragma once

#include <optional>

#include "testkit/check.hpp"

namespace test_support {

// The failure `body` raised, if any.
template <class Body>
std::optional<testkit::CaseFailure> failure_of(Body body) {
    try {
        body();
    } catch (const testkit::CaseFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

}  // namespace test_support

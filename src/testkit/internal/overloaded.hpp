// Internal: a visitor made of lambdas, one per alternative.
#pragma once

namespace testkit::detail {

template <class... Handler>
struct Overloaded : Handler... {
    using Handler::operator()...;
};
// clang 14 deduces no template arguments for an aggregate without it.
template <class... Handler>
Overloaded(Handler...) -> Overloaded<Handler...>;

}  // namespace testkit::detail

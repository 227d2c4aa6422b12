#include "testkit/check.hpp"

#include "testkit/backtrace.hpp"

namespace testkit {

// Kept out of line so that skipping one frame skips exactly this constructor.
[[gnu::noinline]] CaseFailure::CaseFailure(std::string message, SourcePosition where)
    : message_(std::move(message)),
      file_(where.file),
      line_(where.line),
      column_(where.column),
      frames_(detail::capture_stack(1)) {}

void fail(std::string message, SourcePosition where) { throw CaseFailure(std::move(message), where); }

}  // namespace testkit

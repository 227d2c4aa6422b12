// Internal: the reports of a case's failed non-fatal checks, worded when they
// are recorded, for the reports of a case that ends its process.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testkit::detail {

// The reports, in the order they were added. A crash's signal handler, which
// may neither allocate nor lock, and an exit handler read them while the case
// may still add more: each report is published whole through an atomic
// pointer, and none is changed or freed before the list goes.
class RecordedReports {
public:
    RecordedReports() = default;
    RecordedReports(const RecordedReports&) = delete;
    RecordedReports& operator=(const RecordedReports&) = delete;

    // By one thread at a time (the case's sink holds its lock).
    void add(std::string report) {
        const Node* node = nodes_.emplace_back(std::make_unique<Node>(std::move(report))).get();
        auto& link = nodes_.size() == 1 ? first_ : nodes_[nodes_.size() - 2]->next;
        link.store(node, std::memory_order_release);
    }

    // Calls `write` with each report added so far; safe in a signal handler
    // and beside add().
    template <class Write>
    void each(Write write) const noexcept {
        for (const Node* node = first_.load(std::memory_order_acquire); node != nullptr;
             node = node->next.load(std::memory_order_acquire)) {
            write(std::string_view(node->text));
        }
    }

    [[nodiscard]] bool empty() const noexcept { return first_.load(std::memory_order_acquire) == nullptr; }

private:
    struct Node {
        explicit Node(std::string report) : text(std::move(report)) {}
        std::string text;
        std::atomic<const Node*> next{nullptr};
    };

    // Nothing is allocated for a case that records nothing; a node stays
    // where it is as the list grows.
    std::vector<std::unique_ptr<Node>> nodes_;
    std::atomic<const Node*> first_{nullptr};
};

}  // namespace testkit::detail

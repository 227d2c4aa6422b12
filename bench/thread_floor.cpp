// The thread floor of bench/startup: a program linked statically that starts
// and joins fresh threads, each naming itself, and does nothing else. What a
// fresh thread per case costs on the machine by itself.
//
//   startup_thread_floor COUNT [AT_ONCE]
//
// Starts COUNT threads in turn, at most AT_ONCE (default 1) at a time: once
// that many run, the oldest is joined before the next starts.
#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

void* run(void* /*unused*/) {
    // Named as a case thread is, so that the floor pays for it too.
    pthread_setname_np(pthread_self(), "thread_floor");
    return nullptr;
}

int number(const char* text, int fallback) {
    if (text == nullptr) return fallback;
    const std::string_view word(text);
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = number(argc > 1 ? argv[1] : nullptr, -1);
    const int at_once = number(argc > 2 ? argv[2] : nullptr, 1);
    if (count < 0 || at_once < 1) {
        std::fputs("usage: startup_thread_floor COUNT [AT_ONCE]\n", stderr);
        return 2;
    }
    std::vector<pthread_t> threads(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (i >= at_once) pthread_join(threads[static_cast<std::size_t>(i - at_once)], nullptr);
        if (pthread_create(&threads[static_cast<std::size_t>(i)], nullptr, &run, nullptr) != 0) return 1;
    }
    for (int i = count > at_once ? count - at_once : 0; i < count; ++i) {
        pthread_join(threads[static_cast<std::size_t>(i)], nullptr);
    }
}

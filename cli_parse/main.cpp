// cli_parse: checks the vesk grammar through its named cases. The harness
// reads the options and filters, runs the cases and sets the exit status.

#include "cli_parse/registry.hpp"
#include "testkit/run.hpp"

// Each case on a fresh thread (the default), and the harness's messages in
// the wording the suite's contract fixes.
int main(int argc, char** argv) {
    return testkit::run(testkit::arguments(argc, argv), cli_parse::registry(),
                        {.messages = testkit::Messages::classic});
}

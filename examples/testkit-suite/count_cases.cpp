// Cases register themselves: no table to keep in order.
#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "words.hpp"

TESTKIT_CASE(counts_words_between_blanks, unit) {
    TESTKIT_CHECK_EQ(words::count("one two\tthree\nfour"), 4U);
    TESTKIT_CHECK_EQ(words::count("  leading and trailing  "), 3U);
}

TESTKIT_CASE(empty_and_blank_texts_have_no_words, unit) {
    TESTKIT_CHECK_EQ(words::count(""), 0U);
    TESTKIT_CHECK_EQ(words::count(" \t\n"), 0U);
}

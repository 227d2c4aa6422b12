// Words a command keeps for the program instead of reading them: unknown
// options and surplus words, and every word after "--".

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "cmdline/command.hpp"
#include "parse_rows.hpp"

namespace {

using cmdline::Argument;
using cmdline::Command;
using cmdline::ValueKind;
using rows::check_rows;

constexpr Argument wrapper_arguments[] = {
    {.id = "verbose", .long_name = "verbose", .short_name = 'v', .kind = ValueKind::flag()},
    {.id = "name", .long_name = "name", .short_name = 'n', .value_name = "NAME"},
    {.id = "file", .value_name = "FILE"},
};
constexpr Argument strict_arguments[] = {{.id = "fast", .long_name = "fast", .kind = ValueKind::flag()}};
constexpr Command wrapper_subcommands[] = {{.name = "strict", .arguments = strict_arguments}};
constexpr Command keeping{.name = "tool",
                          .arguments = wrapper_arguments,
                          .subcommands = wrapper_subcommands,
                          .help_on_empty = true,
                          .keep_unknown = true};

TEST(KeepUnknown, UnknownOptionsAndSurplusWordsAreKeptInOrder) {
    check_rows(keeping, {
                            {{"--depth=2", "-xyz", "-v", "a", "extra"},
                             "tool(verbose=true file=a unknown[--depth=2 -xyz extra])"},
                            // The word after an unknown option is not its value: the first positional takes it.
                            {{"--depth", "2"}, "tool(file=2 verbose=false* unknown[--depth])"},
                            {{"a", "--depth", "2"}, "tool(file=a verbose=false* unknown[--depth 2])"},
                            // A cluster is taken whole or kept whole: "-vx" sets nothing here.
                            {{"-vx"}, "tool(verbose=false* unknown[-vx])"},
                            {{"-vnAnn"}, "tool(verbose=true name=Ann)"},
                            {{"-5"}, "tool(verbose=false* unknown[-5])"},
                            // Surplus words after "--" are kept behind it, so that they stay values.
                            {{"a", "--", "-v", "b"}, "tool(file=a verbose=false* unknown[-- -v b])"},
                            {{"a", "b", "--", "c"}, "tool(file=a verbose=false* unknown[b -- c])"},
                            {{"--", "-v"}, "tool(file=-v verbose=false*)"},
                            // Known words keep their meaning and their faults.
                            {{"--name"}, "error: a value is required for '--name <NAME>' but none was supplied"},
                            {{"-v", "-v"}, "error: the argument '--verbose' cannot be used multiple times"},
                            {{"--help"}, "Usage: tool [OPTIONS] [FILE] [COMMAND]"},
                            {{"--zz"}, "tool(verbose=false* unknown[--zz])"},  // given: no help for an empty line
                            // A word where a subcommand may stand is still one, or a positional.
                            {{"strict", "--fast"}, "tool(verbose=false* strict(fast=true))"},
                            {{"--zz", "strict"}, "tool(verbose=false* unknown[--zz] strict(fast=false*))"},
                            // Each command keeps its own: "strict" keeps nothing.
                            {{"strict", "--zz"}, "error: unexpected argument '--zz' found"},
                        });
}

TEST(KeepUnknown, ACommandThatDoesNotKeepRefusesAsBefore) {
    const Command refusing{.name = "tool", .arguments = wrapper_arguments};
    check_rows(refusing, {
                             {{"--depth=2"}, "error: unexpected argument '--depth=2' found"},
                             {{"-vx"}, "error: unexpected argument '-vx' found"},
                             {{"a", "b"}, "error: unexpected argument 'b' found"},
                         });
}

constexpr Argument launcher_arguments[] = {
    {.id = "dry_run", .long_name = "dry-run", .kind = ValueKind::flag()},
    {.id = "program", .value_name = "PROGRAM", .required = true},
};
constexpr Command launcher{.name = "tool", .arguments = launcher_arguments, .keep_after_escape = true};

TEST(KeepAfterEscape, TheWordsAfterItAreKeptAsTheyAre) {
    check_rows(launcher,
               {
                   {{"cc", "--", "-c", "x.c", "--", "-o"}, "tool(program=cc dry_run=false* after--[-c x.c -- -o])"},
                   {{"--dry-run", "cc", "--"}, "tool(dry_run=true program=cc)"},
                   {{"cc"}, "tool(program=cc dry_run=false*)"},
                   // "--" ends the command's words: a positional after it is never filled.
                   {{"--", "cc"}, "error: the following required arguments were not provided:"},
                   {{"cc", "-x"}, "error: unexpected argument '-x' found"},
               });
    // It ends a trailing list too, which otherwise takes "--" as one of its words.
    static constexpr Argument files[] = {
        {.id = "files", .value_name = "FILES", .arity = cmdline::Arity::trailing_list}};
    check_rows(Command{.name = "tool", .arguments = files, .keep_after_escape = true},
               {{{"a", "-x", "--", "b"}, "tool(files=a files=-x after--[b])"}});
    check_rows(Command{.name = "tool", .arguments = files}, {{{"a", "--", "b"}, "tool(files=a files=-- files=b)"}});
}

}  // namespace

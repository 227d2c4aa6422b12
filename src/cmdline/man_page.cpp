#include "cmdline/man_page.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cmdline/help.hpp"
#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/command_tree.hpp"
#include "cmdline/internal/label.hpp"
#include "cmdline/internal/listing.hpp"
#include "cmdline/styled.hpp"
#include "utf8/internal/utf8.hpp"

namespace cmdline {
namespace {

// Text for roff: backslashes and dashes escaped, characters beyond ASCII named
// by their code points, so that the page reads the same in any locale.
std::string roff(std::string_view text, bool dashes = false) {
    std::string out;
    out.reserve(text.size());
    vesk::utf8::for_each_step(text, [&](const vesk::utf8::Step& step, std::string_view bytes) {
        const unsigned char byte = static_cast<unsigned char>(bytes.front());
        if (!step.well_formed) {
            out += "\\[uFFFD]";  // a byte that is not UTF-8: the replacement character
        } else if (step.code_point >= 0x80) {
            out += "\\[u";
            vesk::utf8::append_hex(out, static_cast<std::uint32_t>(step.code_point), 4, vesk::utf8::HexCase::upper);
            out += ']';
        } else if (byte == '\\') {
            out += "\\e";
        } else if (byte == '-' && dashes) {
            out += "\\-";
        } else {
            out += static_cast<char>(byte);
        }
    });
    // A line that begins with a dot or a quote would be read as a request.
    if (out.starts_with('.') || out.starts_with('\'')) out.insert(0, "\\&");
    return out;
}

// Words as source lines of at most 80 bytes where they allow: roff fills
// them again, and long source lines are hard to read and to compare.
void append_words(std::string& out, std::string_view text) {
    constexpr std::size_t longest = 80;
    std::string line;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        // Every word is escaped on its own, so one that begins a line cannot read as a request.
        const std::string word = roff(text.substr(at, end - at));
        if (!line.empty() && line.size() + 1 + word.size() > longest) {
            out += line;
            out += '\n';
            line.clear();
        }
        line += line.empty() ? "" : " ";
        line += word;
        at = end + 1;
    }
    out += line;
}

// A text of the definition in source lines; its own line breaks stay breaks.
std::string text_lines(std::string_view text) {
    std::string out;
    while (true) {
        const std::size_t end = text.find('\n');
        append_words(out, text.substr(0, end));
        if (end == std::string_view::npos) return out;
        out += "\n.br\n";
        text.remove_prefix(end + 1);
    }
}

std::string bold(std::string_view text) { return "\\fB" + roff(text, true) + "\\fR"; }
std::string italic(std::string_view text) { return "\\fI" + roff(text, true) + "\\fR"; }

// Styled pieces in roff: literals in bold, placeholders in italics.
std::string roff(const SpanRange& spans) {
    std::string out;
    for (const Span span : spans) {
        switch (span.role) {
            case Role::literal:
            case Role::heading:
            case Role::error_label:
                out += bold(span.text);
                break;
            case Role::placeholder:
                out += italic(span.text);
                break;
            case Role::plain:
                out += roff(span.text);
                break;
        }
    }
    return out;
}

// The usage line without its "Usage:" lead and the space after it.
std::string synopsis(std::span<const Command* const> path, std::string_view program) {
    const Document usage = usage_line(path, program);
    return roff(usage.front().spans.subspan(2));
}

// One entry of a list: the label, then its text. Choices with help are a
// list of their own inside the entry.
std::string entry(std::string_view label, std::string_view text, std::span<const Choice> choices = {}) {
    std::string out = ".TP\n" + std::string(label) + '\n';
    // An entry without text still needs a body line.
    out += text.empty() ? "\\&" : text_lines(text);
    out += '\n';
    if (!choices.empty()) {
        out += ".RS\n.PP\nPossible values:\n";
        for (const Choice& choice : choices) {
            out += ".TP\n" + bold(choice.value) + '\n' + (choice.help.empty() ? "\\&" : text_lines(choice.help)) + '\n';
        }
        out += ".RE\n";
    }
    return out;
}

std::string title_case(std::string_view name) {
    std::string title;
    for (const char c : name) title += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return title;
}

// The quoted argument of a heading macro, a quote in it named.
std::string heading(std::string_view text) {
    std::string out = "\"";
    for (const char c : roff(text)) {
        if (c == '"') {
            out += "\\(dq";
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// The arguments and options of the last command of `path`, each list under
// its heading: for the root, sections of the page; for the others, leads
// inside their subsection. The help flag, which every command takes, is
// described once, among the root's options.
std::string arguments_and_options(std::span<const Command* const> path) {
    const bool root = path.size() == 1;
    std::string out;
    const listing::Listing listing = listing::argument_sections(path);
    for (const listing::Section& section : listing.sections) {
        std::string entries;
        for (const listing::Entry& each : section.entries) {
            const std::string label = roff(listing.labels[each.label].spans);
            if (each.builtin == &help_flag) {
                if (root) entries += entry(label, each.text + "; every command takes it");
                continue;
            }
            entries += entry(label, each.text, each.choices);
        }
        if (entries.empty()) continue;
        if (!root) {
            out += ".PP\n\\fB" + roff(section.heading) + ":\\fR\n";
        } else if (section.heading == listing::arguments_heading || section.heading == listing::options_heading) {
            out += ".SH " + title_case(section.heading) + '\n';
        } else {
            out += ".SH " + heading(title_case(section.heading)) + '\n';
        }
        out += entries;
    }
    return out;
}

// A command's footer, as a paragraph of its own.
std::string footer(const Command& command) {
    return command.footer.empty() ? std::string() : ".PP\n" + text_lines(command.footer) + '\n';
}

void add_subcommand_sections(std::string& out, const std::vector<tree::Node>& nodes, const tree::Node& node,
                             std::string_view program) {
    for (const tree::ChildWord& child : node.children) {
        const tree::Node& sub = nodes[child.node];
        // A section for each command, under its name, not one for each alias.
        if (!child.offered || child.word != sub.path.back()->name) continue;
        std::string name(program);
        for (const Command* level : std::span(sub.path).subspan(1)) name += " " + std::string(level->name);
        out += ".SS " + heading(name) + '\n';
        if (!sub.path.back()->about.empty()) out += text_lines(sub.path.back()->about) + '\n';
        out += ".PP\n" + synopsis(sub.path, program) + '\n';
        out += arguments_and_options(sub.path);
        out += footer(*sub.path.back());
        add_subcommand_sections(out, nodes, sub, program);
    }
    if (node.help_subcommand.empty()) return;
    // The parser's own help subcommand, as the help lists it.
    const Command help = help_subcommand(node.help_subcommand);
    std::vector<const Command*> path = node.path;
    path.push_back(&help);
    std::string name(program);
    for (const Command* level : std::span(path).subspan(1)) name += " " + std::string(level->name);
    out += ".SS " + heading(name) + '\n' + text_lines(help.about) + '\n';
    out += ".PP\n" + synopsis(path, program) + '\n';
    out += arguments_and_options(path);
}

// What the command is: its about text, then the commands it offers, each
// described in full under COMMANDS, then its footer.
std::string description(const Command& root, const tree::Node& top) {
    std::string out = ".SH DESCRIPTION\n" + text_lines(root.about.empty() ? root.name : root.about) + '\n';
    if (!top.children.empty()) {
        out += ".PP\nIts commands, each described under \\fBCOMMANDS\\fR below:\n";
        for (const Command& subcommand : root.subcommands) {
            if (subcommand.hidden) continue;
            out += entry(bold(subcommand.name), listing::command_text(subcommand));
        }
        if (!top.help_subcommand.empty()) out += entry(bold(top.help_subcommand), help_subcommand_about);
    }
    return out + footer(root);
}

// Every variable that a visible argument of the tree reads, once, in tree order.
std::vector<std::pair<std::string_view, const Argument*>> argument_variables(const std::vector<tree::Node>& nodes) {
    std::vector<std::pair<std::string_view, const Argument*>> variables;
    for (const tree::Node& node : nodes) {
        for (const Argument& argument : node.path.back()->arguments) {
            if (argument.env.empty() || argument.hidden) continue;
            const bool seen =
                std::ranges::any_of(variables, [&](const auto& each) { return each.first == argument.env; });
            if (!seen) variables.emplace_back(argument.env, &argument);
        }
    }
    return variables;
}

// The variables that shape the output, then those that arguments read.
std::string environment(const std::vector<tree::Node>& nodes) {
    std::string out = ".SH ENVIRONMENT\n";
    out += entry(bold("NO_COLOR"), "When set and not empty, help and messages are never coloured.");
    out += entry(bold("CLICOLOR_FORCE"),
                 "When set, not empty and not 0, help and messages are coloured wherever they are written "
                 "(NO_COLOR still wins).");
    out += entry(bold("TERM"), "When dumb, help and messages are not coloured.");
    out += entry(bold("COLUMNS"),
                 "The width that help and messages wrap at, in place of the width that the output device "
                 "reports (at most 100 columns are used).");
    for (const auto& [variable, argument] : argument_variables(nodes)) {
        out += entry(bold(variable), "Stands in for " + display_name(*argument) + " when it is not given.");
    }
    return out;
}

// The configuration file, where an option of the top command names one
// (see file_values.hpp); nothing otherwise. The program's default file is
// not part of the definition, so the page cannot name it.
std::string files(const Command& root) {
    const auto named = std::ranges::find_if(root.arguments, &Argument::config_file);
    if (named == root.arguments.end()) return {};
    Document label;
    label.add_line();
    label::append(label, *named, label::Form::message);
    return ".SH FILES\n" +
           entry(roff(label.front().spans),
                 "A configuration file that gives options their values where neither the command line nor the "
                 "environment does, before the defaults. Its keys are the long names of the options, those of a "
                 "command below the top in a table named after it.");
}

// The statuses the front end ends with, as help and failures lead to them.
std::string exit_status() {
    std::string out = ".SH EXIT STATUS\n";
    out += entry(bold("0"), "Success, and help or version asked for (written to standard output).");
    out += entry(bold("1"), "The output could not be written.");
    out += entry(bold("2"), "The command line was refused, or gave nothing to do; the message goes to standard error.");
    return out;
}

}  // namespace

std::string man_page(const Command& root, std::string_view date) {
    const std::vector<tree::Node> nodes = tree::flatten(root);
    const tree::Node& top = nodes.front();
    std::string out;
    out += ".TH " + title_case(root.name) + " 1 " + heading(date) + ' ' +
           heading(std::string(root.name) + (root.version ? " " + std::string(*root.version) : "")) + '\n';
    // Names and options must not break at a hyphen the formatter adds.
    out += ".nh\n";
    out += ".SH NAME\n" + roff(root.name) + (root.about.empty() ? "" : " \\- " + roff(root.about)) + '\n';
    out += ".SH SYNOPSIS\n" + synopsis(top.path, root.name) + '\n';
    out += description(root, top);
    out += arguments_and_options(top.path);
    if (!root.subcommands.empty()) {
        out += ".SH COMMANDS\n";
        add_subcommand_sections(out, nodes, top, root.name);
    }
    out += environment(nodes);
    out += files(root);
    out += exit_status();
    if (root.version) out += ".SH VERSION\n" + roff(*root.version) + '\n';
    return out;
}

}  // namespace cmdline

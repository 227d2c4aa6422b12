#include "cmdline/man_page.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cmdline/builtin.hpp"
#include "cmdline/command_tree.hpp"
#include "cmdline/help.hpp"
#include "cmdline/styled.hpp"
#include "utf8/utf8.hpp"

namespace cmdline {
namespace {

// Text for roff: backslashes and dashes escaped, characters beyond ASCII named
// by their code points, so that the page reads the same in any locale.
std::string roff(std::string_view text, bool dashes = false) {
    std::string out;
    out.reserve(text.size());
    utf8::for_each_step(text, [&](const utf8::Step& step, std::string_view bytes) {
        const unsigned char byte = static_cast<unsigned char>(bytes.front());
        if (!step.well_formed) {
            out += "\\[uFFFD]";  // a byte that is not UTF-8: the replacement character
        } else if (step.code_point >= 0x80) {
            static constexpr char digits[] = "0123456789ABCDEF";
            std::string hex;
            for (char32_t value = step.code_point; value > 0; value /= 16) hex.insert(hex.begin(), digits[value % 16]);
            while (hex.size() < 4) hex.insert(hex.begin(), '0');
            out += "\\[u" + hex + "]";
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

// Text as source lines of at most 80 bytes where its words allow: roff fills
// them again, and long source lines are hard to read and to compare.
std::string text_lines(std::string_view text) {
    constexpr std::size_t longest = 80;
    std::string out;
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
    return out;
}

std::string bold(std::string_view text) { return "\\fB" + roff(text, true) + "\\fR"; }
std::string italic(std::string_view text) { return "\\fI" + roff(text, true) + "\\fR"; }

// Styled pieces in roff: literals in bold, placeholders in italics.
std::string roff(std::span<const Span> spans) {
    std::string out;
    for (const Span& span : spans) {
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
    const Line usage = usage_line(path, program);
    return roff(std::span(usage.spans).subspan(std::min<std::size_t>(2, usage.spans.size())));
}

std::string option_label(const tree::Option& option) {
    std::vector<Span> label;
    if (option.short_name != '\0') label.push_back({Role::literal, std::string{'-', option.short_name}});
    if (!option.long_name.empty()) {
        if (!label.empty()) label.push_back({Role::plain, ", "});
        label.push_back({Role::literal, "--" + std::string(option.long_name)});
    }
    if (option.takes_value && option.argument != nullptr) {
        label.push_back({Role::plain, " "});
        label.push_back({Role::placeholder, "<" + std::string(option.argument->value_name) + ">"});
    }
    return roff(label);
}

// One entry of a list: the label, then the help text and default, if any.
std::string entry(std::string_view label, std::string_view help, const std::optional<std::string_view>& default_value) {
    std::string out = ".TP\n" + std::string(label) + '\n';
    std::string text(help);
    if (default_value) {
        text += text.empty() ? "" : " ";
        text += "[default: " + std::string(*default_value) + "]";
    }
    text = text_lines(text);
    // An entry without text still needs a body line.
    out += text.empty() ? "\\&" : text;
    out += '\n';
    return out;
}

// The visible arguments and options of a command, each list under its lead
// (for the root, its own sections).
std::string arguments_and_options(const tree::Node& node, bool root = false) {
    std::string out;
    bool any_argument = false;
    for (const tree::Positional& positional : node.positionals) {
        if (positional.argument->hidden) continue;
        if (!any_argument) out += root ? ".SH ARGUMENTS\n" : ".PP\n\\fBArguments:\\fR\n";
        any_argument = true;
        out += entry(italic(positional_label(*positional.argument)), positional.argument->help,
                     positional.argument->default_value);
    }
    out += root ? ".SH OPTIONS\n" : ".PP\n\\fBOptions:\\fR\n";
    for (const tree::Option& option : node.options) {
        if (option.hidden) continue;
        const std::optional<std::string_view> default_value =
            option.argument != nullptr ? option.argument->default_value : std::nullopt;
        out += entry(option_label(option), option.help, default_value);
    }
    return out;
}

std::string title_case(std::string_view name) {
    std::string title;
    for (const char c : name) title += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return title;
}

// The quoted argument of a heading macro.
std::string heading(std::string_view text) { return "\"" + roff(text) + "\""; }

void add_subcommand_sections(std::string& out, const std::vector<tree::Node>& nodes, const tree::Node& node,
                             std::string_view program) {
    for (const tree::ChildWord& child : node.children) {
        if (!child.offered) continue;
        const tree::Node& sub = nodes[child.node];
        std::string name(program);
        for (const Command* level : std::span(sub.path).subspan(1)) name += " " + std::string(level->name);
        out += ".SS " + heading(name) + '\n';
        if (!sub.path.back()->about.empty()) out += text_lines(sub.path.back()->about) + '\n';
        out += ".PP\n" + synopsis(sub.path, program) + '\n';
        out += arguments_and_options(sub);
        add_subcommand_sections(out, nodes, sub, program);
    }
    if (!node.has_help_subcommand) return;
    // The parser's own help subcommand, as the help lists it.
    const Command help = help_subcommand();
    std::vector<const Command*> path = node.path;
    path.push_back(&help);
    std::string name(program);
    for (const Command* level : std::span(path).subspan(1)) name += " " + std::string(level->name);
    out += ".SS " + heading(name) + '\n' + text_lines(help.about) + '\n';
    out += ".PP\n" + synopsis(path, program) + '\n';
    out += arguments_and_options(tree::flatten(help).front());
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
    out += ".SH DESCRIPTION\n" + text_lines(root.about.empty() ? root.name : root.about) + '\n';
    out += arguments_and_options(top, true);
    if (!root.subcommands.empty()) {
        out += ".SH COMMANDS\n";
        add_subcommand_sections(out, nodes, top, root.name);
    }
    if (root.version) out += ".SH VERSION\n" + roff(*root.version) + '\n';
    return out;
}

}  // namespace cmdline

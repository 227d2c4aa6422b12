#include "cmdline/presentation.hpp"

#include <algorithm>

#include "utf8/utf8.hpp"

namespace cmdline {
namespace {

constexpr std::string_view bold_style = "\x1b[1m";
constexpr std::string_view heading_style = "\x1b[1;4m";
constexpr std::string_view error_style = "\x1b[1;31m";
constexpr std::string_view reset_style = "\x1b[0m";

constexpr std::string_view error_lead = "error:";
constexpr std::string_view usage_lead = "Usage:";
// A help text given less room than this beside its label goes below it instead,
// indented this far.
constexpr std::size_t least_text_width = 20;
constexpr std::size_t text_below_indent = 10;

// Columns taken on a terminal: one per character. The texts shown are
// well-formed, since a failure message escapes the bytes that are not.
std::size_t columns_of(std::string_view text) { return utf8::count_steps(text); }

bool is_placeholder(std::string_view word) { return word.starts_with('<') || word.starts_with('['); }

class Presenter {
public:
    explicit Presenter(const Presentation& presentation) : presentation_(presentation) {}

    std::string run(std::string_view message) {
        const bool failure = message.starts_with(error_lead);
        bool in_section = false;
        bool first = true;
        std::size_t at = 0;
        while (at < message.size()) {
            const std::size_t newline = message.find('\n', at);
            const std::size_t end = newline == std::string_view::npos ? message.size() : newline;
            const std::string_view line = message.substr(at, end - at);
            if (line.empty()) {
                in_section = false;
            } else if (first && failure) {
                out_ += styled(error_lead, error_style);
                flow(line.substr(error_lead.size()), error_lead.size(), error_lead.size() + 1, Words::quoted_literals);
            } else if (line.starts_with(usage_lead)) {
                out_ += styled(usage_lead, heading_style);
                flow(line.substr(usage_lead.size()), usage_lead.size(), usage_lead.size() + 1, Words::usage);
            } else if (!line.starts_with(' ') && line.ends_with(':') && line.find(' ') == std::string_view::npos) {
                out_ += styled(line, heading_style);
                in_section = true;
            } else if (in_section && line.starts_with(' ')) {
                row(line);
            } else {
                const std::size_t indent = line.find_first_not_of(' ');
                out_.append(indent, ' ');
                flow(line.substr(indent), indent, indent, failure ? Words::quoted_literals : Words::plain);
            }
            if (newline == std::string_view::npos) break;
            out_ += '\n';
            at = newline + 1;
            first = false;
        }
        return std::move(out_);
    }

private:
    enum class Words { plain, quoted_literals, usage };

    const Presentation& presentation_;
    std::string out_;
    std::size_t column_ = 0;

    std::string styled(std::string_view text, std::string_view style) const {
        if (!presentation_.colour) return std::string(text);
        std::string out(style);
        out += text;
        out += reset_style;
        return out;
    }

    std::string styled_word(std::string_view word, Words words) const {
        switch (words) {
            case Words::plain:
                break;
            case Words::usage:
                if (!word.empty() && !is_placeholder(word)) return styled(word, bold_style);
                break;
            case Words::quoted_literals: {
                std::string_view core = word;
                while (!core.empty() && std::string_view(".,:;").find(core.back()) != std::string_view::npos) {
                    core.remove_suffix(1);
                }
                if (core.size() >= 2 && core.front() == '\'' && core.back() == '\'') {
                    return styled(core, bold_style) + std::string(word.substr(core.size()));
                }
                break;
            }
        }
        return std::string(word);
    }

    // Appends `text` word by word from `column`, each word after the first
    // after one space as in the text; a word that would pass the width
    // starts a new line indented by `indent`. A text that begins with a space
    // continues what the line holds.
    void flow(std::string_view text, std::size_t column, std::size_t indent, Words words) {
        column_ = column;
        bool line_has_words = text.starts_with(' ');
        if (line_has_words) text.remove_prefix(1);
        while (true) {
            const std::size_t end = std::min(text.find(' '), text.size());
            const std::string_view word = text.substr(0, end);
            const std::size_t width = columns_of(word);
            if (line_has_words) {
                if (presentation_.width != 0 && column_ + 1 + width > presentation_.width && column_ > indent) {
                    out_ += '\n';
                    out_.append(indent, ' ');
                    column_ = indent;
                } else {
                    out_ += ' ';
                    ++column_;
                }
            }
            out_ += styled_word(word, words);
            column_ += width;
            line_has_words = true;
            if (end == text.size()) break;
            text.remove_prefix(end + 1);
        }
    }

    // "  LABEL  TEXT": the label styled, the text wrapped under its column.
    void row(std::string_view line) {
        const std::size_t label_start = line.find_first_not_of(' ');
        const std::size_t label_end = std::min(line.find("  ", label_start), line.size());
        out_.append(label_start, ' ');
        label(line.substr(label_start, label_end - label_start));
        if (label_end == line.size()) return;
        const std::size_t text_start = line.find_first_not_of(' ', label_end);
        if (text_start == std::string_view::npos) return;
        const std::string_view text = line.substr(text_start);
        if (presentation_.width != 0 && text_start + least_text_width > presentation_.width) {
            out_ += '\n';
            out_.append(text_below_indent, ' ');
            flow(text, text_below_indent, text_below_indent, Words::plain);
            return;
        }
        out_.append(text_start - label_end, ' ');
        flow(text, text_start, text_start, Words::plain);
    }

    // Option and subcommand names bold, value placeholders plain.
    void label(std::string_view text) {
        bool first = true;
        while (true) {
            const std::size_t end = std::min(text.find(' '), text.size());
            std::string_view word = text.substr(0, end);
            if (!first) out_ += ' ';
            first = false;
            const bool comma = word.size() > 1 && word.starts_with('-') && word.ends_with(',');
            if (comma) word.remove_suffix(1);
            out_ += is_placeholder(word) || word.empty() ? std::string(word) : styled(word, bold_style);
            if (comma) out_ += ',';
            if (end == text.size()) break;
            text.remove_prefix(end + 1);
        }
    }
};

}  // namespace

Presentation presentation_for(const StreamFacts& facts) {
    const auto set = [](const std::optional<std::string_view>& value) { return value && !value->empty(); };
    Presentation presentation;
    if (set(facts.no_color)) {
        presentation.colour = false;
    } else if (set(facts.clicolor_force) && *facts.clicolor_force != "0") {
        presentation.colour = true;
    } else {
        presentation.colour = facts.is_terminal && facts.term != "dumb";
    }
    presentation.width = facts.is_terminal ? facts.columns : 0;
    return presentation;
}

std::string present(std::string_view message, const Presentation& presentation) {
    if (!presentation.colour && presentation.width == 0) return std::string(message);
    return Presenter(presentation).run(message);
}

}  // namespace cmdline

// The words of a line of the area builder's readable sources.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor {

// Blanks and tabs separate words, '#' starts a comment, and double quotes keep blanks
// inside a word (the quotes themselves are dropped). nullopt when a quote is left open.
inline std::optional<std::vector<std::string>> SourceTokens(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string tok;
        bool quoted = false;
        while (i < line.size() && (quoted || !blank(line[i]))) {
            if (line[i] == '"') {
                quoted = !quoted;
            } else {
                tok += line[i];
            }
            ++i;
        }
        if (quoted) return std::nullopt;
        out.push_back(tok);
    }
    return out;
}

}  // namespace kelvor

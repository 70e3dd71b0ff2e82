// Reading a game's output back into turns and look views.
#include "support/transcript.h"

#include <algorithm>
#include <charconv>

#include "items/catalogue.h"

namespace starveling::testing {

namespace {

// Rows and columns are odd in number, so there is a single middle cell, row 4 and column 5 counted
// from 0, where parse expects the player.
constexpr std::size_t MAP_ROWS = 9;
constexpr std::size_t MAP_WIDTH = 11;
constexpr std::string_view PROMPT_OPEN = "[life:";
constexpr std::string_view PROMPT_CLOSE = "]> ";

// Finds the next prompt at or after from; returns its position and life, or npos.
std::size_t find_prompt(std::string_view output, std::size_t from, std::int32_t& life,
                        std::size_t& length)
{
    // A "[life:" that is not a whole prompt is skipped, and the search resumes one character
    // later, so ordinary text containing it does not end a turn.
    for (std::size_t at = output.find(PROMPT_OPEN, from); at != std::string_view::npos;
         at = output.find(PROMPT_OPEN, at + 1)) {
        const char* first = output.data() + at + PROMPT_OPEN.size();
        const char* last = output.data() + output.size();
        auto [end, error] = std::from_chars(first, last, life);
        // from_chars stores into life before the closing "]> " is checked, so life can change even
        // when the candidate is rejected and npos comes back.
        if (error != std::errc{} ||
            !std::string_view(end, static_cast<std::size_t>(last - end)).starts_with(PROMPT_CLOSE))
            continue;
        // For "[life:20]> " the number ends 8 characters in, and the 3 of the closing part make
        // the length 11.
        length = static_cast<std::size_t>(end - (output.data() + at)) + PROMPT_CLOSE.size();
        return at;
    }
    return std::string_view::npos;
}

// The lines are views into text, so they must not outlive it. Empty lines are kept, but a final
// line feed adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(0, end));
        // Without the min, a last line lacking its line feed would ask to remove one character
        // more than is left, which is undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// Either problem is empty and rows holds nine entries, or problem says what is wrong and both
// vectors are empty. Its wording continues a sentence that begins "the text".
struct Parsed {
    std::vector<std::string> rows;
    std::vector<std::string> texts;
    std::string problem;
};

bool is_map_glyph(char c) { return std::string_view(" #ci.@").find(c) != std::string_view::npos; }

Parsed parse(std::string_view text)
{
    Parsed view;
    if (!text.ends_with('\n')) return {{}, {}, "does not end with a line end"};
    std::vector<std::string_view> lines = split_lines(text);
    if (lines.size() < MAP_ROWS) return {{}, {}, "has fewer than nine lines"};
    // Set once a map row ends in a bare " |". From then on no text may follow, so the texts form
    // one unbroken run from the top line.
    bool rows_alone = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        std::string_view row = line.substr(0, std::min(MAP_WIDTH, line.size()));
        std::string_view rest = line.substr(row.size());
        if (i >= MAP_ROWS) {
            // Texts that outnumber the map rows continue below it, behind eleven spaces in place
            // of the map. A shorter line fails the comparison too.
            if (rows_alone || row != std::string(MAP_WIDTH, ' ') || !rest.starts_with(" | "))
                return {{},
                        {},
                        "line " + std::to_string(i + 1) +
                            " lacks the blank field: " + std::string(line)};
            view.texts.emplace_back(rest.substr(3));
            continue;
        }
        if (row.size() != MAP_WIDTH || !std::all_of(row.begin(), row.end(), is_map_glyph))
            return {
                {},
                {},
                "map row " + std::to_string(i + 1) + " is not eleven glyphs: " + std::string(line)};
        view.rows.emplace_back(row);
        if (rest == " |") {
            rows_alone = true;
        } else if (!rows_alone && rest.starts_with(" | ")) {
            view.texts.emplace_back(rest.substr(3));
        } else {
            return {{},
                    {},
                    "line " + std::to_string(i + 1) +
                        " has no bar where expected: " + std::string(line)};
        }
    }
    for (std::size_t i = 0; i < MAP_ROWS; ++i) {
        std::size_t at = view.rows[i].find('@');
        bool centre = i == MAP_ROWS / 2;
        // The middle row needs its first '@' at column 5 and no second one; every other row must
        // have none.
        if (centre ? at != MAP_WIDTH / 2 || view.rows[i].find('@', at + 1) != std::string::npos
                   : at != std::string::npos)
            return {{}, {}, "the player is not alone in the middle of the map"};
    }
    return view;
}

}  // namespace

// Output without a prompt is all startup and gives no turns. "Hi\n[life:20]> ok\n[life:19]> "
// gives startup "Hi\n", then the turns 20 with "ok\n" and 19 with an empty text.
Transcript split_transcript(std::string_view output)
{
    Transcript transcript;
    std::int32_t life = 0;
    std::size_t length = 0;
    std::size_t at = find_prompt(output, 0, life, length);
    transcript.startup = output.substr(0, at == std::string_view::npos ? output.size() : at);
    while (at != std::string_view::npos) {
        std::size_t begin = at + length;
        // Kept aside because the search for the next prompt, which marks this turn's end,
        // overwrites life.
        std::int32_t this_life = life;
        at = find_prompt(output, begin, life, length);
        std::size_t end = at == std::string_view::npos ? output.size() : at;
        transcript.turns.push_back({this_life, std::string(output.substr(begin, end - begin))});
    }
    return transcript;
}

::testing::AssertionResult is_look_view(std::string_view text, std::string_view position)
{
    Parsed view = parse(text);
    if (!view.problem.empty())
        return ::testing::AssertionFailure() << "the text " << view.problem << ":\n" << text;
    if (view.texts.size() < 2)
        return ::testing::AssertionFailure() << "no tunnel and exits lines:\n" << text;
    const std::string& tunnel = view.texts[0];
    bool known_adjective =
        std::any_of(tunnel_adjectives.begin(), tunnel_adjectives.end(), [&](const auto& adjective) {
            return tunnel ==
                   "In a " + std::string(adjective.name) + " tunnel at " + std::string(position);
        });
    if (!known_adjective)
        return ::testing::AssertionFailure()
               << "the tunnel line is not at " << position << ": " << tunnel;
    std::string_view exits = view.texts[1];
    if (!exits.starts_with("Exits:"))
        return ::testing::AssertionFailure() << "no exits line: " << exits;
    exits.remove_prefix(6);
    // Each direction is taken at most once and in this order, so " east north" leaves " north"
    // behind and fails, while no exits at all passes.
    for (std::string_view word : {" north", " south", " west", " east"})
        if (exits.starts_with(word)) exits.remove_prefix(word.size());
    if (!exits.empty())
        return ::testing::AssertionFailure() << "a garbled exits line: " << view.texts[1];
    return ::testing::AssertionSuccess();
}

// A malformed view also gives an empty result, the same as a map with no texts beside it.
std::vector<std::string> look_view_texts(std::string_view text) { return parse(text).texts; }

std::vector<std::string> look_view_rows(std::string_view text) { return parse(text).rows; }

}  // namespace starveling::testing

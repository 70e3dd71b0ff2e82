// The line editor's own rules: typed bytes survive the editor's characters exactly, and Tab's
// common prefix and listing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/line_history.h"
#include "control/tab_press.h"
#include "core/utf8.h"
#include "core/work_tally.h"
#include "terminal/editor.h"

namespace starveling::testing {
namespace {

using namespace std::string_literals;

TEST(TypedBytes, EveryStringOfOneOrTwoBytesComesBackAsTyped)
{
    for (bool utf8 : {true, false}) {
        for (int first = 0; first < 256; ++first) {
            std::string one(1, static_cast<char>(first));
            ASSERT_EQ(bytes_from_wide(wide_from_bytes(one, utf8)), one);
            for (int second = 0; second < 256; ++second) {
                std::string two = one + static_cast<char>(second);
                ASSERT_EQ(bytes_from_wide(wide_from_bytes(two, utf8)), two);
            }
        }
    }
}

TEST(TypedBytes, ValidUtf8BecomesItsCharactersAndAnyOtherByteStandsAlone)
{
    struct Case {
        std::string bytes;
        std::wstring utf8;  // the characters the editor shows
    };
    const std::vector<Case> cases{
        {"get cap", L"get cap"},
        {"caf\xc3\xa9", L"caf\u00e9"},
        {"\xe2\x82\xac", L"\u20ac"},
        {"\xf0\x9f\x98\x80", L"\U0001F600"},
        // The edges: the first two-byte character, the first and last four-byte ones,
        // and a lead byte past U+10FFFF, which starts nothing.
        {"\xc2\xa3", L"\u00a3"},
        {"\xf0\x90\x80\x80", L"\U00010000"},
        {"\xf0\x9f\x98\x81", L"\U0001F601"},
        {"\xf1\x80\x80\x80", L"\U00040000"},
        {"\xf4\x8f\xbf\xbf", L"\U0010FFFF"},
        {"\xf5\x80\x80\x80", L"\xdcf5\xdc80\xdc80\xdc80"},
        {"\xe2\x82\xc0", L"\xdce2\xdc82\xdcc0"},  // a third byte that continues nothing
        // Bytes outside any character are kept as low surrogates, U+DC80 to U+DCFF.
        {"caf\xe9", L"caf\xdce9"},
        {"\xc0\xaf", L"\xdcc0\xdcaf"},                      // an overlong slash
        {"\xed\xa0\x80", L"\xdced\xdca0\xdc80"},            // a surrogate in UTF-8
        {"\xf4\x90\x80\x80", L"\xdcf4\xdc90\xdc80\xdc80"},  // past U+10FFFF
        {"\xe2\x82", L"\xdce2\xdc82"},                      // cut short by the end of input
        {"\xe2\x82x", L"\xdce2\xdc82x"},                    // cut short by another character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(wide_from_bytes(c.bytes, true), c.utf8);
        EXPECT_EQ(bytes_from_wide(c.utf8), c.bytes);
    }
    // Without UTF-8 every byte past ASCII stands alone.
    EXPECT_EQ(wide_from_bytes("caf\xc3\xa9", false), L"caf\xdcc3\xdca9");
}

// Bytes that come a read at a time: a character cut by the end of a read waits for the rest,
// unless the input has ended. What waits is all that is moved: a line of a megabyte is decoded
// with nothing moved, where erasing each character's bytes as it went moved the rest of the
// line each time, half a million million bytes for this one.
TEST(TypedBytes, DecodingMovesOnlyTheBytesOfACharacterNotYetWhole)
{
    std::string held = "ab\xe2\x82";
    std::wstring text;
    std::uint64_t before = work_tally.bytes_shifted;
    decode_bytes(held, text, true, false);
    EXPECT_EQ(text, L"ab");
    EXPECT_EQ(held, "\xe2\x82");
    EXPECT_EQ(work_tally.bytes_shifted - before, 2u);
    held += "\xac!";
    decode_bytes(held, text, true, false);
    EXPECT_EQ(text, L"ab\u20ac!");
    EXPECT_EQ(held, "");
    held = "\xe2\x82";
    decode_bytes(held, text, true, true);
    EXPECT_EQ(text, L"ab\u20ac!\xdce2\xdc82");
    EXPECT_EQ(held, "");

    // 174,763 times "caf\u00e9 " (six bytes, five characters) in reads of 4093 bytes, which
    // cut the two bytes of some of the characters.
    const int repeats = 174763;
    std::string line;
    std::wstring expected;
    for (int i = 0; i < repeats; ++i) line += "caf\xc3\xa9 ", expected += L"caf\u00e9 ";
    held.clear();
    text.clear();
    before = work_tally.bytes_shifted;
    std::size_t reads = 0;
    for (std::size_t at = 0; at < line.size(); at += 4093, ++reads) {
        held += line.substr(at, 4093);
        decode_bytes(held, text, true, false);
    }
    EXPECT_EQ(text, expected);
    EXPECT_EQ(held, "");
    EXPECT_LE(work_tally.bytes_shifted - before, reads);
    before = work_tally.bytes_shifted;
    held = line;
    text.clear();
    decode_bytes(held, text, true, true);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(work_tally.bytes_shifted - before, 0u);
}

TEST(Completion, CommonPrefixStopsWhereTheCandidatesPart)
{
    struct Case {
        std::vector<std::string> candidates;
        std::string prefix;
    };
    const std::vector<Case> cases{
        {{}, ""},
        {{"north"}, "north"},
        {{"awesome bracelet", "awesome fur leggings", "awesome leggings"}, "awesome "},
        {{"ga", "ga "}, "ga"},
        {{"cap", "cap 2", "coins"}, "c"},
        {{"north", "south"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(common_prefix(c.candidates), c.prefix);
}

TEST(Completion, ListingFillsColumnsDownwardToTheWidth)
{
    const std::vector<std::string> awesome{"awesome bracelet", "awesome fur leggings",
                                           "awesome iron bracelet", "awesome leggings"};
    struct Case {
        std::vector<std::string> candidates;
        std::size_t width;
        std::string listing;
    };
    // Columns are as wide as the widest candidate and two blanks; no row ends in a blank.
    const std::vector<Case> cases{
        {awesome, 80,
         "awesome bracelet       awesome iron bracelet\n"
         "awesome fur leggings   awesome leggings\n"},
        {awesome, 100,
         "awesome bracelet       awesome fur leggings   awesome iron bracelet  awesome leggings\n"},
        {awesome, 10,
         "awesome bracelet\nawesome fur leggings\nawesome iron bracelet\nawesome leggings\n"},
        {{"aa", "bb", "cc", "dd", "ee"}, 10, "aa  cc  ee\nbb  dd\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(completion_listing(c.candidates, c.width), c.listing);
}

// What one Tab adds and what two show, as the terminal and the page both do it.
TEST(Completion, TabAddsTheUntypedCommonPartAndListsEachWordOnce)
{
    struct Insertion {
        Completions found;
        std::string typed;
        std::string added;
    };
    const std::vector<Insertion> insertions{
        {{4, {"iron cap", "iron bracelet"}}, "get i", "ron "},
        {{4, {"iron cap"}}, "get iron cap", ""},
        {{0, {"ga", "ga ", "get "}}, "g", ""},
        {{9, {"tie"}}, "get cap, t", "ie"},
    };
    for (const Insertion& c : insertions)
        EXPECT_EQ(tab_insertion(c.found, c.typed), c.added) << c.typed;
    // "ga" and "ga " are one word on the screen; the words come sorted.
    EXPECT_EQ(tab_listing({"get ", "ga ", "ga", "drop "}, 80), "drop  ga    get\n");
}

Completions throws_bad_alloc(std::string_view) { throw std::bad_alloc(); }
Completions throws_runtime_error(std::string_view) { throw std::runtime_error("no"); }
Completions offers_north(std::string_view) { return {0, {"north"}}; }

TEST(Completion, ACompleterThatCannotFinishOffersNothing)
{
    EXPECT_TRUE(offer_completions(throws_bad_alloc, "get ").candidates.empty());
    EXPECT_TRUE(offer_completions(throws_runtime_error, "get ").candidates.empty());
    EXPECT_EQ(offer_completions(offers_north, "no").candidates, std::vector<std::string>{"north"});
}

TEST(History, TheOldestLinesGoWhenThereAreTooManyOrTheyTakeTooMuch)
{
    struct Case {
        std::deque<std::size_t> sizes;
        HistoryLimit limit;
        std::size_t forget;
    };
    const std::vector<Case> cases{
        {{}, {3, 100}, 0},
        {{10, 20, 30}, {3, 100}, 0},
        {{10, 20, 30, 40}, {3, 100}, 1},
        // 10 + 20 + 30 + 40 is 100, the limit itself.
        {{10, 20, 30, 40}, {10, 100}, 0},
        {{10, 20, 30, 41}, {10, 100}, 1},
        // Both limits: the count wants one gone, the bytes two.
        {{60, 20, 30, 40}, {3, 80}, 2},
        // A line larger than all the room there is goes too, with everything else.
        {{10, 200}, {10, 100}, 2},
    };
    for (const Case& c : cases) {
        std::size_t bytes = std::accumulate(c.sizes.begin(), c.sizes.end(), std::size_t{0});
        EXPECT_EQ(lines_to_forget(c.sizes, bytes, c.limit), c.forget);
    }
}

#ifdef STARVELING_LINE_EDITING
// The flags that change what a signal does; the C library may add one of its own
// to any action it installs.
int flags_of(const struct sigaction& action)
{
    return action.sa_flags & (SA_SIGINFO | SA_RESTART | SA_NODEFER | SA_RESETHAND | SA_ONSTACK |
                              SA_NOCLDSTOP | SA_NOCLDWAIT);
}

bool same_action(const struct sigaction& a, const struct sigaction& b)
{
    if (a.sa_handler != b.sa_handler || flags_of(a) != flags_of(b)) return false;
    for (int signo = 1; signo < NSIG; ++signo)
        if (sigismember(&a.sa_mask, signo) != sigismember(&b.sa_mask, signo)) return false;
    return true;
}

// The editor started and stopped in this process, on a pseudo-terminal put
// in place of standard input and output: nothing it changed outlives it. It
// starts from the C locale, whose character type is not the editor's own, and
// from the editor's own C.UTF-8.
TEST(Editor, LeavesSignalsAndTheLocaleAsItFoundThem)
{
    for (std::string locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        std::fflush(stdout);
        int saved_in = ::dup(STDIN_FILENO), saved_out = ::dup(STDOUT_FILENO);
        ::dup2(terminal, STDIN_FILENO);
        ::dup2(terminal, STDOUT_FILENO);

        const char* before_locale = std::setlocale(LC_CTYPE, locale.c_str());
        std::vector<struct sigaction> before(NSIG);
        for (int signo = 1; signo < NSIG; ++signo) ::sigaction(signo, nullptr, &before[signo]);
        bool started = line_editor_start(offers_north);
        line_editor_stop();
        std::vector<struct sigaction> after(NSIG);
        for (int signo = 1; signo < NSIG; ++signo) ::sigaction(signo, nullptr, &after[signo]);
        std::string after_locale = std::setlocale(LC_CTYPE, nullptr);

        std::fflush(stdout);
        ::dup2(saved_in, STDIN_FILENO);
        ::dup2(saved_out, STDOUT_FILENO);
        for (int fd : {saved_in, saved_out, terminal, master}) ::close(fd);
        std::setlocale(LC_CTYPE, "C");

        EXPECT_TRUE(started);
        for (int signo = 1; signo < NSIG; ++signo)
            EXPECT_TRUE(same_action(before[signo], after[signo])) << "signal " << signo;
        ASSERT_NE(before_locale, nullptr) << "this system has no " << locale;
        EXPECT_EQ(after_locale, locale);
    }
}
#endif

}  // namespace
}  // namespace starveling::testing

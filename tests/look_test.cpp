// The look view: which cells the reveal creates and from what, the map glyphs and the text lines.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/random.h"
#include "maze/generation.h"
#include "maze/store.h"
#include "support/cells.h"
#include "support/game_fixture.h"
#include "support/run_game.h"
#include "views/look.h"

namespace starveling::testing {
namespace {

using Map = std::array<std::string_view, 9>;
using Spot = std::pair<std::int32_t, std::int32_t>;

constexpr std::string_view BLANK_ROW = "           ";

// The view's bytes as the player should see them: each text line beside its
// map row (eleven blanks once the rows run out), then the unused rows alone.
std::string view_bytes(const Map& map, const std::vector<std::string>& lines)
{
    std::string bytes;
    std::size_t row = 0;
    for (const std::string& line : lines) {
        bytes += row < map.size() ? map[row++] : BLANK_ROW;
        bytes += " | " + line + "\n";
    }
    for (; row < map.size(); ++row) bytes += std::string(map[row]) + " |\n";
    return bytes;
}

std::size_t cell_count() { return cell_count(maze); }

bool same_cell(const MazeCell& a, const MazeCell& b)
{
    return a.is_wall == b.is_wall && a.adjective == b.adjective &&
           a.chest_strength == b.chest_strength && a.heading == b.heading &&
           a.contents == b.contents;
}

// What the maze makes of a copy of `neighbour` first requested at (x, y) from it.
MazeCell generated_from(const MazeCell& neighbour, std::int32_t x, std::int32_t y,
                        std::int32_t direction)
{
    MazeCell cell = neighbour;
    random_seed(cell_seed(x, y));
    generate_cell(cell, neighbour, direction);
    return cell;
}

// Tests lay the maze out by hand: every cell the reveal will fetch is created
// first and given known fields, so nothing random reaches the view.
class LookView : public GameTest {
protected:
    static MazeCell& open_at(std::int32_t x, std::int32_t y)
    {
        MazeCell& cell = cell_at(maze, x, y, default_cell, NORTH);
        cell.is_wall = 0;
        cell.adjective = 0;
        cell.chest_strength = 0.0f;
        cell.heading = NORTH;
        cell.contents = ItemPile{};
        return cell;
    }
    static MazeCell& rock_at(std::int32_t x, std::int32_t y)
    {
        MazeCell& cell = open_at(x, y);
        cell.is_wall = 2;
        return cell;
    }
    static void open_all(std::initializer_list<Spot> spots)
    {
        for (auto [x, y] : spots) open_at(x, y);
    }
    static void rock_all(std::initializer_list<Spot> spots)
    {
        for (auto [x, y] : spots) rock_at(x, y);
    }
    // The player in an open cell at (x, y) whose four neighbours are rock:
    // the reveal can fetch nothing else.
    static MazeCell& walled_in(std::int32_t x, std::int32_t y)
    {
        pos_x = x;
        pos_y = y;
        MazeCell& here = open_at(x, y);
        rock_at(x, y - 1);
        rock_at(x, y + 1);
        rock_at(x - 1, y);
        rock_at(x + 1, y);
        return here;
    }
};

constexpr Map WALLED_IN_MAP{BLANK_ROW,     BLANK_ROW, BLANK_ROW, "     #     ", "    #@#    ",
                            "     #     ", BLANK_ROW, BLANK_ROW, BLANK_ROW};

TEST_F(LookView, WalledInShowsExitsAloneAndRevealsNothingFurther)
{
    walled_in(0, 0);
    show_look_view();
    EXPECT_EQ(output(),
              "            | In a dark tunnel at  +0, +0\n"
              "            | Exits:\n"
              "            |\n"
              "     #      |\n"
              "    #@#     |\n"
              "     #      |\n"
              "            |\n"
              "            |\n"
              "            |\n");
    EXPECT_EQ(cell_count(), 5u);
}

TEST_F(LookView, EmptyOpenCellGivesTwoLinesThenSevenRowsAlone)
{
    // A plus of open tunnel, one cell each way, closed off by rock all round.
    pos_x = 0;
    pos_y = 0;
    open_at(0, 0).adjective = 3;
    open_all({{0, -1}, {0, 1}, {-1, 0}, {1, 0}});
    rock_all({{0, -2}, {0, 2}, {-2, 0}, {2, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}});
    show_look_view();
    constexpr Map map{BLANK_ROW,     BLANK_ROW,     "     #     ", "    #.#    ", "   #.@.#   ",
                      "    #.#    ", "     #     ", BLANK_ROW,     BLANK_ROW};
    EXPECT_EQ(output(), view_bytes(map, {"In a beautiful tunnel at  +0, +0",
                                         "Exits: north south west east"}));
    EXPECT_EQ(cell_count(), 13u);
}

struct ListingCase {
    const char* name;
    float chest_strength;
    std::vector<Item> items;
    std::array<std::int32_t, COIN_KIND_COUNT> coins;
    std::vector<std::string> lines;  // after the tunnel and exits lines
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class CellListing : public LookView, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(CellListing, FollowsTheExitsLine)
{
    const ListingCase& c = GetParam();
    MazeCell& here = walled_in(0, 0);
    here.chest_strength = c.chest_strength;
    here.contents.items = c.items;
    here.contents.coins = c.coins;
    show_look_view();
    std::vector<std::string> lines{"In a dark tunnel at  +0, +0", "Exits:"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(output(), view_bytes(WALLED_IN_MAP, lines));
}

// Items are {material, kind, condition}.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellListing,
    ::testing::Values(
        ListingCase{"NothingHere", 0.0f, {}, {}, {}},
        ListingCase{"ClosedChestAlone", 1.0f, {}, {}, {"", "a chest"}},
        ListingCase{"WeakenedChestStillClosed", 0.05f, {}, {}, {"", "a chest"}},
        ListingCase{"BurstChestIsGone", -0.3f, {}, {}, {}},
        ListingCase{"OneCoinSingular", 0.0f, {}, {0, 0, 0, 0, 0, 1}, {"", "1 wood coin"}},
        ListingCase{"OneItem", 0.0f, {{1, 8, 2}}, {}, {"", "a good fur cap"}},
        // Thirteen lines against nine rows: the last four get the blank field.
        ListingCase{"MoreLinesThanRows",
                    1.0f,
                    {{0, 0, 0}, {8, 4, 3}, {1, 8, 2}, {11, 12, 1}},
                    {1, 2, 0, 5, 1, 100},
                    {"", "a chest", "an awesome iron shirt", "average silk leggings",
                     "a good fur cap", "excellent glass overalls", "1 platinum coin",
                     "2 gold coins", "5 bronze coins", "1 copper coin", "100 wood coins"}}),
    [](const ::testing::TestParamInfo<ListingCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(LookView, WallToTheNorthEndsThatWalkOnly)
{
    // Rock north, west and east; to the south one open cell, then rock.
    pos_x = 0;
    pos_y = 0;
    open_all({{0, 0}, {0, 1}});
    rock_all({{0, -1}, {-1, 0}, {1, 0}, {0, 2}, {-1, 1}, {1, 1}});
    show_look_view();
    constexpr Map map{BLANK_ROW,     BLANK_ROW,     BLANK_ROW, "     #     ", "    #@#    ",
                      "    #.#    ", "     #     ", BLANK_ROW, BLANK_ROW};
    EXPECT_EQ(output(), view_bytes(map, {"In a dark tunnel at  +0, +0", "Exits: south"}));
    EXPECT_EQ(find_cell(maze, 0, -2), nullptr);
    EXPECT_EQ(cell_count(), 8u);
}

struct PositionCase {
    std::int32_t x;
    std::int32_t y;
    const char* shown;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

class TunnelLinePosition : public LookView, public ::testing::WithParamInterface<PositionCase> {};

// The row grows to the south, the printed second figure to the north.
TEST_P(TunnelLinePosition, ShowsSignedFiguresWithTheRowNegated)
{
    walled_in(GetParam().x, GetParam().y);
    show_look_view();
    std::string text = output();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              std::string(BLANK_ROW) + " | In a dark tunnel at " + GetParam().shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TunnelLinePosition,
    ::testing::Values(PositionCase{0, 0, " +0, +0"}, PositionCase{0, -1, " +0, +1"},
                      PositionCase{0, 1, " +0, -1"}, PositionCase{1, 0, " +1, +0"},
                      PositionCase{-1, 0, " -1, +0"}, PositionCase{12, -345, "+12,+345"},
                      PositionCase{-1000, 2000, "-1000,-2000"}));

TEST_F(LookView, MapShowsOnlyExistingCellsWithinItsRadius)
{
    pos_x = 0;
    pos_y = 0;
    // The player's own place is '@' whatever stands there.
    open_at(0, 0).chest_strength = 1.0f;
    rock_at(0, -1).chest_strength = 1.0f;  // rock wins over a chest
    rock_at(-1, 0);
    // East: a corridor to the edge of the map and one cell beyond it.
    for (std::int32_t x = 1; x <= 5; ++x) {
        open_at(x, 0);
        rock_at(x, -1);
        rock_at(x, 1);
    }
    MazeCell& chest = open_at(2, 0);
    chest.chest_strength = 1.0f;
    chest.contents.items = {{0, 0, 0}};  // a chest wins over things
    open_at(3, 0).contents.items = {{1, 8, 2}};
    open_at(4, 0).contents.coins[5] = 1;  // coins alone count as things
    open_at(6, 0).contents.items = {{1, 8, 2}};
    // South: a corridor as long as the reveal reaches, and one cell beyond it.
    for (std::int32_t y = 1; y <= 4; ++y) {
        open_at(0, y);
        rock_at(-1, y);
        rock_at(1, y);
    }
    open_at(0, 5).contents.coins[1] = 3;
    // Unconnected cells: one inside the map, the rest just outside it.
    open_at(-3, -4);
    open_at(0, -5).chest_strength = 1.0f;
    open_at(-6, 0).chest_strength = 1.0f;
    rock_at(6, 4);
    std::size_t laid = cell_count();

    show_look_view();
    // Column 0 exists, yet its rows -4 to -2 print blank; so do columns
    // -5 to -2, of which only -3 has a cell, in the top row.
    constexpr Map map{"  .        ", BLANK_ROW,     BLANK_ROW,     "     ######", "    #@.cii.",
                      "    #.#####", "    #.#    ", "    #.#    ", "    #.#    "};
    EXPECT_EQ(output(),
              view_bytes(map, {"In a dark tunnel at  +0, +0", "Exits: south east", "", "a chest"}));
    EXPECT_EQ(cell_count(), laid);
}

// The map marks a cell by the worth of what lies there: coins alone count,
// of any kind, and a pile worth nothing (the game never makes one) does not.
TEST_F(LookView, TheThingsGlyphFollowsTheValueOfThePile)
{
    struct Case {
        const char* what;
        ItemPile pile;
        char glyph;
    };
    const Case cases[] = {
        {"one coin of each kind and no item", {{}, {1, 1, 1, 1, 1, 1}}, 'i'},
        {"wood coins alone", {{}, {0, 0, 0, 0, 0, 7}}, 'i'},
        {"one item", {{{1, 8, 2}}, {}}, 'i'},
        {"a platinum coin and minus ten gold, worth 0", {{}, {1, -10, 0, 0, 0, 0}}, '.'},
        {"nothing", {}, '.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_game_state();
        walled_in(0, 0);
        open_at(3, -2).contents = c.pile;
        show_look_view();
        std::string view = output();
        // Two rows below the top of the map, three columns east of the player.
        std::size_t third_line = view.find('\n', view.find('\n') + 1) + 1;
        EXPECT_EQ(view[third_line + 8], c.glyph);
    }
}

TEST_F(LookView, RevealReachesFourRowsAndFiveColumnsOut)
{
    // Open corridors in all four directions as far as the reveal walks, rock
    // along their sides. North and west the next cell is left to the reveal;
    // south and east it is open already, and must not be walked on from.
    pos_x = 0;
    pos_y = 0;
    open_at(0, 0);
    for (std::int32_t k = 1; k <= 4; ++k) {
        open_all({{0, -k}, {0, k}});
        rock_all({{-1, -k}, {1, -k}, {-1, k}, {1, k}});
    }
    for (std::int32_t k = 1; k <= 5; ++k) {
        open_all({{-k, 0}, {k, 0}});
        rock_all({{-k, -1}, {-k, 1}, {k, -1}, {k, 1}});
    }
    open_all({{0, 5}, {6, 0}});
    std::size_t laid = cell_count();

    show_look_view();
    constexpr Map map{"    #.#    ", "    #.#    ", "    #.#    ", "#####.#####", ".....@.....",
                      "#####.#####", "    #.#    ", "    #.#    ", "    #.#    "};
    EXPECT_EQ(output(),
              view_bytes(map, {"In a dark tunnel at  +0, +0", "Exits: north south west east"}));
    EXPECT_NE(find_cell(maze, 0, -5), nullptr);
    EXPECT_NE(find_cell(maze, -6, 0), nullptr);
    EXPECT_EQ(cell_count(), laid + 2);
}

TEST_F(LookView, FirstViewOfAGameGeneratesThePlayersCellFirst)
{
    ASSERT_EQ(cell_count(maze), 0u);
    show_look_view();
    const MazeCell* here = find_cell(maze, 0, 0);
    ASSERT_NE(here, nullptr);
    expect_same_cell(*here, generated_from(default_cell, 0, 0, NORTH));
}

TEST_F(LookView, RevealOrderDecidesWhichNeighbourACornerCopies)
{
    // Open cells all round the player, rock beyond them, and the four corners
    // missing: each corner is a neighbour of a north-south walk cell and of a
    // west-east one, and the north-south walks come first.
    pos_x = 0;
    pos_y = 0;
    open_at(0, 0);
    MazeCell& north = open_at(0, -1);
    MazeCell& south = open_at(0, 1);
    MazeCell& west = open_at(-1, 0);
    MazeCell& east = open_at(1, 0);
    north.adjective = 1;
    south.adjective = 2;
    west.adjective = 3;
    east.adjective = 4;
    north.contents.items = {{2, 5, 0}};
    south.contents.items = {{3, 9, 3}};
    west.contents.items = {{8, 4, 3}};
    east.contents.items = {{11, 12, 1}};
    rock_all({{0, -2}, {0, 2}, {-2, 0}, {2, 0}});

    struct Corner {
        std::int32_t x, y;
        const MazeCell& first;  // the walk cell that asks for it first
        std::int32_t first_direction;
        const MazeCell& second;
        std::int32_t second_direction;
    };
    const std::array<Corner, 4> corners{{{-1, 1, south, WEST, west, SOUTH},
                                         {1, 1, south, EAST, east, SOUTH},
                                         {-1, -1, north, WEST, west, NORTH},
                                         {1, -1, north, EAST, east, NORTH}}};
    std::vector<MazeCell> expected, other;
    for (const Corner& c : corners) {
        expected.push_back(generated_from(c.first, c.x, c.y, c.first_direction));
        other.push_back(generated_from(c.second, c.x, c.y, c.second_direction));
        // Otherwise this layout could not tell the two orders apart.
        ASSERT_FALSE(same_cell(expected.back(), other.back())) << c.x << "," << c.y;
    }

    show_look_view();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const MazeCell* corner = find_cell(maze, corners[i].x, corners[i].y);
        ASSERT_NE(corner, nullptr);
        SCOPED_TRACE(std::to_string(corners[i].x) + "," + std::to_string(corners[i].y));
        expect_same_cell(*corner, expected[i]);
    }
    EXPECT_EQ(cell_count(), 13u);
}

std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(LookViewAtStartUp, MapIsNineRowsOfElevenWithThePlayerInTheMiddle)
{
    GameRun run = run_game("quit\n");
    ASSERT_EQ(run.exit_code, 0);
    // The view sits between the help text and the first prompt.
    const std::string after_help = "Beware, food is very expensive here.\n\n";
    std::size_t begin = run.out.find(after_help);
    ASSERT_NE(begin, std::string::npos);
    begin += after_help.size();
    std::size_t end = run.out.find("[life:1000]> ", begin);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> lines =
        split_lines(std::string_view(run.out).substr(begin, end - begin));

    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0].substr(11, 8), " | In a ");
    EXPECT_EQ(lines[1].substr(11, 9), " | Exits:");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        SCOPED_TRACE(line);
        ASSERT_GE(line.size(), 13u);
        // The bar stands in one column; a row alone ends at it.
        EXPECT_EQ(line.substr(11, 2), " |");
        EXPECT_TRUE(line.size() == 13 || line[13] == ' ');
        std::string_view row = std::string_view(line).substr(0, 11);
        if (i >= 9) {
            EXPECT_EQ(row, BLANK_ROW);
            continue;
        }
        EXPECT_EQ(row.find_first_not_of(" #ci.@"), std::string_view::npos);
        EXPECT_EQ(row.find('@'), i == 4 ? 5 : std::string_view::npos);
    }
}

}  // namespace
}  // namespace starveling::testing

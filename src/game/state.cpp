// The one game being played, and whole games traded, copied and turned into bytes.
#include "game/state.h"

#include <type_traits>
#include <utility>

#include "core/random.h"
#include "game/reach.h"
#include "game/rules.h"
#include "items/pile_bytes.h"
#include "maze/store.h"
#include "maze/store_bytes.h"

namespace starveling {

GameState active_game;

namespace {

// The draws move the active game's own field from the start.
[[maybe_unused]] const bool random_handed_over = (random_keep_state_in(active_game.random), true);

// What each kind of field copies as, is written as and is read as.
template <class Field>
void copy_field(Field& to, const Field& from)
{
    to = from;
}
void copy_field(Maze& to, const Maze& from) { to = copy_maze(from); }

void put_field(std::string& out, std::int32_t value) { put_i32(out, value); }
void put_field(std::string& out, std::uint64_t value) { put_u64(out, value); }
void put_field(std::string& out, const ItemPile& pile) { put_pile(out, pile); }
void put_field(std::string& out, const Maze& cells) { put_maze(out, cells); }

template <class Field>
void swap_field(Field& a, Field& b) noexcept
{
    static_assert(std::is_nothrow_swappable_v<Field>);
    std::swap(a, b);
}
void swap_field(Maze& a, Maze& b) noexcept { swap_mazes(a, b); }

// Each is read with the game so far, and held to what a game reaches (game/reach.h).
void read_field(ByteReader& reader, std::int32_t& value, const GameState& /*game*/)
{
    value = read_i32(reader);
}
void read_field(ByteReader& reader, std::uint64_t& value, const GameState& /*game*/)
{
    value = read_u64(reader);
}
void read_field(ByteReader& reader, ItemPile& pile, const GameState& /*game*/)
{
    pile = read_pile(reader, PILE_LIMITS);
}
// Life comes before the maze, whose limits are reckoned from it: it is
// bounded first, so that a life no game has cannot ask for a larger maze.
void read_field(ByteReader& reader, Maze& cells, const GameState& game)
{
    if (game.life > START_LIFE || game.life < LIFE_FLOOR)
        refuse(reader, "life is beyond what a game reaches");
    cells = read_maze(reader, maze_limits(game.life));
}

template <class Visit, class To, class From, std::size_t... I>
void visit_each_pair(const To& to, const From& from, Visit& visit,
                     std::index_sequence<I...> /*positions*/)
{
    (visit(std::get<I>(to), std::get<I>(from)), ...);
}

// Calls visit on the matching fields of two games, in the order of game_fields.
template <class Visit>
void visit_field_pairs(GameState& to, const GameState& from, Visit visit)
{
    auto to_fields = game_fields(to);
    visit_each_pair(to_fields, game_fields(from), visit,
                    std::make_index_sequence<std::tuple_size_v<decltype(to_fields)>>{});
}

}  // namespace

MazeCell& player_cell() { return cell_at(maze, pos_x, pos_y, default_cell, NORTH); }

const MazeCell& player_cell_as_made()
{
    static const MazeCell nowhere;
    const MazeCell* found = find_cell(maze, pos_x, pos_y);
    return found != nullptr ? *found : nowhere;
}

// A fresh game is the starting state, said once; the old game leaves with it.
void reset_game_state()
{
    GameState fresh;
    swap_game_state(fresh);
}

// Every field of the list changes hands, so none can be left behind; the
// default cell is the same in every game. The maze's table changes hands
// without being moved, which a swap of the whole record would do three times.
void swap_game_state(GameState& saved) noexcept
{
    auto active_fields = game_fields(active_game);
    auto swap_pair = [](auto& active, auto& held) { swap_field(active, held); };
    visit_each_pair(active_fields, game_fields(saved), swap_pair,
                    std::make_index_sequence<std::tuple_size_v<decltype(active_fields)>>{});
}

GameState copy_game_state(const GameState& saved)
{
    GameState copy;
    visit_field_pairs(copy, saved, [](auto& to, const auto& from) { copy_field(to, from); });
    return copy;
}

void put_game_state(std::string& out, const GameState& saved)
{
    std::apply([&](const auto&... field) { (put_field(out, field), ...); }, game_fields(saved));
}

GameState read_game_state(ByteReader& reader)
{
    GameState saved;
    std::apply([&](auto&... field) { (read_field(reader, field, saved), ...); },
               game_fields(saved));
    return saved;
}

}  // namespace starveling

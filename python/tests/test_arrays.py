"""The fixed action space, the observation arrays and the pool, against the game's own text."""

import math
import pickle
import re

import numpy as np
import pytest

import starveling
from conftest import GAME_NAMES, recorded_lines

ACTIONS = starveling.ACTIONS
FIXED = ["n", "s", "w", "e", "open", "get all", "drop all", "l", "i", "quit"]
THINGS = 16


def test_the_slots_are_fixed_and_named():
    assert list(ACTIONS[:10]) == FIXED
    assert list(ACTIONS[10:]) == [f"get #{j}" for j in range(THINGS)] + [
        f"drop #{j}" for j in range(THINGS)]


def slot_lines(actions):
    """The lines of valid_actions() that slots stand for, in slot order."""
    gets = [a for a in actions if a.startswith("get ") and a != "get all"]
    drops = [a for a in actions if a.startswith("drop ") and a != "drop all"]
    lines = {k: a for k, a in enumerate(FIXED) if a in actions}
    lines.update({10 + j: a for j, a in enumerate(gets[:THINGS])})
    lines.update({10 + THINGS + j: a for j, a in enumerate(drops[:THINGS])})
    return lines


def check_mask(game, play_every_slot):
    mask = game.action_mask()
    assert mask.dtype == np.bool_ and mask.shape == (len(ACTIONS),)
    expected = slot_lines(game.valid_actions())
    assert set(np.flatnonzero(mask)) == set(expected)
    for slot in range(len(ACTIONS)):
        if not mask[slot]:
            with pytest.raises(ValueError, match="masked"):
                game.action_line(slot)
            if play_every_slot:
                with pytest.raises(RuntimeError if game.over else ValueError):
                    game.clone().step(slot)
            continue
        assert game.action_line(slot) == expected[slot]
        if play_every_slot:
            by_slot, by_line = game.clone(), game.clone()
            assert by_slot.step(slot) == by_line.step(expected[slot])
            assert pickle.dumps(by_slot) == pickle.dumps(by_line)
    return mask


@pytest.mark.parametrize("name", GAME_NAMES)
def test_the_mask_is_valid_actions_along_every_recorded_game(name):
    game = starveling.Game()
    for line in recorded_lines(name):
        check_mask(game, play_every_slot=True)
        if game.step(line.decode())[2]:
            break
    mask = check_mask(game, play_every_slot=True)
    assert not (game.over and mask.any())


def random_slot(rng, mask):
    return int(rng.choice(np.flatnonzero(mask)))


@pytest.mark.parametrize("seed", range(6))
def test_the_mask_is_valid_actions_along_random_games(seed):
    rng = np.random.default_rng(seed)
    game = starveling.Game()
    # Quitting early would end the walk: quit only once in a while.
    for turn in range(400):
        mask = check_mask(game, play_every_slot=turn % 25 == 0)
        if game.over:
            game.reset()
            continue
        mask[FIXED.index("quit")] = turn % 150 == 149
        game.step(random_slot(rng, mask))


def test_a_game_that_is_over_masks_every_slot():
    game = starveling.Game()
    game.step(FIXED.index("quit"))
    assert not game.action_mask().any()
    with pytest.raises(RuntimeError, match="over"):
        game.step(FIXED.index("l"))


@pytest.mark.parametrize("slot", [-1, len(ACTIONS), 10 ** 30])
def test_a_slot_out_of_range_is_refused(slot):
    game = starveling.Game()
    with pytest.raises((ValueError, OverflowError)):
        game.step(slot)
    with pytest.raises((ValueError, OverflowError)):
        game.action_line(slot)
    assert game.steps == 0 and game.step("!")[0].startswith("what?")


GLYPHS = {" ": 0, "#": 1, ".": 2, "c": 3, "i": 4}


def look_map(game):
    """The look view's map, 11 wide and 9 high, as the game prints it."""
    rows = [line[:11] for line in game.clone().step("l")[0].split("\n")[:9]]
    assert all(len(row) == 11 for row in rows), rows
    return rows


def inventory_cost(game):
    reply = game.clone().step("i")[0]
    return int(re.search(r"wear you down (-?\d+) points", reply).group(1))


def check_observation(game):
    seen = game.observe()
    assert seen["map"].shape == (11, 11) and seen["map"].dtype == np.uint8
    # The window reaches a row further north and south than the printed map.
    for row, printed in enumerate(look_map(game)):
        for column, glyph in enumerate(printed):
            if (row, column) != (4, 5):
                assert seen["map"][row + 1, column] == GLYPHS[glyph], (row, column, printed)
    life, x, y, worth, weight, cost, here, carried = seen["scalars"]
    actions = game.valid_actions()
    info_worth = game.clone().step("l")[4]["worth"]
    assert (life, (x, y), worth) == (game.life, game.position, info_worth)
    assert cost == inventory_cost(game) == math.floor(weight + 1)
    assert here == sum(a.startswith("get ") and a != "get all" for a in actions)
    assert carried == sum(a.startswith("drop ") and a != "drop all" for a in actions)
    for side, count in (("here", here), ("carried", carried)):
        filled = seen[f"{side}_mask"]
        assert list(filled) == [j < count for j in range(THINGS)]
        assert (seen[side][~filled] == 0).all() and (seen[side][filled] > 0).all()
    if carried <= THINGS:
        assert seen["carried"][:, 0].sum() == pytest.approx(worth)
        assert seen["carried"][:, 1].sum() == pytest.approx(weight)
    return seen


@pytest.mark.parametrize("name", GAME_NAMES)
def test_observe_agrees_with_the_views_and_changes_nothing(name):
    game, twin = starveling.Game(), starveling.Game()
    for line in recorded_lines(name):
        if game.over:
            break
        check_observation(game)
        assert pickle.dumps(game) == pickle.dumps(twin)
        game.step(line.decode())
        twin.step(line.decode())


def test_the_things_here_are_what_get_all_carries_off():
    game = starveling.Game()
    for line in ["e", "e"] + ["pry"] * 6:
        game.step(line)
    before = check_observation(game)
    assert before["scalars"][6] > 0
    game.step("get all")
    after = check_observation(game)
    assert after["scalars"][3] == pytest.approx(
        before["scalars"][3] + before["here"][:, 0].sum())


def mirror_step(game, slot):
    """One game stepped as the pool steps it, with next-step autoreset."""
    if game.over or game.steps == game.max_steps:
        observation, info = game.reset()
        return observation, 0.0, False, False, info
    return game.step(slot)


def rows_equal(arrays, i, single):
    return all(np.array_equal(arrays[key][i], single[key]) for key in single)


@pytest.mark.parametrize("n, limit", [(1, None), (5, 40), (8, 7)])
def test_the_pool_steps_as_separate_games_do_autoreset_included(n, limit):
    pool = starveling.Pool(n, max_steps=limit, text=True)
    games = [starveling.Game(max_steps=limit) for _ in range(n)]
    observations, info = pool.reset()
    assert observations["text"] == [game.reset()[0] for game in games]
    rng = np.random.default_rng(n)
    restarts = 0
    for turn in range(120):
        masks = pool.action_masks()
        assert masks.shape == (n, len(ACTIONS))
        slots = []
        for i, game in enumerate(games):
            assert np.array_equal(masks[i], game.action_mask())
            assert rows_equal(observations, i, game.observe())
            mask = masks[i].copy()
            mask[FIXED.index("quit")] &= turn % 30 == 29
            slots.append(random_slot(rng, mask) if mask.any() else 0)
        observations, reward, terminated, truncated, info = pool.step(np.array(slots))
        for i, game in enumerate(games):
            restarts += game.over or game.steps == limit
            text, expected_reward, ended, cut, expected_info = mirror_step(game, slots[i])
            assert observations["text"][i] == text
            assert (reward[i], terminated[i], truncated[i]) == (expected_reward, ended, cut)
            assert (info["life"][i], info["x"][i], info["y"][i]) == (
                expected_info["life"], expected_info["x"], expected_info["y"])
            assert info["worth"][i] == expected_info["worth"]
            assert info["survived"][i] == expected_info.get("survived", False)
    assert restarts > 0 or n == 1


def test_the_pool_refuses_bad_actions_before_moving_any_game():
    pool = starveling.Pool(3)
    pool.reset()
    before = [pickle.dumps(game) for game in pool.games]
    closed = int(np.flatnonzero(~pool.action_masks()[2])[0])
    for actions, error in [([0, 0, closed], ValueError), ([0, 0], ValueError),
                           ([0, 0, 99], ValueError), ([0.0, 0.0, 0.0], TypeError),
                           ("abc", TypeError), ([[0, 0, 0]], ValueError)]:
        with pytest.raises(error):
            pool.step(np.array(actions) if not isinstance(actions, str) else actions)
    assert [pickle.dumps(game) for game in pool.games] == before


def test_the_pools_games_are_copies_that_pickle():
    pool = starveling.Pool(2, max_steps=9)
    pool.reset()
    pool.step([0, 3])
    assert len(pool.games) == 2
    second = pool.games[1]
    assert isinstance(second, starveling.Game) and second.position == (1, 0)
    assert second.max_steps == 9 and second.steps == 1
    second.step("w")
    assert pool.games[1].position == (1, 0)
    assert pickle.loads(pickle.dumps(pool.games[-1])).position == (1, 0)
    with pytest.raises(IndexError):
        pool.games[2]


def test_observe_false_leaves_the_arrays_out():
    pool = starveling.Pool(2, observe=False)
    observations, _ = pool.reset()
    assert observations == {}
    assert pool.step([0, 0])[1].shape == (2,)

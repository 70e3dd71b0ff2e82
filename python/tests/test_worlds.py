"""Worlds: world 0 is the console program's maze, byte for byte; another is another maze, kept."""

import pickle

import numpy as np
import pytest

import starveling
from conftest import GAME_NAMES, recorded_lines, recording

WALK = ["e", "e", "n", "l", "s", "s", "w", "w", "w", "pry", "pry", "ga", "i"]


def printed(game, lines):
    out = [game.reset()[0]]
    for line in lines:
        if game.over:
            break
        out.append(game.step(line)[0])
    return b"".join(out)


@pytest.mark.parametrize("name", GAME_NAMES)
def test_world_0_plays_every_recording(name):
    game = starveling.Game(binary=True, world=0)
    out = printed(game, recorded_lines(name))
    if not game.over:
        out += game.end()
    assert out == recording(name)


def test_world_0_saves_the_bytes_a_game_without_worlds_saved():
    # The bytes end with the maze, as before: no number of a world follows.
    plain, zero = starveling.Game(binary=True), starveling.Game(binary=True, world=0)
    for game in (plain, zero):
        printed(game, WALK)
    assert plain.__getstate__()[1] == zero.__getstate__()[1]
    other = starveling.Game(binary=True, world=5)
    printed(other, WALK)
    assert other.__getstate__()[1].endswith((5).to_bytes(4, "little"))


def test_another_world_is_another_maze_the_same_every_time():
    starts = {world: printed(starveling.Game(binary=True, world=world), WALK)
              for world in (0, 1, 2, 2 ** 32 - 1)}
    assert len(set(starts.values())) == 4
    assert printed(starveling.Game(binary=True, world=2), WALK) == starts[2]


def test_a_world_stays_through_reset_copies_and_pickle():
    game = starveling.Game(binary=True, world=77)
    expected = printed(game, WALK)
    assert printed(game, WALK) == expected and game.world == 77
    half = starveling.Game(binary=True, world=77)
    printed(half, WALK[:5])
    for copy in (half.clone(), pickle.loads(pickle.dumps(half))):
        assert copy.world == 77
        rest = b"".join(copy.step(line)[0] for line in WALK[5:])
        assert expected.endswith(rest)
        assert printed(copy, WALK) == expected


def test_a_pool_plays_its_world():
    pool = starveling.Pool(3, world=9, text=True)
    observations, _ = pool.reset()
    game = starveling.Game(world=9)
    assert observations["text"] == [game.reset()[0]] * 3
    for line in ("e", "n", "w"):
        slot = starveling.ACTIONS.index(line)
        if game.action_mask()[slot]:
            observations = pool.step(np.full(3, slot))[0]
            assert observations["text"] == [game.step(slot)[0]] * 3
    assert pool.games[0].world == 9


@pytest.mark.parametrize("world, error", [(-1, ValueError), (2 ** 32, ValueError),
                                          ("1", TypeError), (1.0, TypeError)])
def test_a_world_that_is_no_number_of_one_is_refused(world, error):
    with pytest.raises(error):
        starveling.Game(world=world)
    with pytest.raises(error):
        starveling.Pool(1, world=world)


def test_bytes_that_name_world_0_are_refused():
    state = list(starveling.Game().__getstate__())
    state[1] += bytes(4)
    with pytest.raises(ValueError):
        starveling.Game().__setstate__(tuple(state))

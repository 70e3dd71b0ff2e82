"""Gymnasium's conventions where the module keeps them: the pool's reset of chosen games in
chosen worlds, refusals before reset, pickles and games put in, Env's arrays and render,
quiet games, and the observation's description."""

import inspect
import pickle

import numpy as np
import pytest

import starveling
import starveling.workers
from conftest import GAME_NAMES, recorded_lines

ACTIONS = starveling.ACTIONS
QUIT = ACTIONS.index("quit")
LOOK = ACTIONS.index("l")


def random_slots(rng, masks, quit_now=False):
    """An allowed slot for each row (look where none is), quit only when asked."""
    allowed = masks.copy()
    allowed[:, QUIT] &= quit_now
    allowed[~allowed.any(axis=1), LOOK] = True
    return (rng.random(allowed.shape) + allowed).argmax(axis=1)


def mirror_step(game, slot):
    """One game stepped as a pool steps it, with next-step autoreset."""
    if game.over or game.steps == game.max_steps:
        observation, info = game.reset()
        return observation, 0.0, False, False, info
    return game.step(int(slot))


def same_as_games(pool_result, games, texts):
    """A pool's reset or step result against each game's, row by row."""
    observations, info = pool_result[0], pool_result[-1]
    for i, (game, text) in enumerate(zip(games, texts)):
        seen = game.observe()
        for key in seen:
            assert np.array_equal(observations[key][i], seen[key]), (i, key)
        if text is not None:
            assert observations["text"][i] == text
        assert (info["life"][i], info["x"][i], info["y"][i]) == (game.life, *game.position)


def pickled(game):
    return pickle.dumps(game)


# --- Before the first reset ---------------------------------------------------------------------

@pytest.mark.parametrize("workers", [1, 2])
def test_a_pool_never_reset_refuses_to_step_and_shows_the_games_reset_would_start(workers):
    with starveling.Pool(3, max_steps=7, worlds=[0, 4, 0], workers=workers) as pool:
        with pytest.raises(RuntimeError, match="game 0 was never started"):
            pool.step([LOOK] * 3)
        fresh = starveling.Game(max_steps=7, world=4)
        unstarted = pool.games[1]
        assert pickled(unstarted) == pickled(fresh)
        assert unstarted.step("n") == fresh.step("n")
        pool.reset(options={"reset_mask": np.array([True, False, True])})
        with pytest.raises(RuntimeError, match="game 1 was never started"):
            pool.step([LOOK] * 3)
        assert pool.games[2].steps == 0
        pool.reset(options={"reset_mask": np.array([False, True, False])})
        assert pool.step([LOOK] * 3)[4]["life"].tolist() == [1000] * 3


def test_init_on_a_live_pool_starts_it_afresh_with_its_new_arguments():
    pool = starveling.Pool(3, max_steps=5)
    pool.reset()
    pool.step([LOOK] * 3)
    pool.__init__(2, world=7)
    assert len(pool) == 2 and pool.max_steps is None and pool.worlds.tolist() == [7, 7]
    with pytest.raises(RuntimeError, match="never started"):
        pool.step([LOOK] * 2)
    observations, _ = pool.reset()
    game = starveling.Game(world=7)
    game.reset()
    assert np.array_equal(observations["map"][1], game.observe()["map"])
    with pytest.raises(ValueError, match="workers"):
        pool.__init__(2, workers=2)


# --- Reset: seeds, chosen games, worlds -----------------------------------------------------------

@pytest.mark.parametrize("workers", [1, 2])
def test_a_partial_reset_starts_the_chosen_games_in_their_worlds_and_leaves_the_rest(workers):
    n, limit = 5, 6
    rng = np.random.default_rng(3)
    games = [starveling.Game(max_steps=limit) for _ in range(n)]
    with starveling.Pool(n, max_steps=limit, text=True, workers=workers) as pool:
        same_as_games(pool.reset(), games, [game.reset()[0] for game in games])
        for turn in range(4):
            slots = random_slots(rng, pool.action_masks(), quit_now=False)
            if turn == 3:
                slots[1] = QUIT  # game 1 ends, and is left out of the reset below
            texts = [mirror_step(game, slot)[0] for game, slot in zip(games, slots)]
            same_as_games(pool.step(slots), games, texts)
        chosen = np.array([True, False, True, False, False])
        worlds = np.array([11, 99, 12, 99, 99])
        ended = [game.over or game.steps == limit for game in games]
        assert ended[1] and not chosen[1]
        observations, info = pool.reset(options={"reset_mask": chosen, "worlds": worlds})
        texts = []
        for i, game in enumerate(games):
            if chosen[i]:
                game.__init__(max_steps=limit, world=int(worlds[i]))
                texts.append(game.reset()[0])
            else:
                texts.append("")
        same_as_games((observations, info), games, texts)
        assert not info["survived"].any()
        assert pool.worlds.tolist() == [11, 0, 12, 0, 0]
        assert [pool.games[i].world for i in range(n)] == [11, 0, 12, 0, 0]
        # A game left alone that had ended still starts afresh on the next step.
        for turn in range(8):
            slots = random_slots(rng, pool.action_masks())
            for i in range(n):
                if turn == 0 and not chosen[i] and ended[i]:
                    assert not pool.action_masks()[i].any() or games[i].steps == limit
            results = [mirror_step(game, slot) for game, slot in zip(games, slots)]
            stepped = pool.step(slots)
            same_as_games(stepped, games, [result[0] for result in results])
            assert stepped[1].tolist() == [result[1] for result in results]
            assert stepped[2].tolist() == [result[2] for result in results]
            assert stepped[3].tolist() == [result[3] for result in results]
        assert [pickled(pool.games[i]) for i in range(n)] == [pickled(game) for game in games]


def test_per_game_worlds_are_the_games_of_those_worlds():
    worlds = [0, 5, 2 ** 32 - 1]
    pool = starveling.Pool(3, worlds=np.array(worlds), text=True)
    observations, _ = pool.reset()
    assert observations["text"] == [starveling.Game(world=w).reset()[0] for w in worlds]
    assert pool.worlds.tolist() == worlds and pool.worlds.dtype == np.uint32
    assert [game.world for game in pool.games] == worlds
    observations, _ = pool.reset(options={"worlds": [3, 3, 3]})
    assert observations["text"] == [starveling.Game(world=3).reset()[0]] * 3


@pytest.mark.parametrize("arguments, error", [
    (dict(worlds=[1, 2]), ValueError),
    (dict(worlds=[1, 2, -1]), ValueError),
    (dict(worlds=[1, 2, 2 ** 32]), ValueError),
    (dict(worlds=[1.0, 2.0, 3.0]), TypeError),
    (dict(worlds=["a", "b", "c"]), TypeError),
    (dict(worlds=[1, 2, 3], world=4), ValueError),
])
def test_worlds_that_are_not_one_for_each_game_are_refused(arguments, error):
    with pytest.raises(error):
        starveling.Pool(3, **arguments)


@pytest.mark.parametrize("seed, options, error", [
    ("1", None, TypeError),
    (1.5, None, TypeError),
    (True, None, TypeError),
    (-1, None, ValueError),
    ([1, 2], None, ValueError),
    ([1, "2", 3], None, TypeError),
    (None, [("reset_mask", None)], TypeError),
    (None, {"reset_mask": [1, 0, 1]}, TypeError),
    (None, {"reset_mask": np.array([True, False])}, ValueError),
    (None, {"worlds": [1, 2]}, ValueError),
    (None, {"worlds": [1.5, 2, 3]}, TypeError),
])
@pytest.mark.parametrize("workers", [1, 2])
def test_a_reset_with_odd_arguments_is_refused_and_starts_nothing(seed, options, error, workers):
    with starveling.Pool(3, workers=workers) as pool:
        with pytest.raises(error):
            pool.reset(seed=seed, options=options)
        with pytest.raises(RuntimeError, match="never started"):
            pool.step([LOOK] * 3)


def test_a_seed_changes_nothing_and_unknown_options_are_ignored():
    pool = starveling.Pool(3, text=True)
    plain = pool.reset()[0]["text"]
    for seed in (0, 12345, np.int64(7), [1, None, 3]):
        assert pool.reset(seed=seed, options={"any": "thing"})[0]["text"] == plain


# --- Gymnasium's names ---------------------------------------------------------------------------

def test_a_pool_reads_the_same_arguments_in_one_process_and_over_workers():
    names = ["n", "max_steps", "world", "text", "observe", "workers", "worlds", "copy", "context",
             "spin"]
    assert list(inspect.signature(starveling.Pool).parameters) == names
    assert list(inspect.signature(starveling.workers.WorkerPool).parameters) == names
    # What only workers use changes nothing in one process.
    pool = starveling.Pool(2, copy=False, context="spawn")
    assert type(pool) is starveling.Pool and len(pool.reset()[1]["life"]) == 2


@pytest.mark.parametrize("workers", [1, 3])
def test_a_pool_says_how_it_resets_and_takes_async_steps_in_order(workers):
    pool = starveling.Pool(4, workers=workers)
    assert pool.num_envs == len(pool) == 4
    assert pool.autoreset_mode is starveling.AutoresetMode.NEXT_STEP
    assert pool.metadata["autoreset_mode"].value == "NextStep"
    pool.reset()
    with pytest.raises(RuntimeError, match="no step is under way"):
        pool.step_wait()
    pool.step_async([LOOK] * 4)
    with pytest.raises(RuntimeError, match="under way"):
        pool.step_async([LOOK] * 4)
    observations, reward, terminated, truncated, info = pool.step_wait()
    assert reward.tolist() == [0.0] * 4 and info["life"].tolist() == [1000] * 4
    pool.close()
    pool.close()


def test_the_observation_is_described_as_a_network_takes_it():
    assert list(starveling.OBSERVATION) == list(starveling.Game().observe())
    game = starveling.Game(max_steps=300)
    rng = np.random.default_rng(0)
    for _ in range(300):
        seen = game.observe()
        for key, field in starveling.OBSERVATION.items():
            assert seen[key].shape == field.shape and seen[key].dtype == np.dtype(field.dtype), key
            assert (seen[key] >= field.low).all() and (seen[key] <= field.high).all(), key
        if game.steps == 300:
            break
        game.step(int(random_slots(rng, game.action_mask()[None])[0]))
    pool = starveling.Pool(2)
    for key, array in pool.reset()[0].items():
        assert array.shape == (2,) + starveling.OBSERVATION[key].shape


# --- Pickles and games put in --------------------------------------------------------------------

def stepped_pool(workers):
    """A pool partway: per-game worlds, a limit, some games ended and waiting to start afresh."""
    pool = starveling.Pool(6, max_steps=5, worlds=[0, 1, 2, 0, 1, 2], text=True, workers=workers)
    pool.reset()
    rng = np.random.default_rng(8)
    for turn in range(7):
        pool.step(random_slots(rng, pool.action_masks(), quit_now=turn == 3))
    return pool, rng


@pytest.mark.parametrize("workers", [1, 3])
def test_a_pickled_pool_goes_on_as_the_pool_would(workers):
    pool, rng = stepped_pool(workers)
    copy = pickle.loads(pickle.dumps(pool))
    assert type(copy) is type(pool)
    if workers > 1:
        assert len(copy.workers) == workers
    assert copy.worlds.tolist() == pool.worlds.tolist() and copy.max_steps == 5
    assert [pickled(g) for g in copy.games] == [pickled(g) for g in pool.games]
    assert np.array_equal(copy.action_masks(), pool.action_masks())
    # The games it held, played one by one as the pool plays them, autoresets and all.
    games = list(pool.games)
    for _ in range(8):
        slots = random_slots(rng, pool.action_masks())
        ours, theirs = pool.step(slots), copy.step(slots)
        singles = [mirror_step(game, slot) for game, slot in zip(games, slots)]
        assert ours[0]["text"] == theirs[0]["text"] == [single[0] for single in singles]
        for a, b, column in zip(ours[1:4], theirs[1:4], list(zip(*singles))[1:4]):
            assert np.array_equal(a, b) and a.tolist() == list(column)
    pool.close()
    copy.close()


def test_a_pool_never_started_pickles_as_one():
    pool = pickle.loads(pickle.dumps(starveling.Pool(2, max_steps=9, worlds=[4, 5], observe=False)))
    assert pool.worlds.tolist() == [4, 5] and pool.max_steps == 9 and not pool.observe
    with pytest.raises(RuntimeError, match="never started"):
        pool.step([LOOK, LOOK])
    pool.reset()
    assert [game.world for game in pool.games] == [4, 5]


@pytest.mark.parametrize("state", [
    None, {}, {"text": False, "observe": True, "max_steps": None, "games": []},
    {"text": False, "observe": True, "max_steps": None, "games": ["x"]},
    {"text": 0, "observe": True, "max_steps": None, "games": [0]},
    {"text": False, "observe": True, "max_steps": 0, "games": [0]},
    {"text": False, "observe": True, "max_steps": None, "games": [-1]},
    {"text": False, "observe": True, "max_steps": None, "games": [0], "more": 1},
])
def test_a_pool_state_no_pool_gave_is_refused(state):
    with pytest.raises(ValueError, match="not a pickled starveling pool"):
        starveling._pool_from_state(state)


@pytest.mark.parametrize("workers", [1, 2])
def test_a_game_put_into_a_pool_goes_on_there_and_one_that_is_over_starts_afresh(workers):
    pool = starveling.Pool(3, max_steps=50, text=True, workers=workers)
    pool.reset()
    walker, over = starveling.Game(max_steps=9, world=4), starveling.Game()
    for line in ("e", "e", "pry", "pry"):
        walker.step(line)
    over.step("quit")
    before = walker.clone()
    pool.set_game(-1, walker)
    pool.set_game(0, over)
    walker.step("n")  # the pool holds a copy
    assert pickled(pool.games[2]) == pickled(before)
    assert pool.worlds.tolist() == [0, 0, 4]
    assert np.array_equal(pool.action_masks()[2], before.action_mask())
    assert not pool.action_masks()[0].any()
    slot = int(np.flatnonzero(before.action_mask())[0])
    observations, reward, terminated, truncated, info = pool.step([0, LOOK, slot])
    assert observations["text"][0] == starveling.Game().reset()[0] and reward[0] == 0.0
    assert observations["text"][2] == before.step(slot)[0]
    assert pool.games[2].steps == 5 and pool.games[2].max_steps == 9
    with pytest.raises(TypeError):
        pool.set_game(1, "n")
    with pytest.raises(IndexError):
        pool.set_game(3, walker)
    with pytest.raises(TypeError, match="never made"):
        pool.set_game(1, starveling.Game.__new__(starveling.Game))
    pool.close()


# --- One game: quiet, and behind Env -------------------------------------------------------------

@pytest.mark.parametrize("name", GAME_NAMES)
def test_a_quiet_game_plays_the_same_game_and_prints_nothing(name):
    loud, quiet = starveling.Game(), starveling.Game(text=False)
    assert quiet.text is False and loud.text is True
    assert quiet.reset() == ("", loud.reset()[1])
    for line in recorded_lines(name):
        if loud.over:
            break
        heard, said = loud.step(line.decode()), quiet.step(line.decode())
        assert said == ("",) + heard[1:]
        assert np.array_equal(quiet.action_mask(), loud.action_mask())
        assert quiet.__getstate__()[1] == loud.__getstate__()[1]
    for copy in (quiet.clone(), pickle.loads(pickle.dumps(quiet))):
        assert copy.text is False and copy.__getstate__()[1] == loud.__getstate__()[1]
    if not loud.over:
        assert quiet.end() == "" and loud.end() != ""
    assert starveling.Game(binary=True, text=False).reset()[0] == b""


def test_a_loud_games_pickle_is_as_it_was():
    # Five fields, as every pickle before quiet games held.
    assert len(starveling.Game().__getstate__()) == 5
    assert len(starveling.Game(text=False).__getstate__()) == 6


def test_env_gives_arrays_and_the_mask_when_asked():
    env, twin = starveling.Env(observations="arrays", max_steps=40), starveling.Game(max_steps=40)
    assert env.game.text is False
    observation, info = env.reset()
    twin.reset()
    rng = np.random.default_rng(1)
    for _ in range(40):
        assert observation.keys() == twin.observe().keys()
        assert all(np.array_equal(observation[k], twin.observe()[k]) for k in observation)
        assert np.array_equal(info["action_mask"], twin.action_mask())
        slot = int(random_slots(rng, info["action_mask"][None])[0])
        observation, reward, terminated, truncated, info = env.step(slot)
        expected = twin.step(slot)
        assert (reward, terminated, truncated) == expected[1:4]
        assert {k: v for k, v in info.items() if k != "action_mask"} == expected[4]
        if terminated or truncated:
            break
    assert env.render() is None


@pytest.mark.parametrize("observations", ["text", "arrays"])
def test_env_renders_the_text_of_the_last_step_as_ansi(observations):
    with starveling.Env(observations=observations, render_mode="ansi", binary=True) as env:
        assert env.render() is None
        env.reset()
        assert env.render() == starveling.Game().reset()[0]
        env.step("n")
        game = starveling.Game()
        assert env.render() == game.step("n")[0]
    assert starveling.Env.metadata["render_modes"] == ["ansi"]


def test_env_plays_the_world_its_options_name_from_then_on():
    env = starveling.Env(max_steps=3)
    assert env.reset(options={"world": 5})[0] == starveling.Game(world=5).reset()[0]
    assert env.game.world == 5 and env.game.max_steps == 3
    assert env.reset()[0] == starveling.Game(world=5).reset()[0]
    with pytest.raises(ValueError):
        env.reset(options={"world": -1})


@pytest.mark.parametrize("arguments, error", [
    (dict(seed="1"), TypeError), (dict(seed=1.0), TypeError), (dict(seed=True), TypeError),
    (dict(seed=-3), ValueError), (dict(seed=[1]), TypeError), (dict(options=["world"]), TypeError),
])
def test_env_refuses_a_seed_of_the_wrong_type(arguments, error):
    env = starveling.Env()
    with pytest.raises(error):
        env.reset(**arguments)
    assert env.reset(seed=np.int32(3))[0] == starveling.Game().reset()[0]


@pytest.mark.parametrize("arguments", [dict(observations="pixels"), dict(render_mode="human")])
def test_env_refuses_modes_it_has_not(arguments):
    with pytest.raises(ValueError):
        starveling.Env(**arguments)

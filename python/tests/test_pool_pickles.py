"""The pool's pickle as a stranger may hand it over: real pickles broken thousands of ways, each
giving back a working pool or a clean refusal, in bounded time; and the reader's limits."""

import collections
import contextlib
import multiprocessing
import pickle
import random
import resource
import signal
import traceback

import numpy as np
import pytest

import starveling

ACTIONS = starveling.ACTIONS
LOOK = ACTIONS.index("l")
QUIT = ACTIONS.index("quit")
REFUSAL = "not a pickled starveling pool"
GAME_REFUSAL = "not a pickled starveling game"
# What pickle itself raises for bytes it cannot read, besides the readers' ValueError.
UNREADABLE = (pickle.UnpicklingError, EOFError, ValueError, TypeError, LookupError,
              AttributeError, ImportError, OverflowError)


class Expired(Exception):
    pass


@contextlib.contextmanager
def alarm(seconds, case):
    """A case that hangs fails after seconds, named, rather than stopping the run."""
    def expired(signum, frame):
        raise Expired(f"no answer within {seconds} s: {case}")

    previous = signal.signal(signal.SIGALRM, expired)
    signal.alarm(seconds)
    try:
        yield
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


@contextlib.contextmanager
def address_space(spare):
    """No allocation of more than spare bytes succeeds meanwhile: one that would take
    gigabytes fails at once, as MemoryError, rather than paging the machine out."""
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    with open("/proc/self/statm") as statm:
        used = int(statm.read().split()[0]) * resource.getpagesize()
    cap = used + spare if hard == resource.RLIM_INFINITY else min(used + spare, hard)
    resource.setrlimit(resource.RLIMIT_AS, (cap, hard))
    try:
        yield
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))


def in_pickle_alone(error):
    """True when error came from pickle's own code, no reader of ours called: pickle sizes
    its memo and a bytearray from the lengths the bytes claim."""
    return all(frame.filename == __file__ for frame in traceback.extract_tb(error.__traceback__))


def in_the_reader(error):
    return any(frame.name == "_pool_from_state"
               for frame in traceback.extract_tb(error.__traceback__))


def random_slots(rng, masks, quit_now):
    allowed = masks.copy()
    allowed[:, QUIT] &= quit_now
    allowed[~allowed.any(axis=1), LOOK] = True
    return (rng.random(allowed.shape) + allowed).argmax(axis=1)


def played(pool, rng, steps):
    for turn in range(steps):
        pool.step(random_slots(rng, pool.action_masks(), quit_now=turn % 4 == 2))
    return pool


def made_pools():
    """Pools as programs leave them: partway, with autoresets pending and done, several
    worlds and limits, text and quiet, some games never started, games put in."""
    rng = np.random.default_rng(35)
    walked = starveling.Pool(5, max_steps=6, worlds=[0, 1, 2, 7, 2**32 - 1], text=True)
    walked.reset()
    played(walked, rng, 9)
    quiet = starveling.Pool(3, observe=False, world=4)
    partial = starveling.Pool(4, max_steps=40, worlds=[3, 0, 5, 0])
    partial.reset(options={"reset_mask": np.array([True, False, True, False])})
    played_game = starveling.Game(max_steps=9, world=2, text=False)
    for line in ("e", "e", "pry"):
        played_game.step(line)
    partial.set_game(3, played_game)
    return {"walked": walked, "quiet": quiet, "partial": partial}


@pytest.fixture(scope="module")
def pools():
    return made_pools()


def same_pool(a, b):
    """Equal pools: the same modes, limit, worlds, games started, masks and games."""
    assert len(b) == len(a)
    assert (b.text, b.observe, b.max_steps) == (a.text, a.observe, a.max_steps)
    assert b.worlds.tolist() == a.worlds.tolist()
    assert b._started.tolist() == a._started.tolist()
    assert np.array_equal(b.action_masks(), a.action_masks())
    assert [pickle.dumps(g) for g in b.games] == [pickle.dumps(g) for g in a.games]


def sound_pool(pool):
    """A pool that a broken pickle still made (a flip in a world or a limit): one that pickles
    back to itself and plays."""
    same_pool(pool, pickle.loads(pickle.dumps(pool)))
    copy = pickle.loads(pickle.dumps(pool))
    copy.reset(options={"reset_mask": ~copy._started})
    copy.step(random_slots(np.random.default_rng(0), copy.action_masks(), quit_now=False))


# --- The pickle's bytes broken --------------------------------------------------------------------

def framing(data, pool):
    """The places in a pool's pickle outside its games' saved bytes: the pool's own state
    and pickle's framing, a small part of the whole."""
    inside = set()
    for game in pool.games:
        saved = game.__getstate__()[1]
        at = data.find(saved)
        if at >= 0:
            inside.update(range(at, at + len(saved)))
    return [i for i in range(len(data)) if i not in inside]


def broken(data, rnd, places):
    """data with a few bits flipped, cut short, or a run of bytes dropped or repeated, half
    the time in the pool's framing (places), half anywhere, a game's bytes among them."""
    data = bytearray(data)
    where = (lambda: rnd.choice(places)) if rnd.random() < 0.5 else (
        lambda: rnd.randrange(len(data)))
    how = rnd.randrange(4)
    if how == 0:
        for _ in range(rnd.randint(1, 3)):
            data[where()] ^= 1 << rnd.randrange(8)
    elif how == 1:
        del data[where():]
    else:
        start = where()
        run = data[start:start + rnd.randint(1, 16)]
        if how == 2:
            del data[start:start + len(run)]
        else:
            data[start:start] = run
    return bytes(data)


@pytest.mark.parametrize("protocol", [0, 2, pickle.HIGHEST_PROTOCOL])
@pytest.mark.parametrize("name", ["walked", "quiet", "partial"])
def test_broken_pickle_bytes_give_an_equal_pool_a_sound_one_or_a_refusal(pools, name, protocol):
    pool = pools[name]
    data = pickle.dumps(pool, protocol)
    rnd = random.Random(f"{name} {protocol}")
    # A flip in pickle's framing gives its own errors; in the state, ours; in a game's bytes,
    # the game's. Never anything else, a crash or a hang.
    places = framing(data, pool)
    seen = collections.Counter()
    for case in range(4000):
        mutated = broken(data, rnd, places)
        with alarm(10, f"{name}, protocol {protocol}, case {case}"), address_space(1 << 29):
            try:
                got = pickle.loads(mutated)
            except MemoryError as error:
                assert in_pickle_alone(error), f"case {case}: {mutated!r}"
                seen["pickle's memory"] += 1
                continue
            except UNREADABLE as error:
                said = str(error)
                if in_the_reader(error):
                    # Not a flipped name that called something else of ours: the reader's.
                    assert type(error) is ValueError and said.startswith(REFUSAL), error
                seen["ours" if said.startswith(REFUSAL) else
                     "the game's" if said.startswith(GAME_REFUSAL) else "pickle's"] += 1
                continue
            if not isinstance(got, starveling.Pool):
                seen["no pool"] += 1
                continue  # a flip into STOP hands back whatever pickle had built so far
            sound_pool(got)
            seen["pool"] += 1
    # Most cases break pickle's own framing; the rest reach the readers or make a pool.
    assert seen["pickle's"] < 4000, dict(seen)
    same_pool(pool, pickle.loads(data))


# --- The state broken, given to the reader -------------------------------------------------------

STRANGE = [None, True, False, 0, 1, -1, 2**32, 2**63, 2**40, np.int64(1), np.bool_(True),
           np.uint32(3), 1.0, "x", b"", [], (), {}, {"games": [0]}]


class Child(starveling.Game):
    pass


def odd_values():
    """Values no pickled pool holds where they are put."""
    unmade = starveling.Game.__new__(starveling.Game)
    return STRANGE + [unmade, Child(), starveling.Pool(1), [0] * ((1 << 20) + 1)]


def expected_pool(state):
    """The pool a state that is sound stands for, made by hand: Game entries put in, ints as
    the worlds of games not started."""
    games = state["games"]
    pool = starveling.Pool(len(games), max_steps=state["max_steps"], text=state["text"],
                           observe=state["observe"],
                           worlds=[g if type(g) is int else g.world for g in games])
    for i, game in enumerate(games):
        if type(game) is not int:
            pool.set_game(i, game)
    return pool


def mutated_state(state, rnd, odd):
    """A copy of state with one thing changed: a key, a value, an entry of games."""
    state = dict(state)
    games = list(state["games"])
    how = rnd.randrange(9)
    if how == 0:
        del state[rnd.choice(sorted(state))]
    elif how == 1:
        state[rnd.choice(["more", 0, "Games"])] = rnd.choice(odd)
    elif how == 2:
        state[rnd.choice(sorted(state))] = rnd.choice(odd)
    elif how == 3:
        games[rnd.randrange(len(games))] = rnd.choice(odd)
    elif how == 4 and len(games) > 1:
        del games[rnd.randrange(len(games))]
    elif how == 5:
        games.insert(rnd.randrange(len(games) + 1), rnd.choice(games))  # the same object twice
    elif how == 6:
        games.append(rnd.choice([0, 9, 2**32 - 1, starveling.Game(max_steps=3)]))
    elif how == 7:
        rnd.shuffle(games)
    else:
        state["max_steps"] = rnd.choice([None, 1, 2, 10**6, 2**63 - 1])
    state["games"] = games
    return state


@pytest.mark.parametrize("name", ["walked", "quiet", "partial"])
def test_a_state_broken_any_way_gives_the_pool_it_stands_for_or_a_valueerror(pools, name):
    pool = pools[name]
    reader, (state,) = pool.__reduce_ex__(pickle.HIGHEST_PROTOCOL)
    assert reader is starveling._pool_from_state
    odd = odd_values()
    games_before = [pickle.dumps(g) for g in state["games"] if isinstance(g, starveling.Game)]
    rnd = random.Random(name)
    refused = 0
    for case in range(2000):
        mutated = mutated_state(state, rnd, odd)
        if rnd.random() < 0.1:
            mutated = rnd.choice([tuple(mutated.values()), list(mutated.items()), None])
        with alarm(10, f"{name}, case {case}: {mutated!r:.300}"):
            try:
                got = reader(mutated)
            except ValueError as error:
                assert str(error).startswith(REFUSAL), error
                refused += 1
                continue
            same_pool(expected_pool(mutated), got)
    # The reader copies the games it is given and changes none of them, nor the pool.
    assert [pickle.dumps(g) for g in state["games"]
            if isinstance(g, starveling.Game)] == games_before
    same_pool(made_pools()[name], pool)
    assert 0 < refused < 2000


def test_no_pickle_puts_a_state_into_a_pool_already_made(pools):
    # A pool pickles as a call that makes a new one: there is no __setstate__ for a pickle
    # to call on a pool of its own making, or on a live one.
    assert not hasattr(starveling.Pool, "__setstate__")
    state = pools["walked"].__reduce_ex__(2)[1][0]
    built = b"\x80\x02cstarveling\nPool\n)\x81" + pickle.dumps(state, 2)[2:-1] + b"b."
    with pytest.raises(AttributeError):
        pickle.loads(built)


@pytest.mark.parametrize("change, why", [
    ({"games": [0] * ((1 << 20) + 1)}, "games is a list of 1 to 1048576 games"),
    ({"games": []}, "games is a list"),
    ({"games": (0,)}, "games is a list"),
    ({"games": [True]}, "each game is a Game"),
    ({"games": [np.int64(0)]}, "each game is a Game"),
    ({"games": [2**32]}, "a world is a number"),
    ({"games": [-1]}, "a world is a number"),
    ({"games": [starveling.Game.__new__(starveling.Game)]}, "a game that was never made"),
    ({"max_steps": True}, "max_steps is None or an int"),
    ({"max_steps": np.int64(5)}, "max_steps is None or an int"),
    ({"max_steps": 2**63}, "max_steps is None or an int"),
    ({"max_steps": 0}, "max_steps is None or an int"),
    ({"text": 1}, "text and observe are True or False"),
    ({"observe": np.bool_(True)}, "text and observe are True or False"),
])
def test_each_malformed_field_is_refused_saying_which(change, why):
    state = {"text": False, "observe": True, "max_steps": None, "games": [0, 3]}
    with pytest.raises(ValueError, match=f"{REFUSAL}: {why}"):
        starveling._pool_from_state({**state, **change})


def test_one_game_given_many_times_is_refused_not_copied_as_often():
    game = starveling.Game(max_steps=50)
    game.step("e")
    state = {"text": False, "observe": True, "max_steps": None, "games": [game] * 100000}
    with alarm(10, "one game many times"):
        with pytest.raises(ValueError, match="a game is there twice"):
            starveling._pool_from_state(state)


def test_a_pool_too_large_for_the_reader_does_not_pickle(monkeypatch):
    monkeypatch.setattr(starveling, "_MOST_PICKLED_GAMES", 4)
    with pytest.raises(ValueError, match="more than 4 games does not pickle"):
        pickle.dumps(starveling.Pool(5))
    state = {"text": False, "observe": True, "max_steps": None, "games": [0] * 5}
    with pytest.raises(ValueError, match="games is a list of 1 to 4 games"):
        starveling._pool_from_state(state)
    assert len(pickle.loads(pickle.dumps(starveling.Pool(4)))) == 4


# --- Over workers ---------------------------------------------------------------------------------

@pytest.mark.parametrize("workers", [0, True, 2.0, "2", np.int64(2), 4, 65])
def test_a_pickled_worker_count_no_pool_has_is_refused_before_a_process_starts(workers):
    state = {"text": False, "observe": True, "max_steps": None, "games": [0, 1, 2]}
    if workers == 65:
        state["games"] = [0] * 65
    with pytest.raises(ValueError, match=f"{REFUSAL}: workers is an int from 1 to 64"):
        starveling._pool_from_state(state, workers)
    assert multiprocessing.active_children() == []


def test_a_worker_pool_pickles_sets_games_and_refuses_when_closed(pools):
    state = pools["partial"].__reduce_ex__(2)[1][0]
    with starveling._pool_from_state(state, 2) as pool:
        assert type(pool) is starveling.workers.WorkerPool and len(pool.workers) == 2
        same_pool(pools["partial"], pool)
        reader, arguments = pool.__reduce__()
        assert reader is starveling._pool_from_state and arguments[1] == 2
        assert [pickle.dumps(g) for g in arguments[0]["games"]] == [
            pickle.dumps(g) for g in state["games"]]
        with pytest.raises(ValueError, match="a game is there twice"):
            starveling._pool_from_state({**state, "games": [state["games"][0]] * 4}, 2)
        with pytest.raises(TypeError, match="never made"):
            pool.set_game(0, starveling.Game.__new__(starveling.Game))
        same_pool(pools["partial"], pool)
        # A game of a subclass goes in as a Game, whatever its attributes, as in one process.
        child, alone = Child(max_steps=30, world=6), pickle.loads(pickle.dumps(pools["partial"]))
        child.step("e")
        child.policy = lambda observation: 0
        for each in (pool, alone):
            each.set_game(1, child)
        same_pool(alone, pool)
        assert type(pool.games[1]) is starveling.Game and pool.worlds[1] == 6
    with pytest.raises(RuntimeError, match="closed"):
        pickle.dumps(pool)

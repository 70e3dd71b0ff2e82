"""starveling, the game, played in process.

Game plays one game a line at a time, exactly as the console program would;
Env wraps it in the reset/step conventions of Gymnasium; Pool steps many games
in one call, in this process or, with workers=k, split over k processes.

One thread at a time: the module holds the interpreter lock (the GIL) for the
whole of every call, so threads take turns and gain nothing. Games pickle, so
for many cores send them to worker processes (multiprocessing).
"""

import collections
import enum
import importlib.machinery
import operator
import pathlib
import re
import sys
import weakref


def _built_for():
    """The interpreters the compiled parts beside this file were built for, from their names."""
    here = pathlib.Path(__file__).resolve().parent
    tags = set()
    for path in here.glob("_game.*"):
        found = re.fullmatch(r"_game\.(?:cpython-(\d)(\d+)[^.]*|([^.]+))\.(?:so|pyd)", path.name)
        if found and found.group(1):
            tags.add(f"Python {found.group(1)}.{found.group(2)}")
        elif found:
            tags.add(f"the tag {found.group(3)}")
    return sorted(tags)


try:
    from starveling._game import ACTIONS, SLOT_COUNT, THING_SLOTS, Game, Pool
    from starveling._game import OBSERVATION as _OBSERVATION
except ImportError as error:
    if error.name != "starveling._game":
        raise
    # Python looks only for files that end in its own tags; a module built for
    # another interpreter is then "not found", which says nothing of why.
    built = _built_for()
    used = (f"Python {sys.version_info.major}.{sys.version_info.minor} ({sys.executable}, "
            f"which loads {', '.join(importlib.machinery.EXTENSION_SUFFIXES)})")
    if not built:
        raise
    raise ImportError(
        f"starveling was built for {' and '.join(built)}, but this is {used}: build it for "
        f"this interpreter (cmake -DPython_EXECUTABLE=..., or pip install with it), or run "
        f"the one it was built for", name=error.name, path=error.path) from error

from starveling._version import __version__

__all__ = ["ACTIONS", "SLOT_COUNT", "THING_SLOTS", "OBSERVATION", "AutoresetMode", "Field", "Game",
           "Pool", "Env"]


Field = collections.namedtuple("Field", "shape dtype low high")
Field.__doc__ = """One array of an observation: its shape for one game, its numpy dtype's name, and
the least and the most any of its values can be (a pool's arrays add a first axis of n)."""

# What observe() gives and a pool stacks, as a network is built from it: the same
# description as the arrays themselves, made where they are made.
OBSERVATION = {key: Field(*described) for key, described in _OBSERVATION.items()}


class AutoresetMode(enum.Enum):
    """When a pool starts afresh a game that ended: named and valued as Gymnasium's own
    gymnasium.vector.AutoresetMode, to which AutoresetMode(mode.value) converts."""

    NEXT_STEP = "NextStep"


def __getattr__(name):
    # starveling.cluster on first use, so that a plain import loads no more than the game.
    if name == "cluster":
        import importlib

        return importlib.import_module("starveling.cluster")
    raise AttributeError(f"module 'starveling' has no attribute {name!r}")


class _PoolGames:
    """pool.games: game i of the pool, as a copy, by pool.games[i]."""

    def __init__(self, pool):
        self._pool = pool

    def __len__(self):
        return len(self._pool)

    def __getitem__(self, i):
        if isinstance(i, slice):
            return [self._pool.game(j) for j in range(*i.indices(len(self._pool)))]
        return self._pool.game(i)


# --- Arguments, as the compiled part takes them ---------------------------------------------

def _count_of(value, what):
    """A count of at least 1: an int, numpy's among them, but not a bool."""
    if isinstance(value, bool):
        raise TypeError(f"{what} is an int, not bool")
    try:
        count = operator.index(value)
    except TypeError:
        raise TypeError(f"{what} is an int, not {type(value).__name__}") from None
    if count < 1:
        raise ValueError(f"{what} is at least 1")
    return count


def _index_of(i, n):
    """Game i of n, counted from the end when negative."""
    if isinstance(i, bool):
        raise TypeError("a game's index is an int, not bool")
    index = operator.index(i)
    index += n if index < 0 else 0
    if not 0 <= index < n:
        raise IndexError(f"the pool holds {n} games")
    return index


def _seed_checked(seed):
    """A seed as Gymnasium takes one: None or an int of at least 0. It changes nothing here."""
    if seed is None:
        return
    if isinstance(seed, bool):
        raise TypeError("seed is an int or None, not bool")
    try:
        value = operator.index(seed)
    except TypeError:
        raise TypeError(f"seed is an int or None, not {type(seed).__name__}") from None
    if value < 0:
        raise ValueError("seed is at least 0")


def _reset_arguments(n, seed, options):
    """A pool's reset(seed, options) as (chosen, worlds): the games to start afresh (None
    for all) and the worlds they are to play (None for the ones they have)."""
    import numpy

    if isinstance(seed, (list, tuple)):
        if len(seed) != n:
            raise ValueError(f"seed holds one seed for each of the {n} games, or is one")
        for one in seed:
            _seed_checked(one)
    else:
        _seed_checked(seed)
    if options is None:
        return None, None
    if not isinstance(options, dict):
        raise TypeError(f"options is a dict or None, not {type(options).__name__}")
    chosen, worlds = options.get("reset_mask"), options.get("worlds")
    if chosen is not None:
        chosen = numpy.asarray(chosen)
        if chosen.dtype != numpy.bool_:
            raise TypeError("options['reset_mask'] is an array of bool, one for each game")
        if chosen.shape != (n,):
            raise ValueError(f"options['reset_mask'] holds one bool for each of the {n} games")
    if worlds is not None:
        worlds = _worlds_of(worlds, n, "options['worlds']")
    return chosen, worlds


def _worlds_of(worlds, n, what):
    import numpy

    given = numpy.asarray(worlds)
    if given.dtype.kind not in "iu":
        raise TypeError(f"{what} is an array of int worlds, one for each game")
    if given.shape != (n,):
        raise ValueError(f"{what} holds one world for each of the {n} games")
    if given.size and (given.min() < 0 or given.max() > 0xFFFFFFFF):
        raise ValueError(f"{what} holds numbers from 0 to 2**32 - 1")
    return given.astype(numpy.uint32)


# --- The pool: Gymnasium's vector conventions, pickling, and workers -------------------------

_plain_new = Pool.__new__
_WORKERS_AT = 5  # workers' place among Pool's arguments


def _pool_new(cls, *args, **kwargs):
    """Pool(n, ..., workers=k) with k above 1 is a WorkerPool, the games split over k processes."""
    workers = kwargs.get("workers", args[_WORKERS_AT] if len(args) > _WORKERS_AT else 1)
    if (args or kwargs) and _count_of(workers, "workers") > 1:
        from starveling.workers import WorkerPool

        return WorkerPool(*args, **kwargs)
    return _plain_new(cls)


def _pool_arguments(cls, n, max_steps=None, world=0, text=False, observe=True, workers=1,
                    worlds=None, copy=True, context=None, spin=0.002):
    """What Pool takes, as inspect.signature reads it through Pool.__new__."""


_pool_new.__wrapped__ = _pool_arguments


def _pool_reset(self, seed=None, options=None):
    """reset(seed=None, options=None) -> (observations, info): every game afresh, or with
    options={"reset_mask": mask} only the games where mask is True, the others left as
    they are (their rows hold what they show now). options={"worlds": worlds} gives each
    game started now the world worlds[i], which it keeps. seed (None, an int, or one for
    each game) changes nothing: the maze is drawn from no seed."""
    chosen, worlds = _reset_arguments(Pool.__len__(self), seed, options)
    return self._reset(chosen, worlds)


# Results of step_async() waiting for step_wait(), by pool.
_pending_steps = weakref.WeakKeyDictionary()


def _step_async(self, actions):
    """Begins a step: step_wait() returns its results. In one process the step is played here."""
    if self in _pending_steps:
        raise RuntimeError("a step is under way: step_wait() takes its results first")
    _pending_steps[self] = self.step(actions)


def _step_wait(self):
    """The results of the step that step_async() began."""
    try:
        return _pending_steps.pop(self)
    except KeyError:
        raise RuntimeError("no step is under way: step_async(actions) begins one") from None


def _pool_close(self):
    """Nothing to release in one process: the games go with the pool. (A WorkerPool stops
    its processes.)"""
    _pending_steps.pop(self, None)


def _pool_state(pool):
    """What a pickled pool holds: its modes and limit, and each game, or the world of a game
    not yet started."""
    started, worlds = pool._started, pool.worlds
    return {"text": pool.text, "observe": pool.observe, "max_steps": pool.max_steps,
            "games": [pool.game(i) if started[i] else int(worlds[i]) for i in range(len(pool))]}


def _joined_states(states):
    joined = dict(states[0])
    joined["games"] = [game for state in states for game in state["games"]]
    return joined


def _pool_from_state(state, workers=1):
    """A pool again from _pool_state's dict; anything else is refused with ValueError."""
    refusal = "not a pickled starveling pool"
    if (not isinstance(state, dict) or set(state) != {"text", "observe", "max_steps", "games"}
            or not isinstance(state["games"], list) or not state["games"]
            or not all(isinstance(game, Game) or type(game) is int for game in state["games"])
            or type(state["text"]) is not bool or type(state["observe"]) is not bool):
        raise ValueError(refusal)
    games = state["games"]
    worlds = [game.world if isinstance(game, Game) else game for game in games]
    try:
        pool = Pool(len(games), max_steps=state["max_steps"], text=state["text"],
                    observe=state["observe"], workers=workers, worlds=worlds)
    except (TypeError, ValueError) as error:
        raise ValueError(f"{refusal}: {error}") from None
    for i, game in enumerate(games):
        if isinstance(game, Game):
            pool.set_game(i, game)
    return pool


Pool.__new__ = staticmethod(_pool_new)
Pool.reset = _pool_reset
Pool.step_async = _step_async
Pool.step_wait = _step_wait
Pool.close = _pool_close
Pool.__enter__ = lambda self: self
Pool.__exit__ = lambda self, *exception: self.close()
Pool.__reduce_ex__ = lambda self, protocol: (_pool_from_state, (_pool_state(self),))
Pool.num_envs = property(Pool.__len__, doc="The number of games, as Gymnasium names it.")
Pool.games = property(_PoolGames, doc="The pool's games: pool.games[i] is a copy of game i, as a Game.")
Pool.autoreset_mode = AutoresetMode.NEXT_STEP
Pool.metadata = {"autoreset_mode": AutoresetMode.NEXT_STEP, "render_modes": []}


# --- One game behind Gymnasium's conventions -------------------------------------------------

class Env:
    """A game behind Gymnasium's reset/step conventions, without needing Gymnasium.

    Actions are command lines (str or bytes) or slots of ACTIONS. With
    observations="text" (the default) an observation is the game's text (bytes
    with binary=True); with observations="arrays" it is the dict of observe(),
    and info["action_mask"] holds action_mask(). valid_actions() lists what can
    be done now. With max_steps, the step that reaches that many steps since
    reset() returns truncated=True, as Gymnasium's time limit does. With
    render_mode="ansi", render() returns the text of the last reset or step.
    """

    metadata = {"render_modes": ["ansi"]}

    def __init__(self, binary=False, max_steps=None, world=0, observations="text",
                 render_mode=None):
        """A new game behind the wrapper: Game(binary, max_steps, world), kept as env.game."""
        if observations not in ("text", "arrays"):
            raise ValueError("observations is 'text' or 'arrays'")
        if render_mode not in (None, "ansi"):
            raise ValueError("render_mode is None or 'ansi'")
        self.observations = observations
        self.render_mode = render_mode
        # Arrays alone need no text: the game then draws none.
        text = observations == "text" or render_mode == "ansi"
        self.game = Game(binary, max_steps, world, text=text)
        self._shown = None

    def reset(self, seed=None, options=None):
        """Starts the game afresh: returns (observation, info).

        The maze is drawn from no seed, so a seed changes nothing (it may be
        None or an int of at least 0): each cell is made the first time the game reaches it,
        from the neighbour it is reached from, and its coordinates decide the
        rest. The same commands therefore always give the same maze, while one
        place can differ with the route that first reaches it. Another maze is
        another world: options={"world": w} plays world w from this reset on;
        other options are ignored.
        """
        _seed_checked(seed)
        if options is not None and not isinstance(options, dict):
            raise TypeError(f"options is a dict or None, not {type(options).__name__}")
        if options and "world" in options:
            game = self.game
            game.__init__(game.binary, game.max_steps, options["world"], text=game.text)
        observation, info = self.game.reset()
        return self._seen(observation, info)

    def step(self, action):
        """Plays one command line or slot: (observation, reward, terminated, truncated, info)."""
        observation, reward, terminated, truncated, info = self.game.step(action)
        observation, info = self._seen(observation, info)
        return observation, reward, terminated, truncated, info

    def _seen(self, observation, info):
        self._shown = observation
        if self.observations == "arrays":
            info["action_mask"] = self.game.action_mask()
            observation = self.game.observe()
        return observation, info

    def render(self):
        """With render_mode="ansi", the text of the last reset or step, as str; else None."""
        if self.render_mode != "ansi" or self._shown is None:
            return None
        if isinstance(self._shown, bytes):
            return self._shown.decode("utf-8", "surrogateescape")
        return self._shown

    def valid_actions(self):
        """The command lines that can be played now, none of which the game refuses: Game.valid_actions()."""
        return self.game.valid_actions()

    def close(self):
        """Nothing to release: the game holds no file, process or window."""

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

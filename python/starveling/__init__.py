"""starveling, the game, played in process.

Game plays one game a line at a time, exactly as the console program would;
Env wraps it in the reset/step conventions of Gymnasium.

One thread at a time: the module holds the interpreter lock (the GIL) for the
whole of every call, so threads take turns and gain nothing. Games pickle, so
for many cores send them to worker processes (multiprocessing).
"""

import importlib.machinery
import pathlib
import re
import sys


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

__all__ = ["ACTIONS", "SLOT_COUNT", "THING_SLOTS", "Game", "Pool", "Env"]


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


Pool.games = property(_PoolGames, doc="The pool's games: pool.games[i] is a copy of game i, as a Game.")


class Env:
    """A game behind Gymnasium's reset/step conventions, without needing Gymnasium.

    Actions are command lines (str or bytes), observations the game's text
    (bytes with binary=True). valid_actions() lists what can be done now.
    With max_steps, the step that reaches that many steps since reset()
    returns truncated=True, as Gymnasium's time limit does.
    """

    metadata = {"render_modes": []}
    render_mode = None

    def __init__(self, binary=False, max_steps=None, world=0):
        """A new game behind the wrapper: Game(binary, max_steps, world), kept as env.game."""
        self.game = Game(binary, max_steps, world)

    def reset(self, seed=None, options=None):
        """Starts the game afresh: returns (observation, info).

        The maze is drawn from no seed, so seed changes nothing: each cell is
        made the first time the game reaches it, from the neighbour it is
        reached from, and its coordinates decide the rest. The same commands
        therefore always give the same maze, while one place can differ with
        the route that first reaches it. Another maze is another world, given
        to Env(). options are taken and ignored, as nothing can be chosen.
        """
        return self.game.reset()

    def step(self, action):
        """Plays one command line: (observation, reward, terminated, truncated, info)."""
        return self.game.step(action)

    def valid_actions(self):
        """The command lines that can be played now, none of which the game refuses: Game.valid_actions()."""
        return self.game.valid_actions()

    def close(self):
        """Nothing to release: the game holds no file, process or window."""

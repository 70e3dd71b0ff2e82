"""A Game used as Python code uses any object: __new__, __init__ and __setstate__ again,
subclasses, finalizers, threads; the step limit; the docs; the wrong interpreter."""

import ast
import copy
import gc
import inspect
import pathlib
import pickle
import shutil
import subprocess
import sys
import threading
import time

import pytest

import starveling
from conftest import recorded_lines, recording

Game = starveling.Game

UNMADE_CALLS = {
    "step": lambda game: game.step("n"),
    "end": lambda game: game.end(),
    "reset": lambda game: game.reset(),
    "over": lambda game: game.over,
    "life": lambda game: game.life,
    "position": lambda game: game.position,
    "binary": lambda game: game.binary,
    "max_steps": lambda game: game.max_steps,
    "steps": lambda game: game.steps,
    "valid_actions": lambda game: game.valid_actions(),
    "complete": lambda game: game.complete("ge"),
    "clone": lambda game: game.clone(),
    "copy.copy": copy.copy,
    "copy.deepcopy": copy.deepcopy,
    "pickle": pickle.dumps,
    "__getstate__": lambda game: game.__getstate__(),
}


@pytest.mark.parametrize("call", UNMADE_CALLS)
def test_a_game_that_init_never_made_refuses_every_call(call):
    game = Game.__new__(Game)
    with pytest.raises((TypeError, RuntimeError), match="never made"):
        UNMADE_CALLS[call](game)
    # The first refusal must leave nothing behind that a second call would take for a game.
    for other in UNMADE_CALLS.values():
        with pytest.raises((TypeError, RuntimeError)):
            other(game)


UNMADE_POOL_CALLS = {
    "reset": lambda pool: pool.reset(),
    "step": lambda pool: pool.step([0]),
    "action_masks": lambda pool: pool.action_masks(),
    "game": lambda pool: pool.game(0),
    "games": lambda pool: pool.games[0],
    "len": len,
}


@pytest.mark.parametrize("call", UNMADE_POOL_CALLS)
def test_a_pool_that_init_never_made_refuses_every_call(call):
    pool = starveling.Pool.__new__(starveling.Pool)
    with pytest.raises(TypeError, match="never made"):
        UNMADE_POOL_CALLS[call](pool)


def test_pool_methods_called_on_something_else_are_refused():
    with pytest.raises(TypeError, match="a Pool is wanted"):
        starveling.Pool.reset(Game())
    with pytest.raises(TypeError, match="a Pool is wanted"):
        starveling.Pool.action_masks(object())


def test_methods_called_on_something_else_are_refused():
    with pytest.raises(TypeError):
        Game.end(object())
    with pytest.raises(TypeError):
        Game.life.fget("not a game")
    with pytest.raises(TypeError):
        Game.step(7, "n")


def test_an_unmade_game_can_still_be_made():
    for make in (lambda game: game.__init__(binary=True),
                 lambda game: game.__setstate__(Game(binary=True).__getstate__())):
        game = Game.__new__(Game)
        make(game)
        assert game.binary and game.position == (0, 0)
        assert game.step("n")[0].endswith(b"[life:999]> ")


def test_init_on_a_live_game_starts_it_afresh_with_the_new_arguments():
    game = Game()
    game.step("n")
    game.step("quit")
    game.__init__(binary=True, max_steps=2)
    assert (game.over, game.position, game.life, game.binary, game.max_steps, game.steps) == (
        False, (0, 0), 1000, True, 2, 0)
    # The last command went with the old game.
    assert game.step("!")[0].startswith(b"what?")


def test_setstate_on_a_live_game_restores_that_state():
    game, other = Game(), Game(binary=True, max_steps=9)
    for line in ("e", "e", "pry"):
        other.step(line)
    game.step("n")
    game.__setstate__(other.__getstate__())
    assert (game.position, game.life, game.binary, game.max_steps, game.steps) == (
        other.position, other.life, True, 9, 3)
    assert game.step("!") == other.step("!")


@pytest.mark.parametrize("state", [
    (False, b"garbage", None, 0, None),
    (False, b"garbage"),
    ("no", pickle.dumps(1), None, 0, None),
    None,
    b"starveling game 1\n",
    (False, Game().__getstate__()[1], 0, 0, None),       # a step limit of no steps
    (False, Game().__getstate__()[1], None, -1, None),   # steps taken below zero
    (False, Game().__getstate__()[1], None, 0, ["no dict"]),
])
def test_setstate_with_a_bad_state_raises_and_leaves_the_game_as_it_was(state):
    game = Game()
    game.step("e")
    before = game.__getstate__()
    with pytest.raises((ValueError, TypeError)):
        game.__setstate__(state)
    assert game.__getstate__() == before


class Tagged(Game):
    """A subclass with attributes of its own and an __init__ of another shape."""

    def __init__(self, name, binary=False):
        super().__init__(binary=binary, max_steps=50)
        self.name = name
        self.seen = [name]


COPY_WAYS = {
    "clone": lambda game: game.clone(),
    "copy.copy": copy.copy,
    "copy.deepcopy": copy.deepcopy,
    **{f"pickle protocol {protocol}": (lambda game, p=protocol: pickle.loads(pickle.dumps(game, p)))
       for protocol in range(pickle.HIGHEST_PROTOCOL + 1)},
}


@pytest.mark.parametrize("how", COPY_WAYS)
def test_a_subclass_keeps_its_class_and_attributes_through_every_copy(how):
    game = Tagged("scout", binary=True)
    game.step("n")
    duplicate = COPY_WAYS[how](game)
    assert type(duplicate) is Tagged
    assert (duplicate.name, duplicate.seen) == ("scout", ["scout"])
    assert (duplicate.binary, duplicate.max_steps, duplicate.steps, duplicate.position) == (
        True, 50, 1, (0, -1))
    # Shallow ways share the attributes' values; deep ones copy them.
    shallow = how in ("clone", "copy.copy")
    assert (duplicate.seen is game.seen) == shallow
    duplicate.step("s")
    assert game.position == (0, -1)


def test_deepcopy_keeps_a_cycle_through_the_game():
    game = Tagged("loop")
    game.me = game
    duplicate = copy.deepcopy(game)
    assert duplicate.me is duplicate
    assert pickle.loads(pickle.dumps(game)).me is not game


def test_a_plain_game_copies_as_a_plain_game():
    for how in COPY_WAYS.values():
        assert type(how(Game())) is Game


class PlaysWhenCollected:
    """A finalizer in a reference cycle, so that only the garbage collector runs it,
    at whatever allocation of a container the collector picks."""

    def __init__(self, game, pause):
        self.game, self.pause = game, pause
        self.cycle = self

    played = 0

    def __del__(self):
        PlaysWhenCollected.played += 1
        if self.pause:
            time.sleep(0)  # lets another thread in, as a finalizer doing I/O would
        # The other game ends over, which the step under way must not report as its own.
        self.game.reset()
        self.game.step("e")
        self.game.step("quit")


class Counted:
    """A container the collector counts, as it counts every new one."""


def play_recorded_under_collections(name, other, pause=False):
    """Plays a recorded game with the collector running at nearly every container
    made, each collection playing a step of the other game; returns the bytes and
    checks that each step's flags and info are this game's own. The containers
    made between the cycle and the step vary, so that the collection falls at
    every point of the step in turn."""
    game = Game(binary=True)
    step = game.step
    out = [game.reset()[0]]
    for turn, line in enumerate(recorded_lines(name)):
        # Dicts and tuples taken from the interpreter's free lists are not
        # counted by the collector: these hold them all, so the step's are new.
        held = [{} for _ in range(100)], [(0, 1, 2, 3, turn) for _ in range(2100)]
        PlaysWhenCollected(other, pause)
        for _ in range(turn % 4):
            Counted()
        observation, _, terminated, truncated, info = step(line)
        out.append(observation)
        assert terminated == game.over and not truncated
        assert (info["x"], info["y"]) == game.position and info["life"] == game.life
        assert ("survived" in info) == terminated
        del held
        if terminated:
            break
    if not game.over:
        out.append(game.end())
    return b"".join(out)


@pytest.fixture
def collect_at_every_container():
    thresholds = gc.get_threshold()
    gc.collect()
    gc.set_threshold(1, 1, 1)
    yield
    gc.set_threshold(*thresholds)
    gc.collect()


def test_a_finalizer_that_plays_another_game_mid_step_changes_nothing_of_this_one(
        collect_at_every_container):
    before = PlaysWhenCollected.played
    assert play_recorded_under_collections("chest_loot", Game()) == recording("chest_loot")
    assert PlaysWhenCollected.played - before > len(recorded_lines("chest_loot")) // 2


def test_two_threads_each_playing_its_game_each_get_their_own(collect_at_every_container):
    switch = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    results = {}

    def play(name):
        try:
            results[name] = play_recorded_under_collections(name, Game(), pause=True)
        except BaseException as error:  # reported by the main thread
            results[name] = error

    names = ["chest_loot", "get_drop", "starved"]
    try:
        threads = [threading.Thread(target=play, args=(name,)) for name in names * 2]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        sys.setswitchinterval(switch)
    for name in names:
        assert results[name] == recording(name)


def test_complete_offers_nothing_once_the_game_is_over():
    for finish in ("quit", None):
        game = Game()
        game.step(finish) if finish else game.end()
        assert game.complete("ge") == [] and game.complete("") == []
        assert game.valid_actions() == []


def test_the_step_limit_truncates_on_its_step_and_then_refuses():
    game = Game(max_steps=3)
    assert [game.step(line)[3] for line in ("l", "i", "l")] == [False, False, True]
    with pytest.raises(RuntimeError, match="step limit"):
        game.step("l")
    assert not game.over and game.steps == 3
    # A copy keeps the count; reset() starts it again.
    assert game.clone().steps == 3
    game.reset()
    assert game.steps == 0 and game.step("n")[3] is False


def test_a_limit_reached_on_the_ending_step_says_both():
    game = Game(max_steps=2)
    game.step("n")
    _, _, terminated, truncated, _ = game.step("quit")
    assert terminated and truncated


def test_no_limit_never_truncates():
    game = Game()
    assert not any(game.step("l")[3] for _ in range(3000))


def test_env_takes_the_step_limit():
    env = starveling.Env(max_steps=1)
    env.reset()
    assert env.step("i")[3] is True
    env.reset()
    assert env.step("n")[3] is True


@pytest.mark.parametrize("limit, error", [(0, ValueError), (-5, ValueError), ("3", TypeError),
                                          (2.0, TypeError), (True, TypeError)])
def test_a_step_limit_that_is_no_count_of_steps_is_refused(limit, error):
    with pytest.raises(error):
        Game(max_steps=limit)


PUBLIC_METHODS = ["reset", "step", "end", "valid_actions", "complete", "clone"]
PUBLIC_PROPERTIES = ["over", "life", "position", "binary", "max_steps", "steps", "world"]


def test_every_method_and_property_says_what_it_does():
    for name in PUBLIC_METHODS + PUBLIC_PROPERTIES + ["__init__", "__setstate__"]:
        assert getattr(Game, name).__doc__, name
    for name in ["reset", "step", "valid_actions", "close", "__init__"]:
        assert getattr(starveling.Env, name).__doc__, name


SIGNATURES = {"reset": [], "step": ["action"], "end": [], "valid_actions": [],
              "complete": ["text"], "clone": [], "__deepcopy__": ["memo"],
              "__setstate__": ["state"], "__init__": ["binary", "max_steps", "world", "text"]}


@pytest.mark.parametrize("name", SIGNATURES)
def test_inspect_reads_every_signature(name):
    game = Game()
    assert list(inspect.signature(getattr(game, name)).parameters) == SIGNATURES[name]
    assert list(inspect.signature(getattr(Game, name)).parameters) == ["self"] + SIGNATURES[name]


def test_inspect_reads_the_classes_signatures():
    assert list(inspect.signature(Game).parameters) == ["binary", "max_steps", "world", "text"]
    assert list(inspect.signature(starveling.Env).parameters) == [
        "binary", "max_steps", "world", "observations", "render_mode"]


def test_the_stub_beside_the_package_names_everything_public():
    package = pathlib.Path(starveling.__file__).parent
    stub = ast.parse((package / "_game.pyi").read_text())
    game = next(node for node in stub.body if isinstance(node, ast.ClassDef) and node.name == "Game")
    named = {node.name for node in game.body if isinstance(node, ast.FunctionDef)}
    public = {name for name in dir(Game) if not name.startswith("_")}
    assert public <= named
    assert (package / "__init__.pyi").exists() and (package / "py.typed").exists()


def test_the_docs_say_how_the_maze_is_made():
    source = pathlib.Path(__file__).resolve().parents[2]
    readme = (source / "README.md").read_text()
    assert "seeded by each cell's coordinates" not in readme
    assert "neighbour" in starveling.Env.reset.__doc__


def test_a_module_built_for_another_interpreter_says_so(tmp_path):
    package = pathlib.Path(starveling.__file__).parent
    copied = tmp_path / "starveling"
    shutil.copytree(package, copied)
    (built,) = copied.glob("_game.*.so")
    built.rename(copied / "_game.cpython-399-x86_64-linux-gnu.so")
    run = subprocess.run([sys.executable, "-c", "import starveling"], cwd=tmp_path,
                         capture_output=True, text=True, env={"PYTHONPATH": str(tmp_path)})
    assert run.returncode != 0
    last = run.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: starveling was built for Python 3.99, but this is "
                           f"Python {sys.version_info.major}.{sys.version_info.minor} "
                           f"({sys.executable}"), last

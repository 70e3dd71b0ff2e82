"""The module at its edges: odd arguments taken or refused with a message that names the
fault, a state pickle refuses without touching the game, and a game at its step limit
offering nothing."""

import copy
import pickle

import numpy as np
import pytest

import starveling

Game, Pool = starveling.Game, starveling.Pool


def test_the_action_space_bounds_are_exported():
    assert starveling.THING_SLOTS == 16
    assert starveling.SLOT_COUNT == len(starveling.ACTIONS) == 10 + 2 * 16
    assert starveling.ACTIONS[-1] == f"drop #{starveling.THING_SLOTS - 1}"


# What numpy's integers stand for, as Python's ints do.
TAKEN = {
    "world as numpy uint32": (lambda: Game(world=np.uint32(7)).world, 7),
    "world as numpy int64": (lambda: Game(world=np.int64(2**32 - 1)).world, 2**32 - 1),
    "max_steps as numpy int32": (lambda: Game(max_steps=np.int32(3)).max_steps, 3),
    "a pool's n, world and limit as numpy": (
        lambda: (lambda p: (len(p), p.game(0).world, p.game(0).max_steps))(
            Pool(np.int64(2), max_steps=np.uint16(9), world=np.int8(5))), (2, 5, 9)),
    "the largest step limit": (lambda: Game(max_steps=2**63 - 1).max_steps, 2**63 - 1),
}


@pytest.mark.parametrize("case", TAKEN)
def test_numpy_integers_are_taken_as_ints_are(case):
    make, expected = TAKEN[case]
    assert make() == expected


REFUSED = {
    "a slot beyond any long": (lambda: Game().step(2**64), ValueError,
                               r"slot 18446744073709551616 is out of range: 0 to 41"),
    "a negative slot": (lambda: Game().step(-1), ValueError, r"slot -1 is out of range: 0 to 41"),
    "the slot after the last": (lambda: Game().action_line(42), ValueError,
                                r"slot 42 is out of range: 0 to 41"),
    "a pool's slot after the last": (
        lambda: (lambda p: (p.reset(), p.step(np.array([0, 42]))))(Pool(2)), ValueError,
        r"game 1: slot 42 is out of range: 0 to 41"),
    "True as a slot": (lambda: Game().step(True), TypeError, "not bool"),
    "numpy's True as a slot": (lambda: Game().step(np.True_), TypeError, "not numpy.bool"),
    "numpy's True as a slot to name": (lambda: Game().action_line(np.True_), TypeError,
                                       "a slot is an int, not numpy.bool"),
    "a float as a slot": (lambda: Game().step(1.0), TypeError, "not float"),
    "a step limit beyond 64 bits": (lambda: Game(max_steps=2**63), ValueError,
                                    r"max_steps is a number from 1 to 2\*\*63 - 1, not 9223372036854775808"),
    "a step limit of numpy's True": (lambda: Game(max_steps=np.True_), TypeError,
                                     "max_steps is an int or None"),
    "a world beyond 32 bits": (lambda: Game(world=np.int64(2**32)), ValueError,
                               r"world is a number from 0 to 2\*\*32 - 1, not 4294967296"),
    "a world as a str": (lambda: Game(world="3"), TypeError, "world is an int, not str"),
    "binary as a str": (lambda: Game(binary="no"), TypeError, "binary is True or False, not str"),
    "binary as 1": (lambda: Game(binary=1), TypeError, "binary is True or False, not int"),
    "a pool beyond memory": (lambda: Pool(2**62), ValueError,
                             r"a pool holds from 1 to 2\*\*32 games, not 4611686018427387904"),
    "a pool of no games": (lambda: Pool(0), ValueError, r"a pool holds from 1 to 2\*\*32 games, not 0"),
    "a pool's n as a str": (lambda: Pool("5"), TypeError, "n, the number of games, is an int, not str"),
    "a pool's text flag as 1": (lambda: Pool(2, text=1), TypeError, "text is True or False"),
}


@pytest.mark.parametrize("case", REFUSED)
def test_odd_arguments_are_refused_with_a_message_that_names_the_fault(case):
    call, error, message = REFUSED[case]
    with pytest.raises(error, match=message):
        call()


def good_state(**changes):
    game = Game(max_steps=500)
    for line in ("e", "e", "pry"):
        game.step(line)
    binary, data, limit, steps, attributes = game.__getstate__()
    fields = {"binary": binary, "data": data, "limit": limit, "steps": steps,
              "attributes": attributes, **changes}
    return tuple(fields.values())


BAD_STATES = {
    "more steps than the limit": good_state(steps=10**6),
    "steps as True": good_state(steps=True),
    "steps beyond 64 bits": good_state(steps=2**70),
    "steps below zero": good_state(steps=-1),
    "a step limit of a str": good_state(limit="500"),
    "a step limit beyond 64 bits": good_state(limit=2**64),
    "a slot the class lacks": good_state(attributes=(None, {"name": "x"})),
    "attributes of no shape": good_state(attributes=("a", "b")),
}


@pytest.mark.parametrize("case", BAD_STATES)
def test_setstate_refuses_with_value_error_and_leaves_the_game_as_it_was(case):
    game = Game(binary=True, max_steps=9)
    game.step("n")
    before = game.__getstate__()
    with pytest.raises(ValueError, match="not a pickled starveling game"):
        game.__setstate__(BAD_STATES[case])
    assert game.__getstate__() == before
    assert game.step("s")[0].endswith(b"[life:998]> ")


def test_a_plain_game_keeps_attributes_of_its_own():
    game = Game()
    game.tag = ["scout"]
    back = pickle.loads(pickle.dumps(game))
    assert back.tag == ["scout"] and copy.deepcopy(game).tag == ["scout"]
    fresh = Game()
    fresh.__setstate__(good_state(attributes={"name": "x"}))
    assert fresh.name == "x"


def test_a_state_at_its_step_limit_is_taken():
    game = Game()
    game.__setstate__(good_state(steps=500))
    assert (game.steps, game.max_steps) == (500, 500)
    with pytest.raises(RuntimeError, match="step limit"):
        game.step("l")


def test_at_the_step_limit_nothing_is_offered():
    game = Game(max_steps=2)
    game.step("l")
    assert game.valid_actions() and game.action_mask().any()
    game.step("l")
    assert game.valid_actions() == []
    assert not game.action_mask().any()
    with pytest.raises(ValueError, match="masked"):
        game.action_line(starveling.ACTIONS.index("l"))
    # A copy is at the limit too; reset() opens the game again.
    assert not game.clone().action_mask().any()
    game.reset()
    assert game.action_mask()[starveling.ACTIONS.index("l")]


class Slotted(Game):
    __slots__ = ("name", "seen", "unset")


class SlottedWithDict(Slotted):
    """Its attributes go beside the slots, in the __dict__ every Game has."""


COPY_WAYS = {
    "clone": lambda game: game.clone(),
    "copy.copy": copy.copy,
    "copy.deepcopy": copy.deepcopy,
    **{f"pickle protocol {p}": (lambda game, p=p: pickle.loads(pickle.dumps(game, p)))
       for p in range(pickle.HIGHEST_PROTOCOL + 1)},
}


@pytest.mark.parametrize("cls", [Slotted, SlottedWithDict])
@pytest.mark.parametrize("how", COPY_WAYS)
def test_a_subclass_keeps_its_slots_through_every_copy(how, cls):
    game = cls(max_steps=40)
    game.name, game.seen = "scout", ["start"]
    if cls is SlottedWithDict:
        game.extra = 3
    game.step("n")
    duplicate = COPY_WAYS[how](game)
    assert type(duplicate) is cls
    assert (duplicate.name, duplicate.seen) == ("scout", ["start"])
    assert not hasattr(duplicate, "unset")
    assert (duplicate.position, duplicate.steps, duplicate.max_steps) == ((0, -1), 1, 40)
    assert (duplicate.seen is game.seen) == (how in ("clone", "copy.copy"))
    if cls is SlottedWithDict:
        assert duplicate.extra == 3


class Private(Game):
    __slots__ = "__secret"

    def hide(self, value):
        self.__secret = value

    def reveal(self):
        return self.__secret


@pytest.mark.parametrize("how", COPY_WAYS)
def test_a_private_slot_goes_with_the_copy_under_its_mangled_name(how):
    game = Private()
    game.hide("map")
    assert COPY_WAYS[how](game).reveal() == "map"

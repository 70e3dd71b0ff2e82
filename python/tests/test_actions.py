"""valid_actions() along every recorded game: each one accepted, none missing, none twice."""

import re

import pytest

import starveling
from conftest import GAME_NAMES, recorded_lines

REFUSALS = ("what?", "Nothing moved!", "You cannot go that way.", "Open what?",
            "You cannot take the chest.", "You don't have ", "that you can look at.")
DIRECTIONS = {"north": (0, -1), "south": (0, 1), "west": (-1, 0), "east": (1, 0)}


def reply_to(game, action):
    return game.clone().step(action)[0]


def moved_things(sentence, verb):
    """The things a get or drop reply names: 'You take a cap, 5 gold coins and a shoe.'"""
    listed = re.fullmatch(rf"You {verb} (.*)\.\n(?:.*\n)*\[life:-?\d+\]> ", sentence)
    assert listed, sentence
    return re.split(r", | and ", listed.group(1))


def check_transfers(game, actions, command, verb):
    singles = [action for action in actions
               if action.startswith(command + " ") and action != command + " all"]
    assert (command + " all" in actions) == bool(singles)
    if not singles:
        return 0
    each = []
    for action in singles:
        things = moved_things(reply_to(game, action), verb)
        assert len(things) == 1, (action, things)
        each += things
    # Together the single moves name every thing "all" moves, each once.
    assert sorted(each) == sorted(moved_things(reply_to(game, command + " all"), verb))
    return len(singles)


def check_actions(game):
    actions = game.valid_actions()
    assert len(set(actions)) == len(actions), actions
    assert {"l", "i", "quit"} <= set(actions)
    for action in actions:
        reply = reply_to(game, action)
        assert not any(refusal in reply for refusal in REFUSALS), (action, reply)

    view = reply_to(game, "l")
    exits = re.search(r"Exits:((?: north| south| west| east)*)\n", view).group(1).split()
    x, y = game.position
    steps = set()
    for action in actions:
        after = game.clone()
        after.step(action)
        if after.position != (x, y):
            steps.add((after.position[0] - x, after.position[1] - y))
    assert steps == {DIRECTIONS[word] for word in exits}

    closed_chest = "| a chest\n" in view
    assert ("open" in actions) == closed_chest
    things = check_transfers(game, actions, "get", "take") + check_transfers(game, actions, "drop", "drop")
    # A thing here and one carried may share their name ("copper coins"),
    # and then one look shows both.
    looks = [action for action in actions if action.startswith("la ")]
    gets = sum(action.startswith("get ") and action != "get all" for action in actions)
    drops = sum(action.startswith("drop ") and action != "drop all" for action in actions)
    assert max(gets, drops) <= len(looks) - closed_chest <= things
    assert ("la chest" in looks) == closed_chest
    return actions


@pytest.mark.parametrize("name", GAME_NAMES)
def test_valid_actions_along_a_recorded_game(name):
    game = starveling.Game()
    seen = set()
    for line in recorded_lines(name):
        seen.update(check_actions(game))
        if game.step(line.decode())[2]:
            break
    if not game.over:
        check_actions(game)
    assert len(seen) > 5


def test_along_a_game_with_repeated_names():
    # Three chests burst two steps east, then south, and south again: their loot
    # and the things carried share names, which valid_actions tells apart.
    game = starveling.Game()
    for line in ["e", "e"] + ["pry"] * 6 + ["ga", "s"] + ["pry"] * 6 + ["ga", "s"] + ["pry"] * 6:
        if not any(refusal in game.step(line)[0] for refusal in ("Open what?",)):
            check_actions(game)
    game.step("ga")
    check_actions(game)
    game.step("n")
    game.step("drop all")
    check_actions(game)


def test_a_game_that_is_over_has_no_actions():
    game = starveling.Game()
    game.end()
    assert game.valid_actions() == []

"""Copies of a game: each goes on exactly as the original would, and apart from it."""

import concurrent.futures
import copy
import pickle

import pytest

import starveling
from conftest import recorded_lines, recording

COPIES = {
    "clone": lambda game: game.clone(),
    "copy.copy": copy.copy,
    "copy.deepcopy": copy.deepcopy,
    **{f"pickle protocol {protocol}": (lambda game, p=protocol: pickle.loads(pickle.dumps(game, p)))
       for protocol in range(pickle.HIGHEST_PROTOCOL + 1)},
}


def state_of(game):
    return pickle.dumps(game)


def play_on(game, lines):
    out = [game.step(line)[0] for line in lines]
    if not game.over:
        out.append(game.end())
    return b"".join(out)


@pytest.mark.parametrize("how", COPIES)
def test_a_copy_goes_on_alike_and_apart(how):
    lines = recorded_lines("chest_loot")
    half = len(lines) // 2
    original = starveling.Game(binary=True)
    before = original.reset()[0] + b"".join(original.step(line)[0] for line in lines[:half])
    duplicate = COPIES[how](original)
    assert duplicate is not original and duplicate.binary
    assert (duplicate.life, duplicate.position, duplicate.over) == (
        original.life, original.position, original.over)

    # A step of the original moves nothing of the copy, not even its "!".
    copy_state = state_of(duplicate)
    original.step("e")
    original.step("pry")
    assert state_of(duplicate) == copy_state

    fresh = starveling.Game(binary=True)
    fresh.reset()
    for line in lines[:half]:
        fresh.step(line)
    assert before + play_on(duplicate, lines[half:]) == recording("chest_loot")
    assert play_on(fresh, lines[half:]) == recording("chest_loot")[len(before):]


def test_the_original_goes_on_alone_after_its_copy_plays():
    lines = recorded_lines("get_drop")
    original = starveling.Game(binary=True)
    printed = original.reset()[0] + b"".join(original.step(line)[0] for line in lines[:10])
    for how in COPIES.values():
        duplicate = how(original)
        duplicate.step("drop all")
        duplicate.step("s")
        duplicate.end()
    assert printed + play_on(original, lines[10:]) == recording("get_drop")


def test_copies_keep_the_mode_and_the_end():
    game = starveling.Game(binary=False)
    game.step("quit")
    for how in COPIES.values():
        duplicate = how(game)
        assert duplicate.over and not duplicate.binary
        with pytest.raises(RuntimeError):
            duplicate.step("n")


def test_many_copies_live_at_once_each_its_own():
    game = starveling.Game(binary=True)
    game.step("n")
    games = [game.clone() for _ in range(20)]
    for count, each in enumerate(games):
        for step in range(count):
            each.step("sn"[step % 2])
    assert [each.life for each in games] == [999 - count for count in range(20)]
    assert [each.position for each in games[:3]] == [(0, -1), (0, 0), (0, -1)]


def flipped_after_header(data, offset):
    at = data.index(b"starveling game 2\n") + len(b"starveling game 2\n") + offset
    return data[:at] + bytes([data[at] ^ 1]) + data[at + 1:]


@pytest.mark.parametrize("spoil, why", [
    (lambda data: data.replace(b"starveling game 2", b"starveling game 9"), "another version"),
    (lambda data: data.replace(b"starveling game 2", b"starveling game 1"), "another version"),
    # A byte of the checksum, and one of what it sums: the last command's length.
    (lambda data: flipped_after_header(data, 0), "checksum"),
    (lambda data: flipped_after_header(data, 4), "checksum"),
])
def test_bytes_no_game_wrote_are_refused(spoil, why):
    data = pickle.dumps(starveling.Game(), pickle.HIGHEST_PROTOCOL)
    with pytest.raises(ValueError, match=f"not a pickled starveling game: .*{why}"):
        pickle.loads(spoil(data))


def step_there(game, line):
    reply = game.step(line)[0]
    return game, reply


def test_games_travel_to_worker_processes_and_back():
    game = starveling.Game(binary=True)
    for line in (b"n", b"pry", b"pry", b"pry"):
        game.step(line)
    here = game.clone()
    with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
        back, reply = pool.submit(step_there, game, b"ga").result()
    assert reply == here.step(b"ga")[0]
    assert state_of(back) == state_of(here)


def test_looking_at_choices_changes_nothing():
    game = starveling.Game(binary=True)
    for line in (b"n", b"pry", b"pry", b"pry", b"get cap"):
        game.step(line)
    state = state_of(game)
    for text in ("", "g", "get ", "la ", "drop ", "ga ", "look in ", "n", "get all ", "l at "):
        game.complete(text)
    assert state_of(game) == state
    game.valid_actions()
    assert state_of(game) == state


@pytest.mark.parametrize("text, offered", [
    ("nor", ["north"]),
    ("ge", ["get "]),
    ("qu", ["quit"]),
    ("xyz", []),
])
def test_complete_offers_what_tab_offers(text, offered):
    assert starveling.Game().complete(text) == offered
    assert starveling.Game().complete(text.encode()) == offered


def test_complete_refuses_what_step_refuses():
    game = starveling.Game()
    with pytest.raises(ValueError):
        game.complete("ge\n")
    with pytest.raises(TypeError):
        game.complete(None)

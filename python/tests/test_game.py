"""The game in process: every byte as the console program prints it, games apart, and the errors."""

import re
import subprocess

import pytest

import starveling
from conftest import GAME_NAMES, recorded_lines, recording

FIRST_PROMPT = b"[life:1000]> "


def played(name, binary):
    """A recorded game in process: everything it printed, and each step's terminated flag."""
    game = starveling.Game(binary=binary)
    observation, _ = game.reset()
    printed = [observation]
    ended = []
    for line in recorded_lines(name):
        observation, reward, terminated, truncated, _ = game.step(line if binary else line.decode())
        assert truncated is False
        printed.append(observation)
        ended.append(terminated)
        if terminated:
            break
    if not game.over:
        printed.append(game.end())
    assert game.over
    return printed, ended


def as_bytes(text):
    return text if isinstance(text, bytes) else text.encode("utf-8", "surrogateescape")


def test_the_start_is_the_console_programs_start(console_program):
    expected = subprocess.run([console_program], input=b"", capture_output=True).stdout
    expected = expected[: expected.index(FIRST_PROMPT) + len(FIRST_PROMPT)]
    for binary in (False, True):
        observation, info = starveling.Game(binary=binary).reset()
        assert as_bytes(observation) == expected
        assert info == {"life": 1000, "x": 0, "y": 0, "worth": 0.0}
    assert starveling.Game().reset()[0] == expected.decode()


@pytest.mark.parametrize("binary", [False, True])
@pytest.mark.parametrize("name", GAME_NAMES)
def test_every_recorded_game_in_process_is_its_recording(name, binary):
    printed, ended = played(name, binary)
    assert all(isinstance(text, bytes if binary else str) for text in printed)
    assert b"".join(as_bytes(text) for text in printed) == recording(name)
    # Only the line that ends the game says so; an end of input is no step.
    assert True not in ended[:-1]


def test_quit_and_hunger_end_the_game_on_their_step():
    for name, last in (("first_steps", b"quit"), ("starved", None), ("starved_to_zero", None)):
        lines = recorded_lines(name)
        _, ended = played(name, binary=True)
        assert ended[-1] is True, name
        if last:
            assert lines[len(ended) - 1] == last


def test_two_games_stepped_in_turn_each_give_their_recording():
    names = ["first_steps", "chest_loot"]
    games = [starveling.Game(binary=True) for _ in names]
    printed = [[game.reset()[0]] for game in games]
    lines = [recorded_lines(name) for name in names]
    for turn in range(max(map(len, lines))):
        for game, script, out in zip(games, lines, printed):
            if turn < len(script) and not game.over:
                out.append(game.step(script[turn])[0])
    for game, out in zip(games, printed):
        if not game.over:
            out.append(game.end())
    for name, out in zip(names, printed):
        assert b"".join(out) == recording(name)


def test_info_and_reward_value_the_load_as_the_report_does():
    game = starveling.Game()
    game.reset()
    rewards = []
    info = None
    for line in recorded_lines("chest_loot"):
        _, reward, _, _, info = game.step(line.decode())
        rewards.append(reward)
        assert "survived" not in info
    report = game.end()
    worth = re.search(r"stuff worth (\d+\.\d\d) gold", report).group(1)
    assert f"{info['worth']:.2f}" == worth == "2002.88"
    assert sum(rewards) == pytest.approx(info["worth"])
    # The gold battlesuit alone is worth 2000 gold, and taking it is the step that gains it.
    assert max(rewards) == pytest.approx(2000.0)


def test_survived_appears_once_the_game_is_over():
    game = starveling.Game()
    info = game.step("quit")[4]
    assert info["survived"] is False
    assert info["life"] == game.life == 1000


def test_position_is_the_players_as_the_game_counts_it():
    game = starveling.Game()
    game.step("e")
    game.step("e")
    observation = game.step("n")[0]
    # The view prints the row negated: north of the start is +1.
    assert "In a dark tunnel at  +2, +1" in observation
    assert game.position == (2, -1)
    assert game.life == 997


def test_actions_may_be_str_or_bytes_in_both_modes():
    for binary in (False, True):
        by_text, by_bytes = starveling.Game(binary=binary), starveling.Game(binary=binary)
        for text in ("n", "pry", "la chest", "i"):
            assert by_text.step(text)[0] == by_bytes.step(text.encode())[0]


def test_bytes_that_are_no_utf8_are_kept_in_text():
    text_game, byte_game = starveling.Game(), starveling.Game(binary=True)
    reply = byte_game.step(b"drop \xff\xfe cap")[0]
    assert reply == b"Nothing moved!\nYou don't have \xff\xfe cap!\n[life:1000]> "
    assert text_game.step(b"drop \xff\xfe cap")[0] == reply.decode("utf-8", "surrogateescape")
    # The same bytes given as text, with the surrogates that stand for them.
    assert text_game.step("drop \udcff\udcfe cap")[0].encode("utf-8", "surrogateescape") == reply


@pytest.mark.parametrize("action, error", [
    ("n\n", ValueError),
    (b"\n", ValueError),
    ("look\nn", ValueError),
    (None, TypeError),
    (7.0, TypeError),  # an int is a slot of ACTIONS (test_arrays.py)
    (bytearray(b"n"), TypeError),
    (["n"], TypeError),
])
def test_a_line_feed_or_a_non_string_is_refused_and_plays_nothing(action, error):
    game = starveling.Game()
    with pytest.raises(error):
        game.step(action)
    assert (game.life, game.position, game.over) == (1000, (0, 0), False)
    assert game.step("!")[0].startswith("what?")  # nothing became the last command


def test_a_game_that_is_over_refuses_to_go_on():
    for finish in (lambda game: game.step("quit"), lambda game: game.end()):
        game = starveling.Game()
        finish(game)
        assert game.over
        with pytest.raises(RuntimeError, match="over"):
            game.step("n")
        with pytest.raises(RuntimeError, match="over"):
            game.end()
        assert game.position == (0, 0)


def test_reset_starts_afresh_after_the_end():
    game = starveling.Game(binary=True)
    start = game.reset()[0]
    for line in recorded_lines("starved"):
        if game.step(line)[2]:
            break
    assert game.over and game.life < 1
    assert game.reset() == (start, {"life": 1000, "x": 0, "y": 0, "worth": 0.0})
    assert not game.over and game.position == (0, 0)


def test_step_takes_its_action_by_name_too():
    game = starveling.Game()
    assert game.step(action="e")[4]["x"] == 1
    with pytest.raises(TypeError):
        game.step()
    with pytest.raises(TypeError):
        game.step("e", "e")
    with pytest.raises(TypeError):
        game.step(command="e")


def test_the_docstrings_say_who_may_call():
    assert "GIL" in starveling.__doc__
    assert "GIL" in starveling.Game.__doc__
    assert "terminated" in starveling.Game.step.__doc__


def test_env_follows_gymnasiums_conventions():
    env = starveling.Env()
    plain = starveling.Game().reset()
    # The maze is fixed: whatever the seed, the same start.
    assert env.reset(seed=12345, options={"any": "thing"}) == plain
    assert env.reset() == plain
    observation, reward, terminated, truncated, info = env.step("n")
    assert observation.endswith("[life:999]> ") and info["y"] == -1
    assert (reward, terminated, truncated) == (0.0, False, False)
    assert "open" in env.valid_actions()
    assert env.step("quit")[2] is True
    assert env.reset(seed=1)[0] == plain[0]
    assert "seed changes nothing" in starveling.Env.reset.__doc__
    env.close()
    assert starveling.Env(binary=True).reset()[0] == plain[0].encode()


def test_a_subclass_that_never_made_its_game_is_refused():
    class Unmade(starveling.Game):
        def __init__(self):
            pass

    with pytest.raises(TypeError):
        Unmade().step("n")

"""What the module's tests share: the recorded games and the console program."""

import os
import pathlib

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
GAMES = SOURCE / "tests" / "data" / "games"
GAME_NAMES = sorted(path.stem for path in GAMES.glob("*.in"))


def recorded_lines(name):
    """The lines the console reads from a recorded script: a last line without
    its line feed is never played."""
    script = (GAMES / f"{name}.in").read_bytes()
    return script.split(b"\n")[:-1]


def recording(name):
    return (GAMES / f"{name}.out").read_bytes()


@pytest.fixture(scope="session")
def console_program():
    """The console program of the same build, which ctest names."""
    path = os.environ.get("STARVELING_BINARY")
    if not path:
        pytest.skip("STARVELING_BINARY names no console program")
    return path

"""The example bots play whole games, and reach what README says they reach."""

import os
import re
import subprocess
import sys

import pytest

from conftest import SOURCE

REPORT = re.compile(r"(?:byebye|You are pulled out from the maze by a supernatural force!)\n"
                    r"\[life:-?\d+\] Game over\n"
                    r"You managed to collect stuff worth \d+\.\d\d gold\.\n"
                    r"With all your possessions, you purchase .*\. You consume your reward eagerly\.\n"
                    r"YOU (?:SURVIVED! CONGRATULATION\. ;\)|DID NOT SURVIVE\. .*)\n")


def run_bot(arguments):
    # The bots run with this interpreter, the one that has the module.
    return subprocess.run([sys.executable, *arguments], capture_output=True, text=True,
                          env=os.environ, timeout=300)


@pytest.mark.parametrize("bot", ["pipe_bot.py", "lookahead_bot.py"])
def test_a_bot_plays_a_whole_game_and_reaches_what_readme_quotes(bot, console_program):
    arguments = [str(SOURCE / "examples" / bot)]
    if bot == "pipe_bot.py":
        arguments.append(console_program)
    run = run_bot(arguments)
    assert run.returncode == 0, run.stderr
    assert run.stderr == ""
    assert REPORT.fullmatch(run.stdout), run.stdout
    readme = (SOURCE / "README.md").read_text()
    quoted = "\n".join("    " + line for line in run.stdout.splitlines()) + "\n"
    assert quoted in readme, f"README does not quote what {bot} reaches:\n{run.stdout}"


def test_the_array_learner_beats_chance_and_reaches_what_readme_quotes():
    run = run_bot([str(SOURCE / "examples" / "array_learner.py")])
    assert run.returncode == 0, run.stderr
    scores = run.stdout.splitlines()[-2:]
    learned, chance = (float(re.search(r": (\d+\.\d\d) gold", line).group(1)) for line in scores)
    assert scores[0].startswith("learned policy") and scores[1].startswith("random policy")
    assert learned > 3 * chance
    quoted = "".join("    " + line + "\n" for line in scores)
    assert quoted in (SOURCE / "README.md").read_text(), run.stdout

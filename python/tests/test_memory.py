"""Steps that run out of memory: the process lives, Python hears MemoryError, and the
next reply is the next step's alone. Each case runs in a child process whose address
space is limited a set amount above what it holds before the step."""

import json
import os
import subprocess
import sys
import textwrap

import pytest

# A line of 256 MiB: the game keeps one copy of it as the last command, the reply
# ("There is no xxx... here.") another, and a str of the reply a third.
CHILD = textwrap.dedent("""
    import json, resource, sys
    import starveling

    MIB = 1 << 20
    room = int(sys.argv[1]) * MIB
    games = [starveling.Game(binary=(sys.argv[2] == "bytes")) for _ in range(2)]
    big, other = games
    other.step("e")
    before, other_before = big.clone(), other.clone()
    line = "get " + "x" * 2**28

    def held():
        return int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()

    resource.setrlimit(resource.RLIMIT_AS, (held() + room, resource.RLIM_INFINITY))
    result = {}
    try:
        reply, _, terminated, _, _ = big.step(line)
        result["outcome"] = "report" if terminated else "reply"
        if terminated:
            result["reply is the end"] = reply == before.end()
    except MemoryError:
        result["outcome"] = "MemoryError"
    del line
    # Games traded under the same limit, then the next step of each.
    result["other"] = other.step("w")[0] == other_before.step("w")[0]
    if not big.over:
        result["next"] = big.step("l")[0] == before.step("l")[0]
    print(json.dumps(result))
""")

# Each room (MiB above what the process holds) against what runs out first.
CASES = {
    # The last command's copy: the game ends as when its input fails, with its report.
    "no room for the line": (100, "report"),
    # The reply's text, half written when memory runs out.
    "no room for the reply": (350, "MemoryError"),
    # The reply's str or bytes, which Python makes.
    "no room for Python's copy": (650, "MemoryError"),
    "room for everything": (1400, "reply"),
}


@pytest.mark.parametrize("mode", ["text", "bytes"])
@pytest.mark.parametrize("case", CASES)
def test_a_step_out_of_memory_raises_and_leaves_nothing_behind(case, mode):
    room, outcome = CASES[case]
    run = subprocess.run([sys.executable, "-c", CHILD, str(room), mode], capture_output=True,
                         text=True, timeout=120, env=dict(os.environ))
    assert run.returncode == 0, run.stderr[-2000:]
    result = json.loads(run.stdout)
    assert result["outcome"] == outcome
    if outcome == "report":
        assert result["reply is the end"]
    assert result["other"], "the other game's reply changed"
    if outcome != "report":
        assert result["next"], "the failed step's output opened the next reply"

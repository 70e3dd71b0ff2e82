"""Pool(n, workers=k): the games over k processes give what one process gives, refuse what it
refuses, and a worker that dies, or a parent that dies, ends in an error or an exit, not a hang."""

import os
import pathlib
import pickle
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import starveling
from starveling.workers import WorkerError, WorkerPool

ACTIONS = starveling.ACTIONS
QUIT = ACTIONS.index("quit")
LOOK = ACTIONS.index("l")


@pytest.fixture
def deadline():
    """A test that would hang fails instead: the guard is a timeout, not a measurement."""
    def expired(signum, frame):
        raise TimeoutError("no answer within the test's deadline")

    previous = signal.signal(signal.SIGALRM, expired)
    signal.alarm(60)
    yield
    signal.alarm(0)
    signal.signal(signal.SIGALRM, previous)


def random_slots(rng, masks, quit_now):
    allowed = masks.copy()
    allowed[:, QUIT] &= quit_now
    allowed[~allowed.any(axis=1), LOOK] = True
    return (rng.random(allowed.shape) + allowed).argmax(axis=1)


def assert_same(ours, theirs):
    """Two results of reset or step, array for array: values, dtypes and shapes."""
    assert len(ours) == len(theirs)
    for mine, other in zip(ours, theirs):
        if isinstance(mine, dict):
            assert list(mine) == list(other)
            for key in mine:
                assert_same([mine[key]], [other[key]])
        elif isinstance(mine, list):
            assert mine == other
        else:
            assert mine.dtype == other.dtype and np.array_equal(mine, other)


@pytest.mark.parametrize("n, workers, limit, text, observe", [
    (7, 2, 9, True, True),
    (12, 3, 15, False, True),
    (5, 5, 4, False, False),
])
def test_k_workers_play_what_one_process_plays_autoresets_included(
        n, workers, limit, text, observe, deadline):
    arguments = dict(max_steps=limit, text=text, observe=observe, worlds=np.arange(n) % 3)
    one = starveling.Pool(n, **arguments)
    with starveling.Pool(n, workers=workers, **arguments) as many:
        assert isinstance(many, WorkerPool) and len(many.workers) == workers
        assert_same(many.reset(), one.reset())
        rng = np.random.default_rng(n)
        ended = 0
        for turn in range(150):
            masks = one.action_masks()
            assert np.array_equal(many.action_masks(), masks)
            slots = random_slots(rng, masks, quit_now=turn % 20 == 19)
            expected = one.step(slots)
            if turn % 2:
                got = many.step(slots)
            else:
                many.step_async(slots)
                got = many.step_wait()
            assert_same(got, expected)
            ended += int((expected[2] | expected[3]).sum())
        assert ended > n
        assert [pickle.dumps(g) for g in many.games] == [pickle.dumps(g) for g in one.games]


def test_k_workers_refuse_what_one_process_refuses_before_any_game_moves(deadline):
    one = starveling.Pool(6)
    with starveling.Pool(6, workers=3) as many:
        for pool in (one, many):
            pool.reset()
            pool.step([ACTIONS.index("e")] * 6)
        closed = int(np.flatnonzero(~one.action_masks()[4])[0])
        before = [pickle.dumps(g) for g in one.games]
        for actions in ([0, 0, 0, 0, closed, 0], [0] * 5, [0, 0, 0, 0, 0, 99], [-1] * 6,
                        [0.0] * 6, "abcdef", [[0] * 6], [True] * 6):
            errors = []
            for pool in (one, many):
                with pytest.raises((TypeError, ValueError)) as caught:
                    pool.step(np.array(actions) if not isinstance(actions, str) else actions)
                errors.append((type(caught.value), str(caught.value)))
            assert errors[0] == errors[1], actions
        assert [pickle.dumps(g) for g in many.games] == before
        with pytest.raises(IndexError):
            many.games[6]


@pytest.mark.parametrize("when", ["mid-step", "between steps"])
def test_a_worker_killed_gives_an_error_naming_it_and_closes_the_pool(when, deadline):
    pool = starveling.Pool(600, max_steps=50, workers=3)
    pool.reset()
    look = np.full(600, LOOK)
    pool.step(look)
    victim = pool.workers[1]
    others = [pool.workers[0], pool.workers[2]]
    with pytest.raises(WorkerError,
                       match=r"worker 1 \(pid \d+, games 200 to 399\) was killed by SIGKILL"):
        if when == "mid-step":
            pool.step_async(look)
            os.kill(victim.pid, signal.SIGKILL)
            pool.step_wait()
        else:
            os.kill(victim.pid, signal.SIGKILL)
            victim.join()
        # The step under way may have been answered before the kill: the next one is not.
        for _ in range(3):
            pool.step(look)
    assert pool.closed and all(worker.exitcode is not None for worker in others)
    with pytest.raises(RuntimeError, match="closed"):
        pool.step(look)
    pool.close()


def test_a_wait_broken_off_closes_the_pool_rather_than_leave_replies_unread(deadline):
    pool = starveling.Pool(4, workers=2)
    pool.reset()
    stopped = pool.workers[1]
    os.kill(stopped.pid, signal.SIGSTOP)
    pool.step_async([LOOK] * 4)
    threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
    with pytest.raises(KeyboardInterrupt):
        pool.step_wait()
    assert pool.closed and stopped.exitcode is not None
    with pytest.raises(RuntimeError, match="closed"):
        pool.step([LOOK] * 4)


def test_close_stops_the_workers_and_frees_the_shared_memory(deadline):
    with starveling.Pool(4, workers=2) as pool:
        pool.reset()
        processes, name = pool.workers, pool._memory.name
        assert pathlib.Path("/dev/shm", name).exists()
    assert all(process.exitcode == 0 for process in processes)
    assert not pathlib.Path("/dev/shm", name).exists()
    for call in (lambda: pool.reset(), lambda: pool.action_masks(), lambda: pool.games[0]):
        with pytest.raises(RuntimeError, match="closed"):
            call()


@pytest.mark.parametrize("context", [None, "spawn", "forkserver"])
def test_workers_whose_parent_dies_exit(context, deadline):
    package = pathlib.Path(starveling.__file__).resolve().parents[1]
    script = (
        "import os, signal, starveling\n"
        f"pool = starveling.Pool(4, workers=2, text=True, context={context!r})\n"
        "pool.reset()\n"
        "assert len(pool.step([7, 7, 7, 7])[0]['text']) == 4\n"
        "print(' '.join(str(p.pid) for p in pool.workers), flush=True)\n"
        "os.kill(os.getpid(), signal.SIGKILL)\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env=dict(os.environ, PYTHONPATH=str(package)), timeout=50)
    assert run.returncode == -signal.SIGKILL
    pids = [int(pid) for pid in run.stdout.split()]
    assert len(pids) == 2

    def running(pid):
        try:
            state = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        except FileNotFoundError:
            return False
        return state != "Z"

    while any(running(pid) for pid in pids):
        time.sleep(0.05)


def test_a_forked_copy_of_the_program_leaves_the_pool_to_its_own_process(deadline):
    with starveling.Pool(4, workers=2) as pool:
        pool.reset()
        child = os.fork()
        if child == 0:
            # What the copy's exit runs of the pool: its finalizer, as atexit would.
            pool._finalizer()
            os._exit(0)
        os.waitpid(child, 0)
        assert pool.step([LOOK] * 4)[4]["life"].tolist() == [1000] * 4


def test_copy_false_gives_views_that_the_next_step_overwrites(deadline):
    with starveling.Pool(4, workers=2, copy=False) as pool, \
            starveling.Pool(4, workers=2) as copied:
        first, kept = pool.reset(), copied.reset()
        life, kept_life = first[1]["life"], kept[1]["life"]
        pool.step(np.full(4, ACTIONS.index("n")))
        copied.step(np.full(4, ACTIONS.index("n")))
        assert life.tolist() == [999] * 4 and kept_life.tolist() == [1000] * 4
        del first, life


@pytest.mark.parametrize("arguments, error", [
    (dict(workers=0), ValueError), (dict(workers=5), ValueError), (dict(workers="2"), TypeError),
    (dict(workers=2.0), TypeError), (dict(workers=True), TypeError),
    (dict(workers=2, world=-1), ValueError), (dict(workers=2, text=1), TypeError),
    (dict(workers=2, spin=-1), ValueError), (dict(workers=2, spin="1"), ValueError),
])
def test_odd_workers_are_refused_before_any_process_starts(arguments, error):
    before = len(__import__("multiprocessing").active_children())
    with pytest.raises(error):
        starveling.Pool(4, **arguments)
    assert len(__import__("multiprocessing").active_children()) == before

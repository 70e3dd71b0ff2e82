"""Rollouts on a Dask scheduler and two workers, each its own process on 127.0.0.1 as on
separate machines: the same results as in this process, a worker killed halfway or not."""

import json
import os
import pathlib
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import starveling
from starveling import cluster

distributed = pytest.importorskip("distributed")

# Debian's distributed starts tornado's loop in a way tornado now warns about.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")

QUIT = starveling.ACTIONS.index("quit")


class RandomPolicy:
    """Any slot the mask allows but quit, at random; pause seconds per call."""

    def __init__(self, pause=0.0):
        self.pause = pause

    def __call__(self, observations, masks, rng):
        if self.pause:
            time.sleep(self.pause)
        allowed = masks.copy()
        allowed[:, QUIT] = False
        return (rng.random(allowed.shape) + allowed).argmax(axis=1)


def wait_for(condition, what, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise TimeoutError(what)
        time.sleep(0.05)


@pytest.fixture
def scheduler_and_two_workers(tmp_path):
    """A scheduler and two workers, started as commands and stopped by the test."""
    package = pathlib.Path(starveling.__file__).resolve().parents[1]
    here = pathlib.Path(__file__).resolve().parent
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(package), str(here)]))
    file = tmp_path / "scheduler.json"
    bin_dir = pathlib.Path(sys.executable).parent
    common = ["--no-dashboard"]
    processes = [subprocess.Popen(
        [sys.executable, str(bin_dir / "dask-scheduler"), "--host", "127.0.0.1", "--port", "0",
         "--scheduler-file", str(file), *common],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    workers = []
    try:
        wait_for(lambda: file.exists() and file.stat().st_size > 0, "the scheduler's file")
        address = json.loads(file.read_text())["address"]
        for name in ("one", "two"):
            worker = subprocess.Popen(
                [sys.executable, str(bin_dir / "dask-worker"), address, "--host", "127.0.0.1",
                 "--nthreads", "1", "--no-nanny", "--name", name, *common],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            processes.append(worker)
            workers.append(worker)
        client = distributed.Client(address, timeout=60)
        try:
            client.wait_for_workers(2, timeout=60)
            yield client, workers
        finally:
            client.close()
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
        for process in processes:
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def same(results, expected):
    assert list(results) == list(cluster.RESULT_FIELDS)
    for field in cluster.RESULT_FIELDS:
        assert np.array_equal(results[field], expected[field]), field


def test_rollouts_on_a_cluster_equal_the_same_rollouts_here(scheduler_and_two_workers):
    client, _ = scheduler_and_two_workers
    arguments = dict(worlds=[0, 3], seed=5, max_steps=300, batch=4)
    here = cluster.rollouts_here(RandomPolicy(), 18, **arguments)
    assert len(here["return"]) == 18 and (here["steps"] >= 1).all()
    assert (here["steps"] <= 300).all()
    assert list(here["world"]) == [0] * 4 + [3] * 4 + [0] * 4 + [3] * 4 + [0] * 2
    # A return is the worth gained, so it is the final worth.
    assert np.allclose(here["return"], here["worth"])
    same(cluster.rollouts(RandomPolicy(), 18, client=client, **arguments), here)
    other_seed = cluster.rollouts(RandomPolicy(), 18, client=client, **dict(arguments, seed=6))
    assert not np.array_equal(other_seed["steps"], here["steps"])


def test_a_worker_killed_halfway_changes_no_result(scheduler_and_two_workers):
    client, workers = scheduler_and_two_workers
    arguments = dict(worlds=[1], seed=2, max_steps=150, batch=2)
    policy = RandomPolicy(pause=0.004)
    got = {}

    def run():
        try:
            got["results"] = cluster.rollouts(policy, 16, client=client, **arguments)
        except BaseException as error:  # reported by the test's thread
            got["results"] = error

    thread = threading.Thread(target=run)
    thread.start()
    # Killed while it is playing a batch, which the scheduler then gives the other worker.
    def busy():
        processing = client.processing()
        return sum(bool(tasks) for tasks in processing.values()) == 2
    wait_for(busy, "both workers at work")
    workers[1].send_signal(signal.SIGKILL)
    workers[1].wait()
    thread.join(timeout=300)
    assert not thread.is_alive()
    assert not isinstance(got["results"], BaseException), got["results"]
    same(got["results"], cluster.rollouts_here(policy, 16, **arguments))
    assert len(client.scheduler_info()["workers"]) == 1

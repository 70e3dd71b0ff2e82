"""Rollouts on a Dask scheduler and two workers, each its own process on 127.0.0.1 as on
separate machines: the same results as in this process, a worker killed halfway or not;
the policy sent once, trajectories, the workers' versions, and what a local cluster opens."""

import contextlib
import json
import os
import pathlib
import re
import signal
import socket
import subprocess
import sys
import threading
import time
import warnings

import numpy as np
import pytest

import starveling
from starveling import cluster

distributed = pytest.importorskip("distributed")
psutil = pytest.importorskip("psutil")  # which distributed itself needs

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


@contextlib.contextmanager
def separate_cluster(tmp_path, workers):
    """A scheduler and workers, each started as a command of its own and stopped after:
    workers maps each worker's name to its own further arguments. Every port they open,
    their HTTP servers' too, is on 127.0.0.1."""
    package = pathlib.Path(starveling.__file__).resolve().parents[1]
    here = pathlib.Path(__file__).resolve().parent
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(package), str(here)]))
    file = tmp_path / "scheduler.json"
    bin_dir = pathlib.Path(sys.executable).parent
    common = ["--no-dashboard", "--dashboard-address", "127.0.0.1:0"]
    processes = [subprocess.Popen(
        [sys.executable, str(bin_dir / "dask-scheduler"), "--host", "127.0.0.1", "--port", "0",
         "--scheduler-file", str(file), *common],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    started = []
    try:
        wait_for(lambda: file.exists() and file.stat().st_size > 0, "the scheduler's file")
        address = json.loads(file.read_text())["address"]
        for name, arguments in workers.items():
            worker = subprocess.Popen(
                [sys.executable, str(bin_dir / "dask-worker"), address, "--host", "127.0.0.1",
                 "--nthreads", "1", "--no-nanny", "--name", name, *common, *arguments],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            processes.append(worker)
            started.append(worker)
        client = distributed.Client(address, timeout=60)
        try:
            client.wait_for_workers(len(workers), timeout=60)
            yield client, started
        finally:
            # The scheduler stops its workers: one stopped by a signal as it frees what the
            # client held sometimes hangs in Dask's own close until it is killed.
            client.shutdown()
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


@pytest.fixture
def scheduler_and_two_workers(tmp_path):
    """A scheduler and two workers, started as commands and stopped by the test."""
    with separate_cluster(tmp_path, {"one": [], "two": []}) as started:
        yield started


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


class AnyAllowedSlot:
    """A slot the mask allows, quit among them, each as likely: a row that allows none
    has nothing to choose from, and numpy refuses the choice. Games end at their own
    times. rows, in this process, counts the games each call is given."""

    def __init__(self):
        self.rows = []

    def __call__(self, observations, masks, rng):
        self.rows.append(len(masks))
        assert all(len(value) == len(masks) for value in observations.values())
        return np.array([rng.choice(np.flatnonzero(row)) for row in masks], np.int64)


class Raising:
    """Notes each call in a file, then raises an error of its own."""

    def __init__(self, path):
        self.path = path

    def __call__(self, observations, masks, rng):
        with open(self.path, "a") as notes:
            notes.write("called\n")
        raise ValueError("the policy's own error")


class Heavy(RandomPolicy):
    """RandomPolicy holding megabytes: counts its pickles in this process, its unpickles in
    each worker's (on each side, the class in the module as imported there)."""

    pickled = 0
    unpickled = 0

    def __init__(self, megabytes):
        super().__init__()
        self.weights = np.zeros(megabytes * 2**20 // 8)

    def __getstate__(self):
        type(self).pickled += 1
        return self.__dict__

    def __setstate__(self, state):
        type(self).unpickled += 1
        self.__dict__.update(state)


def played_here(policy, episodes, world, seed, batch, max_steps):
    """One batch's episodes as the module's docstring tells it: a pool of them, a generator
    seeded from (seed, batch), the policy given the games in play alone, in order; each
    episode's rows until it ends."""
    rng = np.random.default_rng([seed, batch])
    pool = starveling.Pool(episodes, max_steps=max_steps, world=world)
    observations, _ = pool.reset()
    rows = [{"observations": [{key: value[e] for key, value in observations.items()}],
             "masks": [], "actions": [], "rewards": [], "terminated": [], "truncated": []}
            for e in range(episodes)]
    playing = list(range(episodes))
    while playing:
        masks = pool.action_masks()
        chosen = policy({key: value[playing] for key, value in observations.items()},
                        masks[playing], rng)
        actions = np.full(episodes, starveling.ACTIONS.index("l"))
        actions[playing] = chosen
        observations, reward, terminated, truncated, _ = pool.step(actions)
        for e, slot in zip(playing, chosen):
            rows[e]["observations"].append({key: value[e] for key, value in observations.items()})
            for field, value in (("masks", masks[e]), ("actions", slot), ("rewards", reward[e]),
                                 ("terminated", terminated[e]), ("truncated", truncated[e])):
                rows[e][field].append(value)
        playing = [e for e in playing if not (terminated[e] or truncated[e])]
    return [{"observations": {key: np.stack([o[key] for o in row["observations"]])
                              for key in row["observations"][0]},
             **{field: np.array(row[field]) for field in cluster.TRAJECTORY_FIELDS[1:]}}
            for row in rows]


def test_trajectories_hold_every_step_of_each_episode_as_a_pool_here_plays_it(
        scheduler_and_two_workers):
    client, _ = scheduler_and_two_workers
    arguments = dict(worlds=[0, 3], seed=11, max_steps=40, batch=3)
    got = cluster.rollouts(AnyAllowedSlot(), 7, client=client, trajectories=True, **arguments)
    assert list(got) == [*cluster.RESULT_FIELDS, "trajectories"]
    # Batches of 3, 3 and 1 in worlds 0, 3 and 0.
    expected = (played_here(AnyAllowedSlot(), 3, 0, 11, 0, 40)
                + played_here(AnyAllowedSlot(), 3, 3, 11, 1, 40)
                + played_here(AnyAllowedSlot(), 1, 0, 11, 2, 40))
    assert len(got["trajectories"]) == 7
    # Quit among the slots: the episodes of a batch end at different steps.
    assert len({len(episode["actions"]) for episode in expected}) > 2
    for e, (episode, wanted) in enumerate(zip(got["trajectories"], expected)):
        assert list(episode) == list(cluster.TRAJECTORY_FIELDS)
        assert list(episode["observations"]) == list(wanted["observations"])
        for key, value in wanted["observations"].items():
            assert episode["observations"][key].dtype == value.dtype, key
            assert np.array_equal(episode["observations"][key], value), (e, key)
        for field in cluster.TRAJECTORY_FIELDS[1:]:
            assert episode[field].dtype.kind == wanted[field].dtype.kind, field
            assert np.array_equal(episode[field], wanted[field]), (e, field)
        steps = got["steps"][e]
        assert len(episode["actions"]) == steps
        assert len(episode["observations"]["map"]) == steps + 1
        ended = episode["terminated"] | episode["truncated"]
        assert ended[-1] and not ended[:-1].any()
        assert np.isclose(episode["rewards"].sum(), got["return"][e])
    same({field: got[field] for field in cluster.RESULT_FIELDS},
         cluster.rollouts_here(AnyAllowedSlot(), 7, **arguments))


def test_ended_games_are_left_out_of_the_policys_call():
    policy = AnyAllowedSlot()
    results = cluster.rollouts_here(policy, 8, worlds=[2], seed=3, max_steps=60, batch=8)
    steps = results["steps"]
    assert len(set(steps)) > 2
    # Call t is given the games that have taken more than t steps, and no call is empty.
    assert policy.rows == [int((steps > t).sum()) for t in range(steps.max())]


def test_a_policy_that_raises_runs_once_and_its_error_arrives(scheduler_and_two_workers,
                                                              tmp_path):
    client, _ = scheduler_and_two_workers
    notes = tmp_path / "calls"
    with pytest.raises(ValueError, match="the policy's own error"):
        cluster.rollouts(Raising(str(notes)), 4, client=client, batch=4)
    assert notes.read_text() == "called\n"


def test_the_policy_is_sent_once_to_each_worker_and_never_in_the_graph(
        scheduler_and_two_workers, monkeypatch):
    client, _ = scheduler_and_two_workers
    # Dask warns of a large object once a process: unwarned, it warns again here.
    monkeypatch.setattr(distributed.worker, "_warn_dumps_warned", [False], raising=False)
    monkeypatch.setattr(Heavy, "pickled", 0)
    policy = Heavy(3)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        results = cluster.rollouts(policy, 12, client=client, max_steps=30, batch=1)
    assert len(results["steps"]) == 12
    assert not [w for w in caught if "Large object" in str(w.message)]
    # Twelve tasks: one pickle here, one unpickle in each worker.
    assert Heavy.pickled == 1
    assert client.run(lambda: sys.modules["test_cluster"].Heavy.unpickled) == {
        address: 1 for address in client.scheduler_info()["workers"]}


# What a worker runs before it starts: Dask runs such a file twice.
ANOTHER_VERSION = "import starveling\n\nstarveling.__version__ = '1.0.0'\n"
# The release before had neither a version nor the cluster's module.
RELEASE_BEFORE = ("import sys\nimport starveling\n\nvars(starveling).pop('__version__', None)\n"
                  "sys.modules['starveling.cluster'] = None\n")


@pytest.mark.parametrize("preload, what", [
    (ANOTHER_VERSION, "runs starveling 1.0.0"),
    (RELEASE_BEFORE, "runs a starveling with no version"),
], ids=["another version", "the release before"])
def test_a_cluster_of_mixed_versions_is_refused_before_any_task(tmp_path, preload, what):
    script = tmp_path / "other_release.py"
    script.write_text(preload)
    notes = tmp_path / "calls"
    workers = {"one": [], "two": [], "old": ["--preload", str(script)]}
    with separate_cluster(tmp_path, workers) as (client, _):
        old = next(address for address, worker in client.scheduler_info()["workers"].items()
                   if worker["name"] == "old")
        with pytest.raises(RuntimeError) as refusal:
            cluster.rollouts(Raising(str(notes)), 8, client=client, batch=2)
        message = str(refusal.value)
        assert f"starveling {starveling.__version__}" in message
        assert f"{old} (old) {what}" in message
        assert "(one)" not in message and "(two)" not in message
        assert not notes.exists()
        tasks = client.run_on_scheduler(lambda dask_scheduler: list(dask_scheduler.task_prefixes))
        assert "play_batch" not in tasks


def test_a_worker_of_another_version_refuses_the_batch_it_is_given():
    with pytest.raises(RuntimeError, match=f"this worker runs starveling {starveling.__version__}, "
                                           "the caller 0.9.0"):
        cluster.play_batch(RandomPolicy(), 2, 0, 0, 0, 10, version="0.9.0")


def test_the_version_is_the_projects():
    cmake = (pathlib.Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text()
    assert starveling.__version__ == re.search(r"project\(starveling VERSION ([0-9.]+)", cmake)[1]


def listening(process):
    """The (address, port) pairs a process listens on, over TCP."""
    try:
        return {(c.laddr.ip, c.laddr.port) for c in process.connections(kind="inet")
                if c.status == "LISTEN"}
    except (psutil.NoSuchProcess, psutil.AccessDenied):
        return set()


def test_a_run_without_a_client_listens_on_127_0_0_1_alone_and_warns_of_no_port(
        monkeypatch, capfd):
    # Held, if free, so that a server that wants Dask's usual port finds it taken and says so.
    held = socket.socket()
    try:
        held.bind(("127.0.0.1", 8787))
        held.listen()
    except OSError:
        held.close()
        held = None
    # Two workers, not one per core: what they open is the question, not how many.
    monkeypatch.setattr(os, "cpu_count", lambda: 2)
    me = psutil.Process()
    seen = {"here": set(), "workers": set()}
    running = threading.Event()
    running.set()

    def sample():
        while running.is_set():
            seen["here"] |= listening(me)
            for child in me.children(recursive=True):
                seen["workers"] |= listening(child)
            time.sleep(0.02)

    sampler = threading.Thread(target=sample)
    sampler.start()
    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            results = cluster.rollouts(RandomPolicy(pause=0.002), 8, worlds=[1], max_steps=100,
                                       batch=2)
    finally:
        running.clear()
        sampler.join()
        if held is not None:
            held.close()
    assert len(results["steps"]) == 8
    if held is not None:
        seen["here"].discard(("127.0.0.1", 8787))
    # The scheduler listens in this process and the workers in theirs: both were seen.
    assert seen["here"] and seen["workers"]
    assert {ip for ip, _ in seen["here"] | seen["workers"]} == {"127.0.0.1"}, seen
    assert not [w for w in caught if "already in use" in str(w.message)]
    assert "already in use" not in capfd.readouterr().err


@pytest.mark.parametrize("call, error, message", [
    # Slots from the policy, refused as Pool.step refuses them.
    (lambda: cluster.rollouts_here(lambda o, m, rng: np.zeros(len(m)) + 7.9, 2),
     TypeError, "slots of dtype float64: slots are ints"),
    (lambda: cluster.rollouts_here(lambda o, m, rng: m[:, 0], 2), TypeError, "dtype bool"),
    (lambda: cluster.rollouts_here(lambda o, m, rng: [7], 2), ValueError, r"shape \(1,\)"),
    (lambda: cluster.rollouts_here(lambda o, m, rng: [7, 42], 2), ValueError, "slot 42"),
    (lambda: cluster.rollouts_here(lambda o, m, rng: [7, -1], 2), ValueError, "slot -1"),
    (lambda: cluster.rollouts_here(lambda o, m, rng: np.array([7, 2**63], np.uint64), 2),
     ValueError, "slot 9223372036854775808"),
    # The arguments, refused here before any cluster is started.
    (lambda: cluster.rollouts(RandomPolicy(), -1), ValueError, "episodes is at least 0"),
    (lambda: cluster.rollouts(RandomPolicy(), 2.0), TypeError, "episodes is an int"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, batch=0), ValueError, "batch is at least 1"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, worlds=[]), ValueError, "at least one world"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, worlds=[2**32]), ValueError,
     "a world is from 0 to 4294967295"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, worlds=[1.0]), TypeError, "a world is an int"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, worlds=3), TypeError, "not int"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, worlds="03"), TypeError, "not a string"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, seed=-1), ValueError, "seed is at least 0"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, seed="1"), TypeError, "seed is an int"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, seed=True), TypeError, "not a bool"),
    (lambda: cluster.rollouts(RandomPolicy(), 4, max_steps=0), ValueError, "max_steps is from 1"),
])
def test_odd_slots_and_arguments_are_refused_clearly(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_no_episodes_give_the_arrays_of_many_without_a_cluster():
    some = cluster.rollouts_here(RandomPolicy(), 3, max_steps=5)
    kinds = {field: some[field].dtype for field in cluster.RESULT_FIELDS}
    assert kinds["steps"].kind == "i" and kinds["world"].kind == "u"
    for none in (cluster.rollouts(RandomPolicy(), 0), cluster.rollouts_here(RandomPolicy(), 0),
                 cluster.rollouts(RandomPolicy(), 0, trajectories=True)):
        assert {field: none[field].dtype for field in cluster.RESULT_FIELDS} == kinds
        assert all(len(none[field]) == 0 for field in cluster.RESULT_FIELDS)
    assert cluster.rollouts(RandomPolicy(), 0, trajectories=True)["trajectories"] == []


def test_numpy_ints_and_no_seed_are_taken():
    arguments = dict(worlds=np.arange(3), max_steps=np.int64(40), batch=np.int32(2))
    results = cluster.rollouts_here(RandomPolicy(), np.int64(6), seed=np.uint8(4), **arguments)
    assert list(results["world"]) == [0, 0, 1, 1, 2, 2]
    same(results, cluster.rollouts_here(RandomPolicy(), 6, seed=4, **arguments))
    # No seed: a fresh one each call, the same for every batch of the call.
    first, second = (cluster.rollouts_here(RandomPolicy(), 6, seed=None, **arguments)
                     for _ in range(2))
    assert not np.array_equal(first["return"], second["return"])


def test_importing_starveling_offers_the_cluster_and_loads_dask_only_when_used():
    script = ("import sys, starveling\n"
              "assert 'starveling.cluster' not in sys.modules\n"
              "rollouts = starveling.cluster.rollouts\n"
              "assert 'distributed' not in sys.modules\n"
              "from starveling import cluster\n"
              "assert cluster is starveling.cluster\n"
              "print(starveling.__version__)\n")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env=os.environ, timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout == f"{starveling.__version__}\n"

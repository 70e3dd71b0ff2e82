"""Rollouts of a policy on a Dask cluster: batches of episodes, each played by a Pool in a worker.

    results = starveling.cluster.rollouts(policy, 1000, client=client, worlds=range(10), seed=1)

policy(observations, masks, rng) -> slots is called with the stacked observations of
the games of a pool still in play (a dict of arrays, as Pool.step gives), their action
masks and a numpy.random.Generator, and returns one int slot of starveling.ACTIONS for
each of those games. A game that has ended is left out of the call, so every row the
policy sees belongs to a game that goes on and allows at least one slot; the rows keep
the games' order. The policy is pickled once and sent once to each worker, so it must
pickle (cloudpickle takes lambdas and classes of __main__ too). Dask's distributed
scheduler (Debian's python3-distributed) is imported only when a cluster is used.

Episodes go in batches of `batch`; batch i plays in world worlds[i % len(worlds)] with
its own generator, numpy.random.default_rng([seed, i]), so the results are the same
for the same seed whatever the number of workers, and whichever worker plays a batch
again after another was lost.
"""

import operator
import os

import numpy

from starveling._game import ACTIONS, Pool
from starveling._version import __version__

__all__ = ["rollouts", "rollouts_here", "play_batch", "local_client", "RESULT_FIELDS",
           "TRAJECTORY_FIELDS"]

# What comes back for each episode, in episode order, and as what.
RESULT_FIELDS = ("return", "steps", "worth", "survived", "world")
_RESULT_TYPES = (numpy.float64, numpy.int64, numpy.float64, numpy.bool_, numpy.uint32)

# What a trajectory holds: the observations before each step and after the last, and for
# each step the mask the policy saw, the slot it chose, the reward and the two flags.
TRAJECTORY_FIELDS = ("observations", "masks", "actions", "rewards", "terminated", "truncated")

_LOOK = ACTIONS.index("l")
_MOST_WORLD = 2**32 - 1
_MOST_STEPS = 2**63 - 1


def _slots_from(chosen, playing):
    """The policy's answer as one int64 slot per game in play, refused as Pool.step
    refuses it rather than cast: a float slot truncated would play another action.
    Pool.step itself refuses a slot out of range or masked."""
    chosen = numpy.asarray(chosen)
    if chosen.dtype.kind not in "iu":
        raise TypeError(f"the policy returned slots of dtype {chosen.dtype}: slots are ints, "
                        f"one for each game in play, as Pool.step takes them")
    if chosen.shape != (playing,):
        raise ValueError(f"the policy returned slots of shape {chosen.shape}: it is given "
                         f"{playing} games in play and returns one slot for each")
    if chosen.dtype == numpy.uint64 and chosen.size and chosen.max() >= len(ACTIONS):
        # The one kind that int64 does not hold whole: refused before it wraps.
        raise ValueError(f"the policy returned slot {chosen.max()}: slots are 0 to "
                         f"{len(ACTIONS) - 1}")
    return chosen


def play_batch(policy, episodes, world, seed, batch, max_steps, trajectories=False,
               version=None):
    """Plays `episodes` episodes at once in a Pool of that world: a dict of arrays, one
    entry per episode, and with trajectories=True a list of them under "trajectories".
    A game that has ended keeps looking (which costs nothing, and the policy is not
    asked) until the last of the batch has ended. version, when given, is the
    starveling the caller runs, which this one must be."""
    if version is not None and version != __version__:
        raise RuntimeError(f"this worker runs starveling {__version__}, the caller {version}")
    rng = numpy.random.default_rng([seed, batch])
    pool = Pool(episodes, max_steps=max_steps, world=world)
    observations, _ = pool.reset()
    total = numpy.zeros(episodes)
    steps = numpy.zeros(episodes, numpy.int64)
    worth = numpy.zeros(episodes)
    survived = numpy.zeros(episodes, bool)
    live = numpy.arange(episodes)  # the games in play, in order
    slots = numpy.full(episodes, _LOOK, numpy.int64)
    # Step by step, every game's row: an episode's trajectory is its column up to its end.
    record = {field: [] for field in TRAJECTORY_FIELDS} if trajectories else None
    if record is not None:
        record["observations"].append(observations)
    while live.size:
        masks = pool.action_masks()
        if live.size == episodes and record is None:
            seen, seen_masks = observations, masks
        else:
            # Copies, so that a policy that writes into its arrays changes no record.
            seen = {key: value.take(live, axis=0) for key, value in observations.items()}
            seen_masks = masks.take(live, axis=0)
        chosen = _slots_from(policy(seen, seen_masks, rng), live.size)
        slots.fill(_LOOK)
        slots[live] = chosen
        observations, reward, terminated, truncated, info = pool.step(slots)
        if record is not None:
            for field, value in (("observations", observations), ("masks", masks),
                                 ("actions", slots.copy()), ("rewards", reward),
                                 ("terminated", terminated), ("truncated", truncated)):
                record[field].append(value)
        total[live] += reward.take(live)
        steps[live] += 1
        done = (terminated | truncated).take(live)
        if done.any():
            ended = live[done]
            worth[ended] = info["worth"][ended]
            survived[ended] = info["survived"][ended]
            live = live[~done]
    results = {"return": total, "steps": steps, "worth": worth, "survived": survived,
               "world": numpy.full(episodes, world, numpy.uint32)}
    if record is not None:
        results["trajectories"] = _trajectories(record, steps)
    return results


def _trajectories(record, steps):
    """Each episode's rows out of the step-by-step record of the whole batch."""
    stacked = {field: numpy.stack(record[field]) for field in TRAJECTORY_FIELDS[1:]}
    observations = {key: numpy.stack([step[key] for step in record["observations"]])
                    for key in record["observations"][0]}
    return [dict({"observations": {key: value[:taken + 1, e].copy()
                                   for key, value in observations.items()}},
                 **{field: value[:taken, e].copy() for field, value in stacked.items()})
            for e, taken in enumerate(steps)]


def _whole(value, what, least, most=None):
    """value as a Python int from least to most: numpy's ints are ints, bools are not."""
    if isinstance(value, (bool, numpy.bool_)):
        raise TypeError(f"{what} is an int, not a bool")
    try:
        value = operator.index(value)
    except TypeError:
        raise TypeError(f"{what} is an int, not {type(value).__name__}") from None
    if value < least or (most is not None and value > most):
        bound = f"from {least} to {most}" if most is not None else f"at least {least}"
        raise ValueError(f"{what} is {bound}, not {value}")
    return value


def _plan(episodes, worlds, seed, max_steps, batch):
    """(jobs, seed, max_steps) for the arguments, every one checked here, in the caller,
    so that nothing a worker would refuse reaches one."""
    episodes = _whole(episodes, "episodes", 0)
    batch = _whole(batch, "batch", 1)
    if isinstance(worlds, (str, bytes)):
        raise TypeError("worlds is a sequence of world numbers, not a string")
    try:
        worlds = list(worlds)
    except TypeError:
        raise TypeError(f"worlds is a sequence of world numbers, not "
                        f"{type(worlds).__name__}") from None
    worlds = [_whole(world, "a world", 0, _MOST_WORLD) for world in worlds]
    if not worlds:
        raise ValueError("worlds names at least one world")
    if seed is None:
        # Fresh entropy, drawn once here so that the batches still differ from each other.
        seed = numpy.random.SeedSequence().entropy
    seed = _whole(seed, "seed", 0)
    if max_steps is not None:
        max_steps = _whole(max_steps, "max_steps", 1, _MOST_STEPS)
    jobs = [(i, min(batch, episodes - start), worlds[i % len(worlds)])
            for i, start in enumerate(range(0, episodes, batch))]
    return jobs, seed, max_steps


def _joined(results, trajectories):
    """The batches' results end to end, each field of its own type even when none came."""
    joined = {field: numpy.concatenate([result[field] for result in results] or
                                       [numpy.zeros(0, kind)]).astype(kind, copy=False)
              for field, kind in zip(RESULT_FIELDS, _RESULT_TYPES)}
    if trajectories:
        joined["trajectories"] = [episode for result in results
                                  for episode in result["trajectories"]]
    return joined


def rollouts_here(policy, episodes, worlds=(0,), seed=0, max_steps=2000, batch=16,
                  trajectories=False):
    """rollouts() played in this process, batch after batch: the same results."""
    jobs, seed, max_steps = _plan(episodes, worlds, seed, max_steps, batch)
    return _joined([play_batch(policy, size, world, seed, i, max_steps, trajectories)
                    for i, size, world in jobs], trajectories)


def local_client(workers=None):
    """A distributed.Client of a new cluster on this machine, one single-threaded worker
    process per core (or `workers` of them), that stops with the client; use it in a
    with block, or close() it. Everything it serves listens on 127.0.0.1 alone,
    Dask's HTTP servers too, which Dask would otherwise open to every interface."""
    import distributed  # only here: the module needs Dask for this alone

    if workers is None:
        workers = os.cpu_count() or 1
    workers = _whole(workers, "workers", 1)
    return distributed.Client(
        n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
        # Port 0: any free port, so no warning that 8787 is taken.
        dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0",
        scheduler_kwargs={"dashboard": False})


def _refuse_other_versions(client):
    """Raises RuntimeError, naming them, if any worker runs another starveling than this
    process, or none: every task sent to it would fail, or play other games."""

    # Defined here, so that it goes to the workers by value: a worker whose starveling
    # has no cluster module, or no starveling at all, can still run it and answer.
    def installed():
        try:
            import starveling
        except Exception as error:  # any reason the import fails is the answer
            return f"no starveling that imports ({type(error).__name__}: {error})"
        version = getattr(starveling, "__version__", None)
        return f"starveling {version}" if version else "a starveling with no version"

    client.wait_for_workers(1)
    found = client.run(installed)
    wanted = f"starveling {__version__}"
    workers = client.scheduler_info()["workers"]

    def named(address):
        name = str(workers.get(address, {}).get("name", address))
        return address if name == address else f"{address} ({name})"

    other = sorted((address, what) for address, what in found.items() if what != wanted)
    if other:
        listed = "; ".join(f"{named(address)} runs {what}" for address, what in other)
        raise RuntimeError(f"the cluster's workers must run this process's {wanted}: {listed}")


def rollouts(policy, episodes, client=None, worlds=(0,), seed=0, max_steps=2000, batch=16,
             trajectories=False):
    """Plays episodes of policy on a distributed.Client, a task per batch: a dict of
    arrays in episode order, RESULT_FIELDS its keys (the return, the steps, the final
    worth, whether the player survived, the world). seed=None draws a fresh seed.

    With trajectories=True, results["trajectories"] also holds, for each episode in
    order, a dict of TRAJECTORY_FIELDS: "observations", a dict of arrays of steps + 1
    rows (after reset and after each step, the last the one the ending step returned),
    and "masks", "actions", "rewards", "terminated" and "truncated", arrays of steps rows.

    The workers must run this process's starveling (starveling.__version__), which is
    checked before any task is sent: RuntimeError names the others. The policy goes to
    each worker once. A batch is played again only when its worker is lost; an error of
    the policy's own is raised here at once. Without a client, a local_client() is
    started for the call and stopped after it: keep one open across calls instead
    when there are many."""
    jobs, seed, max_steps = _plan(episodes, worlds, seed, max_steps, batch)
    if not jobs:
        return _joined([], trajectories)
    own = local_client() if client is None else None
    if own is not None:
        client = own
    try:
        _refuse_other_versions(client)
        # Once to every worker: a policy in each task would be pickled and sent again
        # with every batch, and a large one then costs more than the games.
        shared = client.scatter(policy, broadcast=True, hash=False)
        futures = [client.submit(play_batch, shared, size, world, seed, i, max_steps,
                                 trajectories, __version__, pure=False)
                   for i, size, world in jobs]
        return _joined(client.gather(futures), trajectories)
    finally:
        if own is not None:
            own.close()

"""Rollouts of a policy on a Dask cluster: batches of episodes, each played by a Pool in a worker.

    results = starveling.cluster.rollouts(policy, 1000, client=client, worlds=range(10), seed=1)

policy(observations, masks, rng) -> slots is called with the stacked observations of
a pool (a dict of arrays, as Pool.step gives), its action masks and a
numpy.random.Generator, and returns one slot of starveling.ACTIONS for each game.
It is pickled to the workers, so it must pickle (cloudpickle takes lambdas and
classes of __main__ too). Dask's distributed scheduler (Debian's
python3-distributed) is imported only when a cluster is used.

Episodes go in batches of `batch`; batch i plays in world worlds[i % len(worlds)] with
its own generator, seeded from (seed, i), so the results are the same for the same
seed whatever the number of workers, and whichever worker plays a batch again after
another was lost.
"""

import os

import numpy

from starveling._game import ACTIONS, Pool

__all__ = ["rollouts", "rollouts_here", "play_batch", "RESULT_FIELDS"]

# What comes back for each episode, in episode order.
RESULT_FIELDS = ("return", "steps", "worth", "survived", "world")

_LOOK = ACTIONS.index("l")


def play_batch(policy, episodes, world, seed, batch, max_steps):
    """Plays `episodes` episodes at once in a Pool of that world: a dict of arrays, one
    entry per episode. A game that has ended keeps looking (which costs nothing) until
    the last of the batch has ended."""
    rng = numpy.random.default_rng([seed, batch])
    pool = Pool(episodes, max_steps=max_steps, world=world)
    observations, _ = pool.reset()
    total = numpy.zeros(episodes)
    steps = numpy.zeros(episodes, numpy.int64)
    worth = numpy.zeros(episodes)
    survived = numpy.zeros(episodes, bool)
    playing = numpy.ones(episodes, bool)
    while playing.any():
        masks = pool.action_masks()
        slots = numpy.asarray(policy(observations, masks, rng), dtype=numpy.int64)
        slots = numpy.where(playing, slots, _LOOK)
        observations, reward, terminated, truncated, info = pool.step(slots)
        total += numpy.where(playing, reward, 0.0)
        steps += playing
        ended = playing & (terminated | truncated)
        worth[ended] = info["worth"][ended]
        survived[ended] = info["survived"][ended]
        playing &= ~ended
    return {"return": total, "steps": steps, "worth": worth, "survived": survived,
            "world": numpy.full(episodes, world, numpy.uint32)}


def _batches(episodes, worlds, batch):
    worlds = list(worlds)
    if not worlds:
        raise ValueError("worlds names at least one world")
    if episodes < 0 or batch < 1:
        raise ValueError("episodes is at least 0 and batch at least 1")
    return [(i, min(batch, episodes - start), worlds[i % len(worlds)])
            for i, start in enumerate(range(0, episodes, batch))]


def _joined(results):
    if not results:
        return {field: numpy.zeros(0) for field in RESULT_FIELDS}
    return {field: numpy.concatenate([result[field] for result in results])
            for field in RESULT_FIELDS}


def rollouts_here(policy, episodes, worlds=(0,), seed=0, max_steps=2000, batch=16):
    """rollouts() played in this process, batch after batch: the same results."""
    return _joined([play_batch(policy, size, world, seed, i, max_steps)
                    for i, size, world in _batches(episodes, worlds, batch)])


def rollouts(policy, episodes, client=None, worlds=(0,), seed=0, max_steps=2000, batch=16):
    """Plays episodes of policy on a distributed.Client, a task per batch: a dict of
    arrays in episode order, RESULT_FIELDS its keys (the return, the steps, the final
    worth, whether the player survived, the world). Without a client, a local cluster
    of one worker process per core is started for the call and stopped after it."""
    import distributed  # only here: the module needs Dask for this alone

    jobs = _batches(episodes, worlds, batch)
    own = None
    if client is None:
        own = distributed.LocalCluster(n_workers=os.cpu_count() or 1, threads_per_worker=1,
                                       processes=True, dashboard_address=None)
        client = distributed.Client(own)
    try:
        futures = [client.submit(play_batch, policy, size, world, seed, i, max_steps,
                                 pure=False, retries=3)
                   for i, size, world in jobs]
        return _joined(client.gather(futures))
    finally:
        if own is not None:
            client.close()
            own.close()

#!/usr/bin/env python3
"""A learner that plays starveling from the arrays and the action mask alone, never the text.

    PYTHONPATH=build/python/python examples/array_learner.py [--iterations N]

Its policy scores every slot the mask allows with eight weights and takes the best:
a step by what the map shows ahead (a chest, things) and how often it has stood
there (its own memory of the positions in observe()'s scalars), open at a chest,
and get and drop of each thing by its worth per weight (observe()'s rows of the
things here and carried). The weights are learned by the cross-entropy method:
each round draws candidates around the current mean, plays each on a Pool of
games in the training worlds, and moves the mean to the best. The score is the
mean final worth over worlds it never trained on, and world 0, beside a policy
that takes allowed slots at random. Everything is seeded, so a run prints the
same figures each time on a machine.
"""

import argparse

import numpy as np

import starveling

ACTIONS = starveling.ACTIONS
STEPS = [ACTIONS.index(line) for line in ("n", "s", "w", "e")]
OFFSETS = [(0, -1), (0, 1), (-1, 0), (1, 0)]  # the map's rows grow to the south
OPEN, LOOK = ACTIONS.index("open"), ACTIONS.index("l")
GETS = [ACTIONS.index(f"get #{j}") for j in range(starveling.THING_SLOTS)]
DROPS = [ACTIONS.index(f"drop #{j}") for j in range(starveling.THING_SLOTS)]
CHEST, THINGS = 3, 4
REACH = 256  # the memory of positions holds this far from the start each way
MAX_STEPS = 1500


def ratio(rows):
    """log of worth per weight of each thing, with the rows not filled at 0."""
    worth, weight = rows[..., 0], rows[..., 1]
    return np.log1p(worth / np.maximum(weight, 1e-3))


def scores(weights, observations, masks, visits):
    """The score of every slot of every game, each by its own row of weights; masked
    slots score -inf."""
    w = weights
    score = np.full(masks.shape, -np.inf)
    centre = observations["map"][:, 5, 5]
    x = observations["scalars"][:, 1].astype(np.int64) + REACH
    y = observations["scalars"][:, 2].astype(np.int64) + REACH
    games = np.arange(len(masks))
    for slot, (dx, dy) in zip(STEPS, OFFSETS):
        ahead = observations["map"][:, 5 + dy, 5 + dx]
        seen = visits[games, np.clip(y + dy, 0, 2 * REACH - 1), np.clip(x + dx, 0, 2 * REACH - 1)]
        score[:, slot] = w[:, 0] * (ahead == CHEST) + w[:, 1] * (ahead == THINGS) - w[:, 2] * seen
    score[:, OPEN] = w[:, 3] * (centre == CHEST)
    score[:, GETS] = w[:, 4:5] * ratio(observations["here"]) + w[:, 5:6]
    score[:, DROPS] = w[:, 7:8] - w[:, 6:7] * ratio(observations["carried"])
    score[:, LOOK] = -50.0  # only where nothing else is open
    return np.where(masks, score, -np.inf)


def play(weights, worlds, per_world, seed):
    """Each policy's mean final worth, and the share that survived, over per_world
    episodes in each world: weights holds a row for each policy, or is None for the
    random one. All the policies' games of a world share one pool."""
    policies = 1 if weights is None else len(weights)
    n = policies * per_world
    rows = None if weights is None else np.repeat(weights, per_world, axis=0)
    worth = np.zeros(n)
    survived = np.zeros(n)
    for world in worlds:
        rng = np.random.default_rng([seed, world])
        pool = starveling.Pool(n, max_steps=MAX_STEPS, world=world)
        observations, _ = pool.reset()
        visits = np.zeros((n, 2 * REACH, 2 * REACH), np.int16)
        playing = np.ones(n, bool)
        while playing.any():
            masks = pool.action_masks()
            if rows is None:
                allowed = masks.copy()
                allowed[:, ACTIONS.index("quit")] = False
                slots = (rng.random(allowed.shape) + allowed).argmax(axis=1)
            else:
                slots = (scores(rows, observations, masks, visits)
                         + rng.random(masks.shape) * 1e-3).argmax(axis=1)
            slots = np.where(playing, slots, LOOK)
            x = np.clip(observations["scalars"][:, 1].astype(np.int64) + REACH, 0, 2 * REACH - 1)
            y = np.clip(observations["scalars"][:, 2].astype(np.int64) + REACH, 0, 2 * REACH - 1)
            visits[np.arange(n), y, x] += 1
            observations, _, terminated, truncated, info = pool.step(slots)
            ended = playing & (terminated | truncated)
            worth[ended] += info["worth"][ended]
            survived[ended] += info["survived"][ended]
            playing &= ~ended
    games = per_world * len(worlds)
    return (worth.reshape(policies, per_world).sum(axis=1) / games,
            survived.reshape(policies, per_world).sum(axis=1) / games)


def learn(iterations, candidates, elite, seed):
    rng = np.random.default_rng(seed)
    mean = np.array([5.0, 3.0, 1.0, 5.0, 1.0, -3.0, 1.0, -3.0])
    spread = np.full(8, 2.0)
    train = range(1, 5)
    for round_ in range(iterations):
        drawn = mean + spread * rng.standard_normal((candidates, 8))
        results = play(drawn, train, 8, seed + round_)[0]
        best = drawn[np.argsort(results)[-elite:]]
        mean, spread = best.mean(axis=0), best.std(axis=0) + 0.1
        print(f"round {round_ + 1}: best candidate {max(results):.2f} gold, "
              f"mean of the elite {np.mean(sorted(results)[-elite:]):.2f}")
    return mean


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iterations", type=int, default=6)
    args = parser.parse_args()
    weights = learn(args.iterations, candidates=12, elite=3, seed=7)
    unseen = range(1000, 1008)
    for name, policy in (("learned", weights), ("random", None)):
        rows = None if policy is None else policy[None, :]
        (worth,), (survived,) = play(rows, unseen, 16, seed=99)
        (zero,), _ = play(rows, [0], 16, seed=99)
        print(f"{name} policy: {worth:.2f} gold on average in 8 unseen worlds "
              f"({survived:.0%} survived), {zero:.2f} in world 0")


if __name__ == "__main__":
    main()

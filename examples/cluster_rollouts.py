#!/usr/bin/env python3
"""Rollouts of a simple policy on a Dask cluster, from the arrays and masks alone.

    PYTHONPATH=build/python/python examples/cluster_rollouts.py [--scheduler tcp://HOST:PORT]
        [--episodes N] [--worlds N] [--seed N]

Without --scheduler it starts a local cluster, one worker process per core and
every port on 127.0.0.1, for the run. With it, it uses that scheduler's
workers, which may be on other machines (README, "Rollouts on a cluster", shows
how to start them); every worker needs the same version of the module on its
path. The results are the same whatever the workers, for the same seed. Prints
a summary of the episodes.
"""

import argparse

import numpy as np

import starveling
from starveling import cluster

ACTIONS = starveling.ACTIONS
OPEN = ACTIONS.index("open")
GET_ALL = ACTIONS.index("get all")
QUIT = ACTIONS.index("quit")
THINGS = 4


class Scavenger:
    """Opens every chest and takes what lies about while it weighs little; otherwise
    steps at random, towards things where the map shows some next door."""

    def __init__(self, most_weight=30.0):
        self.most_weight = most_weight

    def __call__(self, observations, masks, rng):
        keys = rng.random(masks.shape)
        keys[:, 4:] = 0
        light = observations["scalars"][:, 4] < self.most_weight
        keys[:, OPEN] = 3 * masks[:, OPEN]
        keys[:, GET_ALL] = 2 * (masks[:, GET_ALL] & light)
        near = observations["map"][:, [4, 6, 5, 5], [5, 5, 4, 6]] == THINGS
        keys[:, :4] += near
        allowed = masks.copy()
        allowed[:, QUIT] = False
        return np.where(allowed, keys + 1, 0).argmax(axis=1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scheduler", help="a running scheduler's address, tcp://HOST:PORT")
    parser.add_argument("--episodes", type=int, default=256)
    parser.add_argument("--worlds", type=int, default=8, help="worlds 0 to N-1 take turns")
    parser.add_argument("--seed", type=int, default=0)
    args = parser.parse_args()
    if args.scheduler:
        import distributed

        client = distributed.Client(args.scheduler)
    else:
        client = cluster.local_client()
    with client:
        results = cluster.rollouts(Scavenger(), args.episodes, client=client,
                                   worlds=range(args.worlds), seed=args.seed)
    print(f"{args.episodes} episodes in {args.worlds} worlds: mean final worth "
          f"{results['worth'].mean():.2f} gold, best {results['worth'].max():.2f}, "
          f"mean steps {results['steps'].mean():.1f}, survived {results['survived'].sum()}")


if __name__ == "__main__":
    main()

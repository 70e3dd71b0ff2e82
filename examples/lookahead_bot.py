#!/usr/bin/env python3
"""A bot that plays starveling in process, looking ahead on copies of the game.

    PYTHONPATH=build/python/python examples/lookahead_bot.py

It reads what it may do from valid_actions(), and tries each choice on a
clone() before it makes it: where a step leads, whether a chest waits there,
what a thing is worth (the step's reward) and what carrying it adds to the
cost of a step (a step taken on a copy). So it takes only what pays for its
weight, and pays nothing for what it leaves. It plays until hunger ends the
game, then prints the final report.
"""

import collections
import sys

import starveling

# Gold a point of step cost must bring to be carried.
GOLD_PER_COST_POINT = 10
MOVES = ("n", "s", "w", "e")


def tried(game, action):
    """What the action would do: the game after it, and its reward."""
    after = game.clone()
    reward = after.step(action)[1]
    return after, reward


def step_cost(game, actions):
    """What a step costs now, taken on a copy through any open exit."""
    if game.over:
        return 0
    for action in actions:
        if action in MOVES:
            after, _ = tried(game, action)
            return game.life - after.life
    return 0


class Bot(starveling.Game):
    """The game played for real, with what it said last: in the end, the report.
    Its copies, the tries, are plain games."""

    last = ""


def play(game, action):
    game.last = game.step(action)[0]


def scavenge(game):
    """Pries the chest open, then takes what pays for its weight, best first."""
    while "open" in game.valid_actions() and not game.over:
        play(game, "open")
    while not game.over:
        actions = game.valid_actions()
        cost = step_cost(game, actions)
        best, best_ratio = None, GOLD_PER_COST_POINT
        for action in actions:
            if not action.startswith("get ") or action == "get all":
                continue
            after, reward = tried(game, action)
            if after.over:  # taking it would be the last thing done
                continue
            added = step_cost(after, actions) - cost
            ratio = reward / added if added > 0 else float("inf")
            if reward > 0 and ratio >= best_ratio:
                best, best_ratio = action, ratio
        if best is None:
            return
        play(game, best)


def ways_out(game):
    """Where each step from here leads, found on copies."""
    return {action: tried(game, action)[0].position
            for action in game.valid_actions() if action in MOVES}


def chest_at(game, action):
    after, _ = tried(game, action)
    return "open" in after.valid_actions()


def next_step(game, graph, visited):
    """A step into ground not seen, one with a chest first; else the first step
    of the shortest way to such ground."""
    here = game.position
    fresh = [action for action, target in graph[here].items() if target not in visited]
    if fresh:
        with_chest = [action for action in fresh if chest_at(game, action)]
        return (with_chest or fresh)[0]
    queue = collections.deque([(here, None)])
    seen = {here}
    while queue:
        at, first = queue.popleft()
        for action, target in graph.get(at, {}).items():
            if target not in visited:
                return first or action
            if target not in seen:
                seen.add(target)
                queue.append((target, first or action))
    return None


def main():
    game = Bot()
    game.last = game.reset()[0]
    graph, visited = {}, {game.position}
    while not game.over:
        scavenge(game)
        if game.over:
            break
        graph.setdefault(game.position, ways_out(game))
        action = next_step(game, graph, visited)
        play(game, action or "quit")
        visited.add(game.position)
    print("\n".join(game.last.splitlines()[-5:]))
    return 0


if __name__ == "__main__":
    sys.exit(main())

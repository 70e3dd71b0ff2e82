#!/usr/bin/env python3
"""A bot that plays starveling over pipes, with nothing but the standard library.

    examples/pipe_bot.py [PATH-TO-STARVELING]

It walks into ground it has not seen, pries every chest open, and keeps what it
finds only where the gold is worth the weight: it takes one thing at a time and
reads the inventory's totals to see what that thing added to the value and to
the cost of every later step. It plays until hunger ends the game, then prints
the final report.
"""

import collections
import os
import re
import shutil
import subprocess
import sys

PROMPT = re.compile(rb"\[life:(-?\d+)\]> \Z")
EXITS = re.compile(r"Exits:((?: north| south| west| east)*)\n")
TOTALS = re.compile(r"The total value of your items is (\d+\.\d\d) gold\.\n"
                    r"Your possessions wear you down (\d+) points")
STEPS = {"north": (0, -1), "south": (0, 1), "west": (-1, 0), "east": (1, 0)}
# Gold a point of step cost must bring to be carried: a point paid on every
# later step is worth little life early and everything late.
GOLD_PER_COST_POINT = 50


class Game:
    """The console program behind two pipes: write a line, read to the prompt."""

    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.over = False
        self.reply = self.read()

    def read(self):
        data = b""
        while True:
            chunk = os.read(self.process.stdout.fileno(), 1 << 16)
            if not chunk:  # the final report ends the output
                self.over = True
                self.process.wait()
                return data.decode("utf-8", "surrogateescape")
            data += chunk
            if PROMPT.search(data):
                return data.decode("utf-8", "surrogateescape")

    def play(self, line):
        if self.over:  # nobody reads any more: the report was the last word
            return self.reply
        self.process.stdin.write(line.encode("utf-8", "surrogateescape") + b"\n")
        self.process.stdin.flush()
        self.reply = self.read()
        return self.reply


def things_in(view):
    """What lies here, as the view lists it beside its map, a thing on each line
    after the tunnel's own line and its exits."""
    lines = view.splitlines()
    start = max(i for i, line in enumerate(lines) if "| In a " in line) + 2
    things = []
    for line in lines[start:]:
        text = line[14:] if line[12:14] == "| " else ""
        if text and text != "a chest":
            things.append(text)
    return things


def typed_name(listed):
    """'an excellent gold battlesuit' -> 'excellent gold battlesuit'; '5 gold coins' -> 'gold coins'."""
    words = listed.split()
    if words[0] in ("a", "an") or words[0].isdigit():
        words = words[1:]
    return " ".join(words)


def totals(game):
    found = TOTALS.search(game.play("i"))
    return (float(found.group(1)), int(found.group(2))) if found else (0.0, 0)


def scavenge(game, view):
    """Pries the chest open if there is one, then keeps what is worth its weight."""
    while "| a chest\n" in view and not game.over:
        reply = game.play("open")
        if "bursts" in reply:
            view = game.play("l")
    for listed in things_in(view):
        if game.over:
            return
        value, cost = totals(game)
        name = typed_name(listed)
        game.play("get " + name)
        if game.over:
            return
        new_value, new_cost = totals(game)
        if new_cost > cost and new_value - value < GOLD_PER_COST_POINT * (new_cost - cost):
            game.play("drop " + name)


def next_step(position, exits, visited):
    """Breadth-first over the ground walked, to the nearest exit into ground not seen."""
    queue = collections.deque([(position, None)])
    seen = {position}
    while queue:
        at, first = queue.popleft()
        for word in exits.get(at, ()):
            dx, dy = STEPS[word]
            target = (at[0] + dx, at[1] + dy)
            if target not in visited:
                return first or word
            if target not in seen:
                seen.add(target)
                queue.append((target, first or word))
    return None


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else shutil.which("starveling") or "starveling"
    game = Game(program)
    position, visited, exits, scavenged = (0, 0), {(0, 0)}, {}, set()
    view = game.reply
    while not game.over:
        exits[position] = EXITS.search(view).group(1).split()
        if position not in scavenged:  # what it left behind stays left
            scavenged.add(position)
            scavenge(game, view)
        if game.over:
            break
        word = next_step(position, exits, visited)
        if word is None:
            game.play("quit")
            break
        view = game.play(word[0])
        dx, dy = STEPS[word]
        position = (position[0] + dx, position[1] + dy)
        visited.add(position)
    # The report is the last five lines: the opening, the life, the worth, the purchase, the verdict.
    print("\n".join(game.reply.splitlines()[-5:]))
    return game.process.returncode


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks everything in a recorded game that depends on the maze, against a separate model.

usage: review_views.py GAME.in GAME.out

The model is written apart from src/: the generator, cell generation, the look
view's reveal and map, and chest prying with its loot. It replays the commands
of GAME.in and compares, command by command, every look view and every chest
message in GAME.out. Everything else (get, drop, inventory, look at, life and
the report) is left to the reader; after a get or drop the model takes the
cell's listing from the next view of that cell instead of predicting it.
"""

import math
import re
import struct
import sys
from fractions import Fraction

MASK64 = (1 << 64) - 1
GAMMA = 0x9E3779B97F4A7C15


def mix(z):
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
    return z ^ (z >> 31)


class Random:
    state = 0

    def seed(self, s):
        self.state = mix((s + GAMMA) & MASK64)

    def next(self):
        self.state = (self.state + GAMMA) & MASK64
        return mix(self.state) >> 49

    def unit(self):
        return self.next() * 2.0 ** -15


rng = Random()


def seed_of(x, y):
    return (((x & 0xFFFFFFFF) << 12) & 0xFFFFFFFF) ^ (y & 0xFFFFFFFF)


def f32(x):
    return struct.unpack('f', struct.pack('f', float(x)))[0]


COINS = ['platinum', 'gold', 'silver', 'bronze', 'copper', 'wood']
CONDITIONS = ['awesome', 'excellent', 'good', 'average', 'bad', 'poor', 'thrashed']
MATERIALS = ['iron', 'fur', 'platinum', 'gold', 'chromium', 'bronze', 'pewter', 'bamboo',
             'silk', 'steel', 'leather', 'glass']
KINDS = ['shirt', 'tie', 'bracelet', 'shoe', 'leggings', 'battlesuit', 'hammer', 'dagger',
         'cap', 'crown', 'sceptre', 'cape', 'overalls']
ADJECTIVES = ['dark', 'humid', 'tall', 'beautiful', 'narrow']
BODY_PARTS = ['finger', 'teeth', 'elbow', 'toe']
HEAP_LIMITS = [60, 600, 999, 1499, 2999, 60000]
N, S, W, E = 0, 1, 2, 3
STEP = {N: (0, -1), S: (0, 1), W: (-1, 0), E: (1, 0)}


class Cell:
    def __init__(self, other=None):
        self.wall = other.wall if other else 0
        self.adjective = other.adjective if other else 0
        self.chest = other.chest if other else 0.0
        self.heading = other.heading if other else N
        self.items = list(other.items) if other else []
        self.coins = list(other.coins) if other else [0] * 6
        self.listing = None  # lines taken from the transcript when the model cannot know

    def has_things(self):
        return bool(self.items) or any(self.coins)


DEFAULT = Cell()
maze = {}


def draw_item():
    a = rng.next()
    material = a % 12 if rng.unit() > 0.4 else a & 1
    c = rng.next()
    kind = c % 13 if rng.unit() > 0.4 else c & 3
    e = rng.next()
    condition = e % 7 if rng.unit() > 0.8 else e % 3
    return (material, kind, condition)


def generate(cell, neighbour, direction):
    cell.chest = 1.0 if rng.unit() > 0.7 else 0.0
    cell.heading = (rng.next() + direction) & 3 if rng.unit() > 0.9 else direction & 3
    if rng.unit() > 0.9:
        cell.adjective = rng.next() % 5
    limit = 0.9 if neighbour.heading == direction else 0.2
    if rng.unit() > limit:
        cell.wall = 0 if rng.unit() > 0.9 else 2
    count = int(math.pow(rng.unit(), 90.0) * 2.5)
    item = draw_item()
    cell.items = cell.items[:count] + [item] * max(0, count - len(cell.items))
    cell.coins = [0] * 6


def cell_at(x, y, neighbour, direction):
    rng.seed(seed_of(x, y))
    if (x, y) in maze:
        return maze[(x, y)]
    cell = Cell(neighbour)
    maze[(x, y)] = cell
    generate(cell, neighbour, direction)
    return cell


def full_name(item, with_condition):
    material, kind, condition = item
    base = MATERIALS[material] + ' ' + KINDS[kind]
    if with_condition:
        base = CONDITIONS[condition] + ' ' + base
    if base.endswith('s'):
        return base
    return ('an ' if base[0] in 'aeiou' else 'a ') + base


def coin_line(kind, count):
    return '%d %s coin%s' % (count, COINS[kind], '' if count == 1 else 's')


class Game:
    def __init__(self):
        self.x = 0
        self.y = 0

    def reveal(self):
        x, y = self.x, self.y
        here = cell_at(x, y, DEFAULT, N)
        around = [cell_at(x + STEP[d][0], y + STEP[d][1], here, d) for d in (N, S, W, E)]
        for direction, reach in ((S, 4), (N, 4), (W, 5), (E, 5)):
            dx, dy = STEP[direction]
            for k in range(1, reach + 1):
                cx, cy = x + k * dx, y + k * dy
                if cell_at(cx, cy, here, N).wall:
                    break
                base = cell_at(cx, cy, DEFAULT, N)
                for d in (N, S, W, E):
                    cell_at(cx + STEP[d][0], cy + STEP[d][1], base, d)
        return here, around

    def glyph(self, x, y):
        if (x, y) == (self.x, self.y):
            return '@'
        cell = maze.get((x, y))
        if cell is None:
            return ' '
        if cell.wall:
            return '#'
        if cell.chest > 0:
            return 'c'
        if cell.listing == STALE:
            return '?'  # changed by get or drop since its last view: either glyph may be right
        if cell.listing is not None:
            return 'i' if [t for t in cell.listing if t not in ('', 'a chest')] else '.'
        return 'i' if cell.has_things() else '.'

    def view(self):
        here, around = self.reveal()
        rows = [''.join(self.glyph(self.x + dx, self.y + dy) for dx in range(-5, 6))
                for dy in range(-4, 5)]
        lines = ['In a %s tunnel at %+3d,%+3d' % (ADJECTIVES[here.adjective], self.x, -self.y)]
        lines.append('Exits:' + ''.join(' ' + name for name, cell in
                                        zip(('north', 'south', 'west', 'east'), around)
                                        if not cell.wall))
        if here.listing is not None:
            lines.append(None)  # the rest comes from the transcript
        else:
            if here.chest > 0 or here.has_things():
                lines.append('')
            if here.chest > 0:
                lines.append('a chest')
            lines += [full_name(item, True) for item in here.items]
            lines += [coin_line(k, n) for k, n in enumerate(here.coins) if n]
        return rows, lines

    def move(self, direction):
        dx, dy = STEP[direction]
        if cell_at(self.x + dx, self.y + dy, DEFAULT, N).wall:
            return False
        self.x += dx
        self.y += dy
        return True

    def pry(self):
        cell = cell_at(self.x, self.y, DEFAULT, N)
        if not cell.chest > 0:
            return ["Open what? There's nothing openable here."]
        out = ['You try to pry the chest open.']
        blow = math.pow(rng.unit(), 4.0) + 0.1
        cell.chest = f32(Fraction(cell.chest) - Fraction(blow))
        if rng.unit() > 0.96:
            out.append('You sprain your %s!' % BODY_PARTS[rng.next() & 3])
        if cell.chest > 0:
            return out + ['The chest resists your meddling! Try harder.']
        out += ['The chest bursts into pieces!', 'Everything it contained is scattered on the ground.']
        self.scatter(cell)
        if cell.listing is not None:
            cell.listing = STALE  # the loot joins contents the model only knows from the transcript
        return out

    def scatter(self, cell):
        rng.seed(seed_of(self.y, self.x))
        while True:
            if rng.unit() > 0.96:
                u = Fraction(rng.next(), 1 << 15)
                kind = math.floor(5 * (1 - u ** 4))
                cell.coins[kind] += rng.next() % HEAP_LIMITS[kind]
            else:
                cell.items.insert(0, draw_item())
            if not rng.unit() > 0.3:
                break


MOVES = {}
for d, words in ((N, 'n north'), (S, 's south'), (W, 'w west'), (E, 'e east')):
    for word in words.split():
        MOVES[word] = d
        MOVES['go ' + word] = d
HUNGER = {'You are so hungry!', 'You are famished!', 'You are about to collapse any second!'}
HELP_LINES = 13
STALE = 'stale'


def panel_lines(rows, lines):
    """The view as printed: rows beside text lines, None for the transcript's own listing."""
    out = []
    for i, text in enumerate(lines):
        row = rows[i] if i < len(rows) else ' ' * len(rows[0])
        out.append(None if text is None else row + ' | ' + text)
    out += [row + ' |' for row in rows[len(lines):]]
    return out


def compare_view(game, got, label, problems):
    rows, lines = game.view()
    here = maze[(game.x, game.y)]
    if lines[-1] is None:
        # Take the listing from the transcript: everything after the exits line
        # up to the last row that carries a map row or a bare panel.
        listing = []
        for line in got[2:]:
            text = line.split(' | ', 1)[1] if ' | ' in line else None
            if text is None:
                break
            listing.append(text)
        lines = lines[:-1] + listing
        here.listing = listing
    want = panel_lines(rows, lines)
    for i, (w, g) in enumerate(zip(want, got)):
        if w is None:
            continue
        if '?' in w:
            pattern = re.escape(w).replace(r'\?', '[i.]')
            if re.fullmatch(pattern, g):
                continue
        if w != g:
            problems.append('%s, view line %d:\n  model: %r\n  game:  %r' % (label, i + 1, w, g))
    if len(want) != len(got):
        problems.append('%s: the model has %d view lines, the game %d' % (label, len(want), len(got)))


def main():
    commands = open(sys.argv[1], 'rb').read().split(b'\n')
    text = open(sys.argv[2], 'rb').read().decode('latin-1')
    chunks = re.split(r'\[life:-?\d+\]> ', text)
    start, replies = chunks[0], chunks[1:]
    game = Game()
    problems = []
    start_lines = start.split('\n')[:-1]
    compare_view(game, start_lines[15:], 'start-up', problems)
    last = b''
    checked = 0
    for number, (raw, reply) in enumerate(zip(commands, replies), 1):
        line = last if raw == b'!' else raw
        if raw != b'!':
            last = raw
        command = line.decode('latin-1')
        label = 'command %d (%r)' % (number, command)
        got = [g for g in reply.split('\n')]
        if got and got[-1] == '':
            got.pop()
        for opening in ('byebye', 'You are pulled out from the maze by a supernatural force!'):
            if opening in got:
                got = got[:got.index(opening)]  # the report follows the game's last command
        while got and got[0] in HUNGER:
            got.pop(0)
        if command in MOVES:
            if game.move(MOVES[command]):
                compare_view(game, got, label, problems)
            elif got != ['You cannot go that way.']:
                problems.append('%s: the model is blocked, the game says %r' % (label, got[:1]))
        elif command in ('l', 'look'):
            compare_view(game, got, label, problems)
        elif command in ('help', 'what', '?'):
            compare_view(game, got[HELP_LINES:], label, problems)
        elif command in ('open', 'open chest', 'pry'):
            want = game.pry()
            got = [g for g in got if g not in HUNGER]
            if want != got:
                problems.append('%s:\n  model: %r\n  game:  %r' % (label, want, got))
        elif command.startswith(('get ', 'drop ', 'ga')) or command == 'ga':
            maze[(game.x, game.y)].listing = STALE  # unknown until the next view of this cell
            continue
        else:
            continue
        checked += 1
    for p in problems:
        print(p)
    print('%s: %d commands checked by the model, %d problems' % (sys.argv[1], checked, len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())

"""A pool whose games are split over worker processes, its arrays in shared memory.

    with starveling.Pool(4096, max_steps=2000, workers=8) as pool:
        observations, info = pool.reset()
        observations, reward, terminated, truncated, info = pool.step(actions)

Each worker holds a Pool of its share of the games and steps it when told to; the
actions, observations, rewards, flags, info and masks pass through one block of
shared memory, and only a byte passes through each worker's pipe per step. The
parent checks the actions against the masks before any worker is told, so a bad
slot leaves every game where it was, as in one process. The results are those of
Pool(n) for the same actions, row for row.

A worker that dies (killed, or out of memory) closes its end of the pipe; the
parent's next read of it finds that at once and raises WorkerError naming the
worker, and the pool is closed. A worker whose parent dies finds its pipe closed
and exits.
"""

import multiprocessing
import multiprocessing.connection
import os
import pickle
import signal
import threading
import time
import weakref
from multiprocessing import shared_memory

import numpy

import starveling
from starveling import _game

__all__ = ["WorkerPool", "WorkerError"]


class WorkerError(RuntimeError):
    """A worker process of a WorkerPool died or failed; the pool is closed."""


# The rows of the shared block besides the observations: (name, dtype, shape of one game's).
_FLAGS = (("actions", numpy.int64, ()), ("reward", numpy.float64, ()),
          ("terminated", numpy.bool_, ()), ("truncated", numpy.bool_, ()),
          ("life", numpy.int32, ()), ("x", numpy.int32, ()), ("y", numpy.int32, ()),
          ("worth", numpy.float64, ()), ("survived", numpy.bool_, ()),
          ("masks", numpy.bool_, (len(_game.ACTIONS),)))
_INFO = ("life", "x", "y", "worth", "survived")
# Each array starts on its own cache line, so two workers never write one line.
_ALIGN = 64
# How long a worker, and the caller, wait awake for the next message before they sleep.
SPIN = 0.002
_yield = getattr(os, "sched_yield", lambda: time.sleep(0))


def _layout(n, observe):
    """[(name, dtype, shape, offset)] and the block's size in bytes."""
    fields = list(_FLAGS)
    if observe:
        fields += [("observation." + key, field.dtype, field.shape)
                   for key, field in starveling.OBSERVATION.items()]
    layout, offset = [], 0
    for name, dtype, shape in fields:
        layout.append((name, numpy.dtype(dtype), shape, offset))
        size = n * numpy.dtype(dtype).itemsize * int(numpy.prod(shape, dtype=numpy.int64))
        offset += -(-size // _ALIGN) * _ALIGN
    return layout, max(offset, 1)


def _received(conn, spin):
    """The next message. A process that sleeps on a busy machine wakes late and finds its
    cache taken, so it first waits awake for up to spin seconds, giving its core to any
    other process that wants it meanwhile."""
    if spin > 0 and not conn.poll(0):
        deadline = time.perf_counter() + spin
        while not conn.poll(0) and time.perf_counter() < deadline:
            _yield()
    return conn.recv_bytes()


def _views(memory, n, layout):
    return {name: numpy.ndarray((n,) + shape, dtype, buffer=memory.buf, offset=offset)
            for name, dtype, shape, offset in layout}


# --- The worker's side ------------------------------------------------------------------------

def _watch_parent(parent):
    """Ends the worker once the pool's process is gone, whoever else holds the pipe's other end."""
    if os.getppid() == parent:
        # Forked or spawned by that process: orphaned, the worker gets another parent.
        while os.getppid() == parent:
            time.sleep(0.5)
    else:
        # Started by a fork server: the sentinel closes when the pool's process ends.
        multiprocessing.connection.wait([multiprocessing.parent_process().sentinel])
    os._exit(0)


def _serve(conn, parents_end, parent, memory_name, n, layout, first, last, settings):
    """A worker's loop: one message in, one reply out, until told to stop or the pipe closes."""
    # The parent's end came along (forked, or sent): only the parent may hold it,
    # so that the parent's death closes the pipe.
    parents_end.close()
    threading.Thread(target=_watch_parent, args=(parent,), daemon=True).start()
    # Ctrl-C reaches the whole process group: the parent handles it and closes the pool.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    memory = shared_memory.SharedMemory(name=memory_name)
    views = {name: view[first:last] for name, view in _views(memory, n, layout).items()}
    max_steps, worlds, text, observe, spin = settings
    pool = _game.Pool(last - first, max_steps=max_steps, text=text, observe=observe,
                      worlds=numpy.asarray(worlds, numpy.uint32))
    actions = views["actions"]
    try:
        while True:
            try:
                message = _received(conn, spin)
            except (EOFError, OSError):
                return
            if message == b"s":
                reply = _stepped(pool, views, actions)
            elif message == b"q":
                conn.send_bytes(b"")
                return
            else:
                reply = _request(pool, views, pickle.loads(message))
            conn.send_bytes(reply)
    finally:
        del views, actions
        memory.close()


def _put(views, result, pool):
    """Writes a step's or a reset's arrays into this worker's rows: the reply, b"" or the texts."""
    observations, info = result[0], result[-1]
    if len(result) == 5:
        for name, array in zip(("reward", "terminated", "truncated"), result[1:4]):
            views[name][...] = array
    for name in _INFO:
        views[name][...] = info[name]
    views["masks"][...] = pool.action_masks()
    texts = observations.pop("text", None)
    for key, array in observations.items():
        views["observation." + key][...] = array
    return b"" if texts is None else pickle.dumps(texts, pickle.HIGHEST_PROTOCOL)


def _stepped(pool, views, actions):
    try:
        return b"r" + _put(views, pool.step(actions), pool)
    except Exception as error:  # the parent raises it as the caller's error
        return b"e" + pickle.dumps(error, pickle.HIGHEST_PROTOCOL)


def _request(pool, views, request):
    """A message other than a step: (what, arguments). Errors go back to the parent."""
    what, arguments = request
    try:
        if what == "reset":
            chosen, worlds = arguments
            return b"r" + _put(views, pool._reset(chosen, worlds), pool)
        if what == "game":
            return b"r" + pickle.dumps(pool.game(arguments), pickle.HIGHEST_PROTOCOL)
        if what == "set_game":
            i, game = arguments
            pool.set_game(i, game)
            views["masks"][i] = pool.action_masks()[i]
            return b"r"
        if what == "state":
            return b"r" + pickle.dumps(starveling._pool_state(pool), pickle.HIGHEST_PROTOCOL)
        raise ValueError(f"no such request: {what!r}")
    except Exception as error:  # the parent raises it as the caller's error
        return b"e" + pickle.dumps(error, pickle.HIGHEST_PROTOCOL)


# --- The parent's side ------------------------------------------------------------------------

class _Worker:
    def __init__(self, number, first, last, process, conn):
        self.number, self.first, self.last = number, first, last
        self.process, self.conn = process, conn

    def name(self):
        return (f"worker {self.number} (pid {self.process.pid}, games {self.first} to "
                f"{self.last - 1})")


def _shut_down(workers, memory, owner):
    """Stops the workers and frees the shared block: at close(), and when the pool is lost."""
    if os.getpid() != owner:
        # A copy of the pool in a process forked from its own, exiting: the
        # workers and the block are the pool's process's to stop and free.
        return
    for worker in workers:
        try:
            worker.conn.send_bytes(b"q")
        except OSError:
            pass
    for worker in workers:
        worker.process.join(timeout=2)
        if worker.process.exitcode is None:
            worker.process.kill()
            worker.process.join()
        worker.conn.close()
    workers.clear()
    try:
        memory.close()
    except BufferError:
        # Arrays given out with copy=False still point into the block: it is
        # unmapped when the last of them goes.
        pass
    try:
        memory.unlink()
    except FileNotFoundError:
        pass


def _how_it_ended(process):
    process.join(timeout=1)
    code = process.exitcode
    if code is None:
        return "closed its pipe"
    if code < 0:
        try:
            return f"was killed by {signal.Signals(-code).name}"
        except ValueError:
            return f"was killed by signal {-code}"
    return f"exited with status {code}"


class WorkerPool:
    """Pool(n, ..., workers=k): n games split over k worker processes, as one Pool.

    The same calls and the same results as Pool(n), with the arrays in shared
    memory: step(actions), or step_async(actions) then step_wait(), which let the
    caller work while the workers play. With copy=False the arrays returned are
    views of the shared block, which the next step overwrites. close() (or the end
    of a with block) stops the workers; a pool is closed too when a worker dies,
    which raises WorkerError naming it.
    """

    metadata = _game.Pool.metadata
    autoreset_mode = _game.Pool.autoreset_mode

    def __init__(self, n, max_steps=None, world=0, text=False, observe=True, workers=1,
                 worlds=None, copy=True, context=None, spin=SPIN):
        if getattr(self, "_finalizer", None) is not None:
            self.close()  # __init__ on a live pool: its workers give way to the new ones
        # The arguments are checked by a Pool of the same arguments, which also
        # gives every game's world; it is not played.
        check = _game.Pool(n, max_steps=max_steps, world=world, text=text, observe=observe,
                           worlds=worlds)
        workers = starveling._count_of(workers, "workers")
        if workers > len(check):
            raise ValueError(f"workers is at most the number of games, {len(check)}")
        self._n, self._text, self._observe = len(check), check.text, check.observe
        self._copy = bool(copy)
        if isinstance(spin, bool) or not isinstance(spin, (int, float)) or not 0 <= spin <= 1:
            raise ValueError("spin is a number of seconds from 0 to 1")
        self._spin = float(spin)
        self.max_steps = check.max_steps
        self._worlds = check.worlds
        del check
        layout, size = _layout(self._n, self._observe)
        self._memory = shared_memory.SharedMemory(create=True, size=size)
        self._views = _views(self._memory, self._n, layout)
        self._started = numpy.zeros(self._n, bool)
        self._ended = numpy.ones(self._n, bool)
        self._pending = False
        self._workers = []
        self._finalizer = weakref.finalize(self, _shut_down, self._workers, self._memory,
                                           os.getpid())
        if context is None or isinstance(context, str):
            context = multiprocessing.get_context(context)
        for number in range(workers):
            first, last = number * self._n // workers, (number + 1) * self._n // workers
            worlds = self._worlds[first:last].tolist()
            settings = (self.max_steps, worlds, self._text, self._observe, self._spin)
            ours, theirs = context.Pipe()
            process = context.Process(
                target=_serve, name=f"starveling worker {number}", daemon=True,
                args=(theirs, ours, os.getpid(), self._memory.name, self._n, layout, first, last,
                      settings))
            process.start()
            # Only the worker holds its end now, so its death closes the pipe.
            theirs.close()
            self._workers.append(_Worker(number, first, last, process, ours))

    # --- What a Pool has -------------------------------------------------------------------

    def __len__(self):
        return self._n

    @property
    def num_envs(self):
        """The number of games, as Gymnasium's vector environments name it."""
        return self._n

    @property
    def text(self):
        return self._text

    @property
    def observe(self):
        return self._observe

    @property
    def workers(self):
        """The worker processes, in the order of their games."""
        return [worker.process for worker in self._workers]

    @property
    def closed(self):
        return not self._finalizer.alive

    @property
    def worlds(self):
        """Each game's world: the one it plays, or will play once started."""
        return self._worlds.copy()

    def reset(self, seed=None, options=None):
        """The games afresh: every game, or those of options["reset_mask"], in their worlds or
        in options["worlds"]. seed changes nothing: the maze is drawn from no seed."""
        chosen, worlds = starveling._reset_arguments(self._n, seed, options)
        self._refuse_pending()
        messages = []
        for worker in self._live():
            rows = slice(worker.first, worker.last)
            request = ("reset", (None if chosen is None else chosen[rows],
                                 None if worlds is None else worlds[rows]))
            messages.append(pickle.dumps(request, pickle.HIGHEST_PROTOCOL))
        self._send_all(messages)
        texts = self._replies()
        chosen = numpy.ones(self._n, bool) if chosen is None else chosen
        if worlds is not None:
            self._worlds[chosen] = worlds[chosen]
        self._started |= chosen
        self._ended &= ~chosen
        return self._observations(texts), self._info()

    def step(self, actions):
        """One step of every game: (observations, reward, terminated, truncated, info)."""
        self.step_async(actions)
        return self.step_wait()

    def step_async(self, actions):
        """Hands the workers one step of every game and returns at once; step_wait() takes its
        results. A bad slot raises here, and then no game moves."""
        self._refuse_pending()
        self._live()
        slots = self._checked(actions)
        self._views["actions"][...] = slots
        self._send_all([b"s"] * len(self._workers))
        self._pending = True

    def step_wait(self):
        """The results of the step that step_async() began."""
        if not self._pending:
            raise RuntimeError("no step is under way: step_async(actions) begins one")
        self._pending = False
        texts = self._replies()
        views = self._views
        self._ended = views["terminated"] | views["truncated"]
        return (self._observations(texts), self._out(views["reward"]),
                self._out(views["terminated"]), self._out(views["truncated"]), self._info())

    def action_masks(self):
        """A bool array of n rows of len(ACTIONS), as Pool.action_masks()."""
        self._live()
        return self._views["masks"].copy()

    def game(self, i):
        """A copy of game i, as a Game: pool.games[i] is the same."""
        worker, local = self._owner(i)
        return self._ask(worker, ("game", local))

    @property
    def games(self):
        """The pool's games: pool.games[i] is a copy of game i, as a Game."""
        return starveling._PoolGames(self)

    def set_game(self, i, game):
        """Puts a copy of game into the pool as game i: its next step goes on from there."""
        worker, local = self._owner(i)
        if not isinstance(game, _game.Game):
            raise TypeError(f"a Game is wanted, not {type(game).__name__}")
        self._ask(worker, ("set_game", (local, game)))
        i = worker.first + local
        self._worlds[i] = game.world
        self._started[i] = True
        self._ended[i] = game.over or (game.max_steps is not None and game.steps >= game.max_steps)

    def close(self):
        """Stops the workers and frees the shared memory; again, it does nothing."""
        self._pending = False
        self._finalizer()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __reduce__(self):
        return (starveling._pool_from_state, (self._state(), len(self._workers)))

    def _state(self):
        states = [self._ask(worker, ("state", None)) for worker in self._live()]
        return starveling._joined_states(states)

    # --- The parent's work -----------------------------------------------------------------

    def _live(self):
        if self.closed:
            raise RuntimeError("the pool is closed")
        return self._workers

    def _refuse_pending(self):
        if self._pending:
            raise RuntimeError("a step is under way: step_wait() takes its results first")

    def _owner(self, i):
        self._refuse_pending()
        index = starveling._index_of(i, self._n)
        for worker in self._live():
            if worker.first <= index < worker.last:
                return worker, index - worker.first
        raise AssertionError("every game has its worker")

    def _checked(self, actions):
        """The slots as int64, refused as Pool.step refuses them, before any game moves."""
        try:
            given = numpy.asarray(actions)
        except Exception:
            raise TypeError("actions is an array of slots, one for each game") from None
        if given.dtype.kind not in "iu":
            raise TypeError("actions is an array of int slots")
        if given.ndim != 1 or len(given) != self._n:
            raise ValueError(f"actions holds one slot for each of the {self._n} games")
        if not self._started.all():
            first = int(numpy.flatnonzero(~self._started)[0])
            raise RuntimeError(f"game {first} was never started: reset() starts the games")
        slots = given.astype(numpy.int64)
        outside = (slots < 0) | (slots >= len(_game.ACTIONS))
        allowed = self._views["masks"][numpy.arange(self._n), numpy.where(outside, 0, slots)]
        refused = ~self._ended & (outside | ~allowed)
        if refused.any():
            i = int(numpy.flatnonzero(refused)[0])
            # As the compiled pool words it: the differential test holds the two alike.
            why = (f"is out of range: 0 to {_game.SLOT_COUNT - 1}" if outside[i]
                   else "is masked now")
            raise ValueError(f"game {i}: slot {slots[i]} {why}")
        return slots

    def _ask(self, worker, request):
        """Sends one request to one worker and returns its reply, or raises its error."""
        message = pickle.dumps(request, pickle.HIGHEST_PROTOCOL)
        try:
            worker.conn.send_bytes(message)
            reply = worker.conn.recv_bytes()
        except (EOFError, OSError):
            self._lost(worker)
        except BaseException:
            self._give_up()
            raise
        return self._answer(reply)

    def _send_all(self, messages):
        """One message to each worker; broken off halfway (Ctrl-C), the pool is closed, since
        the workers no longer stand at the same call."""
        try:
            for worker, message in zip(self._workers, messages):
                try:
                    worker.conn.send_bytes(message)
                except OSError:
                    self._lost(worker)
        except BaseException:
            self._give_up()
            raise

    def _give_up(self):
        if not self.closed:
            self._pending = False
            self._finalizer()

    @staticmethod
    def _answer(reply):
        if reply[:1] == b"e":
            raise pickle.loads(reply[1:])
        return pickle.loads(reply[1:]) if len(reply) > 1 else None

    def _replies(self):
        """Each worker's reply, in order: the texts, if any. Every worker is heard before an
        error of one is raised, so that the next call finds every pipe empty; a wait that
        is interrupted (Ctrl-C) leaves replies unread, and closes the pool."""
        replies, failed = [], None
        try:
            for worker in self._workers:
                try:
                    reply = _received(worker.conn, self._spin)
                except (EOFError, OSError):
                    self._lost(worker)
                try:
                    replies.append(self._answer(reply))
                except Exception as error:
                    failed = failed or error
        except BaseException:
            self._give_up()
            raise
        if failed is not None:
            raise failed
        if not self._text:
            return None
        return [text for texts in replies for text in texts]

    def _lost(self, worker):
        """A worker's pipe closed under us: it died. The pool cannot go on without its games."""
        how = _how_it_ended(worker.process)
        self._pending = False
        self._finalizer()
        raise WorkerError(f"{worker.name()} {how}; the pool is closed")

    def _out(self, view):
        return view.copy() if self._copy else view

    def _observations(self, texts):
        observations = {}
        if self._observe:
            for key in starveling.OBSERVATION:
                observations[key] = self._out(self._views["observation." + key])
        if texts is not None:
            observations["text"] = texts
        return observations

    def _info(self):
        return {name: self._out(self._views[name]) for name in _INFO}

"""starveling, the game, played in process.

Game plays one game a line at a time, exactly as the console program would;
Env wraps it in the reset/step conventions of Gymnasium.

One thread at a time: the module holds the interpreter lock (the GIL) for the
whole of every call, so threads take turns and gain nothing. Games pickle, so
for many cores send them to worker processes (multiprocessing).
"""

from starveling._game import Game

__all__ = ["Game", "Env"]


class Env:
    """A game behind Gymnasium's reset/step conventions, without needing Gymnasium.

    Actions are command lines (str or bytes), observations the game's text
    (bytes with binary=True). valid_actions() lists what can be done now.
    """

    metadata = {"render_modes": []}
    render_mode = None

    def __init__(self, binary=False):
        self.game = Game(binary)

    def reset(self, seed=None, options=None):
        """Starts the game afresh: returns (observation, info).

        The maze is fixed, the same in every game, so seed changes nothing;
        options are taken and ignored, as nothing can be chosen.
        """
        return self.game.reset()

    def step(self, action):
        """Plays one command line: (observation, reward, terminated, truncated, info)."""
        return self.game.step(action)

    def valid_actions(self):
        return self.game.valid_actions()

    def close(self):
        pass

"""Types of starveling's package: the game and its Gymnasium-style wrapper."""

from typing import Any, Optional, Union

from starveling._game import ACTIONS as ACTIONS
from starveling._game import Game as Game
from starveling._game import Pool as Pool
from starveling._game import SLOT_COUNT as SLOT_COUNT
from starveling._game import THING_SLOTS as THING_SLOTS

__all__ = ["ACTIONS", "SLOT_COUNT", "THING_SLOTS", "Game", "Pool", "Env"]

class Env:
    metadata: dict[str, list[str]]
    render_mode: None
    game: Game
    def __init__(self, binary: bool = False, max_steps: Optional[int] = None,
                 world: int = 0) -> None: ...
    def reset(self, seed: Optional[int] = None,
              options: Optional[dict[str, Any]] = None) -> tuple[Union[str, bytes], dict[str, Any]]: ...
    def step(self, action: Union[str, bytes]) -> tuple[Union[str, bytes], float, bool, bool, dict[str, Any]]: ...
    def valid_actions(self) -> list[str]: ...
    def close(self) -> None: ...

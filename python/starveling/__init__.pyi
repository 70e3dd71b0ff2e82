"""Types of starveling's package: the game, its pool and its Gymnasium-style wrapper."""

import enum
from typing import Any, NamedTuple, Optional, Union

import numpy as np
import numpy.typing as npt

from starveling._game import ACTIONS as ACTIONS
from starveling._game import Game as Game
from starveling._game import Pool as Pool
from starveling._game import SLOT_COUNT as SLOT_COUNT
from starveling._game import THING_SLOTS as THING_SLOTS

from starveling import cluster as cluster

__version__: str
__all__ = ["ACTIONS", "SLOT_COUNT", "THING_SLOTS", "OBSERVATION", "AutoresetMode", "Field", "Game",
           "Pool", "Env"]

class Field(NamedTuple):
    shape: tuple[int, ...]
    dtype: str
    low: Any
    high: Any

OBSERVATION: dict[str, Field]

class AutoresetMode(enum.Enum):
    NEXT_STEP: str

class Env:
    metadata: dict[str, list[str]]
    render_mode: Optional[str]
    observations: str
    game: Game
    def __init__(self, binary: bool = False, max_steps: Optional[int] = None,
                 world: int = 0, observations: str = "text",
                 render_mode: Optional[str] = None) -> None: ...
    def reset(self, seed: Optional[int] = None,
              options: Optional[dict[str, Any]] = None) -> tuple[Any, dict[str, Any]]: ...
    def step(self, action: Union[str, bytes, int]) -> tuple[Any, float, bool, bool, dict[str, Any]]: ...
    def render(self) -> Optional[str]: ...
    def valid_actions(self) -> list[str]: ...
    def close(self) -> None: ...
    def __enter__(self) -> "Env": ...
    def __exit__(self, *exception: Any) -> None: ...

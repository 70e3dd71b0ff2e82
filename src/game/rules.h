// The numbers a designer tunes: the life a game starts with, what each action costs, when hunger speaks up and what counts as survival.
#pragma once

#include <cstdint>

namespace starveling {

inline constexpr std::int32_t START_LIFE = 1000;

// A step costs this plus the weight carried, so a heavy find is paid for at every step.
inline constexpr std::int32_t STEP_BASE_COST = 1;
inline constexpr std::int32_t GET_COST_PER_THING = 2;
inline constexpr std::int32_t DROP_COST_PER_THING = 1;
// Every attempt at a chest, whether it bursts or not.
inline constexpr std::int32_t PRY_COST = 8;
// An attempt sprains a body part when its unit draw is above this; the body part
// table says what the sprain costs.
inline constexpr double SPRAIN_ODDS = 0.96;

// A warning is printed as life falls below each of these, highest first.
inline constexpr std::int32_t HUNGRY_THRESHOLD = 800;
inline constexpr std::int32_t FAMISHED_THRESHOLD = 150;
inline constexpr std::int32_t COLLAPSE_THRESHOLD = 70;

// What everything carried must be worth at the end, in gold, for the player to survive.
inline constexpr double SURVIVAL_GOLD = 10000;

}  // namespace starveling

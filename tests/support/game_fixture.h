// A fresh game for each in-process test, with the console captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/console.h"
#include "game/state.h"

namespace starveling::testing {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        console_capture();
    }
    void TearDown() override { console_reset(); }

    // Everything printed since the last call.
    static std::string output() { return console_take_output(); }
};

}  // namespace starveling::testing

// The command loop: greeting, prompt, reading, the ordered dispatch table and the end.
#pragma once

#include <string_view>

namespace starveling {

// Plays one whole game on the console and returns the process exit code.
int command_loop();
// Runs one line through the dispatch table, views included.
void dispatch_command(std::string_view line);
void show_help();

}  // namespace starveling

// Entry point: one process plays one game on the console.
#include <csignal>

#include "control/commands.h"
#include "control/completion.h"
#include "core/console.h"

int main()
{
    // A reader that goes away must end the game through a failed write, not
    // kill it silently; the loop stops at the first failed write.
    std::signal(SIGPIPE, SIG_IGN);
    // Only a person at a terminal gets line editing; a pipe or a file gets plain lines.
    starveling::console_edit_lines(starveling::complete_command);
    int exit_code = starveling::command_loop();
    starveling::console_stop_editing();
    return exit_code;
}

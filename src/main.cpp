// Entry point: one process plays one game on the console.
#include <csignal>

#include "control/commands.h"

int main()
{
    // A reader that goes away must end the game through a failed write, not
    // kill it silently; the loop stops at the first failed write.
    std::signal(SIGPIPE, SIG_IGN);
    return starveling::command_loop();
}

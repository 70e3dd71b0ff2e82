// Entry point: one process plays one game on the console.
#include "control/completion.h"
#include "control/session.h"
#include "core/console.h"
#include "core/platform.h"

int main()
{
    starveling::platform_start();
    // Only a person at a terminal gets line editing; a pipe or a file gets plain lines.
    starveling::console_edit_lines(starveling::complete_command);
    int status = starveling::command_loop();
    starveling::console_stop_editing();
    starveling::console_hold_window();
    return status;
}

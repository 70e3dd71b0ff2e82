// Entry point: one process plays one game on the console.
#include "control/commands.h"
#include "core/console.h"
#include "core/platform.h"

int main()
{
    starveling::platform_start();
    int status = starveling::command_loop();
    starveling::console_hold_window();
    return status;
}

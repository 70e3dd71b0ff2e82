// Entry point: one process plays one game on the console.
#include "control/completion.h"
#include "control/session.h"
#include "core/console.h"
#include "core/platform.h"
#include "terminal/editor.h"

int main()
{
    starveling::platform_start();
    // Only a person at a terminal gets line editing; a pipe or a file gets plain lines.
    bool edited = starveling::terminal_can_edit() &&
                  starveling::line_editor_start(starveling::complete_command);
    if (edited) starveling::console_read_lines_with(starveling::line_editor_read);
    int status = starveling::command_loop();
    if (edited) {
        starveling::console_read_lines_with(nullptr);
        starveling::line_editor_stop();
    }
    starveling::console_hold_window();
    return status;
}

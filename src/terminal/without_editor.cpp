// A build without libedit (Windows, a static cross build): no terminal can edit, and the game
// reads plain lines everywhere.
#include "terminal/editor.h"

namespace starveling {

bool terminal_can_edit() { return false; }
bool line_editor_start(Completer /*completer*/) { return false; }
bool line_editor_read(std::string_view /*prompt*/, std::string& /*line*/) { return false; }
void line_editor_stop() {}

}  // namespace starveling

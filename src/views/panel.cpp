// The side-panel printer: map rows beside text lines, the bar kept in one column.
#include "views/panel.h"

#include "core/console.h"

namespace starveling {

int print_with_panel(SidePanel& panel, std::string_view text)
{
    if (panel.next_row < panel.rows.size()) {
        out_text(panel.rows[panel.next_row++]);
        out_text(" | ");
    } else if (!panel.rows.empty()) {
        out_text(std::string(panel.rows.front().size(), ' '));
        out_text(" | ");
    }
    out_text(text);
    return static_cast<int>(text.size());
}

void finish_panel(SidePanel& panel)
{
    while (panel.next_row < panel.rows.size()) {
        out_text(panel.rows[panel.next_row++]);
        out_text(" |\n");
    }
}

}  // namespace starveling

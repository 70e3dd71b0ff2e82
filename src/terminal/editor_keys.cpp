// The keys the game binds in libedit: Tab, Ctrl-C, Ctrl-V, and those it takes away.
#include <histedit.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "terminal/editor_state.h"

namespace starveling {

namespace {

std::wstring_view whole_line(const LineInfoW* info)
{
    return {info->buffer, static_cast<std::size_t>(info->lastchar - info->buffer)};
}

std::size_t cursor_offset(const LineInfoW* info)
{
    return static_cast<std::size_t>(info->cursor - info->buffer);
}

// Written where libedit writes, so the listing lands between its own output;
// the redisplay then draws the prompt and the line again below it.
unsigned char show_listing(EditLine* el, std::string_view listing)
{
    std::FILE* out = nullptr;
    el_get(el, EL_GETFP, 1, &out);
    std::fputc('\n', out);
    std::fwrite(listing.data(), 1, listing.size(), out);
    return CC_REDISPLAY;
}

// Everything here may allocate; whatever throws, nothing crosses into libedit.
unsigned char complete(EditLine* el)
{
    const LineInfoW* info = el_wline(el);
    std::wstring_view line = whole_line(info);
    std::size_t cursor = cursor_offset(info);
    int columns = 80;
    el_get(el, EL_GETTC, "co", &columns);
    TabAnswer answer =
        press_tab(editor.tab, bytes_from_wide(line), bytes_from_wide(line.substr(0, cursor)).size(),
                  static_cast<std::size_t>(columns), editor.completer);
    if (!answer.insert.empty()) {
        el_winsertstr(el, wide_from_bytes(answer.insert, editor.utf8).c_str());
        return CC_REFRESH;
    }
    if (!answer.listing.empty()) return show_listing(el, answer.listing);
    return answer.bell ? CC_REFRESH_BEEP : CC_NORM;
}

unsigned char complete_key(EditLine* el, int /*key*/)
{
    try {
        return complete(el);
    } catch (...) {
        editor.tab.listable = false;
        return CC_REFRESH_BEEP;
    }
}

// Ctrl-C: the cursor goes to the end first, so the fresh prompt starts below
// everything typed; the read then ends.
unsigned char drop_line_key(EditLine* el, int /*key*/)
{
    const LineInfoW* info = el_wline(el);
    el_cursor(el, static_cast<int>(info->lastchar - info->cursor));
    editor.drop_pending = true;
    return CC_CURSOR;
}

// Ctrl-V puts the next key in the line as it is, except a line end: the game
// reads lines, and no line may hold one, as none can that comes through a pipe.
unsigned char quoted_insert_key(EditLine* el, int /*key*/)
{
    wchar_t next[2] = {0, 0};
    if (el_wgetc(el, &next[0]) != 1) return CC_EOF;
    if (editor.drop_pending) return drop_line_key(el, CONTROL_C);
    if (next[0] == L'\n' || next[0] == L'\r') return CC_REFRESH_BEEP;
    // A character libedit keeps as a string end cannot be inserted by name.
    if (next[0] == L'\0') return CC_REFRESH_BEEP;
    el_winsertstr(el, next);
    return CC_REFRESH;
}

}  // namespace

void configure_keys(EditLine* el)
{
    el_set(el, EL_EDITOR, "emacs");
    el_set(el, EL_SIGNAL, 0);
    // Wide names, which libedit keeps as they are; narrow ones it copies and never frees.
    el_wset(el, EL_ADDFN, L"starveling-complete", L"Complete the name before the cursor",
            complete_key);
    el_wset(el, EL_ADDFN, L"starveling-drop-line", L"Drop the line and prompt afresh",
            drop_line_key);
    el_wset(el, EL_ADDFN, L"starveling-quoted-insert", L"Insert the next key as it is",
            quoted_insert_key);
    el_set(el, EL_BIND, "^I", "starveling-complete", nullptr);
    el_set(el, EL_BIND, "^C", "starveling-drop-line", nullptr);
    // After Esc, or the start of an arrow key's sequence, Ctrl-C still drops the line.
    for (const char* sequence : {"\\e^C", "\\e[^C", "\\eO^C"})
        el_set(el, EL_BIND, sequence, "starveling-drop-line", nullptr);
    el_set(el, EL_BIND, "^V", "starveling-quoted-insert", nullptr);
    // libedit binds every terminal character its editing mode turns off, NUL on
    // Linux, to the key that terminal character had: NUL would quote the next key.
    el_set(el, EL_BIND, "^@", "ed-unassigned", nullptr);
    el_set(el, EL_BIND, "^R", "em-inc-search-prev", nullptr);
    // Meta-x opens libedit's command line, which could rebind keys
    // mid-game; the game has no use for it.
    el_set(el, EL_BIND, "\\ex", "ed-unassigned", nullptr);
    el_set(el, EL_BIND, "\\eX", "ed-unassigned", nullptr);
}

}  // namespace starveling

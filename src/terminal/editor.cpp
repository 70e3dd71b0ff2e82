// libedit behind the console's line reading: its set-up and end, the history it keeps by the
// game's rule, and plain lines in a window too small for it.
#include "terminal/editor.h"

#include <histedit.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "control/line_history.h"
#include "core/platform.h"
#include "core/utf8.h"
#include "terminal/editor_state.h"
#include "terminal/reader.h"
#include "terminal/signals.h"

namespace starveling {

Editor editor;

namespace {

// libedit keeps the lines as characters, so that is the memory each takes. H_ENTER gives 1
// when the line went in; the string H_DEL gives back is the caller's to free.
void remember_line(std::string_view line)
{
    HistEventW event{};
    std::string newest;
    if (history_w(editor.history, &event, H_FIRST) == 0 && event.str != nullptr)
        newest = bytes_from_wide(event.str);
    std::wstring wide = wide_from_bytes(line, editor.utf8);
    HistoryEntry entry =
        enter_in_history(editor.history_sizes, newest, line, wide.size() * sizeof(wchar_t));
    if (!entry.kept) return;
    if (history_w(editor.history, &event, H_ENTER, wide.c_str()) != 1) {
        take_back_newest(editor.history_sizes);
        return;
    }
    for (std::size_t i = 0; i < entry.forget; ++i) {
        // Each event has its number, which H_DEL takes; the oldest is the last one.
        if (history_w(editor.history, &event, H_LAST) != 0) break;
        int oldest = event.num;
        if (history_w(editor.history, &event, H_DEL, oldest) == 0)
            std::free(const_cast<wchar_t*>(event.str));
    }
}
// A stream that swallows what is written to it, for libedit's complaints.
std::FILE* open_silent_stream()
{
#if defined(STARVELING_HAVE_FOPENCOOKIE)
    cookie_io_functions_t discard{};
    discard.write = [](void*, const char*, std::size_t size) { return static_cast<ssize_t>(size); };
    return ::fopencookie(nullptr, "w", discard);
#elif defined(STARVELING_HAVE_FUNOPEN)
    return ::funopen(
        nullptr, nullptr, [](void*, const char*, int size) { return size; }, nullptr, nullptr);
#else
    return std::fopen("/dev/null", "w");
#endif
}

char* show_prompt(EditLine* /*el*/) { return editor.prompt.data(); }

enum class PlainStep { LINE, END, AGAIN, DROPPED };

// The plain line's bytes up to its end, which goes with them; true when the end came.
bool take_plain_line(std::string& bytes)
{
    std::string_view rest = std::string_view(editor.read_ahead).substr(editor.read_ahead_pos);
    std::size_t end = rest.find('\n');
    bytes.append(rest.substr(0, end));
    editor.read_ahead_pos += end == std::string_view::npos ? rest.size() : end + 1;
    return end != std::string_view::npos;
}

PlainStep next_plain_step(std::string& bytes, const sigset_t& unblocked)
{
    if (platform_stop_requested()) return PlainStep::END;
    if (interrupt_seen) {
        // The terminal has thrown the line away and shown the ^C, and with it what it held
        // after the line, as the bytes read ahead of it go.
        interrupt_seen = 0;
        bytes.clear();
        drop_read_ahead();
        return PlainStep::DROPPED;
    }
    resize_seen = 0;
    redraw_wanted = 0;
    if (editor.read_ahead_pos == editor.read_ahead.size()) {
        drop_read_ahead();
        switch (read_terminal(editor.read_ahead, unblocked, true)) {
        case TerminalRead::BYTES: break;
        case TerminalRead::NOTHING: return PlainStep::AGAIN;
        case TerminalRead::END:
        case TerminalRead::FAILED: return PlainStep::END;
        }
    }
    return take_plain_line(bytes) ? PlainStep::LINE : PlainStep::AGAIN;
}

// Keys typed ahead keep their order across the switch from edited lines: what was decoded for
// libedit and not handed to it, and the start of a character, go back before the read-ahead
// as the bytes they came as.
void hand_back_decoded()
{
    std::string bytes = bytes_from_wide(std::wstring_view(editor.ready).substr(editor.ready_pos));
    bytes += editor.held;
    editor.ready.clear(), editor.ready_pos = 0;
    editor.held.clear();
    editor.read_ahead.replace(0, editor.read_ahead_pos, bytes);
    editor.read_ahead_pos = 0;
}

// A window too narrow for libedit: the terminal's own line mode edits the line, as for any
// program that reads plain lines, and the bytes come as the game reads them from a pipe.
bool read_plain_line(std::string& line)
{
    restore_terminal();
    // A stop and continue leaves the terminal in the shell's mode, which reads lines too.
    continue_in_any_mode();
    editor.plain = true;
    hand_back_decoded();
    write_to_terminal(editor.prompt);
    std::string bytes;
    PlainStep step = PlainStep::AGAIN;
    while (step == PlainStep::AGAIN) {
        sigset_t unblocked;
        ::sigprocmask(SIG_BLOCK, &watched_signals(), &unblocked);
        try {
            step = next_plain_step(bytes, unblocked);
        } catch (...) {
            step = PlainStep::END;
        }
        ::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        // Written with the signals let through, so that an end asked for meanwhile is heard.
        if (step == PlainStep::DROPPED) {
            write_to_terminal("\n");
            write_to_terminal(editor.prompt);
            step = PlainStep::AGAIN;
        }
    }
    if (step == PlainStep::END) {
        write_to_terminal("\n");
        return false;
    }
    line = std::move(bytes);
    remember_line(line);
    return true;
}

// The terminal back in the editing mode after plain lines; libedit, which thinks it never
// left it, would not set it again.
void leave_plain_lines()
{
    if (!editor.plain) return;
    editor.plain = false;
    if (editor.editing_known) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &editor.editing);
}

bool read_edited_line(std::string& line)
{
    leave_plain_lines();
    for (;;) {
        editor.drop_pending = false;
        editor.line_begun = false;
        editor.tab = TabMemory{};
        el_set(editor.el, EL_EDITMODE, 1);
        int count = 0;
        const wchar_t* text = el_wgets(editor.el, &count);
        if (editor.line_dropped) {
            editor.line_dropped = false;
            write_to_terminal("^C\n");
            continue;
        }
        if (text == nullptr || count <= 0) {
            // The report that follows starts on a line of its own.
            write_to_terminal("\n");
            return false;
        }
        std::wstring_view typed(text, static_cast<std::size_t>(count));
        if (typed.ends_with(L'\n')) typed.remove_suffix(1);
        line = bytes_from_wide(typed);
        remember_line(line);
        return true;
    }
}

}  // namespace

bool terminal_can_edit()
{
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

bool line_editor_start(Completer completer)
{
    if (editor.el != nullptr || ::tcgetattr(STDIN_FILENO, &editor.original) != 0) return false;
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    editor.locale = locale != nullptr ? locale : "C";
    // A fixed UTF-8 character type, read from no variable, so libedit shows and
    // measures typed characters; the game's own text is bytes either way.
    editor.utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    editor.silent = open_silent_stream();
    editor.history = history_winit();
    if (editor.silent != nullptr && editor.history != nullptr)
        editor.el = el_init("starveling", stdin, stdout, editor.silent);
    if (editor.el == nullptr) {
        line_editor_stop();
        return false;
    }
    HistEventW event{};
    // One more than the history keeps, so that libedit never drops a line itself and the
    // sizes stay those of the lines it holds.
    history_w(editor.history, &event, H_SETSIZE, static_cast<int>(HISTORY_LIMIT.lines) + 1);
    editor.completer = completer;
    el_set(editor.el, EL_PROMPT, show_prompt);
    el_wset(editor.el, EL_HIST, history_w, editor.history);
    el_set(editor.el, EL_GETCFN, read_character);
    configure_keys(editor.el);
    signals_start(editor.original);
    return true;
}

bool line_editor_read(std::string_view prompt, std::string& line)
{
    editor.prompt = prompt;
    // A Ctrl-C pressed while the game was busy has no line to drop; the terminal threw away
    // the keys typed ahead, and the bytes read ahead of them go too.
    if (interrupt_seen) drop_read_ahead();
    interrupt_seen = 0;
    if (window_too_small()) return read_plain_line(line);
    return read_edited_line(line);
}

void line_editor_stop()
{
    if (editor.el != nullptr) {
        signals_stop();
        el_end(editor.el);
        restore_terminal();
    }
    if (editor.history != nullptr) history_wend(editor.history);
    if (editor.silent != nullptr) std::fclose(editor.silent);
    if (!editor.locale.empty()) std::setlocale(LC_CTYPE, editor.locale.c_str());
    editor = Editor{};
}

}  // namespace starveling

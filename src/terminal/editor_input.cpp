// libedit's character reader: keys decoded as typed, the signals acted on between keys, the
// window's width followed, and the terminal set up for the line.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>

#include "core/platform.h"
#include "core/utf8.h"
#include "terminal/editor.h"
#include "terminal/editor_state.h"
#include "terminal/reader.h"
#include "terminal/signals.h"

namespace starveling {

namespace {

winsize window_size()
{
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = winsize{};
    return size;
}

bool below(unsigned short measure, int least) { return measure > 0 && measure < least; }

void tell_size(EditLine* el, const char* name, int value)
{
    std::array<char, 8> text{};
    std::to_chars(text.data(), text.data() + text.size() - 1, value);
    el_set(el, EL_SETTC, name, text.data(), nullptr);
}

}  // namespace

bool window_too_small()
{
    winsize size = window_size();
    return below(size.ws_col, NARROWEST_EDITED_WIDTH) || below(size.ws_row, LOWEST_EDITED_HEIGHT);
}

void write_to_terminal(std::string_view text)
{
    std::fflush(stdout);
    while (!text.empty()) {
        long written = platform_write(text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

namespace {

// libedit measures the window itself at every resize it is told of; in a window too small for
// it, it is told the smallest size instead, which only wraps the line at the wrong place until
// the line ends and plain lines take over.
void follow_resize(EditLine* el)
{
    winsize size = window_size();
    if (!window_too_small()) {
        el_resize(el);
        return;
    }
    tell_size(el, "li", std::max<int>(size.ws_row, LOWEST_EDITED_HEIGHT));
    tell_size(el, "co", std::max<int>(size.ws_col, NARROWEST_EDITED_WIDTH));
}

// libedit keeps the old cursor column across a resize and writes past its
// narrower line buffers, and after a stop the shell may have written anything.
// Where the terminal has put the old line is unknown, so the line is drawn
// afresh below it.
void redraw_below(EditLine* el)
{
    write_to_terminal("\r\n");
    el_set(el, EL_REFRESH);
}

// What the signals asked for since the last look; true when the read must end.
bool act_on_signals(EditLine* el)
{
    if (resize_seen) {
        resize_seen = 0;
        follow_resize(el);
        redraw_wanted = 1;
    }
    // After a resize, or a stop during which the shell wrote what it liked.
    if (redraw_wanted) {
        redraw_wanted = 0;
        redraw_below(el);
    }
    return platform_stop_requested();
}

// The terminal stays in the editing mode from one line to the next, so that keys
// typed while the game answers are edited as any others: libedit would put the
// terminal back at the end of every line, but not with editing turned off, and
// nothing else of its editing looks at that switch once a line has begun.
void begin_line(EditLine* el)
{
    editor.line_begun = true;
    // libedit has just measured the window and drawn the line: a resize or a
    // continue while the game answered the last one needs nothing more.
    resize_seen = 0;
    redraw_wanted = 0;
    el_set(el, EL_EDITMODE, 0);
    if (!editor.editing_known && ::tcgetattr(STDIN_FILENO, &editor.editing) == 0) {
        read_without_waiting(editor.editing);
        editor.editing_known = ::tcsetattr(STDIN_FILENO, TCSADRAIN, &editor.editing) == 0;
    }
    if (editor.editing_known) continue_in_mode(editor.editing);
}

enum class Step { CHARACTER, END, ERROR, AGAIN };

bool read_ahead_left() { return editor.read_ahead_pos < editor.read_ahead.size(); }

// The read-ahead into characters a byte at a time, until one is ready or the bytes run out, so
// that no more is decoded than libedit takes before the next look at the signals.
bool decode_read_ahead()
{
    while (editor.ready_pos == editor.ready.size() && read_ahead_left()) {
        editor.ready.clear(), editor.ready_pos = 0;
        editor.held += editor.read_ahead[editor.read_ahead_pos++];
        decode_bytes(editor.held, editor.ready, editor.utf8, false);
    }
    if (!read_ahead_left()) drop_read_ahead();
    return editor.ready_pos < editor.ready.size();
}

bool nothing_asked()
{
    return interrupt_seen == 0 && resize_seen == 0 && redraw_wanted == 0 && !editor.drop_pending &&
           !platform_stop_requested();
}

// A key already read needs no wait, and so no signals blocked: one that lands after this look
// is seen before the next key. Nothing here may cross into libedit: memory that runs out
// leaves the key to the careful step, which fails the read.
bool hand_read_ahead(wchar_t* character)
{
    if (!nothing_asked()) return false;
    try {
        if (!decode_read_ahead()) return false;
    } catch (...) {
        return false;
    }
    *character = editor.ready[editor.ready_pos++];
    editor.just_read = false;
    return true;
}

// One look at what the signals asked for and at the terminal, made with the
// watched signals blocked: they get through only inside the wait, so none can
// land between the look and the wait and be left for the next key.
Step next_step(EditLine* el, wchar_t* character, const sigset_t& unblocked)
{
    if (interrupt_seen) {
        interrupt_seen = 0;
        // The terminal threw away what was typed before the Ctrl-C and not yet
        // read, and so go the keys read ahead of libedit, typed before it too;
        // what the last read took came after it, and is kept for the next line.
        // A Ctrl-C that libedit would take as the end of a key sequence (after Esc)
        // does not reach the key; the next read then ends the line.
        if (!editor.just_read) drop_read_ahead();
        editor.just_read = false;
        editor.drop_pending = true;
        *character = CONTROL_C;
        return Step::CHARACTER;
    }
    if (editor.drop_pending) {
        editor.drop_pending = false;
        editor.line_dropped = true;
        errno = EINTR;
        return Step::ERROR;
    }
    if (editor.ready_pos < editor.ready.size()) {
        *character = editor.ready[editor.ready_pos++];
        editor.just_read = false;
        return Step::CHARACTER;
    }
    editor.ready.clear(), editor.ready_pos = 0;
    if (act_on_signals(el)) return Step::END;
    if (decode_read_ahead()) return Step::AGAIN;
    switch (read_terminal(editor.read_ahead, unblocked, false)) {
    case TerminalRead::BYTES: editor.just_read = true; return Step::AGAIN;
    case TerminalRead::NOTHING: return Step::AGAIN;
    case TerminalRead::END: return Step::END;
    case TerminalRead::FAILED: break;
    }
    return Step::ERROR;
}

// libedit's own reader would decode in the locale and drop any byte that is
// not a character there; this one keeps every byte, and it hands a Ctrl-C
// that the terminal turned into SIGINT to the key that drops the line.
}  // namespace

int read_character(EditLine* el, wchar_t* character)
{
    if (!editor.line_begun) begin_line(el);
    for (;;) {
        if (hand_read_ahead(character)) return 1;
        sigset_t unblocked;
        ::sigprocmask(SIG_BLOCK, &watched_signals(), &unblocked);
        Step step = Step::ERROR;
        // Called from libedit's C code, which no exception may cross: memory
        // that runs out here is a failed read.
        try {
            step = next_step(el, character, unblocked);
        } catch (...) {
            errno = ENOMEM;
        }
        int error = errno;
        ::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        errno = error;
        if (step == Step::CHARACTER) return 1;
        if (step == Step::END) return 0;
        if (step == Step::ERROR) return -1;
    }
}

void drop_read_ahead() { editor.read_ahead.clear(), editor.read_ahead_pos = 0; }

}  // namespace starveling

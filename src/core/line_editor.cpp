// libedit behind the console's line reading, with the care a terminal needs around it:
// its mode, the signals that may end or suspend the game, and bytes kept exact.
#include "core/line_editor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#ifdef STARVELING_LINE_EDITING
#include <histedit.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core/platform.h"
#endif

namespace starveling {

namespace {

// A byte that starts no UTF-8 character is kept as a low surrogate, which no
// valid UTF-8 decodes to, so it comes back out as the very same byte.
constexpr wchar_t BYTE_ESCAPE = 0xDC00;
constexpr wchar_t FIRST_ESCAPED = BYTE_ESCAPE + 0x80;
constexpr wchar_t LAST_ESCAPED = BYTE_ESCAPE + 0xFF;

unsigned char byte_at(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// The length of the character these bytes begin, or 0 when they begin none:
// overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
// Only the bytes present are checked, so a character may still be incomplete.
std::size_t sequence_length(std::string_view bytes)
{
    unsigned char lead = byte_at(bytes, 0);
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t i = 1; i < std::min(length, bytes.size()); ++i) {
        unsigned char next = byte_at(bytes, i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

wchar_t decode_sequence(std::string_view bytes, std::size_t length)
{
    static constexpr std::array<unsigned char, 5> lead_bits{0, 0, 0x1F, 0x0F, 0x07};
    auto code = static_cast<wchar_t>(byte_at(bytes, 0) & lead_bits[length]);
    for (std::size_t i = 1; i < length; ++i)
        code = static_cast<wchar_t>((code << 6) | (byte_at(bytes, i) & 0x3F));
    return code;
}

// Moves every whole character out of held into text; an unfinished one waits
// for its next byte unless the input has ended.
void decode_held(std::string& held, std::wstring& text, bool utf8, bool input_ended)
{
    while (!held.empty()) {
        unsigned char lead = byte_at(held, 0);
        std::size_t length = lead < 0x80 ? 1 : utf8 ? sequence_length(held) : 0;
        if (length > held.size() && !input_ended) return;
        if (length == 1) {
            text += static_cast<wchar_t>(lead);
        } else if (length == 0 || length > held.size()) {
            text += static_cast<wchar_t>(BYTE_ESCAPE + lead);
            length = 1;
        } else {
            text += decode_sequence(held, length);
        }
        held.erase(0, length);
    }
}

void append_utf8(std::string& bytes, wchar_t code)
{
    auto put = [&](unsigned value) { bytes += static_cast<char>(value); };
    // wchar_t is signed; every character here is a code point, never negative.
    auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(code));
    if (value < 0x80) {
        put(value);
    } else if (value < 0x800) {
        put(0xC0 | (value >> 6)), put(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        put(0xE0 | (value >> 12)), put(0x80 | ((value >> 6) & 0x3F)), put(0x80 | (value & 0x3F));
    } else {
        put(0xF0 | (value >> 18)), put(0x80 | ((value >> 12) & 0x3F));
        put(0x80 | ((value >> 6) & 0x3F)), put(0x80 | (value & 0x3F));
    }
}

}  // namespace

std::wstring wide_from_bytes(std::string_view bytes, bool utf8)
{
    std::string held(bytes);
    std::wstring text;
    decode_held(held, text, utf8, true);
    return text;
}

std::string bytes_from_wide(std::wstring_view text)
{
    std::string bytes;
    for (wchar_t code : text) {
        if (code >= FIRST_ESCAPED && code <= LAST_ESCAPED)
            bytes += static_cast<char>(code - BYTE_ESCAPE);
        else
            append_utf8(bytes, code);
    }
    return bytes;
}

std::string common_prefix(const std::vector<std::string>& candidates)
{
    if (candidates.empty()) return {};
    std::string_view prefix = candidates.front();
    for (std::string_view candidate : candidates) {
        auto parted =
            std::mismatch(prefix.begin(), prefix.end(), candidate.begin(), candidate.end());
        prefix = prefix.substr(0, static_cast<std::size_t>(parted.first - prefix.begin()));
    }
    return std::string(prefix);
}

std::string completion_listing(const std::vector<std::string>& candidates, std::size_t width)
{
    constexpr std::size_t GAP = 2;
    std::size_t widest = 0;
    for (const std::string& candidate : candidates) widest = std::max(widest, candidate.size());
    std::size_t columns = std::max<std::size_t>(1, (width + GAP) / (widest + GAP));
    std::size_t rows = (candidates.size() + columns - 1) / columns;
    std::string listing;
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t i = row; i < candidates.size(); i += rows) {
            if (i != row) listing.append(widest + GAP - candidates[i - rows].size(), ' ');
            listing += candidates[i];
        }
        listing += '\n';
    }
    return listing;
}

std::string tab_insertion(const Completions& found, std::string_view typed)
{
    std::string prefix = common_prefix(found.candidates);
    std::size_t have = typed.size() - std::min(found.start, typed.size());
    return prefix.size() > have ? prefix.substr(have) : std::string();
}

std::string tab_listing(std::vector<std::string> candidates, std::size_t width)
{
    for (std::string& candidate : candidates)
        while (candidate.ends_with(' ')) candidate.pop_back();
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return completion_listing(candidates, width);
}

Completions offer_completions(Completer completer, std::string_view typed) noexcept
{
    try {
        return completer(typed);
    } catch (...) {
        return {};
    }
}

std::size_t lines_to_forget(const std::deque<std::size_t>& sizes, HistoryLimit limit)
{
    std::size_t kept = sizes.size();
    std::size_t bytes = 0;
    for (std::size_t size : sizes) bytes += size;
    std::size_t forget = 0;
    while (forget < sizes.size() && (kept > limit.lines || bytes > limit.bytes)) {
        bytes -= sizes[forget++];
        --kept;
    }
    return forget;
}

#ifndef STARVELING_LINE_EDITING

// Without an editor no terminal can edit, and nothing of it is looked at.
bool terminal_can_edit() { return false; }
bool line_editor_start(Completer) { return false; }
bool line_editor_read(std::string_view, std::string&) { return false; }
void line_editor_stop() {}

#else

namespace {

constexpr wchar_t CONTROL_C = 3;
constexpr HistoryLimit HISTORY_LIMIT{1000, std::size_t{4} << 20};
// libedit draws a character it cannot show as up to eight columns ("\U+nnnnn"), and in
// a window narrower than that it writes outside its line buffers (a mix of such
// characters, wide and combining ones crashed it at every width from 2 to 6, never
// from 7 on). A narrower window is edited as if it had this width, which only wraps
// the line at the wrong place.
constexpr int NARROWEST_WIDTH = 8;

// Set by the signal handlers, read by the character reader while those signals are blocked.
volatile std::sig_atomic_t interrupt_seen = 0;
volatile std::sig_atomic_t resize_seen = 0;
volatile std::sig_atomic_t redraw_wanted = 0;

struct Editor {
    EditLine* el = nullptr;
    HistoryW* history = nullptr;
    std::deque<std::size_t> history_sizes;  // of the lines history holds, oldest first
    Completer completer = nullptr;
    std::FILE* silent = nullptr;  // libedit's error stream: nothing may reach stderr
    std::string locale;           // the character type the game had before
    termios original{};
    bool utf8 = false;
    std::string prompt;
    std::string held;    // bytes of a character not yet complete
    std::wstring ready;  // characters decoded and not yet handed to libedit
    std::size_t ready_pos = 0;
    bool line_begun = false;    // libedit has set up the terminal for this line
    bool drop_pending = false;  // a Ctrl-C is on its way to the key that drops the line
    bool line_dropped = false;
    // The line as the last Tab left it: a second Tab on it lists the candidates.
    std::wstring tab_line;
    std::size_t tab_cursor = 0;
    bool tab_listable = false;
};

Editor editor;

// The editing mode, as libedit set it up for the first line; what a continued game gets back.
termios editing_mode{};
volatile std::sig_atomic_t editing_mode_known = 0;

constexpr std::array<int, 7> HANDLED_SIGNALS{SIGINT,  SIGTERM,  SIGHUP, SIGQUIT,
                                             SIGTSTP, SIGWINCH, SIGCONT};
// Those whose handlers only leave word for the reader, and SIGTSTP, which stops the game
// in the middle of nothing but a wait.
constexpr std::array<int, 6> WATCHED_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGCONT};
constexpr std::array<int, 5> FATAL_SIGNALS{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, HANDLED_SIGNALS.size()> previous_actions{};
std::array<struct sigaction, FATAL_SIGNALS.size()> previous_fatal_actions{};
sigset_t watched_signals;

// When the game must end, a terminal that holds its output is not waited for.
void restore_terminal()
{
    ::tcsetattr(STDIN_FILENO, platform_stop_requested() ? TCSANOW : TCSADRAIN, &editor.original);
}

void install_handler(int signo, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a signal must wake the reader from its wait.
    action.sa_flags = 0;
    ::sigaction(signo, &action, nullptr);
}

// Takes the signal's default action with the terminal as the game found it.
void act_by_default(int signo)
{
    restore_terminal();
    std::signal(signo, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signo);
}

void on_signal(int signo);

// The shell gets its terminal back while the game is stopped, and the game
// gets its editing mode and a redrawn line when it continues.
void suspend()
{
    act_by_default(SIGTSTP);
    install_handler(SIGTSTP, on_signal);
}

// However the game was stopped (Ctrl-Z, SIGSTOP, a read or write from the
// background), the shell may have put its own mode on the terminal meanwhile.
void continued()
{
    if (editing_mode_known) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &editing_mode);
    redraw_wanted = 1;
}

void on_signal(int signo)
{
    int saved_errno = errno;
    switch (signo) {
    case SIGINT: interrupt_seen = 1; break;
    case SIGTERM:
    case SIGHUP: platform_request_stop(); break;
    case SIGWINCH: resize_seen = 1; break;
    case SIGTSTP: suspend(); break;
    case SIGCONT: continued(); break;
    default: act_by_default(signo); break;
    }
    errno = saved_errno;
}

// The game dies as it would have, through the action it had before, but with
// the terminal as it found it. Only tcsetattr and sigaction run here, both safe
// in any handler; the signal stays blocked until this returns, and then the
// action taken is the earlier one.
void on_fatal_signal(int signo)
{
    ::tcsetattr(STDIN_FILENO, TCSANOW, &editor.original);
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
        if (FATAL_SIGNALS[i] == signo) ::sigaction(signo, &previous_fatal_actions[i], nullptr);
    ::raise(signo);
}

void install_handlers()
{
    sigemptyset(&watched_signals);
    for (int signo : WATCHED_SIGNALS) sigaddset(&watched_signals, signo);
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i) {
        ::sigaction(HANDLED_SIGNALS[i], nullptr, &previous_actions[i]);
        // A signal the game was started to ignore (nohup, a background job) stays ignored.
        if (previous_actions[i].sa_handler != SIG_IGN)
            install_handler(HANDLED_SIGNALS[i], on_signal);
    }
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i) {
        ::sigaction(FATAL_SIGNALS[i], nullptr, &previous_fatal_actions[i]);
        if (previous_fatal_actions[i].sa_handler != SIG_IGN)
            install_handler(FATAL_SIGNALS[i], on_fatal_signal);
    }
}

void restore_handlers()
{
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i)
        ::sigaction(HANDLED_SIGNALS[i], &previous_actions[i], nullptr);
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
        ::sigaction(FATAL_SIGNALS[i], &previous_fatal_actions[i], nullptr);
}

// Behind whatever libedit has written, through the one path that gives up on a
// terminal that holds its output once the game must end.
void write_to_terminal(std::string_view text)
{
    std::fflush(stdout);
    while (!text.empty()) {
        long written = platform_write(text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Gives libedit a width it handles when the window is narrower; true when it had to.
bool fit_width(EditLine* el)
{
    int columns = 0;
    if (el_get(el, EL_GETTC, "co", &columns) != 0 || columns >= NARROWEST_WIDTH) return false;
    std::array<char, 8> width{};
    std::to_chars(width.data(), width.data() + width.size() - 1, NARROWEST_WIDTH);
    el_set(el, EL_SETTC, "co", width.data(), nullptr);
    return true;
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
        el_resize(el);
        fit_width(el);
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
    if (!editing_mode_known && ::tcgetattr(STDIN_FILENO, &editing_mode) == 0)
        editing_mode_known = 1;
    if (fit_width(el)) redraw_below(el);
}

enum class Step { CHARACTER, END, ERROR, AGAIN };

// One look at what the signals asked for and at the terminal, made with the
// watched signals blocked: they get through only inside the wait, so none can
// land between the look and the wait and be left for the next key.
Step next_step(EditLine* el, wchar_t* character, const sigset_t& unblocked)
{
    if (interrupt_seen) {
        interrupt_seen = 0;
        // The terminal threw away what was typed before the Ctrl-C and not yet
        // read; what was read since came after it, and is kept for the next line.
        // A Ctrl-C that libedit would take as the end of a key sequence (after Esc)
        // does not reach the key; the next read then ends the line.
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
        return Step::CHARACTER;
    }
    editor.ready.clear(), editor.ready_pos = 0;
    if (act_on_signals(el)) return Step::END;
    char byte = 0;
    ssize_t got = 0;
    pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    if (foreground != -1 && foreground != ::getpgrp()) {
        // A background job's read is what stops it (SIGTTIN) or fails (SIGTTIN
        // ignored); the terminal never tells it that there is something to read.
        ::sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        got = ::read(STDIN_FILENO, &byte, 1);
        int error = errno;
        ::sigprocmask(SIG_BLOCK, &watched_signals, nullptr);
        errno = error;
    } else {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(STDIN_FILENO, &readable);
        if (::pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, nullptr, &unblocked) < 0)
            return errno == EINTR ? Step::AGAIN : Step::ERROR;
        got = ::read(STDIN_FILENO, &byte, 1);
    }
    if (got == 1) {
        editor.held += byte;
        decode_held(editor.held, editor.ready, editor.utf8, false);
        return Step::AGAIN;
    }
    if (got == 0) return Step::END;
    // A terminal left non-blocking, or one another reader emptied first.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Step::AGAIN : Step::ERROR;
}

// libedit's own reader would decode in the locale and drop any byte that is
// not a character there; this one keeps every byte, and it hands a Ctrl-C
// that the terminal turned into SIGINT to the key that drops the line.
int read_character(EditLine* el, wchar_t* character)
{
    if (!editor.line_begun) begin_line(el);
    for (;;) {
        sigset_t unblocked;
        ::sigprocmask(SIG_BLOCK, &watched_signals, &unblocked);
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

char* show_prompt(EditLine* /*el*/) { return editor.prompt.data(); }

std::wstring_view whole_line(const LineInfoW* info)
{
    return {info->buffer, static_cast<std::size_t>(info->lastchar - info->buffer)};
}

std::size_t cursor_offset(const LineInfoW* info)
{
    return static_cast<std::size_t>(info->cursor - info->buffer);
}

void remember_tab(EditLine* el, bool listable)
{
    const LineInfoW* info = el_wline(el);
    editor.tab_line = whole_line(info);
    editor.tab_cursor = cursor_offset(info);
    editor.tab_listable = listable;
}

bool line_unchanged_since_tab(EditLine* el)
{
    const LineInfoW* info = el_wline(el);
    return editor.tab_listable && whole_line(info) == editor.tab_line &&
           cursor_offset(info) == editor.tab_cursor;
}

// Written where libedit writes, so the listing lands between its own output;
// the redisplay then draws the prompt and the line again below it.
unsigned char list_candidates(EditLine* el, std::vector<std::string> candidates)
{
    int columns = 80;
    el_get(el, EL_GETTC, "co", &columns);
    std::string listing = tab_listing(std::move(candidates), static_cast<std::size_t>(columns));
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
    std::string typed = bytes_from_wide({info->buffer, cursor_offset(info)});
    Completions found = offer_completions(editor.completer, typed);
    if (found.candidates.empty()) {
        editor.tab_listable = false;
        return CC_REFRESH_BEEP;
    }
    std::string insertion = tab_insertion(found, typed);
    bool several = found.candidates.size() > 1;
    if (!insertion.empty()) {
        el_winsertstr(el, wide_from_bytes(insertion, editor.utf8).c_str());
        remember_tab(el, several);
        return CC_REFRESH;
    }
    if (!several) return CC_NORM;
    if (line_unchanged_since_tab(el)) return list_candidates(el, std::move(found.candidates));
    remember_tab(el, true);
    return CC_REFRESH_BEEP;
}

unsigned char complete_key(EditLine* el, int /*key*/)
{
    try {
        return complete(el);
    } catch (...) {
        editor.tab_listable = false;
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

void remember_line(std::wstring_view line)
{
    if (line.empty()) return;
    HistEventW event{};
    // A line the same as the one before is kept once.
    if (history_w(editor.history, &event, H_FIRST) == 0 && event.str != nullptr &&
        line == event.str)
        return;
    if (history_w(editor.history, &event, H_ENTER, std::wstring(line).c_str()) != 0) return;
    editor.history_sizes.push_back(line.size() * sizeof(wchar_t));
    std::size_t forget = lines_to_forget(editor.history_sizes, HISTORY_LIMIT);
    for (std::size_t i = 0; i < forget; ++i) {
        // The oldest line is the last one.
        int oldest = static_cast<int>(editor.history_sizes.size()) - 1;
        history_w(editor.history, &event, H_DEL, oldest);
        editor.history_sizes.pop_front();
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

void configure(EditLine* el)
{
    el_set(el, EL_EDITOR, "emacs");
    el_set(el, EL_SIGNAL, 0);
    el_set(el, EL_PROMPT, show_prompt);
    el_wset(el, EL_HIST, history_w, editor.history);
    el_set(el, EL_GETCFN, read_character);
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
    // Meta-x opens libedit's own command line, which could rebind keys
    // mid-game; the game has no use for it.
    el_set(el, EL_BIND, "\\ex", "ed-unassigned", nullptr);
    el_set(el, EL_BIND, "\\eX", "ed-unassigned", nullptr);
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
    history_w(editor.history, &event, H_SETSIZE, static_cast<int>(HISTORY_LIMIT.lines));
    editor.completer = completer;
    configure(editor.el);
    install_handlers();
    return true;
}

bool line_editor_read(std::string_view prompt, std::string& line)
{
    editor.prompt = prompt;
    // A Ctrl-C pressed while the game was busy has nothing left to drop.
    interrupt_seen = 0;
    editor.tab_listable = false;
    for (;;) {
        editor.drop_pending = false;
        editor.line_begun = false;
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
        remember_line(typed);
        line = bytes_from_wide(typed);
        return true;
    }
}

void line_editor_stop()
{
    if (editor.el != nullptr) {
        restore_handlers();
        el_end(editor.el);
        restore_terminal();
    }
    if (editor.history != nullptr) history_wend(editor.history);
    if (editor.silent != nullptr) std::fclose(editor.silent);
    if (!editor.locale.empty()) std::setlocale(LC_CTYPE, editor.locale.c_str());
    editor = Editor{};
    editing_mode_known = 0;
}

#endif

}  // namespace starveling

// Standard input and output through their file descriptors, with our own buffers.
#include "core/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "core/platform.h"

namespace starveling {

namespace {

// A command writes a few hundred bytes; only a pathological cell listing grows
// past this, and then it is written out early rather than held without bound.
constexpr std::size_t OUTPUT_HIGH_WATER = std::size_t{1} << 20;
constexpr std::size_t INPUT_CHUNK = std::size_t{1} << 16;

struct Console {
    std::string pending;
    bool failed = false;
    bool capturing = false;
    std::string input;
    std::size_t input_pos = 0;
    bool input_done = false;
    LineReader reader = nullptr;
    std::string prompt;
    std::string edited;  // the last line the reader gave, which the line read views
    bool discarding = false;
};

Console console;

std::string own_output;
std::string* captured = &own_output;

bool write_all(const char* data, std::size_t size)
{
    while (size > 0) {
        long written = platform_write(data, size);
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// While capturing, nothing waits here (out_text keeps it at once).
void write_pending()
{
    if (!console.capturing && !console.failed &&
        !write_all(console.pending.data(), console.pending.size()))
        console.failed = true;
    console.pending.clear();
}

// A line too long for the memory there is (a stream that never ends a line)
// ends the input. The buffer is given back, so the report can still be made.
bool grow_input(std::size_t size)
{
    try {
        console.input.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        std::string{}.swap(console.input);
        console.input_pos = 0;
        console.input_done = true;
        return false;
    }
}

// Refills the input buffer, keeping the unread part. Returns false when
// nothing more can be read.
bool fill_input()
{
    if (platform_stop_requested()) console.input_done = true;
    if (console.input_done || console.capturing) return false;
    console.input.erase(0, console.input_pos);
    console.input_pos = 0;
    std::size_t old_size = console.input.size();
    if (!grow_input(old_size + INPUT_CHUNK)) return false;
    long got = platform_read(console.input.data() + old_size, INPUT_CHUNK);
    // What was read after the player asked to stop is not played.
    if (platform_stop_requested()) got = 0;
    console.input.resize(old_size + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got <= 0) console.input_done = true;
    return got > 0;
}

// The reader shows the prompt itself, after everything written before it.
bool read_edited_line(std::string_view& line)
{
    write_pending();
    if (console.failed || !console.reader(console.prompt, console.edited)) return false;
    line = console.edited;
    return true;
}

}  // namespace

void out_text(std::string_view text)
{
    if (console.discarding) return;
    if (console.capturing) {
        captured->append(text);
        return;
    }
    // Player text can be as long as its line; a copy of it would double the
    // memory the line already takes, so it goes out directly behind what waits.
    if (text.size() >= OUTPUT_HIGH_WATER) {
        write_pending();
        if (!console.failed && !write_all(text.data(), text.size())) console.failed = true;
        return;
    }
    console.pending += text;
    if (console.pending.size() >= OUTPUT_HIGH_WATER) write_pending();
}

void out_line(std::string_view text)
{
    out_text(text);
    out_text("\n");
}

int out_format(const char* format, ...)
{
    if (console.discarding) return 0;
    char small[256];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) return length;
    if (static_cast<std::size_t>(length) < sizeof small) {
        out_text({small, static_cast<std::size_t>(length)});
        return length;
    }
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    large.pop_back();
    out_text(large);
    return length;
}

void out_prompt(std::string_view prompt)
{
    if (console.reader != nullptr)
        console.prompt = prompt;
    else
        out_text(prompt);
}

bool console_flush()
{
    write_pending();
    return !console.failed;
}

bool console_failed() { return console.failed; }

bool console_flush_before_read()
{
    // Captured input is all there from the start, so it never waits.
    bool will_wait = !console.input_done && !console.capturing &&
                     std::memchr(console.input.data() + console.input_pos, '\n',
                                 console.input.size() - console.input_pos) == nullptr;
    if (will_wait) write_pending();
    return !console.failed;
}

bool console_read_line(std::string_view& line)
{
    if (console.reader != nullptr) return read_edited_line(line);
    for (std::size_t scanned = console.input_pos;;) {
        const char* begin = console.input.data() + console.input_pos;
        const void* end =
            std::memchr(console.input.data() + scanned, '\n', console.input.size() - scanned);
        if (end != nullptr) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - begin);
            console.input_pos += length + 1;
#ifdef _WIN32
            // Windows text ends its lines in "\r\n", typed, piped or saved by an editor alike
            // (the console's text mode has already taken a typed line's '\r' away). Elsewhere
            // a '\r' is part of the line like any other byte.
            if (length > 0 && begin[length - 1] == '\r') --length;
#endif
            line = {begin, length};
            return true;
        }
        scanned = console.input.size() - console.input_pos;
        if (!fill_input()) {
            line = std::string_view(console.input).substr(console.input_pos);
            console.input_pos = console.input.size();
            return false;
        }
    }
}

void console_read_lines_with(LineReader reader) { console.reader = reader; }

void console_hold_window()
{
    if (console.capturing || !platform_owns_window()) return;
    out_line("Press Enter to close this window.");
    if (console_flush()) platform_wait_for_enter();
}

void console_keep_output_in(std::string& output) { captured = &output; }

void console_capture(std::string input)
{
    console = Console{};
    captured->clear();
    console.capturing = true;
    console.input = std::move(input);
}

std::string console_take_output()
{
    write_pending();
    return std::exchange(*captured, {});
}

std::string_view console_peek_output()
{
    write_pending();
    return *captured;
}

void console_clear_output() { captured->clear(); }

void console_reset()
{
    console = Console{};
    captured->clear();
}

void console_discard(bool discard) { console.discarding = discard; }

bool console_discarding() { return console.discarding; }

}  // namespace starveling

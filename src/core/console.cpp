// Standard input and output through their file descriptors, with our own buffers.
#include "core/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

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
    std::string captured;
    std::string input;
    std::size_t input_pos = 0;
    bool input_done = false;
    bool editing = false;
    std::string prompt;
};

Console console;

bool write_all(const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(STDOUT_FILENO, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void write_pending()
{
    if (console.capturing) {
        console.captured += console.pending;
    } else if (!console.failed && !write_all(console.pending.data(), console.pending.size())) {
        console.failed = true;
    }
    console.pending.clear();
}

// Refills the input buffer, keeping the unread part. Returns false when
// nothing more can be read.
bool fill_input()
{
    if (console.input_done || console.capturing) return false;
    console.input.erase(0, console.input_pos);
    console.input_pos = 0;
    std::size_t old_size = console.input.size();
    console.input.resize(old_size + INPUT_CHUNK);
    ssize_t got;
    do {
        got = ::read(STDIN_FILENO, console.input.data() + old_size, INPUT_CHUNK);
    } while (got < 0 && errno == EINTR);
    console.input.resize(old_size + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got <= 0) console.input_done = true;
    return got > 0;
}

// The editor shows the prompt itself, after everything written before it.
bool read_edited_line(std::string& line)
{
    write_pending();
    return !console.failed && line_editor_read(console.prompt, line);
}

}  // namespace

void out_text(std::string_view text)
{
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
    if (console.editing)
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

bool console_read_line(std::string& line)
{
    if (console.editing) return read_edited_line(line);
    for (std::size_t scanned = console.input_pos;;) {
        const char* begin = console.input.data() + console.input_pos;
        const void* end =
            std::memchr(console.input.data() + scanned, '\n', console.input.size() - scanned);
        if (end != nullptr) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - begin);
            line.assign(begin, length);
            console.input_pos += length + 1;
            return true;
        }
        scanned = console.input.size() - console.input_pos;
        if (!fill_input()) {
            line.assign(console.input, console.input_pos);
            console.input_pos = console.input.size();
            return false;
        }
    }
}

bool console_edit_lines(Completer completer)
{
    if (console.capturing || console.editing || !terminal_can_edit()) return false;
    console.editing = line_editor_start(completer);
    return console.editing;
}

void console_stop_editing()
{
    if (console.editing) line_editor_stop();
    console.editing = false;
}

void console_capture(std::string input)
{
    console = Console{};
    console.capturing = true;
    console.input = std::move(input);
}

std::string console_take_output()
{
    write_pending();
    return std::exchange(console.captured, {});
}

void console_reset() { console = Console{}; }

}  // namespace starveling

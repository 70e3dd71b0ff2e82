// The replay's floors: read the same commands and write a recorded game's
// output, and do nothing else.
//
//     starveling_floor [--blocks] RECORDED < commands > output
//
// RECORDED is the game's own output for those commands. It is cut behind every
// prompt, and each line read sends the next piece. By default every piece is
// one write: the least a program can do that writes before each read. With
// --blocks the pieces are gathered and written in blocks of 64 KiB: the least
// a program can do that reads its input the same way and holds its output.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t CHUNK = std::size_t{1} << 16;

std::string read_file(const char* path)
{
    std::string text;
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return text;
    char buffer[CHUNK];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

// A prompt is "[life:" and digits, then "]> ".
std::size_t prompt_end(std::string_view text, std::size_t from)
{
    for (std::size_t at = text.find("[life:", from); at != std::string_view::npos;
         at = text.find("[life:", at + 1)) {
        std::size_t i = at + 6;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (text.substr(i, 3) == "]> ") return i + 3;
    }
    return std::string_view::npos;
}

std::vector<std::string_view> cut_at_prompts(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t end; (end = prompt_end(text, start)) != std::string_view::npos; start = end)
        pieces.push_back(text.substr(start, end - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

void write_all(std::string_view piece)
{
    while (!piece.empty()) {
        ssize_t written = ::write(STDOUT_FILENO, piece.data(), piece.size());
        if (written <= 0) return;
        piece.remove_prefix(static_cast<std::size_t>(written));
    }
}

struct LineReader {
    std::string buffer;
    std::size_t start = 0;

    // Reads up to the next line feed, the way the game does: in large blocks.
    bool next_line()
    {
        for (;;) {
            const void* end = std::memchr(buffer.data() + start, '\n', buffer.size() - start);
            if (end != nullptr) {
                start = static_cast<std::size_t>(static_cast<const char*>(end) - buffer.data()) + 1;
                return true;
            }
            buffer.erase(0, start);
            start = 0;
            std::size_t old_size = buffer.size();
            buffer.resize(old_size + CHUNK);
            ssize_t got = ::read(STDIN_FILENO, buffer.data() + old_size, CHUNK);
            buffer.resize(old_size + (got > 0 ? static_cast<std::size_t>(got) : 0));
            if (got <= 0) return false;
        }
    }
};

// Gathers pieces and writes only whole blocks, the rest when it is finished.
struct BlockWriter {
    std::string pending;

    void write(std::string_view piece)
    {
        pending += piece;
        if (pending.size() < CHUNK) return;
        std::size_t whole = pending.size() - pending.size() % CHUNK;
        write_all(std::string_view(pending).substr(0, whole));
        pending.erase(0, whole);
    }
    void finish() { write_all(pending); }
};

BlockWriter blocks;
bool in_blocks = false;

void write_piece(std::string_view piece)
{
    if (in_blocks)
        blocks.write(piece);
    else
        write_all(piece);
}

}  // namespace

int main(int argc, char** argv)
{
    in_blocks = argc == 3 && std::string_view(argv[1]) == "--blocks";
    if (argc != 2 && !in_blocks) {
        std::fputs("usage: starveling_floor [--blocks] RECORDED < commands > output\n", stderr);
        return 2;
    }
    std::string recorded = read_file(argv[argc - 1]);
    std::vector<std::string_view> pieces = cut_at_prompts(recorded);
    LineReader input;
    write_piece(pieces.front());
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (!input.next_line()) {
            // Input ended early; the rest goes out unchanged.
            for (; i < pieces.size(); ++i) write_piece(pieces[i]);
            break;
        }
        write_piece(pieces[i]);
    }
    if (in_blocks) blocks.finish();
    return 0;
}

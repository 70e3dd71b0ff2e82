// Preloaded into the game by the terminal tests: counts the reads of standard input and the
// bytes they took, and writes both, "READS BYTES", to the file STARVELING_READ_COUNTS names
// when the game ends.
// The hardened build's inline read would stand in the way of this one.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

unsigned long reads = 0;
unsigned long bytes = 0;

void count(int fd, ssize_t got)
{
    if (fd != STDIN_FILENO) return;
    ++reads;
    if (got > 0) bytes += static_cast<unsigned long>(got);
}

__attribute__((destructor)) void report()
{
    const char* path = std::getenv("STARVELING_READ_COUNTS");
    if (path == nullptr) return;
    char text[64];
    int length = std::snprintf(text, sizeof text, "%lu %lu\n", reads, bytes);
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    if (length > 0 && ::write(fd, text, static_cast<size_t>(length)) < 0) {
    }
    ::close(fd);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static Read real_read = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    ssize_t got = real_read(fd, buffer, size);
    count(fd, got);
    return got;
}

// What a hardened game calls in place of read where it knows the buffer's size.
extern "C" ssize_t __read_chk(int fd, void* buffer, size_t size, size_t buffer_size)
{
    using ReadChecked = ssize_t (*)(int, void*, size_t, size_t);
    static ReadChecked real_read = reinterpret_cast<ReadChecked>(::dlsym(RTLD_NEXT, "__read_chk"));
    ssize_t got = real_read(fd, buffer, size, buffer_size);
    count(fd, got);
    return got;
}

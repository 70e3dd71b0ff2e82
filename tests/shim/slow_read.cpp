// Preloaded into the game by the terminal tests: every read of standard input starts 200 ms late,
// as on a machine so busy that a key's Ctrl-C lands between the wait and the read.
// The hardened build's inline read would stand in the way of this one.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <unistd.h>

extern "C" ssize_t read(int fd, void* buffer, size_t size)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static Read real_read = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    if (fd == STDIN_FILENO) ::usleep(200000);
    return real_read(fd, buffer, size);
}

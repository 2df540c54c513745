// The autoexec.cfg baseline: copies a file and has its data on the disk before it returns,
// as a rewrite that keeps the player's script safe must.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <from> <to>\n", argv[0]);
        return 2;
    }
    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) {
        std::perror("open");
        return 1;
    }
    static char buffer[1 << 17];
    for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            std::perror("read");
            return 1;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                std::perror("write");
                return 1;
            }
            done += w;
        }
    }
    if (::fdatasync(out) != 0 || ::close(out) != 0) {
        std::perror("fdatasync");
        return 1;
    }
    ::close(in);
    return 0;
}

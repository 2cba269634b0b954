// file_replace.cpp -- a new file beside the target, renamed over it when it is
// complete (file_replace.h).
#include "raster/file_replace.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vur_raster {
namespace {

// The file a name ends at: a link to a file is followed, so that the link stays
// and the file it points to is replaced.  A link that leads nowhere is replaced.
char *resolved(const char *name) {
    struct stat st;
    if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char *real = realpath(name, nullptr)) return real;
    }
    return strdup(name);
}

// A name of its own in the target's folder: short, so that a target whose name
// is near the longest a folder allows still leaves room for it, and created
// exclusively, so that nothing that exists is ever opened.
int create_beside(file_replacement &f, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const char *slash = std::strrchr(f.target, '/');
    size_t folder_length = slash ? static_cast<size_t>(slash - f.target) + 1 : 0;
    const size_t room = folder_length + 48;
    f.temporary = static_cast<char *>(std::malloc(room));
    if (!f.temporary) {
        errno = ENOMEM;
        return -1;
    }
    std::memcpy(f.temporary, f.target, folder_length);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(f.temporary + folder_length, room - folder_length, ".vur-save-%ld-%u",
                      static_cast<long>(getpid()), counter++);
        int fd = open(f.temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    int cause = errno;
    std::free(f.temporary);
    f.temporary = nullptr;
    errno = cause;
    return -1;
}

} // namespace

replace_step replace_begin(file_replacement &f, const char *name) {
    f = file_replacement{};
    f.target = resolved(name);
    if (!f.target) {
        errno = ENOMEM;
        return replace_step::open;
    }
    struct stat st;
    if (stat(f.target, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return replace_step::open;
        }
        if (!S_ISREG(st.st_mode)) {
            // A FIFO with no reader fails at once (ENXIO) rather than waiting for one.
            f.fd = open(f.target, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (f.fd < 0) return replace_step::open;
            int flags = fcntl(f.fd, F_GETFL);
            if (flags >= 0) fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
            f.in_place = true;
            return replace_step::none;
        }
        // The rename would replace a file that may not be written, too.
        if (access(f.target, W_OK) != 0) return replace_step::open;
        f.fd = create_beside(f, 0600);
        if (f.fd < 0) return replace_step::open;
        // The new file takes the old one's permissions, as writing over it would keep them.
        if (fchmod(f.fd, st.st_mode & 07777) != 0) {
            replace_abandon(f);
            return replace_step::open;
        }
        return replace_step::none;
    }
    if (errno != ENOENT) return replace_step::open;
    f.fd = create_beside(f, 0644);
    return f.fd < 0 ? replace_step::open : replace_step::none;
}

bool replace_write(file_replacement &f, const void *data, size_t n) {
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        ssize_t written = write(f.fd, p, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO; // nothing taken and no reason given
            return false;
        }
        p += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

bool replace_commit(file_replacement &f) {
    int fd = f.fd;
    f.fd = -1;
    // A file system that writes late (NFS) reports its failure at the close.
    if (close(fd) != 0 && errno != EINTR) return false;
    if (f.in_place) return true;
    if (rename(f.temporary, f.target) != 0) return false;
    std::free(f.temporary);
    f.temporary = nullptr;
    return true;
}

void replace_abandon(file_replacement &f) {
    int cause = errno;
    if (f.fd >= 0) close(f.fd);
    f.fd = -1;
    if (f.temporary) unlink(f.temporary);
    std::free(f.temporary);
    f.temporary = nullptr;
    errno = cause;
}

void replace_end(file_replacement &f) {
    replace_abandon(f);
    std::free(f.target);
    f.target = nullptr;
}

} // namespace vur_raster

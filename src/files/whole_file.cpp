// whole_file.cpp -- a new file beside the target, renamed over it when it is
// complete (whole_file.h).
#include "files/whole_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The new files not yet finished, for removal at the end.  Fixed buffers: the
// removal runs in signal handlers and after a thread was stopped inside malloc.
// A slot is free, taken (its name being written) or listed (its file exists).
enum { SLOTS = 16, FREE = 0, TAKEN = 1, LISTED = 2 };
struct unfinished_file {
    std::atomic<int> state{FREE};
    char path[PATH_MAX];
};
unfinished_file unfinished[SLOTS];

// Holds every signal back on this thread while the file and its note in the
// list change together.
struct signals_held {
    sigset_t old;
    signals_held() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old);
    }
    ~signals_held() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
    signals_held(const signals_held &) = delete;
    signals_held &operator=(const signals_held &) = delete;
};

int take_slot(const char *path) {
    if (std::strlen(path) >= PATH_MAX) return -1;
    for (int i = 0; i < SLOTS; ++i) {
        int expected = FREE;
        if (unfinished[i].state.compare_exchange_strong(expected, TAKEN)) {
            std::strcpy(unfinished[i].path, path);
            return i;
        }
    }
    return -1; // more at once than the list holds: such a file is not removed at the end
}

void release_slot(int &slot) {
    if (slot >= 0) unfinished[slot].state.store(FREE);
    slot = -1;
}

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
// exclusively, so that nothing that exists is ever opened.  The file and its
// note in the list appear together.
int create_beside(vur_whole_file *f, mode_t mode, const char *tag) {
    static std::atomic<unsigned> counter{0};
    const char *slash = std::strrchr(f->target, '/');
    size_t folder_length = slash ? static_cast<size_t>(slash - f->target) + 1 : 0;
    const size_t room = folder_length + std::strlen(tag) + 48;
    f->temporary = static_cast<char *>(std::malloc(room));
    if (!f->temporary) {
        errno = ENOMEM;
        return -1;
    }
    std::memcpy(f->temporary, f->target, folder_length);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(f->temporary + folder_length, room - folder_length, ".vur-%s-%ld-%u", tag,
                      static_cast<long>(getpid()), counter++);
        signals_held held;
        int fd = open(f->temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            f->slot = take_slot(f->temporary);
            if (f->slot >= 0) unfinished[f->slot].state.store(LISTED);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    int cause = errno;
    std::free(f->temporary);
    f->temporary = nullptr;
    errno = cause;
    return -1;
}

// Removes the new file (and its note) and forgets it.
void remove_temporary(vur_whole_file *f) {
    if (!f->temporary) return;
    {
        signals_held held;
        unlink(f->temporary);
        release_slot(f->slot);
    }
    std::free(f->temporary);
    f->temporary = nullptr;
}

bool signal_pending(int sig) {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, sig) == 1;
}

} // namespace

extern "C" {

vur_file_opening vur_file_begin(vur_whole_file *f, const char *name, unsigned new_mode, vur_file_others others,
                                const char *tag) {
    f->target = resolved(name);
    f->temporary = nullptr;
    f->fd = -1;
    f->in_place = 0;
    f->slot = -1;
    if (!f->target) {
        errno = ENOMEM;
        return VUR_FILE_CANNOT_CREATE;
    }
    struct stat st;
    if (stat(f->target, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return VUR_FILE_IS_FOLDER;
        }
        if (!S_ISREG(st.st_mode)) {
            if (others == VUR_FILE_REFUSE_IN_PLACE) {
                errno = EINVAL;
                return VUR_FILE_NOT_REGULAR;
            }
            f->fd = open(f->target, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (f->fd < 0) return VUR_FILE_NOT_REGULAR;
            int flags = fcntl(f->fd, F_GETFL);
            if (flags >= 0) fcntl(f->fd, F_SETFL, flags & ~O_NONBLOCK);
            f->in_place = 1;
            return VUR_FILE_OPENED;
        }
        // The rename would replace a file that may not be written, too.
        if (access(f->target, W_OK) != 0) return VUR_FILE_NOT_WRITABLE;
        f->fd = create_beside(f, 0600, tag);
        if (f->fd < 0) return VUR_FILE_CANNOT_CREATE;
        // The new file takes the old one's permissions, as writing over it would keep them.
        if (fchmod(f->fd, st.st_mode & 07777) != 0) {
            int cause = errno;
            close(f->fd);
            f->fd = -1;
            remove_temporary(f);
            errno = cause;
            return VUR_FILE_CANNOT_CREATE;
        }
        return VUR_FILE_OPENED;
    }
    if (errno != ENOENT) return VUR_FILE_NOT_WRITABLE;
    f->fd = create_beside(f, static_cast<mode_t>(new_mode), tag);
    return f->fd < 0 ? VUR_FILE_CANNOT_CREATE : VUR_FILE_OPENED;
}

int vur_file_write(vur_whole_file *f, const void *data, size_t n) {
    // SIGXFSZ held back, so that a write past the file size limit fails with
    // EFBIG; the signal that write raised is then taken away.
    sigset_t size_signal, old;
    sigemptyset(&size_signal);
    sigaddset(&size_signal, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &size_signal, &old);
    bool was_pending = signal_pending(SIGXFSZ);
    const char *p = static_cast<const char *>(data);
    bool ok = true;
    while (n > 0) {
        ssize_t written = write(f->fd, p, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (written == 0) {
            errno = EIO; // nothing taken and no reason given
            ok = false;
            break;
        }
        p += written;
        n -= static_cast<size_t>(written);
    }
    int cause = errno;
    if (!ok && cause == EFBIG && !was_pending && signal_pending(SIGXFSZ)) {
        struct timespec now = {0, 0};
        sigtimedwait(&size_signal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = cause;
    return ok;
}

int vur_file_commit(vur_whole_file *f) {
    int fd = f->fd;
    f->fd = -1;
    // A file system that writes late (NFS) reports its failure at the close.
    if (close(fd) != 0 && errno != EINTR) return 0;
    if (f->in_place) return 1;
    {
        signals_held held;
        if (rename(f->temporary, f->target) != 0) return 0;
        release_slot(f->slot);
    }
    std::free(f->temporary);
    f->temporary = nullptr;
    return 1;
}

void vur_file_end(vur_whole_file *f) {
    int cause = errno;
    if (f->fd >= 0) close(f->fd);
    f->fd = -1;
    remove_temporary(f);
    std::free(f->target);
    f->target = nullptr;
    errno = cause;
}

void vur_file_remove_unfinished(void) {
    int cause = errno;
    for (auto &u : unfinished)
        if (u.state.load() == LISTED) unlink(u.path);
    errno = cause;
}

} // extern "C"

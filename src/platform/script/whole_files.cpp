// whole_files.cpp -- writing script files whole (see whole_files.h).
#include "platform/script/whole_files.h"

#include "platform/script/script_hooks.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace vur_script {

namespace {

pthread_mutex_t writes_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t writes_done = PTHREAD_COND_INITIALIZER;
int writes_in_progress;
bool ending;

// The temporary file being written, for removal when the process ends first.
// A fixed buffer: the removal may run where allocating is not safe.
char temporary_path[4096];

std::atomic<unsigned> temporary_serial{0};

std::string folder_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool write_all(int fd, const unsigned char *p, size_t left) {
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

void remember_temporary(const std::string &path) {
    pthread_mutex_lock(&writes_mutex);
    snprintf(temporary_path, sizeof temporary_path, "%s", path.c_str());
    pthread_mutex_unlock(&writes_mutex);
}

} // namespace

bool write_whole_file(const std::string &path, const void *data, size_t size, std::string *error) {
    auto fail = [&](const std::string &what) {
        if (error) *error = "cannot write " + path + ": " + what;
        return false;
    };
    if (path.empty() || path.back() == '/') return fail("not a file name");
    // A short hidden name in the target's folder: the rename then stays within
    // one file system, and a name as long as the folder takes still works.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char name[64];
        snprintf(name, sizeof name, ".vur-%ld-%u.tmp", long(getpid()), temporary_serial.fetch_add(1));
        temporary = folder_of(path) + name;
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return fail(strerror(errno));
    }
    if (fd < 0) return fail("no free temporary name");
    remember_temporary(temporary);
    bool ok = write_all(fd, static_cast<const unsigned char *>(data), size);
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) unlink(temporary.c_str());
    remember_temporary("");
    if (!ok) return fail(strerror(saved));
    return true;
}

bool begin_file_writes() {
    pthread_mutex_lock(&writes_mutex);
    bool allowed = !ending;
    if (allowed) ++writes_in_progress;
    pthread_mutex_unlock(&writes_mutex);
    return allowed;
}

void end_file_writes() {
    pthread_mutex_lock(&writes_mutex);
    --writes_in_progress;
    pthread_cond_broadcast(&writes_done);
    pthread_mutex_unlock(&writes_mutex);
}

void finish_file_writes() {
    // The writer may be stuck for good (another thread stopped inside the
    // allocator it needs), so the wait has a limit.
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 5;
    pthread_mutex_lock(&writes_mutex);
    ending = true;
    while (writes_in_progress > 0)
        if (pthread_cond_timedwait(&writes_done, &writes_mutex, &deadline) == ETIMEDOUT) break;
    if (writes_in_progress > 0 && temporary_path[0]) unlink(temporary_path);
    pthread_mutex_unlock(&writes_mutex);
}

} // namespace vur_script

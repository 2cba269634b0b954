// whole_files.cpp -- writing script files whole (see whole_files.h).
#include "platform/script/whole_files.h"

#include "files/whole_file.h"
#include "platform/script/recording.h"
#include "platform/script/script_hooks.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <pthread.h>

namespace vur_script {

namespace {

// Guards the count and the flag below, which together decide whether a writer may start and when
// the end of the process may go on.
pthread_mutex_t writes_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t writes_done = PTHREAD_COND_INITIALIZER;
int writes_in_progress;
bool ending;

} // namespace

bool write_whole_file(const std::string &path, const void *data, size_t size, std::string *error) {
    auto fail = [&](const std::string &what) {
        if (error) *error = "cannot write " + path + ": " + what;
        return false;
    };
    // The empty test comes first because back() on an empty string is undefined.
    if (path.empty() || path.back() == '/') return fail("not a file name");
    vur_whole_file file;
    bool ok = vur_file_begin(&file, path.c_str(), 0666, VUR_FILE_WRITE_IN_PLACE, "script") == VUR_FILE_OPENED &&
              vur_file_write(&file, data, size) && vur_file_commit(&file);
    // Saved before vur_file_end, whose own calls may change errno.
    int cause = errno;
    vur_file_end(&file);
    return ok ? true : fail(strerror(cause));
}

bool begin_file_writes() {
    pthread_mutex_lock(&writes_mutex);
    // Testing and counting under one lock means a writer is either counted before the final wait
    // or refused.
    bool allowed = !ending;
    if (allowed) ++writes_in_progress;
    pthread_mutex_unlock(&writes_mutex);
    return allowed;
}

// Call only after begin_file_writes returned true: an extra call takes the count from 0 to -1, and
// the next writer, counted as 0, would not be waited for.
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
    // A condition variable with default attributes measures its deadline on this clock.
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 5;
    pthread_mutex_lock(&writes_mutex);
    ending = true;
    // Rechecks after each wakeup, and the absolute deadline keeps repeated waits within the same
    // five seconds.
    while (writes_in_progress > 0)
        if (pthread_cond_timedwait(&writes_done, &writes_mutex, &deadline) == ETIMEDOUT) break;
    pthread_mutex_unlock(&writes_mutex);
    finish_recording();
    vur_file_remove_unfinished();
}

} // namespace vur_script

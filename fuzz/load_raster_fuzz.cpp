// load_raster_fuzz.cpp -- feeds arbitrary bytes to load_raster through a file and
// checks that it neither crashes nor leaks memory or a descriptor, and that a
// raster it returns matches the file's header.
#include "vur.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::string file_path;
FILE *quiet = nullptr;

// The lowest free descriptor number: it moves up when one is leaked.
int lowest_free_descriptor() {
    int fd = dup(0);
    if (fd >= 0) close(fd);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char templ[] = "/tmp/vur-load-raster-fuzz-XXXXXX";
    int fd = mkstemp(templ);
    if (fd < 0) std::abort();
    close(fd);
    file_path = templ;
    quiet = std::fopen("/dev/null", "w");
    std::atexit([] { unlink(file_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int fd = open(file_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) std::abort();
    if (size && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    close(fd);

    int free_before = lowest_free_descriptor();
    // perror goes through stdio's stderr: point it at /dev/null for the call
    // (sanitizer reports write to descriptor 2 directly and still show).
    FILE *saved = stderr;
    if (quiet) stderr = quiet;
    raster *r = load_raster(file_path.c_str());
    stderr = saved;
    if (lowest_free_descriptor() != free_before) std::abort();

    if (r) {
        // A raster comes back only for a full header and all its pixel bytes.
        if (size < 16 || r->width < 0 || r->height < 0 || r->width > 9999 || r->height > 9999) std::abort();
        size_t bytes = static_cast<size_t>(r->stride) * static_cast<size_t>(r->height);
        if (r->stride != (r->width + 3) / 4 || size < 16 + bytes) std::abort();
        if (bytes && std::memcmp(r->pixels, data + 16, bytes) != 0) std::abort();
        destroy_raster(r);
    }
    return 0;
}

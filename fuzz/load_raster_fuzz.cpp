// load_raster_fuzz.cpp -- feeds arbitrary bytes to load_raster through a file and
// checks that it neither crashes nor leaks memory or a descriptor, that a raster
// it returns matches the file's header, and that a file with a plain header and
// all its pixel bytes always loads.
#include "vur.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

// The width and height of a header in its plain form, "#QIM" and twelve digits,
// which every reader of the format must take; false for any other header.
bool plain_header(const uint8_t *data, size_t size, int *width, int *height) {
    if (size < 16 || std::memcmp(data, "#QIM", 4) != 0) return false;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        uint8_t c = data[4 + i];
        if (c < '0' || c > '9') return false;
        numbers[i / 4] = numbers[i / 4] * 10 + (c - '0');
    }
    *width = numbers[1];
    *height = numbers[2];
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::string templ = (std::filesystem::temp_directory_path() / "vur-load-raster-fuzz-XXXXXX").string();
    int fd = mkstemp(templ.data());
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

    int width = 0, height = 0;
    if (plain_header(data, size, &width, &height)) {
        // A plain header with all its pixel bytes gives a raster of its size;
        // with fewer, none.
        size_t bytes = static_cast<size_t>((width + 3) / 4) * static_cast<size_t>(height);
        if ((r != nullptr) != (size >= 16 + bytes)) std::abort();
        if (r && (r->width != width || r->height != height)) std::abort();
    }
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

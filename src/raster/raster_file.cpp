// raster_file.cpp -- saving a raster to a file and loading one back: a 16-byte
// "#QIM" header with version, width and height as four digits each, then the
// pixel rows, raw (files/raster_format.h).  Failed file operations are reported
// through perror.  A save replaces the old file only when the new one is complete
// (files/whole_file.h).
#include "files/raster_format.h"
#include "files/whole_file.h"
#include "raster/last_error.h"
#include "raster/raster_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int header_size = VUR_RASTER_HEADER_SIZE;
constexpr int max_dimension = VUR_RASTER_MAX_SIDE;

// Reads until n bytes have arrived or the file ends; returns the count read, or
// -1 on an error.
ssize_t read_full(int fd, void *data, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, static_cast<uint8_t *>(data) + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

void report_short_read(ssize_t got, const char *path) {
    if (got >= 0) {
        errno = EIO; // the file ended early: no system error to show
        vur_raster::set_last_error("cannot read %s: the file ends early", path);
    } else {
        vur_raster::set_last_system_error("read", path, errno);
    }
    std::perror("read");
}

// The perror of a failed operation on path, and the same for vur_last_error.
void report_failure(const char *operation, const char *path) {
    int error = errno;
    vur_raster::set_last_system_error(operation, path, error);
    errno = error;
    std::perror(operation);
}

bool write_pixels(vur_whole_file &f, const raster *r, int64_t row_bytes) {
    if (r->stride == row_bytes)
        return vur_file_write(&f, r->pixels, static_cast<size_t>(row_bytes) * static_cast<size_t>(r->height));
    // Rows further apart than a file row (a view): each row's visible bytes.
    for (int32_t y = 0; y < r->height; ++y)
        if (!vur_file_write(&f, r->pixels + static_cast<ptrdiff_t>(y) * r->stride, static_cast<size_t>(row_bytes)))
            return false;
    return true;
}

} // namespace

extern "C" {

int save_raster(const char *stem, const raster *r) {
    if (!stem || !r) {
        vur_raster::set_last_error("cannot save: %s", stem ? "no raster" : "no file name");
        return -1;
    }
    if (r->width < 0 || r->height < 0 || r->width > max_dimension || r->height > max_dimension) {
        vur_raster::set_last_error("cannot save %s.qim: a raster of %d x %d does not fit the file (0 to 9999 each)",
                                   stem, static_cast<int>(r->width), static_cast<int>(r->height));
        return -1;
    }
    int64_t row_bytes = (static_cast<int64_t>(r->width) + 3) / 4;
    // Rows narrower than a file row cannot be stored without reading past them.
    if (r->height > 0 && r->stride < row_bytes) {
        vur_raster::set_last_error("cannot save %s.qim: its rows are %d bytes apart, closer than its width needs", stem,
                                   static_cast<int>(r->stride));
        return -1;
    }

    size_t stem_length = std::strlen(stem);
    char *name = static_cast<char *>(std::malloc(stem_length + 5));
    if (!name) {
        vur_raster::set_last_system_error("save", stem, ENOMEM);
        return -1;
    }
    std::memcpy(name, stem, stem_length);
    std::memcpy(name + stem_length, ".qim", 5);

    // The file is written beside the old one and renamed over it when complete,
    // so a save that fails keeps the picture that was there; a new file that
    // fails leaves nothing.
    vur_whole_file file;
    if (vur_file_begin(&file, name, 0644, VUR_FILE_WRITE_IN_PLACE, "save") != VUR_FILE_OPENED) {
        report_failure("open", name);
        vur_file_end(&file);
        std::free(name);
        return -1;
    }
    char header[header_size];
    vur_raster_header_write(header, static_cast<int>(r->width), static_cast<int>(r->height));
    if (!vur_file_write(&file, header, header_size) || !write_pixels(file, r, row_bytes) || !vur_file_commit(&file)) {
        report_failure("write", name);
        vur_file_end(&file);
        std::free(name);
        return -1;
    }
    vur_file_end(&file);
    std::free(name);
    return 0;
}

raster *load_raster(const char *path) {
    if (!path) {
        vur_raster::set_last_error("cannot load: no file name");
        return nullptr;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report_failure("open", path);
        return nullptr;
    }
    char header[header_size];
    ssize_t got = read_full(fd, header, header_size);
    if (got != header_size) {
        report_short_read(got, path);
        close(fd);
        return nullptr;
    }
    int width = 0, height = 0;
    if (vur_raster_header_read(header, &width, &height) != 0) {
        vur_raster::set_last_error("cannot load %s: not a raster file (no #QIM header with its size)", path);
        close(fd);
        return nullptr;
    }
    raster *r = create_raster(width, height, nullptr);
    if (!r) {
        vur_raster::set_last_system_error("load", path, ENOMEM);
        close(fd);
        return nullptr;
    }
    size_t bytes = static_cast<size_t>(r->stride) * static_cast<size_t>(height);
    got = read_full(fd, r->pixels, bytes);
    if (got != static_cast<ssize_t>(bytes)) {
        report_short_read(got, path);
        close(fd);
        destroy_raster(r);
        return nullptr;
    }
    close(fd);
    return r;
}

} // extern "C"

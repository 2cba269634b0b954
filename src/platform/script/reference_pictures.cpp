// reference_pictures.cpp -- reference pictures for the expect step (see
// reference_pictures.h).  The raster file is read and written here rather than
// with load_raster and save_raster: the platform layer sits below the raster
// library, and a reference needs only the format's header
// (files/raster_format.h) and packed rows.
#include "platform/script/reference_pictures.h"

#include "files/raster_format.h"
#include "platform/script/png_files.h"
#include "platform/script/whole_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vur_script {

using vur_headless::picture;

namespace {

const size_t RASTER_HEADER = VUR_RASTER_HEADER_SIZE;

// Any case of the extension counts. The size test keeps the pointer inside the string and means
// that a bare ".qim" is not a raster name.
bool is_raster_name(const std::string &path) {
    return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".qim") == 0;
}

std::string stem_of(const std::string &path) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "a/b.png" gives "a/b", but "dir.d/shot"
    // stays whole.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

bool read_all(int fd, std::vector<unsigned char> *out, size_t limit) {
    unsigned char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out->insert(out->end(), buffer, buffer + n);
        // Tested after the append, so out can pass the limit by up to one buffer before the read
        // is refused. EFBIG gives the caller a reason to print, as a failed read does.
        if (out->size() > limit) {
            errno = EFBIG;
            return false;
        }
    }
}

// The caller has checked that bytes holds at least a whole header, which is read here without a
// length.
bool decode_raster(const std::vector<unsigned char> &bytes, picture *p) {
    int width = 0, height = 0;
    if (vur_raster_header_read(reinterpret_cast<const char *>(bytes.data()), &width, &height) != 0) return false;
    // Four pixels share a byte and each row starts on a new one, so the width is rounded up: 5
    // pixels take 2 bytes.
    size_t stride = (size_t(width) + 3) / 4;
    // Makes sure that every row is there before the loops index into it; extra bytes at the end
    // are accepted.
    if (bytes.size() < RASTER_HEADER + stride * size_t(height)) return false;
    p->width = width;
    p->height = height;
    p->pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel sits in the lowest two bits: x = 5 is in byte 1 of its row,
            // shifted by 2. The values 0 to 3 stand for the greys 255, 170, 85 and 0.
            unsigned v = (bytes[RASTER_HEADER + size_t(y) * stride + size_t(x) / 4] >> (2 * (x % 4))) & 3;
            uint32_t g = 255 - 85 * v;
            p->pixels[size_t(y) * size_t(width) + size_t(x)] = g << 16 | g << 8 | g;
        }
    return true;
}

bool write_raster(const std::string &path, const picture &p, std::string *error) {
    size_t stride = (size_t(p.width) + 3) / 4;
    // Must start as zeros, since the loop below ORs pixels in; the unused bits at the end of a row
    // stay 0.
    std::vector<unsigned char> bytes(RASTER_HEADER + stride * size_t(p.height), 0);
    if (vur_raster_header_write(reinterpret_cast<char *>(bytes.data()), p.width, p.height) != 0) {
        if (error) *error = "cannot write " + path + ": larger than a raster file holds";
        return false;
    }
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            unsigned grey = p.grey(x, y);
            // Grey 200 gives 97 / 85 = 1 and is read back as 170, so only the four exact greys
            // survive a round trip. Grey 0 gives 297 / 85 = 3, which still fits in two bits.
            unsigned v = (255 - grey + 42) / 85; // the nearest of 255, 170, 85, 0
            bytes[RASTER_HEADER + size_t(y) * stride + size_t(x) / 4] |= (unsigned char)(v << (2 * (x % 4)));
        }
    return write_whole_file(path, bytes.data(), bytes.size(), error);
}

uint32_t dimmed(uint32_t rgb) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = (rgb >> shift) & 0xff;
        // Squeezes each channel into 192 to 255: 0 becomes 192 and 255 stays 255. Green and blue
        // therefore never drop to 0, and a dimmed pixel cannot be mistaken for the pure red of a
        // difference.
        out |= (192 + c / 4) << shift;
    }
    return out;
}

} // namespace

bool read_reference(const std::string &path, picture *p, bool *missing, std::string *error) {
    *missing = false;
    auto fail = [&](const std::string &why) {
        if (error) *error = "cannot read the reference " + path + ": " + why;
        return false;
    };
    // Only a regular file: a pipe or a device would block or never end.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Only a name that does not exist counts as missing; a file that cannot be opened for another
    // reason is just an error.
    if (fd < 0) {
        *missing = errno == ENOENT;
        return fail(strerror(errno));
    }
    struct stat st;
    // Asks about the open descriptor and not the path, so the answer is for the very file that is
    // read below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    std::vector<unsigned char> bytes;
    bool ok = read_all(fd, &bytes, size_t(64) << 20);
    // close may change errno, so read_all's reason is kept for the message.
    int saved = errno;
    ::close(fd);
    if (!ok) return fail(strerror(saved));
    // Reading goes by the leading bytes and ignores the extension, whereas write_reference picks
    // the format by name.
    if (bytes.size() >= RASTER_HEADER && memcmp(bytes.data(), "#QIM", 4) == 0)
        return decode_raster(bytes, p) ? true : fail("not a whole raster file");
    static const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || memcmp(bytes.data(), png_signature, 8) != 0)
        return fail("neither a PNG picture nor a raster file");
    // The bytes read so far served only to recognise the format; read_png opens the path again and
    // words its own errors.
    return read_png(path, p, error);
}

bool write_reference(const std::string &path, const picture &p, std::string *error) {
    return is_raster_name(path) ? write_raster(path, p, error) : write_png(p, path, error);
}

difference compare_pictures(const picture &actual, const picture &reference) {
    difference d;
    // Pictures of different sizes are not compared pixel by pixel: all of actual counts as
    // different and the box covers it whole. The box's right and bottom edges are inclusive.
    if (actual.width != reference.width || actual.height != reference.height) {
        d.pixels = long(actual.width) * actual.height;
        d.x0 = d.y0 = 0;
        d.x1 = actual.width - 1;
        d.y1 = actual.height - 1;
        return d;
    }
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            if (actual.at(x, y) == reference.at(x, y)) continue;
            // Rows are scanned from the top, so the first difference fixes y0 for good, while x0
            // can still move left. Differences at (5,2) and (3,4) give x 3 to 5 and y 2 to 4.
            if (d.pixels++ == 0) {
                d.x0 = d.x1 = x;
                d.y0 = d.y1 = y;
            }
            if (x < d.x0) d.x0 = x;
            if (x > d.x1) d.x1 = x;
            if (y > d.y1) d.y1 = y;
        }
    return d;
}

picture difference_picture(const picture &actual, const picture &reference) {
    picture out = actual;
    bool same_size = actual.width == reference.width && actual.height == reference.height;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            uint32_t &px = out.pixels[size_t(y) * size_t(actual.width) + size_t(x)];
            // same_size is tested first so that reference is never read outside its bounds; with
            // different sizes the whole picture turns red.
            px = same_size && actual.at(x, y) == reference.at(x, y) ? dimmed(px) : 0xff0000u;
        }
    return out;
}

std::string actual_name(const std::string &reference) {
    return stem_of(reference) + (is_raster_name(reference) ? ".actual.qim" : ".actual.png");
}

// A PNG even for a raster reference, because four greys cannot hold the red marks: "a.qim" gives
// "a.diff.png".
std::string difference_name(const std::string &reference) { return stem_of(reference) + ".diff.png"; }

} // namespace vur_script

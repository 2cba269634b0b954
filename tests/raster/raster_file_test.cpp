// raster_file_test.cpp -- saving and loading raster files: exact file contents,
// round trips of raw bytes, views and long names, refusals, hostile files, and
// that every path closes its descriptor and prints the right perror prefix.
#include "raster_test_support.h"
#include "support/descriptors.h"
#include "support/scratch_folder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace raster_test;

namespace {

using test_support::open_descriptors;

// An unreadable path comes back as the text "<missing>", so a later comparison fails with
// something readable. The bytes are appended by count, so zero bytes in the pixels survive.
std::string read_file(const std::string &path) {
    std::string s;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// The old content is cut off first. A failed ASSERT here leaves only this helper, and the calling
// test goes on.
void write_file(const std::string &path, const std::string &content) {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

} // namespace

// Each test works in a folder of its own, and the count of open descriptors must be the same after
// it as before it. load() takes a full file name, while save() takes a stem to which save_raster
// adds ".qim".
class RasterFiles : public ::testing::Test {
protected:
    // A directory of its own under the system's place for temporary files.
    test_support::scratch_folder scratch{"vur-raster-files"};
    // Declared after scratch because members are initialised in that order and this one reads from
    // it.
    const std::string dir = scratch.path();
    int descriptors_before = 0;

    // The descriptors are counted last, once the context and the folder are in place, so that only
    // what the test itself opens can change the number.
    void SetUp() override {
        reset_context();
        ASSERT_TRUE(scratch.ok());
        descriptors_before = open_descriptors();
    }
    // The count is compared before the folder is removed, so the removal has no part in it. This
    // runs after a failed ASSERT too.
    void TearDown() override {
        EXPECT_EQ(open_descriptors(), descriptors_before) << "a descriptor was left open";
        EXPECT_TRUE(test_support::remove_folder(dir));
        reset_context();
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }

    // Loads and returns the raster with what it printed on stderr.
    raster *load(const std::string &file, std::string &message) {
        // The test library allows one capture of stderr at a time, so it is ended right after the
        // call and before the caller checks anything.
        testing::internal::CaptureStderr();
        raster *r = load_raster(file.c_str());
        message = testing::internal::GetCapturedStderr();
        return r;
    }
    int save(const std::string &stem, raster *r, std::string &message) {
        testing::internal::CaptureStderr();
        int result = save_raster(stem.c_str(), r);
        message = testing::internal::GetCapturedStderr();
        return result;
    }
};

// Twelve pixels at four to a byte make 3 bytes a row, so 12 rows give 36 bytes, and with the 16
// byte header the file has 52.
TEST_F(RasterFiles, FileLayout) {
    raster *r = create_raster(12, 12, nullptr);
    for (int i = 0; i < 36; ++i) r->pixels[i] = static_cast<uint8_t>(i);
    std::string message;
    // With no mask in force, the mode checked below is the one the save itself chose; a usual mask
    // of 022 would turn 0666 into 0644 as well and hide the difference. The mask belongs to the
    // whole process, so it is put back before any ASSERT can leave the test.
    mode_t old_mask = umask(0);
    int saved = save(path("pic"), r, message);
    umask(old_mask);
    ASSERT_EQ(saved, 0);
    EXPECT_EQ(message, "");
    std::string file = read_file(path("pic.qim"));
    ASSERT_EQ(file.size(), 52u);
    // The header is plain text: the tag #QIM, then three fields of four digits, here 0001, the
    // width 0012 and the height 0012.
    EXPECT_EQ(file.substr(0, 16), "#QIM000100120012");
    EXPECT_EQ(file.substr(16), std::string(reinterpret_cast<char *>(r->pixels), 36));
    struct stat st;
    ASSERT_EQ(stat(path("pic.qim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    destroy_raster(r);

    // Five pixels need 2 bytes a row. Pixel 4 is the first of the second byte and sits in its
    // lowest two bits, so value 3 is stored as 0x03 and the rows read 00 03 and 00 02.
    raster *small = create_raster(5, 2, nullptr);
    put_value(small, 4, 0, 3);
    put_value(small, 4, 1, 2);
    ASSERT_EQ(save(path("small"), small, message), 0);
    // The length 20 is given because the text holds zero bytes, at which a plain literal would
    // end.
    EXPECT_EQ(read_file(path("small.qim")), std::string("#QIM000100050002\0\x03\0\x02", 20));
    destroy_raster(small);
}

TEST_F(RasterFiles, RawBytesRoundTrip) {
    std::mt19937 rng(3);
    // Widths that do and do not fill their last byte, and an empty raster, whose file is the 16
    // byte header alone.
    for (auto [w, h] : {std::pair{13, 7}, std::pair{0, 0}, std::pair{1, 1}, std::pair{64, 3}}) {
        raster *r = create_raster(w, h, nullptr);
        size_t n = static_cast<size_t>(r->stride) * h;
        for (size_t i = 0; i < n; ++i) r->pixels[i] = static_cast<uint8_t>(rng());
        // Line feed, carriage return and 0x1A are the bytes that a stream in text mode may
        // translate or take for the end of the file. The empty and the 1 x 1 raster have no room
        // for them.
        if (n >= 3) {
            r->pixels[0] = 0x0A;
            r->pixels[1] = 0x0D;
            r->pixels[2] = 0x1A;
        }
        std::string message;
        ASSERT_EQ(save(path("round"), r, message), 0);
        EXPECT_EQ(read_file(path("round.qim")).size(), 16 + n);
        raster *back = load(path("round.qim"), message);
        ASSERT_NE(back, nullptr) << w << "x" << h;
        EXPECT_EQ(message, "");
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, h);
        EXPECT_EQ(back->flags, 3u);
        EXPECT_EQ(std::memcmp(back->pixels, r->pixels, n), 0);
        destroy_raster(back);
        destroy_raster(r);
    }
}

TEST_F(RasterFiles, NamesAndOverwriting) {
    raster *r = create_raster(8, 8, nullptr);
    std::string message;
    // The old file is far longer than the new one, so any tail left over would show in the size:
    // 16 header bytes and 8 rows of 2.
    write_file(path("pic.qim"), std::string(5000, 'x'));
    ASSERT_EQ(save(path("pic"), r, message), 0);
    EXPECT_EQ(read_file(path("pic.qim")).size(), 16u + 16u);
    // Loading adds no ending to the name, so the bare stem is not found. The rfind from position 0
    // tests only the start of the message, as the reason after it is the system's text.
    EXPECT_EQ(load(path("pic"), message), nullptr);
    EXPECT_EQ(message.rfind("open: ", 0), 0u) << message;

    // A name longer than 255 bytes, through directories.
    std::string deep = dir;
    // Each part of the path stays below the usual limit of 255 bytes for one name, while the whole
    // passes it: three times 121 and then 101 make 464 bytes, besides the folder's own path.
    for (int i = 0; i < 3; ++i) {
        deep += "/" + std::string(120, static_cast<char>('a' + i));
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    std::string stem = deep + "/" + std::string(100, 'z');
    ASSERT_GT(stem.size(), 400u);
    ASSERT_EQ(save(stem, r, message), 0);
    raster *back = load(stem + ".qim", message);
    ASSERT_NE(back, nullptr);
    destroy_raster(back);

    EXPECT_EQ(save(path("no/such/dir/pic"), r, message), -1);
    EXPECT_EQ(message.rfind("open: ", 0), 0u) << message;
    destroy_raster(r);
}

TEST_F(RasterFiles, ViewsAreStoredRowByRow) {
    raster *parent = create_raster(40, 6, nullptr);
    for (int i = 0; i < 60; ++i) parent->pixels[i] = static_cast<uint8_t>(i + 1);
    raster view;
    // Pixel 9 lies in byte 2 of its row, so the first stored row is parent bytes 12 to 14, with
    // values 13, 14 and 15, and the next starts at byte 22. Writing the view's memory in one piece
    // would take in the parent's bytes between the rows.
    make_view(parent, 9, 1, 10, 4, &view); // 3 bytes a row, 10 apart
    std::string message;
    ASSERT_EQ(save(path("view"), &view, message), 0);
    std::string expected = "#QIM000100100004";
    for (int y = 0; y < 4; ++y)
        for (int b = 0; b < 3; ++b) expected += static_cast<char>(parent->pixels[(1 + y) * 10 + 2 + b]);
    EXPECT_EQ(read_file(path("view.qim")), expected);
    destroy_raster(parent);
}

TEST_F(RasterFiles, RefusesWhatTheFormatCannotHold) {
    std::vector<uint8_t> bytes(2500 * 2, 0);
    // The values after the first are stride, width, height and pixels. In the last entry 8 pixels
    // need 2 bytes, but the stride is 1.
    const raster too_big[] = {
        {0, 2500, 10000, 1, bytes.data()},
        {0, 1, 1, 10000, bytes.data()},
        {0, 1, -1, 1, bytes.data()},
        {0, 1, 8, 2, bytes.data()}, // rows narrower than the pixels they claim
    };
    // Taken by value because save() wants a pointer to a raster that is not const.
    for (raster r : too_big) {
        std::string message;
        EXPECT_EQ(save(path("big"), &r, message), -1) << r.width << "x" << r.height;
        // The refusal has to come before a file is created under the name.
        EXPECT_FALSE(exists(path("big.qim")));
    }
    // 9999 is the largest number that four digits hold, and its pixels round up to 2500 bytes.
    raster widest{0, 2500, 9999, 1, bytes.data()};
    std::string message;
    EXPECT_EQ(save(path("wide"), &widest, message), 0);
    EXPECT_EQ(read_file(path("wide.qim")).size(), 16u + 2500u);
}

// A file size limit (SIGXFSZ ignored) cuts a write short, in the header (8) or in
// the pixels (20); the next write gives the reason, which the message names.  A
// new file is not left behind, and an old file under the name stays as it was.
TEST_F(RasterFiles, ShortWritesFailAndKeepWhatWasThere) {
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default the signal ends the process; ignored, it lets the write fail with EFBIG instead.
    // Signal handler and limit both hold for the whole process, so both are put back.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    raster *r = create_raster(12, 12, nullptr);
    const std::string old_picture = "#QIM000100010001\x03";
    // A limit of 20 lets through the header and 4 of the 36 pixel bytes, a limit of 8 only half
    // the header.
    for (bool over_old : {false, true})
        for (rlim_t limit : {rlim_t(20), rlim_t(8)}) {
            SCOPED_TRACE(std::string(over_old ? "over an old file" : "a new file") + ", limit " +
                         std::to_string(limit));
            // Written before the limit is lowered, since its 17 bytes would not fit under 8.
            if (over_old) write_file(path("short.qim"), old_picture);
            struct rlimit small = old_limit;
            // Only the soft limit is lowered: a process may raise that again up to the hard limit
            // without special rights.
            small.rlim_cur = limit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            // The message goes through a pipe: a file capturing it would be cut short too.
            int errors[2];
            ASSERT_EQ(pipe(errors), 0);
            int saved_stderr = dup(2);
            dup2(errors[1], 2);
            // Descriptor 2 is now the only write end. Putting the old stderr back closes it, so
            // the read below meets the end of the pipe instead of waiting when nothing was
            // printed.
            close(errors[1]);
            int result = save_raster(path("short").c_str(), r);
            // Lifted at once, so that the test's own output and files are not cut short as well.
            setrlimit(RLIMIT_FSIZE, &old_limit);
            dup2(saved_stderr, 2);
            close(saved_stderr);
            // Zero filled and read one byte short, so the text is terminated whatever arrives.
            char said[256] = {};
            (void)!read(errors[0], said, sizeof said - 1);
            close(errors[0]);
            std::string message = said;
            EXPECT_EQ(result, -1);
            EXPECT_EQ(message, std::string("write: ") + std::strerror(EFBIG) + "\n");
            if (over_old)
                EXPECT_EQ(read_file(path("short.qim")), old_picture);
            else
                EXPECT_FALSE(exists(path("short.qim")));
            // Counting the folder's entries finds a leftover under any name, not only under the
            // final one.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
                      over_old ? 1 : 0)
                << "a temporary file was left";
            // Each pass must start with an empty folder, or the count above would be off.
            std::remove(path("short.qim").c_str());
        }
    std::signal(SIGXFSZ, old_handler);
    destroy_raster(r);
}

// Saving over a file replaces it whole but keeps its permissions, and a link to
// a file stays a link, to the new picture.
TEST_F(RasterFiles, ReplacingKeepsPermissionsAndLinks) {
    raster *r = create_raster(4, 1, nullptr);
    std::string message;
    write_file(path("private.qim"), "old");
    // 0600 differs from the 0644 that a new file gets, so a mode that was not carried over shows.
    ASSERT_EQ(chmod(path("private.qim").c_str(), 0600), 0);
    write_file(path("real.qim"), "old");
    ASSERT_EQ(symlink("real.qim", path("link.qim").c_str()), 0);
    ASSERT_EQ(save(path("private"), r, message), 0) << message;
    ASSERT_EQ(save(path("link"), r, message), 0) << message;
    struct stat st;
    ASSERT_EQ(stat(path("private.qim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(read_file(path("private.qim")).size(), 17u);
    // lstat looks at the link itself; stat would follow it to real.qim and could not tell whether
    // the link was replaced.
    ASSERT_EQ(lstat(path("link.qim").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // 17 bytes, the header and one pixel byte, in place of the 3 of "old", show that the save went
    // through the link.
    EXPECT_EQ(read_file(path("real.qim")).size(), 17u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 3);
    destroy_raster(r);
}

TEST_F(RasterFiles, HostileFiles) {
    // The prefix tells two failures apart: "read: " when the bytes run out, and nothing printed
    // when the header is refused. A number field is four characters and may start with spaces or a
    // sign: "+002" is 2, but in " +020002" the width is " +02" followed by "0002" only if the
    // split falls there, so each text is to be counted from its start. Bytes after the pixels are
    // ignored. The text with a zero byte gives its length, 16, so that it is not cut there.
    const struct {
        std::string content;
        int width, height;  // -1: no raster
        const char *prefix; // what perror printed, "" for nothing
    } cases[] = {
        {"", -1, -1, "read: "},
        {"#QIM00010001000", -1, -1, "read: "},
        {"#QIN000100010001", -1, -1, ""},
        {"#qim000100010001", -1, -1, ""},
        {std::string("#QIM0001\0"
                     "0010001",
                     16),
         -1, -1, ""},
        {"#QIM0001-0010001", -1, -1, ""},
        {"#QIM00010001-001", -1, -1, ""},
        {"#QIMabcd00010001", -1, -1, ""},
        {"#QIM00010a020002", -1, -1, ""},
        {"#QIM0002000"
         "20002"
         "xx",
         2, 2, ""}, // version 2 loads like 1
        {"#QIM0001+0020002"
         "ab",
         2, 2, ""},
        {"#QIM0001 +02 002"
         "ab",
         2, 2, ""},
        {"#QIM0001 +020002"
         "ab",
         -1, -1, "read: "}, // the sign is one of four: 20 x 2
        {"#QIM0001   2   2"
         "ab",
         2, 2, ""},
        {"#QIM9999000000000", 0, 0, ""},
        {"#QIM000100040004"
         "abc",
         -1, -1, "read: "},                     // one pixel byte short
        {"#QIM000199999999", -1, -1, "read: "}, // 25 MB announced, none there
        {"#QIM000100200002" + std::string(10, '\x1A') + "after the pixels", 20, 2, ""},
    };
    int n = 0;
    for (const auto &c : cases) {
        // A fresh name for each case, without an ending, as load() takes names as they are.
        std::string file = path("hostile" + std::to_string(n++));
        write_file(file, c.content);
        std::string message;
        raster *r = load(file, message);
        if (c.width < 0) {
            EXPECT_EQ(r, nullptr) << c.content;
        } else {
            ASSERT_NE(r, nullptr) << c.content;
            EXPECT_EQ(r->width, c.width);
            EXPECT_EQ(r->height, c.height);
            destroy_raster(r);
        }
        if (*c.prefix)
            EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << c.content << ": " << message;
        else
            EXPECT_EQ(message, "") << c.content;
        // Checked after each case as well as in TearDown, so that a leak is reported with the
        // content that caused it.
        EXPECT_EQ(open_descriptors(), descriptors_before) << c.content;
    }
}

TEST_F(RasterFiles, MissingFileAndDirectory) {
    std::string message;
    EXPECT_EQ(load(path("absent.qim"), message), nullptr);
    EXPECT_EQ(message.rfind("open: ", 0), 0u);
    EXPECT_EQ(load(dir, message), nullptr); // a directory opens but cannot be read
    EXPECT_EQ(message.rfind("read: ", 0), 0u) << message;
}

// Each failure prints its perror line as before and leaves vur_last_error saying
// what could not be done to which file, and why.
TEST_F(RasterFiles, FailuresSayWhatAndWhyThroughLastError) {
    // The first stops within the header, the second has 3 of its 36 pixel bytes. The third is
    // longer than 16 bytes, so its header can be read and it fails on the tag instead.
    write_file(path("short.qim"), "#QIM0001");
    write_file(path("cut.qim"), "#QIM000100120012abc");
    write_file(path("text.qim"), "hello, this is no picture");
    raster *r = create_raster(12, 12, nullptr);
    // A raster this wide can exist in memory; only the file's four digits cannot hold it.
    raster *wide = create_raster(10000, 1, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(wide, nullptr);
    struct failure {
        std::function<bool(std::string &)> call; // true when the call failed
        std::string printed, said;
    };
    const std::string missing = path("missing.qim"), nowhere = path("no/such/dir/pic");
    // The C library's own texts: glibc's and musl's (the web build's) differ.
    const std::string no_such = std::strerror(ENOENT), io_error = std::strerror(EIO);
    // The calls capture the names and rasters by reference, so these must live until the loop is
    // over.
    const std::vector<failure> failures = {
        {[&](std::string &m) { return load(missing, m) == nullptr; }, "open: " + no_such,
         "cannot open " + missing + ": " + no_such},
        {[&](std::string &m) { return save(nowhere, r, m) == -1; }, "open: " + no_such,
         "cannot open " + nowhere + ".qim: " + no_such},
        {[&](std::string &m) { return load(path("short.qim"), m) == nullptr; }, "read: " + io_error,
         "cannot read " + path("short.qim") + ": the file ends early"},
        {[&](std::string &m) { return load(path("cut.qim"), m) == nullptr; }, "read: " + io_error,
         "cannot read " + path("cut.qim") + ": the file ends early"},
        {[&](std::string &m) { return load(path("text.qim"), m) == nullptr; }, "",
         "cannot load " + path("text.qim") + ": not a raster file (no #QIM header with its size)"},
        {[&](std::string &m) { return save(path("wide"), wide, m) == -1; }, "",
         "cannot save " + path("wide") + ".qim: a raster of 10000 x 1 does not fit the file (0 to 9999 each)"},
        {[&](std::string &) { return load_raster(nullptr) == nullptr; }, "", "cannot load: no file name"},
        {[&](std::string &) { return save_raster(nullptr, r) == -1; }, "", "cannot save: no file name"},
        {[&](std::string &) { return create_raster(-1, 5, nullptr) == nullptr; }, "",
         "cannot create a raster of -1 x 5: a size is negative"},
    };
    for (const failure &f : failures) {
        SCOPED_TRACE(f.said);
        std::string printed;
        ASSERT_TRUE(f.call(printed));
        if (!f.printed.empty()) {
            EXPECT_EQ(printed, f.printed + "\n");
        }
        // Compared right after the call, before another failure can replace the text.
        EXPECT_STREQ(vur_last_error(), f.said.c_str());
    }
    // Each thread has its own: a failure on another leaves this one's as it was.
    testing::internal::CaptureStderr();
    // Joined before the capture ends, so the thread's message is caught and its failure has surely
    // happened when this thread's text is compared.
    std::thread([] { load_raster("/nonexistent-vur-file"); }).join();
    testing::internal::GetCapturedStderr();
    // The text is still that of the last entry in the table, the raster of negative size.
    EXPECT_STREQ(vur_last_error(), failures.back().said.c_str());
    // A call that succeeds leaves it too.
    std::string printed;
    ASSERT_EQ(save(path("fine"), r, printed), 0);
    EXPECT_STREQ(vur_last_error(), failures.back().said.c_str());
    destroy_raster(wide);
    destroy_raster(r);
}

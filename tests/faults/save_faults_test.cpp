// save_faults_test.cpp -- raster files when the file system says no: a full
// device, a file size limit that cuts a write short, a place that may not be
// written, a name that is a directory.  save_raster returns -1 with its perror
// message, leaves no file (a partial one is removed) and no open descriptor;
// load_raster's failures leave no descriptor either.
#include <vur.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int open_descriptors() {
    int count = 0;
    DIR *d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') ++count;
    closedir(d);
    return count;
}

bool exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A directory of the test's own, removed with what is left in it.
struct scratch_dir {
    std::string path;
    scratch_dir() {
        char name[] = "/tmp/vur-save-faults-XXXXXX";
        path = mkdtemp(name);
    }
    ~scratch_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

// What a save did, seen from outside: its result, what it printed, and the
// descriptors open before and after.
struct save_outcome {
    int result = 0;
    std::string said;
    int descriptors_before = 0, descriptors_after = 0;
};

raster *twelve_square() {
    raster *r = create_raster(12, 12, nullptr);
    for (int i = 0; i < 36; ++i) r->pixels[i] = uint8_t(i * 37);
    return r;
}

save_outcome save_here(const std::string &stem, raster *r) {
    save_outcome o;
    o.descriptors_before = open_descriptors();
    ::testing::internal::CaptureStderr();
    o.result = save_raster(stem.c_str(), r);
    o.said = ::testing::internal::GetCapturedStderr();
    o.descriptors_after = open_descriptors();
    return o;
}

// Runs a save in a child process that first calls `prepare` (a file size limit,
// other privileges); the child reports through a pipe.
template <class Prepare>
save_outcome save_in_child(const std::string &stem, Prepare prepare) {
    save_outcome o;
    int report[2], errors[2];
    if (pipe(report) != 0 || pipe(errors) != 0) {
        ADD_FAILURE() << "pipe";
        return o;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        close(errors[0]);
        dup2(errors[1], 2);
        close(errors[1]);
        prepare();
        raster *r = twelve_square();
        int values[3];
        values[1] = open_descriptors();
        values[0] = save_raster(stem.c_str(), r);
        values[2] = open_descriptors();
        (void)!write(report[1], values, sizeof values);
        _exit(0);
    }
    close(report[1]);
    close(errors[1]);
    int values[3] = {0, 0, 0};
    EXPECT_EQ(read(report[0], values, sizeof values), ssize_t(sizeof values));
    char chunk[512];
    for (ssize_t n; (n = read(errors[0], chunk, sizeof chunk)) > 0;) o.said.append(chunk, size_t(n));
    close(report[0]);
    close(errors[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    o.result = values[0];
    o.descriptors_before = values[1];
    o.descriptors_after = values[2];
    return o;
}

void expect_refused(const save_outcome &o, const char *prefix) {
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.said.compare(0, std::strlen(prefix) + 2, std::string(prefix) + ": "), 0)
        << "printed \"" << o.said << "\"";
    EXPECT_EQ(o.said.find('\n'), o.said.size() - 1) << "one line";
    EXPECT_EQ(o.descriptors_after, o.descriptors_before) << "a descriptor was left open";
}

TEST(SaveFaults, AFullDeviceFailsTheWriteAndRemovesTheFile) {
    scratch_dir dir;
    ASSERT_EQ(symlink("/dev/full", (dir / "full.qim").c_str()), 0);
    raster *r = twelve_square();
    save_outcome o = save_here(dir / "full", r);
    expect_refused(o, "write");
    EXPECT_NE(o.said.find(std::strerror(ENOSPC)), std::string::npos) << o.said;
    EXPECT_FALSE(exists(dir / "full.qim")) << "the name is removed";
    EXPECT_TRUE(exists("/dev/full"));
    destroy_raster(r);
}

// A file size limit with SIGXFSZ ignored makes write take fewer bytes than asked:
// in the header (limit 8) or in the pixel rows (limit 20 of 52 bytes).
TEST(SaveFaults, AWriteCutShortByTheFileSizeLimitRemovesThePartialFile) {
    for (rlim_t limit : {rlim_t(8), rlim_t(20), rlim_t(51)}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        scratch_dir dir;
        save_outcome o = save_in_child(dir / "short", [limit] {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl = {limit, limit};
            setrlimit(RLIMIT_FSIZE, &rl);
        });
        expect_refused(o, "write");
        EXPECT_FALSE(exists(dir / "short.qim")) << "a partial file was left";
    }
}

TEST(SaveFaults, APlaceThatCannotBeWrittenFailsTheOpen) {
    raster *r = twelve_square();
    for (const char *stem : {"/proc/vur-no-such-directory/picture", "/proc/self/picture"}) {
        SCOPED_TRACE(stem);
        expect_refused(save_here(stem, r), "open");
        EXPECT_FALSE(exists(std::string(stem) + ".qim"));
    }
    destroy_raster(r);
}

// Root writes anywhere that is not read-only, so the child gives up root first;
// without root, the directory's write permission is taken away instead.
TEST(SaveFaults, ADirectoryWithoutWritePermissionFailsTheOpen) {
    scratch_dir dir;
    ASSERT_EQ(mkdir((dir / "locked").c_str(), 0755), 0);
    bool root = geteuid() == 0;
    if (!root) {
        ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
    }
    chmod(dir.path.c_str(), 0755);
    save_outcome o = save_in_child(dir / "locked/picture", [root] {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    });
    expect_refused(o, "open");
    EXPECT_NE(o.said.find(std::strerror(EACCES)), std::string::npos) << o.said;
    EXPECT_FALSE(exists(dir / "locked/picture.qim"));
    chmod((dir / "locked").c_str(), 0755);
}

TEST(SaveFaults, ANameThatIsADirectoryFailsTheOpenAndStays) {
    scratch_dir dir;
    ASSERT_EQ(mkdir((dir / "taken.qim").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "taken.qim/inside").c_str(), 0755), 0);
    raster *r = twelve_square();
    save_outcome o = save_here(dir / "taken", r);
    expect_refused(o, "open");
    EXPECT_NE(o.said.find(std::strerror(EISDIR)), std::string::npos) << o.said;
    struct stat st;
    ASSERT_EQ(stat((dir / "taken.qim").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(exists(dir / "taken.qim/inside"));
    destroy_raster(r);
}

// Every way a load can fail closes its file.
TEST(LoadFaults, EveryFailureClosesTheFile) {
    scratch_dir dir;
    struct bad_file {
        const char *name;
        std::string content; // written as a file unless the case makes a directory
        const char *message; // perror prefix, or "" for none
    } cases[] = {
        {"missing", "", "open"},
        {"short_header", "#QIM0001", "read"},
        {"bad_header", "#QIX000100040004xxxx", ""},
        {"negative", "#QIM0001-0010004", ""},
        {"short_pixels", "#QIM000100080008\x01\x02\x03", "read"},
        {"directory", "", "read"},
    };
    for (const bad_file &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / c.name;
        if (std::string(c.name) == "directory") {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        } else if (!c.content.empty()) {
            FILE *f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.content.data(), 1, c.content.size(), f);
            std::fclose(f);
        }
        int before = open_descriptors();
        ::testing::internal::CaptureStderr();
        raster *r = load_raster(path.c_str());
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(open_descriptors(), before);
        EXPECT_EQ(r, nullptr);
        if (*c.message) {
            EXPECT_EQ(said.compare(0, std::strlen(c.message) + 2, std::string(c.message) + ": "), 0) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

} // namespace

// save_faults_test.cpp -- raster files when the file system says no: a full
// device, a full file system, a file size limit that cuts a write short, a place
// that may not be written, a name that is a directory.  save_raster returns -1
// with its perror message, leaves no new file, keeps an old one, and leaves no
// open descriptor; load_raster's failures leave no descriptor either.
#include <vur.h>

#include "support/descriptors.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using test_support::open_descriptors;

bool exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A directory of the test's own, removed with what is left in it.
struct scratch_dir : test_support::scratch_folder {
    scratch_dir() : scratch_folder("vur-save-faults") {}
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

// A name that leads to a device is written in place (a rename would put a file
// where the device was), and nothing is removed when the write fails: not the
// link, not the device.  /dev/full must be the real device: were it missing,
// the write through the link would create it as a file for every user.
TEST(SaveFaults, AFullDeviceBehindALinkFailsTheWriteAndBothStay) {
    struct stat device;
    if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode) || major(device.st_rdev) != 1 ||
        minor(device.st_rdev) != 7)
        GTEST_SKIP() << "/dev/full is not the character device 1,7 on this machine (a container without it?)";
    scratch_dir dir;
    ASSERT_EQ(symlink("/dev/full", (dir / "full.qim").c_str()), 0);
    raster *r = twelve_square();
    save_outcome o = save_here(dir / "full", r);
    expect_refused(o, "write");
    EXPECT_NE(o.said.find(std::strerror(ENOSPC)), std::string::npos) << o.said;
    struct stat st;
    ASSERT_EQ(lstat((dir / "full.qim").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == device.st_rdev);
    destroy_raster(r);
}

// A real full file system: a small tmpfs mounted on a folder of the scratch
// directory, in a mount namespace of the child's own (so nothing outside the
// child ever sees it), filled up.  A save over an old picture fails with the
// system's reason and keeps the picture; a save under a new name leaves nothing.
// The child checks the folder itself, since the mount goes with it.
TEST(SaveFaults, AFullFileSystemKeepsTheOldPictureAndLeavesNoNewOne) {
    scratch_dir dir;
    std::string small = dir / "small";
    ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        auto say = [&](const std::string &text) {
            (void)!write(report[1], text.data(), text.size());
            _exit(0);
        };
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) say("skip: no user and mount namespace here");
        auto put = [](const char *file, const std::string &text) {
            int fd = open(file, O_WRONLY);
            bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0) close(fd);
            return ok;
        };
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("vur-test", small.c_str(), "tmpfs", 0, "size=16k") != 0)
            say("skip: a tmpfs cannot be mounted in a namespace of the test's own");
        std::string old_picture = "#QIM000100040001\x1b";
        int fd = open((small + "/old.qim").c_str(), O_WRONLY | O_CREAT, 0644);
        (void)!write(fd, old_picture.data(), old_picture.size());
        close(fd);
        fd = open((small + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        static const char block[4096] = {};
        while (write(fd, block, sizeof block) > 0) {}
        close(fd);
        raster *r = twelve_square();
        std::string text;
        for (const char *stem : {"old", "new"}) {
            int errors[2];
            (void)!pipe(errors);
            int saved_stderr = dup(2);
            dup2(errors[1], 2);
            close(errors[1]);
            int result = save_raster((small + "/" + stem).c_str(), r);
            dup2(saved_stderr, 2);
            close(saved_stderr);
            char said[256] = {};
            (void)!read(errors[0], said, sizeof said - 1);
            close(errors[0]);
            text += std::string(stem) + " " + std::to_string(result) + " " + said;
        }
        std::set<std::string> listed;
        DIR *d = opendir(small.c_str());
        while (dirent *e = d ? readdir(d) : nullptr)
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) listed.insert(e->d_name);
        if (d) closedir(d);
        std::string names;
        for (const std::string &name : listed) names += name + " ";
        std::string kept;
        fd = open((small + "/old.qim").c_str(), O_RDONLY);
        char buffer[64];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) kept.assign(buffer, size_t(n));
        close(fd);
        say(text + "files: " + names + "\n" + (kept == old_picture ? "kept" : "changed"));
    }
    close(report[1]);
    std::string said;
    char chunk[512];
    for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;) said.append(chunk, size_t(n));
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (said.rfind("skip: ", 0) == 0) GTEST_SKIP() << said.substr(6);
    std::string full = std::string("write: ") + std::strerror(ENOSPC) + "\n";
    EXPECT_EQ(said, "old -1 " + full + "new -1 " + full + "files: filler old.qim \nkept");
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

// With SIGXFSZ at its default action (which ends the process), a save past the
// file size limit still fails with perror and -1: the old file stays, no new one
// is left beside it, and the caller's disposition and mask are as they were.
TEST(SaveFaults, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProcess) {
    scratch_dir dir;
    const std::string old_picture = "#QIM000100010001\x01";
    {
        FILE *f = std::fopen((dir / "kept.qim").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(old_picture.data(), 1, old_picture.size(), f);
        std::fclose(f);
    }
    save_outcome o = save_in_child(dir / "kept", [] {
        signal(SIGXFSZ, SIG_DFL);
        struct rlimit rl = {20, 20};
        setrlimit(RLIMIT_FSIZE, &rl);
    });
    expect_refused(o, "write");
    EXPECT_NE(o.said.find(std::strerror(EFBIG)), std::string::npos) << o.said;
    EXPECT_EQ(test_support::file_contents(dir / "kept.qim"), old_picture);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"kept.qim"}) << "a new file was left beside the old one";

    // In this process: the disposition and the mask come back as they were.
    struct sigaction before {};
    sigaction(SIGXFSZ, nullptr, &before);
    sigset_t mask_before;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask_before);
    raster *r = twelve_square();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(save_raster((dir / "here").c_str(), r), 0);
    ::testing::internal::GetCapturedStderr();
    destroy_raster(r);
    struct sigaction after {};
    sigaction(SIGXFSZ, nullptr, &after);
    sigset_t mask_after;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask_after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    EXPECT_EQ(sigismember(&mask_after, SIGXFSZ), sigismember(&mask_before, SIGXFSZ));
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
    chmod(dir.path().c_str(), 0755);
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

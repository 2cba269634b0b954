// file_rules_test.cpp -- every writer of the library and its tools under one
// rule for what a name leads to: a new name and a regular file get the new file
// (a replaced one keeping its permissions), a link to a file stays a link and
// its file is replaced, a link that leads nowhere is replaced by the file, a
// pipe or a device is written directly or refused but never replaced, and no
// temporary file is left.  The writers: save_raster, a script's snap, expect's
// actual and difference pictures, references written under VUR_EXPECT_WRITE, a
// recording and vur-qim.  Also: a save interrupted by SIGTERM leaves no
// temporary file.
#include <vur.h>

#include "platform/headless/headless.h"
#include "platform/script/png_files.h"
#include "platform/script/recording.h"
#include "platform/script/script_hooks.h"

#include "support/child_process.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using test_support::scratch_folder;

enum class kind { none, regular, link, dangling, fifo, device };

struct path_case {
    const char *name;
    kind what;
    mode_t mode; // of the regular file, or of the file a link leads to
};

const path_case common_cases[] = {
    {"new", kind::none, 0},     {"regular", kind::regular, 0644}, {"private", kind::regular, 0600},
    {"link", kind::link, 0640}, {"dangling", kind::dangling, 0},  {"fifo", kind::fifo, 0},
};

// A writer: what it writes for a case's name (one or more paths), the bytes its
// files begin with, what a regular file must hold before for it to replace it,
// and how to run it.
struct writer {
    const char *name;
    std::function<std::vector<std::string>(const std::string &folder, const std::string &stem)> paths;
    std::string magic;
    std::function<std::string()> old_content;
    std::function<void(const std::string &folder, const std::string &stem)> run;
};

std::string png_bytes_of(const vur_headless::picture &p, const std::string &scratch_path) {
    std::string error;
    EXPECT_TRUE(vur_script::write_png(p, scratch_path, &error)) << error;
    std::string bytes = test_support::file_contents(scratch_path);
    unlink(scratch_path.c_str());
    return bytes;
}

vur_headless::picture plain_picture(int width, int height, uint32_t colour) {
    vur_headless::picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(size_t(width) * size_t(height), colour);
    return p;
}

void write_file(const std::string &path, const std::string &bytes, mode_t mode) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    fchmod(fd, mode);
    close(fd);
}

std::string base_name(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// Makes what the case names at path; a pipe gets a reader (returned) so that a
// writer that writes into it need not wait.
int make_case(const path_case &c, const std::string &path, const std::string &old) {
    switch (c.what) {
    case kind::none: break;
    case kind::regular: write_file(path, old, c.mode); break;
    case kind::link:
        write_file(path + ".target", old, c.mode);
        EXPECT_EQ(symlink(base_name(path + ".target").c_str(), path.c_str()), 0);
        break;
    case kind::dangling: EXPECT_EQ(symlink(base_name(path + ".nowhere").c_str(), path.c_str()), 0); break;
    case kind::fifo: EXPECT_EQ(mkfifo(path.c_str(), 0644), 0); return open(path.c_str(), O_RDONLY | O_NONBLOCK);
    case kind::device: EXPECT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); break;
    }
    return -1;
}

void check_regular(const std::string &path, const writer &w, const std::string &old, mode_t mode) {
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path << " is gone";
    ASSERT_TRUE(S_ISREG(st.st_mode)) << path << " is not a regular file";
    EXPECT_EQ(st.st_mode & 07777, mode) << path;
    std::string now = test_support::file_contents(path);
    EXPECT_EQ(now.compare(0, w.magic.size(), w.magic), 0) << path << " holds \"" << now.substr(0, 32) << "\"";
    EXPECT_NE(now, old) << path << " was not replaced";
}

void check_case(const path_case &c, const std::string &path, const writer &w, const std::string &old) {
    SCOPED_TRACE(std::string(w.name) + ", " + c.name + ": " + path);
    struct stat st;
    switch (c.what) {
    case kind::none: check_regular(path, w, old, 0644); break;
    case kind::regular: check_regular(path, w, old, c.mode); break;
    case kind::link: {
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
        check_regular(path + ".target", w, old, c.mode);
        break;
    }
    case kind::dangling:
        check_regular(path, w, old, 0644);
        EXPECT_NE(access((path + ".nowhere").c_str(), F_OK), 0) << "a file was made where the link led";
        break;
    case kind::fifo:
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
        break;
    case kind::device:
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced";
        break;
    }
}

void run_script_app(const std::string &folder, const std::string &script,
                    const std::vector<std::string> &settings = {}) {
    test_support::child_options options;
    options.folder = folder;
    options.environment = {"DISPLAY", "WAYLAND_DISPLAY", "VUR_BACKEND=headless", "VUR_SCRIPT=" + script};
    options.environment.insert(options.environment.end(), settings.begin(), settings.end());
    test_support::child_result r = test_support::run_child({SCRIPT_APP_PATH, "picture"}, options);
    EXPECT_EQ(r.signal, 0) << r.err;
}

std::vector<writer> writers() {
    auto one = [](const char *suffix) {
        return [suffix](const std::string &folder, const std::string &stem) {
            return std::vector<std::string>{folder + "/" + stem + suffix};
        };
    };
    auto text = [] { return std::string("the file that was there"); };
    return {
        {"save_raster", one(".qim"), "#QIM", text,
         [](const std::string &folder, const std::string &stem) {
             raster *r = create_raster(8, 8, nullptr);
             ::testing::internal::CaptureStderr();
             save_raster((folder + "/" + stem).c_str(), r);
             ::testing::internal::GetCapturedStderr();
             destroy_raster(r);
         }},
        {"snap", one(".png"), "\x89PNG", text,
         [](const std::string &folder, const std::string &stem) {
             run_script_app(folder, "snap " + stem + ".png; key Escape");
         }},
        {"expect's pictures",
         [](const std::string &folder, const std::string &stem) {
             return std::vector<std::string>{folder + "/" + stem + "-ref.actual.png",
                                             folder + "/" + stem + "-ref.diff.png"};
         },
         "\x89PNG", text,
         [](const std::string &folder, const std::string &stem) {
             std::string error;
             EXPECT_TRUE(vur_script::write_png(plain_picture(640, 240, 0), folder + "/" + stem + "-ref.png", &error));
             run_script_app(folder, "expect " + stem + "-ref.png; key Escape");
         }},
        {"VUR_EXPECT_WRITE", one("-kept.png"), "\x89PNG",
         [] { return png_bytes_of(plain_picture(2, 2, 0), scratch_folder("vur-file-rules-png") / "p.png"); },
         [](const std::string &folder, const std::string &stem) {
             run_script_app(folder, "expect " + stem + "-kept.png; key Escape", {"VUR_EXPECT_WRITE=all"});
         }},
        {"recording", one(".script"), "menu 7", text,
         [](const std::string &folder, const std::string &stem) {
             pid_t child = fork();
             if (child == 0) {
                 setenv("VUR_RECORD", (folder + "/" + stem + ".script").c_str(), 1);
                 setenv("VUR_RECORD_REPLACE", "1", 1);
                 vur_script::start_recording_if_asked();
                 vur_script::record_menu(7);
                 vur_script::finish_recording();
                 _exit(0);
             }
             int status = 0;
             waitpid(child, &status, 0);
             EXPECT_TRUE(WIFEXITED(status)) << status;
         }},
        {"vur-qim", one(".qim"), "#QIM", text,
         [](const std::string &folder, const std::string &stem) {
             std::string error, in = folder + "/in-" + stem + ".png";
             EXPECT_TRUE(vur_script::write_png(plain_picture(4, 4, 0x555555), in, &error)) << error;
             test_support::child_result r =
                 test_support::run_child({VUR_QIM_PATH, "to-qim", in, folder + "/" + stem + ".qim"});
             EXPECT_EQ(r.signal, 0) << r.err;
             unlink(in.c_str());
         }},
    };
}

void run_table(const path_case *cases, size_t count) {
    mode_t mask = umask(022);
    for (const writer &w : writers()) {
        scratch_folder folder("vur-file-rules");
        ASSERT_TRUE(folder.ok());
        const std::string old = w.old_content();
        std::vector<int> readers;
        for (size_t i = 0; i < count; ++i)
            for (const std::string &path : w.paths(folder.path(), cases[i].name)) {
                int reader = make_case(cases[i], path, old);
                if (reader >= 0) readers.push_back(reader);
            }
        for (size_t i = 0; i < count; ++i) w.run(folder.path(), cases[i].name);
        for (size_t i = 0; i < count; ++i)
            for (const std::string &path : w.paths(folder.path(), cases[i].name)) check_case(cases[i], path, w, old);
        for (const std::string &name : folder.names())
            EXPECT_NE(name.rfind(".vur-", 0), 0u) << w.name << " left its temporary file " << name;
        for (int reader : readers) close(reader);
    }
    umask(mask);
}

TEST(FileRules, EveryWriterFollowsOneRuleForWhatANameLeadsTo) {
    run_table(common_cases, sizeof common_cases / sizeof common_cases[0]);
}

// A character device of the test's own (the numbers of the null device), made in
// its scratch folder: written directly or refused, never replaced by a file.
TEST(FileRules, ADeviceOfTheTestsOwnIsNeverReplaced) {
    scratch_folder probe("vur-file-rules-device");
    ASSERT_TRUE(probe.ok());
    if (mknod((probe / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod is not permitted here (" << std::strerror(errno)
                     << "): it needs CAP_MKNOD, which the test's user lacks";
    int fd = open((probe / "null").c_str(), O_WRONLY);
    if (fd < 0)
        GTEST_SKIP() << "a device made in the scratch folder cannot be opened (" << std::strerror(errno)
                     << "): its file system is mounted nodev";
    close(fd);
    const path_case device[] = {{"device", kind::device, 0}};
    run_table(device, 1);
}

// SIGTERM or SIGINT while save_raster writes: the library ends the program in
// order, and that end removes the new file the save had begun; the old file
// stays whole.
TEST(FileRules, ASaveInterruptedBySigtermOrSigintLeavesNoTemporaryFile) {
    scratch_folder folder("vur-file-rules-term");
    ASSERT_TRUE(folder.ok());
    const size_t whole = 16 + 1000 * 4000;
    for (int run = 0; run < 6; ++run) {
        const int sig = run % 2 ? SIGINT : SIGTERM;
        SCOPED_TRACE("run " + std::to_string(run) + ", " + strsignal(sig));
        pid_t child = fork();
        if (child == 0) {
            if (chdir(folder.path().c_str()) != 0) _exit(127);
            signal(sig, SIG_DFL); // a shell's background job ignores SIGINT, and so would the program

            alarm(60);
            setenv("VUR_BACKEND", "headless", 1);
            unsetenv("VUR_SCRIPT");
            execl(SAVE_LOOP_PATH, SAVE_LOOP_PATH, (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(child, 0);
        bool caught = false;
        for (int tries = 0; !caught && tries < 60000; ++tries) {
            for (const std::string &name : folder.names())
                if (name.rfind(".vur-save-", 0) == 0 && access((folder / "big.qim").c_str(), F_OK) == 0) caught = true;
            if (!caught) usleep(500);
        }
        kill(child, sig);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(caught) << "no save was seen in progress";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"big.qim"});
        EXPECT_EQ(test_support::file_contents(folder / "big.qim").size(), whole) << "the old file is not whole";
    }
}

} // namespace

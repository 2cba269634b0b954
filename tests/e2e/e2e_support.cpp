// e2e_support.cpp -- processes, X input and screenshots for the end-to-end tests.
#include "e2e_support.h"

#include "support/png_pictures.h"
#include "support/scratch_folder.h"
#include "wayland_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

// Runs the programs under test as child processes and drives their windows from outside. start
// builds a closed environment and returns a Program, whose process id, pipe and unread text are
// then carried through read_line, wait_exit and kill_program. A window is found first, and its id
// string is handed on to the input, size and grab functions. Most of these ask on_wayland() on
// each call and go either to the wayland namespace or to shell commands around xdotool and the X
// helper. Waiting is done by polling against a steady clock, and grabbed pixels end up in an Image
// that can be compared with a PNG.
extern char **environ;

namespace e2e {
namespace {

using clock = std::chrono::steady_clock;

// Counts on the steady clock, so a change of the system's time can neither stretch nor cut short a
// time-out. Parts of a millisecond are dropped.
int elapsed_ms(clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - since).count());
}

} // namespace

// Nothing can be escaped inside single quotes, so each quote in the text closes the word, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. An empty string gives '' and so still
// counts as one argument.
std::string quote(const std::string &s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// A variable that is set but empty counts as X.
bool on_wayland() {
    const char *w = std::getenv("WAYLAND_DISPLAY");
    return w && *w;
}

std::string missing_tool() {
    const char *m = std::getenv("E2E_MISSING");
    return m ? m : "";
}

std::string keyprint_path() { return E2E_KEYPRINT; }
std::string demo_path() { return E2E_DEMO; }
std::string xhelper_path() { return E2E_XHELPER; }
std::string plain_gtk_window_path() { return E2E_PLAIN_GTK_WINDOW; }

namespace {

// The home of the programs whose test names none: one for the test process.
const std::string &programs_home() {
    // Made at the first call and kept, so programs started without a HOME of their own share one
    // home and see each other's files there.
    static const std::string home = scratch_directory();
    return home;
}

} // namespace

// The environment is layered in a map where the later value wins: the caller's, then the fixed
// values, then the test's settings, and last the folders that depend on HOME. argv[0] must be a
// path, since posix_spawn does not search PATH. A failed pipe or spawn shows as pid -1 in the
// result.
Program start(const std::vector<std::string> &argv, const std::vector<std::string> &settings) {
    std::map<std::string, std::string> env;
    for (char **e = environ; *e; e++) {
        std::string s = *e;
        size_t eq = s.find('=');
        // Splits at the first '=', so a value may hold more of them: A=b=c gives the name A and
        // the value b=c.
        if (eq != std::string::npos) env[s.substr(0, eq)] = s.substr(eq + 1);
    }
    // The caller's own values must not change what a test sees. Settings are applied further down,
    // so a test can still set either variable.
    env.erase("VUR_SCRIPT");
    env.erase("VUR_ZOOM");
    // A UTF-8 locale that every system has, whatever the caller's; a test that
    // needs another one names it in its settings.
    env["LC_ALL"] = "C.UTF-8";
    // In gettext's choice of language LANGUAGE can outrank LC_ALL, so setting the locale alone
    // would not be enough.
    env.erase("LANGUAGE");
    env["VUR_BACKEND"] = "gtk";
    if (on_wayland()) {
        // With the other display's variable gone, the program cannot reach that display by
        // mistake.
        env.erase("DISPLAY");
        env["GDK_BACKEND"] = "wayland";
    } else {
        env.erase("WAYLAND_DISPLAY");
        env["GDK_BACKEND"] = "x11";
    }
    env["GTK_IM_MODULE"] = "gtk-im-context-simple";
    env["NO_AT_BRIDGE"] = "1";
    env["GTK_A11Y"] = "none";
    env["GSETTINGS_BACKEND"] = "memory";
    // Under AddressSanitizer: the desktop libraries' own memory is not a leak of ours.
    std::string lsan = "suppressions=" E2E_SOURCE_DIR "/lsan.supp:print_suppressions=0";
    // Options the caller already gave are kept in front, with the colon that separates sanitizer
    // options.
    env["LSAN_OPTIONS"] = env.count("LSAN_OPTIONS") ? env["LSAN_OPTIONS"] + ":" + lsan : lsan;
    // A home inside the tests' scratch, with the desktop's folders in it, so that
    // no program (nor the client libraries it loads) writes into the caller's:
    // a test that gives HOME gets those folders inside that one.
    std::set<std::string> given;
    // The names are remembered as well as the values, because the defaults below must not
    // overwrite what the test chose.
    for (const std::string &s : settings) {
        size_t eq = s.find('=');
        given.insert(s.substr(0, eq));
        env[s.substr(0, eq)] = s.substr(eq + 1);
    }
    if (!given.count("HOME")) env["HOME"] = programs_home();
    // HOME has to be settled before this loop, which builds on it: HOME=/tmp/h gives
    // XDG_CACHE_HOME=/tmp/h/.cache. Without the loop, XDG folders set in the caller's environment
    // would be inherited and written to.
    for (const auto &folder :
         {std::make_pair("XDG_CONFIG_HOME", "/.config"), std::make_pair("XDG_CACHE_HOME", "/.cache"),
          std::make_pair("XDG_DATA_HOME", "/.local/share"), std::make_pair("XDG_STATE_HOME", "/.local/state")})
        if (!given.count(folder.first)) env[folder.first] = env["HOME"] + folder.second;
    std::vector<std::string> env_strings;
    // All strings are in place before the first pointer is taken below. Growing this vector
    // afterwards could move them and leave envp with dangling pointers.
    for (auto &kv : env) env_strings.push_back(kv.first + "=" + kv.second);
    std::vector<char *> envp, args;
    for (auto &s : env_strings) envp.push_back(const_cast<char *>(s.c_str()));
    envp.push_back(nullptr);
    for (auto &s : argv) args.push_back(const_cast<char *>(s.c_str()));
    args.push_back(nullptr);

    int fds[2];
    Program p;
    // Close-on-exec keeps both pipe ends out of this child and of others started later. The dup2
    // onto descriptor 1 makes a copy without that flag, so the child keeps its standard output
    // alone.
    if (pipe2(fds, O_CLOEXEC) != 0) return p;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // posix_spawn returns an error number and leaves the pid unspecified on failure, hence the
    // reset to -1, which wait_exit and kill_program take as no process.
    if (posix_spawn(&p.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the writing end must go, or the pipe would never report its end after
    // the child exits.
    close(fds[1]);
    p.out = fds[0];
    return p;
}

// Text already in pending is searched before the time and the pipe are looked at, so buffered
// lines still come out with a time-out of 0 or after the pipe is closed. If one read brings
// "a\nb\nc", two calls return a and b, while c waits for its newline and is not returned without
// one.
bool read_line(Program &p, std::string &line, int timeout_ms) {
    auto began = clock::now();
    for (;;) {
        size_t nl = p.pending.find('\n');
        if (nl != std::string::npos) {
            line = p.pending.substr(0, nl);
            p.pending.erase(0, nl + 1);
            return true;
        }
        // The time left is worked out again each round, so a program that prints in small pieces
        // cannot extend the wait.
        int left = timeout_ms - elapsed_ms(began);
        if (left <= 0 || p.out < 0) return false;
        struct pollfd pfd = {p.out, POLLIN, 0};
        // Covers a time-out as well as an interrupted poll; the next round's check of the time
        // left decides whether to go on.
        if (poll(&pfd, 1, left) <= 0) continue;
        char buf[4096];
        ssize_t n = read(p.out, buf, sizeof buf);
        // End of output or a read error. Setting out to -1 makes the next round return false and
        // keeps a later call from using a closed descriptor.
        if (n <= 0) {
            close(p.out);
            p.out = -1;
            continue;
        }
        p.pending.append(buf, static_cast<size_t>(n));
    }
}

// Once the program is reaped, pid is -1 and further calls return the stored status. The pipe is
// not read here, so output that a test needs should be read first: it is closed when the program
// ends, and a program blocked on a full pipe would run into the time-out.
int wait_exit(Program &p, int timeout_ms) {
    if (p.pid < 0) return p.status;
    auto began = clock::now();
    for (;;) {
        int st = 0;
        pid_t r = waitpid(p.pid, &st, WNOHANG);
        if (r == p.pid) {
            p.pid = -1;
            if (p.out >= 0) close(p.out), p.out = -1;
            p.status = WIFEXITED(st) ? WEXITSTATUS(st) : -2;
            return p.status;
        }
        // Tested after waitpid, so even with a time-out of 0 a program that has already ended
        // gives its real status.
        if (elapsed_ms(began) >= timeout_ms) {
            kill_program(p);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// May be called again, or after wait_exit, without effect. SIGKILL cannot be caught, so the
// blocking waitpid comes back, and it also leaves no zombie. Clearing pid matters because the
// system may give the number to another process. The status field is left as it was.
void kill_program(Program &p) {
    if (p.pid > 0) {
        kill(p.pid, SIGKILL);
        waitpid(p.pid, nullptr, 0);
        p.pid = -1;
    }
    if (p.out >= 0) close(p.out), p.out = -1;
}

// The command goes through sh, so text from outside has to pass through quote first. Output is
// read to its end before pclose, which otherwise could cut off a command that is still writing.
// *status is -1 when the command could not be started or was ended by a signal; for a pipeline it
// is the last command's.
std::string shell(const std::string &command, int *status) {
    std::string out;
    FILE *f = popen(command.c_str(), "r");
    if (!f) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    int st = pclose(f);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string find_main_window() {
    // Polls more often than xdotool's own --sync.
    auto began = clock::now();
    if (on_wayland()) {
        // The program's first toplevel (sway has no window classes).
        do {
            std::vector<wayland::View> v = wayland::views();
            if (!v.empty()) {
                size_t first = 0;
                for (size_t i = 1; i < v.size(); i++) {
                    // The ids are compared as numbers, since as text "10" would sort before "9".
                    if (std::atoi(v[i].id.c_str()) < std::atoi(v[first].id.c_str())) first = i;
                }
                return v[first].id;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (elapsed_ms(began) < 10000);
        return "";
    }
    do {
        // The anchors keep out classes that merely contain the name. xdotool prints one id per
        // line and the first is taken; empty output makes the extraction fail and the loop try
        // again.
        std::istringstream in(shell("xdotool search --onlyvisible --class '^MainClass$' 2>/dev/null"));
        std::string first;
        if (in >> first) return first;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (elapsed_ms(began) < 10000);
    return "";
}

std::string find_window_by_title(const std::string &title, int timeout_ms) {
    auto began = clock::now();
    if (on_wayland()) {
        do {
            for (const wayland::View &v : wayland::views()) {
                if (v.title == title) return v.id;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (elapsed_ms(began) < timeout_ms);
        return "";
    }
    do {
        // The anchors ask for the whole title, so "Game" does not find "Game 2", and quote keeps
        // spaces and the $ from the shell.
        std::string out = shell("xdotool search --onlyvisible --name " + quote("^" + title + "$") + " 2>/dev/null");
        std::istringstream in(out);
        std::string first;
        if (in >> first) return first;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (elapsed_ms(began) < timeout_ms);
    return "";
}

// Looks before it sleeps, so a title that is already gone returns at once, and one look is made
// even with a time-out of 0.
bool wait_title_gone(const std::string &title, int timeout_ms) {
    auto began = clock::now();
    do {
        if (on_wayland()) {
            bool shown = false;
            for (const wayland::View &v : wayland::views()) shown = shown || v.title == title;
            if (!shown) return true;
        } else if (shell("xdotool search --onlyvisible --name " + quote("^" + title + "$") + " 2>/dev/null").empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (elapsed_ms(began) < timeout_ms);
    return false;
}

// Under X the exit status of xdotool is the answer; the name it prints is thrown away.
bool window_exists(const std::string &window) {
    wayland::View v;
    if (on_wayland()) return wayland::view(window, &v);
    int status = 0;
    shell("xdotool getwindowname " + window + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::string window_title(const std::string &window) {
    wayland::View v;
    if (on_wayland()) return wayland::view(window, &v) ? v.title : "";
    std::string title = shell("xdotool getwindowname " + window + " 2>/dev/null");
    // Removes just the newline that xdotool adds, so spaces at the end of a title survive.
    if (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

// Call it before start and pass the result on. Under X nothing happens until then: factor 2 merely
// gives GDK_SCALE=2. Under Wayland the output changes at once and the list is empty.
std::vector<std::string> desktop_scale(int factor) {
    if (!on_wayland()) return {"GDK_SCALE=" + std::to_string(factor)};
    wayland::set_output_scale(factor);
    return {};
}

void map_keysyms(const std::string &hex_keysyms) {
    if (!on_wayland()) shell(xhelper_path() + " map-keysyms " + hex_keysyms);
}

// Both sizes are 0 when the window cannot be read. On Wayland the view's size is multiplied by the
// output's scale, so a view 640 wide at scale 2 counts as 1280.
void window_size(const std::string &window, int *width, int *height) {
    if (on_wayland()) {
        wayland::View v;
        *width = *height = 0;
        // In window pixels, as under X.
        if (wayland::view(window, &v))
            *width = v.width * wayland::output_scale(), *height = v.height * wayland::output_scale();
        return;
    }
    std::string out = shell("xdotool getwindowgeometry --shell " + window + " 2>/dev/null");
    *width = *height = 0;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // The offsets 6 and 7 are the lengths of the two prefixes, so WIDTH=640 is read from its
        // first digit.
        if (line.rfind("WIDTH=", 0) == 0) *width = std::atoi(line.c_str() + 6);
        if (line.rfind("HEIGHT=", 0) == 0) *height = std::atoi(line.c_str() + 7);
    }
}

int wait_client_area(const std::string &window, int zoom) {
    auto began = clock::now();
    do {
        int w, h;
        window_size(window, &w, &h);
        // The width must fit exactly, and whatever height exceeds the picture is taken as the menu
        // bar: at zoom 2 a window of 1280 x 510 gives 510 - 480 = 30. A window just as high as the
        // picture is not accepted, so waiting goes on until the bar has its height.
        if (w == 640 * zoom && h > 240 * zoom) return h - 240 * zoom;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (elapsed_ms(began) < 10000);
    return -1;
}

// Failure is not reported: on Wayland it gives up after 100 looks, about a second of sleeping, and
// goes on.
void focus(const std::string &window) {
    if (on_wayland()) {
        wayland::command("[con_id=" + window + "] focus");
        for (int i = 0; i < 100; i++) {
            wayland::View v;
            if (wayland::view(window, &v) && v.focused) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The client takes the keyboard focus from the compositor's next event.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
    }
    // --sync waits until the focus has really moved; timeout ends that wait after 10 seconds if it
    // never does.
    shell("timeout 10 xdotool windowfocus --sync " + window + " 2>/dev/null");
}

bool keyboard_layout(const std::string &layout) {
    if (on_wayland()) return wayland::set_layout(layout);
    int status = 1;
    shell("setxkbmap " + quote(layout) + " 2>/dev/null", &status);
    return status == 0;
}

void keys(const std::string &names) {
    if (on_wayland()) return wayland::keys(names);
    // The names are left unquoted on purpose: the shell splits "F7 Up" into two arguments, which
    // xdotool presses one after the other.
    shell("xdotool key --delay 15 " + names);
}

// The held state lives in the display and not in this process, so each press needs a matching
// release, or the key stays down for whatever runs next.
void hold_keys(const std::string &symbols, bool down) {
    if (on_wayland()) {
        wayland::hold_keys(symbols, down);
        return;
    }
    shell(std::string("xdotool ") + (down ? "keydown" : "keyup") + " --delay 15 " + symbols);
}

void type_text(const std::string &utf8) {
    if (on_wayland()) return wayland::type_text(utf8);
    // xdotool reads its text in the locale's encoding: with none set it would
    // refuse every character beyond ASCII.
    shell("LC_ALL=C.UTF-8 xdotool type --delay 30 " + quote(utf8));
}

void pointer_move(const std::string &window, int x, int y) {
    if (on_wayland()) return wayland::pointer_move(window, x, y);
    shell("xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

void pointer_moves(const std::string &window, const std::vector<std::pair<int, int>> &positions) {
    if (on_wayland()) return wayland::pointer_moves(window, positions);
    // All moves are chained into one xdotool process without --sync. Positions (1,2) and (3,4) in
    // window W give "xdotool mousemove --window W 1 2 mousemove --window W 3 4"; a process per
    // move would put gaps into the burst.
    std::string command = "xdotool";
    for (auto &p : positions) {
        command += " mousemove --window " + window + " " + std::to_string(p.first) + " " + std::to_string(p.second);
    }
    shell(command);
}

void pointer_button(bool down) {
    if (on_wayland()) return wayland::pointer_button(down);
    shell(std::string("xdotool ") + (down ? "mousedown" : "mouseup") + " 1");
}

void close_window(const std::string &window) {
    // sway's kill asks the toplevel to close, as its close button would.
    if (on_wayland()) return wayland::command("[con_id=" + window + "] kill");
    shell(quote(xhelper_path()) + " close " + window);
}

// Exit status 0 of the helper means yes; any other, also when the helper cannot run, means no.
bool pointer_grabbed() {
    int status = 0;
    shell(quote(xhelper_path()) + " pointer-grabbed", &status);
    return status == 0;
}

// The pixels arrive as a binary PPM. When the text is no such picture or is cut short, the result
// is an empty 0 x 0 Image, which callers can tell by its width.
Image grab(const std::string &window, int x, int y, int width, int height) {
    Image img;
    std::string ppm = on_wayland() ? wayland::grab_ppm(window, x, y, width, height)
                                   : shell(quote(xhelper_path()) + " grab " + window + " " + std::to_string(x) + " " +
                                           std::to_string(y) + " " + std::to_string(width) + " " +
                                           std::to_string(height) + " 2>/dev/null");
    int w = 0, h = 0, max = 0, consumed = 0;
    // %n stores how many characters were read but does not count as a field, so three matches mean
    // a complete header.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &consumed) != 3) return img;
    // Exactly one whitespace byte stands between header and pixels. "P6 640 240 255" is 14
    // characters, so the pixels begin at offset 15. Skipping more could eat pixel bytes that
    // happen to look like spaces.
    size_t header = static_cast<size_t>(consumed) + 1;
    size_t bytes = static_cast<size_t>(w) * h * 3;
    if (ppm.size() < header + bytes) return img;
    img.width = w;
    img.height = h;
    img.rgb.assign(ppm.begin() + static_cast<long>(header), ppm.begin() + static_cast<long>(header + bytes));
    return img;
}

Image grab_client(const std::string &window, int menu_height, int zoom) {
    return grab_picture(window, 0, menu_height, zoom);
}

Image grab_picture(const std::string &window, int left, int top, int zoom) {
    Image full = grab(window, left, top, 640 * zoom, 240 * zoom);
    // At zoom 1 the pixels already correspond. An empty grab must leave here too, since the loops
    // below would index into its empty buffer.
    if (zoom == 1 || full.width == 0) return full;
    // Each screen pixel is zoom x zoom window pixels; any of them that differs
    // from the top-left one makes the result differ from every headless picture.
    Image img;
    img.width = 640;
    img.height = 240;
    img.rgb.resize(640 * 240 * 3);
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 640; x++) {
            // At zoom 3, screen pixel (2, 1) starts at window pixel (6, 3); in a grab 1920 wide
            // that is byte (3 * 1920 + 6) * 3 = 17298.
            const uint8_t *src = &full.rgb[(static_cast<size_t>(y * zoom) * full.width + x * zoom) * 3];
            bool uniform = true;
            for (int dy = 0; dy < zoom && uniform; dy++) {
                for (int dx = 0; dx < zoom; dx++) {
                    const uint8_t *q = &full.rgb[(static_cast<size_t>(y * zoom + dy) * full.width + x * zoom + dx) * 3];
                    if (std::memcmp(q, src, 3) != 0) uniform = false;
                }
            }
            uint8_t *dst = &img.rgb[(static_cast<size_t>(y) * 640 + x) * 3];
            if (uniform)
                std::memcpy(dst, src, 3);
            else
                dst[0] = 255, dst[1] = 0, dst[2] = 255; // no grey: a mark
        }
    }
    return img;
}

// Returns the last grab whether it matched or not, so the caller has to compare it and can show
// what differed. A failed grab is empty, differs from a real picture and is simply tried again. At
// least one grab is made.
Image wait_for_picture(const std::string &window, int menu_height, const Image &expected, int timeout_ms, int zoom) {
    auto began = clock::now();
    Image last;
    do {
        last = grab_client(window, menu_height, zoom);
        if (last == expected) return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (elapsed_ms(began) < timeout_ms);
    return last;
}

Image read_png(const std::string &path) {
    Image img;
    vur_headless::picture p;
    if (!test_support::read_picture(path, &p)) return img;
    img.width = p.width;
    img.height = p.height;
    // Red, green and blue sit in the low 24 bits, so 0x123456 becomes 0x12, 0x34, 0x56, and the
    // top byte is dropped.
    for (uint32_t pixel : p.pixels) {
        img.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        img.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        img.rgb.push_back(static_cast<uint8_t>(pixel));
    }
    return img;
}

// Counts pixels and not bytes: a pixel wrong in all three colours is one difference. Different
// sizes give -1, which cannot be mistaken for 0; two empty images give 0.
int count_differences(const Image &a, const Image &b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    // Written as i + 2 < size because size() - 2 would wrap around to a huge number for an empty
    // image.
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        if (std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0) n++;
    }
    return n;
}

// A new directory, removed with its contents when the test process ends.
std::string scratch_directory() {
    // Static, so the folders stay until the process exits normally and the vector is destroyed.
    // Holding them by pointer lets the vector grow without moving the folder objects.
    static std::vector<std::unique_ptr<test_support::scratch_folder>> made;
    made.push_back(std::make_unique<test_support::scratch_folder>("vur-e2e"));
    if (!made.back()->ok()) {
        // Never a shared place such as /tmp itself: callers remove what they were given.
        std::fprintf(stderr, "cannot make a scratch directory\n");
        return "/nonexistent/vur-e2e";
    }
    return made.back()->path();
}

// Reads the first number, in decimal, and ignores the rest: "code 97 3 0" gives 97. A line of
// another kind gives -1.
int code_of(const std::string &line) {
    int code = 0;
    if (std::sscanf(line.c_str(), "code %d", &code) != 1) return -1;
    return code;
}

} // namespace e2e

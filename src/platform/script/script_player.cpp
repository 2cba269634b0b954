// script_player.cpp -- plays VUR_SCRIPT's steps, paced by the program, so that a
// script gives the same codes and pictures on every run.
//
// Catching up.  A step whose outcome depends on the program's state (a pointer
// step, snap, expect, menu, close) is played once the program has caught up
// with the steps before it: it is idle (blocked in wait_key, the window thread
// with nothing queued and nothing left to paint).  So a click at the start meets
// the regions that main attached before its first wait.  A program that is not
// idle within the patience (VUR_SCRIPT_PATIENCE, 30 s by default) is taken as
// one that never waits (a loop polling
// wait_key(0)): from then on such a step is played as soon as the window thread
// has handled everything before it (after a short look for idleness, which puts
// the player back to waiting for it).
//
// Time.  On wall time (the default) the program's clock is the monotonic one.
// With VUR_SCRIPT_TIME=virtual it is the script's own: it starts at 0 and moves
// only with advance and wait steps, through each time a timer of the program is
// due, the program catching up at each; so a program that runs by its clock
// draws the same frames at the same steps on any machine, under any load.
// VUR_SCRIPT_TIME=skip is the same, and after the last step each timed wait of
// the program ends at once at its due time.  Keys held with down auto-repeat
// (the first repeat KEY_REPEAT_DELAY_MS after the press, then every
// KEY_REPEAT_MS) by the same clock: on virtual time each repeat is sent when the
// clock has reached it and the program has caught up with the timers of that
// time, on wall time during wait and advance steps.  On virtual time the
// program catches up with every step that gives input before the next step.
//
// Pacing.  Keys and text are queued without waiting, but never more than
// IN_FLIGHT_SLOTS event-queue slots beyond what the program has caught up with:
// then the player waits as above before it sends more.  So a long text step
// arrives whole and in order while the program reads, and the window's message
// queue and the event queue never overflow because of the script.
#include "platform/script/script_player.h"

#include "platform/headless/headless.h"
#include "platform/script/png_files.h"
#include "platform/script/reference_pictures.h"
#include "platform/script/whole_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace vur_script {

namespace {

const int DEFAULT_PATIENCE_TENTHS = 300;
const uint64_t KEY_REPEAT_DELAY_MS = 500;
const uint64_t KEY_REPEAT_MS = 33;
const int BUSY_LOOK_MS = 100;
// Below the event queue's 99 codes, with room for a pointer event (three slots).
const int IN_FLIGHT_SLOTS = 64;

void say(const std::string &text) {
    std::string line = "vur: VUR_SCRIPT: " + text + "\n";
    if (write(2, line.data(), line.size()) < 0) return;
}

std::string named(const step &s) { return "step " + std::to_string(s.number) + " \"" + s.text + "\""; }

void flush_if_free(FILE *stream) {
    if (ftrylockfile(stream) != 0) return;
    fflush_unlocked(stream);
    funlockfile(stream);
}

[[noreturn]] void end_process(int status) {
    flush_if_free(stdout);
    flush_if_free(stderr);
    _exit(status);
}

// The length of the UTF-8 sequence that starts with b (the parser has checked
// the text), and the event-queue slots its character can take: a code-page-932
// character is one or two bytes, one code each.
size_t sequence_length(unsigned char b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }
int slots_of(unsigned char b) { return b < 0x80 ? 1 : 2; }

// VUR_SCRIPT_PATIENCE in tenths of a second, 1 to 36000; 0 when it is not one.
int patience_setting() {
    const char *v = getenv("VUR_SCRIPT_PATIENCE");
    if (!v || !*v) return DEFAULT_PATIENCE_TENTHS;
    char *end = nullptr;
    long n = strtol(v, &end, 10);
    return *end || n < 1 || n > 36000 || strlen(v) > 6 ? 0 : int(n);
}

enum class time_mode { wall, virtual_clock, skip, unknown };

bool gives_input(step_kind k) {
    return k == step_kind::key || k == step_kind::text || k == step_kind::character || k == step_kind::down ||
           k == step_kind::up || k == step_kind::click || k == step_kind::press || k == step_kind::move ||
           k == step_kind::release || k == step_kind::menu;
}

time_mode time_setting() {
    const char *v = getenv("VUR_SCRIPT_TIME");
    if (!v || !*v || strcmp(v, "wall") == 0) return time_mode::wall;
    if (strcmp(v, "virtual") == 0) return time_mode::virtual_clock;
    if (strcmp(v, "skip") == 0) return time_mode::skip;
    return time_mode::unknown;
}

void sleep_ms(uint64_t ms) {
    struct timespec ts = {time_t(ms / 1000), long(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

std::string seconds(int ms) {
    char text[32];
    snprintf(text, sizeof text, ms % 1000 ? "%.1f s" : "%.0f s", ms / 1000.0);
    return text;
}

struct held_key {
    unsigned vk;
    uint64_t next_repeat; // on the script's clock
};

struct player {
    int patience_ms = patience_setting() * 100;
    bool virtual_time = time_setting() != time_mode::wall;
    std::vector<held_key> held;
    bool program_waits = true; // idle when last asked
    int in_flight = 0;         // event-queue slots sent since the program last caught up

    // Waits until the program has caught up with everything sent; false when the
    // window is gone.
    bool catch_up(const step &s) {
        in_flight = 0;
        if (vur_headless::wait_idle(program_waits ? patience_ms : BUSY_LOOK_MS)) {
            program_waits = true;
            return true;
        }
        if (vur_headless::wait_closed(0)) return false;
        if (program_waits)
            say(named(s) + ": the program did not wait for input within " + seconds(patience_ms) +
                "; steps are now played once the window has handled the ones before them");
        program_waits = false;
        return vur_headless::wait_input_handled(patience_ms) || !vur_headless::wait_closed(0);
    }

    // Room for `slots` more before sending them; false when the window is gone.
    bool pace(const step &s, int slots) {
        if (in_flight + slots > IN_FLIGHT_SLOTS && !catch_up(s)) return false;
        in_flight += slots;
        return true;
    }

    // The clock the script's time runs on: the program's own on virtual time.
    uint64_t now() const { return virtual_time ? vur_headless::clock_now() : vur_headless::steady_now(); }

    vur_headless::modifiers held_modifiers() const {
        vur_headless::modifiers m;
        for (const held_key &k : held) {
            if (k.vk == VK_SHIFT) m.shift = true;
            if (k.vk == VK_CONTROL) m.ctrl = true;
        }
        return m;
    }

    bool down(const step &s) {
        if (!pace(s, 1)) return false;
        unsigned vk = unsigned(s.x);
        vur_headless::key_down(vk, held_modifiers());
        for (held_key &k : held)
            if (k.vk == vk) return true; // held already: a repeat
        held.push_back({vk, now() + KEY_REPEAT_DELAY_MS});
        return true;
    }

    void up(const step &s) {
        unsigned vk = unsigned(s.x);
        for (size_t i = 0; i < held.size(); ++i)
            if (held[i].vk == vk) held.erase(held.begin() + long(i));
        vur_headless::key_up(vk, held_modifiers());
    }

    // Sends the repeats of the held keys due by `time`; false when none was.
    bool repeat_keys_due_by(uint64_t time) {
        bool any = false;
        for (held_key &k : held)
            while (k.next_repeat <= time && k.vk != VK_SHIFT && k.vk != VK_CONTROL) {
                vur_headless::key_down(k.vk, held_modifiers());
                ++in_flight;
                k.next_repeat += KEY_REPEAT_MS;
                any = true;
            }
        return any;
    }

    // Moves the script's time on by ms.  On virtual time the clock goes to each
    // due time of the program's timers and of the key repeats in turn, and the
    // program catches up at each; with `to_the_end` it goes on, with no end,
    // while a timer of the program is due (no key repeats then).
    bool advance(const step &s, uint64_t ms, bool to_the_end = false) {
        if (!virtual_time) {
            uint64_t end = now() + ms;
            for (uint64_t t = now(); t < end; t = now()) {
                uint64_t next = end;
                for (const held_key &k : held) next = k.next_repeat < next ? k.next_repeat : next;
                if (next > t) sleep_ms(next - t);
                repeat_keys_due_by(now());
            }
            return true;
        }
        uint64_t target = to_the_end ? UINT64_MAX : vur_headless::clock_now() + ms;
        for (;;) {
            if (!catch_up(s)) return false;
            uint64_t t = vur_headless::clock_now();
            // Repeats due now go after the timers of this time, which have fired.
            if (!to_the_end && repeat_keys_due_by(t)) continue;
            uint64_t next = target, due = 0;
            if (vur_headless::next_timer_due(&due) && due > t && due < next) next = due;
            if (!to_the_end)
                for (const held_key &k : held) next = k.next_repeat < next ? k.next_repeat : next;
            if (next <= t || next == UINT64_MAX) return true;
            vur_headless::set_clock(next);
        }
    }

    // UTF-8 text as typed characters, in pieces that fit what may be in flight.
    bool text(const step &s) {
        const std::string &utf8 = s.argument;
        int lost = 0;
        size_t i = 0;
        while (i < utf8.size()) {
            if (in_flight > IN_FLIGHT_SLOTS - 2 && !catch_up(s)) return false;
            size_t start = i;
            while (i < utf8.size() && in_flight <= IN_FLIGHT_SLOTS - 2) {
                unsigned char b = static_cast<unsigned char>(utf8[i]);
                in_flight += slots_of(b);
                i += sequence_length(b);
            }
            lost += vur_headless::text(utf8.substr(start, i - start));
        }
        if (lost) say(named(s) + ": " + std::to_string(lost) + " character(s) have no Shift_JIS form; typed as '?'");
        return true;
    }
};

void snap(const step &s) {
    if (!begin_file_writes()) return;
    std::string error;
    vur_headless::picture p = vur_headless::client_area();
    if (p.pixels.empty())
        say(named(s) + ": the window is gone");
    else if (!write_png(p, s.argument, &error))
        say(named(s) + ": " + error);
    end_file_writes();
}

// The folders a path's file lies in, made where missing (0777 less the umask),
// as mkdir -p does; one that cannot be made shows in the file's own failure.
void make_folders_of(const std::string &path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
}

std::string expect_write_setting() {
    const char *v = getenv("VUR_EXPECT_WRITE");
    return v ? v : "";
}

// Compares the window with the step's reference; ends the process with
// EXPECT_FAILED_STATUS when they differ or the reference cannot be had.
void expect(const step &s) {
    if (!begin_file_writes()) return;
    const std::string &path = s.argument;
    const std::string setting = expect_write_setting();
    std::string error;
    auto failed = [&](const std::string &why) {
        say(named(s) + ": " + why);
        end_file_writes();
        end_process(EXPECT_FAILED_STATUS);
    };
    vur_headless::picture actual = vur_headless::client_area();
    if (actual.pixels.empty()) {
        end_file_writes();
        say(named(s) + ": the window is gone");
        return;
    }
    vur_headless::picture reference;
    bool missing = false;
    if (!read_reference(path, &reference, &missing, &error)) {
        if (!missing) failed(error);
        if (setting.empty()) failed("the reference " + path + " does not exist (VUR_EXPECT_WRITE=missing writes it)");
        make_folders_of(path);
        if (!write_reference(path, actual, &error)) failed(error);
        say(named(s) + ": wrote the missing reference " + path);
        end_file_writes();
        return;
    }
    difference d = compare_pictures(actual, reference);
    if (d.pixels == 0) {
        end_file_writes();
        return;
    }
    if (setting == "all") {
        if (!write_reference(path, actual, &error)) failed(error);
        say(named(s) + ": replaced the reference " + path + " (" + std::to_string(d.pixels) + " pixels differed)");
        end_file_writes();
        return;
    }
    std::string actual_path = actual_name(path), difference_path = difference_name(path);
    std::string written;
    if (write_reference(actual_path, actual, &error) &&
        write_png(difference_picture(actual, reference), difference_path, &error))
        written = "; wrote " + actual_path + " and " + difference_path;
    else
        written = "; " + error;
    std::string size_note =
        actual.width != reference.width || actual.height != reference.height
            ? " (the reference is " + std::to_string(reference.width) + " x " + std::to_string(reference.height) + ")"
            : "";
    failed(std::to_string(d.pixels) + (d.pixels == 1 ? " pixel differs" : " pixels differ") + " from " + path +
           size_note + ", within x " + std::to_string(d.x0) + ".." + std::to_string(d.x1) + ", y " +
           std::to_string(d.y0) + ".." + std::to_string(d.y1) + written);
}

} // namespace

bool script_settings_ok(std::string *why) {
    std::string v = expect_write_setting();
    if (!v.empty() && v != "missing" && v != "all") {
        *why = "VUR_EXPECT_WRITE=" + v + " is neither missing nor all";
        return false;
    }
    if (time_setting() == time_mode::unknown) {
        *why = std::string("VUR_SCRIPT_TIME=") + getenv("VUR_SCRIPT_TIME") + " is none of wall, virtual and skip";
        return false;
    }
    if (patience_setting() == 0) {
        *why = std::string("VUR_SCRIPT_PATIENCE=") + getenv("VUR_SCRIPT_PATIENCE") +
               " is not a number of tenths of a second from 1 to 36000";
        return false;
    }
    return true;
}

void play_script(const std::vector<step> &steps) {
    vur_headless::wait_window(60000);
    player p;
    for (const auto &s : steps) {
        bool going = true;
        switch (s.kind) {
        case step_kind::snap:
            if ((going = p.catch_up(s))) snap(s);
            break;
        case step_kind::expect:
            if ((going = p.catch_up(s))) expect(s);
            break;
        case step_kind::key:
            if ((going = p.pace(s, 1))) vur_headless::key(s.argument);
            break;
        case step_kind::text:
        case step_kind::character: going = p.text(s); break;
        case step_kind::click:
        case step_kind::press:
        case step_kind::move:
        case step_kind::release:
            if (!(going = p.catch_up(s))) break;
            if (s.kind == step_kind::click) {
                vur_headless::click(s.x, s.y);
                p.in_flight = 6;
            } else {
                if (s.kind == step_kind::press) vur_headless::press(s.x, s.y);
                if (s.kind == step_kind::move) vur_headless::move(s.x, s.y);
                if (s.kind == step_kind::release) vur_headless::release(s.x, s.y);
                p.in_flight = 3;
            }
            break;
        case step_kind::menu:
            if ((going = p.catch_up(s))) vur_headless::menu(s.x);
            break;
        case step_kind::close:
            if ((going = p.catch_up(s))) vur_headless::close();
            break;
        case step_kind::wait: going = p.advance(s, uint64_t(s.x) * 100); break;
        case step_kind::advance: going = p.advance(s, uint64_t(s.x)); break;
        case step_kind::down: going = p.down(s); break;
        case step_kind::up: p.up(s); break;
        }
        // On virtual time the program also catches up with every key and text
        // step before the next: one awake at a due time (polling) would otherwise
        // meet the next step's input early or late, as the machine's load has it.
        if (going && p.virtual_time && gives_input(s.kind)) going = p.catch_up(s);
        if (!going) {
            say(named(s) + ": the window is gone; the rest of the script is not played");
            return;
        }
    }
    if (time_setting() == time_mode::skip && !steps.empty()) p.advance(steps.back(), 0, true);
}

bool script_uses_virtual_time() {
    return time_setting() == time_mode::virtual_clock || time_setting() == time_mode::skip;
}

} // namespace vur_script

// recording.cpp -- VUR_RECORD (see recording.h).
#include "platform/script/recording.h"

#include "files/whole_file.h"
#include "platform/core/backend/key_table.h"
#include "platform/script/script_hooks.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vur_script {

using vur_platform::key_event;
using vur_platform::key_info;
using vur_platform::pointer_kind;

namespace {

std::string point(const char *verb, int x, int y) {
    return std::string(verb) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// A character that a text step holds as itself: not a step separator, not a
// control character (blanks at a step's edges are handled apart).
bool fits_text(const std::string &c) {
    // c is one whole UTF-8 character, never empty. Longer sequences always fit; only single bytes
    // can be separators or control characters.
    unsigned char b = static_cast<unsigned char>(c[0]);
    return c.size() > 1 || (b >= 0x20 && b != 0x7F && c != ";");
}

// The lead byte gives its low 5, 3 or 2-to-3 payload bits by length, and each following byte adds
// 6. For E3 81 82: 0x3, then 0xC1, then 0x3042.
int code_point(const std::string &c) {
    unsigned char b = static_cast<unsigned char>(c[0]);
    if (c.size() == 1) return b;
    int v = b & (c.size() == 2 ? 0x1F : c.size() == 3 ? 0x0F : 0x07);
    for (size_t i = 1; i < c.size(); ++i) v = v << 6 | (static_cast<unsigned char>(c[i]) & 0x3F);
    return v;
}

std::string char_step(int code) {
    char text[32];
    snprintf(text, sizeof text, "char U+%04X\n", unsigned(code));
    return text;
}

bool is_modifier(unsigned vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL; }

} // namespace

// The line end comes first, then one "char U+0020" step for each held blank, because the parser
// trims blanks at a step's edge. With no text open and nothing held it returns an empty string, so
// every other step can call it unconditionally.
std::string script_recording::end_text() {
    std::string out = text_open ? "\n" : "";
    text_open = false;
    for (; held_blanks > 0; --held_blanks) out += char_step(' ');
    return out;
}

std::string script_recording::typed(const std::string &utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        // Only the lead byte decides the length, so the input has to be well-formed UTF-8.
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::string c = utf8.substr(i, n);
        i += n;
        // Whether a blank is inside the step or at its edge is known only when the next event
        // comes, so it is counted and not yet written. Typing "a b" gives "text a", then nothing,
        // then " b".
        if (c == " ") {
            ++held_blanks;
            continue;
        }
        if (!fits_text(c)) {
            out += end_text() + char_step(code_point(c));
            continue;
        }
        if (!text_open) {
            // Blanks held while no step is open would be leading ones; end_text writes them as
            // char steps and zeroes the count, so the line below adds none after "text ".
            out += end_text() + "text ";
            text_open = true;
        }
        out += std::string(size_t(held_blanks), ' ') + c;
        held_blanks = 0;
    }
    return out;
}

std::string script_recording::key_down(const key_event &k) {
    if (k.alt || k.vk == VK_F10 || is_modifier(k.vk)) return ""; // the menu's, or nothing
    const key_info *info = vur_platform::find_key_by_vk(k.vk);
    if (!info || !info->name) return ""; // a key that scripts do not name (the keypad's digits)
    unsigned char replayed[2];
    // Works out which characters a replayed key step would give, to be compared with those that
    // really came with this key.
    int replayed_count = vur_platform::key_chars(k.vk, k.shift, k.ctrl, false, replayed);
    // A key without a character of its own whose replay would give one: its
    // character came as typed text, which is recorded instead.
    if (k.char_count == 0 && replayed_count > 0) return "";
    // Called only after the early returns, so a key that is left out does not break an open text
    // step in two.
    std::string out = end_text();
    // Equal counts and bytes mean that the key step replays faithfully; two counts of zero match
    // as well, which is how keys without characters get recorded by name. Otherwise the codes
    // received are written one by one.
    if (k.char_count == replayed_count && memcmp(k.chars, replayed, size_t(k.char_count)) == 0) {
        out += std::string("key ") + (k.ctrl ? "Ctrl+" : "") + (k.shift ? "Shift+" : "") + info->name + "\n";
    } else {
        for (int i = 0; i < k.char_count; ++i) out += char_step(k.chars[i]);
    }
    return out;
}

std::string script_recording::pointer(pointer_kind kind, int x, int y) {
    switch (kind) {
    case pointer_kind::press: button_down = true; return end_text() + point("press", x, y);
    // A move without the button returns before end_text, so moving the mouse while typing leaves
    // the text step open.
    case pointer_kind::move: return button_down ? end_text() + point("move", x, y) : "";
    case pointer_kind::release: button_down = false; return end_text() + point("release", x, y);
    }
    return "";
}

std::string script_recording::menu(int id) { return end_text() + "menu " + std::to_string(id) + "\n"; }

std::string script_recording::close() { return end_text() + "close\n"; }

namespace {

// Guards file_open, recording_file and the_recording, and keeps the steps in the file in the order
// in which they were made.
pthread_mutex_t recording_mutex = PTHREAD_MUTEX_INITIALIZER;
// Also read without the mutex, so that an event costs one atomic load when nothing is recorded.
std::atomic<bool> recording{false};
bool file_open = false; // the file below is begun and not yet finished
vur_whole_file recording_file;
script_recording *the_recording;

void say(const std::string &text) {
    std::string line = "vur: VUR_RECORD: " + text + "\n";
    if (write(2, line.data(), line.size()) < 0) return;
}

template <class F>
void record(F &&make) {
    if (!recording.load(std::memory_order_acquire)) return;
    pthread_mutex_lock(&recording_mutex);
    // make runs under the mutex because it changes the open step and the held blanks, and its text
    // must reach the file before the next event's.
    std::string text = make(*the_recording);
    // The flag is tested again because finish_recording may have closed the file while this thread
    // waited for the mutex. After a failed write file_open stays set, so finish_recording still
    // tries to commit the file.
    if (recording.load(std::memory_order_acquire) && !vur_file_write(&recording_file, text.data(), text.size())) {
        say(std::string("writing the recording failed: ") + strerror(errno) + "; it stops here");
        recording.store(false, std::memory_order_release);
    }
    pthread_mutex_unlock(&recording_mutex);
}

} // namespace

void start_recording_if_asked() {
    const char *path = getenv("VUR_RECORD");
    if (!path || !*path) return;
    const char *replace = getenv("VUR_RECORD_REPLACE");
    bool may_replace = replace && strcmp(replace, "1") == 0;
    struct stat st;
    pthread_mutex_lock(&recording_mutex);
    bool opened = false;
    // lstat does not follow links, so a dangling one counts as taken. EEXIST is set by hand so
    // that the message below can name VUR_RECORD_REPLACE.
    if (!may_replace && lstat(path, &st) == 0)
        errno = EEXIST; // whatever the name holds, a link that leads nowhere too
    else
        opened = vur_file_begin(&recording_file, path, 0666, VUR_FILE_WRITE_IN_PLACE, "record") == VUR_FILE_OPENED;
    if (!opened) {
        // Saved at once, since building the message can change errno.
        int e = errno;
        say(std::string("cannot write ") + path + ": " + strerror(e) +
            (e == EEXIST ? " (VUR_RECORD_REPLACE=1 replaces it)" : ""));
        // _exit runs no exit handlers, so leaving with the mutex held cannot block one.
        _exit(2);
    }
    file_open = true;
    the_recording = new script_recording();
    // Set last: a thread that sees the flag through an acquire load also sees the file and
    // the_recording ready.
    recording.store(true, std::memory_order_release);
    pthread_mutex_unlock(&recording_mutex);
    // A program that ends by exit() has its recording too (the orderly end
    // finishes it as well).
    atexit(finish_recording);
}

void finish_recording() {
    pthread_mutex_lock(&recording_mutex);
    // Both the orderly end and atexit come here; file_open lets only the first call after a start
    // do the work.
    if (file_open) {
        // Cleared under the mutex, so a thread already waiting in record finds it false and writes
        // nothing to the finished file.
        recording.store(false, std::memory_order_release);
        file_open = false;
        if (!vur_file_commit(&recording_file))
            say(std::string("cannot write ") + recording_file.target + ": " + strerror(errno));
        vur_file_end(&recording_file);
    }
    pthread_mutex_unlock(&recording_mutex);
}

void record_key_down(const key_event &k) {
    record([&](script_recording &r) { return r.key_down(k); });
}

// A snapshot only: the recording can stop right after the load, which is why record tests again
// under the mutex.
bool recording_runs() { return recording.load(std::memory_order_acquire); }

void record_text(const std::string &utf8) {
    if (utf8.empty()) return;
    record([&](script_recording &r) { return r.typed(utf8); });
}

void record_pointer(pointer_kind kind, int x, int y) {
    record([&](script_recording &r) { return r.pointer(kind, x, y); });
}

void record_menu(int id) {
    record([&](script_recording &r) { return r.menu(id); });
}

void record_close() {
    record([&](script_recording &r) { return r.close(); });
}

} // namespace vur_script

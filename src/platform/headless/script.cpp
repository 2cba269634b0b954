// script.cpp -- the VUR_SCRIPT parser (see script.h).
#include "platform/headless/script.h"

#include "platform/core/keyboard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vur_script {

namespace {

// A carriage return counts as blank so that a script with CRLF line ends parses: parse_script cuts
// at the newline and trim takes off the '\r' left before it.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

std::vector<std::string> words(const std::string &s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !blank(s[i])) ++i;
        // Blanks at the end of s leave start at s.size(); the test keeps them from adding an empty
        // word.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Leaves *out alone unless the whole of s is a number from lo to hi.
bool integer(const std::string &s, long lo, long hi, int *out) {
    if (s.empty() || s.size() > 12) return false;
    char *end = nullptr;
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    // *end is nonzero when something follows the digits ("12x") or when there are none ("-").
    // errno, cleared above because strtol sets it only on failure, catches values too big for a
    // long.
    if (errno || *end || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

bool valid_utf8(const std::string &s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // C0 and C1 could only start an overlong form of a character below 0x80. The length test
        // comes before the loop below, which would otherwise read past the end of a sequence cut
        // short.
        if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The key names a script may use: the table's, without Alt.
bool key_name_ok(const std::string &name, std::string *why) {
    std::string rest = name;
    bool shift = false, ctrl = false;
    // Takes prefixes off the front in either order, each at most once: "Shift+Ctrl+X" leaves "X"
    // to look up. A prefix with nothing after it is not stripped and goes to the table as a name.
    for (;;) {
        bool is_shift = rest.compare(0, 6, "Shift+") == 0 && rest.size() > 6;
        bool is_ctrl = rest.compare(0, 5, "Ctrl+") == 0 && rest.size() > 5;
        if (!is_shift && !is_ctrl) break;
        bool &seen = is_shift ? shift : ctrl;
        if (seen) {
            *why = std::string("prefix ") + (is_shift ? "Shift+" : "Ctrl+") + " given twice";
            return false;
        }
        seen = true;
        rest.erase(0, is_shift ? 6 : 5);
    }
    const vur_platform::key_info *k = vur_platform::find_key_by_name(rest.c_str());
    if (!k || rest == "Alt") {
        *why = "unknown key name \"" + rest + "\"";
        return false;
    }
    return true;
}

// Parses one non-empty step; false with *why set when it is bad.
bool parse_step(const std::string &text, step *out, std::string *why) {
    // The caller passes trimmed, non-empty text, so w[0] exists and the verb stands at the very
    // start of it.
    std::vector<std::string> w = words(text);
    const std::string &verb = w[0];
    // The rest is cut from the text itself, not joined from the words, so that blanks inside it
    // survive: "text a  b" keeps both.
    std::string rest = trim(text.substr(text.find(verb) + verb.size()));
    struct verb_info {
        const char *name;
        step_kind kind;
    };
    static const verb_info verbs[] = {
        {"snap", step_kind::snap},   {"key", step_kind::key},         {"text", step_kind::text},
        {"click", step_kind::click}, {"press", step_kind::press},     {"move", step_kind::move},
        {"release", step_kind::release}, {"menu", step_kind::menu},   {"close", step_kind::close},
        {"wait", step_kind::wait},
    };
    const verb_info *v = nullptr;
    for (const auto &x : verbs)
        if (verb == x.name) v = &x;
    if (!v) {
        *why = "unknown step \"" + verb + "\"";
        return false;
    }
    out->kind = v->kind;
    switch (v->kind) {
    case step_kind::snap:
        // The comma operator stores the message first and then returns false; the other refusals
        // below use the same form.
        if (rest.empty()) return *why = "snap needs a file name", false;
        out->argument = rest;
        return true;
    case step_kind::text:
        if (rest.empty()) return *why = "text needs the text to type", false;
        if (!valid_utf8(rest)) return *why = "text is not valid UTF-8", false;
        out->argument = rest;
        return true;
    case step_kind::key:
        if (w.size() != 2) return *why = "key needs one key name", false;
        if (!key_name_ok(w[1], why)) return false;
        out->argument = w[1];
        return true;
    case step_kind::click:
    case step_kind::press:
    case step_kind::move:
    case step_kind::release:
        if (w.size() != 3 || !integer(w[1], -32768, 32767, &out->x) || !integer(w[2], -32768, 32767, &out->y))
            return *why = verb + " needs two whole numbers X Y", false;
        return true;
    case step_kind::menu:
        if (w.size() != 2 || !integer(w[1], 0, 65535, &out->x)) return *why = "menu needs an id from 0 to 65535", false;
        return true;
    case step_kind::close:
        if (w.size() != 1) return *why = "close takes nothing after it", false;
        return true;
    case step_kind::wait:
        // The player splits the tenths into seconds and nanoseconds: 25 becomes 2 s and 500000000
        // ns. The upper bound of 36000 is one hour.
        if (w.size() != 2 || !integer(w[1], 0, 36000, &out->x))
            return *why = "wait needs tenths of a second from 0 to 36000", false;
        return true;
    }
    return false;
}

} // namespace

// All or nothing: a bad step empties the list and sets error, and ok is set only after the last
// piece has parsed. A text with no steps is valid and gives an empty list.
parse_result parse_script(const std::string &text) {
    parse_result r;
    size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        // A semicolon separates steps wherever it stands, with no way to escape it, so a text step
        // cannot contain one.
        size_t end = text.find_first_of(";\n", start);
        if (end == std::string::npos) end = text.size();
        std::string piece = trim(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        // Only pieces with content are counted, so in "close;;wait 5" the wait is step 2 in
        // messages.
        ++number;
        // Number parsing and the key lookup work on c_str() and would stop at a zero byte,
        // accepting a step whose tail they never saw.
        if (piece.find('\0') != std::string::npos) {
            r.error = "step " + std::to_string(number) + ": contains a zero byte";
            r.steps.clear();
            return r;
        }
        step s{};
        std::string why;
        if (!parse_step(piece, &s, &why)) {
            r.error = "step " + std::to_string(number) + " \"" + piece + "\": " + why;
            r.steps.clear();
            return r;
        }
        r.steps.push_back(s);
    }
    r.ok = true;
    return r;
}

} // namespace vur_script

// script.cpp -- the VUR_SCRIPT parser (see script.h).
#include "platform/script/script.h"

#include "platform/core/backend/key_table.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace vur_script {

namespace {

// A carriage return counts as a blank, so a script with CRLF line ends parses like one with LF
// alone. The newline is left out because parse_script has already split the text at it.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Narrows [a, b) from both ends. When everything is blank, a meets b and the result is empty,
// which parse_script takes as a step to skip.
std::string trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Runs of blanks separate words, so no word is ever empty. Parsers of fixed-form steps compare the
// count with the verb included: w.size() == 3 means a verb and two arguments.
std::vector<std::string> words(const std::string &s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !blank(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Whole-string decimal parse with inclusive bounds; *out is written only on success, so a caller's
// default survives a refusal.
bool integer(const std::string &s, long lo, long hi, int *out) {
    // The empty string needs its own test: strtol would give 0 with *end at the terminator, which
    // passes the checks below wherever lo <= 0. The length limit counts leading zeros too.
    if (s.empty() || s.size() > 12) return false;
    char *end = nullptr;
    errno = 0;
    long v = strtol(s.c_str(), &end, 10);
    // errno catches a number too big for long, and *end catches trailing characters, as in "12px".
    // *end finds the true end only because parse_script has refused zero bytes.
    if (errno || *end || v < lo || v > hi) return false;
    *out = int(v);
    return true;
}

bool valid_utf8(const std::string &s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the lead byte's high bits. A continuation byte (80..BF)
        // or one from F8 up gives 0, which the next line refuses.
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // C0 and C1 could only start overlong forms of ASCII. The size test must come before the
        // loop reads s[i + k]: E2 82 at the end of the text needs three bytes and has two.
        if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The strict > refuses a name that is nothing but the suffix, such as ".png", and keeps the
// pointer arithmetic inside the string.
bool ends_with_either_case(const std::string &s, const char *suffix) {
    size_t n = strlen(suffix);
    return s.size() > n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// A code point written in decimal or as U+hex; never 0 (it ends a C string) nor
// a surrogate (no character).
bool code_point(const std::string &s, int *out) {
    int v = 0;
    if (s.size() > 2 && (s[0] == 'U' || s[0] == 'u') && s[1] == '+') {
        // At most six hex digits after "U+", so v stays within 0xFFFFFF and cannot overflow int
        // before the range check below.
        if (s.size() > 8) return false;
        for (size_t i = 2; i < s.size(); ++i) {
            if (!isxdigit(static_cast<unsigned char>(s[i]))) return false;
            // For U+3B: 3, then 3 * 16 + 11 = 59, the code of ';'.
            v = v * 16 + (isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : (tolower(s[i]) - 'a' + 10));
        }
    } else if (!integer(s, 1, 0x10FFFF, &v)) {
        return false;
    }
    // Both spellings meet here: the hex branch has no range check of its own, and the decimal one
    // has not yet excluded surrogates.
    if (v < 1 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    *out = v;
    return true;
}

// Expects a value code_point has accepted. Each continuation byte carries six bits, and the lead
// byte carries what is left: 0x20AC has 2, 0x02 and 0x2C, giving E2 82 AC.
std::string utf8_of(int c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string lower(const std::string &s) {
    std::string out = s;
    for (char &c : out) c = char(tolower(static_cast<unsigned char>(c)));
    return out;
}

// Levenshtein's distance between two words, ignoring letter case.
size_t edits_between(const std::string &a, const std::string &b) {
    // Lowered byte by byte, so distances count bytes, not characters, when a word is not ASCII.
    std::string x = lower(a), y = lower(b);
    // One row of the table is enough: before pass i, row[j] is the distance from the first i - 1
    // bytes of x to the first j of y.
    std::vector<size_t> row(y.size() + 1);
    for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= y.size(); ++j) {
            // Saved before it is overwritten, because it is the diagonal neighbour of the next
            // column. Two swapped letters cost two edits: "Retrun" to "Return" is 2.
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// A word people may write and the name it stands for here. nearest_name returns `meant` as it is,
// so it must be spelt exactly as the parser accepts it.
struct other_name {
    const char *said;
    const char *meant;
};

// What a misspelt word most likely meant: a name of `names` in another letter
// case, the name that another common name stands for, or the name fewest edits
// away (one for a word of three to five characters, two for a longer one; none
// for a shorter one, where every name would be near).  Empty when none is near.
std::string nearest_name(const std::string &word, const std::vector<std::string> &names, const other_name *others,
                         size_t other_count) {
    for (const auto &n : names)
        if (lower(n) == lower(word)) return n;
    for (size_t i = 0; i < other_count; ++i)
        if (lower(others[i].said) == lower(word)) return others[i].meant;
    // best starts one above the limit, so the strict comparison below accepts a distance equal to
    // the limit and, on a tie, keeps the earlier name. "Retrun" has six characters: allowed is 2,
    // best starts at 3, and "Return" at distance 2 is taken.
    size_t allowed = word.size() < 3 ? 0 : word.size() < 6 ? 1 : 2, best = allowed + 1;
    std::string found;
    for (const auto &n : names) {
        size_t d = edits_between(word, n);
        if (d < best) best = d, found = n;
    }
    return found;
}

// An empty name gives an empty string, so callers can append the result without testing it.
std::string suggestion(const std::string &name) { return name.empty() ? "" : " (did you mean \"" + name + "\"?)"; }

// The names a key is known by elsewhere.
const other_name other_key_names[] = {
    {"Enter", "Return"},   {"Esc", "Escape"},      {"Del", "Delete"},       {"Ins", "Insert"},   {"PgUp", "PageUp"},
    {"PgDn", "PageDown"},  {"PgDown", "PageDown"}, {"Bksp", "BackSpace"},   {"Control", "Ctrl"}, {"Caps", "CapsLock"},
    {"Spacebar", "Space"}, {"ArrowLeft", "Left"},  {"ArrowRight", "Right"}, {"ArrowUp", "Up"},   {"ArrowDown", "Down"},
};

// The key nearest to a name the table does not know (after the prefixes): a
// capital letter is the letter with Shift+.
std::string nearest_key(const std::string &prefixes, const std::string &name) {
    // "Ctrl+A" comes back as "Shift+Ctrl+a". With Shift+ already given, the search below finds the
    // small letter instead, since it ignores case.
    if (name.size() == 1 && isupper(static_cast<unsigned char>(name[0])) &&
        prefixes.find("Shift+") == std::string::npos)
        return "Shift+" + prefixes + lower(name);
    std::vector<std::string> names;
    size_t count = 0;
    const vur_platform::key_info *table = vur_platform::key_table(&count);
    for (size_t i = 0; i < count; ++i)
        if (table[i].name && strcmp(table[i].name, "Alt") != 0) names.push_back(table[i].name);
    std::string found = nearest_name(name, names, other_key_names, sizeof other_key_names / sizeof other_key_names[0]);
    return found.empty() ? "" : prefixes + found;
}

// The key names a script may use: the table's, without Alt.
bool key_name_ok(const std::string &name, std::string *why) {
    std::string rest = name;
    bool shift = false, ctrl = false;
    for (;;) {
        // The size test leaves a bare "Shift+" whole, so it is reported as an unknown name rather
        // than as an empty one.
        bool is_shift = rest.compare(0, 6, "Shift+") == 0 && rest.size() > 6;
        bool is_ctrl = rest.compare(0, 5, "Ctrl+") == 0 && rest.size() > 5;
        if (!is_shift && !is_ctrl) break;
        // A reference, so that setting `seen` below marks the flag of the prefix just found; its
        // second appearance then fails.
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
        // The front of `name` that was stripped off is exactly its prefixes, and they go back into
        // the suggestion: "Ctrl+Enter" suggests "Ctrl+Return".
        if (rest != "Alt") *why += suggestion(nearest_key(name.substr(0, name.size() - rest.size()), rest));
        return false;
    }
    return true;
}

// Parses one non-empty step; false with *why set when it is bad.
bool parse_step(const std::string &text, step *out, std::string *why) {
    // The caller's text is trimmed and not empty, so w[0] exists.
    std::vector<std::string> w = words(text);
    const std::string &verb = w[0];
    // Cut from the original text rather than rebuilt from w, so blanks inside a file name or typed
    // text are kept as written.
    std::string rest = trim(text.substr(text.find(verb) + verb.size()));
    struct verb_info {
        const char *name;
        step_kind kind;
    };
    static const verb_info verbs[] = {
        {"snap", step_kind::snap},   {"expect", step_kind::expect},  {"key", step_kind::key},
        {"text", step_kind::text},   {"char", step_kind::character}, {"click", step_kind::click},
        {"press", step_kind::press}, {"move", step_kind::move},      {"release", step_kind::release},
        {"menu", step_kind::menu},   {"close", step_kind::close},    {"wait", step_kind::wait},
        {"down", step_kind::down},   {"up", step_kind::up},          {"advance", step_kind::advance},
    };
    const verb_info *v = nullptr;
    // Verbs match in exact letter case; "Snap" is refused, with "snap" suggested.
    for (const auto &x : verbs)
        if (verb == x.name) v = &x;
    if (!v) {
        static const other_name other_verbs[] = {{"type", "text"}, {"sleep", "wait"}, {"pause", "wait"}};
        std::vector<std::string> names;
        for (const auto &x : verbs) names.push_back(x.name);
        *why = "unknown step \"" + verb + "\"" +
               suggestion(nearest_name(verb, names, other_verbs, sizeof other_verbs / sizeof other_verbs[0]));
        return false;
    }
    out->kind = v->kind;
    switch (v->kind) {
    case step_kind::snap:
        // The comma operator sets *why and then returns false; the refusals below use the same
        // form.
        if (rest.empty()) return *why = "snap needs a file name", false;
        out->argument = rest;
        return true;
    case step_kind::expect:
        if (rest.empty()) return *why = "expect needs a file name", false;
        if (!ends_with_either_case(rest, ".png") && !ends_with_either_case(rest, ".qim"))
            return *why = "expect needs a picture named .png or .qim", false;
        out->argument = rest;
        return true;
    case step_kind::character: {
        int code = 0;
        if (w.size() != 2 || !code_point(w[1], &code))
            return *why = "char needs one Unicode code point (59 or U+3B), not a surrogate", false;
        out->argument = utf8_of(code);
        // The player types `argument`, through the same path as a text step; x keeps the number
        // itself.
        out->x = code;
        return true;
    }
    case step_kind::text:
        if (rest.empty()) return *why = "text needs the text to type", false;
        // The player steps through this text by lead bytes alone, so each sequence must have the
        // length its lead byte announces.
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
        // The bounds are those of a signed 16-bit number, so negative coordinates are accepted.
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
        // The player multiplies by 100, so the longest wait is 3600000 ms, the same limit as
        // advance.
        if (w.size() != 2 || !integer(w[1], 0, 36000, &out->x))
            return *why = "wait needs tenths of a second from 0 to 36000", false;
        return true;
    case step_kind::down:
    case step_kind::up: {
        if (w.size() != 2) return *why = verb + " needs one key name", false;
        const vur_platform::key_info *k = vur_platform::find_key_by_name(w[1].c_str());
        if (!k || w[1] == "Alt" || w[1] == "CapsLock") {
            // Alt and CapsLock are in the table, so they get a reason instead of a suggestion.
            std::string near = k ? "" : nearest_key("", w[1]);
            if (near.rfind("Shift+", 0) == 0) near.erase(0, 6); // a held key is named without its Shift
            // A reason only where one applies: a key that cannot be held, or a prefix.
            std::string reason;
            if (k)
                reason = " (" + verb + " takes neither Alt nor CapsLock)";
            else if (w[1].find('+') != std::string::npos)
                reason = " (" + verb + " takes a name without prefixes)";
            *why = "unknown key name \"" + w[1] + "\"" + reason + suggestion(near);
            return false;
        }
        out->argument = w[1];
        // The player tracks held keys by this code: `up` drops the held entry whose code equals
        // its own.
        out->x = int(k->vk);
        return true;
    }
    case step_kind::advance:
        if (w.size() != 2 || !integer(w[1], 0, 3600000, &out->x))
            return *why = "advance needs milliseconds from 0 to 3600000", false;
        return true;
    }
    // Every step_kind above returns from its case. A new kind needs a case there, or its steps
    // fail here with no reason given.
    return false;
}

} // namespace

// Stops at the first bad step and returns no steps at all, so a script is never half accepted.
// Text without any step is valid and gives an empty list.
parse_result parse_script(const std::string &text) {
    parse_result r;
    size_t start = 0;
    int number = 0;
    // <= lets an empty text or a trailing separator make one last pass with an empty piece; start
    // then becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        // The split comes before any verb is looked at, so a ';' ends even a text step.
        size_t end = text.find_first_of(";\n", start);
        if (end == std::string::npos) end = text.size();
        std::string piece = trim(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        // Only non-empty pieces count: in "snap a.png;;close", close is step 2.
        ++number;
        // Checked before parsing because the helpers pass c_str() to C functions that stop at a
        // zero byte and would judge only the part before it. The message leaves the piece out.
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
        s.number = number;
        s.text = piece;
        r.steps.push_back(s);
    }
    r.ok = true;
    return r;
}

} // namespace vur_script

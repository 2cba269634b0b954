// script_fuzz.cpp -- the VUR_SCRIPT parser on any bytes.
//
// Half of the inputs are taken as script text as they are: the parser must not
// crash, must either give steps or an error (never both), and every step it gives
// must be well formed; writing those steps out again in the plain form and parsing
// that must give the same steps.  The other half build a script from valid steps
// with random blanks, separators and empty steps between them: it must parse, to
// exactly the steps it was built from.
#include "fuzz_support.h"
#include "platform/core/backend/key_table.h"
#include "platform/script/script.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

using vur_script::parse_result;
using vur_script::parse_script;
using vur_script::step;
using vur_script::step_kind;

namespace {

bool same(const step &a, const step &b) {
    return a.kind == b.kind && a.argument == b.argument && a.x == b.x && a.y == b.y;
}

bool same_steps(const std::vector<step> &a, const std::vector<step> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

const char *verb_of(step_kind k) {
    switch (k) {
    case step_kind::snap: return "snap";
    case step_kind::expect: return "expect";
    case step_kind::key: return "key";
    case step_kind::text: return "text";
    case step_kind::character: return "char";
    case step_kind::click: return "click";
    case step_kind::press: return "press";
    case step_kind::move: return "move";
    case step_kind::release: return "release";
    case step_kind::menu: return "menu";
    case step_kind::close: return "close";
    case step_kind::wait: return "wait";
    }
    std::abort();
}

std::string written(const step &s) {
    std::string out = verb_of(s.kind);
    switch (s.kind) {
    case step_kind::snap:
    case step_kind::expect:
    case step_kind::key:
    case step_kind::text: return out + " " + s.argument;
    case step_kind::character: return out + " " + std::to_string(s.x);
    case step_kind::click:
    case step_kind::press:
    case step_kind::move:
    case step_kind::release: return out + " " + std::to_string(s.x) + " " + std::to_string(s.y);
    case step_kind::menu:
    case step_kind::wait: return out + " " + std::to_string(s.x);
    case step_kind::close: return out;
    }
    std::abort();
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The key name after its Shift+ and Ctrl+ prefixes, each at most once.
bool key_name_well_formed(const std::string &name) {
    std::string rest = name;
    bool shift = false, ctrl = false;
    for (;;) {
        if (rest.compare(0, 6, "Shift+") == 0 && rest.size() > 6 && !shift) {
            shift = true;
            rest.erase(0, 6);
        } else if (rest.compare(0, 5, "Ctrl+") == 0 && rest.size() > 5 && !ctrl) {
            ctrl = true;
            rest.erase(0, 5);
        } else {
            break;
        }
    }
    return rest != "Alt" && vur_platform::find_key_by_name(rest.c_str()) != nullptr;
}

void check_step(const step &s) {
    const std::string &a = s.argument;
    // A step's text never holds a step separator, except a character typed by
    // its code point: "char 59" and "char 10" are how a script types ; and a newline.
    if (a.find('\0') != std::string::npos) std::abort();
    if (s.kind != step_kind::character && a.find_first_of(";\n") != std::string::npos) std::abort();
    switch (s.kind) {
    case step_kind::snap:
    case step_kind::text:
        if (a.empty() || blank(a.front()) || blank(a.back())) std::abort();
        break;
    case step_kind::expect:
        if (a.size() < 5 || blank(a.front()) || blank(a.back()) ||
            (strcasecmp(a.c_str() + a.size() - 4, ".png") != 0 && strcasecmp(a.c_str() + a.size() - 4, ".qim") != 0))
            std::abort();
        break;
    case step_kind::character:
        if (s.x < 1 || s.x > 0x10FFFF || (s.x >= 0xD800 && s.x <= 0xDFFF) || a.empty() || a.size() > 4) std::abort();
        break;
    case step_kind::key:
        if (a.empty() || a.find_first_of(" \t\r") != std::string::npos || !key_name_well_formed(a)) std::abort();
        break;
    case step_kind::click:
    case step_kind::press:
    case step_kind::move:
    case step_kind::release:
        if (s.x < -32768 || s.x > 32767 || s.y < -32768 || s.y > 32767) std::abort();
        break;
    case step_kind::menu:
        if (s.x < 0 || s.x > 65535) std::abort();
        break;
    case step_kind::wait:
        if (s.x < 0 || s.x > 36000) std::abort();
        break;
    case step_kind::close: break;
    }
}

void check_raw(const std::string &text) {
    parse_result r = parse_script(text);
    if (!r.ok) {
        if (r.error.empty() || !r.steps.empty()) std::abort();
        return;
    }
    if (!r.error.empty()) std::abort();
    size_t pieces = 1;
    for (char c : text) pieces += c == ';' || c == '\n';
    if (r.steps.size() > pieces) std::abort();
    std::string again;
    for (const step &s : r.steps) {
        check_step(s);
        again += written(s) + "\n";
    }
    parse_result second = parse_script(again);
    if (!second.ok || !same_steps(second.steps, r.steps)) std::abort();
}

// The shared reader, with numbers in a range besides.
struct input : fuzz_support::reader {
    int number(int lo, int hi) {
        uint32_t v = uint32_t(byte()) << 16 | uint32_t(byte()) << 8 | byte();
        return lo + int(v % uint32_t(hi - lo + 1));
    }
};

std::string blanks(input &in) {
    static const char kinds[] = {' ', '\t', '\r'};
    std::string out;
    for (int n = in.byte() % 3; n > 0; --n) out += kinds[in.byte() % 3];
    return out;
}

// A word of visible bytes (no blank, separator or zero), sometimes with UTF-8.
std::string word(input &in) {
    static const char *pieces[] = {"a", "Z", "0", ".", "/", "png", "\xe3\x81\x82", "\xc3\xa9", "+", "-", "#"};
    std::string out;
    for (int n = 1 + in.byte() % 4; n > 0; --n) out += pieces[in.byte() % 11];
    return out;
}

void check_built(input &in) {
    size_t key_count = 0;
    const vur_platform::key_info *keys = vur_platform::key_table(&key_count);
    std::string text;
    std::vector<step> expected;
    for (int n = in.byte() % 12; n > 0 && in.left; --n) {
        step s{};
        s.kind = step_kind(in.byte() % 12);
        switch (s.kind) {
        case step_kind::snap:
        case step_kind::expect:
        case step_kind::text: {
            s.argument = word(in);
            for (int more = in.byte() % 3; more > 0; --more) s.argument += blanks(in) + " " + word(in);
            if (s.kind == step_kind::expect) s.argument += in.byte() % 2 ? ".png" : ".QIM";
            break;
        }
        case step_kind::character: {
            s.x = in.number(1, 0x10FFFF - 0x800);
            if (s.x >= 0xD800) s.x += 0x800; // past the surrogates
            // The argument the parser gives is the character in UTF-8.
            s.argument = parse_script("char " + std::to_string(s.x)).steps.at(0).argument;
            break;
        }
        case step_kind::key: {
            const char *named = keys[in.byte() % key_count].name; // null: a key scripts do not name
            std::string name = named ? named : "Tab";
            if (name == "Alt") name = "Tab";
            uint8_t mods = in.byte() % 4;
            if (mods == 1) name = "Shift+" + name;
            if (mods == 2) name = "Ctrl+" + name;
            if (mods == 3) name = in.byte() % 2 ? "Ctrl+Shift+" + name : "Shift+Ctrl+" + name;
            s.argument = name;
            break;
        }
        case step_kind::click:
        case step_kind::press:
        case step_kind::move:
        case step_kind::release:
            s.x = in.number(-32768, 32767);
            s.y = in.number(-32768, 32767);
            break;
        case step_kind::menu: s.x = in.number(0, 65535); break;
        case step_kind::wait: s.x = in.number(0, 36000); break;
        case step_kind::close: break;
        }
        expected.push_back(s);
        // The step with blanks around it and between its words.
        std::string plain = written(s);
        std::string spaced;
        for (size_t i = 0; i < plain.size(); ++i) {
            spaced += plain[i];
            if (plain[i] == ' ' && s.kind != step_kind::text && s.kind != step_kind::snap &&
                s.kind != step_kind::expect)
                spaced += blanks(in);
        }
        if (s.kind == step_kind::text || s.kind == step_kind::snap || s.kind == step_kind::expect) {
            // Only the blanks after the verb are free; inside the argument they count.
            size_t cut = plain.find(' ');
            spaced = plain.substr(0, cut) + " " + blanks(in) + plain.substr(cut + 1);
        }
        text += blanks(in) + spaced + blanks(in);
        for (int seps = 1 + in.byte() % 3; seps > 0; --seps) text += in.byte() % 2 ? ";" : "\n";
    }
    parse_result r = parse_script(text);
    if (!r.ok || !same_steps(r.steps, expected)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        input in{{data + 1, size - 1}};
        check_built(in);
    } else {
        check_raw(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
    }
    return 0;
}

// wayland_desktop.cpp -- the end-to-end tests' desktop under a headless sway:
// windows from sway's tree (swaymsg), keys and text through a virtual keyboard of our own
// with a real keymap (wlkeyboard; wtype without it), the pointer
// through a virtual pointer of our own (wlpointer), pictures through grim, a polite close through
// sway's kill (the toplevel's close request).  A window is named by sway's
// container id.
#include "wayland_desktop.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

extern char **environ;

namespace e2e {
namespace wayland {
namespace {

// Just enough JSON for sway's tree: objects, arrays, strings, numbers, literals.
struct Json {
    std::string scalar; // strings unquoted; numbers and literals as written
    std::map<std::string, Json> fields;
    std::vector<Json> items;
};

struct Parser {
    const std::string &s;
    size_t at = 0;
    void space() {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) at++;
    }
    std::string string() {
        std::string out;
        at++; // the opening quote
        while (at < s.size() && s[at] != '"') {
            if (s[at] == '\\' && at + 1 < s.size()) {
                at++;
                char c = s[at];
                if (c == 'n')
                    out += '\n';
                else if (c == 'u') {
                    out += '?'; // titles in these tests are ASCII
                    at += 4;
                } else
                    out += c;
            } else
                out += s[at];
            at++;
        }
        at++;
        return out;
    }
    Json value() {
        Json v;
        space();
        if (at >= s.size()) return v;
        if (s[at] == '{') {
            at++;
            for (;;) {
                space();
                if (at >= s.size() || s[at] == '}') break;
                std::string key = string();
                space();
                at++; // ':'
                v.fields[key] = value();
                space();
                if (at < s.size() && s[at] == ',') at++;
            }
            at++;
        } else if (s[at] == '[') {
            at++;
            for (;;) {
                space();
                if (at >= s.size() || s[at] == ']') break;
                v.items.push_back(value());
                space();
                if (at < s.size() && s[at] == ',') at++;
            }
            at++;
        } else if (s[at] == '"') {
            v.scalar = string();
        } else {
            size_t begin = at;
            while (at < s.size() && s[at] != ',' && s[at] != '}' && s[at] != ']' &&
                   !std::isspace(static_cast<unsigned char>(s[at])))
                at++;
            v.scalar = s.substr(begin, at - begin);
        }
        return v;
    }
};

void collect_views(const Json &node, std::vector<View> &out) {
    auto pid = node.fields.find("pid");
    if (pid != node.fields.end() && !pid->second.scalar.empty() && pid->second.scalar != "null") {
        View v;
        v.id = node.fields.count("id") ? node.fields.at("id").scalar : "";
        v.title = node.fields.count("name") ? node.fields.at("name").scalar : "";
        v.pid = std::atoi(pid->second.scalar.c_str());
        if (node.fields.count("rect")) {
            const Json &r = node.fields.at("rect");
            auto num = [&](const char *k) { return r.fields.count(k) ? std::atoi(r.fields.at(k).scalar.c_str()) : 0; };
            v.x = num("x");
            v.y = num("y");
            v.width = num("width");
            v.height = num("height");
        }
        v.focused = node.fields.count("focused") && node.fields.at("focused").scalar == "true";
        out.push_back(v);
    }
    for (const char *list : {"nodes", "floating_nodes"}) {
        auto it = node.fields.find(list);
        if (it == node.fields.end()) continue;
        for (const Json &child : it->second.items) collect_views(child, out);
    }
}

int scale = 1;

// A resident input tool of our own: the virtual pointer (wlpointer) and the
// virtual keyboard with a real keymap (wlkeyboard), each started at its first
// command and fed one command a line, each answered with one line.
struct ResidentTool {
    const char *path;
    pid_t pid = -1;
    FILE *in = nullptr;
    FILE *out = nullptr;
};
ResidentTool pointer_tool{E2E_WLPOINTER};
ResidentTool keyboard_tool{E2E_WLKEYBOARD};

bool start_tool(ResidentTool &tool) {
    if (tool.in) return true;
    std::string path = tool.path;
    if (path.empty() || tool.pid == 0) return false;
    int to[2], from[2];
    if (pipe2(to, O_CLOEXEC) != 0) return false;
    if (pipe2(from, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from[1], 1);
    char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
    int failed = posix_spawn(&tool.pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to[0]);
    close(from[1]);
    if (failed) {
        close(to[1]);
        close(from[0]);
        tool.pid = 0; // not tried again
        return false;
    }
    tool.in = fdopen(to[1], "w");
    tool.out = fdopen(from[0], "r");
    char line[64];
    if (!fgets(line, sizeof line, tool.out)) { // "ready"
        fclose(tool.in);
        fclose(tool.out);
        tool.in = tool.out = nullptr;
        tool.pid = 0;
        return false;
    }
    // The program's window learns of the new device from the seat first.
    usleep(100000);
    return true;
}

// Sends one command; true when the tool carried it out ("ok").
bool tool_command(ResidentTool &tool, const std::string &command) {
    if (!start_tool(tool)) return false;
    std::fprintf(tool.in, "%s\n", command.c_str());
    std::fflush(tool.in);
    char line[64];
    return fgets(line, sizeof line, tool.out) && std::strncmp(line, "ok", 2) == 0;
}

void pointer_command(const std::string &command) { tool_command(pointer_tool, command); }

// The keyboard, started and made the seat's current one: the seat hands the
// program a keyboard's keymap when that keyboard first sends a key, so a Shift
// tapped first makes the program read the keys that follow with our keymap.
bool start_keyboard() {
    if (keyboard_tool.in) return true;
    if (!start_tool(keyboard_tool)) return false;
    tool_command(keyboard_tool, "tap Shift_L");
    usleep(100000);
    return true;
}

// xdotool's chords as wlkeyboard's commands: the modifier keys pressed around
// each key as on a keyboard.
std::vector<std::string> keyboard_commands(const std::string &names) {
    static const std::map<std::string, std::string> modifier_keys = {
        {"shift", "Shift_L"}, {"ctrl", "Control_L"}, {"alt", "Alt_L"}};
    std::istringstream in(names);
    std::vector<std::string> commands;
    std::string chord;
    while (in >> chord) {
        std::vector<std::string> held;
        size_t from = 0, plus;
        while ((plus = chord.find('+', from)) != std::string::npos && plus + 1 < chord.size()) {
            auto m = modifier_keys.find(chord.substr(from, plus - from));
            held.push_back(m == modifier_keys.end() ? chord.substr(from, plus - from) : m->second);
            from = plus + 1;
        }
        for (const std::string &m : held) commands.push_back("down " + m);
        commands.push_back("tap " + chord.substr(from));
        for (auto m = held.rbegin(); m != held.rend(); ++m) commands.push_back("up " + *m);
    }
    return commands;
}

// A layout position as the tool's absolute motion takes it.
std::string move_to(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(2048 / scale) + " " +
           std::to_string(1536 / scale);
}

// What Shift makes of a key on a US keyboard, by key symbol name.  wtype's keymap
// gives each symbol a key of one level, so Shift has to be applied here, as the
// X server's keyboard map applies it for xdotool.
std::string shifted(const std::string &key) {
    static const std::map<std::string, std::string> table = {{"1", "exclam"},
                                                             {"2", "at"},
                                                             {"3", "numbersign"},
                                                             {"4", "dollar"},
                                                             {"5", "percent"},
                                                             {"6", "asciicircum"},
                                                             {"7", "ampersand"},
                                                             {"8", "asterisk"},
                                                             {"9", "parenleft"},
                                                             {"0", "parenright"},
                                                             {"minus", "underscore"},
                                                             {"equal", "plus"},
                                                             {"bracketleft", "braceleft"},
                                                             {"bracketright", "braceright"},
                                                             {"backslash", "bar"},
                                                             {"semicolon", "colon"},
                                                             {"apostrophe", "quotedbl"},
                                                             {"grave", "asciitilde"},
                                                             {"comma", "less"},
                                                             {"period", "greater"},
                                                             {"slash", "question"}};
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return std::string(1, static_cast<char>(key[0] - 32));
    auto it = table.find(key);
    return it == table.end() ? key : it->second;
}

} // namespace

std::vector<View> views() {
    std::string tree = shell("swaymsg -r -t get_tree 2>/dev/null");
    Parser p{tree};
    std::vector<View> out;
    collect_views(p.value(), out);
    return out;
}

bool view(const std::string &id, View *out) {
    for (const View &v : views()) {
        if (v.id == id) {
            *out = v;
            return true;
        }
    }
    return false;
}

void command(const std::string &commands) { shell("swaymsg " + quote(commands) + " >/dev/null 2>&1"); }

// xdotool's chords ("ctrl+shift+Prior", "alt+p", "space") as one wtype call,
// so that one keymap serves the whole sequence.
std::string wtype_keys(const std::string &names) {
    std::istringstream in(names);
    std::string chord, args;
    while (in >> chord) {
        std::vector<std::string> parts;
        size_t from = 0, plus;
        while ((plus = chord.find('+', from)) != std::string::npos && plus + 1 < chord.size()) {
            parts.push_back(chord.substr(from, plus - from));
            from = plus + 1;
        }
        std::string key = chord.substr(from);
        for (const std::string &m : parts) {
            if (m == "shift") key = shifted(key);
        }
        for (const std::string &m : parts) args += " -M " + m;
        // A capital letter as text: wtype takes the name "A" for the symbol a.
        bool capital = key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z';
        args += (capital ? " " : " -k ") + quote(key);
        for (auto m = parts.rbegin(); m != parts.rend(); ++m) args += " -m " + *m;
    }
    return args;
}

// Keys go through our keyboard with the US keymap, as a real keyboard's do;
// wtype is what is left without it, and for characters that keymap lacks.
void keys(const std::string &names) {
    std::vector<std::string> commands = keyboard_commands(names);
    if (start_keyboard()) {
        for (const std::string &c : commands) {
            // Alt is let go of a moment after its key, as a typist does: the
            // menu that Alt+key opens is then open while Alt is still held.
            if (c == "up Alt_L") usleep(50000);
            tool_command(keyboard_tool, c);
        }
        return;
    }
    shell("wtype -d 15" + wtype_keys(names) + " 2>/dev/null");
}

bool hold_keys(const std::string &symbols, bool down) {
    if (!start_keyboard()) return false;
    std::istringstream in(symbols);
    std::string symbol;
    bool sent = true;
    while (in >> symbol) sent = tool_command(keyboard_tool, std::string(down ? "down " : "up ") + symbol) && sent;
    return sent;
}

bool set_layout(const std::string &layout) {
    return start_keyboard() && tool_command(keyboard_tool, "layout " + layout);
}

void type_text(const std::string &utf8) {
    if (start_keyboard() && tool_command(keyboard_tool, "text " + utf8)) return;
    // wtype reads its text in the locale's encoding: with none set (LANG unset)
    // it would type nothing beyond ASCII.
    shell("LC_ALL=C.UTF-8 wtype -d 30 -- " + quote(utf8) + " 2>/dev/null");
}

void pointer_move(const std::string &window, int x, int y) {
    View v;
    if (!view(window, &v)) return;
    pointer_command(move_to(v.x + x / scale, v.y + y / scale));
}

void pointer_moves(const std::string &window, const std::vector<std::pair<int, int>> &positions) {
    View v;
    if (!view(window, &v)) return;
    for (auto &p : positions) pointer_command(move_to(v.x + p.first / scale, v.y + p.second / scale));
}

void pointer_button(bool down) { pointer_command(down ? "press" : "release"); }

std::string grab_ppm(const std::string &window, int x, int y, int width, int height) {
    View v;
    if (!view(window, &v)) return "";
    std::string geometry = std::to_string(v.x + x / scale) + "," + std::to_string(v.y + y / scale) + " " +
                           std::to_string(width / scale) + "x" + std::to_string(height / scale);
    return shell("grim -t ppm -g " + quote(geometry) + " - 2>/dev/null");
}

void set_output_scale(int factor) {
    scale = factor > 0 ? factor : 1;
    command("output HEADLESS-1 scale " + std::to_string(scale));
}

int output_scale() { return scale; }

} // namespace wayland
} // namespace e2e

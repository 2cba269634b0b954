// script.h -- the steps of a VUR_SCRIPT, parsed from its text.
//
// A pure function, text in and steps (or an error naming the bad step) out, so
// that it can be tested with tables and fuzzed.  Steps are separated by ';' or
// line ends; blanks around a step and empty steps are ignored.
//   snap FILE      the client area as a PNG file, once the application is idle
//   expect FILE    the client area compared with a reference picture (a name
//                  ending in .png or .qim, in any letter case)
//   key NAME       a key press; NAME is a key name of key_table.h's table
//                  (PageUp ... F12 Return Tab Escape BackSpace Space Shift Ctrl
//                  CapsLock, a..z, 0..9) after any of the prefixes Shift+ and
//                  Ctrl+, each at most once, in any order
//   text UTF-8     typed characters (the rest of the step)
//   char CODE      one typed character by its Unicode code point, decimal or
//                  U+hex: what a text step cannot hold (';', a leading blank)
//   click X Y, press X Y, move X Y, release X Y    the left button, client pixels
//   menu ID        a menu command (0..65535)
//   close          the window's close button
//   wait TENTHS    a pause of TENTHS tenths of a second (0..36000); on virtual
//                  time the clock moves on by as much instead
//   down NAME, up NAME   a key pressed and held (auto-repeating), and released;
//                  NAME as for key, without prefixes (not CapsLock)
//   advance MS     the program's clock moves on by MS milliseconds (0..3600000):
//                  on virtual time through every due time between, the program
//                  catching up at each; on wall time a pause of MS
#pragma once

#include <string>
#include <vector>

namespace vur_script {

enum class step_kind {
    snap,
    expect,
    key,
    text,
    character,
    click,
    press,
    move,
    release,
    menu,
    close,
    wait,
    down,
    up,
    advance
};

struct step {
    step_kind kind;
    std::string argument; // snap, expect: the file; key: the whole name with prefixes;
                          // text: the text; character: the character in UTF-8
    int x = 0;            // click/press/move/release; menu: the id; wait: the tenths;
                          // advance: the milliseconds; down/up: the virtual key
    int y = 0;
    int number = 0;   // 1 for the first step, as error messages count them
    std::string text; // the step as written, blanks around it removed
};

struct parse_result {
    bool ok = false;
    std::vector<step> steps;
    std::string error; // when !ok: which step (its number and text) and what is wrong
};

parse_result parse_script(const std::string &text);

} // namespace vur_script

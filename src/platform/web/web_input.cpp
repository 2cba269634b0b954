// web_input.cpp -- what the page's script reports, on the page's thread: keys by
// virtual key (the script maps KeyboardEvent.code to it) through the layer's key
// table, committed text, the left button, menu commands, message box answers and
// the page's end.  Each call only queues for the window thread (backend.h).
#include "platform/web/web_input.h"

#include "platform/core/backend.h"
#include "platform/core/backend/key_table.h"

#include <atomic>
#include <emscripten.h>

namespace vur_web {

namespace {
std::atomic<HWND> input_window{nullptr};
} // namespace

void set_input_window(HWND w) { input_window.store(w); }

} // namespace vur_web

extern "C" {

// A key press or release.  character: the code point the key types on the
// page's keyboard layout with its modifiers (KeyboardEvent.key when it is one
// character), 0 for none.  Returns 1 when the key is one of the table's (the page
// then keeps the browser from acting on it), else 0.
EMSCRIPTEN_KEEPALIVE int vur_web_key(int down, unsigned vk, int twin, int shift, int ctrl, int alt,
                                     unsigned character) {
    const vur_platform::key_info *info = vur_platform::find_key_by_vk(vk, twin != 0);
    if (!info) return 0;
    HWND w = vur_web::input_window.load();
    vur_platform::key_event key{};
    key.vk = info->vk;
    key.scan = info->scan;
    key.extended = info->extended;
    key.shift = shift != 0;
    key.ctrl = ctrl != 0;
    key.alt = alt != 0;
    if (!down) {
        vur_platform::core_key_up(w, key);
        return 1;
    }
    const int control = vur_platform::control_character(vk, character < 0x80 ? character : 0, key.ctrl);
    if (control >= 0) {
        key.chars[0] = (unsigned char)control;
        key.char_count = 1;
    } else if (!key.ctrl && !key.alt && character >= 0x20 && character < 0x7F) {
        key.chars[0] = (unsigned char)character;
        key.char_count = 1;
    }
    vur_platform::core_key_down(w, key);
    return 1;
}

// Text the input method committed (or the page inserted), in UTF-8.
EMSCRIPTEN_KEEPALIVE void vur_web_text(const char *utf8) {
    vur_platform::core_text(vur_web::input_window.load(), utf8);
}

// The left button: kind 0 press, 1 move, 2 release; screen pixels.
EMSCRIPTEN_KEEPALIVE void vur_web_pointer(int kind, int x, int y, int shift, int ctrl) {
    const vur_platform::pointer_kind kinds[] = {vur_platform::pointer_kind::press, vur_platform::pointer_kind::move,
                                                vur_platform::pointer_kind::release};
    if (kind < 0 || kind > 2) return;
    vur_platform::core_pointer_event(vur_web::input_window.load(), kinds[kind], x, y, shift != 0, ctrl != 0);
}

EMSCRIPTEN_KEEPALIVE void vur_web_menu(int id) { vur_platform::core_menu_command(vur_web::input_window.load(), id); }

EMSCRIPTEN_KEEPALIVE void vur_web_box_answer(int id) { vur_platform::core_message_box_answer(id, IDOK); }

// The page is being closed: the program is asked to end as by the close button.
EMSCRIPTEN_KEEPALIVE void vur_web_close() { vur_platform::core_close_request(vur_web::input_window.load()); }

} // extern "C"

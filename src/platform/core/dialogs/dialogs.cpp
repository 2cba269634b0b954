// dialogs.cpp -- MessageBoxA.  Modal: on the window thread a nested loop keeps
// handling painting, timers and sent messages while the owner takes no input; on
// another thread the box is run by the window thread and the caller waits for
// the answer.  The backend shows the box and reports the answer with
// core_message_box_answer.
#include "platform/core/code_pages/cp932.h"
#include "platform/core/core.h"

#include <cstring>

namespace vur_platform {

namespace {

struct open_box {
    bool used;
    int id;
    bool answered;
    int result;
    window_record *owner; // takes input again as soon as the box is answered
};
enum { MAX_BOXES = 8 };
open_box boxes[MAX_BOXES];
int next_box_id = 1;

struct box_request {
    window_record *owner;
    const char *caption;
    const char *text;
    int result;
};

} // namespace

int run_message_box(window_record *owner, const char *caption, const char *text) {
    const backend *b = opened_backend();
    if (!b) b = open_backend();
    if (!b) return 0;
    open_box *box = nullptr;
    backend_window *bw = nullptr;
    int id;
    {
        core_lock lock;
        for (auto &x : boxes)
            if (!x.used && !box) box = &x;
        if (!box) return 0;
        id = next_box_id++;
        *box = open_box{true, id, false, 0, nullptr};
        if (owner && window_from_handle(handle_of(owner))) {
            box->owner = owner;
            ++owner->modal_depth;
            // The box takes the keyboard focus from its owner.
            post_focus_lost_locked(owner);
            bw = owner->backend_handle;
        } else {
            owner = nullptr;
        }
    }
    b->message_box_open(bw, caption, text, id);
    bool quit = false;
    int quit_code = 0;
    for (;;) {
        MSG msg;
        int r = get_message(&msg, &box->answered);
        if (r < 0) break;
        if (r == 0) {
            // WM_QUIT ends the box; the loop outside sees it again.
            quit = true;
            quit_code = int(msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    core_lock lock;
    int result = box->answered ? box->result : 0;
    if (!box->answered && box->owner && box->owner->modal_depth > 0) --box->owner->modal_depth;
    box->used = false;
    if (quit) {
        thread_record *t = current_thread();
        t->quit_posted = true;
        t->quit_code = quit_code;
    }
    return result;
}

void core_message_box_answer(int id, int result) {
    core_lock lock;
    for (auto &x : boxes) {
        if (x.used && x.id == id && !x.answered) {
            x.answered = true;
            x.result = result;
            if (x.owner && x.owner->modal_depth > 0) --x.owner->modal_depth;
            wake_thread_locked(ui_thread);
        }
    }
}

} // namespace vur_platform

using namespace vur_platform;

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
    std::string t = cp932_to_utf8(text ? text : "");
    std::string c = cp932_to_utf8(caption ? caption : "Error");
    window_record *w;
    {
        core_lock lock;
        w = window_from_handle(owner);
    }
    if (!ui_thread || ui_thread == current_thread()) return run_message_box(w, c.c_str(), t.c_str());
    box_request req{w, c.c_str(), t.c_str(), 0};
    call_on_thread(
        ui_thread,
        [](void *ctx) {
            auto *r = static_cast<box_request *>(ctx);
            r->result = run_message_box(r->owner, r->caption, r->text);
        },
        &req);
    return req.result;
}

} // extern "C"

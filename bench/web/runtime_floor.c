/* runtime_floor.c -- the floor of the first-paint figure (bench/web/web_figures.js):
 * a page with the runtime a Vur page has (threads, a pool of two workers made
 * with the page, memory that grows) whose program does no more than a Vur
 * program must to show a frame: the page's script starts a thread, which
 * starts another, which has the page paint one white screen. */
#include <emscripten.h>
#include <pthread.h>

static void *application_thread(void *unused) {
    (void)unused;
    MAIN_THREAD_ASYNC_EM_ASM({
        const pixels = new Uint8ClampedArray(640 * 240 * 4).fill(255);
        document.getElementById('c').getContext('2d').putImageData(new ImageData(pixels, 640, 240), 0, 0);
        window.firstPaint = performance.now();
    });
    return 0;
}

static void start(void *(*routine)(void *)) {
    pthread_t thread;
    if (pthread_create(&thread, 0, routine, 0) == 0) pthread_detach(thread);
}

static void *window_thread(void *unused) {
    (void)unused;
    start(application_thread);
    return 0;
}

EMSCRIPTEN_KEEPALIVE void runtime_floor_start(void) { start(window_thread); }

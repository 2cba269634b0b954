/* dodge.c -- a small action game on Vur: steer the ship at the bottom with the
 * Left and Right arrows (held) and dodge the falling rocks.  A frame every 40 ms,
 * paced by clock_ms and wait_key_ms; Space pauses, Enter starts again after a
 * hit, Escape ends the game.
 *
 * Everything follows the frame count and the keys held at each frame (the rocks
 * come from a generator of the game's own), so the same keys at the same frames
 * give the same pictures: under a script on virtual time, on every run. */
#include <vur.h>

#include <stdio.h>
#include <string.h>

enum {
    FRAME_MS = 40,
    SHIP_W = 24,
    SHIP_H = 10,
    SHIP_Y = SCREEN_HEIGHT - SHIP_H - 4,
    SHIP_STEP = 6,
    ROCKS = 12,
    ROCK_SIZE = 12,
    TOP = 16 /* the score line above the field */
};

typedef struct {
    int x, y, speed, live;
} rock;

typedef struct {
    int ship_x;
    rock rocks[ROCKS];
    long frame;
    long score;
    int hit;
    int paused;
    unsigned seed;
} game;

static unsigned next_random(game *g) {
    g->seed = g->seed * 1103515245u + 12345u;
    return (g->seed >> 16) & 0x7FFF;
}

static void start(game *g) {
    memset(g, 0, sizeof *g);
    g->ship_x = (SCREEN_WIDTH - SHIP_W) / 2;
    g->seed = 2027;
}

static int overlaps(const rock *r, int ship_x) {
    return r->live && r->x < ship_x + SHIP_W && ship_x < r->x + ROCK_SIZE && r->y < SHIP_Y + SHIP_H &&
           SHIP_Y < r->y + ROCK_SIZE;
}

/* One frame: the ship follows the held arrows, rocks fall, a new one now and then. */
static void step(game *g) {
    int i;
    if (key_is_down(KEY_LEFT)) g->ship_x -= SHIP_STEP;
    if (key_is_down(KEY_RIGHT)) g->ship_x += SHIP_STEP;
    if (g->ship_x < 0) g->ship_x = 0;
    if (g->ship_x > SCREEN_WIDTH - SHIP_W) g->ship_x = SCREEN_WIDTH - SHIP_W;
    for (i = 0; i < ROCKS; ++i) {
        rock *r = &g->rocks[i];
        if (!r->live) {
            if (g->frame % 6 == 0 && next_random(g) % 3 == 0) {
                r->live = 1;
                r->x = (int)(next_random(g) % (SCREEN_WIDTH - ROCK_SIZE));
                r->y = TOP;
                r->speed = 3 + (int)(next_random(g) % 4);
            }
            continue;
        }
        r->y += r->speed;
        if (r->y > SCREEN_HEIGHT) {
            r->live = 0;
            ++g->score;
        }
        if (overlaps(r, g->ship_x)) g->hit = 1;
    }
    ++g->frame;
}

static void draw(const game *g) {
    char line[64];
    int i;
    select_color(0);
    clear_target();
    select_color(3);
    draw_line(0, TOP - 2, SCREEN_WIDTH - 1, TOP - 2);
    snprintf(line, sizeof line, "SCORE %ld", g->score);
    draw_string(4, 1, line);
    for (i = 0; i < ROCKS; ++i)
        if (g->rocks[i].live) {
            select_color(2);
            fill_box(g->rocks[i].x, g->rocks[i].y, ROCK_SIZE, ROCK_SIZE);
        }
    select_color(3);
    fill_box(g->ship_x, SHIP_Y + SHIP_H / 2, SHIP_W, SHIP_H / 2);
    fill_box(g->ship_x + SHIP_W / 2 - 2, SHIP_Y, 4, SHIP_H / 2);
    if (g->hit) draw_string(SCREEN_WIDTH / 2 - 100, SCREEN_HEIGHT / 2, "HIT!  Enter: again  Escape: end");
    if (g->paused) draw_string(SCREEN_WIDTH / 2 - 30, SCREEN_HEIGHT / 2, "PAUSED");
}

int main(void) {
    game g;
    int64_t due;
    strcpy(window_title, "Dodge");
    init_graphics();
    set_font(12, 0);
    start(&g);
    draw(&g);
    due = clock_ms() + FRAME_MS;
    for (;;) {
        int64_t left = due - clock_ms();
        /* Fallen far behind (the machine was busy): go on from now. */
        if (left < -10 * FRAME_MS) {
            due = clock_ms();
            left = 0;
        }
        int code = wait_key_ms(left > 0 ? (int)left : 0);
        if (code == KEY_ESCAPE) return 0;
        if (code == KEY_SPACE && !g.hit) g.paused = !g.paused;
        if (code == KEY_ENTER && g.hit) start(&g);
        if (code != -1) {
            draw(&g); /* a pause or a new game shows at once */
            continue;
        }
        due += FRAME_MS;
        if (!g.hit && !g.paused) step(&g);
        draw(&g);
    }
}

// process_child.cpp -- a whole program for the tests of the process's ends.  It
// writes a line into a file that it never closes, registers an atexit handler and
// has a static object whose destructor writes too; all three reach the file only
// through the C library's exit processing.  It prints "ready" once it waits for
// input, then ends the way its second argument names:
//   return  main returns 3 after one key
//   exit    exit(7) from the application thread after one key
//   wait    waits for keys for ever: ended by "&Exit", a close or a signal
//   timed   waits with time-outs only (wait_key_ms and wait_key), then returns 0
//   stuck   as wait, but exit processing blocks in an atexit handler (it prints
//           "exiting" there), so that a second signal meets a closing process
//   locked  holds stdout's lock while it computes for ever; exit processing needs
//           that lock (an atexit handler flushes stdout)
// Usage: process_child FILE MODE
#include <vur.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

FILE *record; // never closed: only exit processing flushes it

struct destructor_witness {
    ~destructor_witness() {
        if (record) fprintf(record, "destructor ran\n");
    }
} witness;

void note_atexit() { fprintf(record, "atexit ran\n"); }

void block_in_exit() {
    fputs("exiting\n", stdout);
    fflush(stdout);
    for (;;) pause();
}

void flush_stdout() { fflush(stdout); }

void announce_ready() {
    fputs("ready\n", stdout);
    fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || !(record = fopen(argv[1], "w"))) return 2;
    fprintf(record, "main wrote\n");
    atexit(note_atexit);
    const char *mode = argv[2];
    init_graphics();
    if (strcmp(mode, "stuck") == 0) atexit(block_in_exit);
    if (strcmp(mode, "locked") == 0) {
        atexit(flush_stdout);
        flockfile(stdout);
        fputs_unlocked("ready\n", stdout);
        fflush_unlocked(stdout);
        for (volatile unsigned long i = 0;; i = i + 1) {}
    }
    announce_ready();
    if (strcmp(mode, "return") == 0) {
        wait_key(-1);
        return 3;
    }
    if (strcmp(mode, "exit") == 0) {
        wait_key(-1);
        exit(7);
    }
    if (strcmp(mode, "timed") == 0) {
        for (int i = 0; i < 5; ++i) wait_key_ms(20);
        wait_key(1);
        return 0;
    }
    for (;;) wait_key(-1);
}

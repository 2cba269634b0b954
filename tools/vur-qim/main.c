/* main.c -- vur-qim: converts pictures between PNG and Vur's raster files.
 *
 *   vur-qim to-qim IN.png OUT.qim [--dither]
 *   vur-qim to-png IN.qim OUT.png [--scale N]
 *
 * IN or OUT "-" is the standard input or output. *
 * Exit status: 0 done, 1 the conversion failed (nothing written), 2 the
 * command line was wrong. */
#define _POSIX_C_SOURCE 200809L
#include <vur.h>

#include "files/raster_format.h"
#include "grey_levels.h"
#include "interrupt.h"
#include "output_file.h"
#include "png_sink.h"
#include "png_source.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

enum { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };
enum { MAX_SCALE = 64 };

static const char usage_text[] = "Usage:\n"
                                 "  vur-qim to-qim IN.png OUT.qim [--dither]\n"
                                 "  vur-qim to-png IN.qim OUT.png [--scale N]\n"
                                 "  vur-qim --help\n"
                                 "  vur-qim --version\n"
                                 "\n"
                                 "to-qim  reads a PNG picture of any kind (grey, palette or colour, 1 to 16\n"
                                 "        bits, with or without alpha) and writes a Vur raster file of the\n"
                                 "        four greys: white, light grey, dark grey, black (pixel values 0..3,\n"
                                 "        shown as 255, 170, 85, 0).  Colours become their luminance; alpha\n"
                                 "        is laid over white.  Each pixel takes the nearest grey, or with\n"
                                 "        --dither a Floyd-Steinberg error diffusion over the four greys,\n"
                                 "        which keeps the picture's brightness.  The file written is OUT.qim:\n"
                                 "        a name that does not end in .qim gets it added.  Pictures up to\n"
                                 "        9999 x 9999 pixels fit a raster file.\n"
                                 "\n"
                                 "to-png  reads a Vur raster file and writes an 8-bit grey PNG picture of\n"
                                 "        it; --scale N (1 to 64) makes each pixel an N x N block.\n"
                                 "\n"
                                 "IN given as - is the standard input, OUT given as - the standard output:\n"
                                 "the tool then reads a pipe or writes into one (not a terminal); a file\n"
                                 "called - is named ./-.\n"
                                 "The output names a file; a folder, a device or a pipe is refused.  A\n"
                                 "conversion that fails writes nothing: no partial file is left, and a file\n"
                                 "already under the output's name stays as it was (on the standard output,\n"
                                 "what was sent before a failure stays sent).  Interrupted (Ctrl-C,\n"
                                 "SIGTERM, SIGHUP), the tool removes its unfinished file before it ends.\n"
                                 "A picture of more than 268435456 pixels (2^28) is refused before anything\n"
                                 "is written.\n"
                                 "Exit status: 0 done, 1 conversion failed, 2 wrong command line.\n";

typedef struct options {
    const char *command;
    const char *input;
    const char *output;
    int dither;
    int scale;
} options;

static int usage_error(const char *message, const char *detail) {
    fprintf(stderr, "vur-qim: %s%s\n", message, detail ? detail : "");
    fprintf(stderr, "Try 'vur-qim --help'.\n");
    return EXIT_USAGE;
}

static int parse_scale(const char *text, int *scale) {
    char *end;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (errno || end == text || *end || value < 1 || value > MAX_SCALE) return -1;
    *scale = (int)value;
    return 0;
}

/* 0 to go on, or an exit status (help shown, or a usage error). */
static int parse_options(int argc, char **argv, options *o, int *status) {
    const char *positional[3];
    int count = 0;
    int scale_given = 0;
    o->dither = 0;
    o->scale = 1;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
            fputs(usage_text, stdout);
            *status = EXIT_DONE;
            return 1;
        } else if (!strcmp(a, "--version")) {
            /* The library's version as linked, which is the package's. */
            int v = vur_version();
            printf("vur-qim %d.%d.%d\n", v / 10000, v / 100 % 100, v % 100);
            *status = EXIT_DONE;
            return 1;
        } else if (!strcmp(a, "--dither")) {
            o->dither = 1;
        } else if (!strcmp(a, "--scale") || !strncmp(a, "--scale=", 8)) {
            const char *value = a[7] == '=' ? a + 8 : (i + 1 < argc ? argv[++i] : NULL);
            if (!value || parse_scale(value, &o->scale) != 0) {
                *status = usage_error("--scale takes a whole number from 1 to 64", NULL);
                return 1;
            }
            scale_given = 1;
        } else if (a[0] == '-' && a[1] != 0) {
            *status = usage_error("unknown option ", a);
            return 1;
        } else if (count < 3) {
            positional[count++] = a;
        } else {
            *status = usage_error("too many arguments at ", a);
            return 1;
        }
    }
    if (count == 0) {
        fputs(usage_text, stderr);
        *status = EXIT_USAGE;
        return 1;
    }
    o->command = positional[0];
    if (strcmp(o->command, "to-qim") && strcmp(o->command, "to-png")) {
        *status = usage_error("unknown command ", o->command);
        return 1;
    }
    if (count != 3) {
        *status = usage_error(o->command, " needs an input and an output");
        return 1;
    }
    if (o->dither && strcmp(o->command, "to-qim")) {
        *status = usage_error("--dither belongs to to-qim", NULL);
        return 1;
    }
    if (scale_given && strcmp(o->command, "to-png")) {
        *status = usage_error("--scale belongs to to-png", NULL);
        return 1;
    }
    o->input = positional[1];
    o->output = positional[2];
    return 0;
}

static int fail(const char *path, const char *why) {
    fprintf(stderr, "vur-qim: %s: %s\n", path, why);
    return EXIT_FAILED;
}

/* "-" is the standard input or output, not a file of that name. */
static int is_standard_stream(const char *name) { return !strcmp(name, "-"); }

static const char *shown_input(const char *input) { return is_standard_stream(input) ? "standard input" : input; }

/* The name of the raster file written for an output: the output itself when
 * it ends in ".qim" in any letter case, so that "pic.qim", "PIC.QIM" and "pic"
 * write pic.qim, PIC.QIM and pic.qim. */
static char *raster_file_name(const char *output) {
    size_t n = strlen(output);
    if (n > 4 && !strcasecmp(output + n - 4, ".qim")) {
        char *name = strdup(output);
        return name;
    }
    char *name = malloc(n + 5);
    if (name) {
        memcpy(name, output, n);
        memcpy(name + n, ".qim", 5);
    }
    return name;
}

/* An output must name a file: not nothing, and not a folder (the name with
 * ".qim" added would land beside it, or inside it for "folder/").  The standard
 * output must not be a terminal, where a picture's bytes are of no use. */
static int check_output_name(const char *output) {
    if (is_standard_stream(output)) {
        if (isatty(STDOUT_FILENO))
            return fail("standard output", "is a terminal; send the picture into a pipe or a file");
        return EXIT_DONE;
    }
    if (!output[0]) return fail(output, "an empty name cannot be written; give the name of a file");
    if (names_a_folder(output)) return fail(output, "is a folder; give the name of a file to write");
    return EXIT_DONE;
}

static int check_input_stream(const char *input) {
    if (is_standard_stream(input) && isatty(STDIN_FILENO))
        return fail("standard input", "is a terminal; send the picture in through a pipe or from a file");
    return EXIT_DONE;
}

/* The raster file into a stream: the header (raster_format.h), then the rows.
 * 0, or -1 with errno set (0 when the stream gave no reason). */
static int put_raster_file(FILE *file, const raster *r) {
    char header[VUR_RASTER_HEADER_SIZE];
    vur_raster_header_write(header, (int)r->width, (int)r->height);
    size_t row_bytes = ((size_t)r->width + 3) / 4;
    errno = 0;
    int failed = fwrite(header, 1, sizeof header, file) != sizeof header;
    for (int y = 0; !failed && y < r->height; y++)
        failed = fwrite(r->pixels + (size_t)y * (size_t)r->stride, 1, row_bytes, file) != row_bytes;
    int cause = errno;
    if (!failed) {
        errno = 0;
        failed = fflush(file) != 0 || ferror(file);
        cause = errno;
    }
    errno = cause;
    return failed ? -1 : 0;
}

/* The raster file onto the standard output. */
static int send_raster_file(raster *r) {
    if (put_raster_file(stdout, r) != 0) {
        char why[256];
        snprintf(why, sizeof why, "cannot write: %s", strerror(errno ? errno : EIO));
        return fail("standard output", why);
    }
    return EXIT_DONE;
}

/* Writes r as the raster file named by output, through a temporary file beside
 * it that is renamed over it when complete.  A failed write is reported as
 * save_raster reports one (through perror), then named. */
static int save_raster_file(const char *output, raster *r) {
    char why[512];
    if (is_standard_stream(output)) return send_raster_file(r);
    char *name = raster_file_name(output);
    if (!name) return fail(output, "out of memory");
    vur_whole_file out;
    /* A new raster file gets the mode that save_raster gives the files it
     * creates. */
    int status = EXIT_DONE;
    FILE *file = NULL;
    if (output_begin(&out, name, 0644, why, sizeof why) != 0) {
        status = fail(name, why);
    } else if (!(file = output_stream(&out)) || put_raster_file(file, r) != 0) {
        if (errno == 0) errno = EIO;
        perror("write");
        fprintf(stderr, "vur-qim: cannot write %s\n", name);
        status = EXIT_FAILED;
    }
    if (file && fclose(file) != 0 && status == EXIT_DONE) {
        perror("write");
        fprintf(stderr, "vur-qim: cannot write %s\n", name);
        status = EXIT_FAILED;
    }
    if (status == EXIT_DONE && output_commit(&out, why, sizeof why) != 0) status = fail(name, why);
    output_end(&out);
    free(name);
    return status;
}

/* Reads every row of the picture into r, quantized. */
static int quantize_picture(png_source *src, raster *r, int dither, char *why, size_t why_size) {
    uint8_t *luminance = malloc(src->width ? src->width : 1);
    dither_state d = {0, NULL, NULL};
    int status = 0;
    if (!luminance || (dither && dither_begin(&d, (int)src->width) != 0)) {
        snprintf(why, why_size, "out of memory");
        status = -1;
    }
    for (uint32_t y = 0; status == 0 && y < src->height; y++) {
        uint8_t *row = r->pixels + (size_t)y * (size_t)r->stride;
        if (png_source_read_row(src, luminance) != 0) {
            snprintf(why, why_size, "%s", src->error);
            status = -1;
        } else if (dither) {
            quantize_row_dithered(&d, luminance, row);
        } else {
            quantize_row_nearest(luminance, (int)src->width, row);
        }
    }
    dither_end(&d);
    free(luminance);
    return status;
}

static int png_to_qim(const options *o) {
    png_source src;
    char why[512];
    if (check_output_name(o->output) != EXIT_DONE || check_input_stream(o->input) != EXIT_DONE) return EXIT_FAILED;
    if (png_source_open(&src, o->input) != 0) return fail(shown_input(o->input), src.error);
    raster *r = create_raster((int)src.width, (int)src.height, NULL);
    if (!r) {
        png_source_close(&src);
        return fail(shown_input(o->input), "out of memory for the raster");
    }
    int status = quantize_picture(&src, r, o->dither, why, sizeof why);
    png_source_close(&src);
    if (status != 0) {
        destroy_raster(r);
        return fail(shown_input(o->input), why);
    }
    status = save_raster_file(o->output, r);
    destroy_raster(r);
    return status;
}

/* Why an input cannot be read at all, found without opening it: a pipe is
 * opened only once, by the load itself, since whatever it holds can be read
 * only once.  0 when it may be read. */
static int input_unreadable(const char *input, char *why, size_t why_size) {
    struct stat st;
    if (is_standard_stream(input)) return 0;
    if (stat(input, &st) != 0 || access(input, R_OK) != 0) {
        snprintf(why, why_size, "cannot open it: %s", strerror(errno));
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        snprintf(why, why_size, "is a folder, not a raster file");
        return -1;
    }
    return 0;
}

static int qim_to_png(const options *o) {
    char why[512];
    if (check_output_name(o->output) != EXIT_DONE || check_input_stream(o->input) != EXIT_DONE) return EXIT_FAILED;
    if (input_unreadable(o->input, why, sizeof why)) return fail(o->input, why);
    /* load_raster opens a path: the standard input is reached through its own. */
    raster *r = load_raster(is_standard_stream(o->input) ? "/dev/stdin" : o->input);
    if (!r) return fail(shown_input(o->input), "not a raster file (no \"#QIM\" header, or cut short)");
    if (r->width == 0 || r->height == 0) {
        snprintf(why, sizeof why, "the raster is %d x %d pixels; a PNG picture needs at least one pixel", (int)r->width,
                 (int)r->height);
        destroy_raster(r);
        return fail(shown_input(o->input), why);
    }
    /* Too large a picture is refused before anything is written. */
    int status = png_picture_fits(r, o->scale, why, sizeof why);
    if (status == 0)
        status = is_standard_stream(o->output) ? write_png_stream(stdout, r, o->scale, why, sizeof why)
                                               : write_png_picture(o->output, r, o->scale, why, sizeof why);
    destroy_raster(r);
    if (status != 0) return fail(is_standard_stream(o->output) ? "standard output" : o->output, why);
    return EXIT_DONE;
}

int main(int argc, char **argv) {
    options o;
    int status;
    if (parse_options(argc, argv, &o, &status) != 0) return status;
    interrupt_install();
    if (!strcmp(o.command, "to-qim")) return png_to_qim(&o);
    return qim_to_png(&o);
}

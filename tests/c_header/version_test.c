/* version_test.c -- vur.h carries the project's version (CMake's
 * project(VERSION), passed in by the build), and vur_version() of the linked
 * library gives the same.  Exits 0 when all agree, naming each disagreement. */
#define VUR_MAIN_HANDLED
#include <vur.h>

#include <stdio.h>
#include <string.h>

static int failures;

static void expect_int(const char *what, long got, const char *whose, long wanted) {
    if (got == wanted) return;
    fprintf(stderr, "version_test: %s is %ld, %s is %ld\n", what, got, whose, wanted);
    failures++;
}

int main(void) {
    char text[32];
    const char *project = "the project's";
    expect_int("VUR_VERSION_MAJOR", VUR_VERSION_MAJOR, project, PROJECT_MAJOR);
    expect_int("VUR_VERSION_MINOR", VUR_VERSION_MINOR, project, PROJECT_MINOR);
    expect_int("VUR_VERSION_PATCH", VUR_VERSION_PATCH, project, PROJECT_PATCH);
    expect_int("VUR_VERSION", VUR_VERSION, project, PROJECT_MAJOR * 10000L + PROJECT_MINOR * 100L + PROJECT_PATCH);
    expect_int("vur_version()", vur_version(), "VUR_VERSION", VUR_VERSION);
    if (strcmp(VUR_VERSION_STRING, PROJECT_VERSION_TEXT) != 0) {
        fprintf(stderr, "version_test: VUR_VERSION_STRING is \"%s\", the project's is \"%s\"\n", VUR_VERSION_STRING,
                PROJECT_VERSION_TEXT);
        failures++;
    }
    snprintf(text, sizeof text, "%d.%d.%d", VUR_VERSION_MAJOR, VUR_VERSION_MINOR, VUR_VERSION_PATCH);
    if (strcmp(text, VUR_VERSION_STRING) != 0) {
        fprintf(stderr, "version_test: VUR_VERSION_STRING \"%s\" is not the numbers' \"%s\"\n", VUR_VERSION_STRING,
                text);
        failures++;
    }
    /* Minor and patch must fit their two digits of VUR_VERSION. */
    expect_int("VUR_VERSION_MINOR < 100", VUR_VERSION_MINOR < 100, "true", 1);
    expect_int("VUR_VERSION_PATCH < 100", VUR_VERSION_PATCH < 100, "true", 1);
    return failures ? 1 : 0;
}

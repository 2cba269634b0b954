/* save_loop.c -- saves a large raster as big.qim again and again, for the test
 * of a save interrupted by SIGTERM. */
#include <vur.h>

int main(void) {
    raster *r = create_raster(4000, 4000, NULL);
    if (!r) return 1;
    for (;;) save_raster("big", r);
}

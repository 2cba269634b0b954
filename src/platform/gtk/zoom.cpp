/* zoom.cpp -- VUR_ZOOM and the mapping of pointer positions back to screen pixels. */
#include "platform/gtk/zoom.h"

#include <cmath>

namespace vur_gtk {

int parse_zoom(const char *text)
{
    if (!text || text[0] < '1' || text[0] > '0' + kMaxZoom || text[1] != '\0') return 1;
    return text[0] - '0';
}

int window_to_screen(double position, int zoom)
{
    double v = std::floor(position / (zoom > 0 ? zoom : 1));
    if (v < -32768.0) return -32768;
    if (v > 32767.0) return 32767;
    return static_cast<int>(v);
}

}  // namespace vur_gtk

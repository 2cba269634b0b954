// descriptors.h -- how many file descriptors this process has open, for tests
// that check that a failed operation leaves none behind.
#pragma once

#include <dirent.h>

namespace test_support {

// The entries of /proc/self/fd (the one the count itself opens included, so
// that two counts compare); -1 when it cannot be read.
inline int open_descriptors() {
    int count = 0;
    DIR *d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') ++count;
    closedir(d);
    return count;
}

} // namespace test_support

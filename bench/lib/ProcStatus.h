#pragma once

#include <fstream>
#include <string>

// A field of this process's /proc status in KiB ("VmHWM:" is the peak resident size, "VmRSS:"
// the current one); -1 when it cannot be read.
inline long selfStatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == field) {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

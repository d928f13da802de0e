// SPDX-License-Identifier: MIT
// slow_fork.cpp --- preloaded into wl-copy by the Wayland test: fork() returns in the parent
// only a while after the child has started
//
// wl-copy forks its background process and then ends; the moment when both run is over in
// microseconds, too short for the test to send its signal into. Held open, it is the moment
// when a run that ends only the wl-copy it started leaves the background one serving.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

extern "C" pid_t fork() {
    using Fork = pid_t (*)();
    static const Fork real = reinterpret_cast<Fork>(dlsym(RTLD_NEXT, "fork"));
    const pid_t pid = real();
    if (pid > 0) {
        const timespec pause = {0, 300 * 1000 * 1000L};
        nanosleep(&pause, nullptr);
    }
    return pid;
}

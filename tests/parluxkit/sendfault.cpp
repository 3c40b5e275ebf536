/*
 * Defines sendto inside the test program, counts the calls while armed, fails the chosen one and
 * passes the others on to the next sendto that dlsym finds.
 */
#include "sendfault.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <cerrno>

namespace {
int g_failAt = -1;
int g_count = 0;
}

void SendFault::arm(int failAt)
{
    g_count = 0;
    g_failAt = failAt;
}

void SendFault::disarm()
{
    g_failAt = -1;
}

extern "C" ssize_t sendto(int fd, const void *buf, size_t len, int flags, const sockaddr *to,
                          socklen_t toLength)
{
    using Real = ssize_t (*)(int, const void *, size_t, int, const sockaddr *, socklen_t);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "sendto"));
    // The count moves only while armed and runs on past failAt, so one call fails per arming.
    if (g_failAt >= 0 && g_count++ == g_failAt) {
        errno = ENOBUFS;
        return -1;
    }
    return real(fd, buf, len, flags, to, toLength);
}

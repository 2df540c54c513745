/*
 * Moves the calling process into a new network namespace and brings its loopback up, returning an
 * empty string on success or a message naming the step that failed.
 */
#include "support/private_network.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing {

QString enterPrivateNetwork()
{
    int flags = CLONE_NEWNET;
    // Without root a new user namespace is added, so the process gains the rights to create the
    // network namespace.
    if (::geteuid() != 0)
        flags |= CLONE_NEWUSER;
    if (::unshare(flags) != 0)
        return QStringLiteral("cannot make a private network (unshare: %1)").arg(qt_error_string(errno));
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    // The flags are read first so setting them keeps the others.
    ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    if (fd >= 0)
        ::close(fd);
    return up ? QString() : QStringLiteral("cannot bring the loopback up in the private network");
}

} // namespace testing

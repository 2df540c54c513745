// A network of the process's own, so that tests and benchmarks of the server list send nothing
// beyond this machine.
#pragma once

#include <QString>

namespace testing {

// Moves this process (and the children it starts from now on) into a new network namespace with
// only the loopback up. Empty when it worked, else why not.
QString enterPrivateNetwork();

} // namespace testing

// kvpack render FILE|SAVER --size WxH [--ticks N] [--seed N] -o OUT.png
// Needs the compositor; until it is linked here the command only says so.

#include "kvpack/Commands.h"

#include <iostream>

namespace kvpack {

int RunRender(const Args&)
{
    std::cerr << "kvpack: render: not built yet\n";
    return 2;
}

} // namespace kvpack

// rlx: inspects, unpacks and makes ".rlx" animations for the reelix saver.

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "rlx/Commands.h"

int main(int argc, char** argv)
{
    try {
        return rlx::Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        std::fputs("rlx: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rlx: %s\n", e.what());
    }
    return 1;
}

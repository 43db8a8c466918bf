// rlx: inspects, unpacks and makes ".rlx" animations for the reelix saver.

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "rlx/Commands.h"

#include "platform/tool.h"

int main(int argc, char** argv)
{
    try {
        return rlx::Main(platform::tool::arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        std::fputs("rlx: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rlx: %s\n", e.what());
    }
    return 1;
}

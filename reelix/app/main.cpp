#include "app/PlayerApp.h"

int main(int argc, char** argv)
{
    int nCode = reelix::ReelixMain(std::vector<std::string>(argv + 1, argv + argc),
                                   [](std::string* pError) { return platform::Display::open(pError); });
    reelix::EndAsSignalled();
    return nCode;
}

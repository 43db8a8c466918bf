#include "app/PlayerApp.h"

int main(int argc, char** argv)
{
    int nCode = reelix::ReelixMain(std::vector<std::string>(argv + 1, argv + argc),
                                   [](const platform::HostOptions& host, std::string* pError) { return platform::Display::open(host, pError); });
    reelix::EndAsSignalled();
    return nCode;
}

#include "app/PlayerApp.h"

#include "platform/process.h"

int main(int argc, char** argv)
{
    int nCode = reelix::ReelixMain(std::vector<std::string>(argv + 1, argv + argc),
                                   [](const platform::HostOptions& host, std::string* pError) {
                                       return platform::Display::open(host, pError);
                                   });
    // a host that stopped the saver with a signal sees it end by that signal
    platform::end_as_signalled();
    return nCode;
}

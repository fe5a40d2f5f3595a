// hvkserv: the stand-in storage server (`run`) and its control command (`ctl`).
#include <cstdio>
#include <string>
#include <vector>

#include "server/server.h"

// Picks the server or its control command by the first argument and passes on the remaining ones;
// that function's result becomes the exit status. Anything else, including no argument at all,
// prints the usage text to stderr and exits with 2.
[[maybe_unused]] static const char trSrcFile[] = "main.cpp";

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "run")
        return srv::runServer(std::vector<std::string>(args.begin() + 1, args.end()));
    if (!args.empty() && args[0] == "ctl")
        return srv::runCtl(std::vector<std::string>(args.begin() + 1, args.end()));
    fprintf(stderr,
            "usage: hvkserv run --store DIR [--address ADDR] [--port N] [--verb-log FILE]\n"
            "                   [--name NAME]\n"
            "       hvkserv ctl --store DIR COMMAND ...   (hvkserv ctl --store DIR help)\n");
    return 2;
}

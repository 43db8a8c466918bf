/*
 * Passes the arguments after the program name to RunProgram and returns its result.
 */
#include "shell/Program.h"

int main(int argc, char** argv)
{
    return tizmo::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}

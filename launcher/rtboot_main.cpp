// rtboot: runs the command lines it is given (see rtboot_runner.h).
#include "rtboot_runner.h"

int main(int argc, char **argv)
{
    return rtboot::run(argc, argv);
}

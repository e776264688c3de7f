// Links the kernel and does nothing; it uses one kernel function so that the library is loaded.
#include <orva/frame.h>

int main()
{
    return ORVA::GetGitCommitID() != nullptr ? 0 : 1;
}

#include <orva/frame.h>

// Written at build time from the checkout's last commit, and rewritten only when it changes.
#include "orva_build_id.inc"

namespace ORVA
{
const wchar_t *GetGitCommitID()
{
    return ORVA_GIT_COMMIT_ID;
}

const wchar_t *GetGitCommitDate()
{
    return ORVA_GIT_COMMIT_DATE;
}
} // namespace ORVA

// The conversion program pvxexport: its start-up, the sub-command table and the usage output.
//
// The first argument names the sub-command, compared whole and case-sensitively; "--local-syslog"
// before it puts the log into the current folder. The exit code is the sub-command's result
// (pvxexport_result): 0 success, 1 memory exhausted, 2 path configuration, 3 aborted by the parent
// or a signal, 4 usage error (the usage text is printed), 18 abort watcher, 30 to 33 log and
// output files.
#pragma once

#include <pvx/conv_context.h>
#include <pvx/pvx_app.h>

#include <cstdint>

// The two-pass drivers of "max2nc" and "max2csv" (argv[0] the program, argv[1] the sub-command):
// the first writer takes the options and writes "MAXALL" from the reader's fine grid; when it
// succeeded a second writer of its settings writes "MAXALL_TIME" from the coarse grid. The
// result code; building caches (42) gives 0. The caller closes the context.
int32_t RunMaxToNetCdf(CConvContext &context, int argc, const wchar_t *const *argv);
int32_t RunMaxToCsv(CConvContext &context, int argc, const wchar_t *const *argv);

class CPvxexportApp : public CPvxApp
{
public:
    CPvxexportApp();

    // True when the sub-command's result is 0; the result is always stored as the exit code.
    bool Run(int argc, const wchar_t *const *argv) override;
    uint32_t OutOfMemoryMessageId() const override;

private:
    // The usage key's text with the program name, on standard error.
    void PrintUsage(uint32_t key) const;
    // The sub-command at argv[1] with its arguments (argv[0] is the program); the result code.
    int32_t RunSubCommand(int argc, const wchar_t *const *argv);
};

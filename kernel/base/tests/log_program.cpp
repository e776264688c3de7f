// Logs one line through the kernel's instance and prints what the compatibility marker said.
// With the argument "late" it first puts the marker beside itself and asks again.
#include <orva/path_conf.h>
#include <orva/pathname.h>
#include <orva/syslog.h>

#include <platform/utf.h>

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char **argv)
{
    using ORVA::CPathConf;
    const bool before = CPathConf::IsCompatPath();
    if (argc > 1 && std::strcmp(argv[1], "late") == 0)
    {
        const ORVA::pathname self(static_cast<platform::HMODULE>(nullptr));
        std::ofstream(platform::to_utf8(self.dirname().c_str()) + "/appcompat.path") << "";
    }
    std::printf("compat=%d fragment=%s csidl=%d\n", CPathConf::IsCompatPath() ? 1 : 0,
                platform::to_utf8(CPathConf::GetAppPathFragment()).c_str(), CPathConf::GetAppPathCSIDL());
    std::printf("before=%d\n", before ? 1 : 0);
    std::fflush(stdout);
    ORVA::ORVASysLog(ORVA::syslog_info, L"kernel log %ls\n", L"\u65e5\u672c\u8a9e");
    return 0;
}

// The program's table of localised messages and the numbered messages of its log.
#include <pvx/pvx_app.h>

#include <atomic>

namespace
{
std::atomic<const CPvxMessageTable *> g_table{nullptr};
} // namespace

CPvxMessageTable::CPvxMessageTable(const wchar_t *file_name, const ORVA::resource_initialize_data &data)
    : ORVA::resource_mgr(file_name, data)
{
    g_table.store(this);
}

CPvxMessageTable::~CPvxMessageTable()
{
    const CPvxMessageTable *self = this;
    g_table.compare_exchange_strong(self, nullptr);
}

const CPvxMessageTable *PvxGetMessageTable()
{
    return g_table.load();
}

ORVA::CStringW PvxFormatMessage(uint32_t id, const wchar_t *const *args, unsigned count)
{
    const CPvxMessageTable *table = PvxGetMessageTable();
    return table != nullptr ? table->formatString(id, args, count) : ORVA::CStringW();
}

void PvxLogMessage(ORVA::syslog_priority priority, uint32_t id, const wchar_t *const *args, unsigned count)
{
    PvxSysLog(priority, L"%s\n", PvxFormatMessage(id, args, count).GetString());
}

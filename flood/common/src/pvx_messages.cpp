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

namespace
{
// The newest error message of each thread, so that a summary line can give its reason.
thread_local ORVA::CStringW t_lastError;
} // namespace

void PvxLogMessage(ORVA::syslog_priority priority, uint32_t id, const wchar_t *const *args, unsigned count)
{
    const ORVA::CStringW text = PvxFormatMessage(id, args, count);
    if (priority <= ORVA::syslog_error)
        t_lastError = text;
    PvxSysLog(priority, L"%s\n", text.GetString());
}

const ORVA::CStringW &PvxLastErrorMessage()
{
    return t_lastError;
}

void PvxClearLastErrorMessage()
{
    t_lastError.Empty();
}

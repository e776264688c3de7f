// The SQLite wrapper: wide text in and out, failures as SQLiteException.
#include <orva/sqlite.h>

#include <platform/os_path.h>
#include <platform/text_case.h>
#include <platform/utf.h>

#include <sqlite3.h>

#include <climits>
#include <cwchar>

namespace ORVA
{
namespace
{
std::string utf8(const wchar_t *text)
{
    return text ? platform::to_utf8(text) : std::string();
}

std::wstring from_utf16_bytes(const void *units, int bytes)
{
    if (units == nullptr || bytes <= 0)
        return std::wstring();
    return platform::from_utf16(
        std::u16string_view(static_cast<const char16_t *>(units), static_cast<size_t>(bytes) / 2));
}

std::wstring from_utf16_terminated(const void *units)
{
    if (units == nullptr)
        return std::wstring();
    return platform::from_utf16(static_cast<const char16_t *>(units));
}

// The connection's most recent message when it tells of this code, or else SQLite's text of the
// code: a misuse such as stepping no statement never reaches the connection, whose message then
// still tells of its last call ("not an error").
[[noreturn]] void raise_sqlite(sqlite3 *db, int code)
{
    const bool connection_knows = db != nullptr && (sqlite3_extended_errcode(db) & 0xFF) == (code & 0xFF);
    const std::wstring message = connection_knows ? from_utf16_terminated(sqlite3_errmsg16(db))
                                                  : platform::from_utf8(sqlite3_errstr(code));
    throw SQLiteException(code, message.c_str());
}

bool is_success(int code)
{
    return code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE;
}
} // namespace

// ---- SQLiteException ----

SQLiteException::SQLiteException(int code, const wchar_t *text) : m_code(code), m_message(text ? text : L"") {}

// ---- SQLiteDatabase ----

SQLiteDatabase::~SQLiteDatabase()
{
    release_connection();
}

void SQLiteDatabase::release_connection() noexcept
{
    if (m_db == nullptr)
        return;
    // A connection that still has statements closes when the last of them is finalised; dropping
    // it instead would keep the file and its lock open for the life of the process.
    if (sqlite3_close(m_db) != SQLITE_OK)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SQLiteDatabase::Open(const wchar_t *path, int flags)
{
    release_connection();
    std::string name;
    if (!platform::to_os_name(path ? path : L"", name))
        throw SQLiteException(SQLITE_CANTOPEN, platform::from_utf8(sqlite3_errstr(SQLITE_CANTOPEN)).c_str());
    const int rc = sqlite3_open_v2(name.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        raise_sqlite(m_db, rc);
    sqlite3_busy_timeout(m_db, m_busy_timeout);
}

void SQLiteDatabase::Open(const pathname &path, int flags)
{
    Open(path.c_str(), flags);
}

bool SQLiteDatabase::Close(bool force)
{
    if (m_db == nullptr)
        return true;
    const int rc = sqlite3_close(m_db);
    if (rc == SQLITE_OK)
    {
        m_db = nullptr;
        return true;
    }
    if (!force)
        raise_sqlite(m_db, rc);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    return false;
}

void SQLiteDatabase::SetBusyTimeout(int milliseconds)
{
    m_busy_timeout = milliseconds;
    if (m_db != nullptr)
        sqlite3_busy_timeout(m_db, milliseconds);
}

int SQLiteDatabase::Execute(const wchar_t *sql)
{
    if (m_db == nullptr)
        raise_sqlite(nullptr, SQLITE_MISUSE);
    const std::string text = utf8(sql);
    checkError(sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr));
    return sqlite3_changes(m_db);
}

int SQLiteDatabase::checkError(int code)
{
    if (!is_success(code))
        raise_sqlite(m_db, code);
    return code;
}

// ---- SQLiteTransaction ----

SQLiteTransaction::SQLiteTransaction(SQLiteDatabase &database, bool immediate, bool commit_at_end)
    : m_database(database)
{
    BeginTrans(immediate, commit_at_end);
}

SQLiteTransaction::~SQLiteTransaction()
{
    if (!m_active)
        return;
    m_active = false;
    try
    {
        m_database.Execute(m_commit_at_end ? L"COMMIT" : L"ROLLBACK");
    }
    catch (const SQLiteException &)
    {
        // Nothing is reported from a destructor.
    }
}

void SQLiteTransaction::BeginTrans(bool immediate, bool commit_at_end)
{
    m_database.Execute(immediate ? L"BEGIN IMMEDIATE" : L"BEGIN");
    m_active = true;
    m_commit_at_end = commit_at_end;
}

void SQLiteTransaction::Commit()
{
    if (!m_active)
        return;
    m_active = false;
    m_database.Execute(L"COMMIT");
}

void SQLiteTransaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_database.Execute(L"ROLLBACK");
}

// ---- SQLiteStmt ----

SQLiteStmt::SQLiteStmt(SQLiteDatabase &database, const wchar_t *sql) : m_database(database)
{
    if (sql != nullptr)
        Prepare(sql);
}

SQLiteStmt::~SQLiteStmt()
{
    sqlite3_finalize(m_stmt);
}

void SQLiteStmt::Prepare(const wchar_t *sql)
{
    // A statement held before would otherwise stay open and keep the connection from closing.
    forget_texts();
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    if (!m_database)
        raise_sqlite(nullptr, SQLITE_MISUSE);
    const std::string text = utf8(sql);
    if (text.size() > static_cast<size_t>(INT_MAX))
        raise_sqlite(nullptr, SQLITE_TOOBIG);
    m_database.checkError(
        sqlite3_prepare_v2(m_database.getHandle(), text.c_str(), static_cast<int>(text.size()), &m_stmt, nullptr));
}

int SQLiteStmt::Step()
{
    forget_texts();
    return m_database.checkError(sqlite3_step(m_stmt));
}

void SQLiteStmt::Reset()
{
    forget_texts();
    m_database.checkError(sqlite3_reset(m_stmt));
}

void SQLiteStmt::ClearBindings()
{
    if (m_stmt == nullptr)
        return;
    m_database.checkError(sqlite3_clear_bindings(m_stmt));
}

void SQLiteStmt::Close()
{
    forget_texts();
    sqlite3_stmt *stmt = m_stmt;
    m_stmt = nullptr;
    m_database.checkError(sqlite3_finalize(stmt));
}

void SQLiteStmt::BindInt(int index, int value)
{
    m_database.checkError(sqlite3_bind_int(m_stmt, index, value));
}

void SQLiteStmt::BindInt64(int index, int64_t value)
{
    m_database.checkError(sqlite3_bind_int64(m_stmt, index, value));
}

void SQLiteStmt::BindDouble(int index, double value)
{
    m_database.checkError(sqlite3_bind_double(m_stmt, index, value));
}

void SQLiteStmt::BindNull(int index)
{
    m_database.checkError(sqlite3_bind_null(m_stmt, index));
}

void SQLiteStmt::BindText(int index, const wchar_t *text, bool)
{
    if (text == nullptr)
    {
        BindNull(index);
        return;
    }
    const std::u16string units = platform::to_utf16(text);
    const size_t bytes = units.size() * sizeof(char16_t);
    if (bytes > static_cast<size_t>(INT_MAX))
        raise_sqlite(nullptr, SQLITE_TOOBIG);
    m_database.checkError(
        sqlite3_bind_text16(m_stmt, index, units.data(), static_cast<int>(bytes), SQLITE_TRANSIENT));
}

void SQLiteStmt::BindBlob(int index, const void *bytes, int size, bool is_static)
{
    m_database.checkError(
        sqlite3_bind_blob(m_stmt, index, bytes, size, is_static ? SQLITE_STATIC : SQLITE_TRANSIENT));
}

int SQLiteStmt::parameter_index(const wchar_t *name) const
{
    if (m_stmt == nullptr || name == nullptr)
        return 0;
    return sqlite3_bind_parameter_index(m_stmt, utf8(name).c_str());
}

void SQLiteStmt::BindInt(const wchar_t *name, int value)
{
    BindInt(parameter_index(name), value);
}

void SQLiteStmt::BindInt64(const wchar_t *name, int64_t value)
{
    BindInt64(parameter_index(name), value);
}

void SQLiteStmt::BindDouble(const wchar_t *name, double value)
{
    BindDouble(parameter_index(name), value);
}

void SQLiteStmt::BindNull(const wchar_t *name)
{
    BindNull(parameter_index(name));
}

void SQLiteStmt::BindText(const wchar_t *name, const wchar_t *text, bool is_static)
{
    BindText(parameter_index(name), text, is_static);
}

void SQLiteStmt::BindBlob(const wchar_t *name, const void *bytes, int size, bool is_static)
{
    BindBlob(parameter_index(name), bytes, size, is_static);
}

void SQLiteStmt::forget_texts() noexcept
{
    m_texts.clear();
    m_text_held.clear();
    m_names.clear();
    m_name_held.clear();
}

const wchar_t *SQLiteStmt::cached_text(std::vector<std::wstring> &cache, std::vector<bool> &held, int index,
                                       const void *utf16, int bytes)
{
    const auto at = static_cast<size_t>(index);
    if (cache.size() <= at)
    {
        cache.resize(at + 1);
        held.resize(at + 1, false);
    }
    if (!held[at])
    {
        cache[at] = from_utf16_bytes(utf16, bytes);
        held[at] = true;
    }
    return cache[at].c_str();
}

// ---- SQLiteQuery ----

SQLiteQuery::SQLiteQuery(SQLiteDatabase &database, const wchar_t *sql) : SQLiteStmt(database, sql) {}

bool SQLiteQuery::IsEOF()
{
    if (m_last_step == 0)
        Step();
    return m_last_step == SQLITE_DONE;
}

int SQLiteQuery::Step()
{
    m_last_step = SQLiteStmt::Step();
    return m_last_step;
}

void SQLiteQuery::Reset()
{
    m_last_step = 0;
    SQLiteStmt::Reset();
}

bool SQLiteQuery::in_columns(int index) const
{
    return index >= 0 && index < GetColumnCount();
}

int SQLiteQuery::GetColumnType(int index) const
{
    return sqlite3_column_type(m_stmt, index);
}

int SQLiteQuery::GetInt(int index) const
{
    return sqlite3_column_int(m_stmt, index);
}

int64_t SQLiteQuery::GetInt64(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

double SQLiteQuery::GetDouble(int index) const
{
    return sqlite3_column_double(m_stmt, index);
}

const wchar_t *SQLiteQuery::GetText(int index)
{
    if (!in_columns(index) || GetColumnType(index) == SQLITE_NULL)
        return nullptr;
    const void *units = sqlite3_column_text16(m_stmt, index);
    return cached_text(m_texts, m_text_held, index, units, sqlite3_column_bytes16(m_stmt, index));
}

int SQLiteQuery::GetTextLength(int index)
{
    if (in_columns(index) && GetColumnType(index) == SQLITE_TEXT)
        return static_cast<int>(std::wcslen(GetText(index)));
    return sqlite3_column_bytes16(m_stmt, index);
}

const void *SQLiteQuery::GetBlob(int index) const
{
    return sqlite3_column_blob(m_stmt, index);
}

int SQLiteQuery::GetBlobSize(int index) const
{
    return sqlite3_column_bytes(m_stmt, index);
}

int SQLiteQuery::GetColumnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

const wchar_t *SQLiteQuery::GetColumnName(int index)
{
    if (!in_columns(index))
        return nullptr;
    const auto *units = static_cast<const char16_t *>(sqlite3_column_name16(m_stmt, index));
    if (units == nullptr)
        return nullptr;
    return cached_text(m_names, m_name_held, index, units,
                       static_cast<int>(std::char_traits<char16_t>::length(units) * sizeof(char16_t)));
}

int SQLiteQuery::GetColumnIndex(const wchar_t *name)
{
    if (name == nullptr)
        return -1;
    const int count = GetColumnCount();
    for (int i = 0; i < count; ++i)
    {
        const wchar_t *column = GetColumnName(i);
        if (column == nullptr)
            continue;
        const wchar_t *a = column;
        const wchar_t *b = name;
        while (*a && platform::to_lower(*a) == platform::to_lower(*b))
            ++a, ++b;
        if (*a == 0 && *b == 0)
            return i;
    }
    return -1;
}

// ---- SQLiteColumn ----

SQLiteColumn::SQLiteColumn(SQLiteQuery &query, const wchar_t *name)
    : m_query(query), m_index(query.GetColumnIndex(name))
{
    if (m_index < 0)
        throw SQLiteException(SQLITE_RANGE, L"invalid column name");
}
} // namespace ORVA

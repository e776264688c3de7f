// A thin object layer over SQLite 3 that speaks wide text and reports every failure as an
// SQLiteException carrying SQLite's result code and the connection's message.
//
// Statement text and names go to SQLite as UTF-8; text values are bound and read back in SQLite's
// UTF-16 form, converted from and to wide text. Values that come from outside are bound as
// parameters: nothing here pastes text into SQL. An object is used by one thread at a time; the
// open flags decide SQLite's own threading mode. Destructors never raise.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ORVA
{
class SQLiteException
{
public:
    // text may be null (an empty message).
    SQLiteException(int code, const wchar_t *text);

    int GetErrorCode() const noexcept { return m_code; }
    const CStringW &GetErrorText() const noexcept { return m_message; }

private:
    int m_code;
    CStringW m_message;
};

class SQLiteDatabase
{
public:
    SQLiteDatabase() = default;
    SQLiteDatabase(const SQLiteDatabase &) = delete;
    SQLiteDatabase &operator=(const SQLiteDatabase &) = delete;
    virtual ~SQLiteDatabase();

    // Opens the file with SQLite's open flags (SQLITE_OPEN_*), passed unchanged. A connection held
    // before is closed first (see Close). On failure the exception carries the new connection's
    // message, and the connection stays here until it is closed.
    void Open(const wchar_t *path, int flags);
    void Open(const pathname &path, int flags);

    // Without force, a refusal (code 5 while statements are open) raises and keeps the connection.
    // With force the result is false on a refusal, and the connection closes by itself when its
    // last statement is finalised; the object holds no connection either way.
    bool Close(bool force);

    // Milliseconds other connections' locks are waited for (5,000 at first); kept across closes
    // and applied at every open. A value below 1 waits not at all.
    void SetBusyTimeout(int milliseconds);

    // Runs one or more statements; the rows changed by the last one.
    int Execute(const wchar_t *sql);

    // Success codes (0, 100, 101) come back; any other raises.
    int checkError(int code);

    sqlite3 *getHandle() const noexcept { return m_db; }
    explicit operator bool() const noexcept { return m_db != nullptr; }

private:
    void release_connection() noexcept;

    sqlite3 *m_db = nullptr;
    int m_busy_timeout = 5000;
};

// A transaction that ends with its scope: by COMMIT when made with commit_at_end, else ROLLBACK.
class SQLiteTransaction
{
public:
    SQLiteTransaction(SQLiteDatabase &database, bool immediate = false, bool commit_at_end = false);
    SQLiteTransaction(const SQLiteTransaction &) = delete;
    SQLiteTransaction &operator=(const SQLiteTransaction &) = delete;
    ~SQLiteTransaction();

    void BeginTrans(bool immediate, bool commit_at_end);
    // Both end the transaction; the object is inactive afterwards even when the statement fails.
    void Commit();
    void Rollback();

private:
    SQLiteDatabase &m_database;
    bool m_active = false;
    bool m_commit_at_end = false;
};

class SQLiteStmt
{
public:
    explicit SQLiteStmt(SQLiteDatabase &database, const wchar_t *sql = nullptr);
    SQLiteStmt(const SQLiteStmt &) = delete;
    SQLiteStmt &operator=(const SQLiteStmt &) = delete;
    ~SQLiteStmt();

    // Prepares the text; a statement held before is finalised first.
    void Prepare(const wchar_t *sql);
    // 100 when a row is ready, 101 when done.
    int Step();
    void Reset();
    void ClearBindings();
    // Finalises the statement; the handle is cleared even when that raises.
    void Close();
    sqlite3_stmt *getHandle() const noexcept { return m_stmt; }

    // Parameters by SQLite's 1-based index. Text is bound as a copy whatever is_static says: the
    // UTF-16 form is made here and cannot outlive the call. Blobs with is_static are used in place
    // and must stay valid while bound.
    void BindInt(int index, int value);
    void BindInt64(int index, int64_t value);
    void BindDouble(int index, double value);
    void BindNull(int index);
    void BindText(int index, const wchar_t *text, bool is_static = false);
    void BindBlob(int index, const void *bytes, int size, bool is_static = false);

    // Parameters by name, with its prefix as written in the SQL and matched with regard to case;
    // an unknown name raises code 25.
    void BindInt(const wchar_t *name, int value);
    void BindInt64(const wchar_t *name, int64_t value);
    void BindDouble(const wchar_t *name, double value);
    void BindNull(const wchar_t *name);
    void BindText(const wchar_t *name, const wchar_t *text, bool is_static = false);
    void BindBlob(const wchar_t *name, const void *bytes, int size, bool is_static = false);

protected:
    int parameter_index(const wchar_t *name) const;
    // The wide texts read from the current row and the column names, kept until the next step,
    // reset or finalise.
    void forget_texts() noexcept;
    const wchar_t *cached_text(std::vector<std::wstring> &cache, std::vector<bool> &held, int index,
                               const void *utf16, int bytes);

    SQLiteDatabase &m_database;
    sqlite3_stmt *m_stmt = nullptr;
    std::vector<std::wstring> m_texts;
    std::vector<bool> m_text_held;
    std::vector<std::wstring> m_names;
    std::vector<bool> m_name_held;
};

class SQLiteQuery : public SQLiteStmt
{
public:
    explicit SQLiteQuery(SQLiteDatabase &database, const wchar_t *sql = nullptr);

    // Makes the first step when none was made since construction or the last reset; true when
    // the rows are done.
    bool IsEOF();
    int Step();
    void MoveNext() { Step(); }
    void Reset();
    void MoveFirst() { Reset(); }

    // Columns of the current row by 0-based index. Type: 1 integer, 2 float, 3 text, 4 blob,
    // 5 null. GetText is null for NULL and for an index outside the columns; GetTextLength counts
    // the wide characters of a text value and is SQLite's UTF-16 byte length for other types.
    int GetColumnType(int index) const;
    bool IsNull(int index) const { return GetColumnType(index) == 5; }
    int GetInt(int index) const;
    int64_t GetInt64(int index) const;
    double GetDouble(int index) const;
    const wchar_t *GetText(int index);
    int GetTextLength(int index);
    const void *GetBlob(int index) const;
    int GetBlobSize(int index) const;
    int GetColumnCount() const;
    // Null for an index outside the columns.
    const wchar_t *GetColumnName(int index);
    // The first column whose name equals name without regard to case; -1 when none does.
    int GetColumnIndex(const wchar_t *name);

private:
    bool in_columns(int index) const;

    int m_last_step = 0;
};

// One column of a query, named; an unknown name raises code 25 "invalid column name".
class SQLiteColumn
{
public:
    SQLiteColumn(SQLiteQuery &query, const wchar_t *name);

    int GetType() const { return m_query.GetColumnType(m_index); }
    bool IsNull() const { return m_query.IsNull(m_index); }
    int GetInt() const { return m_query.GetInt(m_index); }
    int64_t GetInt64() const { return m_query.GetInt64(m_index); }
    double GetDouble() const { return m_query.GetDouble(m_index); }
    const wchar_t *GetText() { return m_query.GetText(m_index); }
    int GetTextLength() { return m_query.GetTextLength(m_index); }
    const void *GetBlob() const { return m_query.GetBlob(m_index); }
    int GetBlobSize() const { return m_query.GetBlobSize(m_index); }

private:
    SQLiteQuery &m_query;
    int m_index;
};
} // namespace ORVA

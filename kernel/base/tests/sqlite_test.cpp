#include "scratch_folder.h"

#include <orva/sqlite.h>

#include <platform/utf.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace ORVA;

constexpr int kReadWriteCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// A database file in a private folder, with a table of three rows.
class SQLiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        path = folder.path() + "/test.db";
        db.Open(platform::from_utf8(path).c_str(), kReadWriteCreate);
        db.Execute(L"CREATE TABLE t (id INTEGER, Name TEXT);"
                   L"INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, NULL);");
    }

    int count_rows()
    {
        SQLiteQuery q(db, L"SELECT COUNT(*) FROM t");
        EXPECT_FALSE(q.IsEOF());
        return q.GetInt(0);
    }

    platform_test::scratch_folder folder;
    std::string path;
    SQLiteDatabase db;
};

// The code of the exception that fn raises, 0 when it raises none.
template <class Fn> int raised_code(Fn fn)
{
    try
    {
        fn();
    }
    catch (const SQLiteException &e)
    {
        return e.GetErrorCode();
    }
    return 0;
}

// An SQL function that counts its calls: a statement that runs again calls it again.
void count_call(sqlite3_context *context, int, sqlite3_value **)
{
    ++*static_cast<int *>(sqlite3_user_data(context));
    sqlite3_result_int(context, 1);
}

TEST_F(SQLiteTest, IsEOFMakesTheFirstStep)
{
    int calls = 0;
    ASSERT_EQ(sqlite3_create_function(db.getHandle(), "tick", 0, SQLITE_UTF8, &calls, count_call, nullptr, nullptr),
              SQLITE_OK);
    SQLiteQuery empty(db, L"SELECT id FROM t WHERE tick() AND id > 10");
    EXPECT_TRUE(empty.IsEOF());
    EXPECT_TRUE(empty.IsEOF());
    // One step scanned the three rows once; a second step would have run the statement again.
    EXPECT_EQ(calls, 3);

    SQLiteQuery rows(db, L"SELECT id, Name FROM t ORDER BY id");
    EXPECT_FALSE(rows.IsEOF());
    EXPECT_EQ(rows.GetInt(0), 1);
    EXPECT_STREQ(rows.GetText(1), L"one");
    rows.MoveNext();
    EXPECT_EQ(rows.GetInt64(0), 2);
    rows.MoveNext();
    EXPECT_TRUE(rows.IsNull(1));
    EXPECT_EQ(rows.GetText(1), nullptr);
    EXPECT_EQ(rows.GetText(7), nullptr);
    rows.MoveNext();
    EXPECT_TRUE(rows.IsEOF());
    rows.MoveFirst();
    EXPECT_FALSE(rows.IsEOF());
    EXPECT_EQ(rows.GetInt(0), 1);
}

TEST_F(SQLiteTest, TransactionsEndWithTheirScope)
{
    {
        SQLiteTransaction tx(db);
        db.Execute(L"DELETE FROM t");
    }
    EXPECT_EQ(count_rows(), 3);
    {
        SQLiteTransaction tx(db, true, true);
        EXPECT_EQ(db.Execute(L"DELETE FROM t WHERE id = 1"), 1);
    }
    EXPECT_EQ(count_rows(), 2);
    {
        SQLiteTransaction tx(db, false, true);
        db.Execute(L"DELETE FROM t");
        tx.Rollback();
        tx.Commit(); // inactive: nothing runs
    }
    EXPECT_EQ(count_rows(), 2);
    // A BEGIN inside a transaction fails and leaves the object inactive.
    SQLiteTransaction outer(db);
    EXPECT_EQ(raised_code([&] { SQLiteTransaction inner(db); }), SQLITE_ERROR);
}

TEST_F(SQLiteTest, CloseWithStatementsOpen)
{
    auto query = std::make_unique<SQLiteQuery>(db, L"SELECT id FROM t");
    ASSERT_FALSE(query->IsEOF()); // the read holds a shared lock on the file
    EXPECT_EQ(raised_code([&] { db.Close(false); }), SQLITE_BUSY);
    EXPECT_TRUE(db);

    EXPECT_FALSE(db.Close(true));
    EXPECT_FALSE(db);

    // Another connection cannot lock the file exclusively while the statement lives...
    SQLiteDatabase other;
    other.SetBusyTimeout(0);
    other.Open(platform::from_utf8(path).c_str(), SQLITE_OPEN_READWRITE);
    EXPECT_EQ(raised_code([&] { other.Execute(L"BEGIN EXCLUSIVE"); }), SQLITE_BUSY);
    // ...and can once it is finalised, which closes the first connection.
    query.reset();
    other.Execute(L"BEGIN EXCLUSIVE");
    other.Execute(L"COMMIT");
    EXPECT_TRUE(other.Close(false));
}

TEST_F(SQLiteTest, AMisuseCarriesTheTextOfItsCode)
{
    // Stepping a statement that holds no SQL never reaches the connection.
    SQLiteStmt empty(db, nullptr);
    try
    {
        empty.Step();
        ADD_FAILURE() << "a statement without SQL must raise";
    }
    catch (const SQLiteException &e)
    {
        EXPECT_EQ(e.GetErrorCode(), SQLITE_MISUSE);
        EXPECT_STREQ(e.GetErrorText(), platform::from_utf8(sqlite3_errstr(SQLITE_MISUSE)).c_str());
    }
    // An error the connection saw keeps the connection's own message.
    try
    {
        db.Execute(L"SELECT * FROM no_such_table");
        ADD_FAILURE() << "a missing table must raise";
    }
    catch (const SQLiteException &e)
    {
        EXPECT_EQ(e.GetErrorCode(), SQLITE_ERROR);
        EXPECT_STREQ(e.GetErrorText(), L"no such table: no_such_table");
    }
}

TEST_F(SQLiteTest, NamesOfParametersAndColumns)
{
    SQLiteStmt insert(db, L"INSERT INTO t VALUES (:id, :name)");
    EXPECT_EQ(raised_code([&] { insert.BindInt(L":missing", 1); }), SQLITE_RANGE);
    EXPECT_EQ(raised_code([&] { insert.BindInt(L":ID", 1); }), SQLITE_RANGE); // names keep their case
    insert.BindInt(L":id", 4);
    insert.BindText(L":name", L"four");
    EXPECT_EQ(insert.Step(), SQLITE_DONE);

    SQLiteQuery q(db, L"SELECT id, Name FROM t WHERE id = ?");
    q.BindInt(1, 4);
    EXPECT_EQ(q.GetColumnIndex(L"NAME"), 1);
    EXPECT_EQ(q.GetColumnIndex(L"nothing"), -1);
    EXPECT_STREQ(q.GetColumnName(0), L"id");
    EXPECT_EQ(q.GetColumnName(2), nullptr);
    ASSERT_FALSE(q.IsEOF());
    SQLiteColumn name(q, L"name");
    EXPECT_STREQ(name.GetText(), L"four");
    EXPECT_EQ(name.GetTextLength(), 4);
    try
    {
        SQLiteColumn unknown(q, L"nothing");
        FAIL() << "an unknown column must raise";
    }
    catch (const SQLiteException &e)
    {
        EXPECT_EQ(e.GetErrorCode(), SQLITE_RANGE);
        EXPECT_STREQ(e.GetErrorText(), L"invalid column name");
    }

    // Errors carry SQLite's message for the connection.
    try
    {
        db.Execute(L"SELECT * FROM missing_table");
        FAIL() << "a missing table must raise";
    }
    catch (const SQLiteException &e)
    {
        EXPECT_EQ(e.GetErrorCode(), SQLITE_ERROR);
        EXPECT_STREQ(e.GetErrorText(), L"no such table: missing_table");
    }
}

TEST_F(SQLiteTest, TextBeyondAsciiRoundTrips)
{
    const std::wstring japanese = L"日本語";
    const std::wstring astral = L"\U0001F30A波";
    {
        SQLiteStmt insert(db, L"INSERT INTO t VALUES (?, ?)");
        for (const std::wstring *text : {&japanese, &astral})
        {
            insert.Reset();
            std::wstring copy = *text; // bound as a copy: the text may go away at once
            insert.BindInt(1, text == &japanese ? 10 : 11);
            insert.BindText(2, copy.c_str(), true);
            copy.assign(copy.size(), L'x');
            insert.Step();
        }

        SQLiteQuery q(db, L"SELECT Name, id, length(Name) FROM t WHERE id >= 10 ORDER BY id");
        ASSERT_FALSE(q.IsEOF());
        EXPECT_EQ(q.GetText(0), japanese);
        EXPECT_EQ(q.GetTextLength(0), 3);
        // A number column counts the UTF-16 bytes of its text form.
        EXPECT_EQ(q.GetTextLength(1), 4);
        q.MoveNext();
        EXPECT_EQ(q.GetText(0), astral);
        EXPECT_EQ(q.GetTextLength(0), 2);
        EXPECT_EQ(q.GetInt(2), 2); // SQLite counts characters too
    }

    // The file holds UTF-8 that the sqlite3 program reads back.
    ASSERT_TRUE(db.Close(false));
    const std::string command = "sqlite3 '" + path + "' 'SELECT Name FROM t WHERE id >= 10 ORDER BY id'";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out, platform::to_utf8(japanese) + "\n" + platform::to_utf8(astral) + "\n");
}

TEST_F(SQLiteTest, BlobsDoublesAndBoxQueries)
{
    db.Execute(L"CREATE VIRTUAL TABLE boxes USING rtree(id, min_x, max_x, min_y, max_y);"
               L"INSERT INTO boxes VALUES (1, 0, 10, 0, 10), (2, 20, 30, 20, 30), (3, 5, 25, 5, 25);");
    SQLiteQuery q(db, L"SELECT id FROM boxes WHERE max_x >= ? AND min_x <= ? AND max_y >= ? AND min_y <= ? "
                      L"ORDER BY id");
    q.BindDouble(1, 8.0);
    q.BindDouble(2, 12.0);
    q.BindDouble(3, 8.0);
    q.BindDouble(4, 12.0);
    std::vector<int> found;
    for (; !q.IsEOF(); q.MoveNext())
        found.push_back(q.GetInt(0));
    EXPECT_EQ(found, (std::vector<int>{1, 3}));

    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    SQLiteQuery blob(db, L"SELECT ?, ?");
    blob.BindBlob(1, bytes, 4, true);
    blob.BindDouble(2, 0.25);
    ASSERT_FALSE(blob.IsEOF());
    EXPECT_EQ(blob.GetColumnType(0), SQLITE_BLOB);
    ASSERT_EQ(blob.GetBlobSize(0), 4);
    EXPECT_EQ(std::memcmp(blob.GetBlob(0), bytes, 4), 0);
    EXPECT_EQ(blob.GetDouble(1), 0.25);
    blob.Reset();
    blob.ClearBindings();
    ASSERT_FALSE(blob.IsEOF());
    EXPECT_TRUE(blob.IsNull(0));
}

TEST(SQLiteDatabaseTest, OpenFailuresKeepTheirMessage)
{
    platform_test::scratch_folder folder;
    SQLiteDatabase db;
    const std::wstring missing = platform::from_utf8(folder.path()) + L"/no/such/folder/x.db";
    try
    {
        db.Open(missing.c_str(), kReadWriteCreate);
        FAIL() << "opening in a missing folder must raise";
    }
    catch (const SQLiteException &e)
    {
        EXPECT_EQ(e.GetErrorCode(), SQLITE_CANTOPEN);
        EXPECT_STREQ(e.GetErrorText(), L"unable to open database file");
    }
    EXPECT_TRUE(db.Close(false));
    // Paths keep the system's separators; a drive path has no Linux counterpart.
    EXPECT_EQ(raised_code([&] { db.Open(L"C:\\x.db", kReadWriteCreate); }), SQLITE_CANTOPEN);
    EXPECT_EQ(raised_code([&] { db.Execute(L"SELECT 1"); }), SQLITE_MISUSE);
    db.Open((platform::from_utf8(folder.path()) + L"\\y.db").c_str(), kReadWriteCreate);
    db.Execute(L"CREATE TABLE y (a)");
    EXPECT_TRUE(db.Close(false));
}
} // namespace

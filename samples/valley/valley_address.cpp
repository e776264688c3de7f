// Writes the valley sample's address database (ORVA.db) into a data folder: one made-up
// prefecture, one city over the valley, its towns on both banks and their blocks, each with its
// position in the valley, so that the address search has something to find in the sample. Every
// name is invented; none is a real place. The database is built in a scratch file, whose bytes
// then replace the target in one step.
//
// valley_address <data folder>
#include "valley_model.h"

#include <orva/pathname.h>
#include <orva/sqlite.h>

#include <platform/file_replace.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
using namespace valley_model;

constexpr int kOpenReadWriteCreate = 0x2 | 0x4; // SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE

struct place
{
    const wchar_t *code; // CODE2 for a town, CODE3 for a block
    const wchar_t *name;
    const wchar_t *reading; // half-width upper-case katakana, as the search compares readings
    double x, y;            // metres in the valley's frame
};

struct town
{
    place self;
    std::vector<place> blocks;
};

// A position of the frame as the database keeps it: "LAT, LON" in degrees.
std::wstring position(double x, double y)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.7f, %.7f", kSouth + y / kMetresPerDegreeY, kWest + x / kMetresPerDegreeX);
    return text;
}

std::wstring quoted(const wchar_t *text)
{
    return std::wstring(L"'") + text + L"'";
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: valley_address <data folder>\n");
        return 2;
    }
    const std::filesystem::path final_path = std::filesystem::path(argv[1]) / "ORVA.db";
    const std::filesystem::path temporary = std::filesystem::path(argv[1]) / "ORVA.db.building";
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);

    // The city sits on the river; the towns lie on the right (south) bank's built-up strip, on the
    // left bank and along the left levee.
    const wchar_t *code0 = L"99";
    const wchar_t *code1 = L"99201";
    const std::vector<town> towns = {
        {{L"001", L"南川町", L"ﾐﾅﾐｶﾜﾏﾁ", 2000, 1090},
         {{L"01", L"1丁目", L"1ﾁｮｳﾒ", 900, 1090},
          {L"02", L"2丁目", L"2ﾁｮｳﾒ", 2000, 1090},
          {L"03", L"3丁目", L"3ﾁｮｳﾒ", 3100, 1090}}},
        {{L"002", L"北原町", L"ｷﾀﾊﾗﾏﾁ", 2000, 1950},
         {{L"01", L"1丁目", L"1ﾁｮｳﾒ", 900, 1950},
          {L"02", L"2丁目", L"2ﾁｮｳﾒ", 2000, 1950},
          {L"03", L"3丁目", L"3ﾁｮｳﾒ", 3100, 1950}}},
        {{L"003", L"堤町", L"ﾂﾂﾐﾏﾁ", 1600, 1540},
         {{L"01", L"1丁目", L"1ﾁｮｳﾒ", 1000, 1540}, {L"02", L"2丁目", L"2ﾁｮｳﾒ", 2600, 1540}}},
    };

    try
    {
        ORVA::SQLiteDatabase db;
        db.Open(ORVA::pathname(temporary.wstring().c_str()), kOpenReadWriteCreate);
        std::wstring sql = L"BEGIN;"
                           L"CREATE TABLE ADDR0 (CODE0 TEXT PRIMARY KEY, NAME TEXT, READ TEXT);"
                           L"CREATE TABLE ADDR1 (CODE1 TEXT PRIMARY KEY, NAME TEXT, READ TEXT);"
                           L"CREATE TABLE ADDR2 (CODE1 TEXT, CODE2 TEXT, NAME TEXT, READ TEXT);"
                           L"CREATE TABLE ADDR3 (CODE1 TEXT, CODE2 TEXT, CODE3 TEXT, NAME TEXT, READ TEXT);"
                           L"CREATE TABLE ADDR (CODE1 TEXT, CODE2 TEXT, CODE3 TEXT, LEVEL INTEGER, LAT REAL, "
                           L"LON REAL);";
        sql += L"INSERT INTO ADDR0 VALUES (" + quoted(code0) + L", '見本県（架空）', 'ﾐﾎﾝｹﾝ');";
        sql += L"INSERT INTO ADDR1 VALUES (" + quoted(code1) + L", '川谷市（架空）', 'ｶﾜﾀﾆｼ');";
        sql += L"INSERT INTO ADDR VALUES (" + quoted(code1) + L", '', '', 0, " + position(1980, 1463) + L");";
        for (const town &t : towns)
        {
            sql += L"INSERT INTO ADDR2 VALUES (" + quoted(code1) + L", " + quoted(t.self.code) + L", " +
                   quoted(t.self.name) + L", " + quoted(t.self.reading) + L");";
            sql += L"INSERT INTO ADDR VALUES (" + quoted(code1) + L", " + quoted(t.self.code) + L", '', 1, " +
                   position(t.self.x, t.self.y) + L");";
            for (const place &b : t.blocks)
            {
                sql += L"INSERT INTO ADDR3 VALUES (" + quoted(code1) + L", " + quoted(t.self.code) + L", " +
                       quoted(b.code) + L", " + quoted(b.name) + L", " + quoted(b.reading) + L");";
                sql += L"INSERT INTO ADDR VALUES (" + quoted(code1) + L", " + quoted(t.self.code) + L", " +
                       quoted(b.code) + L", 2, " + position(b.x, b.y) + L");";
            }
        }
        sql += L"COMMIT;";
        db.Execute(sql.c_str());
        db.Close(false);
    }
    catch (const ORVA::SQLiteException &error)
    {
        std::fprintf(stderr, "valley_address: %ls\n", error.GetErrorText().GetString());
        std::filesystem::remove(temporary, ignored);
        return 1;
    }
    std::ifstream in(temporary, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(temporary, ignored);
    if (bytes.empty() || !platform::replace_file(final_path.string(), bytes))
    {
        std::fprintf(stderr, "valley_address: %s could not be written\n", final_path.string().c_str());
        return 1;
    }
    return 0;
}

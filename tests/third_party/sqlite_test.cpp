// The SQLite that the Windows builds compile from the vendored amalgamation:
// the library matches its header, is configured as its target says, and does
// its job on a file whose path is not ASCII.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace {

using corvane::test::ScratchDir;
using testing::StartsWith;

std::string Utf8(std::u8string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// One connection, closed when the test ends.
class Connection {
public:
    explicit Connection(const std::string& utf8Path) {
        result_ =
            sqlite3_open_v2(utf8Path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int openResult() const { return result_; }
    sqlite3* get() const { return db_; }

    // Runs SQL without results; answers the error message, empty on success.
    std::string Exec(const char* sql) const {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
        std::string text = message != nullptr ? message : "error without a message";
        sqlite3_free(message);
        return text;
    }

    std::int64_t Count() const {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT count(*) FROM invoice", -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        const std::int64_t count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return count;
    }

private:
    sqlite3* db_ = nullptr;
    int result_ = SQLITE_ERROR;
};

TEST(SqliteBuild, LibraryMatchesItsHeaderAndItsConfiguration) {
    EXPECT_STREQ(sqlite3_libversion(), SQLITE_VERSION);
    EXPECT_EQ(sqlite3_libversion_number(), SQLITE_VERSION_NUMBER);
    EXPECT_STREQ(sqlite3_sourceid(), SQLITE_SOURCE_ID);

    // Serialized: compiled thread-safe, and a connection opened with the
    // default flags has its own mutex.
    EXPECT_EQ(sqlite3_threadsafe(), 1);
    Connection memory(":memory:");
    ASSERT_EQ(memory.openResult(), SQLITE_OK);
    EXPECT_NE(sqlite3_db_mutex(memory.get()), nullptr);

    // A double-quoted word names a column, never a string.
    EXPECT_THAT(memory.Exec("SELECT \"no_such_column\""), StartsWith("no such column"));
    // No SQL function loads a library.
    EXPECT_THAT(memory.Exec("SELECT load_extension('anything.dll')"), StartsWith("no such function"));
}

TEST(SqliteBuild, KeepsUtf8TextAndWideIntegersUnderANonAsciiPath) {
    ScratchDir scratch("sqlite");
    const std::filesystem::path directory = scratch.path() / std::filesystem::path(u8"账本 数据");
    std::filesystem::create_directories(directory);
    const std::filesystem::path file = directory / std::filesystem::path(u8"销项发票.db");
    const std::string filePath = Utf8(file.u8string());

    const std::string buyer = Utf8(u8"北京市海淀区增值税专用发票 — 甲乙丙");
    const std::int64_t amount = INT64_C(9007199254740993);  // 2^53 + 1: lost in a double
    {
        Connection db(filePath);
        ASSERT_EQ(db.openResult(), SQLITE_OK) << sqlite3_errmsg(db.get());
        ASSERT_EQ(db.Exec("CREATE TABLE invoice (buyer TEXT NOT NULL, amount INTEGER NOT NULL)"), "");

        ASSERT_EQ(db.Exec("BEGIN"), "");
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), "INSERT INTO invoice VALUES (?1, ?2)", -1, &insert, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(insert, 1, buyer.data(), static_cast<int>(buyer.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, amount);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db.get());
        sqlite3_finalize(insert);
        ASSERT_EQ(db.Exec("COMMIT"), "");

        // A transaction rolled back leaves nothing: its journal lies beside
        // the file, under the same non-ASCII directory.
        ASSERT_EQ(db.Exec("BEGIN"), "");
        ASSERT_EQ(db.Exec("INSERT INTO invoice VALUES ('rolled back', 1)"), "");
        EXPECT_EQ(db.Count(), 2);
        ASSERT_EQ(db.Exec("ROLLBACK"), "");
        EXPECT_EQ(db.Count(), 1);
    }

    // The file has the name it was given, as the file system sees it (not
    // the UTF-8 bytes read in some ANSI code page).
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1) << "a journal was left";

    // Read back from the file by a new connection.
    Connection db(filePath);
    ASSERT_EQ(db.openResult(), SQLITE_OK) << sqlite3_errmsg(db.get());
    EXPECT_EQ(db.Count(), 1);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT buyer, amount, length(buyer) FROM invoice", -1, &select,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    EXPECT_EQ(std::string(text, sqlite3_column_bytes(select, 0)), buyer);
    EXPECT_EQ(sqlite3_column_type(select, 1), SQLITE_INTEGER);
    EXPECT_EQ(sqlite3_column_int64(select, 1), amount);
    EXPECT_EQ(sqlite3_column_int(select, 2), 19);  // characters, not bytes
    EXPECT_EQ(sqlite3_step(select), SQLITE_DONE);
    sqlite3_finalize(select);
}

}  // namespace

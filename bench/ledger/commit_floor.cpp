// corvane-commit-floor: the durable writes that issuing N invoices through
// corvane-ledger cannot do without, and nothing else, so that the ledger's
// latency can be set beside them. Per invoice, in the order issuing does them:
//   - a replacement of a small file, written to a new file, flushed, renamed
//     over and the directory flushed (the intent recorded before the card);
//   - one committed transaction on a SQLite book that adds one row (the card);
//   - two more such replacements (the card's answer, and the record's removal
//     after the commit) around
//   - one committed transaction on the ledger that changes one row (SQLite
//     with its default full sync, or PostgreSQL).
// Prints the median and the 99th percentile of one invoice's writes.
//
// usage: corvane-commit-floor DIR N [POSTGRES-KEYWORDS]
#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void Sqlite(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string what = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(what);
    }
}

sqlite3* OpenSqlite(const std::string& file, const char* schema) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
    sqlite3_busy_timeout(db, 30000);
    Sqlite(db, schema);
    return db;
}

void Postgres(PGconn* pg, const char* sql) {
    PGresult* result = PQexec(pg, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    if (!ok) throw std::runtime_error(PQerrorMessage(pg));
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// A small file replaced as the registry replaces its file.
void ReplaceFile(const std::string& dir, const std::string& text) {
    const std::string temporary = dir + "/record.tmp", target = dir + "/record";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    Check(fd >= 0, "cannot create the record file");
    Check(::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()), "write");
    Check(::fsync(fd) == 0, "fsync");
    ::close(fd);
    Check(::rename(temporary.c_str(), target.c_str()) == 0, "rename");
    const int directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(directory >= 0 && ::fsync(directory) == 0, "fsync of the directory");
    ::close(directory);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: corvane-commit-floor DIR N [POSTGRES-KEYWORDS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const long n = std::atol(argv[2]);
    try {
        sqlite3* card = OpenSqlite(dir + "/floor-card.db", "create table if not exists invoice(n integer)");
        sqlite3* ledger = nullptr;
        PGconn* pg = nullptr;
        if (argc == 4) {
            pg = PQconnectdb(argv[3]);
            Check(PQstatus(pg) == CONNECTION_OK, PQerrorMessage(pg));
            Postgres(pg,
                     "create temporary table floor_ledger(id int primary key, code text); "
                     "insert into floor_ledger values (1, '')");
        } else {
            ledger = OpenSqlite(dir + "/floor-ledger.db",
                                "create table if not exists floor_ledger(id int primary key, code text); "
                                "insert or ignore into floor_ledger values (1, '')");
        }
        std::vector<double> milliseconds;
        for (long i = 0; i < n; ++i) {
            const auto start = std::chrono::steady_clock::now();
            ReplaceFile(dir, "intent " + std::to_string(i));
            Sqlite(card, "begin immediate; insert into invoice values (1); commit");
            ReplaceFile(dir, "answer " + std::to_string(i));
            const std::string update =
                "begin; update floor_ledger set code = '" + std::to_string(i) + "' where id = 1; commit";
            if (pg)
                Postgres(pg, update.c_str());
            else
                Sqlite(ledger, update.c_str());
            ReplaceFile(dir, "");
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(milliseconds.begin(), milliseconds.end());
        const auto at = [&](double fraction) {
            return milliseconds[static_cast<std::size_t>(fraction *
                                                         static_cast<double>(milliseconds.size() - 1))];
        };
        std::printf("%ld invoices' durable writes: median %.1f ms, p99 %.1f ms\n", n, at(0.5), at(0.99));
        sqlite3_close(card);
        if (ledger) sqlite3_close(ledger);
        if (pg) PQfinish(pg);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvane-commit-floor: %s\n", error.what());
        return 1;
    }
    return 0;
}

// The ADO layer against each database's own C API, for the three statements
// of an invoice issue: the header query (forward-only, nine values read by
// name), the lines query (static, five lines; per line the seven values the
// bridge reads, and the tax rate of the first line) and the write-back update
// (inside a transaction, rolled back at the end).
//
// The C API runs do the same work the plain way: the same statement texts,
// values read by column position into std::string or double. Statement texts
// are made once on both sides (building them is the caller's work); column
// names are passed as a BSTR per read, as a caller on the platform does, since
// reading by name is the layer's way. SQLite runs on a database file in a
// temporary directory; PostgreSQL runs when CORVANE_TEST_PG names a cluster (a
// database is made in it and dropped).
//
//   build/<dir>/bin/corvane-ado-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// One iteration of each benchmark is a function of its own (`...Once`), so that
// instruction counts per iteration can be read under callgrind:
//
//   valgrind --tool=callgrind --toggle-collect='*Once*' build/<dir>/bin/corvane-ado-bench
//       --benchmark_filter=header/SQLite --benchmark_min_time=0.05
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adodb.h"

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

namespace {

// The bridge's statements for invoice 1234.
const char* const kHeader =
    "SELECT cvouchtype,salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, Customer.cCusRegCode, "
    "Customer.cCusAddress, Customer.cCusPhone, salebillvouch.cCusBank, salebillvouch.cCusAccount, "
    "salebillvouch.cMemo, salebillvouch.cVerifier,salebillvouch.cMaker , salebillvouch.dDate  FROM Customer "
    "INNER JOIN salebillvouch ON Customer.cCusCode = salebillvouch.cCusCode WHERE sbvid=1234 and "
    "isnull(cinvalider,'') =''  and isnull(cInfoTypeCode,'')=''";
const char* const kLines = "select * from SaleBillVouchZW where sbvid=1234";
const char* const kUpdate =
    "update salebillvouch set cSBVCode='00001234',cInfoTypeCode ='3200041140'  where sbvid=1234";

// The header query as SQLite's parser takes it (it reads ISNULL as an operator).
const char* const kHeaderForSqlite =
    "SELECT cvouchtype,salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, Customer.cCusRegCode, "
    "Customer.cCusAddress, Customer.cCusPhone, salebillvouch.cCusBank, salebillvouch.cCusAccount, "
    "salebillvouch.cMemo, salebillvouch.cVerifier,salebillvouch.cMaker , salebillvouch.dDate  FROM Customer "
    "INNER JOIN salebillvouch ON Customer.cCusCode = salebillvouch.cCusCode WHERE sbvid=1234 and "
    "\"isnull\"(cinvalider,'') =''  and \"isnull\"(cInfoTypeCode,'')=''";

// Column names as a client written for the platform passes them: wide text.
const OLECHAR* const kHeaderColumns[] = {u"cvouchtype",  u"cCusName",  u"cCusRegCode",
                                         u"cCusAddress", u"cCusPhone", u"cCusBank",
                                         u"cCusAccount", u"cMemo",     u"cMaker"};
const int kHeaderPositions[] = {0, 2, 4, 5, 6, 7, 8, 9, 11};
const OLECHAR* const kLineTexts[] = {u"cInvName", u"cinvstd", u"cinvM_unit"};
const OLECHAR* const kLineNumbers[] = {u"iquantity", u"iunitprice", u"imoney", u"itax"};
const OLECHAR* const kTaxRate = u"iTaxRate";  // of the first line only
// Positions in SaleBillVouchZW: AutoID, SBVID, cInvCode, cInvName, cinvstd, cinvM_unit, iquantity,
// iunitprice, imoney, itaxunitprice, isum, itax, iTaxRate.
const int kLineTextPositions[] = {3, 4, 5};
const int kLineNumberPositions[] = {6, 7, 8, 11};
const int kTaxRatePosition = 12;

const char* const kData =
    "insert into Customer values ('C001', '华东电子有限公司', '310101123456789', '上海市南京路1号', "
    "'021-12345678', '工商银行', '6222000011112222');"
    "insert into salebillvouch values (1234, 'XS0001', '26', '2024-03-05', 'C001', '工商银行上海分行', "
    "'6222000011112222', '备注', '张三', '王五', NULL, NULL);"
    "insert into SaleBillVouchZW (SBVID, cInvCode, cInvName, cinvstd, cinvM_unit, iquantity, iunitprice, "
    "imoney,"
    " itaxunitprice, isum, itax, iTaxRate) values"
    " (1234, 'G1', '笔记本电脑', 'X1', '台', 3, 4273.504274, 12820.51, 5000, 15000.00, 2179.49, 17),"
    " (1234, 'G2', '鼠标', NULL, '个', 2.5, 100, 250.00, 113, 282.50, 32.50, 17),"
    " (1234, 'G3', '键盘', 'K8', '个', 10, 88.495575, 884.96, 103.5, 1035.00, 150.04, 17),"
    " (1234, 'G4', '显示器', '27寸', '台', 2, 1282.051282, 2564.10, 1500, 3000.00, 435.90, 17),"
    " (1234, 'G5', '网线', NULL, '米', 100.5, 2.564103, 257.69, 3, 301.50, 43.81, 17)";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- the ledger databases ----------------------------------------------------

struct Ledgers {
    std::string directory;
    std::string sqliteFile;
    std::string pgCluster;  // empty: no PostgreSQL runs
    std::string pgDatabase;

    Ledgers() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-ado-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        directory = pattern;
        sqliteFile = directory + "/ledger.db";
        if (const char* cluster = std::getenv("CORVANE_TEST_PG"); cluster != nullptr && *cluster != '\0') {
            pgCluster = cluster;
            pgDatabase = "corvane_ado_bench_" + std::to_string(getpid());
            Admin("CREATE DATABASE " + pgDatabase);
        }
    }
    ~Ledgers() {
        std::filesystem::remove_all(directory);
        if (!pgDatabase.empty()) Admin("DROP DATABASE IF EXISTS " + pgDatabase + " WITH (FORCE)");
    }
    void Admin(const std::string& command) const {
        PGconn* conn = PQconnectdb(pgCluster.c_str());
        PQclear(PQexec(conn, command.c_str()));
        PQfinish(conn);
    }
    std::string ConnectionString(bool postgres) const {
        return postgres ? "Provider=PostgreSQL;" + pgCluster + " dbname=" + pgDatabase
                        : "Provider=SQLite;Data Source=" + sqliteFile;
    }
    std::string PgKeywords() const { return pgCluster + " dbname=" + pgDatabase; }
};

Ledgers& TheLedgers() {
    static Ledgers ledgers;
    return ledgers;
}

// --- through the layer ---------------------------------------------------------

// A new object through the class's factory (got once, as COM keeps it).
template <class Pointer>
Pointer Create(REFCLSID clsid) {
    static IClassFactoryPtr factories[2];
    IClassFactoryPtr& factory = factories[clsid == CLSID_Recordset];
    if (!factory) DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    Pointer object;
    factory->CreateInstance(nullptr, Pointer::GetIID(), reinterpret_cast<void**>(&object));
    return object;
}

// One open connection per provider, with the ledger loaded once.
_ConnectionPtr& LayerConnection(bool postgres) {
    static _ConnectionPtr connections[2];
    _ConnectionPtr& cn = connections[postgres];
    if (!cn) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        cn = Create<_ConnectionPtr>(CLSID_Connection);
        cn->Open(_bstr_t(TheLedgers().ConnectionString(postgres)), "", "", -1);
        std::string schema = std::string(CORVANE_SOURCE_DIR) + "/outside/ledger/schema/" +
                             (postgres ? "postgresql.sql" : "sqlite.sql");
        cn->Execute(_bstr_t(ReadFile(schema)), nullptr, adExecuteNoRecords);
        cn->Execute(_bstr_t(kData), nullptr, adExecuteNoRecords);
    }
    return cn;
}

bool Skip(benchmark::State& state, bool postgres) {
    if (postgres && TheLedgers().pgCluster.empty()) {
        state.SkipWithError("CORVANE_TEST_PG is not set");
        return true;
    }
    return false;
}

// The statement texts as a caller on the platform hands them over.
const _variant_t& LayerText(const char* sql) {
    static const _variant_t header(kHeader), lines(kLines), update(kUpdate);
    return sql == kHeader ? header : sql == kLines ? lines : update;
}

[[gnu::noinline]] bool LayerHeaderOnce(const _variant_t& connection) {
    _RecordsetPtr rs = Create<_RecordsetPtr>(CLSID_Recordset);
    rs->PutCursorLocation(adUseServer);
    rs->Open(LayerText(kHeader), connection, adOpenUnspecified, adLockUnspecified, -1);
    bool found = !rs->GetEndOfFile();
    if (found) {
        FieldsPtr fields = rs->GetFields();
        for (const OLECHAR* column : kHeaderColumns)
            benchmark::DoNotOptimize(fields->GetItem(column)->GetValue());
    }
    rs->Close();
    return found;
}

void LayerHeader(benchmark::State& state) {
    bool postgres = state.range(0) != 0;
    if (Skip(state, postgres)) return;
    const _variant_t connection(static_cast<IDispatch*>(LayerConnection(postgres).GetInterfacePtr()));
    for (auto _ : state) {
        if (!LayerHeaderOnce(connection)) state.SkipWithError("no header row");
    }
}

[[gnu::noinline]] int LayerLinesOnce(const _variant_t& connection) {
    _RecordsetPtr rs = Create<_RecordsetPtr>(CLSID_Recordset);
    rs->Open(LayerText(kLines), connection, adOpenStatic, adLockReadOnly, -1);
    int count = rs->GetRecordCount();
    FieldsPtr fields = rs->GetFields();
    if (count > 0) benchmark::DoNotOptimize(fields->GetItem(kTaxRate)->GetValue());
    while (!rs->GetEndOfFile()) {
        for (const OLECHAR* column : kLineTexts)
            benchmark::DoNotOptimize(fields->GetItem(column)->GetValue());
        for (const OLECHAR* column : kLineNumbers)
            benchmark::DoNotOptimize(fields->GetItem(column)->GetValue());
        rs->MoveNext();
    }
    rs->Close();
    return count;
}

void LayerLines(benchmark::State& state) {
    bool postgres = state.range(0) != 0;
    if (Skip(state, postgres)) return;
    const _variant_t connection(static_cast<IDispatch*>(LayerConnection(postgres).GetInterfacePtr()));
    for (auto _ : state) {
        if (LayerLinesOnce(connection) != 5) state.SkipWithError("not five lines");
    }
}

[[gnu::noinline]] void LayerUpdateOnce(_Connection* cn) {
    cn->Execute(LayerText(kUpdate).bstrVal, nullptr, adCmdUnspecified);
}

void LayerUpdate(benchmark::State& state) {
    bool postgres = state.range(0) != 0;
    if (Skip(state, postgres)) return;
    _ConnectionPtr cn = LayerConnection(postgres);
    cn->BeginTrans();
    for (auto _ : state) LayerUpdateOnce(cn);
    cn->RollbackTrans();
}

// --- SQLite's own API -------------------------------------------------------------

sqlite3* SqliteConnection() {
    static sqlite3* db = [] {
        LayerConnection(false);  // the ledger is loaded
        sqlite3* opened = nullptr;
        // Without SQLite's own locking, as the layer opens its connections.
        sqlite3_open_v2(TheLedgers().sqliteFile.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_create_function_v2(
            opened, "isnull", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
            [](sqlite3_context* context, int, sqlite3_value** argv) {
                sqlite3_result_value(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
            },
            nullptr, nullptr, nullptr);
        return opened;
    }();
    return db;
}

std::string SqliteText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column))
                : std::string();
}

[[gnu::noinline]] bool SqliteHeaderOnce(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kHeaderForSqlite, -1, &statement, nullptr);
    bool found = sqlite3_step(statement) == SQLITE_ROW;
    if (found) {
        for (int column : kHeaderPositions) benchmark::DoNotOptimize(SqliteText(statement, column));
    }
    sqlite3_finalize(statement);
    return found;
}

void SqliteHeader(benchmark::State& state) {
    sqlite3* db = SqliteConnection();
    for (auto _ : state) {
        if (!SqliteHeaderOnce(db)) state.SkipWithError("no header row");
    }
}

[[gnu::noinline]] int SqliteLinesOnce(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kLines, -1, &statement, nullptr);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (rows++ == 0) benchmark::DoNotOptimize(sqlite3_column_double(statement, kTaxRatePosition));
        for (int column : kLineTextPositions) benchmark::DoNotOptimize(SqliteText(statement, column));
        for (int column : kLineNumberPositions)
            benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
    }
    sqlite3_finalize(statement);
    return rows;
}

void SqliteLines(benchmark::State& state) {
    sqlite3* db = SqliteConnection();
    for (auto _ : state) {
        if (SqliteLinesOnce(db) != 5) state.SkipWithError("not five lines");
    }
}

[[gnu::noinline]] void SqliteUpdateOnce(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kUpdate, -1, &statement, nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

void SqliteUpdate(benchmark::State& state) {
    sqlite3* db = SqliteConnection();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (auto _ : state) SqliteUpdateOnce(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// --- libpq -------------------------------------------------------------------------

PGconn* PgConnection() {
    static PGconn* conn = [] {
        LayerConnection(true);  // the ledger is loaded
        PGconn* opened = PQconnectdb(TheLedgers().PgKeywords().c_str());
        PQsetClientEncoding(opened, "UTF8");
        return opened;
    }();
    return conn;
}

std::string PgText(const PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

[[gnu::noinline]] bool PgHeaderOnce(PGconn* conn) {
    PGresult* result = PQexec(conn, kHeader);
    bool found = PQntuples(result) == 1;
    if (found) {
        for (int column : kHeaderPositions) benchmark::DoNotOptimize(PgText(result, 0, column));
    }
    PQclear(result);
    return found;
}

void PgHeader(benchmark::State& state) {
    if (Skip(state, true)) return;
    PGconn* conn = PgConnection();
    for (auto _ : state) {
        if (!PgHeaderOnce(conn)) state.SkipWithError("no header row");
    }
}

[[gnu::noinline]] int PgLinesOnce(PGconn* conn) {
    PGresult* result = PQexec(conn, kLines);
    int rows = PQntuples(result);
    if (rows > 0) benchmark::DoNotOptimize(std::strtod(PQgetvalue(result, 0, kTaxRatePosition), nullptr));
    for (int row = 0; row < rows; ++row) {
        for (int column : kLineTextPositions) benchmark::DoNotOptimize(PgText(result, row, column));
        for (int column : kLineNumberPositions) {
            benchmark::DoNotOptimize(std::strtod(PQgetvalue(result, row, column), nullptr));
        }
    }
    PQclear(result);
    return rows;
}

void PgLines(benchmark::State& state) {
    if (Skip(state, true)) return;
    PGconn* conn = PgConnection();
    for (auto _ : state) {
        if (PgLinesOnce(conn) != 5) state.SkipWithError("not five lines");
    }
}

[[gnu::noinline]] void PgUpdateOnce(PGconn* conn) { PQclear(PQexec(conn, kUpdate)); }

void PgUpdate(benchmark::State& state) {
    if (Skip(state, true)) return;
    PGconn* conn = PgConnection();
    PQclear(PQexec(conn, "BEGIN"));
    for (auto _ : state) PgUpdateOnce(conn);
    PQclear(PQexec(conn, "ROLLBACK"));
}

}  // namespace

int main(int argc, char** argv) {
    // CORVANE_ADO_BENCH_ITERATIONS=N runs every benchmark exactly N times, for
    // counting instructions (bench/ado/instructions.sh).
    const char* fixed = std::getenv("CORVANE_ADO_BENCH_ITERATIONS");
    const benchmark::IterationCount iterations = fixed != nullptr ? std::atoll(fixed) : 0;
    auto add = [&](const char* name, void (*function)(benchmark::State&), int provider) {
        benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(name, function);
        if (provider >= 0) registered->Arg(provider);
        if (iterations > 0) registered->Iterations(iterations);
    };
    add("header/SQLite/C_API", SqliteHeader, -1);
    add("header/SQLite/ADO_layer", LayerHeader, 0);
    add("lines/SQLite/C_API", SqliteLines, -1);
    add("lines/SQLite/ADO_layer", LayerLines, 0);
    add("update/SQLite/C_API", SqliteUpdate, -1);
    add("update/SQLite/ADO_layer", LayerUpdate, 0);
    add("header/PostgreSQL/C_API", PgHeader, -1);
    add("header/PostgreSQL/ADO_layer", LayerHeader, 1);
    add("lines/PostgreSQL/C_API", PgLines, -1);
    add("lines/PostgreSQL/ADO_layer", LayerLines, 1);
    add("update/PostgreSQL/C_API", PgUpdate, -1);
    add("update/PostgreSQL/ADO_layer", LayerUpdate, 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

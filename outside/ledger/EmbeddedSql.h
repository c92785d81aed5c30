// The SQL scripts corvane-ledger carries: the ledger schema of each provider
// (outside/ledger/schema) and the sample ledger (outside/ledger/sample), built
// into the program so that it runs from anywhere.
#pragma once

namespace ledger {

extern const char* const kSqliteSchema;
extern const char* const kPostgresSchema;
extern const char* const kSampleLedger;

}  // namespace ledger

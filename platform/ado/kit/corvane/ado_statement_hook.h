// Seeing what reaches the database: a hook, installed for the whole process,
// that is told of every statement and every transaction command before it runs,
// on every connection of either provider. Meant for tests, which check the
// exact statement texts a caller sends.
//
// Part of the ADO layer's own kit.
#pragma once

#include <functional>
#include <string_view>

#define CORVANE_ADO_API __attribute__((visibility("default")))

namespace corvane::ado {

enum class StatementKind {
    Query,          // Recordset.Open
    Execute,        // Connection.Execute
    BeginTrans,     // text: empty
    CommitTrans,    // text: empty
    RollbackTrans,  // text: empty
};

// `text` is the statement exactly as the caller passed it (UTF-8).
using StatementHook = std::function<void(StatementKind kind, std::string_view text)>;

// Installs `hook` (an empty function removes it) and answers the one it
// replaces. The hook runs on the thread that runs the statement.
CORVANE_ADO_API StatementHook SetStatementHook(StatementHook hook);

// Installs a hook for the life of the object, then puts the previous one back.
class ScopedStatementHook {
public:
    explicit ScopedStatementHook(StatementHook hook) : previous_(SetStatementHook(std::move(hook))) {}
    ~ScopedStatementHook() { SetStatementHook(std::move(previous_)); }
    ScopedStatementHook(const ScopedStatementHook&) = delete;
    ScopedStatementHook& operator=(const ScopedStatementHook&) = delete;

private:
    StatementHook previous_;
};

}  // namespace corvane::ado

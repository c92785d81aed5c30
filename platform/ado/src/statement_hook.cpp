#include "statement_hook_notify.h"

#include <memory>
#include <mutex>

namespace corvane::ado {
namespace {

std::mutex hookMutex;
std::shared_ptr<const StatementHook> installedHook;

}  // namespace

StatementHook SetStatementHook(StatementHook hook) {
    auto replacement = hook ? std::make_shared<const StatementHook>(std::move(hook)) : nullptr;
    std::lock_guard lock(hookMutex);
    StatementHook previous = installedHook ? *installedHook : StatementHook{};
    installedHook = std::move(replacement);
    return previous;
}

void NotifyStatement(StatementKind kind, std::string_view text) {
    std::shared_ptr<const StatementHook> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = installedHook;
    }
    if (hook) (*hook)(kind, text);
}

}  // namespace corvane::ado

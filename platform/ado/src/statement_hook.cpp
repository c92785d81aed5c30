/*
 * Holds one process-wide statement hook. SetStatementHook swaps it under a mutex and returns the
 * previous one. NotifyStatement copies the shared pointer under the lock and calls it outside, so
 * a hook replaced meanwhile lives until its call ends.
 */
#include "statement_hook_notify.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace corvane::ado {
namespace {

std::mutex hookMutex;
std::shared_ptr<const StatementHook> installedHook;
// Whether a hook is installed: statements skip the lock while none is.
std::atomic<bool> hookInstalled{false};

}  // namespace

StatementHook SetStatementHook(StatementHook hook) {
    // An empty hook uninstalls.
    auto replacement = hook ? std::make_shared<const StatementHook>(std::move(hook)) : nullptr;
    std::lock_guard lock(hookMutex);
    StatementHook previous = installedHook ? *installedHook : StatementHook{};
    installedHook = std::move(replacement);
    hookInstalled = installedHook != nullptr;
    return previous;
}

void NotifyStatement(StatementKind kind, std::string_view text) {
    if (!hookInstalled) return;
    std::shared_ptr<const StatementHook> hook;
    {
        std::lock_guard lock(hookMutex);
        hook = installedHook;
    }
    // Called without the lock, so the hook may itself call SetStatementHook without deadlocking.
    if (hook) (*hook)(kind, text);
}

}  // namespace corvane::ado

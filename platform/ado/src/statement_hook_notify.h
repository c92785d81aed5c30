// The providers' side of the statement hook.
#pragma once

#include <corvane/ado_statement_hook.h>

namespace corvane::ado {

// Tells the installed hook, if any, of a statement about to run.
void NotifyStatement(StatementKind kind, std::string_view text);

}  // namespace corvane::ado

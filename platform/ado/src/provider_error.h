// The one failure a provider raises: what went wrong, in words a user can act
// on, and which kind of failure it is, so that the automation layer can give it
// the platform's error number.
#pragma once

#include <stdexcept>
#include <string>

namespace corvane::ado {

enum class ProviderFailure {
    Database,           // the database refused: the message is the database's own
    ConnectionString,   // the connection string cannot be read
    NoTransaction,      // commit or roll back with no transaction begun
    TransactionActive,  // begin while a transaction is already running
    Unsupported,        // a request this layer does not carry out (a binary value, two statements in a query)
};

class ProviderError : public std::runtime_error {
public:
    ProviderError(ProviderFailure failure, const std::string& message)
        : std::runtime_error(message), failure_(failure) {}
    ProviderFailure failure() const { return failure_; }

private:
    ProviderFailure failure_;
};

}  // namespace corvane::ado

// The state behind a Connection object, shared with the recordsets opened on
// it: they keep the connection alive while they are open, and closing the
// connection closes them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session.h"

namespace corvane::ado {

class RecordsetCore;

class ConnectionCore {
public:
    ~ConnectionCore();

    bool IsOpen() const { return session_ != nullptr; }
    // Throws ProviderError.
    void Open(const std::string& connectionString, const std::string& user, const std::string& password);
    // Closes the recordsets opened on it, then the connection; a transaction
    // left running is rolled back by the database.
    void Close();

    // The open session; raises adErrObjectClosed while closed.
    Session& ActiveSession();

    // Remembers a recordset opened on this connection, to close it with it.
    void Adopt(const std::shared_ptr<RecordsetCore>& recordset);

private:
    std::unique_ptr<Session> session_;
    std::vector<std::weak_ptr<RecordsetCore>> recordsets_;
};

}  // namespace corvane::ado

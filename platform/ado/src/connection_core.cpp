/*
 * Keeps the session of one connection and weak references to the recordsets opened on it, so that
 * closing the connection first closes each recordset still alive and then drops the session.
 */
#include "connection_core.h"

#include "automation_errors.h"
#include "recordset_core.h"

namespace corvane::ado {

ConnectionCore::~ConnectionCore() { Close(); }

void ConnectionCore::Open(const std::string& connectionString, const std::string& user,
                          const std::string& password) {
    session_ = OpenSession(connectionString, user, password);
}

void ConnectionCore::Close() {
    for (const std::weak_ptr<RecordsetCore>& weak : recordsets_) {
        if (std::shared_ptr<RecordsetCore> recordset = weak.lock()) recordset->Close();
    }
    recordsets_.clear();
    session_.reset();
}

Session& ConnectionCore::ActiveSession() {
    if (!session_) ThrowAdoError(adErrObjectClosed);
    return *session_;
}

void ConnectionCore::Adopt(const std::shared_ptr<RecordsetCore>& recordset) {
    // Expired entries are pruned on each adoption, so the list does not grow with recordsets that
    // are already gone.
    std::erase_if(recordsets_, [](const std::weak_ptr<RecordsetCore>& weak) { return weak.expired(); });
    recordsets_.push_back(recordset);
}

}  // namespace corvane::ado

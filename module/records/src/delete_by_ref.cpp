#include "delete_by_ref.h"

#include <stdexcept>

#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;
using Poco::Data::Keywords::useRef;

void delete_by_ref(Poco::Data::Session& session, const std::string& table, const bond::maybe<int32_t>& id,
                   const bond::maybe<std::string>& uid) {
    TransactionGuard guard(session);
    if (!id.is_nothing()) {
        session << "delete from " + table + " where id = ?", useRef(id.value()), now;
    } else if (!uid.is_nothing()) {
        session << "delete from " + table + " where uid = ?", useRef(uid.value()), now;
    } else {
        throw std::runtime_error("id or uid required");
    }
    guard.commit();
}

}  // namespace tessarin::model::fea

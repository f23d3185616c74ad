#include "server/SqlConnection.h"

#include <algorithm>

#include "server/Storage.h"

namespace torvik::server {

void SqlTransaction::Commit() {
    if (!connection_) {
        throw StorageError("commit: the transaction has ended");
    }
    // A failed commit leaves connection_ set: the destructor rolls back.
    connection_->Commit();
    connection_ = nullptr;
}

int64_t SqlLimit(size_t rows) {
    return static_cast<int64_t>(std::min<size_t>(rows, INT64_MAX));
}

} // namespace torvik::server

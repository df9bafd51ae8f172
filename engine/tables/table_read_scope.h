#pragma once
// TDVXTableReadScope: what a cursor holds while it reads a table outside
// the table object's own operations (key searches, record numbers, the
// record ID list, a walk over the records): the table lock S and one read
// bracket (table_lock_scope.h). Scopes of a session nest, so each record
// of a walk and each read of a search trusts what the outermost saw.
#include <cstdint>

#include "engine/tables/table_lock_scope.h"

namespace dvx {

class TDVXTableReadScope : public TDVXTableLockScope {
 public:
  TDVXTableReadScope(TDVXTableData& table, int32_t session)
      : TDVXTableLockScope(table, session, table.ReadScopes(), tlmS, true) {}
};

}  // namespace dvx

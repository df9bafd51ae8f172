#pragma once
// TDVXCursorChangeWalk: the record changes of one statement on a table
// (the records an UPDATE or DELETE selected, the rows an INSERT copies)
// under one table lock RW and one read bracket, instead of one of each per
// record, as a cursor walk (cursor_walk.h) does for reads.
//
// Outside a transaction the outermost walk of a session takes the table
// lock RW, opens the read bracket (page_manager.h, invariant 6) and takes
// over what other programs committed; each Insert, Update and Delete of
// the session on the table inside it then trusts that and takes neither
// of its own. Other programs neither read nor change the table until the
// walk ends, and see every change it committed once it has. Each record
// operation stays all or nothing as before; a statement that is all or
// nothing as a whole wraps its changes in an operation scope inside the
// walk (table_operation.h).
//
// Inside a transaction the walk does nothing: the transaction takes the
// table's lock at its commit, so each change keeps reading the state
// other programs committed before it, as without a walk.
//
// Walks of one session on one table nest; a change through another session
// inside a walk takes its own lock (and is refused while the walk holds
// RW). Keep a walk as short as the loop it wraps.
#include "engine/tables/local_cursor.h"
#include "engine/tables/local_session.h"
#include "engine/tables/table_lock_scope.h"

namespace dvx {

class TDVXCursorChangeWalk : public TDVXTableLockScope {
 public:
  explicit TDVXCursorChangeWalk(TDVXLocalCursor& cursor)
      : TDVXTableLockScope(cursor.Table(), cursor.SessionID(), cursor.Table().ChangeWalks(), tlmRW,
                           !cursor.Session().InTransaction()) {}
};

}  // namespace dvx

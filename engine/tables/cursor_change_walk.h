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
#include <cstdint>

#include "engine/core/exception.h"
#include "engine/tables/local_cursor.h"
#include "engine/tables/local_session.h"
#include "engine/tables/table_change_notices.h"
#include "engine/tables/table_data.h"
#include "engine/tables/table_data_errors.h"

namespace dvx {

class TDVXCursorChangeWalk {
 public:
  explicit TDVXCursorChangeWalk(TDVXLocalCursor& cursor)
      : notices_(), guard_(cursor.Table().Lock()), table_(cursor.Table()), session_(cursor.SessionID()) {
    if (table_.ChangeWalkDepth() > 0 && table_.ChangeWalkSession() == session_) {
      nested_ = true;
      table_.SetChangeWalk(session_, table_.ChangeWalkDepth() + 1);
      return;
    }
    if (cursor.Session().InTransaction()) return;
    if (!table_.LockTableRW(session_)) table_.RaiseLockFailure(kErrLockTableInsert, false, tlmRW);
    try {
      table_.IndexPageManager().BeginBracket(session_);
    } catch (...) {
      table_.UnlockTableRW(session_);
      throw;
    }
    try {
      table_.ReloadState(session_);
    } catch (...) {
      table_.IndexPageManager().EndBracket(session_);
      table_.UnlockTableRW(session_);
      throw;
    }
    active_ = true;
    outerSession_ = table_.ChangeWalkSession();
    outerDepth_ = table_.ChangeWalkDepth();
    table_.SetChangeWalk(session_, 1);
  }
  ~TDVXCursorChangeWalk() {
    if (nested_) {
      table_.SetChangeWalk(session_, table_.ChangeWalkDepth() - 1);
      return;
    }
    if (!active_) return;
    table_.SetChangeWalk(outerSession_, outerDepth_);
    table_.IndexPageManager().EndBracket(session_);
    table_.UnlockTableRW(session_);
  }
  TDVXCursorChangeWalk(const TDVXCursorChangeWalk&) = delete;
  TDVXCursorChangeWalk& operator=(const TDVXCursorChangeWalk&) = delete;

 private:
  // First member, so it ends after the locks.
  TDVXChangeNotices::TScope notices_;
  TDVXLockGuard guard_;
  TDVXTableData& table_;
  int32_t session_;
  bool nested_ = false;
  bool active_ = false;
  // The walk of another session this one interrupted (restored at its end).
  int32_t outerSession_ = kNoTransaction;
  int outerDepth_ = 0;
};

}  // namespace dvx

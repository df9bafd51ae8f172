#pragma once
// TDVXTableLockScope: what a read scope (table_read_scope.h) and a change
// walk (cursor_change_walk.h) hold around a run of a session's reads or
// changes of one table: the table object's lock, then a table lock of the
// registry and a read bracket of the page manager (page_manager.h,
// invariant 6), released in reverse order on every path, with the table's
// view brought up to what other programs committed. What that brought is
// told to the table's observers once the scope (and any operation around
// it) has ended and the locks are released.
//
// Scopes of one kind of one session on one table nest: only the outermost
// takes the lock, reads the state counter and takes over the table's
// state; the inner ones trust what it saw, since the lock keeps other
// programs' commits away from the table until the outermost ends. A scope
// of another session (one thread may serve several) takes its own lock and
// bracket.
#include <cstdint>

#include "engine/core/exception.h"
#include "engine/tables/table_change_notices.h"
#include "engine/tables/table_data.h"
#include "engine/tables/table_data_errors.h"

namespace dvx {

class TDVXTableLockScope {
 public:
  TDVXTableLockScope(const TDVXTableLockScope&) = delete;
  TDVXTableLockScope& operator=(const TDVXTableLockScope&) = delete;

 protected:
  // `nest`: the table's record of this kind of scope; `mode`: the table
  // lock the outermost takes (tlmS or tlmRW). With `take` false an
  // outermost scope holds only the table object's lock.
  TDVXTableLockScope(TDVXTableData& table, int32_t session, TDVXTableData::TScopeNest& nest,
                     TDVXTableLockMode mode, bool take)
      : notices_(), guard_(table.Lock()), table_(table), nest_(nest), session_(session), mode_(mode) {
    if (nest.HeldBy(session)) {
      nested_ = true;
      ++nest.depth;
      return;
    }
    if (!take) return;
    if (!Lock()) table.RaiseLockFailure(kErrLockTableInsert, false, mode);
    // The counter is read once the lock is held, so pages stamped with it
    // are what the file holds for as long as the lock is.
    try {
      table.IndexPageManager().BeginBracket(session);
    } catch (...) {
      Unlock();
      throw;
    }
    // What another program committed (index roots, sequences) is taken
    // over before anything is read or changed through it.
    try {
      table.ReloadState(session);
    } catch (...) {
      table.IndexPageManager().EndBracket(session);
      Unlock();
      throw;
    }
    active_ = true;
    outer_ = nest;
    nest = {session, 1};
  }
  ~TDVXTableLockScope() {
    if (nested_) {
      --nest_.depth;
      return;
    }
    if (!active_) return;
    nest_ = outer_;
    table_.IndexPageManager().EndBracket(session_);
    Unlock();
  }

 private:
  bool Lock() { return mode_ == tlmS ? table_.LockTableS(session_) : table_.LockTableRW(session_); }
  void Unlock() {
    if (mode_ == tlmS)
      table_.UnlockTableS(session_);
    else
      table_.UnlockTableRW(session_);
  }

  // First member, so it ends after the locks.
  TDVXChangeNotices::TScope notices_;
  TDVXLockGuard guard_;
  TDVXTableData& table_;
  TDVXTableData::TScopeNest& nest_;
  int32_t session_;
  TDVXTableLockMode mode_;
  bool nested_ = false;
  bool active_ = false;
  // The scope of another session this one interrupted (restored at its end).
  TDVXTableData::TScopeNest outer_;
};

}  // namespace dvx

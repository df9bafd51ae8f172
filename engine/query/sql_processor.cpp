#include "engine/query/sql_processor.h"

#include "engine/core/exception.h"
#include "engine/core/locale.h"
#include "engine/query/ao.h"
#include "engine/query/query_errors.h"
#include "engine/query/sql_command.h"
#include "engine/query/sql_ddl_index.h"
#include "engine/query/sql_ddl_table.h"
#include "engine/query/sql_insert.h"
#include "engine/query/sql_transaction.h"
#include "engine/query/sql_union.h"
#include "engine/query/sql_update.h"
#include "engine/query/unexpected_end.h"
#include "engine/sql/expr_node_const.h"
#include "engine/sql/lexer.h"
#include "engine/sql/sql_errors.h"
#include "engine/tables/local_cursor.h"

namespace dvx {

TDVXLocalSQLProcessor::TDVXLocalSQLProcessor(TDVXQuerySessions& sessions, TDVXSQLSettings settings)
    : sessions_(sessions), settings_(std::move(settings)), services_(sessions) {}

TDVXLocalSQLProcessor::~TDVXLocalSQLProcessor() {
  command_.reset();
  result_.reset();
}

std::unique_ptr<TDVXSQLCommand> TDVXLocalSQLProcessor::Dispatch(TDVXLexer& lexer) {
  TDVXSQLContext context;
  context.sessions = &sessions_;
  context.environment.databaseName = settings_.databaseName;
  context.environment.sessionName = settings_.sessionName;
  context.environment.inMemory = settings_.inMemory;
  context.environment.params = &params_;
  context.services = &services_;
  context.requestLive = settings_.requestLive;
  context.events = settings_.events;
  TToken token;
  lexer.GetCurrentToken(token);
  if (token.kind == tkOpen || TDVXLexer::IsKeyword(token, kwSelect)) {
    auto command = std::make_unique<TDVXSQLUnion>(lexer, context);
    command->Parse();
    return command;
  }
  if (token.kind != tkKeyword)
    throw EDVXException(kErrStatementToken, kMsgSQLTokenExpected, {token.text, token.line, token.column});
  std::string statement = token.text;
  auto objectWord = [&](int32_t endCode, int32_t typeCode, std::initializer_list<TSQLKeyword> allowed, bool optional) {
    TToken next;
    if (!lexer.PeekNextToken(next)) {
      if (optional) return;
      RaiseUnexpectedEnd(lexer, endCode);
    }
    for (TSQLKeyword k : allowed)
      if (TDVXLexer::IsKeyword(next, k)) {
        statement += " " + next.text;
        return;
      }
    if (optional) return;
    throw EDVXException(typeCode, kMsgObjectTypeExpected, {next.text, next.line, next.column});
  };
  std::unique_ptr<TDVXSQLCommand> command;
  switch (token.keyword) {
    case kwInsert: command = std::make_unique<TDVXSQLInsert>(lexer, context); break;
    case kwUpdate: command = std::make_unique<TDVXSQLUpdate>(lexer, context); break;
    case kwDelete: command = std::make_unique<TDVXSQLDelete>(lexer, context); break;
    case kwStart: command = std::make_unique<TDVXStartTransaction>(lexer, context); break;
    case kwCommit: command = std::make_unique<TDVXCommit>(lexer, context); break;
    case kwRollback: command = std::make_unique<TDVXRollback>(lexer, context); break;
    case kwCreate: {
      objectWord(kErrEndAfterCreate, kErrObjectTypeCreate, {kwTable, kwUnique, kwIndex}, false);
      TToken next;
      lexer.PeekNextToken(next);
      if (TDVXLexer::IsKeyword(next, kwTable))
        command = std::make_unique<TDVXDDLCreateTable>(lexer, context);
      else
        command = std::make_unique<TDVXDDLCreateIndex>(lexer, context);
      break;
    }
    case kwDrop: {
      objectWord(kErrEndAfterDrop, kErrObjectTypeDrop, {kwTable, kwIndex}, false);
      TToken next;
      lexer.PeekNextToken(next);
      if (TDVXLexer::IsKeyword(next, kwTable))
        command = std::make_unique<TDVXDDLDropTable>(lexer, context);
      else
        command = std::make_unique<TDVXDDLDropIndex>(lexer, context);
      break;
    }
    case kwAlter:
      objectWord(kErrEndAfterAlter, kErrObjectTypeAlter, {kwTable}, false);
      command = std::make_unique<TDVXDDLAlterTable>(lexer, context);
      break;
    case kwRename: {
      TToken next;
      if (!lexer.PeekNextToken(next))
        RaiseUnexpectedEnd(lexer, kErrEndAfterRename);
      objectWord(kErrEndAfterRename, kErrEndAfterRename, {kwTable}, true);
      command = std::make_unique<TDVXDDLRenameTable>(lexer, context);
      break;
    }
    default: throw EDVXException(kErrStatementKeyword, kMsgSQLTokenExpected, {token.text, token.line, token.column});
  }
  command->Parse();
  return command;
}

// The kept command runs again only when nothing its parse depended on has
// changed since:
//  - the same text, under the same settings (database, session, in-memory,
//    live request, record events);
//  - its last run ended without error (a failed run drops it);
//  - every parameter the text names became a constant the command can
//    reach (none went into a subquery, whose rows are kept once it ran, or
//    into a value the parse looked into), and each such parameter has now
//    the type and nullness it had then: the parse takes a parameter as a
//    date, a logical value or a number/string by its type, and NULL apart.
// The command keeps nothing of the tables: each run opens its table and
// finds its fields anew, so a table altered, dropped and created again,
// or an index dropped, between runs is met as a fresh parse meets it.
// Anything else parses the text afresh.
bool TDVXLocalSQLProcessor::RunKept() {
  if (!kept_ || !command_ || !lexer_ || kept_->sql != sql_) return false;
  const TDVXSQLSettings& was = kept_->settings;
  if (was.databaseName != settings_.databaseName || was.sessionName != settings_.sessionName ||
      was.inMemory != settings_.inMemory || was.requestLive != settings_.requestLive || was.events != settings_.events)
    return false;
  for (const TKeptBinding& binding : kept_->bindings) {
    const TDVXSQLParam* param = params_.FindParam(binding.constant->Parameter());
    if (!param || param->DataType() != binding.dataType || param->IsNull() != binding.null) return false;
  }
  for (const TKeptBinding& binding : kept_->bindings)
    binding.constant->Rebind(*params_.FindParam(binding.constant->Parameter()));
  result_.reset();
  readOnly_ = true;
  rowsAffected_ = 0;
  try {
    bool readOnly = true;
    command_->Execute(true, readOnly, settings_.requestLive);
  } catch (...) {
    kept_.reset();
    throw;
  }
  rowsAffected_ = command_->RowsAffected();
  if (observer_) observer_(*command_);
  return true;
}

size_t TDVXLocalSQLProcessor::ParameterTokens() {
  size_t parameters = 0;
  TToken token;
  const int at = lexer_->GetPosition();
  for (int i = 0; i < lexer_->TokenCount(); ++i)
    if (lexer_->SetPosition(i, token) && token.kind == tkParameter) ++parameters;
  lexer_->SetPosition(at, token);
  return parameters;
}

void TDVXLocalSQLProcessor::Keep(size_t parameters) {
  std::vector<TDVXExprNodeConst*> constants;
  if (!command_->ParameterConstants(constants)) return;
  if (parameters != constants.size()) return;
  TKept kept{sql_, settings_, {}};
  for (TDVXExprNodeConst* constant : constants) {
    const TDVXSQLParam* param = params_.FindParam(constant->Parameter());
    if (!param) return;
    kept.bindings.push_back({constant, param->DataType(), param->IsNull()});
  }
  kept_ = std::move(kept);
}

TDVXLocalCursor* TDVXLocalSQLProcessor::Execute(bool open) {
  if (RunKept()) return nullptr;
  kept_.reset();
  command_.reset();
  result_.reset();
  lexer_ = std::make_unique<TDVXLexer>(sql_, &params_);
  readOnly_ = true;
  rowsAffected_ = 0;
  int statements = 0;
  size_t parameters = 0;
  while (lexer_->NextStatement()) {
    ++statements;
    command_.reset();
    // The statement's tokens are gone once the next is asked for.
    if (statements == 1) parameters = ParameterTokens();
    command_ = Dispatch(*lexer_);
    bool readOnly = true;
    command_->Execute(open, readOnly, settings_.requestLive);
    rowsAffected_ += command_->RowsAffected();
    if (TDVXLocalCursor* cursor = command_->GetResultCursor()) {
      // The result stands on its first row (at its end when it has none).
      cursor->First();
      cursor->GetRecord(grmNext);
      readOnly_ = readOnly;
      result_ = std::move(command_);
    }
    if (observer_) observer_(result_ && !command_ ? *result_ : *command_);
  }
  if (statements == 1 && command_ && !result_) Keep(parameters);
  return result_ ? result_->GetResultCursor() : nullptr;
}

std::unique_ptr<TDVXLocalCursor> TDVXLocalSQLProcessor::TakeResultCursor() {
  auto* command = dynamic_cast<TDVXSQLCursorCommand*>(result_.get());
  return command ? command->TakeResultCursor() : nullptr;
}

std::unique_ptr<TDVXAO> TDVXLocalSQLProcessor::ExecuteToRows() {
  kept_.reset();
  command_.reset();
  result_.reset();
  lexer_ = std::make_unique<TDVXLexer>(sql_, &params_);
  if (!lexer_->NextStatement()) return nullptr;
  std::unique_ptr<TDVXSQLCommand> command = Dispatch(*lexer_);
  auto* query = dynamic_cast<TDVXSQLCursorCommand*>(command.get());
  if (!query) return nullptr;
  std::unique_ptr<TDVXAO> rows = query->ExecuteToRows();
  command_ = std::move(command);
  return rows;
}

}  // namespace dvx

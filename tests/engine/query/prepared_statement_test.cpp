// A processor run again and again over one text with new parameter values
// (a prepared statement) against the same statements parsed afresh each
// time: the same rows, the same rows affected, the same errors; and a
// prepared statement meets a table that was altered, dropped and created
// again, or lost an index, between its runs as a fresh one would.
#include <random>

#include "engine/tables/table_data_errors.h"
#include "tests/engine/query/query_fixture.h"

namespace dvx::test {
namespace {

class PreparedStatements : public TQueryFixture {
 protected:
  std::unique_ptr<TDVXLocalSQLProcessor> NewProcessor() {
    TDVXSQLSettings settings;
    settings.databaseName = kDatabase;
    return std::make_unique<TDVXLocalSQLProcessor>(*sessions_, settings);
  }
  // The run's rows affected, or "error N" with the native code.
  static std::string Outcome(TDVXLocalSQLProcessor& processor) {
    try {
      processor.Execute();
    } catch (const EDVXException& e) {
      return "error " + std::to_string(e.NativeError());
    }
    return std::to_string(processor.RowsAffected());
  }
  // Sets parameter `i` of both processors to one value drawn at random:
  // an integer, a real, a text, or NULL.
  void Draw(std::mt19937& random, TDVXSQLParams& a, TDVXSQLParams& b, int i) {
    const int kind = static_cast<int>(random() % 8);
    const int32_t number = static_cast<int32_t>(random() % 1000) - 100;
    for (TDVXSQLParams* params : {&a, &b}) {
      TDVXSQLParam& p = params->Item(i);
      if (kind == 0) {
        p.Clear();
      } else if (kind == 1) {
        p.Clear(bftFloat);
        p.SetAsDouble(number / 4.0);
      } else if (kind == 2) {
        p.Clear(bftString);
        p.SetAsString("t" + std::to_string(number));
      } else {
        p.Clear(bftSignedInt32);
        p.SetAsSignedInt32(number);
      }
    }
  }
};

TEST_F(PreparedStatements, RunsWithNewValuesGiveWhatFreshStatementsGive) {
  // Id is unique, so some runs fail; a text or a NULL where a number
  // stood changes how the text parses.
  CreateTable("P", {"Id INTEGER", "Name VARCHAR(12)", "Amount FLOAT"});
  CreateTable("F", {"Id INTEGER", "Name VARCHAR(12)", "Amount FLOAT"});
  AddIndex("P", "IX_P_Id", {"Id"}, true);
  AddIndex("F", "IX_F_Id", {"Id"}, true);
  const std::string values = " VALUES (:id, :name, (:amount + 1) * 2)";
  auto prepared = NewProcessor();
  prepared->SetSQL("INSERT INTO P" + values);
  TDVXSQLParams fresh;
  for (const char* name : {"id", "name", "amount"}) {
    prepared->Params().Add().SetName(name);
    fresh.Add().SetName(name);
  }
  std::mt19937 random(42);
  int kept = 0;
  for (int run = 0; run < 600; ++run) {
    // Mostly the same types as the run before, as a program binds them.
    const bool retype = random() % 5 == 0;
    for (int i = 0; i < 3; ++i) {
      if (run == 0 || retype) {
        Draw(random, prepared->Params(), fresh, i);
      } else {
        TDVXSQLParam& p = prepared->Params().Item(i);
        TDVXSQLParam& f = fresh.Item(i);
        const int32_t number = static_cast<int32_t>(random() % 1000) - 100;
        if (p.IsNull()) continue;
        if (p.DataType() == bftString) {
          p.SetAsString("t" + std::to_string(number));
          f.SetAsString("t" + std::to_string(number));
        } else if (p.DataType() == bftFloat) {
          p.SetAsDouble(number / 4.0);
          f.SetAsDouble(number / 4.0);
        } else {
          p.SetAsSignedInt32(number);
          f.SetAsSignedInt32(number);
        }
      }
    }
    if (prepared->KeepsCommand()) ++kept;
    auto once = NewProcessor();
    once->SetSQL("INSERT INTO F" + values);
    for (int i = 0; i < 3; ++i) once->Params().Add().Assign(fresh.Item(i));
    const std::string expected = Outcome(*once);
    ASSERT_EQ(Outcome(*prepared), expected) << "run " << run;
  }
  // Most runs reused the parse; the tables agree row for row.
  EXPECT_GT(kept, 150);
  const std::vector<std::string> rows = Rows("SELECT Id, Name, Amount FROM P ORDER BY Id");
  EXPECT_GT(rows.size(), 100u);
  EXPECT_EQ(rows, Rows("SELECT Id, Name, Amount FROM F ORDER BY Id"));
}

TEST_F(PreparedStatements, ATextChangeOrAFailedRunParsesAfresh) {
  CreateTable("T", {"Id INTEGER", "Name VARCHAR(12)"});
  AddIndex("T", "IX_T_Id", {"Id"}, true);
  auto prepared = NewProcessor();
  prepared->SetSQL("INSERT INTO T VALUES (:id, 'a')");
  prepared->Params().Add().SetName("id");
  prepared->Params().Item(0).SetAsSignedInt32(1);
  prepared->Execute();
  EXPECT_TRUE(prepared->KeepsCommand());
  // A duplicate key fails the run: nothing is kept of it.
  EXPECT_EQ(Outcome(*prepared), "error " + std::to_string(kErrUniqueDuplicate));
  EXPECT_FALSE(prepared->KeepsCommand());
  prepared->Params().Item(0).SetAsSignedInt32(2);
  EXPECT_EQ(Outcome(*prepared), "1");
  prepared->SetSQL("INSERT INTO T VALUES (:id, 'b')");
  prepared->Params().Item(0).SetAsSignedInt32(3);
  EXPECT_EQ(Outcome(*prepared), "1");
  EXPECT_EQ(Rows("SELECT Id, Name FROM T ORDER BY Id"), (std::vector<std::string>{"1\ta", "2\ta", "3\tb"}));
  // Two statements, or one that gives rows, are not kept.
  prepared->SetSQL("INSERT INTO T VALUES (:id, 'c'); INSERT INTO T VALUES (:id + 10, 'c')");
  prepared->Params().Item(0).SetAsSignedInt32(4);
  EXPECT_EQ(Outcome(*prepared), "2");
  EXPECT_FALSE(prepared->KeepsCommand());
  // A parameter that went into a subquery: the subquery's rows are kept
  // once it ran, so the statement is parsed again for each run.
  prepared->SetSQL("INSERT INTO T VALUES (:id, (SELECT MAX(Name) FROM T WHERE Id < :id))");
  prepared->Params().Item(0).SetAsSignedInt32(20);
  EXPECT_EQ(Outcome(*prepared), "1");
  EXPECT_FALSE(prepared->KeepsCommand());
}

TEST_F(PreparedStatements, MeetTheTableAsItIsNow) {
  CreateTable("T", {"Id INTEGER", "Name VARCHAR(12)"});
  AddIndex("T", "IX_T_Id", {"Id"}, true);
  auto prepared = NewProcessor();
  prepared->SetSQL("INSERT INTO T (Name, Id) VALUES (:name, :id)");
  prepared->Params().Add().SetName("name");
  prepared->Params().Add().SetName("id");
  auto run = [&](const std::string& name, int32_t id) {
    prepared->Params().Item(0).SetAsString(name);
    prepared->Params().Item(1).SetAsSignedInt32(id);
    return Outcome(*prepared);
  };
  EXPECT_EQ(run("a", 1), "1");
  EXPECT_EQ(run("b", 2), "1");
  ASSERT_TRUE(prepared->KeepsCommand());

  // The index goes: a key twice is now allowed.
  Run("DROP INDEX T.IX_T_Id");
  EXPECT_EQ(run("c", 2), "1");
  // Created again with its columns the other way round and a third one.
  Run("DROP TABLE T");
  Run("CREATE TABLE T (Extra INTEGER DEFAULT 7, Id INTEGER, Name VARCHAR(3))");
  EXPECT_EQ(run("d", 4), "1");
  EXPECT_EQ(Rows("SELECT Extra, Id, Name FROM T"), (std::vector<std::string>{"7\t4\td"}));
  // Altered: the new column is filled by its default, a dropped one is
  // missed with the message a fresh statement gives.
  Run("ALTER TABLE T ADD (Later INTEGER DEFAULT 9)");
  EXPECT_EQ(run("e", 5), "1");
  EXPECT_EQ(Rows("SELECT Id, Name, Later FROM T WHERE Id = 5"), (std::vector<std::string>{"5\te\t9"}));
  Run("ALTER TABLE T DROP Name");
  EXPECT_EQ(run("f", 6), "error " + std::to_string(kErrInsertColumnMissing));
  Run("DROP TABLE T");
  EXPECT_EQ(run("g", 7), "error " + std::to_string(kErrTableOpen));
  Run("CREATE TABLE T (Id INTEGER, Name VARCHAR(12))");
  EXPECT_EQ(run("h", 8), "1");
  EXPECT_EQ(Rows("SELECT Id, Name FROM T"), (std::vector<std::string>{"8\th"}));
}

}  // namespace
}  // namespace dvx::test

// Random SELECTs over the same random tables, run by the engine and by
// SQLite, comparing the rows as multisets (and in order where ORDER BY over
// every result column fixes it). Where the dialects differ by design the
// SQLite text asks for the engine's rule, so the rule itself is compared:
//
//   a comparison with NULL is false ("<>": true), never NULL
//   x IN (SELECT ...) is false for a NULL x, never NULL
//   LIKE is case-sensitive (so SQLite runs with case_sensitive_like)
//
// Strings are short lower-case ASCII, where the engine's collation and
// SQLite's byte order agree; no empty strings (the engine stores them as
// NULL). The same queries run again with the tables' indexes dropped and
// must give the same rows. The differences by design are asserted on both
// sides at the end.
#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <random>

#include "query_fixture.h"
#include "sqlite_oracle.h"
#include "statement_mangler.h"

namespace dvx::test {
namespace {


struct TTable {
  std::string name;
  std::vector<std::string> ints;
  std::string text;  // the string column, "" when none
};

const std::vector<TTable>& Tables() {
  static const std::vector<TTable> tables = {
      {"t1", {"a", "b"}, "s"},
      {"t2", {"a", "c"}, "s"},
      {"t3", {"c", "d"}, ""},
  };
  return tables;
}

class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  std::string Int() { return std::to_string(Pick(9) - 3); }

  // A column of one of the tables in scope, qualified.
  std::string IntColumn(const std::vector<const TTable*>& scope) {
    const TTable& t = *scope[static_cast<size_t>(Pick(static_cast<int>(scope.size())))];
    return t.name + "." + t.ints[static_cast<size_t>(Pick(2))];
  }
  const TTable* TextTable(const std::vector<const TTable*>& scope) {
    std::vector<const TTable*> with;
    for (const TTable* t : scope)
      if (!t->text.empty()) with.push_back(t);
    return with.empty() ? nullptr : with[static_cast<size_t>(Pick(static_cast<int>(with.size())))];
  }

  TPair Compare(const std::string& x, const std::string& y) {
    static const char* ops[] = {"=", "<>", "<", ">", "<=", ">="};
    std::string op = ops[Pick(6)];
    std::string text = x + " " + op + " " + y;
    return {text, op == "<>" ? "coalesce(" + text + ", 1)" : "coalesce(" + text + ", 0)"};
  }

  TPair Condition(const std::vector<const TTable*>& scope, int depth) {
    switch (Pick(depth > 0 ? 12 : 8)) {
      case 0:
      case 1: return Compare(IntColumn(scope), Int());
      case 2: return Compare(IntColumn(scope), IntColumn(scope));
      case 3: {
        std::string x = IntColumn(scope);
        std::string lo = Int(), hi = std::to_string(std::stoi(lo) + Pick(4));
        std::string text = x + (Pick(4) ? " BETWEEN " : " NOT BETWEEN ") + lo + " AND " + hi;
        return {text, text};
      }
      case 4: {
        std::string list = Int() + ", " + Int() + (Pick(2) ? ", " + Int() : "");
        std::string in = IntColumn(scope) + (Pick(3) ? " IN (" : " NOT IN (") + list + ")";
        return {in, in};
      }
      case 5: {
        const TTable* t = TextTable(scope);
        if (!t) return Compare(IntColumn(scope), Int());
        static const char* patterns[] = {"a%", "%b", "_", "a_", "%a%", "ab%"};
        std::string text = t->name + "." + t->text + (Pick(4) ? " LIKE '" : " NOT LIKE '") + patterns[Pick(6)] + "'";
        return {text, text};
      }
      case 6: {
        std::string text = IntColumn(scope) + (Pick(2) ? " IS NULL" : " IS NOT NULL");
        return {text, text};
      }
      case 7: {
        // An uncorrelated subquery.
        if (Pick(2)) {
          std::string sub = "SELECT t3.c FROM t3 WHERE t3.c IS NOT NULL AND t3.d > " + Int();
          std::string in = IntColumn(scope) + " IN (" + sub + ")";
          return {in, "coalesce(" + in + ", 0)"};
        }
        std::string text = std::string(Pick(3) ? "" : "NOT ") + "EXISTS (SELECT * FROM t3 WHERE t3.d = " + Int() + ")";
        return {text, text};
      }
      case 8: {
        TPair c = Condition(scope, depth - 1);
        return {"NOT (" + c.ours + ")", "NOT (" + c.lite + ")"};
      }
      case 9:
      case 10: {
        TPair l = Condition(scope, depth - 1), r = Condition(scope, depth - 1);
        return {"(" + l.ours + " AND " + r.ours + ")", "(" + l.lite + " AND " + r.lite + ")"};
      }
      default: {
        TPair l = Condition(scope, depth - 1), r = Condition(scope, depth - 1);
        return {"(" + l.ours + " OR " + r.ours + ")", "(" + l.lite + " OR " + r.lite + ")"};
      }
    }
  }

  // FROM clause and the tables it brings into scope.
  TPair From(std::vector<const TTable*>& scope, TPair& where) {
    const auto& t = Tables();
    switch (Pick(8)) {
      case 0:
      case 1: {
        const TTable* one = &t[static_cast<size_t>(Pick(3))];
        scope = {one};
        return {one->name, one->name};
      }
      case 2: {
        scope = {&t[0], &t[1]};
        static const char* kinds[] = {"JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN", "INNER JOIN", "LEFT OUTER JOIN"};
        std::string kind = kinds[Pick(6)];
        std::string on = "t1.a = t2.a";
        std::string onLite = on;
        if (Pick(2)) {
          TPair extra = Compare(Pick(2) ? "t2.c" : "t1.b", Int());
          on += " AND " + extra.ours;
          onLite += " AND " + extra.lite;
        }
        return {"t1 " + kind + " t2 ON " + on, "t1 " + kind + " t2 ON " + onLite};
      }
      case 3: {
        scope = {&t[0], &t[1]};
        TPair join{"t1.a = t2.a", "t1.a = t2.a"};
        where = join;
        return {"t1, t2", "t1, t2"};
      }
      case 4: {
        scope = {&t[1], &t[2]};
        std::string kind = Pick(2) ? "JOIN" : "LEFT JOIN";
        return {"t2 " + kind + " t3 ON t2.c = t3.c", "t2 " + kind + " t3 ON t2.c = t3.c"};
      }
      case 5: {
        scope = {&t[0], &t[1], &t[2]};
        std::string second = Pick(2) ? "JOIN" : "LEFT JOIN";
        std::string text = "t1 JOIN t2 ON t1.a = t2.a " + second + " t3 ON t2.c = t3.c";
        return {text, text};
      }
      case 6: {
        scope = {&t[0], &t[2]};
        return {"t1 CROSS JOIN t3", "t1 CROSS JOIN t3"};
      }
      default: {
        scope = {&t[0], &t[1], &t[2]};
        TPair join{"t1.a = t2.a AND t2.c = t3.c", "t1.a = t2.a AND t2.c = t3.c"};
        where = join;
        return {"t1, t2, t3", "t1, t2, t3"};
      }
    }
  }

  struct TQuery {
    TPair sql;
    bool ordered = false;
  };

  TQuery Plain() {
    std::vector<const TTable*> scope;
    TPair where;
    TPair from = From(scope, where);
    int columns = 1 + Pick(3);
    std::vector<std::string> items;
    for (int i = 0; i < columns; ++i) {
      int kind = Pick(6);
      if (kind == 0 && TextTable(scope)) {
        const TTable* t = TextTable(scope);
        items.push_back(t->name + "." + t->text);
      } else if (kind == 1) {
        items.push_back(IntColumn(scope) + " * 2");
      } else {
        items.push_back(IntColumn(scope));
      }
    }
    bool distinct = Pick(4) == 0;
    TPair sql;
    std::string list;
    for (size_t i = 0; i < items.size(); ++i) list += (i ? ", " : "") + items[i] + " AS c" + std::to_string(i);
    if (Pick(3)) {
      TPair c = Condition(scope, 2);
      where = where.ours.empty() ? c : TPair{where.ours + " AND " + c.ours, where.lite + " AND " + c.lite};
    }
    std::string tail, liteTail;
    if (!where.ours.empty()) {
      tail = " WHERE " + where.ours;
      liteTail = " WHERE " + where.lite;
    }
    TQuery q;
    std::string top, limit;
    if (Pick(3) == 0) {
      // Every result column, so ties are equal rows.
      std::string order = " ORDER BY ";
      for (size_t i = 0; i < items.size(); ++i) order += (i ? ", " : "") + std::to_string(i + 1) + (Pick(2) ? " DESC" : "");
      tail += order;
      liteTail += order;
      q.ordered = true;
      if (Pick(2)) {
        int count = 1 + Pick(5), start = 1 + Pick(4);
        top = "TOP " + std::to_string(count) + (start > 1 ? ", " + std::to_string(start) : "") + " ";
        limit = " LIMIT " + std::to_string(count) + " OFFSET " + std::to_string(start - 1);
      }
    }
    std::string head = std::string("SELECT ") + (distinct ? "DISTINCT " : "");
    q.sql = {head + top + list + " FROM " + from.ours + tail, head + list + " FROM " + from.lite + liteTail + limit};
    return q;
  }

  TQuery Grouped() {
    std::vector<const TTable*> scope;
    TPair where;
    TPair from = From(scope, where);
    std::vector<std::string> groups;
    int groupCount = Pick(3);
    for (int i = 0; i < groupCount; ++i) {
      std::string g = IntColumn(scope);
      if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    }
    std::vector<std::string> items = groups;
    static const char* aggregates[] = {"COUNT(*)", "COUNT(%)", "SUM(%)", "MIN(%)", "MAX(%)"};
    int aggregateCount = 1 + Pick(2);
    for (int i = 0; i < aggregateCount; ++i) {
      std::string a = aggregates[Pick(5)];
      if (auto at = a.find('%'); at != std::string::npos) a.replace(at, 1, IntColumn(scope));
      items.push_back(a);
    }
    std::string list;
    for (size_t i = 0; i < items.size(); ++i) list += (i ? ", " : "") + items[i] + " AS c" + std::to_string(i);
    if (Pick(2)) {
      TPair c = Condition(scope, 1);
      where = where.ours.empty() ? c : TPair{where.ours + " AND " + c.ours, where.lite + " AND " + c.lite};
    }
    TPair sql{"SELECT " + list + " FROM " + from.ours, "SELECT " + list + " FROM " + from.lite};
    if (!where.ours.empty()) {
      sql.ours += " WHERE " + where.ours;
      sql.lite += " WHERE " + where.lite;
    }
    if (!groups.empty()) {
      std::string by;
      for (size_t i = 0; i < groups.size(); ++i) by += (i ? ", " : "") + groups[i];
      sql.ours += " GROUP BY " + by;
      sql.lite += " GROUP BY " + by;
      if (Pick(3) == 0) {
        TPair having = Pick(2) ? TPair{"COUNT(*) > 1", "COUNT(*) > 1"}
                               : Compare("SUM(" + IntColumn(scope) + ")", Int());
        sql.ours += " HAVING " + having.ours;
        sql.lite += " HAVING " + having.lite;
      }
    }
    return {sql, false};
  }

  TQuery SetOperation() {
    auto side = [&](const TTable& t) {
      TPair c = Condition({&t}, 1);
      std::string cols = t.name + "." + t.ints[0] + ", " + t.name + "." + t.ints[1];
      return TPair{"SELECT " + cols + " FROM " + t.name + " WHERE " + c.ours,
                   "SELECT " + cols + " FROM " + t.name + " WHERE " + c.lite};
    };
    const auto& t = Tables();
    TPair l = side(t[static_cast<size_t>(Pick(3))]), r = side(t[static_cast<size_t>(Pick(3))]);
    static const char* ops[] = {"UNION", "UNION ALL", "INTERSECT", "EXCEPT"};
    std::string op = ops[Pick(4)];
    return {{l.ours + " " + op + " " + r.ours, l.lite + " " + op + " " + r.lite}, false};
  }

  TQuery Next() {
    int kind = Pick(10);
    if (kind < 5) return Plain();
    if (kind < 8) return Grouped();
    return SetOperation();
  }

 private:
  std::mt19937 random_;
};

class SelectOracle : public TQueryFixture {
 protected:
  void SetUp() override {
    TQueryFixture::SetUp();
    // A fresh database each time (the random test sets up again per set).
    lite_ = std::make_unique<TSQLiteOracle>();
    Exec("PRAGMA case_sensitive_like = ON");
  }
  void Exec(const std::string& sql) {
    std::string error;
    ASSERT_TRUE(lite_->Exec(sql, &error)) << sql << ": " << error;
  }

  // The same random rows in both databases.
  void Fill(uint32_t seed) {
    std::mt19937 random(seed);
    auto value = [&](bool text) -> std::string {
      if (random() % 7 == 0) return "NULL";
      if (text) {
        static const char* words[] = {"a", "b", "ab", "ba", "abc", "bb", "c"};
        return words[random() % 7];
      }
      return std::to_string(static_cast<int>(random() % 8) - 2);
    };
    for (const TTable& t : Tables()) {
      std::vector<std::string> columns = {t.ints[0] + " INTEGER", t.ints[1] + " INTEGER"};
      if (!t.text.empty()) columns.push_back(t.text + " VARCHAR(10)");
      CreateTable(t.name, columns);
      std::string liteColumns = t.ints[0] + " INTEGER, " + t.ints[1] + " INTEGER" + (t.text.empty() ? "" : ", " + t.text + " TEXT");
      Exec("CREATE TABLE " + t.name + " (" + liteColumns + ")");
      std::vector<std::vector<std::string>> rows;
      const int count = 4 + static_cast<int>(random() % 14);
      for (int r = 0; r < count; ++r) {
        std::vector<std::string> row = {value(false), value(false)};
        if (!t.text.empty()) row.push_back(value(true));
        std::string values;
        for (size_t i = 0; i < row.size(); ++i) {
          bool quoted = i == 2 && row[i] != "NULL";
          values += (i ? ", " : "") + (quoted ? "'" + row[i] + "'" : row[i]);
        }
        Exec("INSERT INTO " + t.name + " VALUES (" + values + ")");
        rows.push_back(std::move(row));
      }
      Insert(t.name, rows);
    }
    AddIndex("t1", "IX_t1_a", {"a"});
    AddIndex("t2", "IX_t2_c", {"c"});
    AddIndex("t2", "IX_t2_a", {"a"});
    AddIndex("t3", "IX_t3_d", {"d"});
  }

  // SQLite's rows; a query it refuses fails the test.
  std::vector<std::string> Lite(const std::string& sql) {
    std::vector<std::string> rows = lite_->Rows(sql);
    if (rows.size() == 1 && rows[0].rfind("SQLite refuses: ", 0) == 0) {
      ADD_FAILURE() << sql << ": " << rows[0];
      rows.clear();
    }
    return rows;
  }

  std::unique_ptr<TSQLiteOracle> lite_;
};

TEST_F(SelectOracle, RandomSelectsAgreeWithSQLite) {
  constexpr int kQueries = 2400;
  constexpr int kTableSets = 8;
  int compared = 0, nonEmpty = 0, ordered = 0;
  std::vector<std::vector<std::string>> withIndexes;
  for (int set = 0; set < kTableSets; ++set) {
    SCOPED_TRACE("table set " + std::to_string(set));
    if (set > 0) {
      TearDown();
      SetUp();
    }
    Fill(1000 + static_cast<uint32_t>(set));
    std::vector<Generator::TQuery> queries;
    Generator generator(77 + static_cast<uint32_t>(set));
    for (int i = 0; i < kQueries / kTableSets; ++i) queries.push_back(generator.Next());
    std::vector<std::vector<std::string>> ours;
    for (const Generator::TQuery& q : queries) {
      std::vector<std::string> engine;
      try {
        engine = Rows(q.sql.ours);
      } catch (const std::exception& e) {
        ADD_FAILURE() << q.sql.ours << "\n  raised " << e.what();
        ours.push_back({std::string("raised ") + e.what()});
        continue;
      }
      std::vector<std::string> lite = Lite(q.sql.lite);
      ours.push_back(engine);
      if (!q.ordered) {
        std::sort(engine.begin(), engine.end());
        std::sort(lite.begin(), lite.end());
      }
      EXPECT_EQ(engine, lite) << q.sql.ours << "\n  SQLite: " << q.sql.lite;
      ++compared;
      nonEmpty += !lite.empty();
      ordered += q.ordered;
    }
    // Index scans narrow the walk only: without the indexes every query
    // gives the same rows in the same order.
    DropIndex("t1", "IX_t1_a");
    DropIndex("t2", "IX_t2_c");
    DropIndex("t2", "IX_t2_a");
    DropIndex("t3", "IX_t3_d");
    for (size_t i = 0; i < queries.size(); ++i) {
      std::vector<std::string> again;
      try {
        again = Rows(queries[i].sql.ours);
      } catch (const std::exception& e) {
        again = {std::string("raised ") + e.what()};
      }
      std::vector<std::string> before = ours[i];
      if (!queries[i].ordered) {
        std::sort(again.begin(), again.end());
        std::sort(before.begin(), before.end());
      }
      EXPECT_EQ(again, before) << "without indexes: " << queries[i].sql.ours;
    }
  }
  EXPECT_GE(compared, 2000);
  // The comparisons were not all trivially empty, and ordered ones ran.
  EXPECT_GT(nonEmpty, compared / 2);
  EXPECT_GT(ordered, 100);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// The rules the comparison above asks SQLite to follow, seen on both sides.
TEST_F(SelectOracle, DocumentedDifferencesHoldOnBothSides) {
  CreateTable("n", {"x INTEGER"});
  Insert("n", {{"NULL"}, {"1"}});
  Exec("CREATE TABLE n (x INTEGER)");
  Exec("INSERT INTO n VALUES (NULL), (1)");
  // "<>" with NULL is true here, NULL in SQLite.
  EXPECT_THAT(Rows("SELECT COUNT(*) FROM n WHERE x <> 2"), ::testing::ElementsAre("2"));
  EXPECT_THAT(Lite("SELECT COUNT(*) FROM n WHERE x <> 2"), ::testing::ElementsAre("1"));
  // NOT (x = 2) with NULL: true here (the comparison is false), NULL there.
  EXPECT_THAT(Rows("SELECT COUNT(*) FROM n WHERE NOT (x = 2)"), ::testing::ElementsAre("2"));
  EXPECT_THAT(Lite("SELECT COUNT(*) FROM n WHERE NOT (x = 2)"), ::testing::ElementsAre("1"));
  // NOT IN a subquery with a NULL x: true here, NULL there.
  EXPECT_THAT(Rows("SELECT COUNT(*) FROM n WHERE NOT (x IN (SELECT x FROM n WHERE x = 1))"),
              ::testing::ElementsAre("1"));
  EXPECT_THAT(Lite("SELECT COUNT(*) FROM n WHERE NOT (x IN (SELECT x FROM n WHERE x = 1))"),
              ::testing::ElementsAre("0"));
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// Mangled queries (tokens dropped, doubled, swapped or replaced) run
// through the whole processor: each ends in rows or in the engine's own
// error, never in a crash or another exception.
TEST_F(SelectOracle, MangledQueriesEndInRowsOrEngineErrors) {
  Fill(4242);
  Generator generator(99);
  std::mt19937 random(5);
  static const char* replacements[] = {"(", ")", ",", "*", "NULL", "t1", "t3.d", "SELECT", "FROM", "WHERE",
                                       "GROUP BY", "ORDER BY", "UNION", "JOIN", "ON", "1", "'x'", "AND", "IN", "="};
  int ran = 0, refused = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string sql = MangledStatement(generator.Next().sql.ours, random, replacements);
    try {
      Rows(sql);
      ++ran;
    } catch (const EDVXException&) {
      ++refused;
    } catch (const std::exception& e) {
      ADD_FAILURE() << sql << "\n  raised a foreign exception: " << e.what();
    }
  }
  // Both outcomes were reached.
  EXPECT_GT(ran, 40);
  EXPECT_GT(refused, 400);
}

}  // namespace
}  // namespace dvx::test

// The 8-bit collation tables against ICU itself: CompareAnsi (tables, with
// ICU for what they leave) and the tables alone must give exactly the sign
// ICU gives for the same text widened to UTF-16, in both case modes, since
// index order is stored in files.
#include "engine/core/ansi_collation.h"

#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/tblcoll.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/locale.h"

namespace dvx {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The sanitizers slow ICU down about tenfold; a tenth of the pairs still
// reaches every level and byte class many times.
constexpr int kPairs = kSanitized ? 100'000 : 1'000'000;
constexpr int kSortedKeys = kSanitized ? 20'000 : 100'000;

std::string Hex(std::string_view s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out.empty() ? "(empty)" : out.substr(0, out.size() - 1);
}

// A collator set up as the engine's (German, punctuation significant).
std::unique_ptr<icu::Collator> GermanCollator(UColAttributeValue strength) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("de", "DE"), status));
  c->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
  c->setAttribute(UCOL_STRENGTH, strength, status);
  EXPECT_TRUE(U_SUCCESS(status));
  return c;
}

int IcuCompare(const icu::Collator& c, const std::u16string& a, const std::u16string& b) {
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r = c.compare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), status);
  return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1);
}

// German-like keys over every class of Windows-1252 byte, weighted so that
// letters dominate but every class turns up in many keys, and pairs made so
// that every level decides some of them: most second keys are the first
// with a small change (case, accent, punctuation, a control, a cut, a
// different tail after a shared prefix).
class TGermanKeys {
 public:
  explicit TGermanKeys(uint64_t seed) : rng_(seed) {
    auto add = [this](int weight, std::initializer_list<std::pair<int, int>> ranges) {
      std::string bytes;
      for (auto [lo, hi] : ranges)
        for (int b = lo; b <= hi; ++b) bytes += static_cast<char>(b);
      classes_.push_back(bytes);
      weights_.push_back(weight);
    };
    add(34, {{'a', 'z'}});                                                       // lower-case letters
    add(12, {{'A', 'Z'}});                                                       // capitals
    add(5, {{'0', '9'}});                                                        // digits
    add(8, {{' ', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}});                    // space, punctuation
    add(10, {{0xC4, 0xC4}, {0xD6, 0xD6}, {0xDC, 0xDC}, {0xE4, 0xE4}, {0xF6, 0xF6}, {0xFC, 0xFC}, {0xDF, 0xDF}});
    add(7, {{0xC0, 0xC3}, {0xC5, 0xD5}, {0xD8, 0xDB}, {0xDD, 0xDE}, {0xE0, 0xE3}, {0xE5, 0xF5}, {0xF8, 0xFB},
            {0xFD, 0xFF}, {0x8A, 0x8A}, {0x8C, 0x8C}, {0x8E, 0x8E}, {0x9A, 0x9A}, {0x9C, 0x9C}, {0x9E, 0x9F}});
    add(4, {{0x80, 0x89}, {0x8B, 0x8B}, {0x8D, 0x8D}, {0x8F, 0x99}, {0x9B, 0x9B}, {0x9D, 0x9D}});  // rest of 80-9F
    add(4, {{0xA0, 0xBF}, {0xD7, 0xD7}, {0xF7, 0xF7}});                          // signs, incl. the middle dot
    add(2, {{0x01, 0x1F}, {0x7F, 0x7F}});                                        // controls
    pick_ = std::discrete_distribution<int>(weights_.begin(), weights_.end());
  }

  char Byte() {
    const std::string& c = classes_[static_cast<size_t>(pick_(rng_))];
    return c[Below(c.size())];
  }

  std::string Key() {
    // Mostly word lengths, some short and some up to the slot's 30.
    size_t length = Below(4) == 0 ? Below(31) : 3 + Below(16);
    std::string k;
    for (size_t i = 0; i < length; ++i) k += Byte();
    return k;
  }

  // A key near the given one.
  std::string Near(std::string k) {
    int changes = 1 + static_cast<int>(Below(3));
    for (int c = 0; c < changes; ++c) {
      size_t at = k.empty() ? 0 : Below(k.size());
      switch (Below(8)) {
        case 0:  // the other case
          if (!k.empty()) {
            std::string one = k.substr(at, 1);
            std::string up = AnsiUpperCase(one), low = AnsiLowerCase(one);
            k[at] = (up == one ? low : up)[0];
          }
          break;
        case 1:  // another accent on the same letter
          if (!k.empty()) k[at] = Accented(k[at]);
          break;
        case 2:  // punctuation or space in or out
          if (!k.empty() && (Below(2) == 0) && std::string(" -.,'/&").find(k[at]) != std::string::npos)
            k.erase(at, 1);
          else
            k.insert(at, 1, " -.,'/&\xB7"[Below(8)]);
          break;
        case 3:  // a control character, which weighs nothing
          k.insert(at, 1, static_cast<char>(1 + Below(31)));
          break;
        case 4:  // cut
          k.resize(at);
          break;
        case 5:  // a different tail after a shared prefix
          k.resize(at);
          for (size_t n = Below(6); n > 0; --n) k += Byte();
          break;
        case 6:  // one more character
          k += Byte();
          break;
        default:  // one character replaced
          if (!k.empty()) k[at] = Byte();
          break;
      }
      if (k.size() > 30) k.resize(30);
    }
    return k;
  }

  std::pair<std::string, std::string> Pair() {
    std::string a = Key();
    return {a, Below(5) == 0 ? Key() : Near(a)};
  }

 private:
  size_t Below(size_t n) { return static_cast<size_t>(rng_() % n); }

  // The same letter with another accent, or in the other case.
  char Accented(char c) {
    static const char* const kFamilies[] = {
        "aA\xE0\xE1\xE2\xE3\xE4\xE5\xC0\xC1\xC2\xC3\xC4\xC5\xAA", "eE\xE8\xE9\xEA\xEB\xC8\xC9\xCA\xCB",
        "iI\xEC\xED\xEE\xEF\xCC\xCD\xCE\xCF",                     "oO\xF2\xF3\xF4\xF5\xF6\xF8\xD2\xD3\xD4\xD5\xD6\xD8\xBA",
        "uU\xF9\xFA\xFB\xFC\xD9\xDA\xDB\xDC",                     "sS\x8A\x9A\xDF",
        "yY\xFD\xFF\xDD\x9F",                                     "zZ\x8E\x9E",
        "cC\xE7\xC7",                                             "nN\xF1\xD1",
        "dD\xD0\xF0",                                             "23\xB2\xB3",
    };
    for (const char* f : kFamilies) {
      std::string family(f);
      if (family.find(c) != std::string::npos) return family[Below(family.size())];
    }
    return c;
  }

  std::mt19937_64 rng_;
  std::vector<std::string> classes_;
  std::vector<int> weights_;
  std::discrete_distribution<int> pick_;
};

// The level of the first difference ICU sees: 1 primary, 2 secondary,
// 3 tertiary, 0 none.
class TLevelOfDifference {
 public:
  TLevelOfDifference()
      : primary_(GermanCollator(UCOL_PRIMARY)), secondary_(GermanCollator(UCOL_SECONDARY)),
        tertiary_(GermanCollator(UCOL_TERTIARY)) {}
  int Of(const std::u16string& a, const std::u16string& b) const {
    if (IcuCompare(*primary_, a, b) != 0) return 1;
    if (IcuCompare(*secondary_, a, b) != 0) return 2;
    return IcuCompare(*tertiary_, a, b) != 0 ? 3 : 0;
  }

 private:
  std::unique_ptr<icu::Collator> primary_, secondary_, tertiary_;
};

TEST(AnsiCollation, RandomGermanPairsOrderAsIcu) {
  TGermanKeys keys(20261211);
  TLevelOfDifference levelOf;
  int decidedAt[4] = {0, 0, 0, 0};
  int handled[2] = {0, 0};
  for (int n = 0; n < kPairs; ++n) {
    auto [a, b] = keys.Pair();
    std::u16string wa = AnsiToWide(a), wb = AnsiToWide(b);
    if (n % 20 == 0) ++decidedAt[levelOf.Of(wa, wb)];
    for (bool ignoreCase : {false, true}) {
      int icu = CompareWide(wa, wb, ignoreCase);
      int tables = AnsiCollationForTests(ignoreCase).Compare(a, b);
      if (tables != TAnsiCollation::kNotHandled) {
        ++handled[ignoreCase];
        ASSERT_EQ(tables, icu) << "tables, ignoreCase " << ignoreCase << ": [" << Hex(a) << "] vs [" << Hex(b) << "]";
      }
      ASSERT_EQ(CompareAnsi(a, b, ignoreCase), icu)
          << "CompareAnsi, ignoreCase " << ignoreCase << ": [" << Hex(a) << "] vs [" << Hex(b) << "]";
    }
  }
  // The pairs reach every level, and the tables, not ICU, decide nearly all
  // of them (only text with the middle dot goes to ICU).
  for (int level = 0; level <= 3; ++level) EXPECT_GT(decidedAt[level], kPairs / 20 / 50) << "level " << level;
  EXPECT_GT(handled[0], kPairs * 8 / 10);
  EXPECT_EQ(handled[0], handled[1]);
}

TEST(AnsiCollation, SortsRandomKeysAsIcu) {
  TGermanKeys keys(7);
  std::vector<std::string> base;
  for (int n = 0; n < kSortedKeys / 2; ++n) {
    auto [a, b] = keys.Pair();
    base.push_back(a);
    base.push_back(b);
  }
  for (bool ignoreCase : {false, true}) {
    std::vector<std::string> ours = base;
    std::stable_sort(ours.begin(), ours.end(),
                     [&](const std::string& x, const std::string& y) { return CompareAnsi(x, y, ignoreCase) < 0; });
    std::vector<std::pair<std::u16string, std::string>> wide;
    for (const std::string& k : base) wide.emplace_back(AnsiToWide(k), k);
    std::stable_sort(wide.begin(), wide.end(), [&](const auto& x, const auto& y) {
      return CompareWide(x.first, y.first, ignoreCase) < 0;
    });
    for (size_t i = 0; i < ours.size(); ++i)
      ASSERT_EQ(Hex(ours[i]), Hex(wide[i].second)) << "position " << i << ", ignoreCase " << ignoreCase;
  }
}

// Every single byte against every other, and every two-byte string against
// its reverse and a neighbour: each entry of the tables is checked.
TEST(AnsiCollation, EveryByteAndBytePairOrdersAsIcu) {
  for (bool ignoreCase : {false, true}) {
    const TAnsiCollation& tables = AnsiCollationForTests(ignoreCase);
    for (int x = 0; x < 256; ++x) {
      for (int y = 0; y < 256; ++y) {
        std::string a(1, static_cast<char>(x)), b(1, static_cast<char>(y));
        std::string ab = a + b, ba = b + a, next = a + static_cast<char>((y + 1) & 0xFF);
        const std::pair<const std::string*, const std::string*> pairs[] = {{&a, &b}, {&ab, &ba}, {&ab, &next}, {&ab, &a}};
        for (auto [l, r] : pairs) {
          int icu = CompareWide(AnsiToWide(*l), AnsiToWide(*r), ignoreCase);
          int fast = tables.Compare(*l, *r);
          if (fast != TAnsiCollation::kNotHandled) {
            ASSERT_EQ(fast, icu) << "[" << Hex(*l) << "] vs [" << Hex(*r) << "], ignoreCase " << ignoreCase;
          }
          ASSERT_EQ(CompareAnsi(*l, *r, ignoreCase), icu) << "[" << Hex(*l) << "] vs [" << Hex(*r) << "]";
        }
      }
    }
  }
}

TEST(AnsiCollation, GermanTextNeedsNoIcu) {
  const TAnsiCollation& tables = AnsiCollationForTests(false);
  ASSERT_TRUE(tables.Enabled());
  EXPECT_EQ(tables.Levels(), 3);
  EXPECT_EQ(AnsiCollationForTests(true).Levels(), 2);
  for (int b = 0; b < 256; ++b) {
    // The middle dot after L is one of the collator's contractions.
    EXPECT_EQ(tables.Handles(static_cast<uint8_t>(b)), b != 0xB7) << b;
  }
  EXPECT_EQ(tables.Compare("l\xB7l", "ll"), TAnsiCollation::kNotHandled);
  EXPECT_EQ(CompareAnsi("l\xB7l", "ll"), CompareWide(u"l\u00B7l", u"ll"));
  EXPECT_EQ(CompareAnsi("L\xB7x", "L.x"), CompareWide(u"L\u00B7x", u"L.x"));
}

// ICU adds no tie-break below the identical strength: text that differs
// only in characters without weight is equal, and so are keys the tables
// decide the same way.
TEST(AnsiCollation, TextDifferingOnlyInWeightlessCharactersIsEqual) {
  for (bool ignoreCase : {false, true}) {
    EXPECT_EQ(CompareWide(u"ab\u0001", u"ab", ignoreCase), 0);
    EXPECT_EQ(AnsiCollationForTests(ignoreCase).Compare("a\x01" "b", "ab\x7F"), 0);
    EXPECT_EQ(CompareAnsi("Pf\xADlanze", "Pflanze", ignoreCase), 0);  // the soft hyphen
  }
  EXPECT_LT(CompareAnsi("Arnica", "ARNICA"), 0);
  EXPECT_EQ(CompareAnsi("Arnica", "ARNICA", true), 0);
  EXPECT_LT(CompareAnsi("Muss", "M\xFCss", true), 0);
}

// Settings the level walk does not model turn the tables off, so ICU
// decides; the engine's own settings and the plain strengths turn them on.
TEST(AnsiCollation, OtherCollatorSettingsLeaveEverythingToIcu) {
  EXPECT_EQ(TAnsiCollation(*GermanCollator(UCOL_PRIMARY)).Levels(), 1);
  EXPECT_EQ(TAnsiCollation(*GermanCollator(UCOL_SECONDARY)).Levels(), 2);
  EXPECT_EQ(TAnsiCollation(*GermanCollator(UCOL_TERTIARY)).Levels(), 3);
  const std::pair<UColAttribute, UColAttributeValue> settings[] = {
      {UCOL_STRENGTH, UCOL_QUATERNARY},       {UCOL_STRENGTH, UCOL_IDENTICAL},
      {UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED}, {UCOL_CASE_FIRST, UCOL_UPPER_FIRST},
      {UCOL_CASE_FIRST, UCOL_LOWER_FIRST},    {UCOL_CASE_LEVEL, UCOL_ON},
      {UCOL_FRENCH_COLLATION, UCOL_ON},        {UCOL_NORMALIZATION_MODE, UCOL_ON},
      {UCOL_NUMERIC_COLLATION, UCOL_ON},
  };
  for (auto [attribute, value] : settings) {
    auto c = GermanCollator(UCOL_TERTIARY);
    UErrorCode status = U_ZERO_ERROR;
    c->setAttribute(attribute, value, status);
    ASSERT_TRUE(U_SUCCESS(status));
    TAnsiCollation tables(*c);
    EXPECT_FALSE(tables.Enabled()) << attribute << "=" << value;
    EXPECT_EQ(tables.Compare("a", "b"), TAnsiCollation::kNotHandled);
  }
  auto reordered = GermanCollator(UCOL_TERTIARY);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t greekFirst[] = {USCRIPT_GREEK};
  reordered->setReorderCodes(greekFirst, 1, status);
  ASSERT_TRUE(U_SUCCESS(status));
  EXPECT_FALSE(TAnsiCollation(*reordered).Enabled());
}

// Contractions and prefix contexts make their later characters depend on
// what stands before them: those bytes are not handled, and text holding
// them is left to ICU, however many there are.
TEST(AnsiCollation, ContractionsOfATailoringGoToIcu) {
  const std::pair<const char16_t*, std::string> tailorings[] = {
      {u"&c<ch", "h"},                              // one later character
      {u"&c<ch<cx<cy<cz<cq &k<l|m", "hxyzqm"},      // more than a few, and a prefix context
  };
  for (auto [rules, unhandled] : tailorings) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedCollator collator(icu::UnicodeString(rules), status);
    collator.setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    TAnsiCollation tables(collator);
    ASSERT_TRUE(tables.Enabled());
    for (char c : unhandled) EXPECT_FALSE(tables.Handles(static_cast<uint8_t>(c))) << c;
    EXPECT_TRUE(tables.Handles('c'));
    EXPECT_TRUE(tables.Handles('k'));
    EXPECT_EQ(tables.Compare("Buch", "Bucx"), TAnsiCollation::kNotHandled);
    TGermanKeys keys(5);
    int handled = 0;
    for (int n = 0; n < kPairs / 10; ++n) {
      auto [a, b] = keys.Pair();
      int fast = tables.Compare(a, b);
      if (fast == TAnsiCollation::kNotHandled) continue;
      ++handled;
      ASSERT_EQ(fast, IcuCompare(collator, AnsiToWide(a), AnsiToWide(b))) << "[" << Hex(a) << "] vs [" << Hex(b) << "]";
    }
    EXPECT_GT(handled, kPairs / 100);
  }
}

// The primary strength, which the engine does not use, follows ICU too.
TEST(AnsiCollation, PrimaryStrengthOrdersAsIcu) {
  auto collator = GermanCollator(UCOL_PRIMARY);
  TAnsiCollation tables(*collator);
  TGermanKeys keys(99);
  for (int n = 0; n < kPairs / 10; ++n) {
    auto [a, b] = keys.Pair();
    int fast = tables.Compare(a, b);
    if (fast == TAnsiCollation::kNotHandled) continue;
    ASSERT_EQ(fast, IcuCompare(*collator, AnsiToWide(a), AnsiToWide(b))) << "[" << Hex(a) << "] vs [" << Hex(b) << "]";
  }
}

}  // namespace
}  // namespace dvx

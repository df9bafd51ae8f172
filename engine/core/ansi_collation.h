#pragma once
// Ordering of Windows-1252 strings without a call into ICU.
//
// The engine collates 8-bit text with ICU (locale.h). Comparing two such
// strings through ICU means widening both to UTF-16 first, and index keys
// are compared all the time, so this class orders them itself with tables it
// asks the very collator for once: for every byte, the collation elements
// ICU gives the character, split into the primary, secondary and tertiary
// weights the collator compares. A comparison then walks both strings level
// by level exactly as the collator's comparison does:
//
//   1. the non-zero primary weights of both strings, in order, compared one
//      by one; the first difference decides, and the shorter sequence is the
//      smaller (ICU ends every sequence with a weight below all others);
//   2. when the strength includes it, the same with the secondary weights;
//   3. when the strength includes it, the same with the tertiary weights,
//      without the case bits (ICU drops them when case-first is off and
//      there is no case level).
//   Strings equal at every compared level are equal, whatever their bytes
//   (ICU has no tie-break below the identical strength): "a" and "a" with a
//   control character, which has no weight at any level, compare equal.
//
// The result is ICU's only while the collator's settings are the ones this
// walk models, so they are checked when the tables are built: strength
// primary to tertiary, punctuation not ignorable (non-ignorable alternate
// handling), no case-first, no case level, no backward (French)
// secondaries, no normalization, no numeric ordering, no script reordering.
// With any other setting the class is disabled and every comparison is left
// to ICU.
//
// A byte is "handled" when its collation elements do not depend on its
// neighbours: it takes part in no contraction or prefix context of the
// collator except as the first character (so "L" is handled, but the middle
// dot that forms a contraction after it is not), and it has at most
// kMaxElements elements. A pair of strings in which either holds a byte that
// is not handled is left to ICU; with ICU's German collation that is only
// the middle dot.
#include <unicode/coll.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace dvx {

class TAnsiCollation {
 public:
  // What Compare returns for a pair it leaves to ICU.
  static constexpr int kNotHandled = 2;
  // The most collation elements one byte may expand to (ICU's German
  // collation gives at most three: the ellipsis and the vulgar fractions).
  static constexpr int kMaxElements = 4;

  // Builds the tables from the collator, or leaves the class disabled when
  // the collator's settings are not the ones the walk models. The collator
  // is not kept.
  explicit TAnsiCollation(const icu::Collator& collator);

  bool Enabled() const { return levels_ > 0; }
  // The number of levels compared (1 to 3); 0 when disabled.
  int Levels() const { return levels_; }
  bool Handles(uint8_t byte) const { return handled_[byte] != 0; }

  // -1, 0 or 1 as the collator would answer for the two strings, or
  // kNotHandled when the class is disabled or either string holds a byte
  // that is not handled. Allocates nothing and never calls ICU.
  int Compare(std::string_view a, std::string_view b) const;

 private:
  // The non-zero weights of one byte at one level, in order.
  struct TWeights {
    uint8_t count = 0;
    std::array<uint32_t, kMaxElements> weight{};
  };
  using TLevel = std::array<TWeights, 256>;

  static int CompareLevel(const TLevel& level, const uint8_t* a, size_t na, const uint8_t* b, size_t nb);

  // Whether a string holds a byte that is not handled.
  bool HoldsUnhandled(const uint8_t* s, size_t n) const;

  int levels_ = 0;
  std::array<uint8_t, 256> handled_{};
  // The bytes not handled, when they are few (ICU's German collation has
  // one); a search for each is quicker than a table look-up per byte.
  static constexpr int kFewUnhandled = 4;
  int unhandledCount_ = 0;
  std::array<uint8_t, kFewUnhandled> unhandled_{};
  std::array<TLevel, 3> level_{};
};

}  // namespace dvx

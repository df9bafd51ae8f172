#include "engine/core/ansi_collation.h"

#include <unicode/coleitr.h>
#include <unicode/tblcoll.h>
#include <unicode/ucol.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>

#include <cstring>
#include <memory>

#include "engine/core/locale.h"

namespace dvx {
namespace {

// The settings under which the level walk gives the collator's order; see
// the header for why each one matters.
int LevelsOf(const icu::Collator& collator) {
  UErrorCode status = U_ZERO_ERROR;
  auto attribute = [&](UColAttribute a) { return collator.getAttribute(a, status); };
  int levels = 0;
  switch (attribute(UCOL_STRENGTH)) {
    case UCOL_PRIMARY: levels = 1; break;
    case UCOL_SECONDARY: levels = 2; break;
    case UCOL_TERTIARY: levels = 3; break;
    default: return 0;
  }
  if (attribute(UCOL_ALTERNATE_HANDLING) != UCOL_NON_IGNORABLE || attribute(UCOL_CASE_FIRST) != UCOL_OFF ||
      attribute(UCOL_CASE_LEVEL) != UCOL_OFF || attribute(UCOL_FRENCH_COLLATION) != UCOL_OFF ||
      attribute(UCOL_NORMALIZATION_MODE) != UCOL_OFF || attribute(UCOL_NUMERIC_COLLATION) != UCOL_OFF)
    return 0;
  int32_t codes[16];
  int32_t reorderings = collator.getReorderCodes(codes, 16, status);
  if (U_FAILURE(status) || reorderings != 0) return 0;
  return levels;
}

// The byte a UTF-16 unit stands for in Windows-1252, or -1.
int ByteOf(UChar32 c) {
  uint8_t b;
  return c <= 0xFFFF && WideCharToAnsi(static_cast<char16_t>(c), b) && AnsiCharToWide(b) == c ? b : -1;
}

// A contraction or prefix context changes the elements of a character only
// when the characters after its first one follow it, so those later
// characters are the ones the tables cannot order alone. Contractions with a
// character that Windows-1252 cannot show never occur in 8-bit text.
bool MarkContextBytes(const icu::RuleBasedCollator& collator, std::array<uint8_t, 256>& handled) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet contractions;
  ucol_getContractionsAndExpansions(collator.toUCollator(), contractions.toUSet(), nullptr, true, &status);
  if (U_FAILURE(status)) return false;
  icu::UnicodeSetIterator it(contractions);
  while (it.next()) {
    if (!it.isString()) continue;
    const icu::UnicodeString& text = it.getString();
    int bytes[64];
    int count = 0;
    bool shown = true;
    for (int32_t i = 0; i < text.length() && shown; i = text.moveIndex32(i, 1)) {
      int b = ByteOf(text.char32At(i));
      if (b < 0 || count == 64) shown = false;
      else bytes[count++] = b;
    }
    if (!shown) continue;
    for (int i = 1; i < count; ++i) handled[static_cast<size_t>(bytes[i])] = 0;
  }
  return true;
}

struct TElement {
  uint32_t primary, secondary, tertiary;
};

// The collation elements of one character, as the collator's comparison
// sees them. The iterator hands out ICU's 64-bit elements as 32-bit halves:
//   first half:   primary bits 31..16 | secondary bits 15..8 << 8 |
//                 tertiary bits 15..8 (with the case bits on top)
//   continuation: primary bits 15..0 << 16 | secondary bits 7..0 << 8 |
//                 tertiary bits 5..0 | 0xC0 (the continuation mark)
// The tertiary weight is kept without the case bits (mask 0x3F3F), as the
// comparison does when case-first is off and there is no case level.
// Returns the number of elements, or -1 when there are more than the tables
// hold or the iterator's output does not have that shape.
int ElementsOf(const icu::RuleBasedCollator& collator, char16_t c, TElement (&out)[TAnsiCollation::kMaxElements]) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::CollationElementIterator> it(collator.createCollationElementIterator(icu::UnicodeString(c)));
  if (!it) return -1;
  int count = 0;
  bool last = false;  // whether out[count - 1] may still take a continuation
  for (;;) {
    int32_t order = it->next(status);
    if (U_FAILURE(status)) return -1;
    if (order == icu::CollationElementIterator::NULLORDER) break;
    auto half = static_cast<uint32_t>(order);
    if (half == 0) {  // a completely ignorable element
      last = false;
      continue;
    }
    if ((half & 0xC0) == 0xC0) {
      if (!last) return -1;
      TElement& e = out[count - 1];
      e.primary |= half >> 16;
      e.secondary |= (half >> 8) & 0xFF;
      e.tertiary |= half & 0x3F;
      last = false;
      continue;
    }
    if (count == TAnsiCollation::kMaxElements) return -1;
    out[count++] = {half & 0xFFFF0000u, half & 0xFF00u, (half & 0x3Fu) << 8};
    last = true;
  }
  return count;
}

}  // namespace

TAnsiCollation::TAnsiCollation(const icu::Collator& collator) {
  auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(&collator);
  int levels = LevelsOf(collator);
  if (!rules || levels == 0) return;
  handled_.fill(1);
  if (!MarkContextBytes(*rules, handled_)) return;
  for (int b = 0; b < 256; ++b) {
    TElement elements[kMaxElements];
    int count = ElementsOf(*rules, AnsiCharToWide(static_cast<uint8_t>(b)), elements);
    if (count < 0) {
      handled_[static_cast<size_t>(b)] = 0;
      continue;
    }
    for (int e = 0; e < count; ++e) {
      const uint32_t weights[3] = {elements[e].primary, elements[e].secondary, elements[e].tertiary};
      for (int l = 0; l < 3; ++l) {
        // Zero weights are skipped by the comparison at that level.
        if (weights[l] == 0) continue;
        TWeights& w = level_[static_cast<size_t>(l)][static_cast<size_t>(b)];
        w.weight[w.count++] = weights[l];
      }
    }
  }
  for (int b = 0; b < 256; ++b) {
    if (handled_[static_cast<size_t>(b)]) continue;
    if (unhandledCount_ < kFewUnhandled) unhandled_[static_cast<size_t>(unhandledCount_)] = static_cast<uint8_t>(b);
    ++unhandledCount_;
  }
  levels_ = levels;
}

bool TAnsiCollation::HoldsUnhandled(const uint8_t* s, size_t n) const {
  if (unhandledCount_ <= kFewUnhandled) {
    for (int i = 0; i < unhandledCount_; ++i)
      if (n != 0 && std::memchr(s, unhandled_[static_cast<size_t>(i)], n)) return true;
    return false;
  }
  unsigned handled = 1;
  for (size_t i = 0; i < n; ++i) handled &= handled_[s[i]];
  return !handled;
}

// The weights of one level of both strings, in order, the first difference
// deciding. 0 stands for the end of a string: no weight in the tables is 0,
// so a string whose weights run out first is the smaller, as with ICU.
int TAnsiCollation::CompareLevel(const TLevel& level, const uint8_t* a, size_t na, const uint8_t* b, size_t nb) {
  size_t i = 0, j = 0;
  unsigned ki = 0, kj = 0;
  for (;;) {
    uint32_t wa = 0, wb = 0;
    for (; i < na; ++i, ki = 0) {
      const TWeights& w = level[a[i]];
      if (ki < w.count) {
        wa = w.weight[ki++];
        break;
      }
    }
    for (; j < nb; ++j, kj = 0) {
      const TWeights& w = level[b[j]];
      if (kj < w.count) {
        wb = w.weight[kj++];
        break;
      }
    }
    if (wa != wb) return wa < wb ? -1 : 1;
    if (wa == 0) return 0;
  }
}

int TAnsiCollation::Compare(std::string_view a, std::string_view b) const {
  if (levels_ == 0) return kNotHandled;
  auto* x = reinterpret_cast<const uint8_t*>(a.data());
  auto* y = reinterpret_cast<const uint8_t*>(b.data());
  size_t nx = a.size(), ny = b.size();
  if (HoldsUnhandled(x, nx) || HoldsUnhandled(y, ny)) return kNotHandled;
  // Handled bytes have the same elements wherever they stand, so a common
  // prefix adds the same weights to both sides at every level.
  size_t n = nx < ny ? nx : ny, p = 0;
  while (p < n && x[p] == y[p]) ++p;
  if (p == nx && p == ny) return 0;
  x += p;
  y += p;
  nx -= p;
  ny -= p;
  for (int l = 0; l < levels_; ++l) {
    int r = CompareLevel(level_[static_cast<size_t>(l)], x, nx, y, ny);
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace dvx

// The program's SQL dialect on an SQLite connection: Jet's LIKE, the Jet
// functions the program's queries use, and the SEQNUM collation.
#include "platform/jet_sql.h"
#include "platform/sql_scan.h"

#include <sqlite3.h>

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/clock.h"
#include "platform/db.h"
#include "platform/db_dates.h"
#include "platform/error.h"

namespace platform {

namespace {

const char kTypeMismatch[] = "Data type mismatch in criteria expression.";
const char kInvalidCall[] = "Invalid procedure call or argument.";

// ---------------------------------------------------------------------------
// Characters: UTF-8 decoding and case folding

struct AsciiTables {
    unsigned char lower[128];
    AsciiTables() {
        for (int c = 0; c < 128; ++c) lower[c] = (c >= 'A' && c <= 'Z') ? c + 32 : c;
    }
};
// Built at program start, together with the two-byte table below. The larger FoldSources goes
// through fold and so depends on both tables.
const AsciiTables kAscii;

// The folds of the characters of one or two bytes in UTF-8 (the Latin,
// Greek, Cyrillic, Hebrew and Arabic letters), looked up in place of a call
// per character.
struct TwoByteFolds {
    char16_t folded[0x800];
    TwoByteFolds() {
        // 0x800 is the first code point that needs three bytes in UTF-8. The folds of this range
        // fit in 16 bits, which keeps the table at 4 KB.
        for (char32_t c = 0; c < 0x800; ++c) folded[c] = static_cast<char16_t>(QChar::toCaseFolded(c));
    }
};
const TwoByteFolds kTwoByte;

// Folds one character to exactly one character, so a fold never changes how many characters a text
// has. Pattern matching depends on this: each token consumes one character, and Pattern::matches
// counts characters back from the end of the text.
inline char32_t fold(char32_t c) {
    if (c < 128) return kAscii.lower[c];
    if (c < 0x800) return kTwoByte.folded[c];
    return QChar::toCaseFolded(c);
}

// Decodes one code point and advances p; a broken sequence reads as U+FFFD
// and advances by at least one byte.
inline char32_t decode(const unsigned char*& p, const unsigned char* end) {
    // The first byte is read without a check, so the caller must ensure p < end. For the bytes E2
    // 82 AC the lead gives 0x02, the next byte makes it 0x82 and the last one 0x20AC.
    unsigned c = *p++;
    if (c < 0x80) return c;
    int more;
    char32_t cp;
    // 0x80 to 0xBF are continuation bytes without a lead, and 0xC0 and 0xC1 could only start
    // overlong forms of ASCII characters. One byte is consumed.
    if (c < 0xC2) return 0xFFFD;
    if (c < 0xE0) {
        more = 1;
        cp = c & 0x1F;
    } else if (c < 0xF0) {
        more = 2;
        cp = c & 0x0F;
    } else if (c < 0xF5) {
        more = 3;
        cp = c & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < more; ++i) {
        // The byte that breaks the sequence is not consumed and is read again as the start of the
        // next character: E2 41 gives U+FFFD and then "A".
        if (p >= end || (*p & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

// Steps back to the start of the previous character by passing over continuation bytes. It moves
// at least one byte, so the caller must ensure p > begin; it stops at begin even when no lead byte
// was met.
inline const unsigned char* backOne(const unsigned char* p, const unsigned char* begin) {
    do {
        --p;
    } while (p > begin && (*p & 0xC0) == 0x80);
    return p;
}

// The first byte that utf8() would write for the character: U+017F gives 0xC0 | 5 = 0xC5, and
// U+212A gives 0xE0 | 2 = 0xE2. The finder's table is indexed by such bytes.
inline unsigned char leadByte(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    if (cp < 0x800) return static_cast<unsigned char>(0xC0 | (cp >> 6));
    if (cp < 0x10000) return static_cast<unsigned char>(0xE0 | (cp >> 12));
    return static_cast<unsigned char>(0xF0 | (cp >> 18));
}

inline std::string utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// For each character of the first plane, the others that fold to its fold
// (within that plane, where every fold of its characters lies). For ASCII
// characters (the Kelvin sign folds to "k", the long s to "s"): their lead
// bytes, and their whole UTF-8 sequences.
struct FoldSources {
    std::array<std::vector<unsigned char>, 128> leads;
    std::array<std::vector<std::string>, 128> chars;
    std::unordered_map<char32_t, std::vector<char32_t>> others;  // fold -> the characters folding to it, but itself
    FoldSources() {
        // Starts beyond ASCII, so the capitals A to Z are not listed as sources of their small
        // letters. prepareFinder covers those itself, with the 0x20 bit or with both cases in its
        // table.
        for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
            // Surrogates are halves of UTF-16 pairs, not characters, and have no UTF-8 form.
            if (cp >= 0xD800 && cp < 0xE000) continue;
            const char32_t f = fold(cp);
            if (f == cp) continue;
            others[f].push_back(cp);
            if (f < 128) {
                auto& v = leads[f];
                unsigned char b = leadByte(cp);
                // Several characters may share a lead byte; one entry is enough for the table.
                if (std::find(v.begin(), v.end(), b) == v.end()) v.push_back(b);
                chars[f].push_back(utf8(cp));
            }
        }
    }
    const std::vector<char32_t>& of(char32_t folded) const {
        // Callers get a reference in either case. It stays valid because nothing is added to the
        // map after construction.
        static const std::vector<char32_t> none;
        const auto it = others.find(folded);
        return it == others.end() ? none : it->second;
    }
};

// Built at first use rather than at program start, since the constructor walks almost the whole
// first plane. After that it is only read.
const FoldSources& foldSources() {
    static const FoldSources s;
    return s;
}

// ---------------------------------------------------------------------------
// Jet LIKE patterns

struct CharSet {
    bool negated = false;
    std::vector<char32_t> singles;                 // folded
    std::vector<std::array<char32_t, 4>> ranges;  // lo, hi, folded lo, folded hi

    // Single characters are compared by fold. A range is tested twice, as written and folded: in
    // [a-f] the capital C is outside as written, but its fold "c" is inside. In [Z-a] the folded
    // ends are "z" and "a", an empty range, and the written ends are what let "_" match.
    bool matches(char32_t c) const {
        char32_t f = fold(c);
        bool in = false;
        for (char32_t s : singles) {
            if (s == f) {
                in = true;
                break;
            }
        }
        if (!in) {
            for (const auto& r : ranges) {
                if ((c >= r[0] && c <= r[1]) || (f >= r[2] && f <= r[3])) {
                    in = true;
                    break;
                }
            }
        }
        // Negation applies to the case-blind result, so [!a] refuses "A" as well as "a". A negated
        // set still needs one character to consume.
        return in != negated;
    }
};

enum class Tok : unsigned char { Lit, Any, Digit, Set };

// Every kind of token consumes exactly one character of the text. Pattern::matches relies on it to
// find where the last segment must start.
struct Token {
    Tok kind;
    char32_t cp = 0;  // Lit: folded character
    int set = -1;     // Set: index into Pattern::sets
};

// Where a segment (text between stars) may start: the candidates for its
// first character, found without decoding the whole text. A segment of ASCII
// letters and signs only is searched as bytes, 16 positions at a time.
struct Finder {
    // Scan tries each character in turn, the Memchr modes look for one or two ASCII bytes, Table
    // accepts a character by its first byte, and Literal compares whole byte strings. The fallback
    // is the mode that works character by character, used when the text holds one of altChars and
    // the byte search could miss a match.
    enum Mode : unsigned char { Scan, Memchr1, Memchr2, Table, Literal } mode = Scan, fallback = Scan;
    unsigned char b1 = 0, b2 = 0;
    std::array<bool, 256> table{};
    // A text byte fits when (byte | mask) == lit, so lit must already carry the mask's bits. For
    // "k", lit is 0x6B and mask 0x20: "K" is 0x4B, and 0x4B | 0x20 = 0x6B.
    std::vector<unsigned char> lit, mask;  // Literal: folded bytes, and 0x20 where case may differ
    std::vector<std::string> altChars;     // characters (UTF-8) that fold into lit and the mask does not cover
    std::array<bool, 256> altLead{};       // the first bytes of altChars
    std::vector<unsigned char> altLeadBytes;
    bool highLiteral = false;              // Literal: characters beyond ASCII in it
    bool highOnly = false;                 // Table: no ASCII byte is a candidate
};

struct Segment {
    std::vector<Token> toks;
    Finder finder;
};

struct Pattern {
    std::vector<Segment> segs;  // segs[0] before the first star, segs.back() after the last
    // Without a star, segs holds exactly one segment; with one, at least two, because
    // compilePattern opens a segment at each star and keeps the first and the last even when they
    // are empty.
    bool star = false;
    std::vector<CharSet> sets;
    // The source and the escape are the key by which likeFunc decides whether a kept pattern still
    // fits the call.
    QByteArray source;
    bool hasEscape = false;
    char32_t escape = 0;

    bool tokMatches(const Token& t, char32_t c) const {
        switch (t.kind) {
        case Tok::Lit:
            return fold(c) == t.cp;
        case Tok::Any:
            return true;
        case Tok::Digit:
            // Only the ASCII digits; digits of other scripts do not match "#".
            return c >= '0' && c <= '9';
        case Tok::Set:
            return sets[t.set].matches(c);
        }
        return false;
    }

    // Matches the segment at p; returns the end of the match or nullptr.
    const unsigned char* matchAt(const Segment& s, const unsigned char* p,
                                 const unsigned char* limit) const {
        // An empty segment matches at any place and returns p itself, also when p is the limit.
        for (const Token& t : s.toks) {
            if (p >= limit) return nullptr;
            unsigned c = *p;
            // An ASCII byte is a whole character, so its fold is compared without decoding. If the
            // token is a character beyond ASCII the comparison fails, as it should. The rest goes
            // through decode and tokMatches.
            if (c < 0x80 && t.kind == Tok::Lit) {
                if (kAscii.lower[c] != t.cp) return nullptr;
                ++p;
                continue;
            }
            char32_t cp = decode(p, limit);
            if (!tokMatches(t, cp)) return nullptr;
        }
        return p;
    }

    // Leftmost match of a literal segment within [p, limit), as bytes: true
    // with `end` the match's end, or nullptr when there is none. With
    // asciiOnly, for a literal of ASCII characters: false when a byte beyond
    // ASCII comes before the answer is certain (a character folding into the
    // literal may start there), with `stop` at that byte (no match starts
    // before it). A byte beyond ASCII never equals an ASCII literal byte,
    // even with its mask; a literal's first byte is never a continuation
    // byte, so a match starts at a character.
    template <bool asciiOnly>
    static bool findLiteral(const Finder& f, const unsigned char* p, const unsigned char* limit,
                            const unsigned char*& end, const unsigned char*& stop) {
        const size_t n = f.lit.size();
        const unsigned char* lit = f.lit.data();
        const unsigned char* mask = f.mask.data();
        // Compares the whole literal at one start. The caller must leave n bytes to read there.
        auto equalAt = [&](const unsigned char* c) {
            for (size_t k = 0; k < n; ++k)
                if ((c[k] | mask[k]) != lit[k]) return false;
            return true;
        };
        end = nullptr;
        const unsigned char* q = p;
        if (static_cast<size_t>(limit - p) >= n) {
            const unsigned char* last = limit - n;  // the last possible start
#ifdef __SSE2__
            // Positions whose first and last bytes fit, 16 at a time.
            const __m128i first = _mm_set1_epi8(static_cast<char>(lit[0]));
            const __m128i firstMask = _mm_set1_epi8(static_cast<char>(mask[0]));
            const __m128i lastByte = _mm_set1_epi8(static_cast<char>(lit[n - 1]));
            const __m128i lastMask = _mm_set1_epi8(static_cast<char>(mask[n - 1]));
            // All 16 starts must be possible ones, which also keeps the second load, n - 1 bytes
            // further on, inside the text. With n = 3 and 18 bytes, last is at 15: one block runs,
            // loading bytes 0 to 15 and 2 to 17.
            while (q + 16 <= last + 1) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + n - 1));
                // A start stays a candidate only if both the first and the last byte of the
                // literal fit. That discards most false starts before equalAt compares the bytes
                // between.
                const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstMask), first),
                                                  _mm_cmpeq_epi8(_mm_or_si128(b, lastMask), lastByte));
                unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
                const unsigned high = asciiOnly ? static_cast<unsigned>(_mm_movemask_epi8(a)) : 0;
                // If the first high byte is at position 5, the mask is (1 << 5) - 1 = 0x1F and
                // keeps starts 0 to 4. A candidate that would run across the high byte is refused
                // by equalAt.
                if (high) bits &= (1u << __builtin_ctz(high)) - 1;  // starts before the first such byte
                if (high) stop = q + __builtin_ctz(high);
                while (bits) {
                    const unsigned char* c = q + __builtin_ctz(bits);
                    if (equalAt(c)) {
                        end = c + n;
                        return true;
                    }
                    // Clears the lowest set bit, so the candidates are tried from left to right
                    // and the first hit is the leftmost match.
                    bits &= bits - 1;
                }
                // The starts before the high byte have failed, and from that byte on an ASCII
                // comparison decides nothing, so the caller has to continue from stop.
                if (high) return false;
                q += 16;
            }
#endif
            // Takes the fewer than 16 starts left after the blocks, or all of them when SSE2 is
            // not available.
            for (; q <= last; ++q) {
                if (asciiOnly && *q >= 0x80) {
                    stop = q;
                    return false;
                }
                if (equalAt(q)) {
                    end = q + n;
                    return true;
                }
            }
        }
        // No match among ASCII bytes: certain only when the rest is ASCII too.
        if (asciiOnly)
            for (; q < limit; ++q)
                if (*q >= 0x80) {
                    stop = q;
                    return false;
                }
        // With asciiOnly, true means that the answer is final, found or not. Without it the
        // function returns true in every case, and only `end` tells the result.
        return true;
    }

    // Leftmost match of the segment within [p, limit); returns its end.
    const unsigned char* find(const Segment& s, const unsigned char* p,
                              const unsigned char* limit) const {
        // Precondition: the segment is a middle one, prepared by prepareFinder. A match may not go
        // past limit, which matches() sets to the start of the last segment.
        const Finder& f = s.finder;
        Finder::Mode mode = f.mode;
        if (mode == Finder::Literal) {
            const unsigned char* end = nullptr;
            const unsigned char* from = p;  // no match starts before it
            // The quick pass for an ASCII literal in text that is ASCII up to the match. When it
            // gives up, `from` has moved to the first high byte, so the second pass need not
            // repeat the part already searched.
            if (!f.highLiteral && findLiteral<true>(f, p, limit, end, from)) return end;
            // The byte search is exact without a character that folds into
            // the literal and its mask does not cover: none before the first
            // byte beyond ASCII, and none before the end of the bytes' match
            // (a match that starts earlier holds one before that end: the
            // characters before its first such one are as long as the
            // literal's).
            const unsigned char* unused = nullptr;
            findLiteral<false>(f, from, limit, end, unused);
            const unsigned char* checked = end ? end : limit;
            // Their first bytes are looked for first: a short stretch in
            // place, a long one by the system's byte search.
            if (checked - from <= 64) {
                while (from < checked && !f.altLead[*from]) ++from;
                // No byte that could start one of altChars occurs, so the byte search's answer
                // stands, whether a match or none.
                if (from == checked) return end;
            } else {
                bool lead = false;
                for (unsigned char b : f.altLeadBytes)
                    if (std::memchr(from, b, checked - from)) {
                        lead = true;
                        break;
                    }
                if (!lead) return end;
            }
            // A lead byte alone proves little, since many characters share it, so the full
            // sequences are looked for before the slower search is chosen.
            bool plain = true;
            for (const std::string& c : f.altChars)
                if (memmem(from, checked - from, c.data(), c.size())) {
                    plain = false;
                    break;
                }
            if (plain) return end;
            // Example: *k* on a text with the Kelvin sign U+212A, bytes E2 84 AA. The byte search
            // finds no "k", the sequence is among altChars, and the Table search starts again from
            // p; it accepts lead byte E2, and matchAt folds the character to "k".
            mode = f.fallback;
        }
        switch (mode) {
        case Finder::Literal:
            return nullptr;
        case Finder::Memchr1:
            while (p < limit) {
                auto c = static_cast<const unsigned char*>(std::memchr(p, f.b1, limit - p));
                if (!c) return nullptr;
                if (auto r = matchAt(s, c, limit)) return r;
                // Continuing one byte on is enough: the byte searched for is ASCII, so the next
                // hit is again the start of a character.
                p = c + 1;
            }
            return nullptr;
        case Finder::Memchr2: {
            // n1 and n2 hold the next place of the small and of the capital letter. Each is
            // searched again only once p has passed it, so a letter that is rare in one case does
            // not cause the rest of the text to be searched anew at each step.
            const unsigned char* n1 = nullptr;
            const unsigned char* n2 = nullptr;
            bool done1 = false, done2 = false;
            while (p < limit) {
                if (!done1 && (!n1 || n1 < p)) {
                    n1 = static_cast<const unsigned char*>(std::memchr(p, f.b1, limit - p));
                    if (!n1) done1 = true;
                }
                if (!done2 && (!n2 || n2 < p)) {
                    n2 = static_cast<const unsigned char*>(std::memchr(p, f.b2, limit - p));
                    if (!n2) done2 = true;
                }
                const unsigned char* c;
                if (done1 && done2) return nullptr;
                // The nearer of the two places is tried first, so that the match returned is the
                // leftmost one.
                if (done1) c = n2;
                else if (done2) c = n1;
                else c = std::min(n1, n2);
                if (auto r = matchAt(s, c, limit)) return r;
                p = c + 1;
            }
            return nullptr;
        }
        case Finder::Table:
#ifdef __SSE2__
            if (f.highOnly) {  // only bytes from 0x80 up can start a match
                for (; p + 16 <= limit; p += 16) {
                    // The sign bits mark the bytes from 0x80 up, so stretches of ASCII are skipped
                    // 16 bytes at a time. The table then drops the continuation bytes, which
                    // cannot start a character.
                    unsigned bits = static_cast<unsigned>(
                        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
                    while (bits) {
                        const unsigned char* c = p + __builtin_ctz(bits);
                        if (f.table[*c])
                            if (auto r = matchAt(s, c, limit)) return r;
                        bits &= bits - 1;
                    }
                }
            }
#endif
            // Also finishes the last bytes, fewer than 16, that the block loop above leaves.
            for (; p < limit; ++p) {
                if (!f.table[*p]) continue;
                if (auto r = matchAt(s, p, limit)) return r;
            }
            return nullptr;
        case Finder::Scan:
            while (p < limit) {
                if (auto r = matchAt(s, p, limit)) return r;
                // Advances by a whole character, so the next try cannot start in the middle of
                // one.
                decode(p, limit);
            }
            return nullptr;
        }
        return nullptr;
    }

    bool matches(const unsigned char* text, qsizetype size) const {
        const unsigned char* p = text;
        const unsigned char* end = text + size;
        // Without a star the single segment must cover the whole text: a match that ends early is
        // a failure.
        if (!star) return matchAt(segs[0], p, end) == end;
        // With stars, the first segment is fixed at the start and the last one at the end, and the
        // middle ones are looked for in order between them. For "a*b*c" on "aXbYc": p becomes 1,
        // tail is 4, "b" is found at 2 and moves p to 3, and "c" matches from 4 to the end.
        p = matchAt(segs[0], p, end);
        if (!p) return false;
        const Segment& last = segs.back();
        const unsigned char* tail = end;
        for (size_t i = 0; i < last.toks.size(); ++i) {
            // The last segment may not share characters with the first: for "ab*b" on "ab", p and
            // tail are both 2 while one token still needs a character, so there is no match.
            if (tail <= p) return false;
            tail = backOne(tail, text);
        }
        // backOne passes over stray continuation bytes that decode counts as characters of their
        // own, so with malformed text the tail can land before p.
        if (tail < p) return false;
        // Each middle segment takes its leftmost match. That leaves the most text for those that
        // follow, so no earlier choice ever has to be tried again.
        for (size_t i = 1; i + 1 < segs.size(); ++i) {
            p = find(segs[i], p, tail);
            if (!p) return false;
        }
        return matchAt(last, tail, end) == end;
    }
};

void prepareFinder(Segment& s) {
    Finder& f = s.finder;
    // A segment that starts with "?", "#" or a list has no known first byte to search for, so each
    // character is tried.
    if (s.toks.empty() || s.toks[0].kind != Tok::Lit) {
        f.mode = Finder::Scan;
        return;
    }
    char32_t c = s.toks[0].cp;
    if (c >= 128) {  // any non-ASCII character may fold to it
        f.mode = Finder::Table;
        f.highOnly = true;
        // 0xC2 to 0xF4 are the bytes that decode accepts as the start of a longer sequence.
        for (int b = 0xC2; b < 0xF5; ++b) f.table[b] = true;
    } else {
        const auto& others = foldSources().leads[c];
        unsigned char lo = static_cast<unsigned char>(c);
        // For a character that is no letter both forms are the same, and one memchr suffices.
        unsigned char up = (lo >= 'a' && lo <= 'z') ? lo - 32 : lo;
        if (others.empty()) {
            f.mode = lo == up ? Finder::Memchr1 : Finder::Memchr2;
            f.b1 = lo;
            f.b2 = up;
        } else {
            f.mode = Finder::Table;
            f.table[lo] = f.table[up] = true;
            // Reached for "k" and "s", which characters beyond ASCII fold to as well. A search for
            // the two ASCII cases alone would miss those.
            for (unsigned char b : others) f.table[b] = true;
        }
    }
    // Literals only (of the first plane): the byte search, each character as
    // its fold's bytes with 0x20 masked where its other case differs in that
    // bit alone (ASCII letters, most Latin, Greek and Cyrillic letters);
    // unless the text holds a character that folds into one of them and the
    // mask does not cover.
    for (const Token& t : s.toks)
        if (t.kind != Tok::Lit || t.cp >= 0x10000) return;
    // The mode chosen above is kept before it is overwritten; find() returns to it when the bytes
    // alone cannot decide.
    f.fallback = f.mode;
    f.mode = Finder::Literal;
    auto alt = [&f](const std::string& c) {
        // Each sequence and each lead byte is listed once, because find() searches the text once
        // per entry.
        if (std::find(f.altChars.begin(), f.altChars.end(), c) == f.altChars.end()) f.altChars.push_back(c);
        const auto lead = static_cast<unsigned char>(c[0]);
        if (!f.altLead[lead]) f.altLeadBytes.push_back(lead);
        f.altLead[lead] = true;
    };
    for (const Token& t : s.toks) {
        if (t.cp < 128) {
            const bool letter = t.cp >= 'a' && t.cp <= 'z';
            // For "s" this gives byte 0x73 with mask 0x20, which takes "S" too, and the long s, C5
            // BF, goes to altChars.
            f.lit.push_back(static_cast<unsigned char>(t.cp));
            f.mask.push_back(letter ? 0x20 : 0);
            for (const std::string& c : foldSources().chars[t.cp]) alt(c);
            continue;
        }
        f.highLiteral = true;
        const std::string folded = utf8(t.cp);
        // For "é" the fold is C3 A9 and the capital C3 89: they differ in one byte, by 0x20, so
        // position 1 is masked. For the Greek sigma, CF 83, the capital CE A3 differs in two bytes
        // and the final form CF 82 by 0x01, so both go to altChars and nothing is masked.
        int masked = -1;  // the byte where the one other case differs by 0x20
        for (char32_t other : foldSources().of(t.cp)) {
            const std::string o = utf8(other);
            // One mask can stand for one other case only, so any further character with the same
            // fold is listed in altChars.
            if (masked < 0 && o.size() == folded.size()) {
                int differ = -1, count = 0;
                for (size_t k = 0; k < o.size(); ++k)
                    if (o[k] != folded[k]) {
                        differ = static_cast<int>(k);
                        ++count;
                    }
                if (count == 1 && (static_cast<unsigned char>(o[differ]) ^
                                   static_cast<unsigned char>(folded[differ])) == 0x20) {
                    masked = differ;
                    continue;
                }
            }
            alt(o);
        }
        for (size_t k = 0; k < folded.size(); ++k) {
            const unsigned char m = static_cast<int>(k) == masked ? 0x20 : 0;
            // The mask's bit is set in the literal as well, since the search compares (byte |
            // mask) with it.
            f.lit.push_back(static_cast<unsigned char>(folded[k]) | m);
            f.mask.push_back(m);
        }
    }
}

std::unique_ptr<Pattern> compilePattern(const unsigned char* pat, qsizetype size, bool hasEscape,
                                        char32_t escape) {
    auto pt = std::make_unique<Pattern>();
    pt->source = QByteArray(reinterpret_cast<const char*>(pat), size);
    pt->hasEscape = hasEscape;
    pt->escape = escape;
    // The first segment exists from the start, so matches() may use segs[0] even for an empty
    // pattern, which then matches only an empty text.
    pt->segs.emplace_back();
    const unsigned char* p = pat;
    const unsigned char* end = pat + size;
    auto lit = [&](char32_t c) { pt->segs.back().toks.push_back({Tok::Lit, fold(c), -1}); };
    while (p < end) {
        char32_t c = decode(p, end);
        // An escape makes the next character literal, be it a wildcard or the escape itself; at
        // the very end of the pattern it stands for itself. It is not looked at inside a list,
        // whose content is taken as written.
        if (hasEscape && c == escape) {
            if (p < end) lit(decode(p, end));
            else lit(c);
            continue;
        }
        switch (c) {
        case '*':
            // A star closes one segment and opens the next. The pattern "*" alone thus gives two
            // empty segments, which match any text.
            pt->star = true;
            pt->segs.emplace_back();
            break;
        case '?':
            pt->segs.back().toks.push_back({Tok::Any, 0, -1});
            break;
        case '#':
            pt->segs.back().toks.push_back({Tok::Digit, 0, -1});
            break;
        case '[': {
            // Searching by bytes is sound here because "]" is ASCII and cannot occur within a
            // longer UTF-8 sequence.
            const unsigned char* close =
                static_cast<const unsigned char*>(std::memchr(p, ']', end - p));
            if (!close) {  // no list: the bracket stands for itself
                lit(c);
                break;
            }
            const unsigned char* q = p;
            p = close + 1;
            if (q == close) break;  // "[]" matches the empty string
            CharSet set;
            // The "!" negates only when something follows it: "[!]" is a list holding just that
            // sign and becomes a literal.
            if (*q == '!' && q + 1 < close) {
                set.negated = true;
                ++q;
            }
            std::vector<char32_t> items;
            while (q < close) items.push_back(decode(q, close));
            // A range takes three items, as in "a-f". A hyphen at either end is an ordinary
            // member: "[a-]" holds "a" and "-". A range whose ends are in the wrong order adds
            // nothing, so "[z-a]" matches no character.
            for (size_t i = 0; i < items.size(); ++i) {
                if (i + 2 < items.size() && items[i + 1] == '-') {
                    char32_t lo = items[i], hi = items[i + 2];
                    if (lo <= hi) set.ranges.push_back({lo, hi, fold(lo), fold(hi)});
                    i += 2;
                } else {
                    set.singles.push_back(fold(items[i]));
                }
            }
            // A list of one character becomes a literal. This makes "[*]" the way to write a plain
            // star, and lets the segment use the byte search.
            if (!set.negated && set.ranges.empty() && set.singles.size() == 1) {
                pt->segs.back().toks.push_back({Tok::Lit, set.singles[0], -1});
            } else {
                // The token keeps an index rather than a pointer, as the vector may move its
                // elements when it grows.
                pt->sets.push_back(std::move(set));
                pt->segs.back().toks.push_back(
                    {Tok::Set, 0, static_cast<int>(pt->sets.size() - 1)});
            }
            break;
        }
        default:
            lit(c);
        }
    }
    if (pt->segs.size() > 2) {  // drop the empty middles of "**"
        // "a**b" gives the segments "a", "" and "b", and the empty one is dropped. The first and
        // the last stay even if empty, because matches() treats them as fixed to the ends.
        std::vector<Segment> kept;
        kept.push_back(std::move(pt->segs.front()));
        for (size_t i = 1; i + 1 < pt->segs.size(); ++i)
            if (!pt->segs[i].toks.empty()) kept.push_back(std::move(pt->segs[i]));
        kept.push_back(std::move(pt->segs.back()));
        pt->segs = std::move(kept);
    }
    // Only the middle segments are searched for; the first and the last are matched at known
    // places and need no finder.
    for (size_t i = 1; i + 1 < pt->segs.size(); ++i) prepareFinder(pt->segs[i]);
    return pt;
}

void deletePattern(void* p) { delete static_cast<Pattern*>(p); }

// like(pattern, text[, escape]): "text LIKE pattern [ESCAPE e]"
void likeFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // As usual in SQL, a null pattern or text gives null, neither true nor false.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    bool hasEscape = false;
    char32_t escape = 0;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        // The text is asked for before its size: the first call may convert the value to UTF-8,
        // and the second then counts the bytes of that form.
        auto e = sqlite3_value_text(argv[2]);
        int n = sqlite3_value_bytes(argv[2]);
        const unsigned char* q = e;
        char32_t ec = n > 0 ? decode(q, e + n) : 0;
        // The escape must be exactly one character: after decoding one, nothing may be left over.
        if (n == 0 || q != e + n) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEscape = true;
        escape = ec;
    }
    auto pat = sqlite3_value_text(argv[0]);
    int patSize = sqlite3_value_bytes(argv[0]);
    auto pt = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<Pattern> fresh;
    // SQLite keeps the auxiliary data for argument 0 alone, so a changed escape would go unnoticed
    // without this check. The source is compared as well, and a different pattern is compiled
    // afresh.
    if (!pt || pt->hasEscape != hasEscape || pt->escape != escape || pt->source.size() != patSize ||
        std::memcmp(pt->source.constData(), pat, patSize) != 0) {
        fresh = compilePattern(pat, patSize, hasEscape, escape);
        pt = fresh.get();
    }
    auto text = sqlite3_value_text(argv[1]);
    int textSize = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, pt->matches(text, textSize) ? 1 : 0);
    // Kept for the next row when the pattern is constant in the statement;
    // SQLite may also free it at once, so it is handed over last.
    if (fresh) sqlite3_set_auxdata(ctx, 0, fresh.release(), deletePattern);
}

// ---------------------------------------------------------------------------
// SEQNUM: "002" < "010" < "999" < "1000", then as text; empty first.

inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int seqnumCompare(void*, int n1, const void* v1, int n2, const void* v2) {
    auto a = static_cast<const unsigned char*>(v1);
    auto b = static_cast<const unsigned char*>(v2);
    // Two empty values are equal; a single empty one gives 0 - 1 = -1 or 1 - 0 = 1, so it sorts
    // first.
    if (n1 == 0 || n2 == 0) return (n1 == 0 ? 0 : 1) - (n2 == 0 ? 0 : 1);
    if (isDigit(a[0]) && isDigit(b[0])) {
        // The numbers are compared as digit strings and never converted, so their length has no
        // limit. Past the leading zeros the longer run is the greater number: "010" keeps two
        // digits and "9" one, so "9" comes first. Runs of the same length compare digit by digit.
        int i = 0, j = 0;
        while (i < n1 && a[i] == '0') ++i;
        while (j < n2 && b[j] == '0') ++j;
        int ei = i, ej = j;
        while (ei < n1 && isDigit(a[ei])) ++ei;
        while (ej < n2 && isDigit(b[ej])) ++ej;
        if (ei - i != ej - j) return (ei - i) < (ej - j) ? -1 : 1;
        int c = std::memcmp(a + i, b + j, ei - i);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    // Reached for equal numbers too, and the comparison restarts at the first byte: "002" and "2"
    // are equal as numbers, and "0" then sorts before "2". Only ASCII letters lose their case
    // here.
    int n = std::min(n1, n2);
    for (int k = 0; k < n; ++k) {
        unsigned ca = a[k] < 128 ? kAscii.lower[a[k]] : a[k];
        unsigned cb = b[k] < 128 ? kAscii.lower[b[k]] : b[k];
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (n1 != n2) return n1 < n2 ? -1 : 1;
    // Texts that differ only in case are ordered by their bytes, so 0 is returned only for
    // identical values. Equality under this collation is therefore exact.
    int c = std::memcmp(a, b, n);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Jet functions

QString argText(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
    QByteArray u = s.toUtf8();
    // The buffer goes away when this function returns, so SQLite is told to make its own copy.
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

void resultBytes(sqlite3_context* ctx, const QByteArray& u) {
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// A date argument: a date text or an OLE date number.
bool argDate(sqlite3_value* v, dates::Parts& p) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return dates::fromSerial(sqlite3_value_double(v), p);
    default: {
        auto t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // Text may be missing altogether, which counts as no date. The callers decide what to do
        // then: cvdate and the date parts raise an error, while format returns the value's text.
        return t && dates::parseJet(t, sqlite3_value_bytes(v), p);
    }
    }
}

void cvdateFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    dates::Parts p;
    if (!argDate(argv[0], p)) return sqlite3_result_error(ctx, kTypeMismatch, -1);
    resultBytes(ctx, dates::toStored(p));
}

void datePartFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    dates::Parts p;
    if (!argDate(argv[0], p)) return sqlite3_result_error(ctx, kTypeMismatch, -1);
    // One function serves year, month and day: registerJetSql stores 0, 1 or 2 in the user data
    // pointer, which is read as a number and not followed.
    int which = static_cast<int>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    sqlite3_result_int(ctx, which == 0 ? p.year : which == 1 ? p.month : p.day);
}

void valFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_result_value(ctx, argv[0]);
    default:
        break;
    }
    double d = jetVal(argText(argv[0]));
    // A whole result is returned as an integer, so the text "12" gives 12 and "1.5" gives the real
    // 1.5. The bound lies just under 2^53, about 9.007e15, up to which a double holds every whole
    // number exactly.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void lenFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Counts UTF-16 units, as left, right, mid and instr do, so a character beyond the first plane
    // counts as two. The positions of these functions agree with one another.
    sqlite3_result_int64(ctx, argText(argv[0]).size());
}

void nowFunc(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, dateTimeToStored(platform::now()));
}

void dateFunc(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, dateTimeToStored(QDateTime(platform::now().date(), QTime(0, 0))));
}

bool argCount(sqlite3_context* ctx, sqlite3_value* v, qint64& n) {
    // A fraction is cut off, so 2.7 counts as 2. When this returns false the error is already set
    // as the result, and the caller must return without setting another.
    n = sqlite3_value_int64(v);
    if (n < 0) {
        sqlite3_result_error(ctx, kInvalidCall, -1);
        return false;
    }
    return true;
}

void leftFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    qint64 n;
    if (!argCount(ctx, argv[1], n)) return;
    // A count beyond the length gives the whole text; rightFunc behaves the same way.
    resultText(ctx, argText(argv[0]).left(n));
}

void rightFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    qint64 n;
    if (!argCount(ctx, argv[1], n)) return;
    resultText(ctx, argText(argv[0]).right(n));
}

void midFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    qint64 start = sqlite3_value_int64(argv[1]);
    if (start < 1) return sqlite3_result_error(ctx, kInvalidCall, -1);
    QString s = argText(argv[0]);
    // A start past the end gives an empty text and no error; only a start below 1 is refused.
    if (start > s.size()) return resultText(ctx, QString());
    if (argc == 3) {
        qint64 n;
        if (!argCount(ctx, argv[2], n)) return;
        // SQL counts from 1 and QString from 0: mid('abcdef', 3, 2) takes two units from index 2,
        // "cd".
        return resultText(ctx, s.mid(start - 1, n));
    }
    resultText(ctx, s.mid(start - 1));
}

// instr([start,] s1, s2): 1-based position of s2 in s1, ignoring case; 0 if absent.
void instrFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    qint64 start = 1;
    int i = 0;
    if (argc == 3) {
        start = sqlite3_value_int64(argv[0]);
        if (start < 1) return sqlite3_result_error(ctx, kInvalidCall, -1);
        // The optional start comes first in the argument list, so both texts move up by one.
        i = 1;
    }
    QString s1 = argText(argv[i]);
    QString s2 = argText(argv[i + 1]);
    // Tested before the empty search text, so an empty s1 gives 0 whatever is looked for.
    if (start > s1.size()) return sqlite3_result_int(ctx, 0);
    if (s2.isEmpty()) return sqlite3_result_int64(ctx, start);
    // indexOf gives -1 when nothing is found, which the + 1 turns into 0. For instr(3, 'abcabc',
    // 'B') the search starts at index 2 and finds 4, so the result is 5.
    sqlite3_result_int64(ctx, s1.indexOf(s2, start - 1, Qt::CaseInsensitive) + 1);
}

void trimFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // 0 trims both ends, 1 the left and 2 the right, as set in registerJetSql. Only the space is
    // removed, not tabs or line ends, and working on bytes is sound since 0x20 is never part of a
    // longer UTF-8 sequence.
    int which = static_cast<int>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    auto t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    int n = sqlite3_value_bytes(argv[0]);
    int b = 0, e = n;
    if (which != 2)
        while (b < e && t[b] == ' ') ++b;
    if (which != 1)
        while (e > b && t[e - 1] == ' ') --e;
    sqlite3_result_text(ctx, t + b, e - b, SQLITE_TRANSIENT);
}

void caseFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    bool upper = sqlite3_user_data(ctx) != nullptr;
    QString s = argText(argv[0]);
    resultText(ctx, upper ? s.toUpper() : s.toLower());
}

bool truthy(sqlite3_value* v) {
    // Text that reads as a number is judged as that number, so '0' is false and '1' true. Other
    // text is true only for the three words below, and null falls to the default, false.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(v) != 0.0;
    case SQLITE_TEXT: {
        QString t = argText(v).trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
               t.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0;
    }
    default:
        return false;
    }
}

void iifFunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // As this is an ordinary SQL function, both values have been evaluated before it runs; it only
    // chooses between them.
    sqlite3_result_value(ctx, truthy(argv[0]) ? argv[1] : argv[2]);
}

void nzFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) return sqlite3_result_value(ctx, argv[0]);
    if (argc == 2) return sqlite3_result_value(ctx, argv[1]);
    // With one argument a null becomes an empty text, not 0.
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

QString formatDate(const dates::Parts& d, const QString& pat) {
    QString out;
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    auto at = [&](qsizetype i, const char* tok) {
        return pat.mid(i, qsizetype(std::strlen(tok))).compare(QLatin1String(tok), Qt::CaseInsensitive) == 0;
    };
    // At each position the longer token is tested before the shorter one, or "dd" would be read as
    // "d" twice. "m" is always the month, and minutes are "n": 5 March 2024 at 14:07 under
    // "dd/mm/yyyy hh:nn" gives 05/03/2024 14:07. Token letters within plain words are replaced as
    // well, so such words need quotes or backslashes.
    for (qsizetype i = 0; i < pat.size();) {
        QChar c = pat[i];
        if (c == QLatin1Char('\\') && i + 1 < pat.size()) {
            out += pat[i + 1];
            i += 2;
        } else if (c == QLatin1Char('"')) {
            qsizetype close = pat.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is not closed runs to the end of the pattern; i then passes the size,
            // which ends the loop.
            if (close < 0) close = pat.size();
            out += pat.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (at(i, "yyyy")) {
            out += QString::number(d.year).rightJustified(4, QLatin1Char('0'));
            i += 4;
        } else if (at(i, "yy")) {
            // 2005 % 100 is 5, padded to "05".
            out += two(d.year % 100);
            i += 2;
        } else if (at(i, "mm")) {
            out += two(d.month);
            i += 2;
        } else if (at(i, "m")) {
            out += QString::number(d.month);
            i += 1;
        } else if (at(i, "dd")) {
            out += two(d.day);
            i += 2;
        } else if (at(i, "d")) {
            out += QString::number(d.day);
            i += 1;
        } else if (at(i, "hh")) {
            out += two(d.hour);
            i += 2;
        } else if (at(i, "h")) {
            out += QString::number(d.hour);
            i += 1;
        } else if (at(i, "nn")) {
            out += two(d.minute);
            i += 2;
        } else if (at(i, "n")) {
            out += QString::number(d.minute);
            i += 1;
        } else if (at(i, "ss")) {
            out += two(d.second);
            i += 2;
        } else if (at(i, "s")) {
            out += QString::number(d.second);
            i += 1;
        } else {
            out += c;
            i += 1;
        }
    }
    return out;
}

// format(date, pattern); a value that is no date comes back as its text.
void formatFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Without a pattern there is nothing to format by, so even a date comes back as its plain
    // text.
    if (argc < 2 || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        return resultText(ctx, argText(argv[0]));
    }
    dates::Parts p;
    if (!argDate(argv[0], p)) return resultText(ctx, argText(argv[0]));
    resultText(ctx, formatDate(p, argText(argv[1])));
}

void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK)
        throw Error(kErrGeneral, QStringLiteral("Cannot register %1: %2")
                                     .arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

void addFunction(sqlite3* db, const char* name, int nArg, Fn fn, bool deterministic = true,
                 intptr_t data = 0) {
    // The flag promises the same result for the same arguments, which allows SQLite to compute a
    // call with constant arguments once. A function that depends on the clock or on settings must
    // not carry it.
    int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    check(db,
          sqlite3_create_function_v2(db, name, nArg, flags, reinterpret_cast<void*>(data), fn,
                                     nullptr, nullptr, nullptr),
          name);
}

}  // namespace

// ---------------------------------------------------------------------------

void registerJetSql(sqlite3* db) {
    // The LIKE operator calls the functions of this name, so replacing them changes the operator
    // itself. Registrations belong to one connection, so each connection that runs the program's
    // queries needs this call; a refused registration throws and leaves the later ones undone.
    addFunction(db, "like", 2, likeFunc);
    addFunction(db, "like", 3, likeFunc);
    check(db, sqlite3_create_collation_v2(db, "SEQNUM", SQLITE_UTF8, nullptr, seqnumCompare, nullptr),
          "SEQNUM");
    // The date functions read the locale and the clock.
    addFunction(db, "cvdate", 1, cvdateFunc, false);
    addFunction(db, "year", 1, datePartFunc, false, 0);
    addFunction(db, "month", 1, datePartFunc, false, 1);
    addFunction(db, "day", 1, datePartFunc, false, 2);
    addFunction(db, "format", 1, formatFunc, false);
    addFunction(db, "format", 2, formatFunc, false);
    addFunction(db, "now", 0, nowFunc, false);
    // SQLite picks a function by name and argument count, so its own date with arguments stays in
    // place, as does its trim with two.
    addFunction(db, "date", 0, dateFunc, false);
    addFunction(db, "val", 1, valFunc);
    addFunction(db, "len", 1, lenFunc);
    addFunction(db, "left", 2, leftFunc);
    addFunction(db, "right", 2, rightFunc);
    addFunction(db, "mid", 2, midFunc);
    addFunction(db, "mid", 3, midFunc);
    addFunction(db, "instr", 2, instrFunc);
    addFunction(db, "instr", 3, instrFunc);
    addFunction(db, "trim", 1, trimFunc, true, 0);
    addFunction(db, "ltrim", 1, trimFunc, true, 1);
    addFunction(db, "rtrim", 1, trimFunc, true, 2);
    addFunction(db, "ucase", 1, caseFunc, true, 1);
    addFunction(db, "lcase", 1, caseFunc, true, 0);
    addFunction(db, "iif", 3, iifFunc);
    addFunction(db, "nz", 1, nzFunc);
    addFunction(db, "nz", 2, nzFunc);
}

QString adaptJetSql(const QString& sql) {
    // Most statements hold neither word and are returned without being scanned.
    if (!sql.contains(QLatin1String("left"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("right"), Qt::CaseInsensitive))
        return sql;
    QString out;
    qsizetype copied = 0;
    // SQLite reads LEFT and RIGHT as join keywords, so a call to these functions needs the name in
    // quotes. "select left(a, 2) from t left join u" becomes "select "left"(a, 2) from t left join
    // u": the second "left" has no bracket after it and stays.
    const std::vector<SqlPiece> pieces = scanSql(sql);
    for (size_t p = 0; p < pieces.size(); ++p) {
        const SqlPiece& piece = pieces[p];
        if (piece.kind != SqlPiece::Word) continue;
        const QStringView word = QStringView(sql).mid(piece.start, piece.end - piece.start);
        if (word.compare(QLatin1String("left"), Qt::CaseInsensitive) != 0 &&
            word.compare(QLatin1String("right"), Qt::CaseInsensitive) != 0)
            continue;
        if (piece.start > 0 && sql[piece.start - 1] == QLatin1Char('.')) continue;  // a field of that name
        size_t next = p + 1;
        // Space between the name and the bracket is allowed, and it is copied unchanged with the
        // text that follows.
        if (next < pieces.size() && pieces[next].kind == SqlPiece::Space) ++next;
        if (next < pieces.size() && pieces[next].kind == SqlPiece::Other && sql[pieces[next].start] == QLatin1Char('(')) {
            out += QStringView(sql).mid(copied, piece.start - copied);
            out += QLatin1Char('"') + word.toString() + QLatin1Char('"');
            copied = piece.end;
        }
    }
    // A replaced word ends after position 0, so 0 here means that nothing was replaced.
    if (copied == 0) return sql;
    out += QStringView(sql).mid(copied);
    return out;
}

bool jetLike(const QString& pattern, const QString& text) {
    QByteArray p = pattern.toUtf8();
    QByteArray t = text.toUtf8();
    // Uses the same matcher as LIKE in SQL, so both give the same answer. There is no escape
    // character, and the pattern is compiled again at each call.
    auto pt = compilePattern(reinterpret_cast<const unsigned char*>(p.constData()), p.size(), false, 0);
    return pt->matches(reinterpret_cast<const unsigned char*>(t.constData()), t.size());
}

double jetVal(const QString& text) {
    // Blanks, tabs and line feeds are skipped anywhere.
    QByteArray s;
    s.reserve(text.size());
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u == ' ' || u == '\t' || u == '\n') continue;
        // A character beyond ASCII becomes 0x7F, which no branch below accepts, so it ends the
        // number just as a letter would.
        s.append(u < 128 ? static_cast<char>(u) : '\x7f');
    }
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (n >= 2 && s[0] == '&') {
        int base = 0;
        qsizetype j = 1;
        char k = static_cast<char>(kAscii.lower[static_cast<unsigned char>(s[1]) & 0x7F]);
        // "&H" starts a hexadecimal number and "&O" an octal one; a digit straight after "&" means
        // octal too, so "&17" is 15. Anything else after "&" gives 0.
        if (k == 'h') base = 16, j = 2;
        else if (k == 'o') base = 8, j = 2;
        else if (s[1] >= '0' && s[1] <= '7') base = 8;
        if (base) {
            quint64 v = 0;
            int digits = 0;
            for (; j < n; ++j) {
                char c = static_cast<char>(kAscii.lower[static_cast<unsigned char>(s[j]) & 0x7F]);
                int dv;
                if (c >= '0' && c <= '9') dv = c - '0';
                else if (base == 16 && c >= 'a' && c <= 'f') dv = c - 'a' + 10;
                else break;
                if (base == 8 && dv > 7) break;
                v = v * base + dv;
                // Checked after each digit, so v is at most 0xFFFFFFFF before the next
                // multiplication and cannot overflow its 64 bits. "&H100000000" thus gives 0.
                if (++digits > 22 || v > 0xFFFFFFFFull) return 0;  // overflow
            }
            // Like Basic: up to 16 bits the value is an Integer, then a Long.
            if (v <= 0xFFFF) return static_cast<qint16>(static_cast<quint16>(v));
            // The sign follows the size: &HFFFF is -1 as a 16-bit value, &H10000 is 65536, and
            // &HFFFFFFFF is -1 again as a 32-bit one.
            return static_cast<qint32>(static_cast<quint32>(v));
        }
        return 0;
    }
    QByteArray num;
    if (i < n && (s[i] == '+' || s[i] == '-')) num.append(s[i++]);
    bool digits = false;
    while (i < n && isDigit(static_cast<unsigned char>(s[i]))) num.append(s[i++]), digits = true;
    if (i < n && s[i] == '.') {
        num.append(s[i++]);
        while (i < n && isDigit(static_cast<unsigned char>(s[i]))) num.append(s[i++]), digits = true;
    }
    // A sign or a point without any digit, such as "-.", counts as 0.
    if (!digits) return 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        qsizetype j = i + 1;
        // "D" marks an exponent as "E" does and is rewritten as "e": "1.5D2" gives 150. It counts
        // only when a digit follows, so "3 days" is 3 and "12E" is 12.
        QByteArray exp("e");
        if (j < n && (s[j] == '+' || s[j] == '-')) exp.append(s[j++]);
        if (j < n && isDigit(static_cast<unsigned char>(s[j]))) {
            while (j < n && isDigit(static_cast<unsigned char>(s[j]))) exp.append(s[j++]);
            num.append(exp);
        }
    }
    return num.toDouble();  // not the C library's: the locale's decimal point is not Basic's
}

}  // namespace platform

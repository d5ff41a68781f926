// SPDX-License-Identifier: MIT
// Unpacks the page's module, packed in LZMA's .lzma format (xz
// --format=lzma): a fifth smaller than gzip packs it, and compiled to a
// WebAssembly module of its own, it unpacks in a few milliseconds from the
// first byte, where JavaScript would take tens until it is compiled. After
// the reference decoder of the LZMA SDK (public domain), for the properties
// that the page's build uses (lc + lp <= 4). No C library: it runs alone.
#include <stddef.h>
#include <stdint.h>

extern unsigned char __heap_base;

static uint16_t probs[0x300 << 4 | 0x800];

// The range decoder: a local of Unlzma, so that its state stays in locals
// and no byte written to the output can be taken for a change of it.
typedef struct {
  const uint8_t* in;
  uint32_t range, code;
} Decoder;

static inline void Normalize(Decoder* d) {
  if (d->range < (1u << 24)) {
    d->range <<= 8;
    d->code = d->code << 8 | *d->in++;
  }
}

static inline unsigned Bit(Decoder* d, uint16_t* p) {
  const uint32_t v = *p, bound = (d->range >> 11) * v;
  unsigned b = 0;
  if (d->code < bound) {
    d->range = bound;
    *p = (uint16_t)(v + ((2048 - v) >> 5));
  } else {
    d->range -= bound;
    d->code -= bound;
    *p = (uint16_t)(v - (v >> 5));
    b = 1;
  }
  Normalize(d);
  return b;
}

static inline unsigned Tree(Decoder* d, uint16_t* p, int bits) {
  unsigned m = 1;
  for (int i = 0; i < bits; ++i) m = (m << 1) + Bit(d, p + m);
  return m - (1u << bits);
}

static inline unsigned Reverse(Decoder* d, uint16_t* p, int bits) {
  unsigned m = 1, symbol = 0;
  for (int i = 0; i < bits; ++i) {
    const unsigned b = Bit(d, p + m);
    m = (m << 1) + b;
    symbol |= b << i;
  }
  return symbol;
}

static inline uint32_t Direct(Decoder* d, int bits) {
  uint32_t value = 0;
  for (int i = 0; i < bits; ++i) {
    d->range >>= 1;
    unsigned b = 0;
    if (d->code >= d->range) {
      d->code -= d->range;
      b = 1;
    }
    value = value << 1 | b;
    Normalize(d);
  }
  return value;
}

// A length model: its two choices, then low, mid and high.
enum {
  kChoice = 0,
  kLow = 2,
  kMid = kLow + (16 << 3),
  kHigh = kMid + (16 << 3),
  kLength = kHigh + 256
};

static inline unsigned Length(Decoder* d, uint16_t* l, unsigned pos_state) {
  if (!Bit(d, l + kChoice)) return Tree(d, l + kLow + (pos_state << 3), 3);
  if (!Bit(d, l + kChoice + 1)) return 8 + Tree(d, l + kMid + (pos_state << 3), 3);
  return 16 + Tree(d, l + kHigh, 8);
}

// Where the packed bytes go, then the unpacked ones: `packed` bytes from the
// heap's start and `size` after them, the memory grown to hold both.
__attribute__((export_name("place"))) uint8_t* Place(size_t packed, size_t size) {
  const size_t end = (size_t)&__heap_base + packed + size;
  const size_t have = __builtin_wasm_memory_size(0) << 16;
  if (end > have && __builtin_wasm_memory_grow(0, (end - have + 0xFFFF) >> 16) == (size_t)-1)
    return 0;
  return &__heap_base;
}

// Unpacks the .lzma stream at `input`, its unpacked size in its header, to
// `out`. Returns 0 when done.
__attribute__((export_name("unlzma"))) int Unlzma(const uint8_t* input, uint8_t* out) {
  const unsigned lc = input[0] % 9, lp = input[0] / 9 % 5, pb = input[0] / 45;
  const uint32_t size = input[5] | input[6] << 8 | input[7] << 16 | (uint32_t)input[8] << 24;
  if (lc + lp > 4) return 1;
  // After the header, and the range coder's first byte, 0.
  Decoder decoder = {input + 14, 0xFFFFFFFF, 0};
  Decoder* const d = &decoder;
  for (int i = 0; i < 4; ++i) d->code = d->code << 8 | *d->in++;
  uint16_t* const literal = probs;
  uint16_t* const is_match = literal + (0x300 << (lc + lp));
  uint16_t* const is_rep = is_match + (12 << 4);
  uint16_t* const is_rep_g0 = is_rep + 12;
  uint16_t* const is_rep_g1 = is_rep_g0 + 12;
  uint16_t* const is_rep_g2 = is_rep_g1 + 12;
  uint16_t* const is_rep0_long = is_rep_g2 + 12;
  uint16_t* const slots = is_rep0_long + (12 << 4);
  uint16_t* const special = slots + (4 << 6);
  uint16_t* const align = special + 115;
  uint16_t* const match_lengths = align + 16;
  uint16_t* const rep_lengths = match_lengths + kLength;
  for (uint16_t* p = probs; p < rep_lengths + kLength; ++p) *p = 1024;
  unsigned state = 0;
  uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0, pos = 0;
  while (pos < size) {
    const unsigned pos_state = pos & ((1u << pb) - 1);
    if (!Bit(d, is_match + (state << 4) + pos_state)) {
      const unsigned previous = pos > 0 ? out[pos - 1] : 0;
      uint16_t* const p =
          literal + 0x300 * (((pos & ((1u << lp) - 1)) << lc) + (previous >> (8 - lc)));
      unsigned symbol = 1;
      if (state >= 7) {
        unsigned match = out[pos - rep0 - 1];
        while (symbol < 0x100) {
          const unsigned match_bit = (match >> 7) & 1;
          match <<= 1;
          const unsigned b = Bit(d, p + ((1 + match_bit) << 8) + symbol);
          symbol = symbol << 1 | b;
          if (match_bit != b) break;
        }
      }
      while (symbol < 0x100) symbol = symbol << 1 | Bit(d, p + symbol);
      out[pos++] = (uint8_t)symbol;
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }
    unsigned len;
    if (Bit(d, is_rep + state)) {
      if (pos == 0) return 1;
      if (!Bit(d, is_rep_g0 + state)) {
        if (!Bit(d, is_rep0_long + (state << 4) + pos_state)) {
          state = state < 7 ? 9 : 11;
          out[pos] = out[pos - rep0 - 1];
          ++pos;
          continue;
        }
      } else {
        uint32_t distance;
        if (!Bit(d, is_rep_g1 + state)) {
          distance = rep1;
        } else {
          if (!Bit(d, is_rep_g2 + state)) {
            distance = rep2;
          } else {
            distance = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = distance;
      }
      len = Length(d, rep_lengths, pos_state);
      state = state < 7 ? 8 : 11;
    } else {
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      len = Length(d, match_lengths, pos_state);
      state = state < 7 ? 7 : 10;
      const unsigned slot = Tree(d, slots + ((len < 3 ? len : 3) << 6), 6);
      if (slot < 4) {
        rep0 = slot;
      } else {
        const int bits = (int)(slot >> 1) - 1;
        rep0 = (2 | (slot & 1)) << bits;
        if (slot < 14) {
          rep0 += Reverse(d, special + rep0 - slot, bits);
        } else {
          rep0 += Direct(d, bits - 4) << 4;
          rep0 += Reverse(d, align, 4);
        }
      }
    }
    if (rep0 >= pos) return 1;
    for (len += 2; len > 0 && pos < size; --len, ++pos) out[pos] = out[pos - rep0 - 1];
  }
  return 0;
}

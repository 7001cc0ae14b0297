#include "platform/key_decoder.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/key_sequences.h"
#include "platform/keys.h"
#include "platform/text_util.h"

namespace {

using namespace keyseq;
using Codes = std::deque<std::uint8_t>;

constexpr unsigned char kEscByte = 0x1B;

void Ext(Codes& q, std::uint8_t scan) {
  if (scan == 0) return;  // DOS has no code for this combination
  q.push_back(0);
  q.push_back(scan);
}

char32_t UpperCase(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= U'а' && c <= U'я') return c - 0x20;
  if (c == U'ё') return U'Ё';
  return c;
}

// A key that produced the character c with the modifiers held.
void MapChar(char32_t c, int mods, Codes& q) {
  const bool alt = mods & (kAlt | kMeta), ctrl = mods & kCtrl, shift = mods & kShift;
  switch (c) {
    case '\r':
      if (alt) return Ext(q, 28);
      q.push_back(ctrl ? 10 : 13);  // DOS gives Ctrl+Enter as 10
      return;
    case '\t':
      if (alt) return Ext(q, 165);
      if (ctrl) return Ext(q, 148);
      if (shift) return Ext(q, 15);
      q.push_back(9);
      return;
    case 0x1B:
      if (alt) return Ext(q, 1);
      q.push_back(27);
      return;
    case 0x7F:
    case '\b':
      if (alt) return Ext(q, 14);
      q.push_back(ctrl ? 127 : 8);
      return;
    case ' ':
      q.push_back(' ');
      return;
    default:
      break;
  }
  if (c < 0x20) return;
  if (c < 0x7F) {
    if (alt) return Ext(q, AltScanCode(c));
    if (ctrl) {
      if ((c >= 'a' && c <= 'z') || IsCapitalLatin(c)) {
        q.push_back(static_cast<std::uint8_t>(c & 0x1F));
      } else if (c == '[' || c == '\\' || c == ']') {
        q.push_back(static_cast<std::uint8_t>(c - 0x40));
      } else if (c == '^' || c == '6') {
        q.push_back(30);
      } else if (c == '_' || c == '-') {
        q.push_back(31);
      } else if (c == '@' || c == '2') {
        Ext(q, 3);
      }
      return;
    }
    q.push_back(static_cast<std::uint8_t>(shift ? UpperCase(c) : c));
    return;
  }
  const int b = cp866::FromUnicode(shift ? UpperCase(c) : c);
  if (b < 0x80) return;  // not in the code page
  if (alt || ctrl) {
    // Alt or Ctrl with a Russian letter: the key under it, as DOS sees it.
    if (const char latin = LatinKeyOf(c)) MapChar(static_cast<unsigned char>(latin), mods & ~kShift, q);
    return;
  }
  q.push_back(static_cast<std::uint8_t>(b));
}

void MapKey(SequenceKey key, int mods, Codes& q) {
  mods |= key.mods;
  if (key.key != KeyId::kNone) {
    Ext(q, DosScanCode(key.key, mods));
  } else if (key.ch != 0) {
    MapChar(key.ch, mods, q);
  }
}

// A byte on its own.
void MapRawByte(unsigned char c, Codes& q) {
  switch (c) {
    case 0: return Ext(q, 3);  // Ctrl+@, as DOS reports it
    case 0x7F: q.push_back(8); return;
    default: q.push_back(c); return;
  }
}

// A byte after an ESC: the key with Alt held.
void MapAltByte(unsigned char c, Codes& q) {
  if (c == '\r' || c == '\t' || c == 0x7F || c == '\b') return MapChar(c, kAlt, q);
  if (c == '\n') return MapChar('\r', kAlt | kCtrl, q);
  if (c < 0x20) return MapChar(c + 0x40, kAlt | kCtrl, q);
  MapChar(c, kAlt, q);
}

// The modifiers of an xterm parameter (1 + bits); none when absent.
int ParamMods(int p) { return p >= 2 ? ((p - 1) & 0x0F) : 0; }

constexpr int kMaxParams = 4, kMaxSub = 3;

struct CsiParams {
  int value[kMaxParams][kMaxSub];
  CsiParams() {
    for (auto& p : value)
      for (int& v : p) v = -1;
  }
  int Get(int i, int sub = 0) const { return value[i][sub]; }
};

// Pending bytes that make no complete sequence yet. Once expired: an ESC ESC
// prefix gives the first Esc on its own, a bare ESC [ or ESC O is Alt with
// that character, anything longer is dropped.
std::size_t Unfinished(std::string_view b, std::size_t start, char introducer, int mods, bool expired,
                       Codes& q) {
  if (!expired) return 0;
  if (mods & kAlt) {
    q.push_back(27);
    return 1;
  }
  if (b.size() == start) {
    MapChar(static_cast<unsigned char>(introducer), kAlt, q);
    return start;
  }
  return b.size();
}

void DispatchCsi(char final, const CsiParams& p, int mods, Codes& q) {
  const int p0 = p.Get(0);
  if (p.Get(1, 1) == 3) return;  // kitty's key release event
  switch (final) {
    case 'u':  // CSI-u (kitty, fixterms, xterm formatOtherKeys)
      if (p0 >= 0) MapChar(static_cast<char32_t>(p0), mods | ParamMods(p.Get(1)), q);
      return;
    case '~':
      if (p0 == 27) {  // xterm modifyOtherKeys: CSI 27 ; mods ; code ~
        if (p.Get(2) >= 0) MapChar(static_cast<char32_t>(p.Get(2)), mods | ParamMods(p.Get(1)), q);
        return;
      }
      [[fallthrough]];
    case '$':
    case '^':
    case '@':
      MapKey(TildeKey(p0), mods | ParamMods(p.Get(1)) | RxvtFinalMods(final), q);
      return;
    default:
      // A number other than 1 before a letter is no key (a cursor report).
      if (p0 > 1) return;
      MapKey(CsiFinalKey(final), mods | ParamMods(p.Get(1)), q);
      return;
  }
}

// ESC [ ... from b[start] on (after the introducer). mods holds Alt when the
// sequence came after an extra ESC.
std::size_t ParseCsi(std::string_view b, std::size_t start, int mods, bool expired, Codes& q) {
  std::size_t i = start;
  if (i == b.size()) return Unfinished(b, start, '[', mods, expired, q);
  if (b[i] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
    if (i + 1 == b.size()) return Unfinished(b, start, '[', mods, expired, q);
    const auto f = static_cast<unsigned char>(b[i + 1]);
    if (f < 0x40 || f > 0x7E) return i + 1;
    MapKey(LinuxConsoleKey(static_cast<char>(f)), mods, q);
    return i + 2;
  }
  CsiParams params;
  int param = 0, sub = 0;
  bool odd = false;  // private marker, intermediates or too many parameters
  bool intermediate = false;
  for (; i < b.size(); ++i) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (IsDecimalDigit(c)) {
      if (intermediate) odd = true;
      if (param < kMaxParams && sub < kMaxSub) {
        int& v = params.value[param][sub];
        v = v < 0 ? c - '0' : (v < 1'000'000 ? v * 10 + (c - '0') : v);
      }
    } else if (c == ';') {
      ++param;
      sub = 0;
    } else if (c == ':') {
      ++sub;
    } else if (c >= 0x3C && c <= 0x3F) {
      odd = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      if (c == '$' && !odd && !intermediate) {  // rxvt's Shift final
        DispatchCsi('$', params, mods, q);
        return i + 1;
      }
      intermediate = odd = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      if (param >= kMaxParams) odd = true;
      if (!odd) DispatchCsi(static_cast<char>(c), params, mods, q);
      return i + 1;
    } else {
      return i;  // broken off: drop what came so far, go on from this byte
    }
  }
  return Unfinished(b, start, '[', mods, expired, q);
}

// ESC O ... from b[start] on; old terminals put a modifier number before
// the final (ESC O 2 P).
std::size_t ParseSs3(std::string_view b, std::size_t start, int mods, bool expired, Codes& q) {
  int number = -1;
  for (std::size_t i = start; i < b.size(); ++i) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (IsDecimalDigit(c)) {
      number = number < 0 ? c - '0' : (number < 1'000'000 ? number * 10 + (c - '0') : number);
    } else if (c == ';') {
      number = -1;
    } else if (c >= 0x40 && c <= 0x7E) {
      MapKey(Ss3FinalKey(static_cast<char>(c)), mods | ParamMods(number), q);
      return i + 1;
    } else {
      return i;
    }
  }
  return Unfinished(b, start, 'O', mods, expired, q);
}

// One UTF-8 character from b[start] on.
std::size_t ParseUtf8(std::string_view b, std::size_t start, int mods, bool expired, Codes& q) {
  const auto lead = static_cast<unsigned char>(b[start]);
  std::size_t need;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
  } else {
    return start + 1;
  }
  for (std::size_t k = 1; k < need; ++k) {
    const std::size_t at = start + k;
    if (at >= b.size()) return expired ? b.size() : 0;
    if ((static_cast<unsigned char>(b[at]) & 0xC0) != 0x80) return at;
  }
  std::size_t pos = start;
  const char32_t cp = cp866::DecodeUtf8(b.substr(0, start + need), pos);
  const bool overlong = (need == 3 && cp < 0x800) || (need == 4 && cp < 0x10000);
  if (!overlong && cp <= 0x10FFFF) MapChar(cp, mods, q);
  return start + need;
}

// One key from ParseOne: its codes, and for a key after an Esc prefix the
// key on its own.
struct KeyOut {
  Codes codes;
  bool joined = false;
  Codes alone;
};

// Decodes one key from the front of b; returns the bytes used, 0 when b is
// the beginning of something longer (never 0 once expired).
std::size_t ParseOne(std::string_view b, bool expired, KeyOut& out) {
  Codes& q = out.codes;
  const auto c0 = static_cast<unsigned char>(b[0]);
  if (c0 != kEscByte) {
    if (c0 < 0x80) {
      MapRawByte(c0, q);
      return 1;
    }
    return ParseUtf8(b, 0, 0, expired, q);
  }
  if (b.size() == 1) {
    if (!expired) return 0;
    q.push_back(27);
    return 1;
  }
  const auto c1 = static_cast<unsigned char>(b[1]);
  if (c1 == '[' || c1 == 'O') {
    const std::size_t n = c1 == '[' ? ParseCsi(b, 2, 0, expired, q) : ParseSs3(b, 2, 0, expired, q);
    // ESC [ or ESC O and nothing after it: Alt with that character, or Esc
    // and the character.
    if (n == 2 && !q.empty()) {
      out.joined = true;
      MapRawByte(c1, out.alone);
    }
    return n;
  }
  if (c1 == kEscByte) {
    // ESC ESC [ ... is a key with Alt (rxvt); otherwise two presses of Esc.
    if (b.size() == 2) {
      if (!expired) return 0;
      q.push_back(27);
      return 1;
    }
    if (b[2] == '[' || b[2] == 'O') {
      const bool csi = b[2] == '[';
      const std::size_t n = csi ? ParseCsi(b, 3, kAlt, expired, q) : ParseSs3(b, 3, kAlt, expired, q);
      // A whole sequence after the Esc (not the first Esc given back on its
      // own, nor an unfinished one).
      if (n > 3) {
        out.joined = true;
        csi ? ParseCsi(b, 3, 0, true, out.alone) : ParseSs3(b, 3, 0, true, out.alone);
      }
      return n;
    }
    q.push_back(27);
    return 1;
  }
  out.joined = true;
  if (c1 < 0x80) {
    MapAltByte(c1, q);
    MapRawByte(c1, out.alone);
    return 2;
  }
  const std::size_t n = ParseUtf8(b, 1, kAlt, expired, q);
  if (n > 0) ParseUtf8(b, 1, 0, expired, out.alone);
  return n;
}

}  // namespace

std::vector<std::uint8_t> DecodedKey::Deliver(const StopWatchKeys& watch, bool hidden) const {
  const bool esc = escJoined || (codes.size() == 1 && codes[0] == key::kEsc);
  if (hidden) return watch.on && esc ? std::vector<std::uint8_t>{key::kEsc} : std::vector<std::uint8_t>{};
  if (!watch.on || !escJoined) return codes;
  const auto named = [this](const std::vector<std::uint8_t>& list) {
    return codes.size() == 2 && std::find(list.begin(), list.end(), codes[1]) != list.end();
  };
  if (named(watch.keptAltKeys)) return codes;
  std::vector<std::uint8_t> out{key::kEsc};
  const std::vector<std::uint8_t>& after = named(watch.escThenAltKeys) ? codes : alone;
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

void KeyDecoder::Decode(bool expired) {
  std::size_t pos = 0;
  const std::string_view all(pending_);
  while (pos < all.size()) {
    KeyOut out;
    const std::size_t n = ParseOne(all.substr(pos), expired, out);
    if (n == 0) break;
    pos += n;
    if (out.codes.empty() && !out.joined) continue;
    keys_.push_back(DecodedKey{{out.codes.begin(), out.codes.end()}, out.joined, {out.alone.begin(), out.alone.end()}});
  }
  pending_.erase(0, pos);
  if (pending_.size() > kMaxPending) pending_.clear();
}

void KeyDecoder::Feed(std::string_view bytes, MonoNs now) {
  if (!pending_.empty() && now - lastByteAt_ >= kEscTimeoutNs) Decode(true);
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByteAt_ = now;
  Decode(false);
}

void KeyDecoder::Expire(MonoNs now) {
  if (!pending_.empty() && now - lastByteAt_ >= kEscTimeoutNs) Decode(true);
}

std::optional<MonoNs> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByteAt_ + kEscTimeoutNs;
}

DecodedKey KeyDecoder::PopKey() {
  if (keys_.empty()) return {};
  DecodedKey k = std::move(keys_.front());
  keys_.pop_front();
  frontCodesTaken_ = 0;
  return k;
}

bool KeyDecoder::HasCode() const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i].codes.size() > (i == 0 ? frontCodesTaken_ : 0)) return true;
  }
  return false;
}

std::uint8_t KeyDecoder::PopCode() {
  // A key without codes (a combination DOS cannot give) is skipped.
  while (!keys_.empty() && frontCodesTaken_ >= keys_.front().codes.size()) PopKey();
  if (keys_.empty()) return 0;
  const std::uint8_t c = keys_.front().codes[frontCodesTaken_++];
  if (frontCodesTaken_ >= keys_.front().codes.size()) PopKey();
  return c;
}

void KeyDecoder::Clear() {
  keys_.clear();
  frontCodesTaken_ = 0;
  pending_.clear();
}

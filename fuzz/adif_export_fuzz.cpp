// A log of any bytes exported as ADIF: never a crash; the text is a header
// and one record per contact read, every field's length is the length of
// its value, and beyond the header's first line no byte is outside ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "logfile/adif_export.h"

namespace {

// Walks the fields of the records; false when a length does not match.
bool FieldsHold(std::string_view text, std::size_t* records) {
  std::size_t at = text.find("<EOH>");
  if (at == std::string_view::npos) return false;
  *records = 0;
  while ((at = text.find('<', at + 1)) != std::string_view::npos) {
    const std::size_t close = text.find('>', at);
    if (close == std::string_view::npos) return false;
    const std::string_view tag = text.substr(at + 1, close - at - 1);
    if (tag == "EOR") {
      ++*records;
      continue;
    }
    const std::size_t colon = tag.find(':');
    if (colon == std::string_view::npos) return false;
    const std::size_t length = std::stoul(std::string(tag.substr(colon + 1)));
    const std::string_view value = text.substr(close + 1, length);
    if (value.size() != length || value.find('<') != std::string_view::npos) return false;
    at = close + length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const LogForAdif log = ReadLogForAdif(input);
  const std::string text = AdifText(log, {"1.0.0", "20260101 000000"});
  std::size_t records = 0;
  if (!FieldsHold(text, &records) || records != log.contacts.size()) std::abort();
  for (char c : std::string_view(text).substr(text.find('\n') + 1))
    if (static_cast<unsigned char>(c) >= 0x80) std::abort();
  return 0;
}

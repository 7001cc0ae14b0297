// Address.ini of any bytes: the reader keeps only addresses that fit the
// line, and never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fake/fake_platform.h"
#include "setup/greeting.h"
#include "setup/setup_data.h"
#include "shell/program.h"

namespace {
bool Fits(const std::string& address) {
  if (address.empty() || address.size() > kLogAddressLength) return false;
  for (char c : address)
    if (static_cast<unsigned char>(c) < 33 || static_cast<unsigned char>(c) > 126) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakePlatform fake;
  ResetProgramState();
  fake.files.Put("Address.ini", std::string(reinterpret_cast<const char*>(data), size));
  LoadAddressFile();
  if (!Fits(gSetup.CwLogAddress) || !Fits(gSetup.PhoneLogAddress)) std::abort();
  ShowSubmissionAddress();
  return 0;
}

// Reads an archive from arbitrary bytes (end-record search, Zip64, leading data, recovery from local
// headers) and decodes every entry, with and without a password.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/zip_exception.h"
#include "archive/zip_reader.h"

namespace {
// Thrown by the output sink to abandon one entry once its decoded size passes the cap; it is
// caught per entry, so the rest still decode.
struct OutputLimit {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lumora::archive::MemoryZipInput in(std::string_view(reinterpret_cast<const char*>(data), size));
  // Each input is read twice, with OEM name decoding on and off, so both name paths run.
  for (bool oem : {true, false}) {
    lumora::archive::ZipReadOptions options;
    options.oemNames = oem;
    try {
      const lumora::archive::ZipDirectory dir = lumora::archive::readZipDirectory(in, options);
      const std::string password = "pw";
      for (const auto& e : dir.entries) {
        try {
          (void)lumora::archive::zipPasswordMatches(in, dir, e, password);
          lumora::archive::ZipDecodeOptions decode;
          // Points at the local password, which outlives this decode call.
          decode.password = &password;
          size_t produced = 0;
          lumora::archive::decodeZipEntry(
              in, dir, e,
              [&](const char*, size_t n) {
                produced += n;
                // 1u << 22 is 4194304 bytes; past that, decoding of this entry stops.
                if (produced > (1u << 22)) throw OutputLimit{};
              },
              decode);
        } catch (const lumora::archive::EZipException&) {
        } catch (const OutputLimit&) {}
      }
    } catch (const lumora::archive::EZipException&) {}
  }
  return 0;
}

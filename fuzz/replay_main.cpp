// Replays a fuzz target's stored corpus without libFuzzer, so the sanitizer build (GCC) checks every
// input that once mattered. Usage: fuzz_<name> DIR_OR_FILE...
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Declared only; the fuzz target this file is linked with supplies the definition.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
int replayFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  // The target's return value is not looked at, so an input fails only by trapping or by a
  // sanitizer report.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const uint8_t none = 0;
  // The empty input runs first, even with no arguments, through a real byte's address so the
  // pointer is not null.
  LLVMFuzzerTestOneInput(&none, 0);
  int failures = 0;
  size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path arg(argv[i]);
    // Directories are walked recursively and only their regular files are replayed; each file that
    // cannot be opened adds one failure, and any failure makes the exit status 1.
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) {
          failures += replayFile(entry.path());
          ++count;
        }
      }
    } else {
      failures += replayFile(arg);
      ++count;
    }
  }
  std::printf("replayed %zu inputs\n", count);
  return failures == 0 ? 0 : 1;
}

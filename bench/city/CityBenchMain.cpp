// cape_city_bench: the city benchmark as one headless run. Prints one "CAPE_CITY key=value ..."
// line (see CityWorkload.h and scripts/city_bench.sh).
//   cape_city_bench [--frames N] [--no-walls] [--dump-spawns]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/city/CityWorkload.h"
#include "platform/audio/AudioSystem.h"

int main(int argc, char** argv) {
  int frames = cape::CityWorkload::kFrames;
  bool walls = true, dump = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // When --frames comes last with no value, this test fails and the argument ends up in the
    // unknown-argument branch.
    if (a == "--frames" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      // A non-zero *end rejects trailing text such as "12x", and an empty value parses as 0 and
      // fails n < 1. The upper bound also catches overflow and keeps the cast to int exact.
      if (!end || *end || n < 1 || n > 10000000) {
        std::fprintf(stderr, "cape_city_bench: --frames wants a whole number from 1, got \"%s\"\n", argv[i]);
        return 2;
      }
      frames = static_cast<int>(n);
    } else if (a == "--no-walls") {
      walls = false;
    } else if (a == "--dump-spawns") {
      dump = true;
    } else {
      std::fprintf(stderr, "cape_city_bench: unknown argument \"%s\" (usage: cape_city_bench [--frames N] "
                           "[--no-walls] [--dump-spawns])\n", a.c_str());
      return 2;
    }
  }
  // Dumping does not replace the run: the spawn lines come first and the result line follows.
  if (dump)
    for (const cape::CitySpawn& s : cape::CityWorkload::Spawns()) std::printf("%s\n", s.Line().c_str());
  // Set before the city is constructed, so that its whole set-up happens in headless mode.
  cape::AudioSystem::SetHeadless(true);
  cape::CityWorkload city(walls);
  city.Build();
  const cape::CityFigures f = city.Run(frames);
  std::printf("%s\n", f.Line().c_str());
  return 0;
}

#pragma once
// The city benchmark's workload: a fixed, seeded open city of static boxes, a crowd of 200
// walkers (kinematic capsules moved by CharacterMover) that sense with five rays each and steer
// away from what they see, and 50 cars (dynamic boxes) dropped into the streets, stepped at
// 50 Hz. It is the same scene a peer engine runs (bench/city in the shared benchmark folder), so
// that the two can be compared in one sitting on one machine.
//
// Units: metres, seconds, kilograms; y up. One frame: every walker senses from the positions of
// the previous frame and turns, then every walker moves, then one physics step of 0.02 s.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/math/Math.h"

namespace cape {

class CharacterMover;
class Rigidbody;

// The seeded street points, walkers and cars of the city, before any engine object exists.
struct CitySpawn {
  bool car = false;
  int index = 0;      // among the walkers or among the cars
  float x = 0, z = 0;  // street point (stored as 32-bit floats)
  double y = 0;        // walkers: capsule centre; cars: drop height
  double yaw = 0;      // walkers: heading in radians, walking along (cos yaw, 0, sin yaw)
  int pref = 0;        // walkers: turn when both sides see the same (-1 or +1)
  bool alongX = false;  // cars: the street runs along x
  float speed = 0;     // cars: signed start speed along the street
  // The line the peer prints for this spawn with its spawn dump switched on.
  std::string Line() const;
};

struct CityFigures {
  int frames = 0;
  double setupSeconds = 0, wallSeconds = 0, senseSeconds = 0, moveSeconds = 0;
  double frameMsMedian = 0, frameMsP99 = 0, frameMsMax = 0;
  std::uint64_t raysCast = 0, rayHits = 0, sweeps = 0;
  int walkersOnFloor = 0, walkersInside = 0, carsAsleep = 0;
  double carYSum = 0;
  double checksumX = 0, checksumZ = 0;  // sums of the final x and z of every walker and car
  std::uint64_t positionHash = 0;       // of the exact bits of every final position
  long peakRssKb = 0;
  // One "CAPE_CITY key=value ..." line.
  std::string Line() const;
};

class CityWorkload {
public:
  static constexpr int kWalkers = 200;
  static constexpr int kCars = 50;
  static constexpr int kFrames = 3000;
  static constexpr float kStep = 0.02f;

  // The spawns in order: walkers first, then cars.
  static std::vector<CitySpawn> Spawns();

  explicit CityWorkload(bool walls = true);
  ~CityWorkload();

  // Builds the city in a new engine of its own (made current).
  void Build();
  // Runs `frames` frames and returns the figures (wall time from the start of the first frame
  // to the end of the last).
  CityFigures Run(int frames = kFrames);

  Engine& engine() { return *engine_; }

private:
  struct Walker {
    CharacterMover* mover = nullptr;
    Transform* transform = nullptr;
    double yaw = 0;
    float vy = 0;
    int pref = 1;
  };
  void Sense(CityFigures& f);
  void Move(CityFigures& f);
  void Finish(CityFigures& f);

  bool walls_;
  std::unique_ptr<Engine> engine_;
  std::vector<Walker> walkers_;
  std::vector<Rigidbody*> cars_;
  double setupSeconds_ = 0;
};

}  // namespace cape

#include "bench/city/CityWorkload.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/kit/character/CharacterMover.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace cape {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The street grid: 20 x 20 buildings of 8 x 20 x 8 on a 16 m pitch, streets 8 wide between them
// with centre lines at x = 16m and z = 16m for m in -9..9.
constexpr int kGrid = 20;
constexpr double kPitch = 16.0;
constexpr float kWalkerRadius = 0.3f, kWalkerHeight = 1.8f, kWalkerY = 0.95f;
constexpr double kWalkSpeed = 1.5;               // m/s
constexpr double kTurnRate = 120.0 * M_PI / 180.0;  // rad/s
constexpr float kGravity = 9.8f;
constexpr double kRayAngles[5] = {0.0, 15.0, -15.0, 30.0, -30.0};  // degrees off the heading
constexpr float kRayLengths[5] = {2.6f, 2.0f, 2.0f, 2.0f, 2.0f};
// The surfaces' friction. The peer combines friction as min(a, b) with a default of 1, the
// engine as the average; with every static surface at the cars' 0.4 both rules give 0.4 for
// each pair that ever touches (car-ground, car-building, car-car).
constexpr float kFriction = 0.4f;
constexpr float kDamping = 0.1f;  // per second, linear and angular

// The seeded source: a 32-bit LCG, each draw the top 24 bits as a fraction of 2^24.
struct Lcg {
  std::uint32_t s = 12345;
  double Next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<double>(s >> 8) / 16777216.0;
  }
  // A point on a street, `lateral` metres at most off its centre line.
  void StreetPoint(double lateral, bool& alongX, float& x, float& z) {
    alongX = Next() < 0.5;
    const int line = static_cast<int>(std::floor(Next() * 19.0)) - 9;
    const double along = -150.0 + Next() * 300.0;
    const double across = (Next() * 2.0 - 1.0) * lateral;
    const double c = kPitch * line + across;
    x = static_cast<float>(alongX ? along : c);
    z = static_cast<float>(alongX ? c : along);
  }
};

// Distances between spawn points, in 32-bit floats as the peer computes them.
float Apart(float ax, float az, float bx, float bz) {
  const float dx = ax - bx, dz = az - bz;
  return std::sqrt(dx * dx + dz * dz);
}

GameObject* StaticBox(const char* name, Vec3 centre, Vec3 size) {
  GameObject* o = GameObject::Create(name);
  o->transform().setPosition(centre);
  auto* box = o->AddComponent<BoxCollider>();
  box->size = size;
  box->friction = kFriction;
  return o;
}

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buf[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

}  // namespace

std::string CitySpawn::Line() const {
  if (!car)
    return Format("SPAWN ped %d %.6f %.6f %.6f yaw=%.6f pref=%d", index, x, y, z, yaw, pref);
  const float vx = alongX ? speed : 0.0f, vz = alongX ? 0.0f : speed;
  return Format("SPAWN car %d %.6f %.6f %.6f v=%.6f,0,%.6f long_axis=%s", index, x, y, z, vx, vz,
                alongX ? "x" : "z");
}

std::string CityFigures::Line() const {
  std::string s = Format("CAPE_CITY mode=full wall_s=%.3f physics_frames=%d rays_cast=%llu ray_hits=%llu", wallSeconds,
                         frames, static_cast<unsigned long long>(raysCast), static_cast<unsigned long long>(rayHits));
  s += Format(" sim_s=%.1f setup_s=%.3f sense_s=%.3f move_s=%.3f rest_s=%.3f", frames * 0.02, setupSeconds,
              senseSeconds, moveSeconds, wallSeconds - senseSeconds - moveSeconds);
  s += Format(" frame_ms_median=%.3f frame_ms_p99=%.3f frame_ms_max=%.3f", frameMsMedian, frameMsP99, frameMsMax);
  s += Format(" peak_rss_mb=%.1f sweeps=%llu", peakRssKb / 1024.0, static_cast<unsigned long long>(sweeps));
  s += Format(" peds_on_floor=%d peds_inside_160=%d cars_asleep=%d car_y_sum=%.3f pos_checksum=%.4f,%.4f",
              walkersOnFloor, walkersInside, carsAsleep, carYSum, checksumX, checksumZ);
  s += Format(" pos_hash=%016llx", static_cast<unsigned long long>(positionHash));
  return s;
}

std::vector<CitySpawn> CityWorkload::Spawns() {
  std::vector<CitySpawn> out;
  Lcg rng;
  // Walkers: a street point within 2.5 m of the centre line, a heading, a turn preference;
  // an attempt closer than 1 m to a walker already placed is dropped (its draws stay used).
  std::vector<CitySpawn> walkers;
  while (static_cast<int>(walkers.size()) < kWalkers) {
    CitySpawn s;
    s.car = false;
    s.index = static_cast<int>(walkers.size());
    bool alongX;
    rng.StreetPoint(2.5, alongX, s.x, s.z);
    s.yaw = rng.Next() * 2.0 * M_PI;
    s.pref = rng.Next() < 0.5 ? -1 : 1;
    s.y = kWalkerY;
    const bool clear = std::none_of(walkers.begin(), walkers.end(),
                                    [&](const CitySpawn& w) { return Apart(s.x, s.z, w.x, w.z) < 1.0f; });
    if (clear) walkers.push_back(s);
  }
  // Cars: a street point within 2 m, a drop height, a speed and its sign; kept 6 m from cars
  // and 3 m from walkers.
  std::vector<CitySpawn> cars;
  while (static_cast<int>(cars.size()) < kCars) {
    CitySpawn s;
    s.car = true;
    s.index = static_cast<int>(cars.size());
    rng.StreetPoint(2.0, s.alongX, s.x, s.z);
    s.y = 2.0 + rng.Next() * 4.0;
    const double speed = 6.0 + rng.Next() * 8.0;
    const double sign = rng.Next() < 0.5 ? -1.0 : 1.0;
    s.speed = static_cast<float>(sign * speed);
    const auto near = [&](const std::vector<CitySpawn>& v, float d) {
      return std::any_of(v.begin(), v.end(), [&](const CitySpawn& o) { return Apart(s.x, s.z, o.x, o.z) < d; });
    };
    if (!near(cars, 6.0f) && !near(walkers, 3.0f)) cars.push_back(s);
  }
  out = walkers;
  out.insert(out.end(), cars.begin(), cars.end());
  return out;
}

CityWorkload::CityWorkload(bool walls) : walls_(walls) {}
CityWorkload::~CityWorkload() {
  if (engine_) engine_->MakeCurrent();
}

void CityWorkload::Build() {
  const auto t0 = Clock::now();
  engine_ = std::make_unique<Engine>();
  engine_->MakeCurrent();
  engine_->scenes().CreateScene("City");
  Physics::setGravity(Vec3(0, -kGravity, 0));
  PhysicsWorld::Current().setSleepThresholds(0.2f, 0.2f);
  StaticBox("Ground", Vec3(0, -1, 0), Vec3(1024, 2, 1024));
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j)
      StaticBox("Building", Vec3(static_cast<float>((i - 9.5) * kPitch), 10, static_cast<float>((j - 9.5) * kPitch)),
                Vec3(8, 20, 8));
  if (walls_) {
    // Inner faces at |x|, |z| = 160: the crowd stays in the grid.
    StaticBox("Wall", Vec3(0, 2, -160.5f), Vec3(322, 4, 1));
    StaticBox("Wall", Vec3(0, 2, 160.5f), Vec3(322, 4, 1));
    StaticBox("Wall", Vec3(-160.5f, 2, 0), Vec3(1, 4, 322));
    StaticBox("Wall", Vec3(160.5f, 2, 0), Vec3(1, 4, 322));
  }
  walkers_.clear();
  cars_.clear();
  for (const CitySpawn& s : Spawns()) {
    if (!s.car) {
      GameObject* o = GameObject::Create("Walker");
      o->transform().setPosition(Vec3(s.x, static_cast<float>(s.y), s.z));
      auto* capsule = o->AddComponent<CapsuleCollider>();
      capsule->radius = kWalkerRadius;
      capsule->height = kWalkerHeight;
      auto* body = o->AddComponent<Rigidbody>();
      body->isKinematic = true;
      body->useGravity = false;
      Walker w;
      w.mover = o->AddComponent<CharacterMover>();
      w.transform = &o->transform();
      w.yaw = s.yaw;
      w.pref = s.pref;
      walkers_.push_back(w);
      continue;
    }
    GameObject* o = GameObject::Create("Car");
    o->transform().setPosition(Vec3(s.x, static_cast<float>(s.y), s.z));
    // The long axis (local z) along the street.
    if (s.alongX) o->transform().setRotation(Euler(0, 90, 0));
    auto* box = o->AddComponent<BoxCollider>();
    box->size = Vec3(2, 1.5f, 4);
    box->friction = kFriction;
    auto* body = o->AddComponent<Rigidbody>();
    body->mass = 1000;
    body->drag = kDamping;
    body->angularDrag = kDamping;
    body->setVelocity(s.alongX ? Vec3(s.speed, 0, 0) : Vec3(0, 0, s.speed));
    cars_.push_back(body);
  }
  Physics::SyncTransforms();
  setupSeconds_ = Seconds(Clock::now() - t0);
}

void CityWorkload::Sense(CityFigures& f) {
  const double turn = kTurnRate * kStep;
  for (Walker& w : walkers_) {
    const Vec3 o = w.transform->position();
    double left = 0, right = 0;
    bool any = false;
    for (int r = 0; r < 5; ++r) {
      const double a = w.yaw + kRayAngles[r] * M_PI / 180.0;
      const Vec3 dir(static_cast<float>(std::cos(a)), 0, static_cast<float>(std::sin(a)));
      RaycastHit hit;
      ++f.raysCast;
      // The ray starts inside the walker's own capsule, which it therefore does not hit.
      if (!Physics::Raycast(o, dir, hit, kRayLengths[r])) continue;
      ++f.rayHits;
      any = true;
      const double closeness = 1.0 - hit.distance / kRayLengths[r];
      if (r == 1 || r == 3) left += closeness;
      else if (r == 2 || r == 4) right += closeness;
    }
    if (!any) continue;
    const int side = left > right ? -1 : right > left ? 1 : w.pref;
    w.yaw += side * turn;
  }
}

void CityWorkload::Move(CityFigures& f) {
  for (Walker& w : walkers_) {
    const float vy = w.vy - kGravity * kStep;
    const Vec3 v(static_cast<float>(std::cos(w.yaw) * kWalkSpeed), vy, static_cast<float>(std::sin(w.yaw) * kWalkSpeed));
    w.vy = w.mover->MoveAndSlide(v, kStep).y;
    f.sweeps += static_cast<std::uint64_t>(w.mover->lastSweepCount());
  }
}

CityFigures CityWorkload::Run(int frames) {
  CityFigures f;
  f.frames = frames;
  f.setupSeconds = setupSeconds_;
  engine_->MakeCurrent();
  std::vector<double> intervals;
  intervals.reserve(static_cast<std::size_t>(frames));
  const auto start = Clock::now();
  auto last = start;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    Sense(f);
    const auto t1 = Clock::now();
    Move(f);
    const auto t2 = Clock::now();
    engine_->Frame(kStep);  // the physics step (one fixed step of 0.02 s)
    const auto t3 = Clock::now();
    f.senseSeconds += Seconds(t1 - t0);
    f.moveSeconds += Seconds(t2 - t1);
    intervals.push_back(Seconds(t3 - last) * 1000.0);
    last = t3;
  }
  f.wallSeconds = Seconds(Clock::now() - start);
  std::sort(intervals.begin(), intervals.end());
  if (!intervals.empty()) {
    const std::size_t n = intervals.size();
    f.frameMsMedian = intervals[n / 2];
    f.frameMsP99 = intervals[std::min(n - 1, static_cast<std::size_t>(static_cast<double>(n) * 0.99))];
    f.frameMsMax = intervals[n - 1];
  }
  Finish(f);
  return f;
}

void CityWorkload::Finish(CityFigures& f) {
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&](Vec3 p) {
    for (int i = 0; i < 3; ++i) {
      std::uint32_t bits;
      std::memcpy(&bits, &p[i], sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
    }
    f.checksumX += p.x;
    f.checksumZ += p.z;
  };
  for (const Walker& w : walkers_) {
    const Vec3 p = w.transform->position();
    mix(p);
    if (w.mover->isOnFloor()) ++f.walkersOnFloor;
    if (std::fabs(p.x) < 160 && std::fabs(p.z) < 160) ++f.walkersInside;
  }
  for (Rigidbody* car : cars_) {
    const Vec3 p = car->position();
    mix(p);
    f.carYSum += p.y;
    if (car->IsSleeping()) ++f.carsAsleep;
  }
  f.positionHash = hash;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  f.peakRssKb = usage.ru_maxrss;
}

}  // namespace cape

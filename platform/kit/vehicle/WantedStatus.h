#pragma once
// What the traffic kit needs to know of the police hunt of the game: how wanted the player is
// (no new ordinary traffic comes while he is wanted) and where to report police that the kit
// clears away. The game's wanted-level component implements it on the traffic manager's object.
namespace cape {

class WantedStatus {
public:
  virtual ~WantedStatus() = default;
  // 0 while the player is not wanted, above 0 while the police are after him.
  virtual int WantedLevel() const = 0;
  // A police officer (`officer`) and/or a police car (`vehicle`) has left the scene by being
  // cleared away; each set flag lowers the matching count of police alive by one.
  virtual void PoliceCleared(bool officer, bool vehicle) = 0;
};

}  // namespace cape

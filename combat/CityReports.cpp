/*
 * Passes a death on to a manager known only by its registered type name, through reflected ops and
 * fields; when the manager, op or field is missing, the call does nothing.
 */
#include "combat/CityReports.h"

#include "platform/core/Engine.h"
#include "platform/data/Reflection.h"

namespace cape {

namespace {

Component* FindManager(std::string_view type) {
  Component* found = nullptr;
  Engine::Current().ForEachLiveObject([&](GameObject& o) {
    if (found || !o.activeInHierarchy()) return;
    Component* c = FindComponentByType(o, type);
    if (c && c->isActiveAndEnabled()) found = c;
  });
  return found;
}

}  // namespace

void CityReports::ReportKill(std::string_view managerType) {
  Component* manager = FindManager(managerType);
  if (!manager) return;
  if (const OpInfo* op = manager->type().FindOp("UpdateWantedLevel")) op->invoke(*manager, {});
}

void CityReports::LowerWantedCount(std::string_view field, std::string_view managerType) {
  Component* manager = FindManager(managerType);
  if (!manager) return;
  const FieldInfo* f = manager->type().FindField(field);
  if (!f || !f->read || !f->write) return;
  // write() gives the field out as JSON and read() takes it back in, so 3 is stored as 2; a value
  // that is no whole number stays as it is.
  const Json value = f->write(*manager);
  if (!value.is_number_integer()) return;
  ReadContext ctx;
  f->read(*manager, Json(value.get<long long>() - 1), ctx);
}

}  // namespace cape

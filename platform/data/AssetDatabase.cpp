/*
 * Turns JSON into detached trees of game objects, for scenes and for templates, and places copies
 * of templates in the running world. TreeBuilder reads one entry at a time: the header, then the
 * components, with children attached by the caller, either recursively for templates or through an
 * explicit stack for scenes. References between objects are deferred until the whole tree exists.
 * The database caches parsed templates per project and tracks the chain of copies in progress,
 * which is how a template containing itself is caught. SetProject drops that cache.
 */
#include "platform/data/AssetDatabase.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <typeindex>

#include "platform/core/Log.h"
#include "platform/data/Reflection.h"

namespace cape {

namespace fs = std::filesystem;

// ---- Object trees --------------------------------------------------------------------------

namespace {
const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "euler", "scale", "components", "children", "template"};
// A copy takes its tag, layer, components and children from the template, so an entry that names
// one may not give them.
const char* const kTemplateEntryKeys[] = {"name", "active", "position", "euler", "scale", "template"};

template <std::size_t N> bool OneOf(const std::string& k, const char* const (&list)[N]) {
  for (const char* s : list)
    if (k == s) return true;
  return false;
}

// Reads the shared header of an entry: name, tag, layer, active, transform.
void ReadObjectHeader(GameObject& o, const Json& e, ReadContext& ctx, bool templateEntry) {
  // Each key is put on the error path before it is checked, so a failure names its exact place.
  // The keys "components" and "children" pass the check here but are read elsewhere.
  for (auto it = e.begin(); it != e.end(); ++it) {
    const std::string& k = it.key();
    ReadContext::Scope s(ctx, k);
    if (templateEntry ? !OneOf(k, kTemplateEntryKeys) : !OneOf(k, kObjectKeys))
      ctx.Fail("unknown key \"" + k + "\" of an object" + (templateEntry ? " that copies a template" : ""));
    const Json& v = it.value();
    if (k == "name") {
      FieldCodec<std::string>::Read(v, o.name, ctx);
      // Object paths join names with "/", so a name holding one could not be told from two steps
      // of a path.
      if (o.name.find('/') != std::string::npos) ctx.Fail("an object name cannot hold \"/\"");
    } else if (k == "tag") {
      FieldCodec<std::string>::Read(v, o.tag, ctx);
      if (ctx.project && !ctx.project->HasTag(o.tag)) ctx.Fail("unknown tag \"" + o.tag + "\" (tags are listed in project.json)");
    } else if (k == "layer") {
      if (v.is_string()) {
        // Without a project there are no names to look up, so a layer given by name fails, while a
        // number is still accepted.
        int l = ctx.project ? ctx.project->NameToLayer(v.get<std::string>()) : -1;
        if (l < 0) ctx.Fail("unknown layer \"" + v.get<std::string>() + "\"");
        o.layer = l;
      } else {
        FieldCodec<int>::Read(v, o.layer, ctx);
        if (o.layer < 0 || o.layer > 31) ctx.Fail("a layer is a name or a number from 0 to 31");
      }
    } else if (k == "active") {
      bool a = true;
      FieldCodec<bool>::Read(v, a, ctx);
      o.SetActive(a);
    } else if (k == "position") {
      Vec3 p;
      FieldCodec<Vec3>::Read(v, p, ctx);
      o.transform().setLocalPosition(p);
    } else if (k == "euler") {
      Vec3 r;
      FieldCodec<Vec3>::Read(v, r, ctx);
      o.transform().setLocalEulerAngles(r);
    } else if (k == "scale") {
      Vec3 sc;
      FieldCodec<Vec3>::Read(v, sc, ctx);
      o.transform().setLocalScale(sc);
    }
  }
}
// A detached copy of a template's tree, its references resolved inside the copy.
std::unique_ptr<GameObject> BuildTemplateTree(const Template& t, const std::string& file, const ProjectSettings* project,
                                              AssetDatabase* assets, ReadContext* copiedAt = nullptr) {
  const Json& data = t.data;
  // The templates whose copies are being built, outermost first: a template that contains a
  // copy of itself, directly or through others, would never finish.
  std::optional<AssetDatabase::CopyScope> copying;
  if (assets) {
    const auto& chain = assets->templatesBeingCopied();
    // If A holds a copy of B and B holds a copy of A, the chain is [A, B] when A comes up again,
    // and the message reads "A -> B -> A".
    const bool cycle = std::find(chain.begin(), chain.end(), t.file) != chain.end();
    if (cycle || chain.size() >= AssetDatabase::kMaxTemplateNesting) {
      std::string list;
      for (auto it = std::find(chain.begin(), chain.end(), t.file); it != chain.end(); ++it) list += *it + " -> ";
      if (!cycle) list.clear();
      const std::string message = cycle ? "template \"" + t.file + "\" contains itself: " + list + t.file
                                        : "templates are copied inside one another more than " +
                                              std::to_string(AssetDatabase::kMaxTemplateNesting) + " deep";
      // Prefer the place in the outer file where the copy was asked for; a trial build or a copy
      // made at run time has no such place, so the error names the template's own file.
      if (copiedAt) copiedAt->Fail(message);
      throw DataError(file, "", message);
    }
    copying.emplace(*assets, t.file);
  }
  // The copy gets its own context, so its object references are looked up among its own roots and
  // its deferred work does not mix with that of the tree around it.
  ReadContext ctx;
  ctx.file = file;
  ctx.project = project;
  ctx.assets = assets;
  ctx.loading = true;
  std::vector<std::unique_ptr<GameObject>> roots;
  ctx.findObject = [&roots](std::string_view p) { return FindByPath(roots, p); };
  ctx.pathIsShared = [&roots](std::string_view p) { return PathIsShared(roots, p); };
  TreeBuilder builder(ctx);
  if (data.contains("template")) ctx.Fail("a template cannot itself be a copy of a template");
  // Counted before anything is built, so an oversized template costs a walk over its JSON and no
  // objects.
  if (const std::size_t objects = TreeBuilder::CountTree(data); objects > TreeBuilder::kMaxTemplateObjects)
    ctx.Fail("the template holds " + std::to_string(objects) + " objects, more than the " +
             std::to_string(TreeBuilder::kMaxTemplateObjects) + " one template may hold (each copy takes them all)");
  roots.push_back(builder.BuildTree(data));
  // The deferred references search roots, so they run after the tree is put there and before it is
  // moved out.
  for (auto& fn : ctx.deferred) fn();
  return std::move(roots.front());
}
}  // namespace

std::size_t TreeBuilder::CountTree(const Json& entry) {
  // An explicit stack: the entries' depth is only checked while they are built.
  std::size_t n = 0;
  // The entry itself counts too: A with children B and C, where C has a child D, gives 4. An entry
  // that copies a template counts as one, whatever the template holds. A "children" value that is
  // not a list is passed over here and reported by BuildNode.
  std::vector<const Json*> todo{&entry};
  while (!todo.empty()) {
    const Json* e = todo.back();
    todo.pop_back();
    ++n;
    if (e->is_object() && e->contains("children") && (*e)["children"].is_array())
      for (auto& c : (*e)["children"]) todo.push_back(&c);
  }
  return n;
}

void TreeBuilder::CheckDepth(std::size_t depth) const {
  // A root is at depth 0, so the deepest level accepted is kMaxDepth - 1. Both the recursive and
  // the stepwise walk call this before building a child.
  if (depth >= kMaxDepth)
    ctx_.Fail("objects nest deeper than " + std::to_string(kMaxDepth) + " levels of children");
}

void TreeBuilder::ReadComponent(GameObject& o, const Json& e) {
  ReadContext& ctx = ctx_;
  if (!e.is_object()) ctx.Fail("expected a component {\"type\", \"enabled\", \"fields\"}, found " + JsonTypeName(e));
  std::string typeName;
  {
    ReadContext::Scope s(ctx, "type");
    // The type is read ahead of the loop because the fields can only be interpreted once it is
    // known, whatever the order of the keys.
    if (!e.contains("type")) ctx.Fail("missing");
    FieldCodec<std::string>::Read(e["type"], typeName, ctx);
  }
  const TypeInfo* type = TypeRegistry::Get().Find(typeName);
  // A registered type without a create function cannot be made from data and is reported like an
  // unknown one.
  if (!type || !type->create) {
    ReadContext::Scope s(ctx, "type");
    ctx.Fail("unknown component type \"" + typeName + "\"");
  }
  std::unique_ptr<Component> c = type->create();
  for (auto it = e.begin(); it != e.end(); ++it) {
    const std::string& k = it.key();
    ReadContext::Scope s(ctx, k);
    if (k == "type") continue;
    if (k == "enabled") {
      bool en = true;
      FieldCodec<bool>::Read(it.value(), en, ctx);
      c->set_enabled(en);  // not live yet: only the flag changes
    } else if (k == "fields") {
      const Json& fields = it.value();
      if (!fields.is_object()) ctx.Fail("expected an object of field values, found " + JsonTypeName(fields));
      for (auto f = fields.begin(); f != fields.end(); ++f) {
        ReadContext::Scope sf(ctx, f.key());
        const FieldInfo* fi = type->FindField(f.key());
        if (!fi) ctx.Fail("unknown field \"" + f.key() + "\" of " + typeName);
        if (fi->readOnly) ctx.Fail("field \"" + f.key() + "\" of " + typeName + " is state, not set from data");
        fi->read(*c, f.value(), ctx);
      }
    } else {
      ctx.Fail("unknown key \"" + k + "\" of a component (expected type, enabled, fields)");
    }
  }
  // The checks wait until the loop is over, so they see the component with its fields set. They
  // also run when the entry has no "fields", since the defaults must pass as well.
  if (!type->checks.empty()) {
    ReadContext::Scope s(ctx, "fields");
    for (const auto& check : type->checks) check(*c, ctx);
  }
  // Attached last: until here the component belongs to this function, so a failure above destroys
  // it and leaves the object without a half-read component.
  o.AddComponent(std::move(c));
}

std::unique_ptr<GameObject> TreeBuilder::BuildNode(const Json& entry) {
  ReadContext& ctx = ctx_;
  // Builds one entry without its children, though it does check that their list is a list and not
  // too long. Whoever calls this walks the children and attaches them.
  if (!entry.is_object()) ctx.Fail("expected an object entry, found " + JsonTypeName(entry));
  if (entry.contains("template")) {
    // A copy of a template, with this entry's name, activity and transform.
    std::unique_ptr<GameObject> root;
    {
      ReadContext::Scope s(ctx, "template");
      TemplateRef t;
      FieldCodec<TemplateRef>::Read(entry["template"], t, ctx);
      if (!t) ctx.Fail("expected a template path");
      root = BuildTemplateTree(*t.asset, ctx.assets ? ctx.assets->PathOf(t.asset->file) : t.asset->file, ctx.project,
                               ctx.assets, &ctx);
    }
    // Applied after the copy is complete, so the values given in this entry replace those of the
    // template's root and the ones left out keep the template's.
    ReadObjectHeader(*root, entry, ctx, true);
    return root;
  }
  auto o = std::make_unique<GameObject>();
  ReadObjectHeader(*o, entry, ctx, false);
  if (entry.contains("components")) {
    ReadContext::Scope s(ctx, "components");
    const Json& list = entry["components"];
    if (!list.is_array()) ctx.Fail("expected a list of components, found " + JsonTypeName(list));
    if (list.size() > kMaxComponents)
      ctx.Fail(std::to_string(list.size()) + " components on one object, more than the " + std::to_string(kMaxComponents) +
               " an object may have");
    std::map<std::string, std::size_t> perType;
    for (std::size_t i = 0; i < list.size(); ++i) {
      ReadContext::Scope si(ctx, i);
      // Malformed entries are skipped by the count, since ReadComponent rejects them with a more
      // precise message.
      if (list[i].is_object() && list[i].contains("type") && list[i]["type"].is_string()) {
        const std::string& type = list[i]["type"].get_ref<const std::string&>();
        if (++perType[type] > kMaxSameComponents)
          ctx.Fail("more than " + std::to_string(kMaxSameComponents) + " " + ShortenedForMessage(type, 80) +
                   " components on one object, the most of one type an object may have");
      }
      ReadComponent(*o, list[i]);
    }
  }
  if (entry.contains("children") && !entry["children"].is_array()) {
    ReadContext::Scope s(ctx, "children");
    ctx.Fail("expected a list of objects, found " + JsonTypeName(entry["children"]));
  }
  if (entry.contains("children") && entry["children"].size() > kMaxChildren) {
    ReadContext::Scope s(ctx, "children");
    ctx.Fail(std::to_string(entry["children"].size()) + " children of one object, more than the " + std::to_string(kMaxChildren) +
             " an object may have");
  }
  return o;
}

std::unique_ptr<GameObject> TreeBuilder::BuildTree(const Json& entry, std::size_t depth) {
  auto o = BuildNode(entry);
  // The children of a copy come from its template and are already in place, so an entry with
  // "template" is not walked further.
  if (!entry.contains("template") && entry.contains("children")) {
    ReadContext::Scope s(ctx_, "children");
    const Json& list = entry["children"];
    for (std::size_t i = 0; i < list.size(); ++i) {
      ReadContext::Scope si(ctx_, i);
      CheckDepth(depth + 1);
      o->AddChild(BuildTree(list[i], depth + 1));
    }
  }
  return o;
}

// ---- Scenes --------------------------------------------------------------------------------

namespace {
// Reads a scene file in bounded steps: parse; then a chunk of objects per step (components and
// fields set, references deferred); then the references. Until TakeRoots the objects are
// detached, so a failure or an abandoned load leaves nothing behind.
class DataSceneBuild : public SceneBuild {
public:
  // Bounds one build step. A scene of 2500 entries takes five steps: one to parse, three to build
  // 1000, 1000 and 500, and one for the references. Exactly 1000 entries take two build steps,
  // because the walk notices its end only while it has budget left.
  static constexpr std::size_t kObjectsPerStep = 1000;

  DataSceneBuild(AssetDatabase& db, const BuildScene& scene) : db_(db), scene_(scene) {
    ctx_.file = scene.file;
    ctx_.project = &db.project();
    ctx_.assets = &db;
    ctx_.loading = true;
    // These lambdas capture this, so the build must stay at one address for as long as ctx_ is
    // used.
    ctx_.findObject = [this](std::string_view p) { return FindByPath(roots_, p); };
    ctx_.pathIsShared = [this](std::string_view p) { return PathIsShared(roots_, p); };
  }

  bool Step() override {
    if (!parsed_) {
      data_ = ReadJsonFile(scene_.file, scene_.file);
      if (!data_.is_object()) ctx_.Fail("expected a scene object {\"objects\": [...]}");
      for (auto it = data_.begin(); it != data_.end(); ++it)
        if (it.key() != "objects") {
          ReadContext::Scope s(ctx_, it.key());
          ctx_.Fail("unknown key \"" + it.key() + "\" of a scene (expected objects)");
        }
      if (data_.contains("objects")) {
        if (!data_["objects"].is_array()) {
          ReadContext::Scope s(ctx_, "objects");
          ctx_.Fail("expected a list of objects");
        }
        // Counted the same way as made_ grows, one per entry with a template copy as one, so the
        // progress reaches its end exactly.
        for (auto& e : data_["objects"]) total_ += TreeBuilder::CountTree(e);
      }
      parsed_ = true;
      return false;
    }
    if (!built_) {
      BuildSome(kObjectsPerStep);
      return false;
    }
    // References run in a step of their own, when every root is in roots_, so an object can refer
    // to one that comes later in the file.
    for (auto& fn : ctx_.deferred) fn();
    ctx_.deferred.clear();
    done_ = true;
    return true;
  }

  float progress() const override {
    if (done_) return 1;
    // The two extra units stand for the parsing and the references. With 8 entries the progress is
    // 0.1 after parsing, 0.9 when the last object is made, and 1 when the references are resolved.
    const float units = static_cast<float>(total_ + 2);
    return (parsed_ ? 1 : 0) / units + static_cast<float>(made_) / units;
  }

  std::vector<std::unique_ptr<GameObject>> TakeRoots() override { return std::move(roots_); }

private:
  struct Frame {
    // Points into data_, which therefore must not be changed or replaced while frames are on the
    // stack.
    const Json* entry;
    // Not owned: the object belongs to roots_ or to its parent, both of which outlast the frame.
    GameObject* object;
    std::size_t nextChild;
    std::size_t pointerLength;  // of ctx_.pointer at this entry
  };

  // Depth-first over the entries with an explicit stack, so a step can stop anywhere.
  void BuildSome(std::size_t budget) {
    const Json empty = Json::array();
    // This binds to the list inside data_ and does not copy it. That matters because the frames
    // keep pointers to its entries from one step to the next.
    const Json& objects = data_.contains("objects") ? data_["objects"] : empty;
    TreeBuilder builder(ctx_);
    while (budget > 0) {
      if (stack_.empty()) {
        if (nextRoot_ >= objects.size()) {
          built_ = true;
          return;
        }
        ctx_.pointer = "/objects/" + std::to_string(nextRoot_);
        auto o = builder.BuildNode(objects[nextRoot_]);
        GameObject* raw = o.get();
        roots_.push_back(std::move(o));
        stack_.push_back({&objects[nextRoot_], raw, 0, ctx_.pointer.size()});
        ++nextRoot_;
      } else {
        Frame& f = stack_.back();
        const Json* e = f.entry;
        // A finished entry is popped without using up budget, since no object was made.
        if (e->contains("template") || !e->contains("children") || f.nextChild >= (*e)["children"].size()) {
          stack_.pop_back();
          continue;
        }
        std::size_t i = f.nextChild++;
        // The pointer grows and shrinks with the stack: one string for the whole walk.
        ctx_.pointer.resize(f.pointerLength);
        // With the entry at "/objects/3" the pointer is cut back to 10 characters, then becomes
        // "/objects/3/children/1" for the second child, however deep the walk went below the
        // first.
        ctx_.pointer += "/children/" + std::to_string(i);
        // The stack holds the ancestors of the new child, so its size is the child's depth: 1 for
        // a child of a root.
        builder.CheckDepth(stack_.size());
        auto o = builder.BuildNode((*e)["children"][i]);
        GameObject* raw = f.object->AddChild(std::move(o));
        // The push may move the stack's storage, so f must not be used after it.
        stack_.push_back({&(*e)["children"][i], raw, 0, ctx_.pointer.size()});
      }
      ++made_;
      --budget;
    }
  }

  AssetDatabase& db_;
  BuildScene scene_;
  ReadContext ctx_;
  Json data_;
  bool parsed_ = false, built_ = false, done_ = false;
  std::size_t total_ = 0, made_ = 0, nextRoot_ = 0;
  std::vector<Frame> stack_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};
}  // namespace

class AssetDatabase::Reader : public SceneReader {
public:
  explicit Reader(AssetDatabase& db) : db_(db) {}
  // Nothing is read yet: the file is opened by the first Step, so a missing or broken file shows
  // up there. The build keeps a reference to the database and must not outlive it.
  std::unique_ptr<SceneBuild> Begin(const BuildScene& scene) override { return std::make_unique<DataSceneBuild>(db_, scene); }

private:
  AssetDatabase& db_;
};

// ---- The database --------------------------------------------------------------------------

namespace {
// The lambda runs while static objects are initialised, which registers the factory without a call
// from elsewhere. The constant exists to trigger that.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterSystemFactory(-100, typeid(AssetDatabase), [] { return std::make_unique<AssetDatabase>(); });
  return true;
}();
}  // namespace

AssetDatabase::AssetDatabase() : reader_(std::make_unique<Reader>(*this)) {
  // The scene manager keeps a plain pointer to the reader, which this database owns; the
  // destructor takes it back so that it does not dangle. Both allow for there being no current
  // engine.
  if (Engine* e = Engine::CurrentOrNull()) e->scenes().SetReader(reader_.get());
}

AssetDatabase::~AssetDatabase() {
  if (Engine* e = Engine::CurrentOrNull()) e->scenes().SetReader(nullptr);
}

AssetDatabase& AssetDatabase::Current() {
  auto* db = Engine::Current().GetSystem<AssetDatabase>();
  if (!db) throw std::logic_error("the engine has no asset database");
  return *db;
}

void AssetDatabase::SetRoot(const std::string& dir) {
  // Loaded into a local first: if the project cannot be read, the exception leaves the old root
  // and project in place.
  ProjectSettings p = ProjectSettings::Load(dir);
  root_ = dir;
  SetProject(std::move(p));
}

void AssetDatabase::SetProject(ProjectSettings p) {
  project_ = std::move(p);
  // Cached templates were checked against the tags and layers of the previous project, so they are
  // read again on demand. References handed out earlier keep their own Template alive.
  templates_.clear();
  Engine::Current().scenes().SetBuildList(project_.scenes);
}

std::string AssetDatabase::PathOf(const std::string& relative, ReadContext* errorsAt) const {
  std::string inside = PathInsideFolder(root_, relative);
  if (inside.empty()) {
    if (errorsAt) errorsAt->Fail("asset path \"" + relative + "\" must be relative and inside the assets folder");
    throw DataError(relative, "", "asset path must be relative and inside the assets folder");
  }
  return inside;
}

TemplateRef AssetDatabase::LoadTemplate(const std::string& relative, ReadContext& ctx) {
  const std::string path = PathOf(relative, &ctx);
  // The normalised path is the key, so "props/./crate.json" and "props/crate.json" share one
  // template. The cycle check compares the same string through t->file.
  const std::string key = fs::path(relative).lexically_normal().string();
  auto found = templates_.find(key);
  if (found != templates_.end()) return TemplateRef{found->second};
  auto t = std::make_shared<Template>();
  t->file = key;
  if (!fs::exists(path)) ctx.Fail("no template file \"" + relative + "\" in the assets folder");
  t->data = ReadJsonFile(path, path);
  // Cached before the check, so templates that refer to each other do not recurse forever.
  templates_[key] = t;
  try {
    // A trial build: every error of the template shows at load time, not when it is copied.
    // It starts a chain of its own: a template named by a field of a copy being built is not
    // inside that copy.
    std::vector<std::string> outer;
    // The chain is set aside for the trial and put back on both ways out. If A copies B and B
    // copies A, loading A starts a trial of B with an empty chain; that trial copies A from the
    // cache, meets B again, and fails with "B -> A -> B".
    outer.swap(copying_);
    try {
      BuildTemplateTree(*t, path, &project_, this);
    } catch (...) {
      copying_.swap(outer);
      throw;
    }
    copying_.swap(outer);
  } catch (...) {
    // A template that fails its trial leaves the cache, so the next request reads the file again
    // and reports the error again.
    templates_.erase(key);
    throw;
  }
  return TemplateRef{t};
}

void FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& v, ReadContext& ctx) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) ctx.Fail("expected a template path or null, found " + JsonTypeName(j));
  if (!ctx.assets) ctx.Fail("templates cannot be referred to here");
  v = ctx.assets->LoadTemplate(j.get<std::string>(), ctx);
}

// ---- Copies of templates -------------------------------------------------------------------

GameObject* Instantiate(const TemplateRef& t, Vec3 position, Quat rotation, Transform* parent) {
  if (!t) return nullptr;
  Engine& engine = Engine::Current();
  AssetDatabase& db = AssetDatabase::Current();
  // A template that does not fit the project loaded now (a tag or layer it lacks, a component it
  // does not register) cannot be copied: the error names the file and the place, once, and the
  // copy is not made, so the frame carries on.
  if (t.asset->failedToBuild) return nullptr;
  std::unique_ptr<GameObject> root;
  try {
    // Without a root folder there is nothing to resolve against, so the template's own name stands
    // in for the path in messages.
    root = BuildTemplateTree(*t.asset, db.root().empty() ? t.asset->file : db.PathOf(t.asset->file), &db.project(), &db);
  } catch (const DataError& e) {
    // Only data errors are caught here; other exceptions go on to the caller. The tree was still
    // detached, so the world is unchanged.
    t.asset->failedToBuild = true;
    Log::Error(std::string("cannot copy the template: ") + e.what());
    return nullptr;
  }
  // Placed in the world before it wakes, so Awake sees where it is.
  GameObject* r = root.get();
  if (parent) {
    // The root has no parent yet, so setPosition would take the world position as a local one; the
    // conversion is done by hand. The template's scale is kept and stays relative to the parent.
    root->transform().setLocalPosition(parent->InverseTransformPoint(position));
    root->transform().setLocalRotation(glm::inverse(parent->rotation()) * rotation);
    parent->gameObject().AddChild(std::move(root));
  } else {
    root->transform().setLocalPosition(position);
    root->transform().setLocalRotation(rotation);
    Scene* s = engine.scenes().activeScene();
    // A copy without a parent needs a scene to own it, so one is made when none is active.
    if (!s) s = engine.scenes().CreateScene("Untitled");
    s->AddRoot(std::move(root));
  }
  // The pointer was taken before the move; the object now belongs to its parent or to the scene,
  // and the caller must not delete it.
  return r;
}

GameObject* Instantiate(const TemplateRef& t, Transform* parent) {
  if (!t) return nullptr;
  Vec3 p(0);
  Quat q(1, 0, 0, 0);
  // The template's own root transform is kept.
  ReadContext ctx;
  const Json& d = t.asset->data;
  if (d.contains("position")) ReadFloats(d["position"], &p.x, 3, ctx);
  if (d.contains("euler")) {
    Vec3 e;
    ReadFloats(d["euler"], &e.x, 3, ctx);
    q = Euler(e);
  }
  if (parent) {
    // The template's values are read as local to the parent and turned into world values, because
    // the overload called below expects those and converts them back. A template at (1, 0, 0)
    // under an unrotated, unscaled parent at (5, 0, 0) passes (6, 0, 0) and ends up at local (1,
    // 0, 0).
    p = parent->TransformPoint(p);
    q = parent->rotation() * q;
  }
  return Instantiate(t, p, q, parent);
}

}  // namespace cape

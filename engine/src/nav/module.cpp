#include "engine/nav/module.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"

namespace engine::nav {
namespace {

// Builds the scene's mesh when it loads and moves the agents once per frame, after the updates.
class NavSystem : public System {
public:
    explicit NavSystem(Engine& e) : mesh(e) {}
    void sceneLoaded(Scene& s) override { mesh.build(s); }
    void sceneUnloading(Scene&) override { mesh.clear(); }
    void animate(float dt, float) override { mesh.update(dt); }
    NavMesh mesh;
};

}  // namespace

void registerTypes(Registry& reg) {
    reg.add<NavMeshAgent>("NavMeshAgent");
}

std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s) {
    auto sys = std::make_unique<NavSystem>(e);
    sys->mesh.setCacheDir(s.cacheDir);
    sys->mesh.setBakedDir(s.scenesDir);
    e.setService<NavMesh>(&sys->mesh);
    e.setService<PathQuery>(&sys->mesh);
    return sys;
}

}  // namespace engine::nav
